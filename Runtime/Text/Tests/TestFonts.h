#pragma once

// A bitmap font of exact metrics for the text tests, the fuzz targets and the benchmarks: size 10, ascent
// 8, line spacing 12, pixel scale 0.1; codes 32…126 advance 6 (' ' 4, 'W' 9) with quads (0, -1, 5, -8)
// ('W' 8 wide, ' ' empty) and UVs (code / 128, 0.5, 1 / 64, -1 / 32).

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Text/Font.h"

namespace texttest
{
inline Font* MakeBitmapTestFont()
{
    auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    if (font == nullptr)
        return nullptr;
    font->Reset();
    font->m_FontSize = 10;
    font->m_Ascent = 8.0f;
    font->m_LineSpacing = 12.0f;
    font->m_PixelScale = 0.1f;
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf{float(c) / 128.0f, 0.5f, 1.0f / 64.0f, -1.0f / 32.0f};
        info.vert = Rectf{0.0f, -1.0f, c == ' ' ? 0.0f : (c == 'W' ? 8.0f : 5.0f), -8.0f};
        info.width = c == ' ' ? 4.0f : (c == 'W' ? 9.0f : 6.0f);
        font->m_CharacterRects.push_back(info);
    }
    font->RebuildCharacterLookup();
    return font;
}
} // namespace texttest
