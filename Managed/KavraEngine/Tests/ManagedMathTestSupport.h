#pragma once

// Bit-exact comparison of whole values for the tests of the managed quaternion, matrix and math internal
// calls, beside the shared math test helpers.

#include <cstring>

#include "Managed/KavraEngine/Tests/MathTestSupport.h"

namespace mathtest
{
// True when a and b have the same bytes (so NaNs of one pattern and signed zeros compare exactly).
template <class A, class B> bool SameBits(const A& a, const B& b)
{
    static_assert(sizeof(A) == sizeof(B));
    return std::memcmp(&a, &b, sizeof(A)) == 0;
}
} // namespace mathtest
