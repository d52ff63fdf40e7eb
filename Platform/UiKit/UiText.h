#pragma once

// The kit's text engine: UTF-16 to code points, the label markup, the layout of a text in a glyph table
// (word wrap, overflow, alignment, spacing, line limits) and the hit test of a laid-out text. Plain
// functions of numbers; labels call them when their text, font or size changes.
//
// Layout space: x to the right from the text's left edge, y upward with the first line's top at 0 (so the
// lines go down into negative y), in units at the label's scale.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace uikit
{
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;
// The most quads one label draws (16-bit indices of one widget's geometry).
inline constexpr size_t kMaxLabelQuads = 16383;

// UTF-16 units to code points: surrogate pairs joined, a lone surrogate is U+FFFD. sourceIndex (when
// given) receives the unit index each code point starts at.
void DecodeUtf16(const char16_t* units, size_t count, std::vector<uint32_t>& codePoints,
                 std::vector<int32_t>* sourceIndex = nullptr);

// One glyph of a table: its box from the pen (offset x to the right, offset y down from the line's top),
// its size, its advance and its texture coordinates (v upward).
struct TextGlyph
{
    float offsetX = 0, offsetY = 0, width = 0, height = 0;
    float advance = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool rotated = false; // stored a quarter turn round (see DynamicGlyph)
};

// What layout needs of a font: glyphs by code point, kerning pairs, line metrics.
struct GlyphTable
{
    std::unordered_map<uint32_t, TextGlyph> glyphs;
    std::unordered_map<uint64_t, float> kerning; // (first << 32 | second) -> added to first's advance
    float size = 16;       // pixel size the glyphs are made at
    float lineHeight = 16; // at least 1
    float baseline = 12;   // from the line's top, down
    float spacing = 0;     // default extra advance between glyphs
    // A texel of full coverage (underline and strike quads), or none.
    bool hasSolid = false;
    float solidU = 0, solidV = 0;

    // The glyphs below kDirectGlyphs looked up by index once sealed (after the table is filled).
    static constexpr uint32_t kDirectGlyphs = 0x180;
    std::vector<TextGlyph> direct;
    std::vector<uint8_t> present;    // of direct
    std::vector<uint8_t> kernsFirst; // below kDirectGlyphs: the code point starts a kerning pair

    void Seal();
    const TextGlyph* Find(uint32_t codePoint) const
    {
        if (codePoint < present.size())
            return present[codePoint] != 0 ? &direct[codePoint] : nullptr;
        return FindSlow(codePoint);
    }
    const TextGlyph* FindSlow(uint32_t codePoint) const;
    float Kerning(uint32_t first, uint32_t second) const;
};

// A colour of four floats.
struct TextColor
{
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const TextColor&) const = default;
};
TextColor operator*(const TextColor& a, const TextColor& b);

// A code point after the markup: its colour, decorations, link and where it came from in the text.
struct MarkedChar
{
    uint32_t codePoint = 0;
    TextColor color;
    bool underline = false;
    bool strike = false;
    int32_t link = -1;       // index into MarkedText::links
    int32_t sourceIndex = 0; // UTF-16 unit index in the text
};

struct MarkedText
{
    std::vector<MarkedChar> chars;
    std::vector<std::string> links; // UTF-8
};

// The markup of code points (encoding on): [RRGGBB] and [RRGGBBAA] push a colour, [-] pops one,
// [u] [/u] underline, [s] [/s] strike, [b] [/b] [i] [/i] accepted without effect, [url=LINK] [/url] a
// link. A tag that is unknown, malformed or closes nothing stays as literal text. Encoding off: every
// code point as it stands.
void ParseMarkup(const std::vector<uint32_t>& codePoints, const std::vector<int32_t>& sourceIndex,
                 bool encoding, MarkedText& out);

enum class TextAlign : int32_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};

enum class TextOverflow : int32_t
{
    ShrinkContent = 0,
    ClampContent = 1,
    ResizeFreely = 2,
    ResizeHeight = 3,
};

struct LayoutSettings
{
    float width = 100;  // the label's width (wrapping and alignment); NaN counts as 0
    float height = 100; // the label's height (clamping and shrinking)
    float fontSize = 0; // pixel size asked for; 0 or less: the table's size
    TextOverflow overflow = TextOverflow::ShrinkContent;
    TextAlign align = TextAlign::Left;
    float spacingX = 0, spacingY = 0;
    int32_t maxLines = 0; // 0: no limit
};

// One laid-out character: its cell (pen x, advance, line), its quad when it draws one.
struct LaidChar
{
    const TextGlyph* glyph = nullptr;
    int32_t charIndex = 0; // into MarkedText::chars
    int32_t line = 0;
    float x = 0, advance = 0;
    bool hasQuad = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // quad in layout space (y0 bottom)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool rotated = false;
};

struct TextLayout
{
    std::vector<LaidChar> chars;
    std::vector<float> lineWidths;
    float scale = 1;       // units per font pixel
    float lineStep = 16;   // from one line's top to the next's, in units
    float lineHeight = 16; // in units
    float baseline = 12;   // in units
    float printedWidth = 0, printedHeight = 0;
    // Code points that had no glyph (each once).
    std::vector<uint32_t> missing;
};

// Lays the marked text out. The width and height asked for are the label's; the result's printed size is
// what the text covers (ResizeFreely and ResizeHeight callers size the label from it).
void LayoutText(const MarkedText& text, const GlyphTable& table, const LayoutSettings& settings,
                TextLayout& layout);

// Height of n lines: n x (line height + spacing) - spacing.
float LinesHeight(int32_t lines, float lineHeight, float spacingY);

// The laid-out character under the point (layout space, x from the left edge of the widest line): the
// line whose band holds y, then the nearest character of that line; -1 when none.
int32_t FindCharAt(const TextLayout& layout, float x, float y);

// A quad colour set: bottom and top vertex colours.
struct QuadColors
{
    TextColor bottom, top;
};
} // namespace uikit
