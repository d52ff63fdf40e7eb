// Rasterising 500 distinct characters at 24 pixels from a DejaVu face: a dynamic font's RenderGlyphBitmap
// (the face search through its cache, then the rasteriser) beside a raw FreeType loop (FT_Load_Char with the same flags, FT_Render_Glyph) on the same face.
// Goal: at most 1.15 times the peer.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/GlyphRaster.h"

namespace
{
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// 500 characters the face has, from U+0021 on.
std::vector<uint32_t> Characters(FT_Face face)
{
    std::vector<uint32_t> characters;
    for (uint32_t c = 0x21; characters.size() < 500 && c < 0x10000; ++c)
        if (FT_Get_Char_Index(face, c) != 0)
            characters.push_back(c);
    return characters;
}

void BM_RenderGlyphBitmap(benchmark::State& state)
{
    objectmodeltest::StartObjectModel();
    RegisterTextClasses();
    RunClassRegisterCallbacks();
    RunClassInitializeCallbacks();
    std::ifstream in(kFace, std::ios::binary);
    auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = 24;
    font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->OnAfterLoad(1);
    FT_FaceRec_* face = nullptr;
    if (!font->m_FaceCache.Find("DejaVu Sans", 0, face) || face == nullptr)
        state.SkipWithError("DejaVuSans.ttf cannot be opened (fonts-dejavu-core)");
    else
    {
        const std::vector<uint32_t> characters = Characters(face);
        for (auto _ : state)
            for (uint32_t c : characters)
            {
                const uint8_t* pixels = nullptr;
                uint32_t width = 0, height = 0, pitch = 0;
                Rectf vert;
                float advance = 0.0f;
                benchmark::DoNotOptimize(
                    font->RenderGlyphBitmap(c, 24, 0, pixels, width, height, pitch, vert, advance));
                benchmark::DoNotOptimize(pixels);
            }
    }
    objectmodeltest::StopObjectModel();
}

void BM_RawFreeTypeGlyphs(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFace, 0, &face) != 0)
    {
        state.SkipWithError("DejaVuSans.ttf cannot be opened (fonts-dejavu-core)");
        return;
    }
    const std::vector<uint32_t> characters = Characters(face);
    FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
    for (auto _ : state)
        for (uint32_t c : characters)
        {
            if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(BM_RenderGlyphBitmap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFreeTypeGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderGlyphBitmap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFreeTypeGlyphs)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RenderGlyphBitmap", "BM_RawFreeTypeGlyphs", "<= 1.15"})
