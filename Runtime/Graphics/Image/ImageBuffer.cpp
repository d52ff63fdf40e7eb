/*
 * Adapts image views to the software blitter and manages the one buffer an owning image holds. The
 * blitting, flipping and clearing functions check their views, turn them into blitter bitmaps over
 * the same pixels and leave the pixel work to the blitter. The owning image allocates and frees
 * through a single pair of helpers, so its view fields and its buffer have to change together. Mip
 * building runs on the same blits over tightly packed levels, while the block and edge routines
 * work on raw bytes with no pixel conversion.
 */
#include "Runtime/Graphics/Image/ImageBuffer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Blitter/ImageOperations.h"
#include "Runtime/Graphics/Image/Image.h"

namespace
{
// The bitmap points at the image's own pixels, so blitter writes through it land in the image even
// though the view is passed as const.
BlitBitmap ToBitmap(const ImageReference& image)
{
    if (!image.IsValid())
        return MakeBitmapView(0, 0, 0, BlitFormat{}, nullptr);
    return MakeBitmapView(uint32_t(image.GetWidth()), uint32_t(image.GetHeight()), image.GetRowBytes(),
                          DescribePixelFormat(image.GetFormat()), image.GetImageData());
}

// row bytes × height + bytes per pixel: what SetImage compares.
int64_t ComparedSize(int width, int height, TextureFormat format)
{
    // Widening to 64 bits before the multiplication keeps large images from overflowing int. With
    // 4 bytes per pixel, a 4×4 RGBA32 image gives 16 × 4 + 4 = 68, and an 8×8 Alpha8 image gives 8
    // × 8 + 1 = 65.
    return int64_t(TextureFormatRowBytes(width, format)) * height + TextureFormatBytesPerPixel(format);
}

// Number of 4-pixel blocks needed to cover a side, rounded up: 4 gives 1, 5 gives 2, and 0 gives
// 0. It serves for widths as well as heights.
int BlockRowCount(int side)
{
    return (side + 3) / 4;
}
} // namespace

void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    if (!destination.IsValid() || !source.IsValid())
        return;
    // The cast passes the mode's number straight through, so ImageBlitMode and BlitMode have to
    // number their modes alike.
    BlitBitmaps(ToBitmap(destination), ToBitmap(source), BlitMode(mode));
}

bool BlitImageWritesWholeDestination(const ImageReference& destination, const ImageReference& source,
                                     ImageBlitMode mode)
{
    if (!destination.IsValid() || !source.IsValid())
        return false;
    // Built from the same bitmaps and mode as the call in BlitImage, so the answer describes that
    // very blit; a change to how one prepares its arguments belongs in the other too.
    return BlitWritesWholeDestination(ToBitmap(destination), ToBitmap(source), BlitMode(mode));
}

void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (!destination.IsValid() || !source.IsValid())
        return;
    BlitBitmapAt(ToBitmap(destination), x, y, ToBitmap(source));
}

void FlipImageY(const ImageReference& image)
{
    if (image.IsValid())
        FlipBitmapY(ToBitmap(image));
}

void ClearImage(const ImageReference& image, ColorRGBA32 color, uint32_t clearMask)
{
    if (!image.IsValid())
        return;
    // The reference colour is packed with alpha in the top byte, then red, green and blue,
    // whatever the image's own format. For example r 255, g 128, b 0, a 64 becomes 0x40FF8000.
    const uint32_t reference =
        (uint32_t(color.a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | uint32_t(color.b);
    ClearBitmap(ToBitmap(image), reference, clearMask);
}

Image::Image(int width, int height, TextureFormat format)
{
    // The sides and format are recorded even when Allocate returns null, so a set width doesn't
    // prove that there are pixels.
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = TextureFormatRowBytes(width, format);
    m_Image = Allocate(width, height, format);
}

Image::~Image()
{
    Free();
}

// Returns a buffer that the caller must own, or null for sides or formats that can't be held. It
// touches no member, which lets ReformatImage build a new buffer while the old one is still in
// use.
uint8_t* Image::Allocate(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0 || !IsImageViewTextureFormat(format))
        return nullptr;
    // Each factor is widened to size_t before multiplying, so the byte count isn't limited to int
    // range.
    const size_t bytes = size_t(TextureFormatRowBytes(width, format)) * size_t(height) + ImageAllocationPadding();
    return static_cast<uint8_t*>(KAVRA_MALLOC_ALIGNED(kMemNewDelete, bytes, 16));
}

// Resetting the pointer makes a repeated call harmless. The label has to stay the one Allocate
// used.
void Image::Free()
{
    if (m_Image != nullptr)
        KAVRA_FREE(kMemNewDelete, m_Image);
    m_Image = nullptr;
}

void Image::SetImage(int width, int height, TextureFormat format, bool exactSize)
{
    const int64_t oldSize = ComparedSize(m_Width, m_Height, m_Format);
    const int64_t newSize = ComparedSize(width, height, format);
    const bool allocatable = width > 0 && height > 0 && IsImageViewTextureFormat(format);
    // With the sizes 68 and 65 from above, going from 4×4 RGBA32 to 8×8 Alpha8 keeps the buffer
    // when exactSize is false and replaces it when true. The old size comes from the current
    // sides, not from the bytes once allocated, so growing back after a shrink allocates again.
    const bool keep = m_Image != nullptr && allocatable && (exactSize ? oldSize == newSize : oldSize >= newSize);
    if (!keep)
    {
        Free();
        m_Image = Allocate(width, height, format);
    }
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = TextureFormatRowBytes(width, format);
}

void Image::ReformatImage(const ImageReference& source, int width, int height, TextureFormat format,
                          ImageBlitMode mode)
{
    // The order matters because the source may view this image's own buffer: allocate, blit, and
    // only then free the old pixels. If Allocate gives null, the blit does nothing and the image
    // ends up without data.
    uint8_t* buffer = Allocate(width, height, format);
    const ImageReference target(width, height, TextureFormatRowBytes(width, format), format, buffer);
    BlitImage(target, source, mode);
    Free();
    m_Image = buffer;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = TextureFormatRowBytes(width, format);
}

void Image::ReformatImage(int width, int height, TextureFormat format, ImageBlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    // A separate copy of the view keeps the source's sides, format and pointer fixed while the
    // other overload rewrites this object's fields.
    const ImageReference self = *this;
    ReformatImage(self, width, height, format, mode);
}

void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    const int bytesPerPixel = TextureFormatBytesPerPixel(format);
    if (data == nullptr || !IsImageViewTextureFormat(format) || width <= 0 || height <= 0 || depth <= 0)
        return;
    // Level 0 is already present, so there is one step fewer than there are levels.
    const int steps = CalculateMipMapCount(width, height, depth) - 1;
    uint8_t* scratch = nullptr;
    uint8_t* current = data;
    for (int step = 0; step < steps; ++step)
    {
        const size_t sliceBytes = size_t(width) * size_t(height) * size_t(bytesPerPixel);
        const int nextWidth = std::max(1, width / 2);
        const int nextHeight = std::max(1, height / 2);
        const int nextDepth = std::max(1, depth / 2);
        const size_t nextSliceBytes = size_t(nextWidth) * size_t(nextHeight) * size_t(bytesPerPixel);
        // Levels lie back to back with no row padding, so the caller's buffer must hold the whole
        // chain. For a 4×4 image of depth 1 with 4 bytes per pixel, level 1 starts at byte 64 and
        // level 2 at 64 + 16 = 80.
        uint8_t* next = current + sliceBytes * size_t(depth);
        if (depth == 1)
        {
            BlitImage(ImageReference(nextWidth, nextHeight, nextWidth * bytesPerPixel, format, next),
                      ImageReference(width, height, width * bytesPerPixel, format, current), kImageBlitBilinear);
        }
        else
        {
            // Allocated once, at the first volume step. Later levels have slices no larger than
            // this one, so the same buffer serves them all.
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(KAVRA_MALLOC(kMemTempAlloc, nextSliceBytes));
            for (int k = 0; k < nextDepth; ++k)
            {
                uint8_t* target = next + nextSliceBytes * size_t(k);
                const ImageReference destination(nextWidth, nextHeight, nextWidth * bytesPerPixel, format, target);
                BlitImage(destination,
                          ImageReference(width, height, width * bytesPerPixel, format, current + sliceBytes * size_t(2 * k)),
                          kImageBlitBilinear);
                // An odd depth has no partner for its last slice pair member: the slice is averaged with itself.
                const int partner = std::min(2 * k + 1, depth - 1);
                BlitImage(ImageReference(nextWidth, nextHeight, nextWidth * bytesPerPixel, format, scratch),
                          ImageReference(width, height, width * bytesPerPixel, format,
                                         current + sliceBytes * size_t(partner)),
                          kImageBlitBilinear);
                // The target already holds the first slice of the pair, scaled down, and the
                // scratch buffer holds the second. The sum is formed in unsigned, so it can't wrap
                // at 255: 255 and 254 give 254.
                for (size_t i = 0; i < nextSliceBytes; ++i)
                    target[i] = uint8_t((unsigned(scratch[i]) + unsigned(target[i])) / 2);
            }
        }
        // Each level is made from the one just written, not from level 0.
        current = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    if (scratch != nullptr)
        KAVRA_FREE(kMemTempAlloc, scratch);
}

void CopyCompressedImageBlocks(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest)
{
    const size_t blockBytes = size_t(TextureFormatBlockBytes(format));
    const size_t sourceRow = blockBytes * size_t(BlockRowCount(sourceWidth));
    const size_t destinationRow = blockBytes * size_t(BlockRowCount(destinationWidth));
    const int sourceRows = BlockRowCount(sourceHeight);
    const int destinationRows = BlockRowCount(destinationHeight);
    // Taking the smaller row also covers a destination narrower than the source. With 8-byte
    // blocks, a 6-pixel source row is 16 bytes and a 12-pixel destination row 24, so 16 are copied
    // and clearRest zeroes the remaining 8.
    const size_t copied = std::min(sourceRow, destinationRow);
    for (int row = 0; row < std::min(sourceRows, destinationRows); ++row)
    {
        uint8_t* target = destination + destinationRow * size_t(row);
        std::memcpy(target, source + sourceRow * size_t(row), copied);
        if (clearRest)
            std::memset(target + copied, 0, destinationRow - copied);
    }
    if (clearRest)
        for (int row = sourceRows; row < destinationRows; ++row)
            std::memset(destination + destinationRow * size_t(row), 0, destinationRow);
}

// Nothing is clipped here: the destination needs at least as many blocks across and down as the
// source. The source rows are packed by the image's own width, and the buffers must not overlap.
void ExpandDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination,
                            int destinationWidth)
{
    const int blocksAcross = BlockRowCount(width);
    const int blocksDown = BlockRowCount(height);
    const size_t destinationRow = size_t(BlockRowCount(destinationWidth)) * 16;
    for (int by = 0; by < blocksDown; ++by)
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            uint8_t* block = destination + destinationRow * size_t(by) + size_t(bx) * 16;
            // In a DXT5 alpha block, two equal endpoints of 255 with every index at 7 decode to
            // 255 for all 16 pixels.
            std::memset(block, 0xFF, 8);
            std::memcpy(block + 8, source + (size_t(by) * size_t(blocksAcross) + size_t(bx)) * 8, 8);
        }
}

void PadImageEdges(const ImageReference& image, int contentWidth, int contentHeight)
{
    if (!image.IsValid() || contentWidth < 1 || contentHeight < 1)
        return;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    contentWidth = std::min(contentWidth, width);
    contentHeight = std::min(contentHeight, height);
    const size_t bytesPerPixel = size_t(TextureFormatBytesPerPixel(image.GetFormat()));
    // Columns are extended before rows so that the last content row is complete when it is copied
    // upward, which also fills the corner. With 3×2 content in a 4×4 image, pixel 3 of rows 0 and
    // 1 repeats pixel 2, then rows 2 and 3 copy row 1.
    for (int y = 0; y < contentHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + bytesPerPixel * size_t(contentWidth - 1);
        for (int x = contentWidth; x < width; ++x)
            std::memcpy(row + bytesPerPixel * size_t(x), last, bytesPerPixel);
    }
    const uint8_t* lastRow = image.GetRowPtr(contentHeight - 1);
    for (int y = contentHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), lastRow, bytesPerPixel * size_t(width));
}
