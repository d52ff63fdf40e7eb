/*
 * Packs a float colour into four bytes, one channel at a time.
 */
#include "Runtime/Foundation/Math/ColorRGBAf.h"

#include "Runtime/Foundation/Curves/ColorRGBA32.h"

namespace
{
uint8_t ToByte(float value)
{
    // Negated so that NaN, which fails every ordered comparison, also gives 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}
} // namespace

ColorRGBA32 ColorRGBAf::ToColorRGBA32() const
{
    return ColorRGBA32(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
}
