// The UI kit's label text: any bytes as UTF-16 through the markup parser, the layout on a fixed font and
// the hit test, as a label runs them on game data and player-typed text.
//
// Input: byte 0 flags (bit 0 markup on, bits 1-2 the overflow, bits 3-4 the alignment), the width and the
// height (16 bits each; 0xFFFF is NaN), the line limit, the spacing x and y (signed bytes), then the text
// as UTF-16 units (little endian; an odd last byte is dropped).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/UiKit/UiText.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: uikit_text: %s\n", what);
    std::abort();
}

// Printable ASCII without 'q' (a missing glyph), '?' present, 'W' wider than its advance, 'j' reaching
// below the line, a kerning pair.
const uikit::GlyphTable& FixedFont()
{
    static const uikit::GlyphTable table = []
    {
        uikit::GlyphTable t;
        t.size = 20;
        t.lineHeight = 20;
        t.baseline = 16;
        for (uint32_t c = 32; c < 127; ++c)
            if (c != 'q')
                t.glyphs[c] = {0, 0, 10, 20, 10, 0, 0, 0.5f, 1};
        t.glyphs['W'] = {-2, 0, 14, 20, 10, 0, 0, 1, 1};
        t.glyphs['j'] = {0, 4, 6, 22, 6, 0, 0, 1, 1};
        t.glyphs[0xE9] = {0, -4, 10, 24, 10, 0, 0, 1, 1};
        t.kerning[(uint64_t('A') << 32) | 'V'] = -3;
        t.hasSolid = true;
        return t;
    }();
    return table;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t flags = input.U8();
    const uint16_t width = input.U16(), height = input.U16();
    uikit::LayoutSettings settings;
    settings.width = width == 0xFFFF ? NAN : float(width);
    settings.height = height == 0xFFFF ? NAN : float(height);
    settings.maxLines = input.U8();
    settings.spacingX = float(int8_t(input.U8()));
    settings.spacingY = float(int8_t(input.U8()));
    settings.overflow = uikit::TextOverflow((flags >> 1) & 3);
    settings.align = uikit::TextAlign(((flags >> 3) & 3) % 3);
    std::vector<char16_t> units(input.RestSize() / 2);
    for (char16_t& unit : units)
        unit = char16_t(input.U16());

    std::vector<uint32_t> codePoints;
    std::vector<int32_t> source;
    uikit::DecodeUtf16(units.data(), units.size(), codePoints, &source);
    if (codePoints.size() != source.size() || codePoints.size() > units.size())
        Fail("code points and their sources disagree");
    for (uint32_t c : codePoints)
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            Fail("a surrogate or an out-of-range code point came out");
    uikit::MarkedText marked;
    uikit::ParseMarkup(codePoints, source, (flags & 1) != 0, marked);
    if (marked.chars.size() > codePoints.size())
        Fail("the markup made characters");
    for (const uikit::MarkedChar& c : marked.chars)
        if (c.link >= int32_t(marked.links.size()) || c.sourceIndex < 0 || size_t(c.sourceIndex) >= units.size())
            Fail("a character with a link or a source outside the text");

    uikit::TextLayout layout;
    uikit::LayoutText(marked, FixedFont(), settings, layout);
    if (!std::isfinite(layout.printedWidth) || !std::isfinite(layout.printedHeight) || !(layout.scale > 0))
        Fail("a printed size or scale that is not finite");
    int32_t line = 0;
    for (const uikit::LaidChar& cell : layout.chars)
    {
        if (cell.charIndex < 0 || size_t(cell.charIndex) >= marked.chars.size())
            Fail("a cell of no character");
        if (cell.line < line || size_t(cell.line) >= layout.lineWidths.size())
            Fail("cells out of line order");
        line = cell.line;
        if (!std::isfinite(cell.x) || !std::isfinite(cell.x0) || !std::isfinite(cell.y0) || !std::isfinite(cell.x1) ||
            !std::isfinite(cell.y1))
            Fail("a cell that is not finite");
        if (cell.hasQuad && (cell.u0 < 0 || cell.u1 > 1 || cell.v0 < 0 || cell.v1 > 1))
            Fail("texture coordinates outside the sheet");
    }
    if (settings.maxLines > 0 && layout.lineWidths.size() > size_t(settings.maxLines))
        Fail("more lines than the limit");
    const size_t lines = layout.lineWidths.size();
    const float expected = lines > 0 ? float(lines - 1) * layout.lineStep + layout.lineHeight : 0.0f;
    if (!(layout.printedHeight >= 0) || std::fabs(layout.printedHeight - expected) > 1e-3f * (1 + expected))
        Fail("the printed height is not the lines' height");
    const float probes[][2] = {{0, 0}, {5, -5}, {layout.printedWidth, -layout.printedHeight}, {-1, -10}, {1e9f, -1e9f}};
    for (const auto& probe : probes)
    {
        const int32_t hit = uikit::FindCharAt(layout, probe[0], probe[1]);
        if (hit < -1 || hit >= int32_t(layout.chars.size()))
            Fail("a hit outside the cells");
    }
    return 0;
}
