#pragma once

// Where labels given an engine font (a TrueType font asset) get their glyphs: the engine's dynamic fonts
// install a source that lays out runs of text in a font at a size. Without a source such labels draw
// nothing and print 0 x 0.

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

namespace uikit
{
// One glyph of a run: its box from the pen in pixels (offset x to the right, offset y down from the
// line's top), its advance and its texture coordinates in the font's texture (v upward). present false:
// the font has no glyph for the code point (no quad, no advance). rotated: the texture holds the glyph a
// quarter turn round: u runs up the quad, v across it (see UiMesh::AddRotatedQuad).
struct DynamicGlyph
{
    uint32_t codePoint = 0;
    bool present = false;
    float offsetX = 0, offsetY = 0, width = 0, height = 0;
    float advance = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool rotated = false;
};

// A laid-out run: one glyph per code point asked for, in order, the line metrics in pixels and the
// texture the glyphs sit in (its instance ID).
struct DynamicRun
{
    std::vector<DynamicGlyph> glyphs;
    float lineHeight = 0;
    float baseline = 0;
    int textureID = 0;
};

class IUiDynamicFontSource
{
public:
    virtual ~IUiDynamicFontSource() = default;
    // Lays the code points out in the font (an engine font object) at the pixel size and style (0 normal,
    // 1 bold, 2 italic, 3 bold italic); false when the font cannot be used.
    virtual bool LayoutRun(::Object& font, int size, int style, const uint32_t* codePoints, size_t count,
                           DynamicRun& run) = 0;
    // Counts the rebuilds of the font's texture: a label laid out at another count lays out again.
    virtual uint32_t GetTextureRebuildCount(::Object& font) = 0;
};

// Installed by the player's start-up once the engine's dynamic fonts exist; null uninstalls.
void SetDynamicFontSource(IUiDynamicFontSource* source);
IUiDynamicFontSource* GetDynamicFontSource();
} // namespace uikit
