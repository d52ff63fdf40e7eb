// The script text generator over outside text: a settings block, then UTF-8 bytes as a script hands them
// over (ill-formed sequences included). The text is populated with the DejaVu dynamic font (its glyphs
// packed into a real texture), the bitmap font or no font. The records must agree with each other: the
// vertex array holds exactly the vertices produced, four per laid-out character at most; there is one
// cursor per character plus one; every line starts inside the text; the size used stays capped.
//
// Settings (each byte 0 once the input runs out): a count n of setting bytes (low 4 bits), then n bytes:
// flags (bit 0 rich text, 1 best fit, 2 report text size, 3 allow overflow, 4 vertical overflow, 5
// horizontal overflow, 6 no font, 7 the bitmap font), font size, minimum and maximum size (signed),
// style, anchor (signed), then extents width and height, pivot x and y, scale factor and line spacing as
// picks of a table of awkward numbers (NaN, -1, 0, …).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/TextGenerator.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
std::vector<uint8_t> s_Face;

const float kAwkward[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f, 40.0f, 200.0f,
                          1e30f, -1e30f, std::numeric_limits<float>::infinity(), 2.0f, 1000.0f};

float Awkward(uint8_t byte)
{
    return kAwkward[byte % (sizeof(kAwkward) / sizeof(kAwkward[0]))];
}

Font* NewDynamicFont(Texture2D*& texture)
{
    auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (font == nullptr || texture == nullptr)
        return font;
    font->Reset();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = 16;
    font->m_FontData = s_Face;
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

[[noreturn]] void Fail(const char* what, long long a, long long b)
{
    std::fprintf(stderr, "fuzz: text_generator %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

void Check(const TextGeneratorData& data, bool withFont)
{
    if (data.IsPopulated() != withFont)
        Fail("populated flag wrong", data.IsPopulated(), withFont);
    if (!withFont)
    {
        if (data.GetVertexCount() != 0 || data.GetCharacterCount() != 0 || data.GetLineCount() != 0)
            Fail("counts without a font", data.GetVertexCount(), data.GetCharacterCount());
        return;
    }
    const long long vertices = data.GetVertexCount(), characters = data.GetCharacterCount();
    if (size_t(vertices) != data.GetVertices().size())
        Fail("vertex count against the array", vertices, (long long)data.GetVertices().size());
    if (characters < 1 || characters > kMaxLaidOutCharacters + 1)
        Fail("character count", characters, kMaxLaidOutCharacters + 1);
    if (vertices > 4 * characters)
        Fail("more vertices than characters hold", vertices, characters);
    for (const UILineInfo& line : data.GetLines())
        if (line.startCharIdx < 0 || line.startCharIdx >= characters)
            Fail("line start outside the text", line.startCharIdx, characters);
    const int32_t size = data.GetFontSizeUsedForBestFit();
    if (size > kMaxTextGeneratorFontSize || size < -kMaxTextGeneratorFontSize)
        Fail("size past the cap", size, kMaxTextGeneratorFontSize);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    // Growth has room to run, and to fail, within a few megabytes.
    GetGraphicsCaps().maxTextureSize = 1024;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    s_Face.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    uint8_t settings[16] = {};
    const int count = input.U8() & 0x0F;
    for (int i = 0; i < count; ++i)
        settings[i] = input.U8();
    const std::string text(reinterpret_cast<const char*>(input.Rest()), input.RestSize());

    ScopedLogCapture quiet;
    const uint8_t flags = settings[0];
    Texture2D* texture = nullptr;
    Font* font = nullptr;
    if ((flags & 0x40) == 0)
        font = (flags & 0x80) != 0 ? texttest::MakeBitmapTestFont() : NewDynamicFont(texture);
    TextGeneratorData generator;
    // Twice, so that the second populate starts from the first one's arrays.
    for (int pass = 0; pass < 2; ++pass)
    {
        generator.Populate(text, font, ColorRGBA32(255, 255, 255, 255), int8_t(settings[1]), settings[4] & 3,
                           (flags & 1) != 0, (flags & 2) != 0, Awkward(settings[10] + 3), Awkward(settings[11] + 3),
                           int8_t(settings[2]), int8_t(settings[3]), (flags >> 4) & 1, (flags >> 5) & 1,
                           (flags & 4) != 0, int8_t(settings[5]),
                           Vector2f(Awkward(settings[6] + 6), Awkward(settings[7] + 6)),
                           Vector2f(Awkward(settings[8] + 4), Awkward(settings[9] + 4)), (flags & 8) != 0);
        Check(generator, font != nullptr);
    }
    if (font != nullptr)
        DestroySingleObject(font);
    if (texture != nullptr)
        DestroySingleObject(texture);
    fuzz::ResetObjects();
    return 0;
}
