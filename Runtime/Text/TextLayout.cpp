/*
 * Lays a UTF-16 text out as one vertex quad per character slot, plus a cursor position, an advance
 * and a line height per slot and lists of line starts and heights. Prepare parses the tags,
 * requests the glyphs and sizes the arrays; Layout then walks the text once, applying tags at each
 * index and passing the character to the tab, space, newline or glyph handler. The handlers share
 * one pen whose y grows downwards, and they place quads first and move them when a line ends or
 * wraps. Quad i belongs to character i, so characters that draw nothing still write a zero-sized
 * quad.
 */
#include "Runtime/Text/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Text/Font.h"

namespace
{
// float → int, truncating like a C cast but saturating; not a number gives 0.
int32_t TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31; converting anything larger to int would be
    // undefined, so the limits are tested before the cast.
    if (value >= 2147483520.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return int32_t(value);
}

int32_t FloorToInt(float value)
{
    return TruncateToInt(std::floor(value));
}

// Kerning pairs compare each code by its low 8 bits taken as a signed byte.
bool KerningLess(uint16_t firstA, uint16_t secondA, uint16_t firstB, uint16_t secondB)
{
    // Code 0xE9 counts as -23 and so sorts before 'A' (65), while 0x0141 compares equal to 'A'.
    // The table has to be sorted by this same order for the binary search to work.
    const int8_t fa = int8_t(firstA & 0xFF), fb = int8_t(firstB & 0xFF);
    if (fa != fb)
        return fa < fb;
    return int8_t(secondA & 0xFF) < int8_t(secondB & 0xFF);
}

bool FindKerning(const std::vector<FontKerningEntry>& table, uint16_t first, uint16_t second, float& value)
{
    // The searched value 0 is a dummy: the comparison takes the pair from the captured first and
    // second.
    auto at = std::lower_bound(table.begin(), table.end(), 0,
                               [&](const FontKerningEntry& entry, int)
                               { return KerningLess(entry.first.first, entry.first.second, first, second); });
    // The lower bound is only the first entry not below the pair, so the reverse comparison is
    // needed to prove equality. On a miss value is left untouched.
    if (at == table.end() || KerningLess(first, second, at->first.first, at->first.second))
        return false;
    value = at->second;
    return true;
}
} // namespace

TextLayout::TextLayout(const UTF16String& text, Font& font, ColorRGBA32 color, int32_t size, Vector2f maxSize,
                       bool richText, int32_t style, float sizeScale, float lineSpacing, float scale,
                       int32_t alignment, int32_t tabSize, bool pixelCorrect, bool allowOverflow,
                       DynamicArray<UIVertex>& vertices)
    : m_Vertices(vertices), m_Font(font), m_SizeScale(sizeScale), m_Text(text), m_Alignment(alignment),
      m_MaxWidth(maxSize.x), m_MaxHeight(maxSize.y), m_RichText(richText), m_PixelCorrect(pixelCorrect),
      m_Style(style), m_TabSize(tabSize), m_LineSpacing(lineSpacing), m_Scale(scale), m_AllowOverflow(allowOverflow)
{
    // Size 0 takes the font's own size. Adding a half absorbs the rounding error of scale: size 20
    // with scale 13/20 gives about 13.5 and ends at 13, the size the best-fit search asked for.
    m_PixelSize = FloorToInt(float(size != 0 ? size : font.m_FontSize) * scale + 0.5f);
    // The untagged format is the bottom of the stack; later code reads m_Formats.back() without
    // testing for an empty stack.
    TextFormat bottom;
    bottom.style = style;
    bottom.color = color;
    bottom.size = m_PixelSize;
    m_Formats.push_back(bottom);
}

float TextLayout::Snap(float value) const
{
    // Halves go up for negative values too: 2.5 becomes 3 and -2.5 becomes -2.
    return m_PixelCorrect ? std::floor(value + 0.5f) : value;
}

bool TextLayout::FitsHeight(float height) const
{
    // Written so that a maximum height that is not a number fits nothing.
    return height <= m_MaxHeight;
}

float TextLayout::LineHeightForSize(int32_t size)
{
    // Sizes change only at tags: the last answer is kept.
    if (size != m_LineHeightSize || !m_HasLineHeight)
    {
        // The flag covers the first call, when the remembered size could equal the asked one
        // before any height was computed.
        m_LineHeightSize = size;
        m_LineHeightOfSize = Snap(m_Font.GetLineSpacing(size) * m_LineSpacing);
        m_HasLineHeight = true;
    }
    return m_LineHeightOfSize;
}

bool TextLayout::Prepare()
{
    // 1, 2, 3. Tags, their sizes and materials.
    if (m_RichText)
        ParseFormatTags(m_Text, m_Tags);
    m_MaterialCount = 1;
    int32_t leastTagSize = INT_MAX;
    for (FormatTag& tag : m_Tags)
    {
        if (tag.kind & kFormatTagSize)
        {
            // A size written in a tag follows both the scale factor and the scale of this pass, so
            // tagged text shrinks along with the rest during best fit. The result is truncated,
            // not rounded: 25 at factors 1 and 0.5 gives 12.
            tag.format.size = tag.format.size != 0 ? TruncateToInt(float(tag.format.size) * m_SizeScale * m_Scale)
                                                   : TruncateToInt(float(m_PixelSize) * m_SizeScale);
            if (!tag.IsClosing())
                leastTagSize = std::min(leastTagSize, tag.format.size);
        }
        if ((tag.kind & (kFormatTagMaterial | kFormatTagImage)) != 0 && !tag.IsClosing())
        {
            // The unsigned comparison also catches negative materials, since -1 becomes the
            // largest 32-bit value.
            if (uint32_t(tag.format.material) >= uint32_t(kMaxTextMaterials))
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", kMaxTextMaterials));
                tag.format.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, tag.format.material + 1);
        }
    }
    // The smallest size in play sets the base line height, the least height a line starts with.
    // Base size 20 with tags of 12 and 30 gives 12; larger characters raise their line while it is
    // laid out.
    const int32_t minimumSize = std::min(m_PixelSize, leastTagSize);

    // 4. Glyphs.
    const uint16_t space = ' ';
    // The space is requested separately because the tab width is measured from it even when the
    // text contains none.
    m_Font.RequestCharactersInTexture(&space, 1, m_PixelSize, m_Style);
    m_Font.RequestCharactersInTexture(m_Text.text, TextUnits(), m_PixelSize, m_Style, m_Tags);

    // 5, 6. Tab width and the base line height.
    float spaceAdvance = m_Font.GetCharacterWidth(' ', m_PixelSize, m_Style);
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    m_TabWidth = TruncateToInt(spaceAdvance * float(m_TabSize));
    m_BaseLineHeight = Snap(m_Font.GetLineSpacing(minimumSize) * m_LineSpacing);
    m_CurrentLineHeight = m_BaseLineHeight;
    m_PenX = m_PenY = m_PenZ = 0.0f;

    // 7. Arrays, sized once.
    const int32_t length = TextUnits();
    // Quad indices are 16 bits wide, so four vertices per character plus four for the end slot
    // must stay below 65536. 16382 characters need 65532 and are laid out whole; longer texts take
    // the fixed limit.
    m_CharacterCount = int64_t(length) * 4 + 4 < 65536 ? length : kMaxLaidOutCharacters;
    // The extra slot belongs to the end of the text, which Layout handles as a closing newline.
    const size_t slots = size_t(m_CharacterCount) + 1;
    m_CursorPositions.resize(slots);
    m_Advances.resize(slots);
    m_CharacterHeights.resize(slots);
    std::fill(m_CharacterHeights.begin(), m_CharacterHeights.end(), 0.0f);
    // Populate passes in a default quad per UTF-8 byte plus one. UTF-16 never needs more units
    // than that, so for a text laid out whole no slots are added here and the default normals and
    // tangents survive.
    m_Vertices.resize(slots * 4);
    m_WriteVertex = 0;
    // Most text has one material: its list is made once.
    m_Indices[0].reserve(size_t(m_CharacterCount) * 6);
    m_Prepared = true;

    // 8.
    m_Fits = FitsHeight(m_BaseLineHeight);
    // A rectangle lower than one base line already fails here, and Populate then skips Layout for
    // that pass.
    return m_Fits;
}

// Keeps the quad number equal to the character index. No indices are added, so nothing is drawn
// for it.
void TextLayout::WriteZeroQuad(const Vector3f& at)
{
    UIVertex* v = m_Vertices.data() + m_WriteVertex;
    for (int k = 0; k < 4; ++k)
        v[k].position = at;
    m_WriteVertex += 4;
}

// Appends the triangles (1, 2, 0) and (2, 3, 0) of a quad: firstVertex 4 gives 5, 6, 4, 6, 7, 4.
// The cast to 16 bits relies on the character limit set in Prepare.
void TextLayout::AddQuadIndices(int32_t material, int32_t firstVertex)
{
    DynamicArray<uint16_t>& list = m_Indices[std::clamp(material, 0, kMaxTextMaterials - 1)];
    const uint16_t b = uint16_t(firstVertex);
    const size_t at = list.size();
    // Doubling the capacity keeps repeated appends cheap for the materials whose list was not
    // reserved in Prepare.
    if (at + 6 > list.capacity())
        list.reserve(std::max<size_t>(at + 6, 2 * list.capacity()));
    list.resize(at + 6);
    uint16_t* quad = list.data() + at;
    quad[0] = uint16_t(b + 1);
    quad[1] = uint16_t(b + 2);
    quad[2] = b;
    quad[3] = uint16_t(b + 2);
    quad[4] = uint16_t(b + 3);
    quad[5] = b;
}

// Both ends are included, and first is read even when last lies before it, so first must be a
// valid slot.
float TextLayout::MaxHeight(int32_t first, int32_t last) const
{
    float height = m_CharacterHeights[size_t(first)];
    for (int32_t i = first + 1; i <= last; ++i)
        height = std::max(height, m_CharacterHeights[size_t(i)]);
    return height;
}

// Moves cursors and quads of an inclusive range; a last before first moves nothing, which callers
// use for empty ranges.
void TextLayout::Shift(int32_t first, int32_t last, float dx, float dy)
{
    const int32_t written = int32_t(m_WriteVertex / 4);
    for (int32_t i = first; i <= last; ++i)
    {
        m_CursorPositions[size_t(i)].x += dx;
        m_CursorPositions[size_t(i)].y += dy;
        // Slots without a written quad move their cursor only.
        if (i >= written)
            continue;
        for (int k = 0; k < 4; ++k)
        {
            m_Vertices[size_t(i) * 4 + size_t(k)].position.x += dx;
            m_Vertices[size_t(i) * 4 + size_t(k)].position.y += dy;
        }
    }
}

void TextLayout::Align(int32_t first, int32_t last, float width)
{
    float dx = 0.0f;
    if (m_Alignment == 1)
        dx = Snap(-width * 0.5f);
    else if (m_Alignment == 2)
        dx = -width;
    else
        return;
    Shift(first, last, dx, 0.0f);
}

// Gives how far down a finished line moves so that its baseline suits its final height, which is
// unknown while its characters are being placed.
float TextLayout::BaselineOffset(float lineHeight) const
{
    float d = 0.0f;
    if (m_Font.IsDynamic())
    {
        if (m_Font.m_FontSize == 0 || m_Font.m_LineSpacing == 0.0f)
            return 0.0f;
        const float l = m_LineSpacing > 0.0f ? lineHeight / m_LineSpacing : lineHeight;
        const float fontSize = float(m_Font.m_FontSize);
        d = Snap(m_Font.m_Ascent * ((fontSize * l / m_Font.m_LineSpacing) / fontSize - 1.0f));
    }
    else
        d = lineHeight - m_BaseLineHeight;
    return std::isfinite(d) ? d : 0.0f;
}

// Consumes the tags that begin at the current index, including ones directly behind each other,
// and leaves m_CurrentIndex at the first character after them.
void TextLayout::ApplyTagsAtCurrentIndex()
{
    while (m_NextTag < m_Tags.size() && m_Tags[m_NextTag].start <= m_CurrentIndex)
    {
        const FormatTag& tag = m_Tags[m_NextTag];
        const int32_t first = m_CurrentIndex;
        // The sum is taken in 64 bits so that a long tag cannot overflow it.
        const int64_t end = int64_t(m_CurrentIndex) + tag.length;
        if (end > m_CharacterCount)
        {
            // The tag runs past what is laid out: the layout ends at the end of the text.
            m_CurrentIndex = m_CharacterCount;
            m_CharacterHeights[size_t(m_CurrentIndex)] = m_CurrentLineHeight;
            m_NextTag = m_Tags.size();
            return;
        }
        m_CurrentIndex = int32_t(end);
        for (int32_t i = first; i < m_CurrentIndex; ++i)
        {
            m_CursorPositions[size_t(i)] = Vector2f(m_PenX, m_PenY);
            m_Advances[size_t(i)] = 0.0f;
            WriteZeroQuad(Vector3f(m_PenX, m_PenY, m_PenZ));
            m_CharacterHeights[size_t(i)] = m_CurrentLineHeight;
        }
        ApplyFormatTag(m_Formats, tag);
        // The image reuses the quad of the tag's last character, so a tag of length 0 has no quad
        // to offer and is left out.
        if ((tag.kind & kFormatTagImage) != 0 && !tag.IsClosing() && m_CurrentIndex > first)
        {
            // The image takes the place of the tag's last zero-sized quad.
            const TextFormat& top = m_Formats.back();
            const int32_t fontSize = m_Font.m_FontSize;
            const float ascent = m_Font.m_Ascent;
            // The image is as high as the ascent at the current size: ascent 16 in a font of size
            // 20 gives 32 at size 40. Its width follows from the aspect ratio, and a ratio that is
            // not finite, as with image height 0, gives width 0.
            const float h = fontSize == 0 ? ascent
                                          : ascent * float(top.size != 0 ? top.size : fontSize) / float(fontSize);
            const float ratio = tag.format.imageWidth / tag.format.imageHeight;
            const float w = std::isfinite(ratio) && std::isfinite(h) ? h * ratio : 0.0f;
            const float rx = tag.format.imageX, ry = tag.format.imageY;
            const float rw = tag.format.imageWidth, rh = tag.format.imageHeight;
            const int32_t firstVertex = 4 * (m_CurrentIndex - 1);
            UIVertex* v = m_Vertices.data() + firstVertex;
            v[0].position = Vector3f(m_PenX, m_PenY + ascent - h, m_PenZ);
            v[0].uv0 = Vector2f(rx, ry + rh);
            v[1].position = Vector3f(m_PenX + w, m_PenY + ascent - h, m_PenZ);
            v[1].uv0 = Vector2f(rx + rw, ry + rh);
            v[2].position = Vector3f(m_PenX + w, m_PenY + ascent, m_PenZ);
            v[2].uv0 = Vector2f(rx + rw, ry);
            v[3].position = Vector3f(m_PenX, m_PenY + ascent, m_PenZ);
            v[3].uv0 = Vector2f(rx, ry);
            for (int k = 0; k < 4; ++k)
                v[k].color = top.color;
            m_PenX += Snap(w);
            m_LineWidth = m_PenX;
            if (std::isfinite(h))
                m_CurrentLineHeight = std::max(m_CurrentLineHeight, h);
            AddQuadIndices(top.material, firstVertex);
        }
        ++m_NextTag;
    }
    // Recorded after the tags so that the slot has the height of the format its character is drawn
    // with. Wrapping later rebuilds line heights from these slots.
    m_CharacterHeights[size_t(m_CurrentIndex)] = LineHeightForSize(m_Formats.back().size);
}

bool TextLayout::Layout()
{
    if (!m_Prepared)
        Prepare();
    m_CurrentIndex = 0;
    for (;;)
    {
        ApplyTagsAtCurrentIndex();
        const int32_t index = m_CurrentIndex;
        // The end of the text reads as a newline. This closes the last line through the same path
        // as the others, and an empty text still yields one line.
        const uint16_t c = index < m_CharacterCount ? m_Text.text[index] : uint16_t(10);
        m_CursorPositions[size_t(index)] = Vector2f(m_PenX, m_PenY);
        if (c == 9)
        {
            if (!AddTab(index))
                return false;
        }
        else if (c == 32)
            AddSpace(index);
        else if (c == 10)
        {
            if (!NewLine(index))
            {
                // A missing next line matters only if text follows. In a height of 50 with lines
                // of 20, a second line ends at 40 and a third would need 60; that is still a fit
                // when the second line is the last.
                m_Fits = m_Fits && index == m_CharacterCount;
                if (!m_AllowOverflow)
                    return m_Fits;
            }
        }
        else if (!AddCharacter(index, c))
            return false;
        m_CurrentIndex = index + 1;
        if (index >= m_CharacterCount)
            break;
    }
    return m_Fits;
}

// Places the glyph at the pen before testing the width. If it runs over, the current word, this
// glyph included, is moved to a new line, or the layout stops when that line has no room and
// overflow is not allowed.
bool TextLayout::AddCharacter(int32_t index, uint16_t c)
{
    const TextFormat& top = m_Formats.back();
    Rectf vert, uv;
    bool flipped = false;
    float a = 0.0f;
    m_Font.GetCharacterLayoutInfo(c, top.size, top.style, vert, uv, flipped, a);
    if (m_PixelCorrect)
    {
        a = Snap(a);
        vert = Rectf{Snap(vert.x), Snap(vert.y), Snap(vert.width), Snap(vert.height)};
    }
    m_Advances[size_t(index)] = a;

    float kerning = 0.0f;
    if (!m_Font.m_KerningValues.empty() && m_PreviousCharacter != -1 &&
        FindKerning(m_Font.m_KerningValues, uint16_t(m_PreviousCharacter), c, kerning))
    {
        // Kerning values are in units of the font's own size: -2 in a font of size 20 becomes -4
        // at pixel size 40. A zero size on either side leaves the value unscaled.
        if (m_PixelSize != 0 && m_Font.m_FontSize != 0)
            kerning = kerning * float(m_PixelSize) / float(m_Font.m_FontSize);
        m_PenX += Snap(kerning);
    }

    UIVertex* v = m_Vertices.data() + m_WriteVertex;
    const float left = vert.x + m_PenX, right = vert.x + vert.width + m_PenX;
    const float top_ = m_PenY - vert.y, bottom = m_PenY - vert.y - vert.height;
    v[0].position = Vector3f(left, top_, m_PenZ);
    v[1].position = Vector3f(right, top_, m_PenZ);
    v[2].position = Vector3f(right, bottom, m_PenZ);
    v[3].position = Vector3f(left, bottom, m_PenZ);
    v[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    v[3].uv0 = Vector2f(uv.x, uv.y);
    // Corners 1 and 3 have the same uv either way; a flipped glyph swaps those of 0 and 2, which
    // exchanges the texture's axes across the quad.
    v[0].uv0 = flipped ? Vector2f(uv.x + uv.width, uv.y) : Vector2f(uv.x, uv.y + uv.height);
    v[2].uv0 = flipped ? Vector2f(uv.x, uv.y + uv.height) : Vector2f(uv.x + uv.width, uv.y);
    for (int k = 0; k < 4; ++k)
        v[k].color = top.color;
    m_WriteVertex += 4;
    const int32_t material = std::clamp(top.material, 0, kMaxTextMaterials - 1);
    AddQuadIndices(material, 4 * index);

    m_CurrentLineHeight = std::max(m_CurrentLineHeight, m_CharacterHeights[size_t(index)]);

    // A maximum width of 0 or below turns wrapping off. Example: in a width of 100 with the pen at
    // 95 and an advance of 10, a word that began at 60 moves left by 60, and the pen goes on from
    // 35.
    if (m_MaxWidth > 0.0f && m_PenX + a > m_MaxWidth)
    {
        if (m_WordStart == m_LineStart)
        {
            // No break point on this line: the break goes before this character.
            m_WordStart = index;
            m_WordWidth = 0.0f;
            m_WordStartX = m_PenX;
            m_LineWidthAtBreak = m_PenX;
        }
        float h1 = m_CharacterHeights[size_t(m_LineStart)];
        if (m_WordStart - 1 >= m_LineStart)
            h1 = std::max(h1, MaxHeight(m_LineStart, m_WordStart - 1));
        // From here m_CurrentLineHeight describes the new line, which starts with the characters
        // of the moved word; h1 holds the height of the finished one.
        m_CurrentLineHeight = std::max(m_BaseLineHeight, MaxHeight(m_WordStart, index));
        bool stop = false;
        if (!FitsHeight(h1 + m_PenY + m_CurrentLineHeight))
        {
            m_Fits = false;
            if (!m_AllowOverflow)
            {
                stop = true;
                if (index - 1 >= m_WordStart)
                    h1 = std::max(h1, MaxHeight(m_WordStart, index - 1));
            }
        }
        // The moved word is left out because it gets the offset of its own line when that line
        // ends. When stopping, the word stays on this line and moves with it.
        const float d = BaselineOffset(h1);
        if (d != 0.0f)
            Shift(m_LineStart, stop ? index - 1 : m_WordStart - 1, 0.0f, d);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(h1);
        if (stop)
        {
            // This character's quad and indices go: nothing refers past the written vertices.
            m_WriteVertex -= 4;
            // This works because AddQuadIndices appended the glyph's six indices to this same list
            // last.
            DynamicArray<uint16_t>& list = m_Indices[material];
            list.resize(list.size() - 6);
            // Spaces pending before the dropped character count neither in the aligned range nor
            // in the width.
            Align(m_LineStart, index - m_PendingSpaceCount - 1, m_PenX - m_PendingSpaceWidth);
            m_TextWidth = std::max(m_TextWidth, m_PenX);
            m_PenY += h1;
            return false;
        }
        Align(m_LineStart, m_WordStart - 1, m_LineWidthAtBreak);
        m_TextWidth = std::max(m_TextWidth, m_WordStartX);
        m_PenY += h1;
        Shift(m_WordStart, index, -m_WordStartX, h1);
        m_PenX -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        // Word start and line start are now equal, so if the same word overflows again it is
        // broken between characters.
        m_WordStartX = 0.0f;
        // The spaces at the break end the finished line; the new line's width does not carry them.
        m_PendingSpaceWidth = 0.0f;
        m_PendingSpaceCount = 0;
    }

    m_WordWidth += a;
    m_PenX += a;
    // Pending spaces join the line width only once a visible character follows them, so trailing
    // spaces do not affect alignment.
    m_LineWidth += a + m_PendingSpaceWidth;
    m_PendingSpaceWidth = 0.0f;
    m_PendingSpaceCount = 0;
    m_PreviousCharacter = c;
    return true;
}

// A space never wraps, even past the maximum width; it only records a break point. With advances
// of 10 and a space of 5, "ab " leaves the width at the break at 20 and the next word starting at
// x = 25.
void TextLayout::AddSpace(int32_t index)
{
    WriteZeroQuad(Vector3f(m_PenX, m_PenY, m_PenZ));
    const TextFormat& top = m_Formats.back();
    const float a = m_Font.GetCharacterWidth(' ', top.size, top.style);
    m_Advances[size_t(index)] = a;
    // Only the first space of a run sets this, so the width at the break excludes the whole run.
    if (m_PendingSpaceWidth == 0.0f)
        m_LineWidthAtBreak = m_PenX;
    m_PendingSpaceWidth += a;
    ++m_PendingSpaceCount;
    m_WordStart = index + 1;
    m_WordWidth = 0.0f;
    m_PenX += a;
    m_WordStartX = m_PenX;
}

bool TextLayout::AddTab(int32_t index)
{
    if (m_PendingSpaceWidth == 0.0f)
        m_LineWidthAtBreak = m_PenX;
    m_PendingSpaceWidth = 0.0f;
    m_PendingSpaceCount = 0;
    m_Advances[size_t(index)] = 0.0f;
    // Without a tab width (tab size 0 or below) a tab is a zero-width character.
    float x = m_PenX;
    // Goes to the next multiple strictly beyond the pen: with a tab width of 16, both 16 and 20
    // lead to 32.
    if (m_TabWidth > 0)
        x = float(m_TabWidth) * (std::floor(m_PenX / float(m_TabWidth)) + 1.0f);
    if (!(m_MaxWidth > 0.0f) || x <= m_MaxWidth)
    {
        m_PenX = x;
        m_LineWidth = x;
        WriteZeroQuad(Vector3f(m_PenX, m_PenY, m_PenZ));
        m_WordStart = index + 1;
        m_WordWidth = 0.0f;
        m_WordStartX = m_PenX;
        return true;
    }
    // The tab ends the line.
    if (!EndLine(index))
    {
        m_Fits = false;
        if (!m_AllowOverflow)
            return false;
    }
    ResetLine(index);
    return true;
}

// Closes the line at index and moves the pen down, but leaves the per-line state to ResetLine. The
// quad is written first so that it is aligned and shifted with its line.
bool TextLayout::EndLine(int32_t index)
{
    WriteZeroQuad(Vector3f(m_PenX, m_PenY, m_PenZ));
    m_Advances[size_t(index)] = 0.0f;
    Align(m_LineStart, index, m_LineWidth);
    const float d = BaselineOffset(m_CurrentLineHeight);
    if (d != 0.0f)
        Shift(m_LineStart, index, 0.0f, d);
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(m_CurrentLineHeight);
    m_TextWidth = std::max(m_TextWidth, m_LineWidth);
    m_PenY += m_CurrentLineHeight;
    // Asks whether one more line, as high as the slot that ended this one, would still fit.
    return FitsHeight(m_PenY + m_CharacterHeights[size_t(index)]);
}

// Without room and without overflow the line state is not reset, because the layout ends there.
bool TextLayout::NewLine(int32_t index)
{
    const bool nextFits = EndLine(index);
    if (!nextFits && !m_AllowOverflow)
        return false;
    ResetLine(index);
    return nextFits;
}

void TextLayout::ResetLine(int32_t index)
{
    m_CurrentLineHeight = m_BaseLineHeight;
    m_PenX = 0.0f;
    m_LineWidth = 0.0f;
    m_PendingSpaceWidth = 0.0f;
    m_PendingSpaceCount = 0;
    // Equal starts mean that the line has no break point yet. The word's x and width may stay
    // stale, since AddCharacter sets them itself when it wraps in that state.
    m_WordStart = m_LineStart = index + 1;
}

// x mirrors the shift made by Align: 0, minus half the width or minus the width. The height is the
// pen's y, the sum of the finished lines' heights.
Rectf TextLayout::GetBounds() const
{
    const float width = Snap(m_TextWidth);
    const float height = Snap(m_PenY);
    switch (m_Alignment)
    {
    case 0:
        return Rectf{0.0f, 0.0f, width, height};
    case 1:
        return Rectf{-Snap(m_TextWidth * 0.5f), 0.0f, width, height};
    case 2:
        return Rectf{-width, 0.0f, width, height};
    default:
        return Rectf{0.0f, 0.0f, 0.0f, height};
    }
}
