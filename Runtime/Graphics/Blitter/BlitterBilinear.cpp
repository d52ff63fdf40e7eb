// Bilinear resampling: reduced-precision filters for five known layouts, a 16-bit-weight filter for any
// other integer layout, and the filter for 128-bit float RGBA images.

#include <algorithm>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Blitter/BlitterFloat.h"
#include "Runtime/Graphics/Blitter/BlitterInternal.h"

using namespace blitdetail;

namespace
{
// The weight runs from 0 to (1 << bits) - 1, so b is never taken at full weight, and the result is
// rounded down. With 5 bits, 10 and 20 at weight 16 give (160 + 320) >> 5 = 15. Equal inputs come
// back unchanged.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t weight, int bits)
{
    return (a * ((1u << bits) - weight) + b * weight) >> bits;
}

// ---- general routine: every channel brought to 8 bits, 16-bit weights -------------------------------

// The channel's move to 8 bits ((p >> right) << left) & 0xFF; mask = the write-back mask.
BlitChannelShift BilinearChannel(uint32_t mask, int topBit)
{
    // An absent channel gets a zero write-back mask, so BilinearSample returns 0 for it.
    if (mask == 0)
        return BlitChannelShift{0, 0, 0};
    const int shift = 7 - topBit;
    // Shifting a 32-bit value by 32 or more is undefined, so a top bit that far out is treated as
    // an absent channel.
    if (shift >= 32 || shift <= -32)
        return BlitChannelShift{0, 0, 0};
    const int left = shift > 0 ? shift : 0;
    const int right = shift > 0 ? 0 : -shift;
    // Keeps only the bits that survive the trip to 8 bits and back. A 10-bit channel at bits 20 to
    // 29 gets right = 22 and a mask for bits 22 to 29; its two lowest bits come out as zero.
    return BlitChannelShift{left, right, mask & ((0xFFu >> left) << right)};
}

// Blends along x in both rows, then along y. The largest product is 255 * 0x10000, which fits 32
// bits. Each stage rounds down: 0 and 255 at fraction 0x8000 give 127.
inline uint32_t BilinearSample(const BlitChannelShift& c, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11,
                               uint32_t fx, uint32_t fy)
{
    const auto eight = [&c](uint32_t p) { return ((p >> c.right) << c.left) & 0xFFu; };
    const uint32_t top = (eight(p00) * (0x10000 - fx) + eight(p01) * fx) >> 16;
    const uint32_t bottom = (eight(p10) * (0x10000 - fx) + eight(p11) * fx) >> 16;
    const uint32_t v = (top * (0x10000 - fy) + bottom * fy) >> 16;
    // Undoes the move in reverse order. For channels narrower than 8 bits, the mask also drops
    // neighbouring bits that went through the blend below the channel.
    return ((v >> c.left) << c.right) & c.mask;
}

// One pixel size serves both sides, because Setup asks for bilinear filtering only when the
// formats are equal.
template <int Bytes, bool Luminance> void BilinearRowGeneral(const Blitter& b, const BlitRow& row)
{
    // sourceWidth must be at least 1, or this wraps and the clamp on x1 no longer holds.
    const uint64_t lastColumn = row.sourceWidth - 1;
    const uint32_t fy = row.fractionY;
    uint64_t x = row.startX;
    uint8_t* dst = row.destination;
    for (uint32_t i = 0; i < row.width; ++i, dst += Bytes, x += row.stepX)
    {
        const uint64_t x0 = x >> 16;
        // Only the right-hand neighbour needs the clamp; BilinearSteps keeps x0 itself inside the
        // row.
        const uint64_t x1 = std::min(x0 + 1, lastColumn);
        const uint32_t fx = uint32_t(x & 0xFFFF);
        const uint32_t p00 = ReadPixel<Bytes>(row.source + x0 * Bytes);
        const uint32_t p01 = ReadPixel<Bytes>(row.source + x1 * Bytes);
        const uint32_t p10 = ReadPixel<Bytes>(row.nextSource + x0 * Bytes);
        const uint32_t p11 = ReadPixel<Bytes>(row.nextSource + x1 * Bytes);
        uint32_t out = BilinearSample(b.alpha, p00, p01, p10, p11, fx, fy);
        // A luminance layout has one value to filter, held in b.luminance; the red, green and blue
        // moves are not set for it.
        if constexpr (Luminance)
            out |= BilinearSample(b.luminance, p00, p01, p10, p11, fx, fy);
        else
            out |= BilinearSample(b.red, p00, p01, p10, p11, fx, fy) |
                   BilinearSample(b.green, p00, p01, p10, p11, fx, fy) |
                   BilinearSample(b.blue, p00, p01, p10, p11, fx, fy);
        WritePixel<Bytes>(dst, out);
    }
}

// ---- specialised routines ---------------------------------------------------------------------------

// 16-bit layouts: per channel (shift, bits), weights of WeightBits bits; KeepAlphaBit copies the
// top-left sample's bit 15 (ARGB1555).
template <int R, int G, int B, int A, int WeightBits, bool KeepAlphaBit>
void BilinearRow16(const Blitter&, const BlitRow& row)
{
    const uint64_t lastColumn = row.sourceWidth - 1;
    // Keeps the top bits of the fraction. With 5 weight bits, 0x8000 becomes 16 out of 32.
    const uint32_t wy = row.fractionY >> (16 - WeightBits);
    uint64_t x = row.startX;
    uint8_t* dst = row.destination;
    for (uint32_t i = 0; i < row.width; ++i, dst += 2, x += row.stepX)
    {
        const uint64_t x0 = x >> 16;
        const uint64_t x1 = std::min(x0 + 1, lastColumn);
        // The mask removes the column number, which the shift leaves above the weight: x = 0x18000
        // gives 48, and 48 & 31 = 16.
        const uint32_t wx = uint32_t(x >> (16 - WeightBits)) & ((1u << WeightBits) - 1);
        const uint32_t p00 = ReadPixel<2>(row.source + x0 * 2);
        const uint32_t p01 = ReadPixel<2>(row.source + x1 * 2);
        const uint32_t p10 = ReadPixel<2>(row.nextSource + x0 * 2);
        const uint32_t p11 = ReadPixel<2>(row.nextSource + x1 * 2);
        // Each channel is isolated before blending and shifted back afterwards, so no carry can
        // reach its neighbour.
        const auto channel = [&](int shift, int bits) {
            const uint32_t m = (1u << bits) - 1;
            const uint32_t top = Lerp((p00 >> shift) & m, (p01 >> shift) & m, wx, WeightBits);
            const uint32_t bottom = Lerp((p10 >> shift) & m, (p11 >> shift) & m, wx, WeightBits);
            return Lerp(top, bottom, wy, WeightBits) << shift;
        };
        uint32_t out = channel(R >> 8, R & 0xFF) | channel(G >> 8, G & 0xFF) | channel(B >> 8, B & 0xFF);
        // A of 0 means there is no alpha to filter. A real description is never 0, because its bit
        // count is in the low byte.
        if constexpr (A != 0)
            out |= channel(A >> 8, A & 0xFF);
        // A one-bit alpha cannot hold a blend, so the nearest sample up and to the left decides it
        // whatever the weights are.
        if constexpr (KeepAlphaBit)
            out |= p00 & 0x8000;
        WritePixel<2>(dst, out);
    }
}

// 24- and 32-bit layouts of whole bytes: two channels at a time in the lanes of 0x00FF00FF; 8-bit weights.
template <int Bytes> void BilinearRowBytes(const Blitter&, const BlitRow& row)
{
    const uint64_t lastColumn = row.sourceWidth - 1;
    const uint32_t wy = row.fractionY >> 8;
    uint64_t x = row.startX;
    uint8_t* dst = row.destination;
    // The weights add up to 256, so a lane reaches at most 255 * 256 = 0xFF00 and never carries
    // into the other. After the shift, the mask clears the upper lane's fraction, which has moved
    // down into the gap.
    const auto lerpPairs = [](uint32_t a, uint32_t b, uint32_t w) {
        return ((a * (256 - w) + b * w) >> 8) & 0x00FF00FFu;
    };
    for (uint32_t i = 0; i < row.width; ++i, dst += Bytes, x += row.stepX)
    {
        const uint64_t x0 = x >> 16;
        const uint64_t x1 = std::min(x0 + 1, lastColumn);
        const uint32_t wx = uint32_t(x >> 8) & 0xFF;
        const uint32_t p00 = ReadPixel<Bytes>(row.source + x0 * Bytes);
        const uint32_t p01 = ReadPixel<Bytes>(row.source + x1 * Bytes);
        const uint32_t p10 = ReadPixel<Bytes>(row.nextSource + x0 * Bytes);
        const uint32_t p11 = ReadPixel<Bytes>(row.nextSource + x1 * Bytes);
        // Bytes 0 and 2 are filtered here and bytes 1 and 3 below, after a shift that puts them in
        // the same lanes.
        const uint32_t even = lerpPairs(lerpPairs(p00 & 0x00FF00FFu, p01 & 0x00FF00FFu, wx),
                                        lerpPairs(p10 & 0x00FF00FFu, p11 & 0x00FF00FFu, wx), wy);
        const uint32_t odd = lerpPairs(lerpPairs((p00 >> 8) & 0x00FF00FFu, (p01 >> 8) & 0x00FF00FFu, wx),
                                       lerpPairs((p10 >> 8) & 0x00FF00FFu, (p11 >> 8) & 0x00FF00FFu, wx), wy);
        WritePixel<Bytes>(dst, even | odd << 8);
    }
}

// Channel descriptions for BilinearRow16: shift << 8 | bits.
constexpr int Channel(int shift, int bits)
{
    // Packs both numbers into one template argument: Channel(11, 5) is 0xB05, which BilinearRow16
    // splits again with >> 8 and & 0xFF.
    return shift << 8 | bits;
}
} // namespace

namespace blitdetail
{
// Setup must have stored sourceFormat in b first. The specialised routines ignore b, so its moves
// are filled in only for the general one.
BlitRowFunction BilinearRoutine(Blitter& b, KnownBlitFormat known)
{
    switch (known)
    {
    case kBlitFormatRGB565:
        return &BilinearRow16<Channel(11, 5), Channel(5, 6), Channel(0, 5), 0, 5, false>;
    case kBlitFormatARGB1555:
        return &BilinearRow16<Channel(10, 5), Channel(5, 5), Channel(0, 5), 0, 5, true>;
    case kBlitFormatARGB4444:
        return &BilinearRow16<Channel(8, 4), Channel(4, 4), Channel(0, 4), Channel(12, 4), 4, false>;
    case kBlitFormatRGB888:
        return &BilinearRowBytes<3>;
    case kBlitFormatARGB8888:
        return &BilinearRowBytes<4>;
    default:
        break;
    }
    const BlitFormat& f = b.sourceFormat;
    const bool luminance = f.IsLuminance();
    b.alpha = BilinearChannel(f.alphaMask, f.topBit[kBlitAlpha]);
    // The luminance channel is described by the blue mask and top bit.
    if (luminance)
        b.luminance = BilinearChannel(f.blueMask, f.topBit[kBlitBlue]);
    else
    {
        b.red = BilinearChannel(f.redMask, f.topBit[kBlitRed]);
        b.green = BilinearChannel(f.greenMask, f.topBit[kBlitGreen]);
        b.blue = BilinearChannel(f.blueMask, f.topBit[kBlitBlue]);
    }
    // L8 and RGB332 have no specialised filter and come here as one-byte layouts.
    switch (f.BytesPerPixel())
    {
    case 1:
        return luminance ? &BilinearRowGeneral<1, true> : &BilinearRowGeneral<1, false>;
    case 2:
        return luminance ? &BilinearRowGeneral<2, true> : &BilinearRowGeneral<2, false>;
    case 3:
        return luminance ? &BilinearRowGeneral<3, true> : &BilinearRowGeneral<3, false>;
    case 4:
        return luminance ? &BilinearRowGeneral<4, true> : &BilinearRowGeneral<4, false>;
    default:
        return nullptr;
    }
}
} // namespace blitdetail

// Returns true only when the destination was written. A wrong format is reported through
// ErrorString, an unusable view just gives false.
bool BilinearScaleFloatBitmap(const BlitBitmap& destination, const BlitBitmap& source)
{
    if (!PixelFormatsEqual(destination.format, source.format))
    {
        ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
        return false;
    }
    // The loop below copies 16 bytes per pixel and blends them as four floats, so no other pixel
    // size can pass.
    if (source.format.BitsPerPixel() != 128)
    {
        ErrorString("Bilinear floating-point blitter is only supported for RGBA float formats");
        return false;
    }
    if (!ViewUsable(destination) || !ViewUsable(source))
        return false;
    const AxisSteps stepsX = BilinearSteps(source.width, destination.width);
    const AxisSteps stepsY = BilinearSteps(source.height, destination.height);
    const uint64_t lastColumn = source.width - 1;
    uint64_t y = stepsY.start;
    for (uint32_t i = 0; i < destination.height; ++i, y += stepsY.step)
    {
        const uint64_t sourceRow = y >> 16;
        const uint8_t* top = RowAt(source, sourceRow);
        const uint8_t* bottom = sourceRow + 1 < source.height ? RowAt(source, sourceRow + 1) : top;
        // Dividing by 65536 is exact in a float, so t covers 0 up to just below 1.
        const float t = float(y & 0xFFFF) * (1.0f / 65536.0f);
        uint8_t* dst = RowAt(destination, i);
        uint64_t x = stepsX.start;
        for (uint32_t j = 0; j < destination.width; ++j, dst += 16, x += stepsX.step)
        {
            const uint64_t x0 = x >> 16;
            const uint64_t x1 = std::min(x0 + 1, lastColumn);
            const float v = float(x & 0xFFFF) * (1.0f / 65536.0f);
            // The pixels are copied out and back with memcpy, so rows need no float alignment.
            float a[4], b[4], c[4], d[4], out[4];
            std::memcpy(a, top + x0 * 16, 16);
            std::memcpy(b, top + x1 * 16, 16);
            std::memcpy(c, bottom + x0 * 16, 16);
            std::memcpy(d, bottom + x1 * 16, 16);
            // The four elements are treated alike, so the order of the channels in the pixel does
            // not matter.
            for (int e = 0; e < 4; ++e)
                out[e] = (1.0f - t) * (a[e] * (1.0f - v) + b[e] * v) + t * (c[e] * (1.0f - v) + d[e] * v);
            std::memcpy(dst, out, 16);
        }
    }
    return true;
}
