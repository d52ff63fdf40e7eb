#pragma once

// The native record of the managed text generator that the engine UI library's text components use: a
// text laid out for a rectangle of given extents and pivot, optionally at the largest font size between a
// minimum and a maximum that makes it fit (best fit), handed back as UIVertex quads, cursor records and
// line records in a y-up space whose origin is the rectangle's pivot. Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Text/TextLayout.h"

class Font;

// The pen position before a character and its advance, as the managed side reads it.
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0.0f;
};
static_assert(sizeof(UICharInfo) == 12);

// The first character of a line and the line's height in whole pixels.
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
};
static_assert(sizeof(UILineInfo) == 8);

// Sizes of a populate (font size, minimum, maximum, all after the scale factor) never exceed this.
constexpr int32_t kMaxTextGeneratorFontSize = 1000;

class TextGeneratorData
{
public:
    // The vertex that fills new slots: normal (0, 0, -1), white, tangent (1, 0, 0, -1), the rest 0. Layout
    // writes position, colour and uv0 only, so produced vertices keep its normal, uv1 and tangent.
    static const UIVertex& DefaultVertex();

    // Lays text out with font for a rectangle of extents (width, height) around a pivot (0..1 of the
    // rectangle). No font: populated stays false and nothing else changes. Sizes are taken down to whole
    // numbers after the scale factor (not above 0 counts as 1) and capped at 1000. Overflow mode 1 lets
    // the text run past the width (no wrapping) or the height; with report text size the text's own width
    // or height is then the extents reported. With best fit the largest size between the minimum and the
    // maximum that fits is searched; when none fitted, the minimum is used.
    void Populate(const std::string& text, Font* font, ColorRGBA32 color, int32_t fontSize, int32_t style,
                  bool richText, bool bestFit, float scaleFactor, float lineSpacing, int32_t minSize,
                  int32_t maxSize, int32_t verticalOverflow, int32_t horizontalOverflow, bool reportTextSize,
                  int32_t anchor, Vector2f extents, Vector2f pivot, bool allowOverflow);

    // What the managed getters read: counts are 0 unless populated.
    Rectf GetRectExtents() const { return Rectf{0.0f, 0.0f, m_RectExtents.x, m_RectExtents.y}; }
    int32_t GetVertexCount() const { return m_Populated ? m_VertexCount : 0; }
    int32_t GetCharacterCount() const { return m_Populated ? int32_t(m_Characters.size()) : 0; }
    int32_t GetLineCount() const { return m_Populated ? int32_t(m_Lines.size()) : 0; }
    int32_t GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }
    bool IsPopulated() const { return m_Populated; }
    const DynamicArray<UIVertex>& GetVertices() const { return m_Vertices; }
    const DynamicArray<UICharInfo>& GetCharacters() const { return m_Characters; }
    const DynamicArray<UILineInfo>& GetLines() const { return m_Lines; }
    // Layout passes of the last populate (best fit runs one per tried size).
    int32_t GetLastPassCount() const { return m_LastPassCount; }

private:
    // The result of the last pass, placed for the rectangle: extents, offsets, cursors, lines, the count.
    void Finish(const TextLayout& layout, int32_t size, int32_t anchor, float maxHeight, int32_t horizontalOverflow,
                int32_t verticalOverflow, bool reportTextSize, Vector2f rectSize, Vector2f pivot);

    DynamicArray<uint16_t> m_Units{kMemUTF16String};
    DynamicArray<UIVertex> m_Vertices;
    DynamicArray<UICharInfo> m_Characters;
    DynamicArray<UILineInfo> m_Lines;
    bool m_Populated = false;
    Vector2f m_RectExtents;
    int32_t m_VertexCount = 0;
    int32_t m_FontSizeUsedForBestFit = 0;
    int32_t m_LastPassCount = 0;
};
