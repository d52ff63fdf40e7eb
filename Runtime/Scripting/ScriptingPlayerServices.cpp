#include "Runtime/Scripting/ScriptingPlayerServices.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

void ScriptingPlayerServices::DoSendMouseEvents(int /*mouseUsed*/, int /*flag*/) {}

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
