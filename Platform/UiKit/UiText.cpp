/*
 * Turns UTF-16 text into positioned glyph quads in steps that feed one another: DecodeUtf16 yields
 * code points and their source indices, ParseMarkup turns tags into per-character colour,
 * decoration and link, and LayoutText places the characters with glyphs from a GlyphTable.
 * LayoutText runs LayoutPass, several times when it shrinks, to fill cells and line widths, then
 * PlaceQuads once to align them. The TextLayout serves as both scratch space and result. Its cells
 * point at glyphs inside the table, so the table must outlive the layout and stay unchanged while
 * those pointers are used. FindCharAt reads the finished cells.
 */
#include "Platform/UiKit/UiText.h"

#include <algorithm>
#include <cmath>

#include "Platform/Vantor/VantorObjects.h"

namespace uikit
{
void DecodeUtf16(const char16_t* units, size_t count, std::vector<uint32_t>& codePoints,
                 std::vector<int32_t>* sourceIndex)
{
    codePoints.clear();
    if (sourceIndex != nullptr)
        sourceIndex->clear();
    // An upper bound, since a unit yields at most one code point.
    codePoints.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t unit = units[i];
        uint32_t codePoint = unit;
        const size_t start = i;
        // The bound on i + 1 comes before the read, so a high surrogate at the end of the text
        // counts as lone. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
        // recorded at the index of D83D.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            codePoint = kReplacementCharacter;
        codePoints.push_back(codePoint);
        if (sourceIndex != nullptr)
            sourceIndex->push_back(int32_t(start));
    }
}

// Find comes here for code points beyond the direct range, and for all of them while the table is
// unsealed and present is empty.
const TextGlyph* GlyphTable::FindSlow(uint32_t codePoint) const
{
    if (!present.empty() && codePoint < kDirectGlyphs)
        return nullptr;
    const auto found = glyphs.find(codePoint);
    return found != glyphs.end() ? &found->second : nullptr;
}

// Copies the low glyphs into the array, so a later change to the glyph or kerning maps needs
// another Seal before look-ups see it. Everything is rebuilt from the maps, so it can be called
// again.
void GlyphTable::Seal()
{
    direct.assign(kDirectGlyphs, TextGlyph());
    present.assign(kDirectGlyphs, 0);
    for (const auto& [codePoint, glyph] : glyphs)
        if (codePoint < kDirectGlyphs)
        {
            direct[codePoint] = glyph;
            present[codePoint] = 1;
        }
    bool allDirect = true;
    kernsFirst.assign(kDirectGlyphs, 0);
    for (const auto& entry : kerning)
    {
        const uint64_t first = entry.first >> 32;
        if (first < kDirectGlyphs)
            kernsFirst[size_t(first)] = 1;
        else
            allDirect = false;
    }
    // A pair starting above the direct range: every look-up goes to the map.
    if (!allDirect)
        kernsFirst.clear();
}

float GlyphTable::Kerning(uint32_t first, uint32_t second) const
{
    if (kerning.empty())
        return 0.0f;
    // A clear flag saves the hash look-up for code points that start no pair. When kernsFirst is
    // empty, or first lies beyond it, the map decides.
    if (first < kernsFirst.size() && kernsFirst[first] == 0)
        return 0.0f;
    const auto found = kerning.find((uint64_t(first) << 32) | second);
    return found != kerning.end() ? found->second : 0.0f;
}

TextColor operator*(const TextColor& a, const TextColor& b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Markup -------------------------------------------------------------------------------------------------

namespace
{
int HexDigit(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// The colour of 6 or 8 hex digits; false when they are not all hex.
bool ParseHexColor(const uint32_t* digits, size_t count, float alpha, TextColor& color)
{
    // The caller must pass a count of 6 or 8. Six digits fill three channels and leave the given
    // alpha in the fourth; eight overwrite it. "80" becomes 128 / 255, about 0.502. The output
    // colour is untouched on failure.
    float channels[4] = {0, 0, 0, alpha};
    for (size_t c = 0; c < count / 2; ++c)
    {
        const int high = HexDigit(digits[c * 2]), low = HexDigit(digits[c * 2 + 1]);
        if (high < 0 || low < 0)
            return false;
        channels[c] = float(high * 16 + low) / 255.0f;
    }
    color = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Compares the whole tag, not a prefix: the end check rejects longer tags, and the length test
// before each read rejects shorter ones. ParseMarkup gets a prefix test for "url=" by passing a
// length of 4.
bool TagIs(const uint32_t* tag, size_t length, const char* name)
{
    size_t i = 0;
    for (; name[i] != '\0'; ++i)
        if (i >= length || tag[i] != uint32_t(uint8_t(name[i])))
            return false;
    return i == length;
}

// UTF-8 of code points (the link of a url tag).
std::string ToUtf8(const uint32_t* codePoints, size_t count)
{
    std::u16string units;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t c = codePoints[i];
        // Splits the code point back into a surrogate pair, because the converter takes UTF-16:
        // 0x1F600 becomes D83D DE00.
        if (c >= 0x10000)
        {
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            units += char16_t(c);
    }
    // The first call has no buffer and supplies the size of the string that the second call fills.
    std::string out(vantor::Utf16ToUtf8(units.data(), int32_t(units.size()), nullptr, 0), '\0');
    vantor::Utf16ToUtf8(units.data(), int32_t(units.size()), out.data(), out.size());
    return out;
}
} // namespace

void ParseMarkup(const std::vector<uint32_t>& codePoints, const std::vector<int32_t>& sourceIndex,
                 bool encoding, MarkedText& out)
{
    out.chars.clear();
    out.links.clear();
    const size_t count = codePoints.size();
    out.chars.reserve(count);
    // Without an index for i, the code point's own position stands in; the two agree as long as no
    // surrogate pair came before.
    auto source = [&](size_t i) { return i < sourceIndex.size() ? sourceIndex[i] : int32_t(i); };
    if (!encoding)
    {
        for (size_t i = 0; i < count; ++i)
        {
            MarkedChar mc;
            mc.codePoint = codePoints[i];
            mc.sourceIndex = source(i);
            out.chars.push_back(mc);
        }
        return;
    }
    // The next ']' after the last '[' seen (count: none); it only moves forward, so that a text of many
    // '[' stays linear.
    size_t nextClose = 0;

    // The top of the stack is the current colour; a push replaces it for the text that follows
    // rather than multiplying with it.
    std::vector<TextColor> colors;
    // Counters rather than flags, so [u][u]x[/u]y still underlines y. Bold and italic are counted
    // just to tell whether a closing tag has something to close; otherwise it stays as text.
    int underline = 0, strike = 0, bold = 0, italic = 0;
    int32_t link = -1;
    for (size_t i = 0; i < count; ++i)
    {
        // A position still ahead of i is reused, and count means that no ']' is left, so neither
        // case scans again. In "[a[b]" both '[' share the ']' at 4: "a[b" is no tag, so the first
        // '[' stays as text, and the second then opens bold.
        if (codePoints[i] == '[' && nextClose <= i)
            for (nextClose = i + 1; nextClose < count && codePoints[nextClose] != ']';)
                ++nextClose;
        if (codePoints[i] == '[' && nextClose < count)
        {
            const size_t close = nextClose;
            const uint32_t* tag = codePoints.data() + i + 1;
            const size_t length = close - i - 1;
            bool taken = true;
            TextColor color;
            // A six-digit colour inherits the alpha of the colour it is pushed over:
            // [FF000080][00FF00] gives green at alpha 128 / 255.
            const float alpha = colors.empty() ? 1.0f : colors.back().a;
            if ((length == 6 || length == 8) && ParseHexColor(tag, length, alpha, color))
                colors.push_back(color);
            else if (TagIs(tag, length, "-") && !colors.empty())
                colors.pop_back();
            else if (TagIs(tag, length, "u"))
                ++underline;
            else if (TagIs(tag, length, "/u") && underline > 0)
                --underline;
            else if (TagIs(tag, length, "s"))
                ++strike;
            else if (TagIs(tag, length, "/s") && strike > 0)
                --strike;
            else if (TagIs(tag, length, "b"))
                ++bold;
            else if (TagIs(tag, length, "/b") && bold > 0)
                --bold;
            else if (TagIs(tag, length, "i"))
                ++italic;
            else if (TagIs(tag, length, "/i") && italic > 0)
                --italic;
            else if (TagIs(tag, length, "/url") && link >= 0)
                link = -1;
            else if (length > 4 && TagIs(tag, 4, "url=") && link < 0)
            {
                // Taken before the push, so it is the index of the new entry. Links do not nest: a
                // url tag inside an open link stays as text, as does one with an empty link.
                link = int32_t(out.links.size());
                out.links.push_back(ToUtf8(tag + 4, length - 4));
            }
            else
                taken = false;
            if (taken)
            {
                // The loop's increment then steps past the ']'.
                i = close;
                continue;
            }
        }
        // For a tag that was not taken, just the '[' is emitted here; the characters after it go
        // through the loop as usual.
        MarkedChar& mc = out.chars.emplace_back();
        mc.codePoint = codePoints[i];
        mc.sourceIndex = source(i);
        if (!colors.empty())
            mc.color = colors.back();
        mc.underline = underline > 0;
        mc.strike = strike > 0;
        mc.link = link;
    }
}

// Layout -------------------------------------------------------------------------------------------------

float LinesHeight(int32_t lines, float lineHeight, float spacingY)
{
    // Three lines of 20 with a spacing of 4 take 3 x 24 - 4 = 68; no lines take 0 rather than
    // -spacingY.
    return lines > 0 ? float(lines) * (lineHeight + spacingY) - spacingY : 0.0f;
}

namespace
{
// The scale and limits of one layout attempt. The defaults set no limit, so LayoutText fills in
// just what the overflow mode calls for.
struct Pass
{
    float scale = 1;
    float wrapWidth = INFINITY;
    bool wrap = false;
    int32_t lineLimit = 0; // 0: none
    float heightLimit = INFINITY;
};

// The characters a line may break at. They get a cell but no quad, and do not count toward a
// line's width when they trail it.
bool IsSpace(uint32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Cells and line widths at the pass's scale; the number of lines the whole text needs (limits stop it
// early, and then it is the count kept plus one).
int32_t LayoutPass(const MarkedText& text, const GlyphTable& table, const LayoutSettings& settings, const Pass& pass,
                   TextLayout& layout, bool recordMissing)
{
    // The missing list is not cleared here; LayoutText empties it once before its passes.
    layout.chars.clear();
    layout.lineWidths.clear();
    const float scale = pass.scale;
    const float lineHeight = std::max(1.0f, std::isfinite(table.lineHeight) ? table.lineHeight : 1.0f) * scale;
    // Lines may overlap, but each starts at least a unit below the one before.
    const float spacingY = std::max(std::isfinite(settings.spacingY) ? settings.spacingY : 0.0f, 1.0f - lineHeight);
    // The setting's spacing is already in units, while the table's is in font pixels and so is
    // scaled.
    const float spacingX = (std::isfinite(settings.spacingX) ? settings.spacingX : 0.0f) +
                           (std::isfinite(table.spacing) ? table.spacing : 0.0f) * scale;
    layout.scale = scale;
    layout.lineHeight = lineHeight;
    // With a line height of 16 and a spacing of -20, the spacing is held at -15 and the step is 1.
    // FindCharAt divides by this step, so it has to stay positive.
    layout.lineStep = lineHeight + spacingY;
    layout.baseline = (std::isfinite(table.baseline) ? table.baseline : 0.0f) * scale;

    // Stands in for characters without a glyph; if the table lacks it too, those characters get no
    // cell at all.
    const TextGlyph* question = table.Find('?');
    int32_t line = 0;
    size_t lineStart = 0;     // first cell of the line
    size_t lastSpace = SIZE_MAX; // cell index of the line's last space
    float pen = 0;
    uint32_t previous = 0;
    bool lineOpen = false;
    auto fits = [&](int32_t index)
    {
        if (pass.lineLimit > 0 && index >= pass.lineLimit)
            return false;
        // Tests the bottom edge of the line. With height 20, step 24 and a limit of 70, index 2
        // ends at 68 and fits, while index 3 ends at 92 and does not. The small tolerance absorbs
        // float rounding.
        return float(index) * layout.lineStep + lineHeight <= pass.heightLimit + 1e-3f;
    };
    auto closeLineAt = [&](size_t end)
    {
        float width = 0;
        // Takes the right edge of visible cells only, so trailing spaces and the spacing after the
        // last glyph do not push centred or right-aligned lines off.
        for (size_t c = lineStart; c < end; ++c)
            if (!IsSpace(text.chars[size_t(layout.chars[c].charIndex)].codePoint))
                width = std::max(width, layout.chars[c].x + layout.chars[c].advance);
        layout.lineWidths.push_back(width);
    };
    auto closeLine = [&]() { closeLineAt(layout.chars.size()); };
    // Records the finished line before testing the next one. On false, line already equals the
    // number of lines kept, which is why callers return line + 1.
    auto newLine = [&]() -> bool
    {
        closeLine();
        ++line;
        lineStart = layout.chars.size();
        lastSpace = SIZE_MAX;
        pen = 0;
        previous = 0;
        return fits(line);
    };
    if (!fits(0))
        return 1;
    for (size_t i = 0; i < text.chars.size(); ++i)
    {
        const uint32_t c = text.chars[i].codePoint;
        lineOpen = true;
        if (c == '\n')
        {
            if (!newLine())
                return line + 1;
            continue;
        }
        // Skipped, so "\r\n" makes a single line break.
        if (c == '\r')
            continue;
        const TextGlyph* glyph = table.Find(c);
        if (glyph == nullptr)
        {
            if (recordMissing && std::find(layout.missing.begin(), layout.missing.end(), c) == layout.missing.end())
                layout.missing.push_back(c);
            glyph = question;
            if (glyph == nullptr)
                continue;
        }
        float advance = std::isfinite(glyph->advance) ? std::max(0.0f, glyph->advance) : 0.0f;
        advance = advance * scale;
        // Kerning goes in before the wrap test, so the test sees the final position. A previous of
        // 0 marks the start of a line, where no pair applies.
        if (previous != 0)
            pen += table.Kerning(previous, c) * scale;
        // A line with no cell yet never wraps, so a glyph wider than the label still gets placed
        // instead of leaving empty lines.
        if (pass.wrap && layout.chars.size() > lineStart && pen + advance > pass.wrapWidth + 1e-3f)
        {
            if (IsSpace(c))
            {
                // The space that would overflow ends the line and is dropped.
                if (!newLine())
                    return line + 1;
                continue;
            }
            // A space in the line's first cell is no break point, since breaking there would leave
            // an empty line; the word is then split at this character.
            if (lastSpace != SIZE_MAX && lastSpace > lineStart)
            {
                // The word after the last space moves to the next line; the space is dropped.
                const size_t first = lastSpace;
                closeLineAt(lastSpace);
                // Erasing the space moves the word's first cell down to index first. The old line
                // is closed beforehand, while its cells are still in place and the word is not
                // counted.
                layout.chars.erase(layout.chars.begin() + long(lastSpace));
                ++line;
                if (!fits(line))
                {
                    // The moved word belongs to a line that does not fit, so its cells are dropped
                    // as well.
                    layout.chars.resize(first);
                    return line + 1;
                }
                lineStart = first;
                lastSpace = SIZE_MAX;
                const bool moved = first < layout.chars.size();
                // Brings the word to the left edge: with its first cell at x 30 and the pen at 52,
                // the shift is 30 and the pen goes to 22. If the space was the last cell, nothing
                // moves and the current character starts the line at 0.
                const float shift = moved ? layout.chars[first].x : 0.0f;
                for (size_t m = first; m < layout.chars.size(); ++m)
                {
                    layout.chars[m].x -= shift;
                    layout.chars[m].line = line;
                }
                pen = moved ? pen - shift : 0.0f;
                previous = moved ? text.chars[size_t(layout.chars.back().charIndex)].codePoint : 0;
                // A moved word that still leaves no room breaks at this character.
                if (layout.chars.size() > lineStart && pen + advance > pass.wrapWidth + 1e-3f && !newLine())
                    return line + 1;
            }
            else if (!newLine())
                return line + 1;
        }
        // The index that the cell appended next will get.
        if (IsSpace(c))
            lastSpace = layout.chars.size();
        LaidChar& cell = layout.chars.emplace_back();
        cell.glyph = glyph;
        cell.charIndex = int32_t(i);
        cell.line = line;
        cell.x = pen;
        cell.advance = advance;
        // Zero, negative or NaN sizes fail these comparisons, so such a glyph keeps its advance
        // but draws nothing.
        if (glyph->width > 0 && glyph->height > 0 && !IsSpace(c))
        {
            cell.hasQuad = true;
            cell.u0 = glyph->u0;
            cell.v0 = glyph->v0;
            cell.u1 = glyph->u1;
            cell.v1 = glyph->v1;
            cell.rotated = glyph->rotated;
        }
        pen += advance + spacingX;
        previous = c;
    }
    // A text ending in '\n' gets an empty last line, so "a\n" counts as two; an empty text has
    // none.
    if (lineOpen || !layout.chars.empty())
        closeLine();
    return int32_t(layout.lineWidths.size());
}

// The height of that many lines at the layout's line height and step.
float PrintedHeight(const TextLayout& layout, int32_t lines)
{
    return lines > 0 ? float(lines - 1) * layout.lineStep + layout.lineHeight : 0.0f;
}

// Quads from the cells: glyph boxes placed at each line's top and the alignment offset.
void PlaceQuads(const LayoutSettings& settings, float alignWidth, TextLayout& layout)
{
    std::vector<float> offsets(layout.lineWidths.size(), 0.0f);
    for (size_t l = 0; l < offsets.size(); ++l)
    {
        const float free = alignWidth - layout.lineWidths[l];
        // Rounded down to a whole unit: 15 units of free space shift the line by 7. A line wider
        // than the label gives a negative offset and sticks out on both sides.
        if (settings.align == TextAlign::Center)
            offsets[l] = std::floor(free * 0.5f);
        else if (settings.align == TextAlign::Right)
            offsets[l] = free;
    }
    for (LaidChar& cell : layout.chars)
    {
        // Cells without a quad move too, because FindCharAt uses their x. The offset is added in
        // place, so this must run just once per layout.
        cell.x += offsets[size_t(cell.line)];
        if (!cell.hasQuad)
            continue;
        const TextGlyph* glyph = cell.glyph;
        const float top = -float(cell.line) * layout.lineStep;
        const float s = layout.scale;
        cell.x0 = cell.x + (std::isfinite(glyph->offsetX) ? glyph->offsetX : 0.0f) * s;
        cell.y1 = top - (std::isfinite(glyph->offsetY) ? glyph->offsetY : 0.0f) * s;
        cell.x1 = cell.x0 + glyph->width * s;
        cell.y0 = cell.y1 - glyph->height * s;
    }
}
} // namespace

void LayoutText(const MarkedText& text, const GlyphTable& table, const LayoutSettings& settings, TextLayout& layout)
{
    layout.chars.clear();
    layout.lineWidths.clear();
    layout.missing.clear();
    // Falls back to 1 because the scale divides by it.
    const float tableSize = std::isfinite(table.size) && table.size > 0 ? table.size : 1.0f;
    const float asked = std::isfinite(settings.fontSize) && settings.fontSize > 0 ? settings.fontSize : tableSize;
    const float width = std::isfinite(settings.width) && settings.width > 0 ? settings.width : 0.0f;
    const float height = std::isfinite(settings.height) && settings.height > 0 ? settings.height : 0.0f;

    Pass pass;
    pass.scale = asked / tableSize;
    pass.wrap = settings.overflow != TextOverflow::ResizeFreely;
    pass.wrapWidth = width;
    pass.lineLimit = settings.maxLines > 0 ? settings.maxLines : 0;
    if (settings.overflow == TextOverflow::ClampContent)
        pass.heightLimit = height;

    if (settings.overflow == TextOverflow::ShrinkContent)
    {
        // The largest whole pixel size (not below 1) at which every line fits the height and the line limit.
        Pass probe = pass;
        // The probe lays out every line, so the count compared with the limit below is the full
        // one.
        probe.lineLimit = 0;
        auto fitsAt = [&](float size)
        {
            probe.scale = size / tableSize;
            const int32_t lines = LayoutPass(text, table, settings, probe, layout, false);
            return PrintedHeight(layout, lines) <= height + 1e-3f &&
                   (pass.lineLimit == 0 || lines <= pass.lineLimit);
        };
        // The asked size, which may be fractional, is tried first; whole sizes are searched only
        // when it fails.
        if (!fitsAt(asked))
        {
            // A binary search, resting on smaller sizes fitting whenever a larger one does. If 20
            // is asked and 13 is the largest that fits, it tries 10, 15, 12, 13 and 14. When even
            // 1 is too big, best stays 1 and the text overflows the height.
            int32_t low = 1, high = int32_t(std::ceil(asked)) - 1;
            int32_t best = 1;
            while (low <= high)
            {
                const int32_t middle = low + (high - low) / 2;
                if (fitsAt(float(middle)))
                {
                    best = middle;
                    low = middle + 1;
                }
                else
                    high = middle - 1;
            }
            pass.scale = float(best) / tableSize;
        }
    }
    // Needed even after a successful probe: the layout holds whatever the last probe left, the
    // line limit was off, and missing characters are recorded only here.
    LayoutPass(text, table, settings, pass, layout, true);
    float printed = 0;
    for (float w : layout.lineWidths)
        printed = std::max(printed, w);
    layout.printedWidth = printed;
    layout.printedHeight = PrintedHeight(layout, int32_t(layout.lineWidths.size()));
    // ResizeFreely ignores the label's width, so its lines align within the widest of them.
    const float alignWidth = settings.overflow == TextOverflow::ResizeFreely ? printed : width;
    PlaceQuads(settings, alignWidth, layout);
}

int32_t FindCharAt(const TextLayout& layout, float x, float y)
{
    // The negated comparison also turns away a NaN step.
    if (!(layout.lineStep > 0) || layout.chars.empty() || !std::isfinite(x) || !std::isfinite(y) || y > 0)
        return -1;
    const float down = -y;
    const int32_t line = int32_t(std::floor(down / layout.lineStep));
    if (down - float(line) * layout.lineStep > layout.lineHeight)
        return -1; // in the spacing between two lines
    // The binary search needs cells ordered by line, which LayoutPass ensures by appending them
    // line by line. An empty line, or one past the end, leaves the loop below without a cell and
    // gives -1.
    const auto first = std::lower_bound(layout.chars.begin(), layout.chars.end(), line,
                                        [](const LaidChar& cell, int32_t l) { return cell.line < l; });
    int32_t best = -1;
    float bestDistance = INFINITY;
    for (auto at = first; at != layout.chars.end() && at->line == line; ++at)
    {
        // Zero inside the cell, otherwise the gap to its nearer edge. No distance is too far: a
        // point well right of a line still gives its last character. Ties keep the earlier cell.
        const float distance = x < at->x ? at->x - x : x >= at->x + at->advance ? x - (at->x + at->advance) : 0.0f;
        if (distance < bestDistance)
        {
            bestDistance = distance;
            // An index into the layout's cells; the cell's charIndex leads on to the marked text,
            // which can hold characters without a cell.
            best = int32_t(at - layout.chars.begin());
        }
    }
    return best;
}
} // namespace uikit
