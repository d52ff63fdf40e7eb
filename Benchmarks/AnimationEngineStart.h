#pragma once

// Start-up of the animation benchmarks: the object model with the time manager, the clip classes and the
// legacy Animation component registered, their class callbacks run, and the curve-binding caches, once
// per program.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Time/TimeManager.h"

inline void StartAnimationEngineOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
    RegisterAllClasses();
    RegisterClassCallbacksOf<TimeManager>();
    RegisterClassCallbacksOf<Motion>();
    RegisterClassCallbacksOf<AnimationClip>();
    RegisterClassCallbacksOf<Animation>(&Animation::InitializeClass, nullptr, &Animation::CleanupClass);
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    InitializeManagerContext();
    RunClassInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
    InitializeAnimationBindingCaches();
}
