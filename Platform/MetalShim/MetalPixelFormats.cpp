// Pixel formats of the layer: sizes, and the pixel arithmetic of clears, resolves and mip maps.
//
// Packed formats name their components from the least significant bit up (B5G6R5: blue in bits 0-4).
// Averages are taken per component: normalized and integer components on their stored integers (rounded
// half up), sRGB components in linear light, float components in single precision.

#include <cmath>
#include <cstring>

#include "Platform/MetalShim/MetalShimObjects.h"

namespace
{
// The component a channel's bits hold. ComponentValue uses it to pick the clear input that feeds
// the channel; averaging ignores it and looks only at the encoding.
enum class Component : uint8_t
{
    R,
    G,
    B,
    A,
    Depth,
    Stencil,
};

// How a channel's stored bits turn into a number. EncodeChannel and AverageChannel each switch
// over this, so a new encoding needs a case in both, or its channels come out as 0.
enum class Encoding : uint8_t
{
    Unorm,
    Srgb,
    UInt,
    SInt,
    Float16,
    Float32,
    UFloat11,
    UFloat10,
};

// One run of bits inside a pixel. bitOffset counts from bit 0 of the first byte and may pass 64:
// alpha of RGBA32Float starts at 96.
struct Channel
{
    Component component;
    Encoding encoding;
    uint8_t bitOffset;
    uint8_t bits;
};

// A table row. A channelCount of 0 marks a block format, whose pixels cannot be addressed singly;
// clears and averages refuse such rows.
struct FormatEntry
{
    MetalPixelFormatInfo info;
    uint8_t channelCount;
    Channel channels[4];
};

using F = MetalPixelFormat;
using C = Component;
using E = Encoding;

// Blocks of 1x1 pixel, so the bytes per block are the bytes per pixel. The initializer is
// positional: reordering the members of MetalPixelFormatInfo silently changes what these values
// set.
#define PLAIN(fmt, bytes, renderable) {F::fmt, #fmt, bytes, 1, 1, 1, 1, false, false, false, renderable}
// minBlocks fills both minimum counts, for width and height alike. The PVRTC rows pass 2, the EAC
// and ETC2 rows 1.
#define BLOCK(fmt, bytes, w, h, minBlocks) {F::fmt, #fmt, bytes, w, h, minBlocks, minBlocks, true, false, false, false}

// Channels must not overlap and must end within the row's bytes, since ReadBits and WriteBits
// check no bounds. Alpha in the sRGB rows stays Unorm because only the colour components carry the
// sRGB curve.
const FormatEntry kFormats[] = {
    {PLAIN(A8Unorm, 1, true), 1, {{C::A, E::Unorm, 0, 8}}},
    {PLAIN(R8Unorm, 1, true), 1, {{C::R, E::Unorm, 0, 8}}},
    {PLAIN(R8Unorm_sRGB, 1, true), 1, {{C::R, E::Srgb, 0, 8}}},
    {PLAIN(R16Unorm, 2, true), 1, {{C::R, E::Unorm, 0, 16}}},
    {PLAIN(R16Float, 2, true), 1, {{C::R, E::Float16, 0, 16}}},
    {PLAIN(RG8Unorm, 2, true), 2, {{C::R, E::Unorm, 0, 8}, {C::G, E::Unorm, 8, 8}}},
    {PLAIN(B5G6R5Unorm, 2, true), 3, {{C::B, E::Unorm, 0, 5}, {C::G, E::Unorm, 5, 6}, {C::R, E::Unorm, 11, 5}}},
    {PLAIN(A1BGR5Unorm, 2, true),
     4,
     {{C::A, E::Unorm, 0, 1}, {C::B, E::Unorm, 1, 5}, {C::G, E::Unorm, 6, 5}, {C::R, E::Unorm, 11, 5}}},
    {PLAIN(ABGR4Unorm, 2, true),
     4,
     {{C::A, E::Unorm, 0, 4}, {C::B, E::Unorm, 4, 4}, {C::G, E::Unorm, 8, 4}, {C::R, E::Unorm, 12, 4}}},
    {PLAIN(R32Sint, 4, true), 1, {{C::R, E::SInt, 0, 32}}},
    {PLAIN(R32Float, 4, true), 1, {{C::R, E::Float32, 0, 32}}},
    {PLAIN(RG16Float, 4, true), 2, {{C::R, E::Float16, 0, 16}, {C::G, E::Float16, 16, 16}}},
    {PLAIN(RGBA8Unorm, 4, true),
     4,
     {{C::R, E::Unorm, 0, 8}, {C::G, E::Unorm, 8, 8}, {C::B, E::Unorm, 16, 8}, {C::A, E::Unorm, 24, 8}}},
    {PLAIN(RGBA8Unorm_sRGB, 4, true),
     4,
     {{C::R, E::Srgb, 0, 8}, {C::G, E::Srgb, 8, 8}, {C::B, E::Srgb, 16, 8}, {C::A, E::Unorm, 24, 8}}},
    {PLAIN(BGRA8Unorm, 4, true),
     4,
     {{C::B, E::Unorm, 0, 8}, {C::G, E::Unorm, 8, 8}, {C::R, E::Unorm, 16, 8}, {C::A, E::Unorm, 24, 8}}},
    {PLAIN(BGRA8Unorm_sRGB, 4, true),
     4,
     {{C::B, E::Srgb, 0, 8}, {C::G, E::Srgb, 8, 8}, {C::R, E::Srgb, 16, 8}, {C::A, E::Unorm, 24, 8}}},
    {PLAIN(RGB10A2Unorm, 4, true),
     4,
     {{C::R, E::Unorm, 0, 10}, {C::G, E::Unorm, 10, 10}, {C::B, E::Unorm, 20, 10}, {C::A, E::Unorm, 30, 2}}},
    {PLAIN(RG11B10Float, 4, true),
     3,
     {{C::R, E::UFloat11, 0, 11}, {C::G, E::UFloat11, 11, 11}, {C::B, E::UFloat10, 22, 10}}},
    {PLAIN(RG32Sint, 8, true), 2, {{C::R, E::SInt, 0, 32}, {C::G, E::SInt, 32, 32}}},
    {PLAIN(RG32Float, 8, true), 2, {{C::R, E::Float32, 0, 32}, {C::G, E::Float32, 32, 32}}},
    {PLAIN(RGBA16Float, 8, true),
     4,
     {{C::R, E::Float16, 0, 16}, {C::G, E::Float16, 16, 16}, {C::B, E::Float16, 32, 16}, {C::A, E::Float16, 48, 16}}},
    {PLAIN(RGBA32Sint, 16, true),
     4,
     {{C::R, E::SInt, 0, 32}, {C::G, E::SInt, 32, 32}, {C::B, E::SInt, 64, 32}, {C::A, E::SInt, 96, 32}}},
    {PLAIN(RGBA32Float, 16, true),
     4,
     {{C::R, E::Float32, 0, 32}, {C::G, E::Float32, 32, 32}, {C::B, E::Float32, 64, 32}, {C::A, E::Float32, 96, 32}}},
    {BLOCK(PVRTC_RGB_2BPP, 8, 8, 4, 2), 0, {}},
    {BLOCK(PVRTC_RGB_2BPP_sRGB, 8, 8, 4, 2), 0, {}},
    {BLOCK(PVRTC_RGB_4BPP, 8, 4, 4, 2), 0, {}},
    {BLOCK(PVRTC_RGB_4BPP_sRGB, 8, 4, 4, 2), 0, {}},
    {BLOCK(PVRTC_RGBA_2BPP, 8, 8, 4, 2), 0, {}},
    {BLOCK(PVRTC_RGBA_2BPP_sRGB, 8, 8, 4, 2), 0, {}},
    {BLOCK(PVRTC_RGBA_4BPP, 8, 4, 4, 2), 0, {}},
    {BLOCK(PVRTC_RGBA_4BPP_sRGB, 8, 4, 4, 2), 0, {}},
    {BLOCK(EAC_R11Unorm, 8, 4, 4, 1), 0, {}},
    {BLOCK(EAC_R11Snorm, 8, 4, 4, 1), 0, {}},
    {BLOCK(EAC_RG11Unorm, 16, 4, 4, 1), 0, {}},
    {BLOCK(EAC_RG11Snorm, 16, 4, 4, 1), 0, {}},
    {BLOCK(EAC_RGBA8, 16, 4, 4, 1), 0, {}},
    {BLOCK(EAC_RGBA8_sRGB, 16, 4, 4, 1), 0, {}},
    {BLOCK(ETC2_RGB8, 8, 4, 4, 1), 0, {}},
    {BLOCK(ETC2_RGB8_sRGB, 8, 4, 4, 1), 0, {}},
    {BLOCK(ETC2_RGB8A1, 8, 4, 4, 1), 0, {}},
    {BLOCK(ETC2_RGB8A1_sRGB, 8, 4, 4, 1), 0, {}},
    {{F::Depth32Float, "Depth32Float", 4, 1, 1, 1, 1, false, true, false, true}, 1, {{C::Depth, E::Float32, 0, 32}}},
    {{F::Stencil8, "Stencil8", 1, 1, 1, 1, 1, false, false, true, true}, 1, {{C::Stencil, E::UInt, 0, 8}}},
};

#undef PLAIN
#undef BLOCK

// Linear scan in which the first matching row wins. The result points into the constant table, so
// it stays valid for the whole run; a format without a row gives null.
const FormatEntry* FindEntry(MetalPixelFormat format)
{
    for (const FormatEntry& entry : kFormats)
        if (entry.info.format == format)
            return &entry;
    return nullptr;
}

// Works bit by bit, so neither host byte order nor alignment matters and a channel may straddle
// bytes. Green of B5G6R5 (offset 5, 6 bits) takes bits 5-7 of byte 0 as its low three and bits 0-2
// of byte 1 as its high three.
uint64_t ReadBits(const uint8_t* pixel, unsigned offset, unsigned bits)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < bits; ++i)
    {
        const unsigned bit = offset + i;
        value |= uint64_t((pixel[bit / 8] >> (bit % 8)) & 1u) << i;
    }
    return value;
}

// Clears bits as well as setting them and leaves those outside the range alone, so channels can be
// written in any order. Value bits above the given width are dropped.
void WriteBits(uint8_t* pixel, unsigned offset, unsigned bits, uint64_t value)
{
    for (unsigned i = 0; i < bits; ++i)
    {
        const unsigned bit = offset + i;
        const uint8_t mask = uint8_t(1u << (bit % 8));
        if ((value >> i) & 1u)
            pixel[bit / 8] |= mask;
        else
            pixel[bit / 8] &= uint8_t(~mask);
    }
}

// Rounds to nearest, ties to even, with separate paths for NaN and infinity, overflow, subnormal
// and normal results.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity keeps its sign. A NaN stays a NaN but loses its payload, leaving just the top
    // mantissa bit set.
    if (exponent == 0xFF)
        return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    // Moves the exponent from bias 127 to bias 15: 1.0 has 127, which gives 15 and so the half
    // 0x3C00.
    const int e = int(exponent) - 127 + 15;
    if (e >= 31)
        return uint16_t(sign | 0x7C00u);
    if (e <= 0)
    {
        // Such values lie below 2^-25, half the smallest half subnormal, so they round to a zero
        // that keeps its sign.
        if (e < -10)
            return uint16_t(sign);
        // Subnormals have no implied leading one, so it is made explicit before shifting. For
        // 2^-15, e is 0 and the shift 14, giving 0x200. Rounding up may reach 0x400, which is
        // correctly the smallest normal half.
        mantissa |= 0x800000u;
        const unsigned shift = unsigned(14 - e);
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = (uint32_t(e) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1FFFu;
    // 65520 lies halfway above the largest half, 65504 (0x7BFF); that pattern is odd, so the tie
    // goes up to 0x7C00.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half; // may carry into the exponent, which rounds up to the next power of two (or infinity)
    return uint16_t(sign | half);
}

// Exact, since a float can represent each finite half; nothing is rounded here.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            // Shifts the subnormal up until its leading one reaches bit 10, lowering the exponent
            // to match. The mantissa is nonzero here, so the loop ends. 0x0200 needs one shift,
            // leaves e at 0 and gives exponent 112, which is 2^-15.
            int e = -1;
            do
            {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400u) == 0);
            bits = sign | (uint32_t(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Expects a normalized value from 0 to 1, not the stored integer: 128 of 255 gives about 0.216.
double SrgbToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Largest integer of the given width, 31 for 5 bits. Width 64 is handled apart because shifting a
// 64-bit value by 64 is undefined.
uint64_t MaxOf(unsigned bits)
{
    return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

uint64_t EncodeUnorm(double v, unsigned bits)
{
    if (!(v > 0.0)) // NaN and negatives give 0
        return 0;
    if (v >= 1.0)
        return MaxOf(bits);
    // Rounds half up: 0.5 in 8 bits is 127.5, stored as 128.
    return uint64_t(std::floor(v * double(MaxOf(bits)) + 0.5));
}

// Replaces NaN by 0 before narrowing to float; infinities pass through.
float ClampedFloat(double v)
{
    if (std::isnan(v))
        return 0.0f;
    return float(v);
}

// Small unsigned floats share the half's exponent; their mantissa is the half's top bits (truncated).
uint64_t EncodeSmallFloat(double v, unsigned mantissaBits)
{
    // These formats have no sign bit, so negative values become 0, as does NaN.
    if (!(v > 0.0))
        return 0;
    const uint16_t half = FloatToHalf(float(v));
    // For 6 mantissa bits the shift is 4, so 1.0 goes from 0x3C00 to 0x3C0; for 5 bits it is 5,
    // giving 0x1E0.
    return uint64_t(half & 0x7FFFu) >> (10 - mantissaBits);
}

// Undoes the shift of EncodeSmallFloat, filling the lost mantissa bits with zeros: 0x3C0 becomes
// 0x3C00, which is 1.0.
float DecodeSmallFloat(uint64_t raw, unsigned mantissaBits)
{
    return HalfToFloat(uint16_t(raw << (10 - mantissaBits)));
}

// Returns the raw bits, right-aligned for WriteBits. NaN is stored as 0 in every encoding.
uint64_t EncodeChannel(const Channel& channel, double value)
{
    switch (channel.encoding)
    {
    case Encoding::Unorm:
        return EncodeUnorm(value, channel.bits);
    case Encoding::Srgb:
        // The input counts as linear light, so 0.5 is stored as 188 in 8 bits, not 128.
        return EncodeUnorm(LinearToSrgb(std::fmin(std::fmax(std::isnan(value) ? 0.0 : value, 0.0), 1.0)), channel.bits);
    case Encoding::UInt:
        // Drops the fraction and saturates: 300.7 in 8 bits gives 255.
        return uint64_t(std::isnan(value) || value < 0.0 ? 0.0 : std::fmin(std::floor(value), double(MaxOf(channel.bits))));
    case Encoding::SInt:
    {
        double v = std::isnan(value) ? 0.0 : std::floor(value);
        // Must precede the cast, because converting an out-of-range double to int32_t is
        // undefined. Both limits are exact in a double.
        v = std::fmin(std::fmax(v, -2147483648.0), 2147483647.0);
        // Passing through uint32_t keeps a negative value from sign-extending into the upper half:
        // -1 gives 0xFFFFFFFF.
        return uint64_t(uint32_t(int32_t(v)));
    }
    case Encoding::Float16:
        return FloatToHalf(ClampedFloat(value));
    case Encoding::Float32:
    {
        const float f = ClampedFloat(value);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    case Encoding::UFloat11:
        return EncodeSmallFloat(value, 6);
    case Encoding::UFloat10:
        return EncodeSmallFloat(value, 5);
    }
    return 0;
}

double ComponentValue(Component component, const MetalClearColor& color, double depth, uint32_t stencil)
{
    switch (component)
    {
    case Component::R:
        return color.red;
    case Component::G:
        return color.green;
    case Component::B:
        return color.blue;
    case Component::A:
        return color.alpha;
    case Component::Depth:
        return depth;
    case Component::Stencil:
        // Keeps the low 8 bits, so 0x1FF clears to 0xFF and 0x100 to 0, where EncodeChannel alone
        // would saturate.
        return double(stencil & 0xFFu);
    }
    return 0.0;
}

// Returns raw bits like EncodeChannel. The count must not be zero, as the integer path divides by
// it; MetalAveragePixels checks this first.
uint64_t AverageChannel(const Channel& channel, const uint8_t* const* pixels, size_t count)
{
    const unsigned offset = channel.bitOffset, bits = channel.bits;
    switch (channel.encoding)
    {
    case Encoding::Unorm:
    case Encoding::UInt:
    {
        uint64_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += ReadBits(pixels[i], offset, bits);
        // Adding half the count rounds half up: 0, 0, 1, 1 sum to 2, and (2 + 2) / 4 gives 1.
        return (sum + count / 2) / count;
    }
    case Encoding::SInt:
    {
        // The cast reads bit 31 as the sign, which fits because the table's SInt channels are all
        // 32 bits wide. A narrower one would need sign extension.
        int64_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += int32_t(uint32_t(ReadBits(pixels[i], offset, bits)));
        // Floor keeps half up for negatives too: -1 and -2 average to -1.5 and give -1. Integer
        // division would instead truncate towards zero.
        const double mean = std::floor(double(sum) / double(count) + 0.5);
        return uint64_t(uint32_t(int32_t(mean)));
    }
    case Encoding::Srgb:
    {
        // Averaging the stored integers would darken the result: 0 and 255 give 188 here, not 128.
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i)
            sum += SrgbToLinear(double(ReadBits(pixels[i], offset, bits)) / double(MaxOf(bits)));
        return EncodeChannel(channel, sum / double(count));
    }
    case Encoding::Float16:
    {
        // A NaN or infinity in a source pixel carries into the mean, unlike in a clear, where NaN
        // becomes 0.
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i)
            sum += HalfToFloat(uint16_t(ReadBits(pixels[i], offset, bits)));
        return FloatToHalf(sum / float(count));
    }
    case Encoding::Float32:
    {
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t raw = uint32_t(ReadBits(pixels[i], offset, bits));
            float value;
            std::memcpy(&value, &raw, 4);
            sum += value;
        }
        const float mean = sum / float(count);
        uint32_t raw;
        std::memcpy(&raw, &mean, 4);
        return raw;
    }
    case Encoding::UFloat11:
    case Encoding::UFloat10:
    {
        const unsigned mantissaBits = channel.encoding == Encoding::UFloat11 ? 6 : 5;
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i)
            sum += DecodeSmallFloat(ReadBits(pixels[i], offset, bits), mantissaBits);
        // A NaN mean ends as 0 here, because EncodeSmallFloat stores only values above zero.
        return EncodeSmallFloat(double(sum / float(count)), mantissaBits);
    }
    }
    return 0;
}
} // namespace

// Null means the format has no row. The caller does not own the result, which points into the
// constant table.
const MetalPixelFormatInfo* MetalGetPixelFormatInfo(MetalPixelFormat format)
{
    const FormatEntry* entry = FindEntry(format);
    return entry ? &entry->info : nullptr;
}

// The pixel buffer must hold the format's bytesPerBlock. On false it is untouched. The format's
// channels decide which inputs count, so a colour format ignores depth and stencil.
bool MetalEncodeClearValue(MetalPixelFormat format, const MetalClearColor& color, double depth, uint32_t stencil,
                           uint8_t* pixel)
{
    const FormatEntry* entry = FindEntry(format);
    if (!entry || entry->channelCount == 0)
        return false;
    std::memset(pixel, 0, entry->info.bytesPerBlock);
    for (unsigned i = 0; i < entry->channelCount; ++i)
    {
        const Channel& channel = entry->channels[i];
        // For B5G6R5 with red 1, green 0.5 and blue 0, red stores 31 at bit 11 and green 32 at bit
        // 5, giving 0xFC00, bytes 00 FC.
        WriteBits(pixel, channel.bitOffset, channel.bits,
                  EncodeChannel(channel, ComponentValue(channel.component, color, depth, stencil)));
    }
    return true;
}

// Makes the same format test as MetalAveragePixels, so callers can ask before gathering pixels.
bool MetalCanAveragePixels(MetalPixelFormat format)
{
    const FormatEntry* entry = FindEntry(format);
    return entry && entry->channelCount > 0;
}

// Each of the count pointers must address one whole pixel of the format. On false the output is
// untouched.
bool MetalAveragePixels(MetalPixelFormat format, const uint8_t* const* pixels, size_t count, uint8_t* out)
{
    const FormatEntry* entry = FindEntry(format);
    if (!entry || entry->channelCount == 0 || count == 0)
        return false;
    // Sixteen bytes fit the widest rows with channels, RGBA32Sint and RGBA32Float; a wider format
    // needs a larger array. Since the output is written only after all reads, it may be one of the
    // source pixels.
    uint8_t result[16] = {};
    for (unsigned i = 0; i < entry->channelCount; ++i)
    {
        const Channel& channel = entry->channels[i];
        WriteBits(result, channel.bitOffset, channel.bits, AverageChannel(channel, pixels, count));
    }
    std::memcpy(out, result, entry->info.bytesPerBlock);
    return true;
}
