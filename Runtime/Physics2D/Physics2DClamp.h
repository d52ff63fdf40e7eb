#pragma once

// Stored values of the 2D classes are held within their ranges; NaN takes the low bound.
inline float ClampStoredValue(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
