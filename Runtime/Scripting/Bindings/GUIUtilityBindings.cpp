// The callbacks of KavraEngine.GUIUtility: the process-wide copy buffer as UTF-8 text (a null string
// stores the empty text).

#include "Runtime/Foundation/Utilities/SystemCopyBuffer.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    const EngineString text = GetSystemCopyBuffer();
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr value)
{
    ScriptStringArg text(value);
    SetSystemCopyBuffer(text.AsUtf8().c_str());
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GUIUtilityBindings.def"
#undef KAVRA_BINDING
