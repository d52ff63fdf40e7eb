// The software blitter over views the input describes: layouts (texture formats, known layouts, random
// masks, corrupt derived bytes), sizes, pitches (padded, bottom-up, zero, shorter than a row) and modes.
// Each view's buffer holds exactly the bytes the view spans, so AddressSanitizer reports any access
// outside either view.

#include <cstdlib>
#include <cstring>

#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Blitter/BlitterFloat.h"
#include "Runtime/Graphics/Blitter/ImageOperations.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Builds a layout from input bytes: width in bits, type, then four channel masks passed through
// MakeColourBlitFormat. The bytes are read in a fixed order, so one changed byte alters one
// property.
BlitFormat RandomFormat(fuzz::InputReader& input, bool corrupt)
{
    static const uint32_t kBits[] = {8, 16, 24, 32, 48, 64, 96, 128};
    const uint8_t bitsChoice = input.U8();
    // Choices below 200 pick a common width (10 % 8 = 2 gives 24 bits); 200 to 255 are used as the
    // width itself, so 203 means 203 bits, not a whole number of bytes.
    const uint32_t bits = bitsChoice < 200 ? kBits[bitsChoice % 8] : bitsChoice;
    const uint32_t type = uint32_t(input.U8() & 7) << 29;
    const bool luminance = (input.U8() & 1) != 0;
    uint32_t masks[4];
    for (uint32_t& mask : masks)
    {
        // Integer channels take any 32-bit mask, cut to the pixel's width below 32 bits (24 leaves
        // 0xFFFFFF). Wider pixels skip the cut, since shifting by 32 or more is undefined.
        if (type & kBlitIntegerChannels)
        {
            mask = uint32_t(input.U16()) | uint32_t(input.U16()) << 16;
            if (bits < 32)
                mask &= (1u << bits) - 1;
        }
        else
        {
            // Other channel types get a single mask bit. Values of 32 and up leave the mask 0,
            // which also keeps the shift in range.
            const uint8_t element = input.U8();
            mask = element < 32 ? 1u << element : 0;
        }
    }
    if (luminance)
        masks[0] = masks[1] = 0;
    BlitFormat format = MakeColourBlitFormat(bits, masks[0], masks[1], masks[2], masks[3], type);
    // Replaces whatever flags the call above set, so the layout flag follows the input's choice
    // even when the masks would suggest another.
    format.flags = bits | type | (luminance ? kBlitLuminanceLayout : kBlitColourLayout);
    // Overwritten last, so the top bits need no longer agree with the masks they were derived
    // from.
    if (corrupt)
        for (int channel = 0; channel < 4; ++channel)
            format.topBit[channel] = input.U8();
    return format;
}

BlitFormat ReadFormat(fuzz::InputReader& input)
{
    switch (input.U8() % 4)
    {
    case 0:
        return DescribePixelFormat(input.U8() % 20);
    case 1:
        return GetKnownBlitFormat(KnownBlitFormat(input.U8() % kKnownBlitFormatCount));
    case 2:
        return RandomFormat(input, false);
    default:
        return RandomFormat(input, true);
    }
}

// A view and the buffer of exactly the bytes it spans.
struct FuzzImage
{
    BlitBitmap view;
    // Owned here and kept apart from the view, whose data pointer may be the last row in memory or
    // null and so cannot be freed.
    uint8_t* buffer;

    explicit FuzzImage(fuzz::InputReader& input)
    {
        const BlitFormat format = ReadFormat(input);
        const uint32_t width = input.U8() % 49;
        const uint32_t height = input.U8() % 49;
        const int64_t rowBytes = int64_t(width) * format.BytesPerPixel();
        int64_t pitch = rowBytes;
        switch (input.U8() % 8)
        {
        case 1:
            pitch = rowBytes + input.U8() % 16;
            break;
        case 2:
            pitch = -rowBytes;
            break;
        case 3:
            pitch = -(rowBytes + input.U8() % 16);
            break;
        case 4:
            pitch = 0;
            break;
        case 5:
            // One to four bytes short of a row; for very narrow rows this turns negative (2 - 1 -
            // 3 = -2) and the view becomes bottom-up.
            pitch = rowBytes - 1 - input.U8() % 4;
            break;
        case 6:
            pitch = int16_t(input.U16());
            break;
        default:
            break;
        }
        // Distance between the first and last row starts. With 16-byte rows, height 3 and pitch
        // -20, span is 40 and size 56; the first row starts at byte 40, the last at 0.
        const int64_t span = (pitch < 0 ? -pitch : pitch) * (height > 0 ? height - 1 : 0);
        const size_t size = size_t(span + rowBytes);
        buffer = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
        for (size_t i = 0; i < size; ++i)
            buffer[i] = uint8_t(i * 131 + 7);
        uint8_t* first = pitch < 0 ? buffer + span : buffer;
        // Now and then a view without data.
        if (input.U8() == 0xFF)
            first = nullptr;
        view = BlitBitmap{width, height, int32_t(pitch), format, first};
    }
    ~FuzzImage() { std::free(buffer); }
    // A copy would free the same buffer twice.
    FuzzImage(const FuzzImage&) = delete;
    FuzzImage& operator=(const FuzzImage&) = delete;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t operation = input.U8() % 6;
    FuzzImage destination(input);
    FuzzImage source(input);
    switch (operation)
    {
    case 0:
    case 1:
        BlitBitmaps(destination.view, source.view, BlitMode(input.U8() % 4));
        break;
    case 2:
    {
        // Signed offsets from -128 to 127 against sides of at most 48 put the source partly or
        // wholly outside the destination too.
        const int32_t x = int8_t(input.U8());
        const int32_t y = int8_t(input.U8());
        BlitBitmapAt(destination.view, x, y, source.view);
        break;
    }
    case 3:
    {
        const uint32_t colour = uint32_t(input.U16()) | uint32_t(input.U16()) << 16;
        ClearBitmap(destination.view, colour, input.U8() & 3);
        break;
    }
    case 4:
        FlipBitmapY(destination.view);
        break;
    default:
        // All four run on the same pair whatever its formats, each meeting the destination as the
        // previous call left it.
        ConvertFloatBitmap(destination.view, source.view);
        ConvertIntegerToFloatBitmap(destination.view, source.view);
        ConvertFloatToIntegerBitmap(destination.view, source.view);
        BilinearScaleFloatBitmap(destination.view, source.view);
        break;
    }
    return 0;
}
