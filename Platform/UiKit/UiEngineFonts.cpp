// The engine's fonts as the UI kit's dynamic-font source: a run of code points is requested in the font's
// texture at the label's size and style, and each glyph record becomes a quad from the pen. Glyphs the
// texture holds a quarter turn round are marked rotated; code points beyond 16 bits have no glyph (the
// font keeps one record per UTF-16 unit).

#include <cmath>
#include <vector>

#include "Platform/UiKit/UiDynamicFont.h"
#include "Platform/UiKit/UiKit.h"
#include "Runtime/Text/Font.h"

namespace uikit
{
namespace
{
class EngineFontSource : public IUiDynamicFontSource
{
public:
    bool LayoutRun(::Object& object, int size, int style, const uint32_t* codePoints, size_t count,
                   DynamicRun& run) override
    {
        Font* font = dynamic_cast<Font*>(&object);
        if (font == nullptr)
            return false;
        std::vector<uint16_t> units;
        units.reserve(count);
        for (size_t i = 0; i < count; ++i)
            if (codePoints[i] > 31 && codePoints[i] < 0x10000)
                units.push_back(uint16_t(codePoints[i]));
        // A bitmap font has one size and no styles.
        const int32_t glyphSize = font->IsDynamic() ? size : 0;
        const int32_t glyphStyle = font->IsDynamic() ? style : 0;
        font->RequestCharactersInTexture(units.data(), int(units.size()), glyphSize, glyphStyle);

        // Glyphs hang from the font's ascent at its own size: at another size the baseline moves with it.
        const float fontSize = float(font->m_FontSize);
        const float ascent = font->IsDynamic() && fontSize > 0.0f ? font->m_Ascent * float(size) / fontSize
                                                                   : font->m_Ascent;
        const float drop = font->IsDynamic() ? ascent - font->m_Ascent : 0.0f;
        run.glyphs.clear();
        run.glyphs.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            DynamicGlyph glyph;
            glyph.codePoint = codePoints[i];
            const uint32_t c = codePoints[i];
            if (c > 31 && c < 0x10000 && font->HasCharacter(c, glyphSize, glyphStyle))
            {
                Rectf vert, uv;
                bool flipped = false;
                font->GetCharacterRenderInfo(c, glyphSize, glyphStyle, vert, uv, flipped);
                glyph.present = true;
                glyph.offsetX = vert.x;
                glyph.offsetY = drop - vert.y;
                glyph.width = vert.width;
                glyph.height = -vert.height;
                glyph.advance = font->GetCharacterWidth(c, glyphSize, glyphStyle);
                // The record's rectangle runs from the glyph's bottom row (v) to its top row (v + height).
                glyph.u0 = uv.x;
                glyph.u1 = uv.x + uv.width;
                glyph.v0 = uv.y;
                glyph.v1 = uv.y + uv.height;
                glyph.rotated = flipped;
            }
            run.glyphs.push_back(glyph);
        }
        run.lineHeight = font->GetLineSpacing(glyphSize);
        run.baseline = ascent;
        run.textureID = font->m_Texture.GetInstanceID();
        return true;
    }
    uint32_t GetTextureRebuildCount(::Object& object) override
    {
        Font* font = dynamic_cast<Font*>(&object);
        return font != nullptr ? font->GetTextureRebuildCount() : 0;
    }
};
} // namespace

void InstallEngineFontSource()
{
    static EngineFontSource s_Source;
    SetDynamicFontSource(&s_Source);
}
} // namespace uikit
