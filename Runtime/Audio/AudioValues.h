#pragma once

// Clamps of stored audio values. A bare clamp keeps NaN, and stored NaN must never reach the kit, so NaN
// reads as the field's default.

#include <algorithm>
#include <cmath>

inline float AudioClampOr(float value, float low, float high, float fallback)
{
    if (std::isnan(value))
        return fallback;
    return std::min(std::max(value, low), high);
}

inline float AudioAtLeastOr(float value, float low, float fallback)
{
    if (std::isnan(value))
        return fallback;
    return std::max(value, low);
}
