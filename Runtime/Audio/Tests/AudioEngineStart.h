#pragma once

// The engine started as far as audio needs it: core classes and the audio module through the module
// list, the message tables and the manager context. Shared by the audio tests and the benchmark.

#include <vector>

#include "Runtime/Audio/AudioModule.h"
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

namespace audiotest
{
// extraClasses (may be null) hands over further class callbacks before the module classes register.
inline void StartAudioEngine(void (*extraClasses)() = nullptr)
{
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
    CreateFieldNameConversionTable();
    RegisterAllClasses();
    ResetEngineModules();
    RegisterAudioModule();
    if (extraClasses != nullptr)
        extraClasses();
    RegisterAllModuleClasses();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    InitializeManagerContext();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
}

// Destroys the objects (clips before the manager, whose destruction releases the kit) and undoes the
// start-up.
inline void StopAudioEngine()
{
    std::vector<Object*> remaining;
    Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
    for (Object* object : remaining)
        if (object->GetClassID() != ClassID::AudioManager)
            DestroySingleObject(object);
    remaining.clear();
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

} // namespace audiotest
