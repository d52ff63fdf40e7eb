/*
 * Creates managed objects with their constructor run, and calls the method a GUIStyle has for the
 * moment after its native data changed.
 */
#include "Runtime/Scripting/Serialization/EngineValueConversions.h"

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

ScriptingObjectPtr NewConstructedScriptingObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    // Allocation alone runs no constructor, and the engine value classes get their native object
    // from theirs.
    if (object != nullptr)
        ScriptingObjectConstructAndLog(object);
    return object;
}

void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    if (style == nullptr)
        return;
    ScriptingMethod method =
        ScriptingFindMethod(ScriptingObjectGetClass(style), "InternalOnAfterDeserialize", 0);
    if (method.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = style;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
