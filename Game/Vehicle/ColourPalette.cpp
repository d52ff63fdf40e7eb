/*
 * Fills a fixed grid of opaque colours by stepping hue across the columns and lightness down the
 * rows, and converts colours to and from hexadecimal text. Construct computes every cell once
 * through HslToRgb and takes the packed result apart byte by byte; GetColour then just reads the
 * grid. The static conversions touch no palette state, so they can be used without a palette.
 * Unusable indices and texts end in managed exceptions raised through the runtime's helpers.
 */
#include "Game/Vehicle/ColourPalette.h"

#include <cmath>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;

namespace
{
float Limit01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// One pair of characters as a hexadecimal number, white space around it allowed.
uint8_t HexPair(const char16_t* pair)
{
    // Trimming narrows the range from both ends, so " 7" and "7 " both give 7, while "3C" gives 3
    // * 16 + 12 = 60.
    int begin = 0, end = 2;
    while (begin < end && IsWhiteSpace(pair[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(pair[end - 1]))
        --end;
    // A pair of nothing but white space has no digits left and must fail here, as the loop below
    // would turn it into 0.
    if (begin == end)
        vantor::RaiseFormatException("Could not find any recognizable digits.");
    int value = 0;
    for (int i = begin; i < end; ++i)
    {
        const int digit = HexDigit(pair[i]);
        if (digit < 0)
            vantor::RaiseFormatException("Could not find any recognizable digits.");
        value = value * 16 + digit;
    }
    return uint8_t(value);
}
} // namespace

ColourPalette* ColourPalette::New()
{
    vantor::Ref<ColourPalette> palette = vantor::New<ColourPalette>();
    palette->Construct();
    return palette.Get();
}

void ColourPalette::Construct()
{
    columnCount = kColumns;
    rowCount = kRows;
    cells = vantor::ArrayOf<ke::Color32>::New(kColumns * kRows);
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column)
        {
            // Column 0 gets a hue of -17, which has no effect because its saturation is 0; column
            // 21 reaches 340, so no hue comes round twice.
            const float hue = float(17 * (column - 1));
            const float saturation = column == 0 ? 0.0f : 1.0f;
            // The greys run from black (0) to white (8 / 8). The coloured columns stay within 0.1
            // to 0.9, because at 0 and 1 all hues would collapse into black and white.
            const float lightness = column == 0 ? float(row) / 8.0f : float(row + 1) / 10.0f;
            const uint32_t packed = uint32_t(HslToRgb(1, hue, saturation, lightness));
            (*cells)[column * kRows + row] =
                ke::Color32{uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed), 255};
        }
}

ke::Color32 ColourPalette::GetColour(int32_t column, int32_t row) const
{
    // Each axis is checked on its own: row 9 of column 0 would otherwise read index 9, the first
    // cell of column 1.
    if (column < 0 || column >= columnCount || row < 0 || row >= rowCount)
        vantor::RaiseIndexOutOfRangeException("Index was outside the bounds of the array.");
    return (*cells)[column * rowCount + row];
}

int32_t ColourPalette::HslToRgb(int32_t alpha, float hue, float saturation, float lightness)
{
    const int32_t a = (alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha)) * 255;
    const float s = Limit01(saturation);
    const float l = Limit01(lightness);
    // fmod keeps the sign of its first operand, so a hue of -17 stays -17 and needs the added turn
    // to become 343.
    float h = std::fmod(hue, 360.0f);
    if (h < 0.0f)
        h += 360.0f;
    h /= 60.0f;
    // Hue 120 at full saturation and lightness 0.5 gives h = 2, c = 1, x = 0 and m = 0, which is
    // pure green.
    const float c = s * (1.0f - std::fabs(2.0f * l - 1.0f));
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const float m = l - c / 2.0f;
    float r, g, b;
    if (h < 1.0f)
        r = c, g = x, b = 0.0f;
    else if (h < 2.0f)
        r = x, g = c, b = 0.0f;
    else if (h < 3.0f)
        r = 0.0f, g = c, b = x;
    else if (h < 4.0f)
        r = 0.0f, g = x, b = c;
    else if (h < 5.0f)
        r = x, g = 0.0f, b = c;
    else
        r = c, g = 0.0f, b = x;
    // The cast cuts the fraction off: grey at lightness 0.5 is 127.5 and becomes 127.
    const int32_t red = int32_t((r + m) * 255.0f);
    const int32_t green = int32_t((g + m) * 255.0f);
    const int32_t blue = int32_t((b + m) * 255.0f);
    // The shifts are done unsigned because an alpha of 255 reaches the sign bit.
    return int32_t((uint32_t(a) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue));
}

ke::Color ColourPalette::HexToColour(vantor::ManagedString* text)
{
    if (text == nullptr)
        vantor::RaiseNullReference();
    // All three pairs are checked for length before the first is parsed, so a short text reports
    // its length even when its digits are bad too. Characters after the sixth are ignored.
    for (int32_t start : {0, 2, 4})
        if (start + 2 > text->length)
            vantor::RaiseArgumentOutOfRangeException(
                "Index and length must refer to a location within the string.");
    const ke::Color32 bytes{HexPair(text->Chars()), HexPair(text->Chars() + 2), HexPair(text->Chars() + 4),
                            255};
    return ke::Color32::ToColor(bytes);
}

vantor::ManagedString* ColourPalette::ColourToHex(ke::Color32 colour)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint8_t bytes[3] = {colour.r, colour.g, colour.b};
    char text[7];
    for (int i = 0; i < 3; ++i)
    {
        // High half first: 208 is 13 * 16 + 0 and becomes "D0".
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    text[6] = '\0';
    return vantor::StringNew(text);
}

namespace
{
void ColourPalette_ctor(ColourPalette* self, const vantor::Method*)
{
    vantor::Ref<ColourPalette>(self)->Construct();
}
} // namespace

VANTOR_CLASS_BEGIN(MedalColours, "", "MedalColours", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ColourPalette, "", "ColourPalette", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(columnCount, vantor::kFieldPublic)
VANTOR_FIELD(rowCount, vantor::kFieldPublic)
VANTOR_FIELD(cells, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ColourPalette_ctor)
VANTOR_CLASS_END()
} // namespace game
