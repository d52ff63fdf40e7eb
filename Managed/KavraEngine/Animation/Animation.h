#pragma once

// KavraEngine.Animation and KavraEngine.AnimationClip: the managed wrappers of the legacy animation
// component and of animation clips. Their members reach the engine through the "KavraEngine.Animation",
// "KavraEngine.AnimationState" and "KavraEngine.AnimationClip" internal calls.

#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
struct Animation : Behaviour
{
    VANTOR_DECLARE_CLASS(Animation);
};

struct AnimationClip : Object
{
    VANTOR_DECLARE_CLASS(AnimationClip);
};
} // namespace kavraengine
