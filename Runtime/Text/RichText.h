#pragma once

// Rich-text markup: tags inside a text (<b>, <i>, <color=…>, <size=…>, <material=…>, <quad …>) that change
// the format of the characters up to their closing tag, or insert an inline image. The tag characters
// stay in the text; layout gives them zero-sized quads. A text whose tags do not balance is plain text.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Text/UTF16String.h"

// One element of the layout's format stack.
struct TextFormat
{
    int32_t style = 0; // bit 0 bold, bit 1 italic
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0; // pixels; 0 is the font's own size
    int32_t material = 0; // 0…7
    float imageX = 0.0f;
    float imageY = 0.0f;
    float imageWidth = 1.0f;
    float imageHeight = 1.0f;
};

// Kind bits of a tag record.
enum FormatTagKind : uint32_t
{
    kFormatTagBold = 0x1,
    kFormatTagItalic = 0x2,
    kFormatTagColor = 0x4,
    kFormatTagSize = 0x8,
    kFormatTagMaterial = 0x10,
    kFormatTagImage = 0x20,
    kFormatTagClosing = 0x8000,
};

struct FormatTag
{
    int32_t start = 0;  // index of the '<'
    int32_t length = 0; // code units the tag occupies
    TextFormat format;
    uint32_t kind = 0;

    bool IsClosing() const { return (kind & kFormatTagClosing) != 0; }
};

using FormatTagList = std::vector<FormatTag>;
using TextFormatStack = std::vector<TextFormat>;

// Fills tags in text order; false, with tags emptied, when they do not balance.
bool ParseFormatTags(const UTF16String& text, FormatTagList& tags);
// Pops for a closing record; pushes a changed copy of the top for an opening one. A pop never takes the
// bottom element.
void ApplyFormatTag(TextFormatStack& stack, const FormatTag& tag);

// The steps, for tests and the fuzz target.
namespace richtext
{
// At text[position] == '<': the table index of the tag's name (0…9) with position moved onto the
// character after the name ('=', ' ' or '>'), and closing set; -1 (position unchanged) when not a tag.
int MatchTagName(const uint16_t* text, int32_t length, int32_t& position, bool& closing);
// The colour of a value (a name, #rgb, #rgba, #rrggbb or #rrggbbaa); white otherwise.
ColorRGBA32 ParseRichTextColor(const char* value, size_t length);
bool CheckTagBalance(const FormatTagList& tags);
} // namespace richtext
