/*
 * Enters the callbacks of the time and input managers; the input manager passes null for one of
 * its callbacks.
 */
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Time/TimeManager.h"

void RegisterTimeAndInputClasses()
{
    RegisterClassCallbacksOf<TimeManager>();
    RegisterClassCallbacks(ClassID::InputManager, &InputManager::RegisterClass,
                           &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass);
}
