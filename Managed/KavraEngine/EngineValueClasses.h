#pragma once

// The managed classes of KavraEngine.dll that own a native object made without internal calls
// (AnimationCurve, Gradient), with the curve's key type, as one list for images that need only these.

#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Gradient.h"
#include "Managed/KavraEngine/Math/Keyframe.h"

namespace kavraengine
{
inline constexpr vantor::DescribeFn kEngineValueClasses[] = {
    &Keyframe::VantorDescribe,
    &AnimationCurve::VantorDescribe,
    &Gradient::VantorDescribe,
};
} // namespace kavraengine
