#pragma once

// Clearing, flipping and placed copies on blitter views.

#include <cstdint>

#include "Runtime/Graphics/Blitter/BlitFormat.h"

// Bits of ClearBitmap's channels argument.
enum BlitClearChannels : uint32_t
{
    kBlitClearColour = 1, // red, green and blue, or luminance
    kBlitClearAlpha = 2,
};

struct BlitRect
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Fills every pixel's selected channels with colour (reference layout: alpha 24-31, red 16-23, green
// 8-15, blue 0-7); the other channels keep their bits. Integer layouts of 1 to 4 bytes only; float and
// half images log "Clearing float images not supported in player" and are left alone.
void ClearBitmap(const BlitBitmap& image, uint32_t colour, uint32_t channels);

// Reverses the order of the rows in place (the middle row of an odd height stays). Nothing for a
// non-positive pitch, a format without a channel type or an integer pixel wider than 4 bytes.
void FlipBitmapY(const BlitBitmap& image);

// The overlap of two rectangles; false when they do not overlap.
bool IntersectRects(const BlitRect& a, const BlitRect& b, BlitRect& result);

// Copies the source with its top-left corner at (x, y) of the destination, clipped to both, converting
// without scaling. Negative offsets clip the source's left or top part.
void BlitBitmapAt(const BlitBitmap& destination, int32_t x, int32_t y, const BlitBitmap& source);
