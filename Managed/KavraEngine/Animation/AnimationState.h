#pragma once

// KavraEngine.AnimationState: the managed handle of one animation state of a legacy Animation. The state
// keeps one such handle alive and clears its native pointer when it goes, after which every call raises
// System.NullReferenceException "GetRef".

#include "Managed/KavraEngine/Math/TrackedNativeReference.h"

namespace kavraengine
{
struct AnimationState : TrackedNativeReference
{
    VANTOR_DECLARE_CLASS(AnimationState);
};
} // namespace kavraengine
