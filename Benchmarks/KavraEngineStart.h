#pragma once

// Start-up of the benchmarks that call the managed engine API: KavraEngine.dll registered with the main
// internal-call list, then the scripting engine over them, once per program.

#include "Benchmarks/ScriptingEngineStart.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"

inline void StartKavraEngineOnce()
{
    static const bool s_Started = []
    {
        kavraengine::RegisterKavraEngineImage();
        InstallMainInternalCallList();
        StartScriptingEngine(nullptr);
        return true;
    }();
    (void)s_Started;
}
