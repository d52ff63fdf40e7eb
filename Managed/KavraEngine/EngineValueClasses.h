#pragma once

// Managed AnimationCurve, Gradient, RectOffset and GUIStyle of KavraEngine.dll: each holds the pointer to
// its native object as its first field. The parameterless constructor makes the native object; the
// finaliser (run on the main thread) frees it. Script field serialization reads and fills the native
// object through that first field.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct AnimationCurve : vantor::Object
{
    VANTOR_DECLARE_CLASS(AnimationCurve);
    void* m_Ptr;
};

struct Gradient : vantor::Object
{
    VANTOR_DECLARE_CLASS(Gradient);
    void* m_Ptr;
};

struct RectOffset : vantor::Object
{
    VANTOR_DECLARE_CLASS(RectOffset);
    void* m_Ptr;
};

struct GUIStyle : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIStyle);
    void* m_Ptr;
};

// The description functions, for the registration list of the engine image.
inline constexpr vantor::DescribeFn kEngineValueClasses[] = {
    &AnimationCurve::VantorDescribe,
    &Gradient::VantorDescribe,
    &RectOffset::VantorDescribe,
    &GUIStyle::VantorDescribe,
};
} // namespace kavraengine
