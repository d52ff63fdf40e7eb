/*
 * Scans UTF-16 text for markup tags, checks their nesting and applies them to a stack of formats.
 * ParseFormatTags stops at each '<', has MatchTagName recognise the name, reads the value of an
 * opening tag that takes one, and records the tag's place, kind and format. A '<' that starts no
 * known tag remains ordinary text, but a single nesting error discards the whole list.
 * ApplyFormatTag expects the tags in list order: an opening tag pushes a changed copy of the top
 * format, and a closing tag pops it.
 */
#include "Runtime/Text/RichText.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
// Tried in this order; the index is the kind bit's position for the first six.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
constexpr int kTagNameCount = 10;
// These must equal the positions in kTagNames, because the switches below work on the index found
// there. ParseFormatTags also relies on the attribute-only names starting at kTagX.
[[maybe_unused]] constexpr int kTagBold = 0, kTagItalic = 1, kTagColor = 2, kTagSize = 3, kTagMaterial = 4, kTagQuad = 5,
              kTagX = 6, kTagY = 7, kTagWidth = 8, kTagHeight = 9;

struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Names have to be in lower case: the lookup folds the input but not the table.
const NamedColor kColorNames[] = {
    {"red", {0xff, 0x00, 0x00, 0xff}},       {"cyan", {0x00, 0xff, 0xff, 0xff}},
    {"blue", {0x00, 0x00, 0xff, 0xff}},      {"darkblue", {0x00, 0x00, 0xa0, 0xff}},
    {"lightblue", {0xad, 0xd8, 0xe6, 0xff}}, {"purple", {0x80, 0x00, 0x80, 0xff}},
    {"yellow", {0xff, 0xff, 0x00, 0xff}},    {"lime", {0x00, 0xff, 0x00, 0xff}},
    {"fuchsia", {0xff, 0x00, 0xff, 0xff}},   {"white", {0xff, 0xff, 0xff, 0xff}},
    {"silver", {0xc0, 0xc0, 0xc0, 0xff}},    {"grey", {0x80, 0x80, 0x80, 0xff}},
    {"black", {0x00, 0x00, 0x00, 0xff}},     {"orange", {0xff, 0xa5, 0x00, 0xff}},
    {"brown", {0xa5, 0x2a, 0x2a, 0xff}},     {"maroon", {0x80, 0x00, 0x00, 0xff}},
    {"green", {0x00, 0x80, 0x00, 0xff}},     {"olive", {0x80, 0x80, 0x00, 0xff}},
    {"navy", {0x00, 0x00, 0x80, 0xff}},      {"teal", {0x00, 0x80, 0x80, 0xff}},
    {"aqua", {0x00, 0xff, 0xff, 0xff}},      {"magenta", {0xff, 0x00, 0xff, 0xff}},
};

constexpr ColorRGBA32 kWhite{255, 255, 255, 255};

// A unit's low 8 bits with A-Z folded to a-z.
inline char FoldUnit(uint16_t unit)
{
    const unsigned char c = static_cast<unsigned char>(unit & 0xFF);
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

inline char FoldChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether the name stands at text[at]; end is the index after it.
bool NameAt(const uint16_t* text, int32_t length, int32_t at, const char* name, int32_t& end)
{
    int32_t i = at;
    // Only the text is folded, so name must be given in lower case. end is written on success
    // alone.
    for (const char* n = name; *n != '\0'; ++n, ++i)
        if (i >= length || FoldUnit(text[i]) != *n)
            return false;
    end = i;
    return true;
}

// The value after text[position] == '='; position ends on the stopping unit ('>', or ' ' with
// stopAtSpace, or the end of the text). Quotes around a value of more than 2 characters go.
std::string ReadTagValue(const uint16_t* text, int32_t length, int32_t& position, bool stopAtSpace)
{
    std::string value;
    // Without a '=' the position stays put and the value is empty, so a bare tag such as "<color>"
    // is still accepted by the callers.
    if (position >= length || text[position] != '=')
        return value;
    int32_t i = position + 1;
    for (; i < length; ++i)
    {
        const uint16_t unit = text[i];
        if (unit == '>' || (stopAtSpace && unit == ' '))
            break;
        value.push_back(static_cast<char>(unit & 0xFF));
    }
    position = i;
    // Quotes are removed after the value has been cut, so they do not protect a space or '>'
    // inside it. A value of just two quotes is kept as it is.
    if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

int HexDigit(unsigned char c)
{
    // Relies on ASCII order: digits lie below ':', then come the capitals up to 'Z', then the
    // small letters. 'B' gives 11.
    if (c < ':')
        return c - '0';
    if (c <= 'Z')
        return c - 'A' + 10;
    return c - 'a' + 10;
}

uint8_t HexByte(unsigned char high, unsigned char low)
{
    // "F5" is 15 * 16 | 5 = 245.
    return static_cast<uint8_t>(((HexDigit(high) * 16) & 0xFF) | HexDigit(low));
}

// The leading number of a value, read as the C library's "%f" reads it, in the C locale whatever the
// process's locale is; nothing readable leaves the default.
float ReadFloat(const std::string& value, float fallback)
{
    // Made once and kept for the life of the process. Under a locale with a decimal comma, plain
    // strtof would read "0.5" as 0; it is used only if the C locale could not be made.
    static locale_t s_CLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    const char* begin = value.c_str();
    char* end = nullptr;
    const float parsed = s_CLocale != static_cast<locale_t>(0) ? strtof_l(begin, &end, s_CLocale)
                                                               : std::strtof(begin, &end);
    return end != begin ? parsed : fallback;
}

// Reads the attributes of a quad up to its '>', leaving position there so that the caller can work
// out the tag's length. Names are tried at every unit, so unknown text between attributes is
// stepped over. Each pass moves position forward, by one unit or past a matched name and its
// value, which guarantees the loop ends.
void ParseQuadAttributes(const uint16_t* text, int32_t length, int32_t& position, FormatTag& tag)
{
    while (position < length && text[position] != '>')
    {
        int matched = -1;
        for (int n = 0; n < kTagNameCount && matched < 0; ++n)
        {
            int32_t end = 0;
            if (NameAt(text, length, position, kTagNames[n], end) && end < length && text[end] == '=')
            {
                matched = n;
                position = end;
            }
        }
        switch (matched)
        {
        case -1:
            ++position;
            break;
        case kTagColor:
        {
            const std::string value = ReadTagValue(text, length, position, true);
            // Colour, size and material add their bits to the quad's own kind, so one tag carries
            // them all: "<quad size=20 color=red>" has bits 5, 3 and 2 set, which is 44.
            tag.kind |= kFormatTagColor;
            tag.format.color = richtext::ParseRichTextColor(value.data(), value.size());
            break;
        }
        case kTagSize:
            tag.kind |= kFormatTagSize;
            tag.format.size = StringToInt(ReadTagValue(text, length, position, true).c_str());
            break;
        case kTagMaterial:
            tag.kind |= kFormatTagMaterial;
            tag.format.material = StringToInt(ReadTagValue(text, length, position, true).c_str());
            break;
        case kTagX:
            // The current value is passed as the fallback, so an unreadable number leaves the
            // field as it was.
            tag.format.imageX = ReadFloat(ReadTagValue(text, length, position, true), tag.format.imageX);
            break;
        case kTagY:
            tag.format.imageY = ReadFloat(ReadTagValue(text, length, position, true), tag.format.imageY);
            break;
        case kTagWidth:
            tag.format.imageWidth = ReadFloat(ReadTagValue(text, length, position, true), tag.format.imageWidth);
            break;
        case kTagHeight:
            tag.format.imageHeight =
                ReadFloat(ReadTagValue(text, length, position, true), tag.format.imageHeight);
            break;
        default:
            // "b", "i" and "quad" with '=' mean nothing here; the search goes on from the '='.
            break;
        }
    }
}
} // namespace

namespace richtext
{
// On a match, position moves to the unit after the name: "<b>" at 0 gives index 0 and position 2,
// "</b>" gives position 3. Without a match position is unchanged, but closing may already have
// been written.
int MatchTagName(const uint16_t* text, int32_t length, int32_t& position, bool& closing)
{
    const int32_t p = position;
    if (p < 0 || p >= length || text[p] != '<' || p + 1 >= length)
        return -1;
    closing = text[p + 1] == '/';
    const int32_t nameStart = closing ? p + 2 : p + 1;
    for (int n = 0; n < kTagNameCount; ++n)
    {
        int32_t q = 0;
        // A name that ends exactly at the end of the text is no match.
        if (!NameAt(text, length, nameStart, kTagNames[n], q) || q >= length)
            continue;
        // The unit after the name decides: '>' suits any tag, '=' only an opening one, and a space
        // only a quad, whose attributes follow it. "<bold>" therefore fails on 'o', and
        // "</color=red>" remains text.
        if ((!closing && text[q] == '=') || (text[q] == ' ' && n == kTagQuad) || text[q] == '>')
        {
            position = q;
            return n;
        }
    }
    return -1;
}

// Accepts a colour name in any letter case or '#' with 3, 4, 6 or 8 hex digits. An unknown name,
// an empty value or another digit count gives white instead of an error.
ColorRGBA32 ParseRichTextColor(const char* value, size_t length)
{
    if (length == 0 || value[0] != '#')
    {
        for (const NamedColor& entry : kColorNames)
        {
            const size_t nameLength = std::strlen(entry.name);
            if (nameLength != length)
                continue;
            size_t i = 0;
            while (i < length && FoldChar(value[i]) == entry.name[i])
                ++i;
            if (i == length)
                return entry.color;
        }
        return kWhite;
    }
    std::string hex(value, length);
    // Short forms double each digit: "#f80" becomes "#ff8800", that is 255, 136, 0. The fourth
    // digit of "#f80c" becomes the alpha byte cc.
    if (length == 4 || length == 5)
    {
        std::string doubled = "#";
        for (size_t i = 1; i < length; ++i)
            doubled.append(2, hex[i]);
        hex = doubled;
    }
    if (hex.size() != 7 && hex.size() != 9)
        return kWhite;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(hex[i]); };
    ColorRGBA32 color{HexByte(at(1), at(2)), HexByte(at(3), at(4)), HexByte(at(5), at(6)), 255};
    if (hex.size() == 9)
        color.a = HexByte(at(7), at(8));
    return color;
}

// Keeps the kinds still open on a stack; a closing tag must equal the innermost one in every bit
// but the closing bit. "<b><i></b></i>" fails at "</b>", since italic is on top. Anything left
// open at the end fails too.
bool CheckTagBalance(const FormatTagList& tags)
{
    std::vector<uint32_t> open;
    for (const FormatTag& tag : tags)
    {
        if (tag.IsClosing())
        {
            if (open.empty() || open.back() != (tag.kind & ~uint32_t(kFormatTagClosing)))
                return false;
            open.pop_back();
        }
        else
            open.push_back(tag.kind);
    }
    return open.empty();
}
} // namespace richtext

bool ParseFormatTags(const UTF16String& string, FormatTagList& tags)
{
    tags.clear();
    const uint16_t* text = string.text;
    // A null text counts as empty and gives true with no tags.
    const int32_t length = text != nullptr ? string.length : 0;
    int32_t p = 0;
    while (p < length)
    {
        if (text[p] != '<')
        {
            ++p;
            continue;
        }
        int32_t stop = p;
        bool closing = false;
        const int name = richtext::MatchTagName(text, length, stop, closing);
        if (name < 0)
        {
            ++p;
            continue;
        }
        FormatTag tag;
        tag.start = p;
        // An attribute name standing alone, such as "<x=1>", gets the closing bit and nothing
        // else. No opened kind is 0, so CheckTagBalance cannot pair it and the whole text loses
        // its formatting.
        if (name >= kTagX)
            tag.kind = kFormatTagClosing;
        else
            tag.kind = (1u << name) | (closing ? uint32_t(kFormatTagClosing) : 0u);
        // Closing tags carry no value; their format stays at its defaults, and ApplyFormatTag does
        // not read it.
        if (!closing)
        {
            switch (name)
            {
            case kTagColor:
            {
                const std::string value = ReadTagValue(text, length, stop, false);
                tag.format.color = richtext::ParseRichTextColor(value.data(), value.size());
                break;
            }
            case kTagSize:
                tag.format.size = StringToInt(ReadTagValue(text, length, stop, false).c_str());
                break;
            case kTagMaterial:
                tag.format.material = StringToInt(ReadTagValue(text, length, stop, false).c_str());
                break;
            case kTagQuad:
                ParseQuadAttributes(text, length, stop, tag);
                break;
            default:
                break;
            }
        }
        // With stop on the '>', the length takes in both brackets: "<b>" at 0 has stop 2 and
        // length 3.
        tag.length = stop - p + 1;
        tags.push_back(tag);
        if (name == kTagQuad && !closing)
        {
            // A quad closes itself: a zero-length closing tag with the same bits follows at once,
            // so the balance check pairs the two and the quad's format is popped again. An
            // explicit "</quad>" would find no open quad and fail the check.
            FormatTag end = tag;
            end.kind |= kFormatTagClosing;
            end.length = 0;
            tags.push_back(end);
        }
        p = stop + 1;
    }
    // The list is emptied on failure, so a caller that ignores the result sees plain text and not
    // half of the tags.
    if (!richtext::CheckTagBalance(tags))
    {
        tags.clear();
        return false;
    }
    return true;
}

void ApplyFormatTag(TextFormatStack& stack, const FormatTag& tag)
{
    if (tag.IsClosing())
    {
        // The bottom entry is the base format and is kept, so surplus closing tags cannot empty
        // the stack.
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    // Starting from the top entry makes nested tags add up: "<b><i>" gives style 1, then 3, and
    // closing the italic uncovers 1 again. An empty stack starts from the default format.
    TextFormat format = stack.empty() ? TextFormat() : stack.back();
    if (tag.kind & kFormatTagBold)
        format.style |= 1;
    if (tag.kind & kFormatTagItalic)
        format.style |= 2;
    if (tag.kind & kFormatTagColor)
        format.color = tag.format.color;
    if (tag.kind & kFormatTagSize)
        format.size = tag.format.size;
    // A quad's image rectangle is not copied to the stack; it has to be read from the tag itself.
    if (tag.kind & kFormatTagMaterial)
        format.material = tag.format.material;
    stack.push_back(format);
}
