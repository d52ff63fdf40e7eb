// Conversions between two different known colour layouts (RGB332, RGB565, RGB888, ARGB1555, ARGB4444,
// ARGB8888), unscaled and nearest-scaled. They give the general rule's results with the shifts fixed at
// compile time, except where alpha widens: then the source bits are repeated. Beside them, the unscaled
// widening of three-byte pixels to four bytes when no channel moves (RGB24 into RGBA32, BGR24 into BGRA32).

#include <bit>
#include <utility>

#include "Runtime/Foundation/Math/Simd.h"
#include "Runtime/Graphics/Blitter/BlitterInternal.h"

#if KAVRA_SIMD_SSE
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

using namespace blitdetail;

namespace
{
struct Layout
{
    int bytes;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
};

// Indexed by KnownBlitFormat; L8 has no specialised routines.
constexpr Layout kLayouts[kKnownBlitFormatCount] = {
    {1, 0, 0, 0xFF, 0},
    {1, 0xE0, 0x1C, 0x03, 0},
    {2, 0xF800, 0x07E0, 0x001F, 0},
    {3, 0xFF0000, 0xFF00, 0xFF, 0},
    {2, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {2, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
};

constexpr int TopBit(uint32_t mask)
{
    return 31 - std::countl_zero(mask);
}

// The general rule for one channel: aligned at the top bits, no bit replication.
constexpr uint32_t Move(uint32_t in, uint32_t sourceMask, uint32_t destinationMask)
{
    if (sourceMask == 0 || destinationMask == 0)
        return 0;
    const int shift = TopBit(destinationMask) - TopBit(sourceMask);
    const uint32_t bits = in & sourceMask;
    return (shift > 0 ? bits << shift : bits >> -shift) & destinationMask;
}

template <int Dst, int Src> constexpr uint32_t ConvertKnown(uint32_t in)
{
    constexpr Layout d = kLayouts[Dst];
    constexpr Layout s = kLayouts[Src];
    uint32_t out = Move(in, s.red, d.red) | Move(in, s.green, d.green) | Move(in, s.blue, d.blue);
    if constexpr (s.alpha == 0)
        out |= d.alpha;
    else if constexpr (Src == kBlitFormatARGB1555 && Dst == kBlitFormatARGB4444)
        out |= (in & 0x8000) ? 0xF000u : 0u;
    else if constexpr (Src == kBlitFormatARGB1555 && Dst == kBlitFormatARGB8888)
        out |= (in & 0x8000) ? 0xFF000000u : 0u;
    else if constexpr (Src == kBlitFormatARGB4444 && Dst == kBlitFormatARGB8888)
        out |= ((in >> 12) & 0xF) * 0x11u << 24;
    else
        out |= Move(in, s.alpha, d.alpha);
    return out;
}

// ARGB8888 → RGB565 by the general rule (top 5, 6 and 5 bits of red, green and blue), eight pixels per
// step on the baseline x86-64 vector unit. In each 32-bit lane one multiply-add of the masked red and blue
// bytes (as two 16-bit halves: blue × 4 + red × 2^13) and the masked green, which is in place already,
// give the 565 value shifted left by 5; a shift left by 11 and an arithmetic shift right by 16 leave it
// sign-extended, so the signed saturating pack keeps its bits. Answers the pixels done; the caller's loop
// does the rest (and all of them on other processors).
uint32_t Narrow8888To565(const uint8_t* source, uint8_t* destination, uint32_t width)
{
#if KAVRA_SIMD_SSE
    const __m128i redBlue = _mm_set1_epi32(0x00F800F8);
    const __m128i green = _mm_set1_epi32(0x0000FC00);
    const __m128i weights = _mm_set1_epi32(0x20000004);
    auto narrow = [&](__m128i p)
    {
        const __m128i rb = _mm_madd_epi16(_mm_and_si128(p, redBlue), weights);
        const __m128i rgb = _mm_or_si128(rb, _mm_and_si128(p, green));
        return _mm_srai_epi32(_mm_slli_epi32(rgb, 11), 16);
    };
    uint32_t i = 0;
    for (; i + 8 <= width; i += 8)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * i),
                         _mm_packs_epi32(narrow(low), narrow(high)));
    }
    return i;
#else
    (void)source;
    (void)destination;
    (void)width;
    return 0;
#endif
}

// Three-byte pixels into four bytes when no channel moves: the kept source bits plus the alpha fill. Four
// pixels are read as three little-endian words (exactly their 12 bytes), so the loop needs no byte
// shuffling; the last width mod 4 pixels go one by one.
inline void WidenRow(uint32_t keep, uint32_t fill, const BlitRow& row)
{
    const UnalignedU32* words = reinterpret_cast<const UnalignedU32*>(row.source);
    UnalignedU32* dst = reinterpret_cast<UnalignedU32*>(row.destination);
    const uint32_t groups = row.width / 4;
    for (uint32_t g = 0; g < groups; ++g, words += 3, dst += 4)
    {
        const uint32_t w0 = words[0];
        const uint32_t w1 = words[1];
        const uint32_t w2 = words[2];
        dst[0] = (w0 & keep) | fill;
        dst[1] = (((w0 >> 24) | (w1 << 8)) & keep) | fill;
        dst[2] = (((w1 >> 16) | (w2 << 16)) & keep) | fill;
        dst[3] = ((w2 >> 8) & keep) | fill;
    }
    const uint8_t* src = reinterpret_cast<const uint8_t*>(words);
    for (uint32_t i = groups * 4; i < row.width; ++i, src += 3, ++dst)
        *dst = (ReadPixel<3>(src) & keep) | fill;
}

template <int Dst, int Src> void ConvertRow(const Blitter&, const BlitRow& row)
{
    if constexpr (Src == kBlitFormatRGB888 && Dst == kBlitFormatARGB8888)
    {
        // The one known pair that widens without moving a channel.
        static_assert(ConvertKnown<Dst, Src>(0x123456) == 0xFF123456u);
        WidenRow(0xFFFFFFu, 0xFF000000u, row);
        return;
    }
    constexpr int srcBytes = kLayouts[Src].bytes;
    constexpr int dstBytes = kLayouts[Dst].bytes;
    const uint32_t width = row.width;
    if constexpr (Dst == kBlitFormatRGB565 && Src == kBlitFormatARGB8888)
    {
        const uint32_t done = Narrow8888To565(row.source, row.destination, width);
        const UnalignedU32* __restrict src = reinterpret_cast<const UnalignedU32*>(row.source);
        UnalignedU16* __restrict dst = reinterpret_cast<UnalignedU16*>(row.destination);
        for (uint32_t i = done; i < width; ++i)
            dst[i] = static_cast<uint16_t>(ConvertKnown<Dst, Src>(src[i]));
    }
    else if constexpr (srcBytes != 3 && dstBytes != 3)
    {
        // Indexed units: the loop vectorises.
        const typename PixelUnit<srcBytes>::Type* __restrict src =
            reinterpret_cast<const typename PixelUnit<srcBytes>::Type*>(row.source);
        typename PixelUnit<dstBytes>::Type* __restrict dst =
            reinterpret_cast<typename PixelUnit<dstBytes>::Type*>(row.destination);
        if constexpr (dstBytes == 2)
        {
            // Two destination pixels per 32-bit store.
            UnalignedU32* __restrict pairs = reinterpret_cast<UnalignedU32*>(row.destination);
            for (uint32_t i = 0; i < width / 2; ++i)
                pairs[i] = ConvertKnown<Dst, Src>(src[2 * i]) | ConvertKnown<Dst, Src>(src[2 * i + 1]) << 16;
            if (width & 1)
                dst[width - 1] = static_cast<uint16_t>(ConvertKnown<Dst, Src>(src[width - 1]));
        }
        else
            for (uint32_t i = 0; i < width; ++i)
                dst[i] = static_cast<typename PixelUnit<dstBytes>::Type>(ConvertKnown<Dst, Src>(src[i]));
    }
    else
    {
        const uint8_t* src = row.source;
        uint8_t* dst = row.destination;
        for (uint32_t i = 0; i < width; ++i)
            WritePixel<dstBytes>(dst + i * dstBytes, ConvertKnown<Dst, Src>(ReadPixel<srcBytes>(src + i * srcBytes)));
    }
}

template <int Dst, int Src> void ScaleRow(const Blitter&, const BlitRow& row)
{
    constexpr int srcBytes = kLayouts[Src].bytes;
    constexpr int dstBytes = kLayouts[Dst].bytes;
    uint64_t x = row.startX;
    uint8_t* dst = row.destination;
    for (uint32_t i = 0; i < row.width; ++i, dst += dstBytes, x += row.stepX)
        WritePixel<dstBytes>(dst, ConvertKnown<Dst, Src>(ReadPixel<srcBytes>(row.source + (x >> 16) * srcBytes)));
}

template <int Dst, int Src> constexpr BlitRowFunction Pick(bool scaled)
{
    if constexpr (Dst == Src || Dst == kBlitFormatL8 || Src == kBlitFormatL8)
        return nullptr;
    else
        return scaled ? &ScaleRow<Dst, Src> : &ConvertRow<Dst, Src>;
}

template <int Dst, size_t... Src> constexpr BlitRowFunction PickSource(int src, bool scaled, std::index_sequence<Src...>)
{
    BlitRowFunction result = nullptr;
    ((src == int(Src) ? (result = Pick<Dst, int(Src)>(scaled), 0) : 0), ...);
    return result;
}

template <size_t... Dst> BlitRowFunction PickPair(int dst, int src, bool scaled, std::index_sequence<Dst...>)
{
    BlitRowFunction result = nullptr;
    ((dst == int(Dst) ? (result = PickSource<int(Dst)>(src, scaled,
                                                      std::make_index_sequence<kKnownBlitFormatCount>()), 0)
                      : 0),
     ...);
    return result;
}

bool Unmoved(const BlitChannelShift& s)
{
    return s.left == 0 && s.right == 0;
}

void WidenRowUnmoved(const Blitter& b, const BlitRow& row)
{
    WidenRow((b.red.mask | b.green.mask | b.blue.mask | b.alpha.mask) & 0xFFFFFFu, b.alphaFill, row);
}

// When every channel move of a four-byte to four-byte general rule takes whole bytes to whole bytes and no
// two channels write one byte, the rule is a byte shuffle plus the alpha fill: destination byte j is source
// byte order[j], or zero where order[j] is 0x80.
bool ByteShuffle(const Blitter& b, uint8_t order[4])
{
    bool claimed[4] = {};
    for (int j = 0; j < 4; ++j)
        order[j] = 0x80;
    for (const BlitChannelShift* s : {&b.red, &b.green, &b.blue, &b.alpha})
    {
        if (s->mask == 0)
            continue;
        if (s->left % 8 != 0 || s->right % 8 != 0)
            return false;
        for (int j = 0; j < 4; ++j)
        {
            const uint32_t byte = (s->mask >> (8 * j)) & 0xFFu;
            if (byte == 0)
                continue;
            if (byte != 0xFF || claimed[j])
                return false;
            claimed[j] = true;
            // Bit 8j + k of ((pixel >> right) << left) is bit 8j + k - left + right of the pixel: zero below
            // left and past bit 31.
            const int from = j - s->left / 8 + s->right / 8;
            if (j >= s->left / 8 && from < 4)
                order[j] = uint8_t(from);
        }
    }
    return true;
}

#if KAVRA_SIMD_SSE && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KAVRA_BLIT_SSSE3 1
// Four pixels per byte shuffle.
__attribute__((target("ssse3"))) void ShuffleRowSsse3(const Blitter& b, const BlitRow& row)
{
    // Pixel i of the four takes its bytes from 4i + order (a set top bit stays set: a zero byte).
    const __m128i shuffle = _mm_add_epi8(_mm_set1_epi32(int32_t(b.byteOrder)),
                                         _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
    const __m128i fill = _mm_set1_epi32(int32_t(b.alphaFill));
    const uint32_t width = row.width;
    const uint8_t* src = row.source;
    uint8_t* dst = row.destination;
    uint32_t i = 0;
    for (; i + 4 <= width; i += 4)
    {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_or_si128(_mm_shuffle_epi8(p, shuffle), fill));
    }
    for (; i < width; ++i)
    {
        const uint32_t in = ReadPixel<4>(src + 4 * i);
        WritePixel<4>(dst + 4 * i, b.alphaFill | Apply(b.red, in) | Apply(b.green, in) | Apply(b.blue, in) |
                                       Apply(b.alpha, in));
    }
}

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3") != 0;
    return has;
}
#endif
} // namespace

namespace blitdetail
{
BlitRowFunction SpecialisedConversion(KnownBlitFormat destination, KnownBlitFormat source, bool scaled)
{
    return PickPair(destination, source, scaled, std::make_index_sequence<kKnownBlitFormatCount>());
}

BlitRowFunction ByteShuffleConversion(Blitter& blitter, bool scaled)
{
    if (scaled || blitter.destinationFormat.IsLuminance() || blitter.sourceFormat.BytesPerPixel() != 4 ||
        blitter.destinationFormat.BytesPerPixel() != 4)
        return nullptr;
    uint8_t order[4];
    if (!ByteShuffle(blitter, order))
        return nullptr;
#if defined(KAVRA_BLIT_SSSE3)
    if (HasSsse3())
    {
        blitter.byteOrder = uint32_t(order[0]) | uint32_t(order[1]) << 8 | uint32_t(order[2]) << 16 |
                            uint32_t(order[3]) << 24;
        return &ShuffleRowSsse3;
    }
#endif
    return nullptr;
}

BlitRowFunction UnmovedChannelConversion(const Blitter& blitter, bool scaled)
{
    if (scaled || blitter.destinationFormat.IsLuminance() || blitter.sourceFormat.BytesPerPixel() != 3 ||
        blitter.destinationFormat.BytesPerPixel() != 4)
        return nullptr;
    if (!Unmoved(blitter.red) || !Unmoved(blitter.green) || !Unmoved(blitter.blue) || !Unmoved(blitter.alpha))
        return nullptr;
    return &WidenRowUnmoved;
}
} // namespace blitdetail
