/*
 * Edits whole images in place (colour fill, vertical flip) and pastes one image into another at an
 * offset. Images pass ViewUsable before their rows are touched, so the loops can rely on non-zero
 * sizes, a data pointer and rows that do not overlap; an unusable image is skipped silently. A
 * clear packs the colour into one pixel value and a keep mask first, then runs a loop fixed to the
 * pixel size. A paste touches no pixels itself: it clips in 64-bit coordinates and hands two
 * equally large windows to BlitBitmaps.
 */
#include "Runtime/Graphics/Blitter/ImageOperations.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Blitter/BlitterInternal.h"

using namespace blitdetail;

namespace
{
// Needs value to have no bits inside keep, since the two are simply ORed. For three-byte pixels
// the top byte of keep has no effect.
template <int Bytes> void FillRows(const BlitBitmap& image, uint32_t value, uint32_t keep)
{
    for (uint32_t y = 0; y < image.height; ++y)
    {
        uint8_t* p = RowAt(image, y);
        for (uint32_t x = 0; x < image.width; ++x, p += Bytes)
            WritePixel<Bytes>(p, value | (ReadPixel<Bytes>(p) & keep));
    }
}

// A reference-layout channel (top bit referenceTop) moved under the image's mask.
uint32_t AlignFromReference(uint32_t colour, uint32_t referenceMask, int referenceTop, uint32_t mask, int top)
{
    if (mask == 0)
        return 0;
    // Top bits are lined up, so a narrower channel keeps the highest bits: red 0xCC for mask
    // 0xF800 is 0xCC0000 >> 8 = 0xCC00, masked to 0xC800. A wider channel gets zeros in its low
    // bits.
    return ShiftSigned(colour & referenceMask, top - referenceTop) & mask;
}

// Goes through a small stack buffer, so a row of any length needs no allocation; 600 bytes take
// rounds of 256, 256 and 88. The two ranges must not overlap.
void SwapBytes(uint8_t* a, uint8_t* b, size_t count)
{
    uint8_t buffer[256];
    while (count > 0)
    {
        const size_t n = std::min(count, sizeof(buffer));
        std::memcpy(buffer, a, n);
        std::memcpy(a, b, n);
        std::memcpy(b, buffer, n);
        a += n;
        b += n;
        count -= n;
    }
}

// Rectangle overlap in 64 bits, so that no sum of offsets and sizes overflows.
struct Rect64
{
    int64_t x, y, width, height;
};

bool Intersect(const Rect64& a, const Rect64& b, Rect64& result)
{
    if (!(a.x + a.width > b.x && a.y + a.height > b.y && a.x <= b.x + b.width - 1 && a.y <= b.y + b.height - 1))
        return false;
    const int64_t x = std::max(a.x, b.x);
    const int64_t y = std::max(a.y, b.y);
    const int64_t right = std::min(a.x + a.width - 1, b.x + b.width - 1);
    const int64_t bottom = std::min(a.y + a.height - 1, b.y + b.height - 1);
    // An empty rectangle inside the other passes the first test: x 5, width 0 against 0 to 9 gives
    // right = 4, below x = 5.
    if (right < x || bottom < y)
        return false;
    result = Rect64{x, y, right - x + 1, bottom - y + 1};
    return true;
}
} // namespace

void ClearBitmap(const BlitBitmap& image, uint32_t colour, uint32_t channels)
{
    if (image.width == 0 || image.height == 0 || image.data == nullptr)
        return;
    const BlitFormat& f = image.format;
    if (!(f.flags & kBlitIntegerChannels))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (!ViewUsable(image))
        return;
    const uint32_t alpha = AlignFromReference(colour, 0xFF000000u, 31, f.alphaMask, f.topBit[kBlitAlpha]);
    uint32_t writeMask;
    uint32_t converted;
    if (f.IsLuminance())
    {
        // Luminance formats keep their grey value under the blue mask, so the colour is reduced to
        // one 8-bit value first.
        const uint32_t lum = BlitLuminance(GetBlitLuminanceTable(), (colour >> 16) & 0xFF, (colour >> 8) & 0xFF,
                                           colour & 0xFF);
        writeMask = ((channels & kBlitClearColour) ? f.blueMask : 0) | ((channels & kBlitClearAlpha) ? f.alphaMask : 0);
        converted = AlignFromReference(lum, 0xFF, 7, f.blueMask, f.topBit[kBlitBlue]) | alpha;
    }
    else
    {
        writeMask = ((channels & kBlitClearColour) ? f.redMask | f.greenMask | f.blueMask : 0) |
                    ((channels & kBlitClearAlpha) ? f.alphaMask : 0);
        converted = AlignFromReference(colour, 0x00FF0000u, 23, f.redMask, f.topBit[kBlitRed]) |
                    AlignFromReference(colour, 0x0000FF00u, 15, f.greenMask, f.topBit[kBlitGreen]) |
                    AlignFromReference(colour, 0x000000FFu, 7, f.blueMask, f.topBit[kBlitBlue]) | alpha;
    }
    const uint32_t value = converted & writeMask;
    // Channels not asked for, and bits that belong to no channel, keep their old contents.
    const uint32_t keep = ~writeMask;
    switch (f.BytesPerPixel())
    {
    case 1:
        FillRows<1>(image, value, keep);
        break;
    case 2:
        FillRows<2>(image, value, keep);
        break;
    case 3:
        FillRows<3>(image, value, keep);
        break;
    case 4:
        FillRows<4>(image, value, keep);
        break;
    default:
        break;
    }
}

void FlipBitmapY(const BlitBitmap& image)
{
    if (!ViewUsable(image))
        return;
    const BlitFormat& f = image.format;
    const uint64_t pixelBytes = f.BytesPerPixel();
    uint64_t rowBytes;
    if (f.flags & kBlitHalfChannels)
        rowBytes = image.width * pixelBytes / 2 * 2;
    else if (f.flags & kBlitFloatChannels)
        rowBytes = image.width * pixelBytes / 4 * 4;
    else if (f.flags & kBlitIntegerChannels)
    {
        if (pixelBytes < 1 || pixelBytes > 4)
            return;
        rowBytes = image.width * pixelBytes;
    }
    else
        return;
    // Distance from the first row to the last; zero for a single row, which has nothing to swap.
    const int64_t span = int64_t(image.pitch) * (int64_t(image.height) - 1);
    if (span <= 0)
        return;
    uint8_t* top = image.data;
    uint8_t* bottom = image.data + span;
    // The pointers close in from both ends. With five rows they meet on the middle one, which
    // stays put. Row padding is not swapped.
    while (top < bottom)
    {
        SwapBytes(top, bottom, size_t(rowBytes));
        top += image.pitch;
        bottom -= image.pitch;
    }
}

bool IntersectRects(const BlitRect& a, const BlitRect& b, BlitRect& result)
{
    Rect64 r;
    if (!Intersect(Rect64{a.x, a.y, a.width, a.height}, Rect64{b.x, b.y, b.width, b.height}, r))
        return false;
    // The overlap lies within both inputs, so its position fits 32 bits again. result is written
    // only on success.
    result = BlitRect{int32_t(r.x), int32_t(r.y), int32_t(r.width), int32_t(r.height)};
    return true;
}

void BlitBitmapAt(const BlitBitmap& destination, int32_t x, int32_t y, const BlitBitmap& source)
{
    if (!ViewUsable(destination) || !ViewUsable(source))
        return;
    Rect64 r;
    if (!Intersect(Rect64{0, 0, destination.width, destination.height}, Rect64{x, y, source.width, source.height},
                   r))
        return;
    // Both windows keep their image's full pitch, so stepping a row still lands on the same
    // column.
    const BlitBitmap dst{uint32_t(r.width), uint32_t(r.height), destination.pitch, destination.format,
                         destination.data + r.y * destination.pitch + r.x * destination.format.BytesPerPixel()};
    // Source pixels cut off at the left or top are skipped: 8 columns pasted at x = -3 into a
    // width of 10 give r.x = 0 and width 5, read from source column 3.
    const BlitBitmap src{uint32_t(r.width), uint32_t(r.height), source.pitch, source.format,
                         source.data + (r.y - y) * source.pitch + (r.x - x) * source.format.BytesPerPixel()};
    BlitBitmaps(dst, src, kBlitCopy);
}
