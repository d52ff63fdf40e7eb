#pragma once

// Start-up shared by the benchmarks that run scripts against the engine: the runtime from a temporary
// folder holding the metadata of the images registered so far, then the object model with the engine's
// and the scripting bridge's classes and the game objects' message table. Aborts when the runtime cannot
// start: no figure would mean anything.

#include <cstdlib>

#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"

// registerMoreClasses (may be null) enters the benchmark's own classes before the registry is built.
inline void StartScriptingEngine(void (*registerMoreClasses)())
{
    char pattern[] = "/tmp/kavra-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr || !vantor::WriteGlobalMetadataToFolder(folder) ||
        !ScriptingRuntimeInitialize(folder, folder, 0, nullptr))
        std::abort();
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    RegisterAllClasses();
    RegisterScriptingClasses();
    if (registerMoreClasses != nullptr)
        registerMoreClasses();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    InitializeManagerContext();
}
