/*
 * Moves pixels between two image views, changing layout and size on the way, and passes float and
 * half layouts on to the float path. BlitBitmaps reduces formats, sizes and mode to a small kind
 * value. Equal formats without scaling are moved as raw row bytes; integer layouts otherwise go to
 * Blitter::Setup, which picks one row function and fills in the channel moves it reads. The row
 * loop then changes only the BlitRow between calls. The known formats and the luminance table are
 * built on first use and shared afterwards. BlitWritesWholeDestination repeats the same decisions
 * without drawing, so the two must change together.
 */
#include "Runtime/Graphics/Blitter/Blitter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Graphics/Blitter/BlitterFloat.h"
#include "Runtime/Graphics/Blitter/BlitterInternal.h"
#include "Runtime/Graphics/Image/Image.h"

using namespace blitdetail;

namespace
{
// Indexed by KnownBlitFormat, so the order of that enum decides which layout FindKnownBlitFormat
// tries first.
struct KnownFormats
{
    BlitFormat formats[kKnownBlitFormatCount];
};

KnownFormats BuildKnownFormats()
{
    KnownFormats known{};
    known.formats[kBlitFormatL8] = MakeColourBlitFormat(8, 0, 0, 0xFF, 0, kBlitIntegerChannels);
    // Replaces the whole flags word, so the 8 and the integer bit are given again beside the
    // luminance bit. The luminance itself sits in the blue mask, where SetupGeneralRule looks for
    // it.
    known.formats[kBlitFormatL8].flags = 8u | kBlitLuminanceLayout | kBlitIntegerChannels;
    known.formats[kBlitFormatRGB332] = MakeColourBlitFormat(8, 0xE0, 0x1C, 0x03, 0, kBlitIntegerChannels);
    known.formats[kBlitFormatRGB565] = MakeColourBlitFormat(16, 0xF800, 0x07E0, 0x001F, 0, kBlitIntegerChannels);
    known.formats[kBlitFormatRGB888] = MakeColourBlitFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kBlitIntegerChannels);
    known.formats[kBlitFormatARGB1555] =
        MakeColourBlitFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000, kBlitIntegerChannels);
    known.formats[kBlitFormatARGB4444] =
        MakeColourBlitFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kBlitIntegerChannels);
    known.formats[kBlitFormatARGB8888] =
        MakeColourBlitFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kBlitIntegerChannels);
    return known;
}

const KnownFormats& Known()
{
    static const KnownFormats known = BuildKnownFormats(); // one-time guard of the language
    return known;
}

struct LuminanceTable
{
    BlitLuminanceEntry entries[256];
};

// Holds the weighted share of each channel value: blue in column 0, green in 1, red in 2. Each
// product is cut to a whole number on its own, so the shares of 255 are 29, 149 and 76, which add
// up to 254.
LuminanceTable BuildLuminanceTable()
{
    LuminanceTable table{};
    for (int i = 0; i < 256; ++i)
    {
        const float value = float(i);
        table.entries[i][0] = uint8_t(value * 0.114f);
        table.entries[i][1] = uint8_t(value * 0.587f);
        table.entries[i][2] = uint8_t(value * 0.299f);
        table.entries[i][3] = 0;
    }
    return table;
}

// ---- general rule -------------------------------------------------------------------------------------

template <bool Luminance>
inline uint32_t ConvertGeneral(const Blitter& b, const BlitLuminanceEntry* table, uint32_t in)
{
    // A luminance destination takes two moves: the colours go to 8 bits to index the table, then
    // the luminance goes to its place in the destination pixel. Alpha bypasses the table in both
    // branches, and a move with a zero mask adds nothing to the OR.
    if constexpr (Luminance)
    {
        const uint32_t lum = BlitLuminance(table, Apply(b.red, in), Apply(b.green, in), Apply(b.blue, in));
        return Apply(b.luminance, lum) | Apply(b.alpha, in) | b.alphaFill;
    }
    else
        return b.alphaFill | Apply(b.red, in) | Apply(b.green, in) | Apply(b.blue, in) | Apply(b.alpha, in);
}

template <int SrcBytes, int DstBytes, bool Luminance> void ConvertRowGeneral(const Blitter& blitter, const BlitRow& row)
{
    // The channel moves are read from a local copy: byte stores into the row may alias the caller's blitter,
    // which would reload every move for every pixel and keep the loop from vectorising.
    const Blitter b = blitter;
    if constexpr (SrcBytes == 4 && DstBytes == 4 && !Luminance)
    {
        // Whole 32-bit units with the moves in locals: the loop vectorises.
        const UnalignedU32* __restrict src = reinterpret_cast<const UnalignedU32*>(row.source);
        // __restrict promises that the two rows do not overlap, so this branch cannot serve a
        // conversion in place.
        UnalignedU32* __restrict dst = reinterpret_cast<UnalignedU32*>(row.destination);
        const uint32_t fill = b.alphaFill;
        const uint32_t rr = uint32_t(b.red.right), rl = uint32_t(b.red.left), rm = b.red.mask;
        const uint32_t gr = uint32_t(b.green.right), gl = uint32_t(b.green.left), gm = b.green.mask;
        const uint32_t br = uint32_t(b.blue.right), bl = uint32_t(b.blue.left), bm = b.blue.mask;
        const uint32_t ar = uint32_t(b.alpha.right), al = uint32_t(b.alpha.left), am = b.alpha.mask;
        const size_t width = row.width;
        for (size_t i = 0; i < width; ++i)
        {
            const uint32_t in = src[i];
            dst[i] = fill | (((in >> rr) << rl) & rm) | (((in >> gr) << gl) & gm) | (((in >> br) << bl) & bm) |
                     (((in >> ar) << al) & am);
        }
        return;
    }
    const BlitLuminanceEntry* table = GetBlitLuminanceTable();
    const uint8_t* src = row.source;
    uint8_t* dst = row.destination;
    for (uint32_t i = 0; i < row.width; ++i, src += SrcBytes, dst += DstBytes)
        WritePixel<DstBytes>(dst, ConvertGeneral<Luminance>(b, table, ReadPixel<SrcBytes>(src)));
}

template <int SrcBytes, int DstBytes, bool Luminance> void ScaleRowGeneral(const Blitter& blitter, const BlitRow& row)
{
    const Blitter b = blitter; // as in ConvertRowGeneral
    const BlitLuminanceEntry* table = GetBlitLuminanceTable();
    // The whole part, x >> 16, picks the source column; the low 16 bits only accumulate. A start
    // of 0x4000 with a step of 0x8000 reads columns 0, 0, 1, 1.
    uint64_t x = row.startX;
    uint8_t* dst = row.destination;
    for (uint32_t i = 0; i < row.width; ++i, dst += DstBytes, x += row.stepX)
        WritePixel<DstBytes>(dst,
                             ConvertGeneral<Luminance>(b, table, ReadPixel<SrcBytes>(row.source + (x >> 16) * SrcBytes)));
}

// Turns the run-time pixel sizes into one of 16 template instances. A size outside 1 to 4 bytes
// gives null, which BlitBitmaps takes as nothing to draw.
template <bool Luminance, bool Scaled> BlitRowFunction GeneralRoutine(uint32_t srcBytes, uint32_t dstBytes)
{
#define KAVRA_GENERAL(S, D)                                                                                  \
    if (srcBytes == S && dstBytes == D)                                                                      \
        return Scaled ? &ScaleRowGeneral<S, D, Luminance> : &ConvertRowGeneral<S, D, Luminance>;
#define KAVRA_GENERAL_ROW(S) KAVRA_GENERAL(S, 1) KAVRA_GENERAL(S, 2) KAVRA_GENERAL(S, 3) KAVRA_GENERAL(S, 4)
    KAVRA_GENERAL_ROW(1)
    KAVRA_GENERAL_ROW(2)
    KAVRA_GENERAL_ROW(3)
    KAVRA_GENERAL_ROW(4)
#undef KAVRA_GENERAL_ROW
#undef KAVRA_GENERAL
    return nullptr;
}

// Channels aligned at their top bits: S into D.
BlitChannelShift AlignChannel(uint32_t sourceMask, int sourceTop, uint32_t destinationMask, int destinationTop)
{
    // A zero mask makes the move yield 0 for any pixel, and returning here keeps the top bit of an
    // absent channel out of the arithmetic.
    if (sourceMask == 0 || destinationMask == 0)
        return BlitChannelShift{0, 0, 0};
    // Low bits are not replicated. Red under 0xF800 (top bit 15) going to 0xFF0000 (top bit 23)
    // shifts left by 8 with mask 0xF80000, so a full 31 arrives as 0xF8.
    const int shift = destinationTop - sourceTop;
    return MakeShift(shift, destinationMask & ShiftSigned(sourceMask, shift));
}

// A source channel brought to 8 bits with its top bit at bit 7.
BlitChannelShift ToEightBits(uint32_t sourceMask, int sourceTop)
{
    if (sourceMask == 0)
        return BlitChannelShift{0, 0, 0};
    // Mask 0xF800 gives 7 - 15 = -8, a right shift, and mask 0x1F gives +3, a left shift. Both end
    // with the mask 0xF8.
    const int shift = 7 - sourceTop;
    return MakeShift(shift, 0xFFu & ShiftSigned(sourceMask, shift));
}

// Expects a Blitter that Setup has just zeroed, because the luminance move is written only for a
// luminance destination with a mask.
void SetupGeneralRule(Blitter& b, const BlitFormat& dst, const BlitFormat& src)
{
    // A luminance source offers its luminance mask for red, green and blue.
    const bool srcLum = src.IsLuminance();
    const uint32_t sr = srcLum ? src.blueMask : src.redMask;
    const uint32_t sg = srcLum ? src.blueMask : src.greenMask;
    const int srTop = srcLum ? src.topBit[kBlitBlue] : src.topBit[kBlitRed];
    const int sgTop = srcLum ? src.topBit[kBlitBlue] : src.topBit[kBlitGreen];
    const uint32_t sb = src.blueMask;
    const int sbTop = src.topBit[kBlitBlue];

    b.alpha = AlignChannel(src.alphaMask, src.topBit[kBlitAlpha], dst.alphaMask, dst.topBit[kBlitAlpha]);
    // A source without alpha comes out opaque: all alpha bits of the destination are set. If the
    // destination has no alpha either, the fill is 0.
    b.alphaFill = src.alphaMask == 0 ? dst.alphaMask : 0;
    if (dst.IsLuminance())
    {
        // The luminance table has 256 entries per channel, so the colours are brought to 8 bits
        // here and not to the destination's own positions.
        b.red = ToEightBits(sr, srTop);
        b.green = ToEightBits(sg, sgTop);
        b.blue = ToEightBits(sb, sbTop);
        const uint32_t lumMask = dst.blueMask;
        if (lumMask != 0)
        {
            // n counts the bits up to the top of the luminance mask. 0xFF gives n = 8 and no
            // shift; 0x1F gives n = 5, and a right shift of 3 keeps the upper five bits of the
            // 8-bit luminance.
            const int n = dst.topBit[kBlitBlue] + 1;
            const int shift = n - 8 >= 1 ? n - 8 : -(8 - n);
            b.luminance = MakeShift(shift, lumMask & ShiftSigned(0xFFu, shift));
        }
    }
    else
    {
        b.red = AlignChannel(sr, srTop, dst.redMask, dst.topBit[kBlitRed]);
        b.green = AlignChannel(sg, sgTop, dst.greenMask, dst.topBit[kBlitGreen]);
        b.blue = AlignChannel(sb, sbTop, dst.blueMask, dst.topBit[kBlitBlue]);
    }
}

// ---- nearest copy (same format) -------------------------------------------------------------------------

template <int Bytes> void NearestCopyRow(const Blitter&, const BlitRow& row)
{
    uint64_t x = row.startX;
    uint8_t* dst = row.destination;
    for (uint32_t i = 0; i < row.width; ++i, dst += Bytes, x += row.stepX)
        WritePixel<Bytes>(dst, ReadPixel<Bytes>(row.source + (x >> 16) * Bytes));
}

// Equal formats need no channel moves, so only the pixel size matters.
BlitRowFunction NearestCopyRoutine(uint32_t bytes)
{
    switch (bytes)
    {
    case 1:
        return &NearestCopyRow<1>;
    case 2:
        return &NearestCopyRow<2>;
    case 3:
        return &NearestCopyRow<3>;
    case 4:
        return &NearestCopyRow<4>;
    default:
        return nullptr;
    }
}
} // namespace

// The index is not checked and must be below kKnownBlitFormatCount. The reference stays valid
// because the table is static.
const BlitFormat& GetKnownBlitFormat(KnownBlitFormat index)
{
    return Known().formats[index];
}

KnownBlitFormat FindKnownBlitFormat(const BlitFormat& format)
{
    const KnownFormats& known = Known();
    for (int i = 0; i < kKnownBlitFormatCount; ++i)
        if (PixelFormatsEqual(known.formats[i], format))
            return KnownBlitFormat(i);
    return kBlitFormatUnknown;
}

const BlitLuminanceEntry* GetBlitLuminanceTable()
{
    static const LuminanceTable table = BuildLuminanceTable();
    return table.entries;
}

namespace blitdetail
{
AxisSteps NearestSteps(uint32_t sourceSize, uint32_t destinationSize)
{
    // The size is widened first because 65536 << 16 does not fit 32 bits. Starting half a step in
    // samples the middle of each span: 4 to 2 gives step 0x20000 and start 0x10000, so columns 1
    // and 3. The last position stays below sourceSize << 16. destinationSize must not be 0.
    const uint64_t step = (uint64_t(sourceSize) << 16) / destinationSize;
    return AxisSteps{step >> 1, step};
}

AxisSteps BilinearSteps(uint32_t sourceSize, uint32_t destinationSize)
{
    if (destinationSize < sourceSize)
    {
        // The step is at least 0x10000 here, so the start cannot drop below zero. 4 to 2 gives
        // start 0x8000 and positions 0.5 and 2.5, which average columns 0 and 1, then 2 and 3.
        const uint64_t step = (uint64_t(sourceSize) << 16) / destinationSize;
        return AxisSteps{(step >> 1) - 0x8000, step};
    }
    // The first destination pixel on the first source pixel, the last on (or just before) the last.
    const uint64_t divisor = destinationSize > 1 ? destinationSize - 1 : 1;
    // sourceSize must be at least 1, or the subtraction wraps. 4 to 8 gives 0x30000 / 7 = 28086,
    // so the eighth pixel lands on 196602: column 2 with fraction 0xFFFA.
    return AxisSteps{0, ((uint64_t(sourceSize) << 16) - 0x10000) / divisor};
}

BlitTempBitmap::BlitTempBitmap(uint32_t width, uint32_t height, const BlitFormat& format) : m_View{}
{
    m_View.format = format;
    const uint64_t bytes = format.BytesPerPixel();
    const uint64_t pitch = uint64_t(width) * bytes;
    const uint64_t total = bytes * (uint64_t(width) * height + 1);
    // bytes is tested before anything divides by it, the pitch has to fit the view's int32_t, and
    // the last test catches a product that wrapped in 64 bits. An early return leaves the view
    // with null data.
    if (width == 0 || height == 0 || bytes == 0 || pitch > 0x7FFFFFFF || total / bytes != uint64_t(width) * height + 1)
        return;
    void* data = KAVRA_MALLOC_NULL(kMemNewDelete, size_t(total));
    if (data == nullptr)
        return;
    // The pixels are not filled here, so a user has to write them before reading them.
    m_View = BlitBitmap{width, height, int32_t(pitch), format, static_cast<uint8_t*>(data)};
}

BlitTempBitmap::~BlitTempBitmap()
{
    // The data is still null here when the constructor gave up. The label has to match the one
    // used for the allocation.
    KAVRA_FREE(kMemNewDelete, m_View.data);
}
} // namespace blitdetail

Blitter Blitter::Setup(const BlitFormat& destination, const BlitFormat& source, uint32_t kind)
{
    Blitter b{};
    // The result is still all zero at this point, so its null rowFunction tells callers that there
    // is no routine.
    if (destination.BitsPerPixel() > 32 || source.BitsPerPixel() > 32)
        return b;
    b.destinationFormat = destination;
    b.sourceFormat = source;
    b.kind = kind;
    const KnownBlitFormat knownDst = FindKnownBlitFormat(destination);
    const KnownBlitFormat knownSrc = FindKnownBlitFormat(source);
    switch (kind)
    {
    // Used when the formats are equal, so the source's pixel size is the destination's too.
    case kBlitKindScale:
        b.rowFunction = NearestCopyRoutine(source.BytesPerPixel());
        break;
    case kBlitKindConvert:
    case kBlitKindConvert | kBlitKindScale:
    {
        const bool scaled = (kind & kBlitKindScale) != 0;
        // This may still leave rowFunction null for a pair of known formats; the general rule
        // below then takes over.
        if (knownDst != kBlitFormatUnknown && knownSrc != kBlitFormatUnknown)
            b.rowFunction = SpecialisedConversion(knownDst, knownSrc, scaled);
        if (b.rowFunction == nullptr)
        {
            // The moves must be filled in before the calls below, which take b to see whether a
            // cheaper routine fits. A luminance destination skips those, since it needs the
            // weighted sum.
            SetupGeneralRule(b, destination, source);
            const uint32_t srcBytes = source.BytesPerPixel();
            const uint32_t dstBytes = destination.BytesPerPixel();
            if (destination.IsLuminance())
                b.rowFunction = scaled ? GeneralRoutine<true, true>(srcBytes, dstBytes)
                                       : GeneralRoutine<true, false>(srcBytes, dstBytes);
            else if (BlitRowFunction unmoved = UnmovedChannelConversion(b, scaled))
                b.rowFunction = unmoved;
            else if (BlitRowFunction shuffled = ByteShuffleConversion(b, scaled))
                b.rowFunction = shuffled;
            else
                b.rowFunction = scaled ? GeneralRoutine<false, true>(srcBytes, dstBytes)
                                       : GeneralRoutine<false, false>(srcBytes, dstBytes);
        }
        break;
    }
    // b is passed by reference because the general bilinear routine reads moves that
    // BilinearRoutine stores in it.
    case kBlitKindScale | kBlitKindBilinear:
        b.rowFunction = BilinearRoutine(b, knownSrc);
        break;
    default:
        break;
    }
    return b;
}

namespace
{
// The routine kind of a blit between two usable views: copy (0), conversion, scaling.
uint32_t BlitKind(const BlitBitmap& destination, const BlitBitmap& source, BlitMode mode)
{
    const bool same = PixelFormatsEqual(source.format, destination.format);
    const bool resized = source.width != destination.width || source.height != destination.height;
    // The three kind bits are distinct, so += works as OR. A bilinear resize from RGB565 to
    // ARGB8888 builds 2 + 1 + 4 = 7 and then loses the 4, leaving convert and scale.
    uint32_t kind = same ? 0u : uint32_t(kBlitKindConvert);
    if (mode == kBlitScaleBilinear && resized)
        kind += kBlitKindScale | kBlitKindBilinear;
    else if (mode == kBlitScaleNearest && resized)
        kind += kBlitKindScale;
    // A converting blit samples the nearest pixel even when bilinear filtering was asked for.
    if (!same)
        kind &= ~uint32_t(kBlitKindBilinear);
    return kind;
}

bool IntegerLayouts(const BlitBitmap& destination, const BlitBitmap& source)
{
    return (source.format.flags & kBlitIntegerChannels) && (destination.format.flags & kBlitIntegerChannels);
}
} // namespace

bool BlitWritesWholeDestination(const BlitBitmap& destination, const BlitBitmap& source, BlitMode mode)
{
    if (!ViewUsable(destination) || !ViewUsable(source))
        return false;
    const uint32_t kind = BlitKind(destination, source, mode);
    const bool coveredUnscaled = source.width >= destination.width && source.height >= destination.height;
    if (kind == 0)
        return coveredUnscaled;
    // The float path may refuse a blit, so no promise is made for it.
    if (!IntegerLayouts(destination, source))
        return false;
    if (Blitter::Setup(destination.format, source.format, kind).rowFunction == nullptr)
        return false;
    // A scaling blit steps over all destination rows and columns, whatever the source size; an
    // unscaled one stops at the smaller of the two sizes.
    return (kind & kBlitKindScale) != 0 || coveredUnscaled;
}

void BlitBitmaps(const BlitBitmap& destination, const BlitBitmap& source, BlitMode mode)
{
    // The result is dropped; the call only has the table built before the first row is converted.
    GetBlitLuminanceTable();
    if (!ViewUsable(destination) || !ViewUsable(source))
        return;
    const uint32_t kind = BlitKind(destination, source, mode);

    const uint32_t rows = std::min(source.height, destination.height);
    const uint32_t columns = std::min(source.width, destination.width);
    if (kind == 0)
    {
        // Tested before the integer check, so float images of equal format are copied here too.
        // Row padding is left alone, and memmove allows a row to be copied onto itself.
        const size_t rowBytes = size_t(destination.format.BytesPerPixel()) * columns;
        for (uint32_t y = 0; y < rows; ++y)
            std::memmove(RowAt(destination, y), RowAt(source, y), rowBytes);
        return;
    }
    if (!IntegerLayouts(destination, source))
    {
        BlitFloatBitmaps(destination, source, mode);
        return;
    }
    const Blitter blitter = Blitter::Setup(destination.format, source.format, kind);
    if (blitter.rowFunction == nullptr)
        return;

    // Unscaled routines get only width, source and destination; the position fields stay zero and
    // nextSource stays null.
    BlitRow row{};
    if (!(kind & kBlitKindScale))
    {
        row.width = columns;
        for (uint32_t y = 0; y < rows; ++y)
        {
            row.destination = RowAt(destination, y);
            row.source = RowAt(source, y);
            blitter.rowFunction(blitter, row);
        }
        return;
    }

    const bool bilinear = (kind & kBlitKindBilinear) != 0;
    const AxisSteps stepsX = bilinear ? BilinearSteps(source.width, destination.width)
                                      : NearestSteps(source.width, destination.width);
    const AxisSteps stepsY = bilinear ? BilinearSteps(source.height, destination.height)
                                      : NearestSteps(source.height, destination.height);
    // The column walk is the same for each row, so it is set once outside the loop.
    row.width = destination.width;
    row.startX = stepsX.start;
    row.stepX = stepsX.step;
    row.sourceWidth = source.width;
    uint64_t y = stepsY.start;
    for (uint32_t i = 0; i < destination.height; ++i, y += stepsY.step)
    {
        const uint64_t sourceRow = y >> 16;
        row.destination = RowAt(destination, i);
        row.source = RowAt(source, sourceRow);
        // Enlarging 2 rows to 3 gives y positions 0, 0x8000 and 0x10000. The last one is on source
        // row 1, which has no row below, so it is blended with itself.
        row.nextSource = sourceRow + 1 < source.height ? RowAt(source, sourceRow + 1) : row.source;
        row.fractionY = uint32_t(y & 0xFFFF);
        blitter.rowFunction(blitter, row);
    }
}
