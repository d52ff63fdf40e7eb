#pragma once

// The owning pixel buffer Image, the converting operations on image views, and the routines that build
// mip chains, copy compressed block grids and pad image edges. Pixel layouts reach the software blitter
// through DescribePixelFormat (Image.h).

#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/GfxDevice/ImageReference.h"

// Blit modes of BlitImage.
enum ImageBlitMode
{
    kImageBlitCopy = 0,     // no scaling: the lower-left min(width) × min(height) area
    kImageBlitScale = 1,    // the source scaled to the destination's size, nearest pixel
    kImageBlitBilinear = 2, // scaled with bilinear filtering
};

// Converts the source's pixels into the destination's format by the mode. Nothing when either view has
// no data.
void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode);
// Whether BlitImage with these arguments writes every pixel of the destination (false when it may leave
// some or all of them as they were).
bool BlitImageWritesWholeDestination(const ImageReference& destination, const ImageReference& source,
                                     ImageBlitMode mode);
// Copies the source with its lower-left pixel at (x, y) of the destination, clipped to both, converting
// the format, no scaling.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source);
// Reverses the order of the rows in place.
void FlipImageY(const ImageReference& image);
// Bits of ClearImage's mask.
enum ImageClearMask
{
    kImageClearColour = 1,
    kImageClearAlpha = 2,
};
// Fills every pixel's selected channels with the colour; float images log "Clearing float images not
// supported in player" and stay as they are.
void ClearImage(const ImageReference& image, ColorRGBA32 color, uint32_t clearMask);

// An image that owns its pixels: row bytes = width × bytes per pixel, buffer 16-byte aligned under
// kMemNewDelete, row bytes × height + ImageAllocationPadding() bytes. Nothing is allocated (data null)
// unless both sides are positive and the format is a view format.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New sides and format. The old buffer stays when it is large enough (exactSize false) or exactly as
    // large (exactSize true), comparing row bytes × height + bytes per pixel of old and new; otherwise a
    // new buffer is allocated. Pixels are neither kept nor converted.
    void SetImage(int width, int height, TextureFormat format, bool exactSize);
    // A new buffer of the size and format holding the source blitted by the mode; the source may be this
    // image.
    void ReformatImage(const ImageReference& source, int width, int height, TextureFormat format,
                       ImageBlitMode mode);
    // Nothing when the sides and format already match; otherwise reformats the image from itself.
    void ReformatImage(int width, int height, TextureFormat format, ImageBlitMode mode);

private:
    static uint8_t* Allocate(int width, int height, TextureFormat format);
    void Free();
};

// Fills the mip chain that follows level 0 in one buffer (levels of depth slices, each max(1, side/2) of
// the one before): depth 1 by bilinear blits; volumes average each pair of slices byte-wise, rounded down.
// View formats only; others are left alone.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);

// Copies the block rows of a compressed image into a wider or taller block grid (rows of
// ceil(width/4) blocks of 8 or 16 bytes); clearRest zeroes the rest of each row and the block rows above.
void CopyCompressedImageBlocks(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest);
// Each 8-byte DXT1 block becomes a 16-byte DXT5 block: eight 0xFF bytes (opaque alpha), then the colour
// bytes. Destination rows are ceil(destinationWidth/4) × 16 bytes apart.
void ExpandDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination,
                            int destinationWidth);
// For an image whose lower-left contentWidth × contentHeight pixels are meaningful: repeats the last
// content pixel of each content row to the row's end, then copies the last content row into every row
// above. [Limit: content sides ≥ 1]
void PadImageEdges(const ImageReference& image, int contentWidth, int contentHeight);
