/*
 * Keeps the installed script-field transfer table as a bare pointer; the getter returns null while
 * none is installed, so callers must test it.
 */
#include "Runtime/Scripting/ScriptBehaviourTransfer.h"

namespace
{
const ScriptInstanceTransferFunctions* s_Functions = nullptr;
} // namespace

void SetScriptInstanceTransferFunctions(const ScriptInstanceTransferFunctions* functions)
{
    s_Functions = functions;
}

const ScriptInstanceTransferFunctions* GetScriptInstanceTransferFunctions()
{
    return s_Functions;
}
