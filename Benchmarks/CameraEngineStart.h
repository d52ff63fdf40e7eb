#pragma once

// Start-up of the benchmarks that make cameras and renderers: the object model with the graphics and
// camera classes registered and their class callbacks run, once per program.

#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

// True the first time (the caller then finishes its own set-up), false after.
inline bool StartCameraEngineOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return false;
    s_Started = true;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
    RegisterAllClasses();
    RegisterGraphicsClasses();
    RegisterCameraClasses();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    InitializeManagerContext();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    return true;
}
