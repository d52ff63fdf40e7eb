// Text layout and glyph requests on the DejaVu dynamic font.
// - Prepare + Layout of a 1000-character paragraph (wrapping at 300 pixels, kerning pairs, a few colour
//   tags) whose glyphs are already in the texture, beside a plain loop writing one quad per character from
//   the same glyph records looked up in the font's ASCII table (the limit). Goal: at most 2.5 times.
// - RequestCharactersInTexture of 500 new characters at 24 pixels into a readable texture large enough for
//   them, beside a raw FreeType loop rendering the same characters plus a plain copy of each bitmap into an
//   alpha buffer. Goal: at most 1.5 times.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/TextBenchmarkEngine.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
using textbenchmark::Engine;
using textbenchmark::kFace;

std::vector<uint16_t> Paragraph()
{
    const std::string words[] = {"racing", "the", "<color=#ff8000>AVANTI</color>", "lap", "Tokyo", "WAVE",
                                 "drift", "corner", "<color=red>fast</color>", "boost", "Yaw", "gear"};
    std::string text;
    for (size_t i = 0; text.size() < 1000; ++i)
        text += words[i % 12] + " ";
    text.resize(1000);
    // A tag cut at the end would leave the text unbalanced: end on letters.
    for (size_t i = 990; i < 1000; ++i)
        text[i] = 'a';
    return std::vector<uint16_t>(text.begin(), text.end());
}

void BM_TextLayoutParagraph(benchmark::State& state)
{
    Engine engine;
    Font* font = engine.NewFont(16);
    // Kerning pairs in the order the layout searches them (low bytes as signed bytes).
    font->m_KerningValues = {{{'A', 'V'}, -1.5f}, {{'T', 'o'}, -1.0f}, {{'W', 'A'}, -1.0f}, {{'Y', 'a'}, -1.0f}};
    const std::vector<uint16_t> units = Paragraph();
    UTF16String text;
    text.Borrow(units.data(), int32_t(units.size()));
    DynamicArray<UIVertex> vertices;
    size_t written = 0;
    for (auto _ : state)
    {
        TextLayout layout(text, *font, ColorRGBA32(255, 255, 255, 255), 0, Vector2f(300.0f, 1e6f), true, 0, 1.0f,
                          1.0f, 1.0f, 0, 4, false, false, vertices);
        layout.Prepare();
        layout.Layout();
        written = layout.GetVertexCount();
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["vertices"] = double(written);
}

// One quad per character from the ASCII records, the pen moving by the advance; no tags, wrapping,
// kerning or indices.
void BM_PlainQuadLoop(benchmark::State& state)
{
    Engine engine;
    Font* font = engine.NewFont(16);
    const std::vector<uint16_t> units = Paragraph();
    font->RequestCharactersInTexture(units.data(), int(units.size()), 0, 0);
    DynamicArray<UIVertex> vertices;
    vertices.resize(units.size() * 4);
    for (auto _ : state)
    {
        float penX = 0.0f;
        UIVertex* v = vertices.data();
        for (uint16_t c : units)
        {
            const CharacterInfo& info = font->m_AsciiLookup[c & 0xFF];
            const float left = info.vert.x + penX, right = left + info.vert.width;
            const float top = -info.vert.y, bottom = top - info.vert.height;
            v[0].position = Vector3f(left, top, 0.0f);
            v[1].position = Vector3f(right, top, 0.0f);
            v[2].position = Vector3f(right, bottom, 0.0f);
            v[3].position = Vector3f(left, bottom, 0.0f);
            v[0].uv0 = Vector2f(info.uv.x, info.uv.y + info.uv.height);
            v[1].uv0 = Vector2f(info.uv.x + info.uv.width, info.uv.y + info.uv.height);
            v[2].uv0 = Vector2f(info.uv.x + info.uv.width, info.uv.y);
            v[3].uv0 = Vector2f(info.uv.x, info.uv.y);
            for (int k = 0; k < 4; ++k)
                v[k].color = ColorRGBA32(255, 255, 255, 255);
            v += 4;
            penX += info.width;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}

// 500 characters the face has, from U+0021 on.
std::vector<uint16_t> NewCharacters(FT_Face face)
{
    std::vector<uint16_t> characters;
    for (uint32_t c = 0x21; characters.size() < 500 && c < 0xD800; ++c)
        if (FT_Get_Char_Index(face, c) != 0)
            characters.push_back(uint16_t(c));
    return characters;
}

void BM_RequestCharactersInTexture(benchmark::State& state)
{
    Engine engine;
    Font* font = engine.NewFont(24);
    FT_FaceRec_* face = nullptr;
    if (!font->m_FaceCache.Find("DejaVu Sans", 0, face) || face == nullptr)
    {
        state.SkipWithError("DejaVuSans.ttf cannot be opened (fonts-dejavu-core)");
        return;
    }
    const std::vector<uint16_t> characters = NewCharacters(face);
    for (auto _ : state)
    {
        state.PauseTiming();
        font->m_TexWidth = font->m_TexHeight = 1024;
        font->ResetDynamicTexture();
        state.ResumeTiming();
        benchmark::DoNotOptimize(font->RequestCharactersInTexture(characters.data(), int(characters.size()), 24, 0));
    }
    state.counters["records"] = double(font->m_CharacterRects.size());
}

void BM_RawFreeTypeRenderAndCopy(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFace, 0, &face) != 0)
    {
        state.SkipWithError("DejaVuSans.ttf cannot be opened (fonts-dejavu-core)");
        return;
    }
    const std::vector<uint16_t> characters = NewCharacters(face);
    FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
    std::vector<uint8_t> alpha(1024 * 1024);
    for (auto _ : state)
    {
        int x = 0, y = 0, rowHeight = 0;
        for (uint16_t c : characters)
        {
            if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int w = int(bitmap.width), h = int(bitmap.rows);
            if (x + w + 1 > 1024)
            {
                x = 0;
                y += rowHeight + 1;
                rowHeight = 0;
            }
            if (y + h > 1024)
                break;
            for (int r = 0; r < h; ++r)
                std::memcpy(&alpha[size_t(y + r) * 1024 + size_t(x)], bitmap.buffer + ptrdiff_t(r) * bitmap.pitch,
                            size_t(w));
            x += w + 1;
            rowHeight = std::max(rowHeight, h);
        }
        benchmark::DoNotOptimize(alpha.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(BM_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuadLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestCharactersInTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFreeTypeRenderAndCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuadLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestCharactersInTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFreeTypeRenderAndCopy)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TextLayoutParagraph", "BM_PlainQuadLoop", "<= 2.5"},
                                 {"BM_RequestCharactersInTexture", "BM_RawFreeTypeRenderAndCopy", "<= 1.5"})
