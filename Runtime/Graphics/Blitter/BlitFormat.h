#pragma once

// Pixel layouts and image views of the software blitter. A layout is a bit-mask description, so one set
// of routines serves every uncompressed format.

#include <cstdint>

enum BlitFormatFlags : uint32_t
{
    kBlitBitsPerPixelMask = 0xFFFF,     // 8, 16, 24 or 32 for integer channels; 64 half RGBA; 128 float RGBA
    kBlitLuminanceLayout = 0x08000000,  // blue slot = luminance mask, alpha slot = alpha; red and green 0
    kBlitColourLayout = 0x10000000,     // red, green, blue and alpha masks
    kBlitFloatChannels = 0x20000000,    // 32-bit float elements; a mask is 1 << element index
    kBlitHalfChannels = 0x40000000,     // 16-bit float elements; a mask is 1 << element index
    kBlitIntegerChannels = 0x80000000,  // bit fields of the pixel read as a little-endian unsigned integer
    kBlitChannelTypeMask = 0xE0000000,
};

// Index of a channel in BlitFormat's derived bytes.
enum BlitChannel
{
    kBlitBlue = 0, // also the luminance channel of a luminance layout
    kBlitGreen = 1,
    kBlitRed = 2,
    kBlitAlpha = 3,
};

// A plain value; copied freely. A format without any channel-type bit (the all-zero format) takes part
// in no conversion.
struct BlitFormat
{
    uint32_t flags;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    uint8_t bitCount[4]; // blue, green, red, alpha: bits from the lowest to the highest set bit (0: empty)
    uint8_t topBit[4];   // blue, green, red, alpha: index of the highest set bit (255: empty mask)

    uint32_t BitsPerPixel() const { return flags & kBlitBitsPerPixelMask; }
    uint32_t BytesPerPixel() const { return (flags >> 3) & 0x1FFF; }
    bool IsLuminance() const { return (flags & kBlitLuminanceLayout) != 0; }
};

// Equal flags and masks; the derived bytes are not compared.
inline bool PixelFormatsEqual(const BlitFormat& a, const BlitFormat& b)
{
    return a.flags == b.flags && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

// An image view; it does not own the pixels. pitch is the byte distance from one row to the next
// (negative for bottom-up views). A view with width 0, height 0 or no data takes part in nothing, and so
// does a view of several rows whose |pitch| is smaller than a row of pixels.
struct BlitBitmap
{
    uint32_t width;
    uint32_t height;
    int32_t pitch;
    BlitFormat format;
    uint8_t* data;
};

inline BlitBitmap MakeBitmapView(uint32_t width, uint32_t height, int32_t pitch, const BlitFormat& format,
                                 void* data)
{
    return BlitBitmap{width, height, pitch, format, static_cast<uint8_t*>(data)};
}

enum BlitMode
{
    kBlitCopy = 0,          // no scaling: the top-left overlap of the two images
    kBlitScaleNearest = 1,  // the source resampled to the destination's size, nearest pixel
    kBlitScaleBilinear = 2, // bilinear for equal formats; a converting blit samples the nearest pixel
};

// The known integer layouts, in the order a format is looked up.
enum KnownBlitFormat
{
    kBlitFormatL8 = 0,
    kBlitFormatRGB332,
    kBlitFormatRGB565,
    kBlitFormatRGB888,
    kBlitFormatARGB1555,
    kBlitFormatARGB4444,
    kBlitFormatARGB8888,
    kKnownBlitFormatCount,
    kBlitFormatUnknown = -1,
};

// The known layout of an index (built once, on first use).
const BlitFormat& GetKnownBlitFormat(KnownBlitFormat index);
// Position of the first known layout equal to the format, or kBlitFormatUnknown.
KnownBlitFormat FindKnownBlitFormat(const BlitFormat& format);

// ARGB8888 (alpha 24-31, red 16-23, green 8-15, blue 0-7): the intermediate of the float conversions and
// the layout of clear colours.
inline constexpr BlitFormat kBlitReferenceFormat = {
    32u | kBlitColourLayout | kBlitIntegerChannels,
    0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, {8, 8, 8, 8}, {7, 15, 23, 31}};

// 256 entries {trunc(i × 0.114), trunc(i × 0.587), trunc(i × 0.299), 0}, single-precision products; the
// luminance of 8-bit (r, g, b) is T[r][2] + T[g][1] + T[b][0] (0..254; white gives 254). Filled once.
typedef uint8_t BlitLuminanceEntry[4];
const BlitLuminanceEntry* GetBlitLuminanceTable();

inline uint32_t BlitLuminance(const BlitLuminanceEntry* table, uint32_t r, uint32_t g, uint32_t b)
{
    return uint32_t(table[r][2]) + table[g][1] + table[b][0];
}
