// Float and half-float images: conversions to and from integer layouts and between element types.

#include "Runtime/Graphics/Blitter/BlitterFloat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Blitter/BlitterInternal.h"
#include "Runtime/Graphics/Image/Image.h"

using namespace blitdetail;

namespace
{
// Same wording as the messages in BilinearScaleFloatBitmap. BlitFloatBitmaps uses these when it
// refuses a blit without calling that function.
const char* const kOnlyRGBAFloat = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kDifferentFormats = "Bilinear floating-point blitter is not supported for different pixel formats";

// 1/255 rounded to single precision.
const float kByteToFloat = std::bit_cast<float>(0x3B808081u);

bool IsFloat(const BlitFormat& f)
{
    return (f.flags & kBlitFloatChannels) != 0;
}

// Float wins when both flags are set, so a format is never handled as both.
bool IsHalf(const BlitFormat& f)
{
    return !IsFloat(f) && (f.flags & kBlitHalfChannels) != 0;
}

// The element index of a float or half channel, or -1 when the format lacks it (or names an element
// outside its pixel).
int ElementOf(const BlitFormat& f, uint32_t mask, BlitChannel channel)
{
    // The mask only says whether the channel exists. For these layouts topBit holds an element
    // index and not a bit position.
    if (mask == 0)
        return -1;
    const uint32_t elementBytes = IsHalf(f) ? 2 : 4; // as ReadElement and WriteElement read it
    const uint32_t index = f.topBit[channel];
    // Keeps reads and writes inside the pixel. In an 8-byte half pixel, element 3 ends at byte 8
    // and passes, while element 4 would end at byte 10 and becomes -1.
    return (index + 1) * elementBytes <= f.BytesPerPixel() ? int(index) : -1;
}

// Worked out once per image, so the pixel loops need no look at the masks. -1 marks a channel the
// layout lacks.
struct Elements
{
    int red, green, blue, alpha; // for a luminance layout, blue is the luminance element
};

Elements ElementsOf(const BlitFormat& f)
{
    return Elements{ElementOf(f, f.redMask, kBlitRed), ElementOf(f, f.greenMask, kBlitGreen),
                    ElementOf(f, f.blueMask, kBlitBlue), ElementOf(f, f.alphaMask, kBlitAlpha)};
}

// The element must not be negative. Callers test for -1 first and supply their own default.
inline float ReadElement(const uint8_t* pixel, int element, bool half)
{
    if (half)
    {
        uint16_t h;
        std::memcpy(&h, pixel + element * 2, 2);
        return blitter::HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, pixel + element * 4, 4);
    return f;
}

inline void WriteElement(uint8_t* pixel, int element, bool half, float value)
{
    // A missing channel is skipped here, so the converters can write all channels without asking
    // what the destination has.
    if (element < 0)
        return;
    if (half)
    {
        const uint16_t h = blitter::FloatToHalf(value);
        std::memcpy(pixel + element * 2, &h, 2);
    }
    else
        std::memcpy(pixel + element * 4, &value, 4);
}

inline uint8_t ByteFromFloat(float v)
{
    if (v < 0.0f)
        return 0;
    if (v > 1.0f)
        return 255;
    // A NaN fails both comparisons above, and converting it to an integer would be undefined.
    if (std::isnan(v))
        return 0;
    // Adding 0.5 rounds to the nearest value: 0.5 gives 128.0 and so 128, while 1.0 gives 255.5
    // and is cut to 255.
    return uint8_t(v * 255.0f + 0.5f);
}

// The 8-bit colour layouts read and written byte by byte: a channel's byte is its top bit / 8.
bool IsDirectFormat(const BlitFormat& f)
{
    // Each of these layouts gives a channel one whole byte, which the byte-wise converters depend
    // on. Any other integer layout takes a detour through kBlitReferenceFormat.
    static const BlitFormat direct[] = {
        kBlitReferenceFormat,
        MakeColourBlitFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kBlitIntegerChannels),
        MakeColourBlitFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kBlitIntegerChannels),
        MakeColourBlitFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, kBlitIntegerChannels),
    };
    for (const BlitFormat& d : direct)
        if (PixelFormatsEqual(d, f))
            return true;
    return false;
}

int ByteOffset(uint32_t mask, uint8_t topBit)
{
    // Mask 0xFF0000 has its top bit at 23, which gives byte 2, counted from the lowest byte of the
    // pixel.
    return mask != 0 ? topBit / 8 : -1;
}

// The source must be one of the direct layouts, since it is read by byte offset. Only the area
// common to both images is written.
void ConvertDirectToFloat(const BlitBitmap& dst, const BlitBitmap& src)
{
    const BlitFormat& s = src.format;
    const int offsets[4] = {ByteOffset(s.redMask, s.topBit[kBlitRed]), ByteOffset(s.greenMask, s.topBit[kBlitGreen]),
                            ByteOffset(s.blueMask, s.topBit[kBlitBlue]),
                            ByteOffset(s.alphaMask, s.topBit[kBlitAlpha])};
    const Elements e = ElementsOf(dst.format);
    const bool half = IsHalf(dst.format);
    const bool luminance = dst.format.IsLuminance();
    const uint32_t srcBytes = s.BytesPerPixel();
    const uint32_t dstBytes = dst.format.BytesPerPixel();
    const uint32_t rows = std::min(src.height, dst.height);
    const uint32_t columns = std::min(src.width, dst.width);
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* sp = RowAt(src, y);
        uint8_t* dp = RowAt(dst, y);
        for (uint32_t x = 0; x < columns; ++x, sp += srcBytes, dp += dstBytes)
        {
            uint32_t bytes[4];
            // A channel the source lacks reads as 255, so a 24-bit source gives an alpha of 1.0.
            for (int c = 0; c < 4; ++c)
                bytes[c] = offsets[c] >= 0 ? sp[offsets[c]] : 255u;
            if (luminance)
            {
                // Divides by 255 where the colour branch multiplies by a rounded reciprocal, so
                // the two can differ in the last bit. The order of the additions also affects that
                // bit, so regrouping the terms can change results.
                const float lum = (float(bytes[0]) / 255.0f) * 0.299f +
                                  ((float(bytes[1]) / 255.0f) * 0.587f + (float(bytes[2]) / 255.0f) * 0.114f);
                WriteElement(dp, e.blue, half, lum);
                WriteElement(dp, e.alpha, half, float(bytes[3]) / 255.0f);
            }
            else
            {
                WriteElement(dp, e.red, half, float(bytes[0]) * kByteToFloat);
                WriteElement(dp, e.green, half, float(bytes[1]) * kByteToFloat);
                WriteElement(dp, e.blue, half, float(bytes[2]) * kByteToFloat);
                WriteElement(dp, e.alpha, half, float(bytes[3]) * kByteToFloat);
            }
        }
    }
}

// The reverse of ConvertDirectToFloat: here the destination has to be a direct layout.
void ConvertFloatToDirect(const BlitBitmap& dst, const BlitBitmap& src)
{
    const BlitFormat& d = dst.format;
    const int offsets[4] = {ByteOffset(d.redMask, d.topBit[kBlitRed]), ByteOffset(d.greenMask, d.topBit[kBlitGreen]),
                            ByteOffset(d.blueMask, d.topBit[kBlitBlue]),
                            ByteOffset(d.alphaMask, d.topBit[kBlitAlpha])};
    const Elements e = ElementsOf(src.format);
    const bool half = IsHalf(src.format);
    const bool luminance = src.format.IsLuminance();
    const uint32_t srcBytes = src.format.BytesPerPixel();
    const uint32_t dstBytes = d.BytesPerPixel();
    const uint32_t rows = std::min(src.height, dst.height);
    const uint32_t columns = std::min(src.width, dst.width);
    // An element the source lacks becomes 255, which makes a source without alpha opaque.
    const auto channel = [half](const uint8_t* pixel, int element) -> uint8_t {
        return element >= 0 ? ByteFromFloat(ReadElement(pixel, element, half)) : 255;
    };
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* sp = RowAt(src, y);
        uint8_t* dp = RowAt(dst, y);
        for (uint32_t x = 0; x < columns; ++x, sp += srcBytes, dp += dstBytes)
        {
            uint8_t bytes[4];
            // A luminance source spreads its one value over red, green and blue.
            if (luminance)
                bytes[0] = bytes[1] = bytes[2] = channel(sp, e.blue);
            else
            {
                bytes[0] = channel(sp, e.red);
                bytes[1] = channel(sp, e.green);
                bytes[2] = channel(sp, e.blue);
            }
            bytes[3] = channel(sp, e.alpha);
            // Only channels with a byte of their own are stored; alpha computed for a 24-bit
            // destination is dropped.
            for (int c = 0; c < 4; ++c)
                if (offsets[c] >= 0)
                    dp[offsets[c]] = bytes[c];
        }
    }
}

// The element types are template parameters, so the half tests in ReadElement and WriteElement are
// settled at compile time. Values pass through float even from half to half, and they are not
// clamped.
template <bool DstHalf, bool SrcHalf> void ConvertFloatElements(const BlitBitmap& dst, const BlitBitmap& src)
{
    const Elements se = ElementsOf(src.format);
    const Elements de = ElementsOf(dst.format);
    const bool srcLum = src.format.IsLuminance();
    const bool dstLum = dst.format.IsLuminance();
    const uint32_t srcBytes = src.format.BytesPerPixel();
    const uint32_t dstBytes = dst.format.BytesPerPixel();
    const uint32_t rows = std::min(src.height, dst.height);
    const uint32_t columns = std::min(src.width, dst.width);
    const auto read = [](const uint8_t* pixel, int element) {
        // Missing channels read as 1.0, the float counterpart of the 255 in the byte converters.
        return element >= 0 ? ReadElement(pixel, element, SrcHalf) : 1.0f;
    };
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* sp = RowAt(src, y);
        uint8_t* dp = RowAt(dst, y);
        for (uint32_t x = 0; x < columns; ++x, sp += srcBytes, dp += dstBytes)
        {
            const float alpha = read(sp, se.alpha);
            if (srcLum)
            {
                const float lum = read(sp, se.blue);
                if (dstLum)
                    WriteElement(dp, de.blue, DstHalf, lum);
                else
                {
                    WriteElement(dp, de.red, DstHalf, lum);
                    WriteElement(dp, de.green, DstHalf, lum);
                    WriteElement(dp, de.blue, DstHalf, lum);
                }
            }
            else
            {
                const float r = read(sp, se.red);
                const float g = read(sp, se.green);
                const float b = read(sp, se.blue);
                // The same weights and the same order of addition as in ConvertDirectToFloat.
                if (dstLum)
                    WriteElement(dp, de.blue, DstHalf, 0.299f * r + (0.587f * g + 0.114f * b));
                else
                {
                    WriteElement(dp, de.red, DstHalf, r);
                    WriteElement(dp, de.green, DstHalf, g);
                    WriteElement(dp, de.blue, DstHalf, b);
                }
            }
            // Shared by all four combinations of colour and luminance; without alpha in the
            // destination, de.alpha is -1 and the call does nothing.
            WriteElement(dp, de.alpha, DstHalf, alpha);
        }
    }
}

bool HasChannelType(const BlitFormat& f)
{
    return (f.flags & kBlitChannelTypeMask) != 0;
}
} // namespace

void ConvertIntegerToFloatBitmap(const BlitBitmap& destination, const BlitBitmap& source)
{
    if (!ViewUsable(destination) || !ViewUsable(source))
        return;
    if (IsDirectFormat(source.format))
    {
        ConvertDirectToFloat(destination, source);
        return;
    }
    // The temporary has the full source size, so the copy below covers all of it and the float
    // step can then cut to the common area.
    BlitTempBitmap temp(source.width, source.height, kBlitReferenceFormat);
    if (!temp.Valid())
        return;
    // Both views are integer layouts here, so this call goes through the shift-and-mask routines
    // and does not come back to the float path.
    BlitBitmaps(temp.View(), source, kBlitCopy);
    ConvertDirectToFloat(destination, temp.View());
}

void ConvertFloatToIntegerBitmap(const BlitBitmap& destination, const BlitBitmap& source)
{
    if (!ViewUsable(destination) || !ViewUsable(source))
        return;
    // Writing straight into the destination saves a temporary and a second pass.
    if (IsDirectFormat(destination.format))
    {
        ConvertFloatToDirect(destination, source);
        return;
    }
    // Only the overlap: a scratch image of the destination's size would carry unwritten bytes into it.
    BlitTempBitmap temp(std::min(destination.width, source.width), std::min(destination.height, source.height),
                    kBlitReferenceFormat);
    if (!temp.Valid())
        return;
    // Clamping and rounding to 8 bits happen here. A destination with wider channels therefore
    // still gets values of 8-bit precision.
    ConvertFloatToDirect(temp.View(), source);
    BlitBitmaps(destination, temp.View(), kBlitCopy);
}

// Neither view may be an integer layout: any format that is not half is treated as 32-bit float
// elements.
void ConvertFloatBitmap(const BlitBitmap& destination, const BlitBitmap& source)
{
    if (!ViewUsable(destination) || !ViewUsable(source))
        return;
    const bool dstHalf = IsHalf(destination.format);
    const bool srcHalf = IsHalf(source.format);
    if (dstHalf && srcHalf)
        ConvertFloatElements<true, true>(destination, source);
    else if (dstHalf)
        ConvertFloatElements<true, false>(destination, source);
    else if (srcHalf)
        ConvertFloatElements<false, true>(destination, source);
    else
        ConvertFloatElements<false, false>(destination, source);
}

void BlitFloatBitmaps(const BlitBitmap& destination, const BlitBitmap& source, BlitMode mode)
{
    // A format with no channel type at all is left alone without a message.
    if (!HasChannelType(destination.format) || !HasChannelType(source.format))
        return;
    if (!ViewUsable(destination) || !ViewUsable(source))
        return;
    const bool resized = source.width != destination.width || source.height != destination.height;
    // Nearest and bilinear are treated alike from here on: a resized float blit uses the bilinear
    // filter in both modes.
    const bool scaling = resized && (mode == kBlitScaleNearest || mode == kBlitScaleBilinear);

    if (source.format.flags & kBlitIntegerChannels)
    {
        // Converts first and scales second, so the filter works on float values. A half
        // destination is refused because the filter takes only 128-bit pixels.
        if (!scaling)
            ConvertIntegerToFloatBitmap(destination, source);
        else if (IsHalf(destination.format))
            ErrorString(kOnlyRGBAFloat);
        else
        {
            // Has the source's size and the destination's format, so the scaler sees equal
            // formats. If that format is not 128 bits wide, the scaler reports it and the
            // destination stays untouched.
            BlitTempBitmap temp(source.width, source.height, destination.format);
            if (!temp.Valid())
                return;
            ConvertIntegerToFloatBitmap(temp.View(), source);
            BilinearScaleFloatBitmap(destination, temp.View());
        }
        return;
    }
    // The source is float or half here, since integer sources have returned above.
    if (destination.format.flags & kBlitIntegerChannels)
    {
        if (!scaling)
            ConvertFloatToIntegerBitmap(destination, source);
        else if (IsHalf(source.format))
            ErrorString(kOnlyRGBAFloat);
        else
        {
            // The other way round: scaling comes first, in the source's float format and at the
            // destination's size, so rounding to integers happens once, at the end.
            BlitTempBitmap temp(destination.width, destination.height, source.format);
            // When the scaler refuses, the temporary holds no image, so it must not be converted.
            if (temp.Valid() && BilinearScaleFloatBitmap(temp.View(), source))
                ConvertFloatToIntegerBitmap(destination, temp.View());
        }
        return;
    }
    if (!scaling)
    {
        ConvertFloatBitmap(destination, source);
        return;
    }
    const bool dstHalf = IsHalf(destination.format);
    const bool srcHalf = IsHalf(source.format);
    // Two float formats that differ also go this way; the scaler reports the mismatch itself.
    if (!dstHalf && !srcHalf)
        BilinearScaleFloatBitmap(destination, source);
    else if (dstHalf && srcHalf && PixelFormatsEqual(destination.format, source.format))
        ErrorString(kOnlyRGBAFloat);
    else
        ErrorString(kDifferentFormats);
}

namespace
{
float HalfToFloatArithmetic(uint16_t half)
{
    // Moves the sign from bit 15 to bit 31.
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    // Exponents 1 to 30 are rebiased by 127 - 15 = 112: 0x3C00 has exponent 15, which becomes 127,
    // so the value is 1.0. Exponent 31 keeps its mantissa, so a NaN stays a NaN.
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | mantissa << 13; // infinity or NaN
    else if (exponent != 0)
        bits = sign | (exponent + 112) << 23 | mantissa << 13;
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A denormal half: normalise the mantissa.
        int e = 113;
        // Ends because the mantissa is not 0 here. For 0x0001 it takes ten shifts, e falls from
        // 113 to 103, and the value is 2 to the power -24.
        while (!(mantissa & 0x400))
        {
            mantissa <<= 1;
            --e;
        }
        // Bit 10 is now the implicit leading one of a float, so it is masked off.
        bits = sign | uint32_t(e) << 23 | (mantissa & 0x3FF) << 13;
    }
    return std::bit_cast<float>(bits);
}

// One float for each half bit pattern, 256 KB in all, which is why it is built on the heap.
struct HalfTable
{
    float values[65536];
};
} // namespace

namespace blitter
{
// One table read per call replaces the arithmetic. The first call fills the table, and the
// static's initialisation makes other threads wait for it.
float HalfToFloat(uint16_t half)
{
    static const HalfTable* const table = [] {
        HalfTable* t = new HalfTable; // lives for the whole run
        for (uint32_t h = 0; h < 65536; ++h)
            t->values[h] = HalfToFloatArithmetic(uint16_t(h));
        return t;
    }();
    return table->values[half];
}

uint16_t FloatToHalf(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = (bits >> 16) & 0x8000;
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    // Both zeros give 0, so negative zero loses its sign.
    if ((bits & 0x7FFFFFFF) == 0)
        return 0;
    // These become half exponents 1 to 29. 1.0 has exponent 127 and gives 15 << 10 = 0x3C00. Even
    // with a carry the exponent reaches only 30, so the result stays finite; larger exponents need
    // the check at the end.
    if (exponent >= 113 && exponent <= 141)
        // A mantissa that rounds up past its top carries into the exponent.
        return uint16_t((sign | (exponent - 112) << 10) + ((mantissa + 0x1000) >> 13));
    // Values below 2 to the power -25 are less than half the smallest half, so they become 0,
    // without a sign.
    if (exponent < 102)
        return 0;
    if (exponent < 113)
    {
        const uint32_t full = mantissa | 0x800000;
        // Results here are denormal halves. 2 to the power -24 has exponent 103, so the shift is
        // 23 and 0x800000 becomes 1. With exponent 112 the rounding may reach 0x400, which is the
        // smallest normal half.
        const uint32_t shift = 126 - exponent;
        const uint32_t roundUp = (full >> (shift - 1)) & 1;
        return uint16_t(sign | ((full >> shift) + roundUp));
    }
    if (exponent == 255)
    {
        if (mantissa == 0)
            return uint16_t(sign | 0x7C00);
        // A NaN keeps its top payload bits; one whose top bits are clear stays a NaN.
        const uint32_t payload = mantissa >> 13;
        return uint16_t(sign | 0x7C00 | (payload != 0 ? payload : 0x200));
    }
    // Exponents 142 to 254 arrive here, that is half exponents from 30 up.
    uint32_t halfExponent = exponent - 112;
    uint32_t halfMantissa = mantissa >> 13;
    // Bit 12 is the first one dropped, so halves round up. 65520 lies midway between 65504 and
    // 65536: its mantissa reaches 0x400, the exponent becomes 31, and the result is infinity.
    if (mantissa & 0x1000)
    {
        if (++halfMantissa == 0x400)
        {
            halfMantissa = 0;
            ++halfExponent;
        }
    }
    if (halfExponent >= 31)
        return uint16_t(sign | 0x7C00);
    return uint16_t(sign | halfExponent << 10 | halfMantissa);
}
} // namespace blitter
