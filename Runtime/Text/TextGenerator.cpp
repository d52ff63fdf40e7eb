#include "Runtime/Text/TextGenerator.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Player/Utilities/UTF8.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/UTF16String.h"

namespace
{
// Spare vertex slots (and UTF-16 units) a populate keeps for the next one.
constexpr size_t kKeptSpareVertices = 65536;

// A size after the scale factor: taken down to a whole number and held within ±1000 (not a number: 0).
int32_t CappedSize(float size)
{
    const float floored = std::floor(size);
    if (!(floored == floored))
        return 0;
    if (floored >= float(kMaxTextGeneratorFontSize))
        return kMaxTextGeneratorFontSize;
    if (floored <= -float(kMaxTextGeneratorFontSize))
        return -kMaxTextGeneratorFontSize;
    return int32_t(floored);
}

bool IsAnchor(int32_t anchor)
{
    return anchor >= 0 && anchor <= 8;
}

// 0 left, 1 centre, 2 right; anchors outside 0..8 count as left.
int32_t AnchorColumn(int32_t anchor)
{
    return IsAnchor(anchor) ? anchor % 3 : 0;
}

// 0 upper, 1 middle, 2 lower; anchors outside 0..8 count as upper.
int32_t AnchorRow(int32_t anchor)
{
    return IsAnchor(anchor) ? anchor / 3 : 0;
}

void ResetVertices(DynamicArray<UIVertex>& vertices, size_t utf8Bytes)
{
    vertices.resize(utf8Bytes * 4 + 4, TextGeneratorData::DefaultVertex());
}
} // namespace

const UIVertex& TextGeneratorData::DefaultVertex()
{
    static const UIVertex s_Vertex = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f),
                                      ColorRGBA32(255, 255, 255, 255), Vector2f(0.0f, 0.0f),
                                      Vector2f(0.0f, 0.0f),        Vector4f(1.0f, 0.0f, 0.0f, -1.0f)};
    return s_Vertex;
}

void TextGeneratorData::Populate(const std::string& text, Font* font, ColorRGBA32 color, int32_t fontSize,
                                 int32_t style, bool richText, bool bestFit, float scaleFactor, float lineSpacing,
                                 int32_t minSize, int32_t maxSize, int32_t verticalOverflow,
                                 int32_t horizontalOverflow, bool reportTextSize, int32_t anchor,
                                 Vector2f extents, Vector2f pivot, bool allowOverflow)
{
    // 1, 2.
    m_Populated = false;
    if (font == nullptr)
        return;
    const float m = scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const int32_t alignment = AnchorColumn(anchor);

    // 3. The rectangle in pixels, a hair larger so that a text of exactly its size fits.
    const float width = m * extents.x + 0.0001f;
    const float height = m * extents.y + 0.0001f;
    const float largest = std::numeric_limits<float>::max();
    const Vector2f layoutMax(horizontalOverflow == 1 ? largest : width, verticalOverflow == 1 ? largest : height);

    // 4. Sizes; the search runs between low and high.
    const int32_t startSize = CappedSize(float(fontSize) * m);
    const int32_t minimum = CappedSize(float(minSize) * m);
    int32_t low = minimum;
    int32_t high = CappedSize(float(minSize > maxSize ? minSize : maxSize) * m);
    int32_t s = startSize;
    if (bestFit)
    {
        if (high < s)
            s = high;
        if (low > s)
            s = low;
    }
    const int32_t firstSize = s;
    int32_t lastFit = s;
    bool anyFit = false;
    bool done = false;
    float r = 1.0f;

    // 5. The units go into the record's own buffer, kept between populates; ill-formed UTF-8 is no text.
    m_Units.resize_uninitialized(text.size());
    size_t unitCount = 0;
    if (text.empty() || !UTF8ToUTF16(text.data(), text.size(), m_Units.data(), unitCount))
        unitCount = 0;
    UTF16String units;
    units.Borrow(m_Units.data(), int32_t(unitCount < size_t(INT32_MAX) ? unitCount : size_t(INT32_MAX)));
    ResetVertices(m_Vertices, text.size());

    m_LastPassCount = 0;
    for (;;)
    {
        // 6. One pass; the layout stays for the finish.
        ++m_LastPassCount;
        TextLayout layout(units, *font, color, firstSize, layoutMax, richText, style, m, lineSpacing, r, alignment,
                          4, true, allowOverflow, m_Vertices);
        bool ok = layout.Prepare();
        if (ok)
            ok = layout.Layout();

        // 7, 9.
        if (!bestFit || done)
        {
            Finish(layout, s, anchor, layoutMax.y, horizontalOverflow, verticalOverflow, reportTextSize,
                   Vector2f(width, height), pivot);
            return;
        }

        // 8. Halve the range; a search that collapses without any fit ends at the minimum.
        if (ok)
        {
            lastFit = s;
            low = s;
            anyFit = true;
        }
        else
            high = s - 1;
        if (high < low)
            low = high = minimum;
        // Half the range taken up to a whole number (in double: a single-precision sum rounds 2 + 0.99999994
        // up to 3).
        const double half = double(high - low) * 0.5;
        const int32_t step = int32_t(half >= 0.0 ? half + 0.99999994 : half);
        ResetVertices(m_Vertices, text.size());
        if (high == low)
        {
            done = true;
            s = anyFit ? lastFit : minimum;
        }
        else
            s = low + step;
        r = firstSize != 0 ? float(s) / float(firstSize) : 1.0f;
    }
}

void TextGeneratorData::Finish(const TextLayout& layout, int32_t size, int32_t anchor, float maxHeight,
                               int32_t horizontalOverflow, int32_t verticalOverflow, bool reportTextSize,
                               Vector2f rectSize, Vector2f pivot)
{
    m_FontSizeUsedForBestFit = size;

    // A text taller than the rectangle starts at its top.
    int32_t used = anchor;
    if (layout.GetCurrentLineHeight() > maxHeight && anchor >= 3 && anchor <= 8)
        used = anchor % 3;

    const Rectf bounds = layout.GetBounds();
    m_RectExtents.x = horizontalOverflow == 1 && reportTextSize ? bounds.width : rectSize.x;
    m_RectExtents.y = verticalOverflow == 1 && reportTextSize ? bounds.height : rectSize.y;

    const float w = m_RectExtents.x, h = m_RectExtents.y;
    const float slack = h - bounds.height;
    const int32_t column = AnchorColumn(used), row = AnchorRow(used);
    const float baseX = column == 1 ? std::floor(w * 0.5f + 0.5f) : column == 2 ? std::floor(w + 0.5f) : 0.0f;
    const float baseY = row == 2 ? std::floor(slack + 0.5f) : row == 1 ? std::floor(slack * 0.5f + 0.5f) : 0.0f;
    const float dx = baseX - pivot.x * w;
    const float dy = baseY - (1.0f - pivot.y) * h;

    // A very long text leaves no large unused block behind (a short one keeps its block for the next
    // populate).
    const size_t vertexCount = layout.GetVertexCount();
    m_Vertices.resize(vertexCount);
    if (m_Vertices.capacity() - vertexCount > kKeptSpareVertices)
        m_Vertices.shrink_to_fit();
    if (m_Units.capacity() > kKeptSpareVertices)
        m_Units.clear_dealloc();
    UIVertex* vertices = m_Vertices.data();
    for (size_t i = 0; i < vertexCount; ++i)
    {
        vertices[i].position.x += dx;
        vertices[i].position.y = -(vertices[i].position.y + dy);
    }

    const DynamicArray<Vector2f>& cursors = layout.GetCursorPositions();
    const DynamicArray<float>& advances = layout.GetAdvances();
    const size_t characterCount = cursors.size();
    const size_t advanceCount = advances.size() < characterCount ? advances.size() : characterCount;
    m_Characters.resize(characterCount);
    UICharInfo* characters = m_Characters.data();
    for (size_t i = 0; i < characterCount; ++i)
    {
        characters[i].cursorPos = Vector2f(cursors[i].x + dx, -(cursors[i].y + dy));
        characters[i].charWidth = i < advanceCount ? advances[i] : 0.0f;
    }

    const DynamicArray<int32_t>& starts = layout.GetLineStarts();
    const DynamicArray<float>& heights = layout.GetLineHeights();
    const size_t lineCount = starts.size() < heights.size() ? starts.size() : heights.size();
    m_Lines.resize(lineCount);
    for (size_t i = 0; i < lineCount; ++i)
    {
        m_Lines[i].startCharIdx = starts[i];
        const float lineHeight = heights[i];
        m_Lines[i].height = lineHeight == lineHeight && std::fabs(lineHeight) < 2147483520.0f ? int32_t(lineHeight) : 0;
    }

    m_VertexCount = int32_t(vertexCount);
    m_Populated = true;
}
