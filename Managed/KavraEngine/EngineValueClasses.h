#pragma once

// The managed classes of KavraEngine.dll that own a native object (AnimationCurve, Gradient, RectOffset,
// GUIStyle), with the curve's key type, as one list for images that need only these.

#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/GUI/RectOffset.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Gradient.h"
#include "Managed/KavraEngine/Math/Keyframe.h"

namespace kavraengine
{
inline constexpr vantor::DescribeFn kEngineValueClasses[] = {
    &Keyframe::VantorDescribe,
    &AnimationCurve::VantorDescribe,
    &Gradient::VantorDescribe,
    &RectOffset::VantorDescribe,
    &GUIStyle::VantorDescribe,
};
} // namespace kavraengine
