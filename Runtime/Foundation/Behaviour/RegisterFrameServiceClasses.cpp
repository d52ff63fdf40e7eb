/*
 * Registers the callbacks of two classes, Behaviour from an explicit list with a null third
 * callback and DelayedCallManager through the templated helper.
 */
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"

void RegisterFrameServiceClasses()
{
    RegisterClassCallbacks(ClassID::Behaviour, &Behaviour::RegisterClass, &Behaviour::InitializeClass,
                           nullptr, &Behaviour::CleanupClass);
    RegisterClassCallbacksOf<DelayedCallManager>();
}
