/*
 * Ties the animation module to the engine: a static registration object covers the binding caches,
 * and one function hands over the class callbacks.
 */
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

// The binding caches live from the engine's static start-up to its clean-up.
static StaticInitCleanupRegistration s_BindingCachesRegistration(&InitializeAnimationBindingCaches,
                                                                 &CleanupAnimationBindingCaches, 0);

void RegisterAnimationModule()
{
    SetModuleClassCallbacks(Motion::kClassID, ClassCallbacks{&Motion::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(AnimationClip::kClassID,
                            ClassCallbacks{&AnimationClip::RegisterClass, nullptr, nullptr, nullptr});
    // Animation alone fills the second and fourth slots, with its class-wide set-up and clean-up;
    // the null in the third slot is needed to keep CleanupClass in its place.
    SetModuleClassCallbacks(Animation::kClassID,
                            ClassCallbacks{&Animation::RegisterClass, &Animation::InitializeClass, nullptr,
                                           &Animation::CleanupClass});
}
