#pragma once

// The engine started as far as the 3D physics needs it: core classes, the time manager and the physics
// module through the module list, the message tables, and a TimeManager and PhysicsManager in the manager
// context. Shared by the tests and the benchmark.

#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace physicstest
{
// registerExtraClasses (may be null) adds a test's own class callbacks before the classes register.
inline PhysicsManager* StartPhysicsEngine(void (*registerExtraClasses)() = nullptr)
{
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
    CreateFieldNameConversionTable();
    RegisterAllClasses();
    RegisterClassCallbacksOf<TimeManager>();
    ResetEngineModules();
    RegisterPhysicsModule();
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
    auto* manager = static_cast<PhysicsManager*>(CreateManagerFromCode(ClassID::PhysicsManager));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    return manager;
}

// Destroys every object left, empties the manager context and undoes the start-up above.
inline void StopPhysicsEngine()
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
    DestroyFieldNameConversionTable();
    ResetComponentRequirementTable();
    CleanupEventManager();
    CleanupCommonStringTable();
}

// For the benchmark programs: the engine started on the first call, left running for the process.
inline PhysicsManager* StartPhysicsEngineOnce()
{
    static PhysicsManager* s_Manager = StartPhysicsEngine();
    return s_Manager;
}
} // namespace physicstest
