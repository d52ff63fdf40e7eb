#pragma once

// The software blitter: copies a source image view into a destination view, converting every pixel when
// the layouts differ and resampling when asked and the sizes differ. Integer layouts go through shift
// and mask routines chosen once per blit; float and half layouts through BlitterFloat.h.

#include <cstdint>

#include "Runtime/Graphics/Blitter/BlitFormat.h"

struct Blitter;

// The per-row arguments. Positions are unsigned 16.16 fixed point, held in 64 bits so that axes of
// 32768 pixels and more do not overflow.
struct BlitRow
{
    uint8_t* destination;
    const uint8_t* source;
    const uint8_t* nextSource; // the source row below (bilinear only); the same row at the bottom edge
    uint32_t width;            // destination pixels
    uint64_t startX;
    uint64_t stepX;
    uint32_t fractionY;   // low 16 bits of the source y position
    uint32_t sourceWidth; // bilinear only: the sample right of the last column is that column
};

typedef void (*BlitRowFunction)(const Blitter& blitter, const BlitRow& row);

// Bits of Blitter::kind.
enum BlitKindBits : uint32_t
{
    kBlitKindScale = 1,
    kBlitKindConvert = 2,
    kBlitKindBilinear = 4,
};

// One channel's move: ((pixel >> right) << left) & mask. Shifts are always below 32.
struct BlitChannelShift
{
    int left;
    int right;
    uint32_t mask;
};

// The set-up of one blit.
struct Blitter
{
    BlitChannelShift red;
    BlitChannelShift green;
    BlitChannelShift blue;
    BlitChannelShift alpha;
    BlitChannelShift luminance; // 8-bit luminance into the destination (luminance destinations)
    uint32_t alphaFill;         // ORed into every converted pixel
    uint32_t byteOrder;         // byte-shuffle routine: byte j is the source byte of destination byte j (0x80: zero)
    BlitFormat destinationFormat;
    BlitFormat sourceFormat;
    uint32_t kind;
    BlitRowFunction rowFunction; // null: nothing to do

    // Chooses the row routine for integer layouts; formats wider than 32 bits get none.
    static Blitter Setup(const BlitFormat& destination, const BlitFormat& source, uint32_t kind);
};

// Converts and, where the mode asks and the sizes differ, scales the source into the destination.
// Mode kBlitCopy writes the top-left min(width) × min(height) area only. Reports nothing except the
// float path's refusals (BlitterFloat.h).
void BlitBitmaps(const BlitBitmap& destination, const BlitBitmap& source, BlitMode mode);
// Whether BlitBitmaps with these arguments writes every pixel of the destination: the integer routines
// and the plain copy do when they scale or the source is at least as large; the float path and blits that
// do nothing answer false.
bool BlitWritesWholeDestination(const BlitBitmap& destination, const BlitBitmap& source, BlitMode mode);
