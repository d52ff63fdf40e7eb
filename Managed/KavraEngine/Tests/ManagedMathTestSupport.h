#pragma once

// Bit-exact comparison of whole values for the tests of the managed quaternion, matrix and math internal
// calls, beside the shared math test helpers.

#include <cstring>

#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

namespace mathtest
{
// True when a and b have the same bytes (so NaNs of one pattern and signed zeros compare exactly).
template <class A, class B> bool SameBits(const A& a, const B& b)
{
    static_assert(sizeof(A) == sizeof(B));
    return std::memcmp(&a, &b, sizeof(A)) == 0;
}

// The engine's value for a managed one, as the bindings read it.
inline Vector3f Engine(kavraengine::Vector3 v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline Quaternionf Engine(kavraengine::Quaternion q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
inline Matrix4x4f Engine(const kavraengine::Matrix4x4& m)
{
    Matrix4x4f out;
    std::memcpy(out.m_Data, &m, sizeof(m));
    return out;
}
} // namespace mathtest
