#pragma once

// Images whose channels are 32-bit floats or 16-bit half floats. BlitBitmaps hands them here when a blit
// is more than a plain row copy. The float and half images have no row padding.

#include <cstdint>

#include "Runtime/Graphics/Blitter/BlitFormat.h"

// Picks integer → float, float → integer or float → float; scaling (modes 1 and 2 alike) only through the
// float bilinear filter. Refusals are logged as errors and leave the destination unchanged:
// "Bilinear floating-point blitter is not supported for different pixel formats" and
// "Bilinear floating-point blitter is only supported for RGBA float formats".
void BlitFloatBitmaps(const BlitBitmap& destination, const BlitBitmap& source, BlitMode mode);

// Destination float or half; the source is read through the reference format unless it is one of the
// direct 8-bit colour layouts. Bytes become byte × k, k = 1/255 in single precision (0x3B808081).
void ConvertIntegerToFloatBitmap(const BlitBitmap& destination, const BlitBitmap& source);
// Source float or half; values below 0 give 0, above 1 (and NaN) give 255 resp. 0, else
// trunc(v × 255 + 0.5).
void ConvertFloatToIntegerBitmap(const BlitBitmap& destination, const BlitBitmap& source);
// Both sides float or half; a channel the source lacks reads as 1.0.
void ConvertFloatBitmap(const BlitBitmap& destination, const BlitBitmap& source);

// Bilinear resampling of 128-bit float RGBA images of one format; false (logged) for anything else.
bool BilinearScaleFloatBitmap(const BlitBitmap& destination, const BlitBitmap& source);

// The blitter's half-float conversions. They round differently from the vertex formats' truncating
// FloatToHalf (Runtime/Foundation/Math/Half.h), hence their own namespace.
namespace blitter
{
// Exact (IEEE 754 binary16 to binary32).
float HalfToFloat(uint16_t half);
// Round to nearest, ties away from zero; 65520 and above give infinity, magnitudes below 2^-25 give +0,
// both zeros give 0x0000, a NaN stays a NaN.
uint16_t FloatToHalf(float value);
} // namespace blitter
