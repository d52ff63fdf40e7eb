// Rich text and text layout over outside text: a settings block, then UTF-16 units (little-endian pairs).
// The units go through the tag parser, then through a full layout with a bitmap font and with the
// DejaVu dynamic font (its glyphs packed into a real texture). Every triangle index must refer to a
// vertex the layout wrote, and every tag record must start inside the text.
//
// Settings (each byte 0 once the input runs out): a count n of setting bytes (low 4 bits), then n bytes:
// flags (bit 0 rich text, 1 pixel correct, 2 allow overflow, 3-4 alignment 0-3, 5 bitmap font only),
// size (signed), tab size (signed), then maximum width, maximum height, line spacing and scale as picks of
// a table of awkward numbers (NaN, -1, 0, …).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/TextLayout.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
std::vector<uint8_t> s_DejaVu;

const float kNumbers[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f, 40.0f, 200.0f,
                          1e30f, -1e30f, std::numeric_limits<float>::infinity(), 3.0f, 1000.0f};

float Pick(uint8_t byte)
{
    return kNumbers[byte % (sizeof(kNumbers) / sizeof(kNumbers[0]))];
}

Font* NewFont()
{
    auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    if (font != nullptr)
        font->Reset();
    return font;
}

Font* NewBitmapFont()
{
    Font* font = texttest::MakeBitmapTestFont();
    if (font != nullptr)
        font->m_KerningValues = {{{'A', 'V'}, -2.0f}, {{'T', 'o'}, -1.0f}};
    return font;
}

Font* NewDejaVuFont(Texture2D*& texture)
{
    Font* font = NewFont();
    texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (font == nullptr || texture == nullptr)
        return font;
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = 16;
    font->m_FontData = s_DejaVu;
    float lineSpacing = 0.0f, ascent = 0.0f;
    if (GetFontFileMetricsAtSize(font->m_FontData, 16, lineSpacing, ascent))
    {
        font->m_LineSpacing = lineSpacing;
        font->m_Ascent = ascent;
    }
    font->m_Texture = texture;
    font->OnAfterLoad(1);
    return font;
}

void Check(const TextLayout& layout, const DynamicArray<UIVertex>& vertices)
{
    if (layout.GetVertexCount() > vertices.size())
    {
        std::fprintf(stderr, "fuzz: rich_text wrote %zu vertices into %zu\n", layout.GetVertexCount(), vertices.size());
        std::abort();
    }
    for (int m = 0; m < kMaxTextMaterials; ++m)
        for (uint16_t index : layout.GetIndices(m))
            if (size_t(index) >= layout.GetVertexCount())
            {
                std::fprintf(stderr, "fuzz: rich_text index %u of material %d past %zu vertices\n", unsigned(index),
                             m, layout.GetVertexCount());
                std::abort();
            }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    // Growth has room to run, and to fail, within a few megabytes.
    GetGraphicsCaps().maxTextureSize = 1024;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    s_DejaVu.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    uint8_t settings[16] = {};
    const int count = input.U8() & 0x0F;
    for (int i = 0; i < count; ++i)
        settings[i] = input.U8();
    std::vector<uint16_t> units(input.RestSize() / 2);
    for (uint16_t& unit : units)
        unit = input.U16();
    UTF16String text;
    text.CopyFrom(units.data(), int32_t(units.size()));

    ScopedLogCapture quiet;
    FormatTagList tags;
    ParseFormatTags(text, tags);
    for (const FormatTag& tag : tags)
        if (tag.start < 0 || tag.start >= text.length || tag.length < 0)
        {
            std::fprintf(stderr, "fuzz: rich_text tag at %d of length %d in %d units\n", tag.start, tag.length,
                         text.length);
            std::abort();
        }

    const uint8_t flags = settings[0];
    Texture2D* texture = nullptr;
    Font* bitmap = NewBitmapFont();
    Font* dynamicFont = (flags & 0x20) != 0 ? nullptr : NewDejaVuFont(texture);
    for (Font* font : {bitmap, dynamicFont})
    {
        if (font == nullptr)
            continue;
        DynamicArray<UIVertex> vertices;
        TextLayout layout(text, *font, ColorRGBA32(255, 255, 255, 255), int8_t(settings[1]),
                          Vector2f(Pick(settings[3]), Pick(settings[4] + 6)), (flags & 1) != 0, 0, 1.0f,
                          Pick(settings[5] + 3), Pick(settings[6] + 3), (flags >> 3) & 3, int8_t(settings[2]),
                          (flags & 2) != 0, (flags & 4) != 0, vertices);
        layout.Prepare();
        layout.Layout();
        Check(layout, vertices);
        const Rectf bounds = layout.GetBounds();
        (void)bounds;
    }
    if (dynamicFont != nullptr)
        DestroySingleObject(dynamicFont);
    if (texture != nullptr)
        DestroySingleObject(texture);
    if (bitmap != nullptr)
        DestroySingleObject(bitmap);
    fuzz::ResetObjects();
    return 0;
}
