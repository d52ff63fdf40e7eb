#pragma once

// The script-field part of a script behaviour's stored form. ScriptBehaviour transfers its own fields
// ("m_Script", "m_Name") and then, only when it has a managed instance, hands the instance to the
// installed TransferScriptInstance functions, one per transfer functor (the type-tree pass from inside
// the behaviour's "Base" node). Script field serialization installs them when the scripting bridge
// starts; while none are installed the script fields are neither stored nor read.

#include "Runtime/Scripting/ScriptingTypes.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class RemapPPtrTransfer;
class TypeTreeBuildTransfer;
struct ScriptMethodCache;

struct ScriptInstanceTransferFunctions
{
    void (*read)(BinaryReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                 ScriptMethodCache* cache);
    void (*write)(BinaryWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                  ScriptMethodCache* cache);
    void (*remap)(RemapPPtrTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                  ScriptMethodCache* cache);
    void (*typeTree)(TypeTreeBuildTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                     ScriptMethodCache* cache);
};

// Null uninstalls. The table is not copied; an empty entry skips that pass's script fields.
void SetScriptInstanceTransferFunctions(const ScriptInstanceTransferFunctions* functions);
const ScriptInstanceTransferFunctions* GetScriptInstanceTransferFunctions();
