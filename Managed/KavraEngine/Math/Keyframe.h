#pragma once

// KavraEngine.Keyframe: one key of a curve, four 32-bit floats (time, value, in tangent, out tangent: 16
// bytes), the layout the curve bindings copy as the engine's own key.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Keyframe
{
    VANTOR_DECLARE_CLASS(Keyframe);
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;

    Keyframe() = default;
    // Both tangents 0.
    Keyframe(float time, float value) : m_Time(time), m_Value(value), m_InTangent(0.0f), m_OutTangent(0.0f) {}
    Keyframe(float time, float value, float inTangent, float outTangent)
        : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent)
    {
    }
};
static_assert(sizeof(Keyframe) == 16);
} // namespace kavraengine
