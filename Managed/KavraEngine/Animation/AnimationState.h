#pragma once

// KavraEngine.AnimationState: the managed handle of one animation state of a legacy Animation. The state
// keeps one such handle alive and clears its native pointer when it goes, after which every call raises
// System.NullReferenceException "GetRef".

#include <cstdint>

#include "Managed/KavraEngine/Math/TrackedNativeReference.h"

namespace kavraengine
{
struct AnimationClip;

struct AnimationState : TrackedNativeReference
{
    VANTOR_DECLARE_CLASS(AnimationState);

    float get_time();
    void set_time(float value);
    // A fraction of the clip's length.
    void set_normalizedTime(float value);
    float get_speed();
    void set_speed(float value);
    float get_length();
    void set_layer(int32_t value);
    AnimationClip* get_clip();
    vantor::ManagedString* get_name();
};
} // namespace kavraengine
