#pragma once

// What the blitter's source files share; not for callers outside the blitter.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Graphics/Blitter/Blitter.h"

namespace blitdetail
{
// Pixels of 1, 2 and 4 bytes are native little-endian units, read through types that allow any
// alignment and alias anything (so that loops over them vectorise); 3-byte pixels are b0 | b1 << 8 | b2 << 16.
typedef uint16_t UnalignedU16 __attribute__((aligned(1), may_alias));
typedef uint32_t UnalignedU32 __attribute__((aligned(1), may_alias));

template <int Bytes> struct PixelUnit;
template <> struct PixelUnit<1>
{
    typedef uint8_t Type;
};
template <> struct PixelUnit<2>
{
    typedef UnalignedU16 Type;
};
template <> struct PixelUnit<4>
{
    typedef UnalignedU32 Type;
};

template <int Bytes> inline uint32_t ReadPixel(const uint8_t* p)
{
    if constexpr (Bytes == 3)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    else
        return *reinterpret_cast<const typename PixelUnit<Bytes>::Type*>(p);
}

template <int Bytes> inline void WritePixel(uint8_t* p, uint32_t v)
{
    if constexpr (Bytes == 3)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    else
        *reinterpret_cast<typename PixelUnit<Bytes>::Type*>(p) = static_cast<typename PixelUnit<Bytes>::Type>(v);
}

inline uint32_t Apply(const BlitChannelShift& s, uint32_t pixel)
{
    return ((pixel >> s.right) << s.left) & s.mask;
}

// Shift by a signed amount (positive: left); 0 once the amount reaches 32 either way.
inline uint32_t ShiftSigned(uint32_t value, int amount)
{
    if (amount >= 32 || amount <= -32)
        return 0;
    return amount >= 0 ? value << amount : value >> -amount;
}

// A channel move for a signed shift (positive: left) and a mask; no move when a shift reaches 32.
inline BlitChannelShift MakeShift(int shift, uint32_t mask)
{
    if (shift >= 32 || shift <= -32 || mask == 0)
        return BlitChannelShift{0, 0, 0};
    return shift > 0 ? BlitChannelShift{shift, 0, mask} : BlitChannelShift{0, -shift, mask};
}

// Whether a view takes part in a blit: sizes, data, and no row overlapping the next.
inline bool ViewUsable(const BlitBitmap& view)
{
    if (view.width == 0 || view.height == 0 || view.data == nullptr)
        return false;
    const uint64_t rowBytes = uint64_t(view.width) * view.format.BytesPerPixel();
    const uint64_t pitch = uint64_t(std::llabs(int64_t(view.pitch)));
    return view.height == 1 || pitch >= rowBytes;
}

inline uint8_t* RowAt(const BlitBitmap& view, uint64_t row)
{
    return view.data + int64_t(row) * view.pitch;
}

// 16.16 stepping along one axis (sourceSize, destinationSize ≥ 1).
struct AxisSteps
{
    uint64_t start;
    uint64_t step;
};
AxisSteps NearestSteps(uint32_t sourceSize, uint32_t destinationSize);
AxisSteps BilinearSteps(uint32_t sourceSize, uint32_t destinationSize);

// Routines chosen by Blitter::Setup from the other source files.
BlitRowFunction SpecialisedConversion(KnownBlitFormat destination, KnownBlitFormat source, bool scaled);
// For a blitter set up with the general rule: the unscaled three-byte to four-byte routine when no channel
// moves (same bytes as the general rule), else null.
BlitRowFunction UnmovedChannelConversion(const Blitter& blitter, bool scaled);
// For a blitter set up with the general rule: the unscaled four-byte to four-byte routine when the rule only
// moves whole bytes (the same bytes as the general rule, a byte shuffle where the processor has one, its
// order set in the blitter), else null.
BlitRowFunction ByteShuffleConversion(Blitter& blitter, bool scaled);
// Fills the blitter's channel moves for the general bilinear routine when it takes one.
BlitRowFunction BilinearRoutine(Blitter& blitter, KnownBlitFormat known);

// A scratch image of one call: pitch = width × bytes per pixel, bytes per pixel × (width × height + 1)
// bytes. Empty (no data) when the size is zero or the allocation fails.
class BlitTempBitmap
{
public:
    BlitTempBitmap(uint32_t width, uint32_t height, const BlitFormat& format);
    ~BlitTempBitmap();
    BlitTempBitmap(const BlitTempBitmap&) = delete;
    BlitTempBitmap& operator=(const BlitTempBitmap&) = delete;
    const BlitBitmap& View() const { return m_View; }
    bool Valid() const { return m_View.data != nullptr; }

private:
    BlitBitmap m_View;
};
} // namespace blitdetail
