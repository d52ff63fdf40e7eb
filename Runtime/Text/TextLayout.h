#pragma once

// Lays one UTF-16 text out with a font: one quad of four vertices per character index (glyphs, spaces,
// tabs, newlines and tag characters alike; all but glyphs and images are zero-sized), 16-bit triangle
// index lists per material, the pen position before each character, advances, the first character and
// height of each line, and the bounds. Lines wrap at a maximum width and stack downwards at growing y,
// aligned left, centred or right around x = 0. Construct, Prepare, Layout once, read the results.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/UTF16String.h"

class Font;

// The vertex the engine UI library and the canvas exchange as is. Layout writes position, colour and uv0.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60);
static_assert(offsetof(UIVertex, position) == 0 && offsetof(UIVertex, normal) == 12 &&
              offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, uv1) == 36 &&
              offsetof(UIVertex, tangent) == 44);

// At most this many characters are laid out, so that every vertex number fits 16 bits.
constexpr int32_t kMaxLaidOutCharacters = 16382;
constexpr int kMaxTextMaterials = 8;

class TextLayout
{
public:
    // size 0 is the font's own size; the pixel size is floor(size × scale + 0.5). maxWidth ≤ 0 (or not a
    // number) does not wrap; a maximum height that is not a number fits nothing.
    TextLayout(const UTF16String& text, Font& font, ColorRGBA32 color, int32_t size, Vector2f maxSize,
               bool richText, int32_t style, float sizeScale, float lineSpacing, float scale, int32_t alignment,
               int32_t tabSize, bool pixelCorrect, bool allowOverflow, DynamicArray<UIVertex>& vertices);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Tags, glyph requests, output arrays; whether the first line fits the maximum height.
    bool Prepare();
    // Every character; whether the text fits.
    bool Layout();
    Rectf GetBounds() const;

    // Results.
    const FormatTagList& GetTags() const { return m_Tags; }
    const DynamicArray<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    int32_t GetCharacterCount() const { return m_CharacterCount; }
    const DynamicArray<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const DynamicArray<float>& GetAdvances() const { return m_Advances; }
    const DynamicArray<int32_t>& GetLineStarts() const { return m_LineStarts; }
    const DynamicArray<float>& GetLineHeights() const { return m_LineHeights; }
    float GetTextWidth() const { return m_TextWidth; }
    float GetPenY() const { return m_PenY; }
    float GetCurrentLineHeight() const { return m_CurrentLineHeight; }
    float GetBaseLineHeight() const { return m_BaseLineHeight; }
    int32_t GetPixelSize() const { return m_PixelSize; }
    int32_t GetTabWidth() const { return m_TabWidth; }
    // Vertices written from the first one.
    size_t GetVertexCount() const { return m_WriteVertex; }

private:
    void ApplyTagsAtCurrentIndex();
    bool AddCharacter(int32_t index, uint16_t character);
    void AddSpace(int32_t index);
    bool AddTab(int32_t index);
    bool NewLine(int32_t index);
    // The line ends at index (its zero-sized quad, alignment, baseline, line arrays, pen y); whether the
    // next line fits.
    bool EndLine(int32_t index);
    // The line state after a finished line.
    void ResetLine(int32_t index);
    void WriteZeroQuad(const Vector3f& at);
    void AddQuadIndices(int32_t material, int32_t firstVertex);
    void Align(int32_t first, int32_t last, float width);
    void Shift(int32_t first, int32_t last, float dx, float dy);
    float BaselineOffset(float lineHeight) const;
    float LineHeightForSize(int32_t size);
    float MaxHeight(int32_t first, int32_t last) const;
    float Snap(float value) const;
    bool FitsHeight(float height) const;
    int32_t TextUnits() const { return m_Text.text != nullptr ? m_Text.length : 0; }

    FormatTagList m_Tags;
    DynamicArray<uint16_t> m_Indices[kMaxTextMaterials];
    DynamicArray<UIVertex>& m_Vertices;
    Font& m_Font;
    int32_t m_PixelSize = 0;
    float m_SizeScale = 1.0f;
    UTF16String m_Text;
    int32_t m_Alignment = 0;
    float m_MaxWidth = 0.0f;
    float m_MaxHeight = 0.0f;
    bool m_RichText = false;
    bool m_PixelCorrect = false;
    int32_t m_Style = 0;
    int32_t m_TabSize = 4;
    int32_t m_TabWidth = 0;
    float m_LineSpacing = 1.0f;
    float m_Scale = 1.0f;
    bool m_AllowOverflow = false;
    size_t m_NextTag = 0;
    int32_t m_CurrentIndex = 0;
    int32_t m_PreviousCharacter = -1;
    int32_t m_WordStart = 0;
    int32_t m_LineStart = 0;
    int32_t m_CharacterCount = 0;
    int32_t m_MaterialCount = 1;
    float m_CurrentLineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_LineWidthAtBreak = 0.0f;
    float m_WordStartX = 0.0f;
    float m_PendingSpaceWidth = 0.0f;
    int32_t m_PendingSpaceCount = 0;
    float m_TextWidth = 0.0f;
    float m_PenX = 0.0f;
    float m_PenY = 0.0f;
    float m_PenZ = 0.0f;
    TextFormatStack m_Formats;
    float m_BaseLineHeight = 0.0f;
    DynamicArray<float> m_CharacterHeights;
    bool m_Fits = true;
    bool m_Prepared = false;
    DynamicArray<Vector2f> m_CursorPositions;
    DynamicArray<int32_t> m_LineStarts;
    DynamicArray<float> m_LineHeights;
    DynamicArray<float> m_Advances;
    size_t m_WriteVertex = 0;
    int32_t m_LineHeightSize = 0;
    float m_LineHeightOfSize = 0.0f;
    bool m_HasLineHeight = false;
};
