/*
 * Answers format questions from 64-bit sets in which bit n stands for format code n, and works out
 * image and mip chain sizes from them. The size functions build on one another: the single image
 * size picks a rule by format family, the chain size sums it over the levels, and a mip offset is
 * the chain size of the levels before it. Arithmetic runs in 64 bits, and the int versions clamp
 * only the finished result. Nothing here keeps state.
 */
#include "Runtime/GfxDevice/TextureFormat.h"

#include <algorithm>
#include <climits>

namespace
{
// Bit sets over the codes 0-63.
constexpr uint64_t Bits(unsigned first, unsigned last)
{
    // Both ends are included: Bits(10, 12) sets bits 10, 11 and 12, which is 0x1C00. Codes must
    // stay below 64, the width of the shifted value.
    uint64_t bits = 0;
    for (unsigned code = first; code <= last; ++code)
        bits |= uint64_t(1) << code;
    return bits;
}
constexpr uint64_t kValid = Bits(1, 14) | Bits(17, 17) | Bits(30, 36) | Bits(38, 59);
constexpr uint64_t kDXT = Bits(10, 12);
constexpr uint64_t kCompressedNonDXT = Bits(30, 36) | Bits(38, 59);
constexpr uint64_t kCompressed = kDXT | kCompressedNonDXT;
constexpr uint64_t kView = Bits(1, 8) | Bits(13, 14) | Bits(17, 17);
constexpr uint64_t kEightByteBlocks = Bits(10, 10) | Bits(34, 35) | Bits(41, 42) | Bits(45, 46);
constexpr uint64_t kFourByFourBlocks = Bits(10, 12) | Bits(34, 36) | Bits(41, 47);

bool InSet(uint64_t set, TextureFormat format)
{
    // The range test has to come first, because shifting a 64-bit value by 64 or more is
    // undefined. Larger codes therefore belong to no set.
    return format < 64 && ((set >> format) & 1) != 0;
}

int64_t CeilDiv(int64_t value, int64_t divisor)
{
    // Rounds up for non-negative values: 5 pixels in blocks of 4 give (5 + 3) / 4 = 2 blocks.
    return (value + divisor - 1) / divisor;
}

int ClampToInt(uint64_t value)
{
    // An oversized result becomes INT_MAX instead of wrapping to a negative or small number, so a
    // caller may see INT_MAX where the true size is larger.
    return value > uint64_t(INT_MAX) ? INT_MAX : int(value);
}
} // namespace

int TextureFormatBytesPerPixel(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatAlphaLum16:
    case kTexFormatRGBA4444:
        return 2;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    case kTexFormatARGBFloat:
        return 16;
    case kTexFormatRGBAHalf:
        return 8;
    default:
        return 0;
    }
}

int TextureFormatRowBytes(int width, TextureFormat format)
{
    return width * TextureFormatBytesPerPixel(format);
}

bool IsValidTextureFormat(TextureFormat format)
{
    return InSet(kValid, format);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return InSet(kCompressed, format);
}

bool IsCompressedNonDXTTextureFormat(TextureFormat format)
{
    return InSet(kCompressedNonDXT, format);
}

bool IsDXTTextureFormat(TextureFormat format)
{
    return InSet(kDXT, format);
}

bool IsImageViewTextureFormat(TextureFormat format)
{
    return InSet(kView, format);
}

bool IsEightByteBlockTextureFormat(TextureFormat format)
{
    return InSet(kEightByteBlocks, format);
}

int TextureFormatBlockBytes(TextureFormat format)
{
    // Meaningful for block formats only: a code outside the 8-byte set gives 16, even an
    // uncompressed one.
    return IsEightByteBlockTextureFormat(format) ? 8 : 16;
}

int TextureFormatBlockSize(TextureFormat format)
{
    return InSet(kFourByFourBlocks, format) ? 4 : 1;
}

int TextureFormatMinDecompressSize(TextureFormat format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    // ASTC codes are not in the 4×4 set and so give 1 here, whatever their block edge.
    return InSet(kFourByFourBlocks, format) ? 4 : 1;
}

const char* GetCompressedTextureFamilyName(TextureFormat format)
{
    if (InSet(Bits(10, 12), format))
        return "DXT";
    if (InSet(Bits(30, 33), format))
        return "PVRTC";
    if (format == kTexFormatETC1_RGB)
        return "ETC1";
    if (InSet(Bits(35, 36), format))
        return "ATC";
    if (InSet(Bits(41, 44), format))
        return "EAC";
    if (InSet(Bits(45, 47), format))
        return "ETC2";
    // Reached by uncompressed formats and also by compressed ones without a named family here,
    // such as ASTC.
    return "UNKNOWN";
}

uint64_t CalculateImageSize64(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int64_t w = width;
    const int64_t h = height;
    // A partly covered block is stored whole: a 5×5 DXT1 image takes 2 · 2 blocks of 8 bytes, 32
    // in all.
    if (InSet(kFourByFourBlocks, format))
        return uint64_t(CeilDiv(w, 4) * CeilDiv(h, 4) * TextureFormatBlockBytes(format));
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // Small sides are raised to the minimum before the bits are counted: 4×4 pixels are sized
        // as 16×8 at 2 bits, giving 256 bits or 32 bytes. The + 7 rounds a partial byte up.
        return uint64_t((std::max<int64_t>(w, 16) * 2 * std::max<int64_t>(h, 8) + 7) / 8);
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return uint64_t((std::max<int64_t>(w, 8) * 4 * std::max<int64_t>(h, 8) + 7) / 8);
    default:
        break;
    }
    if (format >= 48 && format <= 59)
    {
        static const int kBlockEdge[6] = {4, 5, 6, 8, 10, 12};
        // Codes 48-53 and 54-59 go through the same six edges, hence the remainder. Code 50 gives
        // index 2 and edge 6, so a 10×10 image takes 2 · 2 · 16 = 64 bytes.
        const int edge = kBlockEdge[(format - 48) % 6];
        return uint64_t(CeilDiv(w, edge) * CeilDiv(h, edge) * 16);
    }
    // Compressed codes that matched no rule above have 0 bytes per pixel and end up as size 0.
    return uint64_t(w * h * TextureFormatBytesPerPixel(format));
}

int CalculateImageSize(int width, int height, TextureFormat format)
{
    return ClampToInt(CalculateImageSize64(width, height, format));
}

int CalculateDeviceImageSize(int width, int height, TextureFormat format)
{
    // Three-byte pixels are counted as four: a 10×10 RGB24 image gives 400 bytes, not 300.
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        format = kTexFormatARGB32;
    return CalculateImageSize(width, height, format);
}

int CalculateMipMapCount(int width, int height, int depth)
{
    const int largest = std::max(width, std::max(height, depth));
    // Also keeps zero away from __builtin_clz, whose result is undefined for it.
    if (largest <= 1)
        return 1;
    // 31 minus the leading zeros is the index of the highest set bit. For 300 that is 31 - 23 = 8,
    // so there are 9 levels, the same as for 256.
    return 1 + (31 - __builtin_clz(unsigned(largest)));
}

uint64_t CalculateImageMipMapSize64(int width, int height, TextureFormat format, int mipCount)
{
    if (width <= 0 || height <= 0 || mipCount <= 0)
        return 0;
    uint64_t total = 0;
    // Shifting a 32-bit int by 32 or more is undefined, so the loop stops at level 31. The longer
    // side may still be shrinking after the shorter one has reached 0, which is why each side is
    // held at 1 separately.
    for (int level = 0; level < mipCount && level < 32; ++level)
        total += CalculateImageSize64(std::max(1, width >> level), std::max(1, height >> level), format);
    // Levels past 31 are 1×1 each.
    if (mipCount > 32)
        total += uint64_t(mipCount - 32) * CalculateImageSize64(1, 1, format);
    return total;
}

int CalculateImageMipMapSize(int width, int height, TextureFormat format, int mipCount)
{
    // Clamping once after the 64-bit sum keeps the total from overflowing on the way, as adding
    // clamped levels in int could.
    return ClampToInt(CalculateImageMipMapSize64(width, height, format, mipCount));
}

int CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount(width, height, 1));
}

int CalculateMipMapOffset(int width, int height, TextureFormat format, int mipLevel)
{
    // Level 2 of a 4×4 RGBA32 chain starts after 64 + 16 = 80 bytes. Level 0 asks for zero levels
    // and gets offset 0.
    return CalculateImageMipMapSize(width, height, format, mipLevel);
}
