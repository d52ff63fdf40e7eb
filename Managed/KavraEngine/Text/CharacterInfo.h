#pragma once

// KavraEngine.FontStyle and KavraEngine.CharacterInfo: a glyph's style bits and the glyph record a font
// fills for scripts.

#include <cstdint>

#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
// Bits: 1 bold, 2 italic (3 both); 0 is the normal style.
enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

// A glyph as the font holds it (52 bytes): the character, its glyph and texture rectangles, its advance, the
// size and style it was made for, and whether the texture holds it rotated.
struct CharacterInfo
{
    VANTOR_DECLARE_CLASS(CharacterInfo);
    int32_t index;
    Rect vert;
    Rect uv;
    float width;
    int32_t size;
    FontStyle style;
    bool flipped;
};

static_assert(sizeof(CharacterInfo) == 52);
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::FontStyle);
