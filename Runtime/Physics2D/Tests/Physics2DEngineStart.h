#pragma once

// The engine started as far as the 2D physics needs it: core classes, the time manager and the 2D
// module through the module list, the message tables, and a TimeManager and Physics2DSettings in the
// manager context. Shared by the tests and the benchmark.

#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace physics2dtest
{
// registerExtraClasses (may be null) adds a test's own class callbacks before the classes register.
inline Physics2DSettings* StartPhysics2DEngine(void (*registerExtraClasses)() = nullptr)
{
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
    RegisterAllClasses();
    RegisterClassCallbacksOf<TimeManager>();
    ResetEngineModules();
    RegisterPhysics2DModule();
    RegisterAllModuleClasses();
    if (registerExtraClasses != nullptr)
        registerExtraClasses();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    InitializeManagerContext();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
    auto* settings = static_cast<Physics2DSettings*>(CreateManagerFromCode(ClassID::Physics2DSettings));
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    return settings;
}

// Destroys every object left, empties the manager context and undoes the start-up above.
inline void StopPhysics2DEngine()
{
    std::vector<Object*> remaining;
    Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
    for (Object* object : remaining)
        DestroySingleObject(object);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        SetManagerPtrInContext(slot, nullptr);
    RunClassCleanupCallbacks();
    CleanupObjectRegistry();
    ResetEngineModules();
    ResetComponentRequirementTable();
    CleanupEventManager();
    CleanupCommonStringTable();
}

// For the benchmark programs: the engine started on the first call, left running for the process.
inline void StartPhysics2DEngineOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    StartPhysics2DEngine();
}
} // namespace physics2dtest
