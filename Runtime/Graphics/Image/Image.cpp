/*
 * Describes pixel layouts for the blitter. A texture format number selects channel masks, and from
 * each mask come the bit count and top bit that are stored beside it in the BlitFormat.
 */
#include "Runtime/Graphics/Image/Image.h"

MaskBitRange GetMaskBitRange(uint32_t mask)
{
    // An absent channel gets 0 bits and top bit 255. It must return here because the bit-scan
    // builtins are undefined for zero.
    if (mask == 0)
        return MaskBitRange{0, 255};
    // For 0x07E0 the top bit is 10 and the lowest 5, which gives 6 bits. Only the two ends are
    // looked at, so a mask is expected to have no gaps.
    const int top = 31 - __builtin_clz(mask);
    const int low = __builtin_ctz(mask);
    return MaskBitRange{uint8_t(top - low + 1), uint8_t(top)};
}

BlitFormat MakeColourBlitFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                uint32_t alphaMask, uint32_t channelTypeBit)
{
    BlitFormat format{};
    format.flags = bitsPerPixel | channelTypeBit | kBlitColourLayout;
    format.redMask = redMask;
    format.greenMask = greenMask;
    format.blueMask = blueMask;
    format.alphaMask = alphaMask;
    const uint32_t masks[4] = {blueMask, greenMask, redMask, alphaMask}; // the order of the derived bytes
    for (int channel = 0; channel < 4; ++channel)
    {
        const MaskBitRange range = GetMaskBitRange(masks[channel]);
        format.bitCount[channel] = range.bitCount;
        format.topBit[channel] = range.topBit;
    }
    return format;
}

BlitFormat DescribePixelFormat(uint32_t textureFormat)
{
    switch (textureFormat)
    {
    case 1: // Alpha8: an alpha-only luminance layout (no luminance bits)
    {
        BlitFormat format = MakeColourBlitFormat(8, 0, 0, 0, 0xFF, kBlitIntegerChannels);
        // Only the flags are replaced. The alpha mask and its derived values, 8 bits with top bit
        // 7, stay.
        format.flags = 0x88000008;
        return format;
    }
    case 2: // ARGB4444
        return MakeColourBlitFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kBlitIntegerChannels);
    case 3: // RGB24
        return MakeColourBlitFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, kBlitIntegerChannels);
    case 4: // RGBA32
        return MakeColourBlitFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kBlitIntegerChannels);
    case 5: // ARGB32
        return MakeColourBlitFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kBlitIntegerChannels);
    // In the float and half formats a mask bit names an element, not a bit of the pixel. Red as 1u
    // << 1 gives bit count 1 and top bit 1, the element's index.
    case 6: // ARGBFloat: elements A, R, G, B
        return MakeColourBlitFormat(128, 1u << 1, 1u << 2, 1u << 3, 1u << 0, kBlitFloatChannels);
    case 7: // RGB565
        return MakeColourBlitFormat(16, 0xF800, 0x07E0, 0x001F, 0, kBlitIntegerChannels);
    case 8: // BGR24
        return MakeColourBlitFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kBlitIntegerChannels);
    case 13: // RGBA4444
        return MakeColourBlitFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kBlitIntegerChannels);
    case 14: // BGRA32
        return MakeColourBlitFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kBlitIntegerChannels);
    case 17: // RGBAHalf: elements R, G, B, A
        return MakeColourBlitFormat(64, 1u << 0, 1u << 1, 1u << 2, 1u << 3, kBlitHalfChannels);
    // An unlisted format gives an all-zero description, in which even the top bits are 0 and not
    // 255.
    default:
        return BlitFormat{};
    }
}
