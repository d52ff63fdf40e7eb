/*
 * Forwards the player loop's per-frame requests to the script runtime: mouse events through a
 * managed call, finalisers through the runtime's own wrapper.
 */
#include "Runtime/Scripting/ScriptingPlayerServices.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

void ScriptingPlayerServices::DoSendMouseEvents(int mouseUsed, int flag)
{
    ScriptingMethod method = GetCommonScriptingClasses().sendMouseEvents_DoSendMouseEvents;
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    // The order must match the managed method's parameters: mouseUsed first, then flag.
    invocation.arguments.AddInt(mouseUsed);
    invocation.arguments.AddInt(flag);
    invocation.Invoke();
}

void ScriptingPlayerServices::RunPendingFinalizers()
{
    ScriptingFrameFinalizers();
}

ScriptingPlayerServices& GetScriptingPlayerServices()
{
    // No state: nothing to free at exit.
    static ScriptingPlayerServices s_Services;
    return s_Services;
}
