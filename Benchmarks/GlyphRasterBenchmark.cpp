// Rasterising 500 distinct characters at 24 pixels from a DejaVu face: the font system's rasteriser
// beside a raw FreeType loop (FT_Load_Char with the same flags, FT_Render_Glyph) on the same face.
// Goal: at most 1.15 times the peer.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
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

void BM_RasterizeGlyphs(benchmark::State& state)
{
    InitFontSystem();
    FT_Face face = nullptr;
    if (FT_New_Face(GetFreeTypeLibrary(), kFace, 0, &face) != 0)
    {
        state.SkipWithError("DejaVuSans.ttf cannot be opened (fonts-dejavu-core)");
        CleanupFontSystem();
        return;
    }
    const std::vector<uint32_t> characters = Characters(face);
    for (auto _ : state)
        for (uint32_t c : characters)
        {
            GlyphBitmap glyph;
            benchmark::DoNotOptimize(RasterizeGlyphOnFace(face, c, 24.0f, 0, 0, 0.0f, glyph));
            benchmark::DoNotOptimize(glyph.pixels);
        }
    FT_Done_Face(face);
    CleanupFontSystem();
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

BENCHMARK(BM_RasterizeGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFreeTypeGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RasterizeGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFreeTypeGlyphs)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RasterizeGlyphs", "BM_RawFreeTypeGlyphs", "<= 1.15"})
