#pragma once

// The managed classes of KavraEngine.dll that own a native object (AnimationCurve, Gradient, RectOffset,
// GUIStyle), as one list for images that need only these.

#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/GUI/RectOffset.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Gradient.h"

namespace kavraengine
{
inline constexpr vantor::DescribeFn kEngineValueClasses[] = {
    &AnimationCurve::VantorDescribe,
    &Gradient::VantorDescribe,
    &RectOffset::VantorDescribe,
    &GUIStyle::VantorDescribe,
};
} // namespace kavraengine
