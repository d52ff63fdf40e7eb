// A dynamic font over outside font-file bytes: the input becomes the font's embedded file, the font loads
// (its embedded face) and rasterises a fixed string at three sizes, styles and rendering modes (one of
// them unknown). No operating-system fonts and no built-in font take part, so only the input's face can
// answer. Whatever a glyph gives must fit its bitmap: rows within the size that was asked for.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GlyphRaster.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* font =
        static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    if (font != nullptr)
    {
        font->Reset();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontNames = {"Fuzz"};
        font->m_FontSize = 16;
        font->m_FontData.assign(data, data + size);
        font->OnAfterLoad(1);
        struct Pass
        {
            int32_t size;
            int32_t style;
            int32_t renderingMode;
        };
        const std::u32string text = U"Kavra gj\u00e9\u4e00\U0001F600";
        for (const Pass& pass : {Pass{8, 0, 0}, Pass{16, 1, 2}, Pass{48, 3, 7}})
        {
            font->m_FontRenderingMode = pass.renderingMode;
            for (char32_t c : text)
            {
                const uint8_t* pixels = nullptr;
                uint32_t width = 0, height = 0, pitch = 0;
                Rectf vert;
                float advance = 0.0f;
                if (!font->RenderGlyphBitmap(uint32_t(c), pass.size, pass.style, pixels, width, height, pitch,
                                             vert, advance))
                    continue;
                if (width > uint32_t(kMaxGlyphBitmapSide) || height > uint32_t(kMaxGlyphBitmapSide) ||
                    (pixels != nullptr && pitch < width))
                {
                    std::fprintf(stderr, "fuzz: font glyph %u gave a %ux%u bitmap of pitch %u\n", unsigned(c),
                                 width, height, pitch);
                    std::abort();
                }
                // Every byte of the bitmap is readable.
                unsigned sum = 0;
                if (pixels != nullptr)
                    for (size_t i = 0; i < size_t(height) * pitch; ++i)
                        sum += pixels[i];
                (void)sum;
            }
        }
        DestroySingleObject(font);
    }
    fuzz::ResetObjects();
    return 0;
}
