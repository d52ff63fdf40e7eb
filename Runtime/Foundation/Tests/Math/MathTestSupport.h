#pragma once

// Expectations on math values shared by the math, geometry and transform tests.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

namespace mathtest
{
inline void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float eps = 1e-5f)
{
    // q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, eps);
}
} // namespace mathtest
