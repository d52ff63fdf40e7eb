// The script text generator on the DejaVu dynamic font, a 200-character label wrapping in a 300 × 200
// rectangle at 16 pixels, its glyphs already in the texture.
// - Populate without best fit beside Prepare + Layout of the same text and settings called directly (the
//   limit: what the generator adds is the conversion, the placement and the records). Goal: at most 1.2
//   times.
// - Populate with best fit between 10 and 40, reported with its pass count.

#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/TextBenchmarkEngine.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
using textbenchmark::Engine;

constexpr float kWidth = 300.0f;
constexpr float kHeight = 200.0f;

std::string Label()
{
    const std::string words[] = {"Lap", "time", "best", "sector", "drift", "bonus", "Tokyo", "WAVE", "boost"};
    std::string text;
    for (size_t i = 0; text.size() < 200; ++i)
        text += words[i % 9] + " ";
    text.resize(200);
    return text;
}

void Populate(TextGeneratorData& data, Font* font, const std::string& text, bool bestFit)
{
    data.Populate(text, font, ColorRGBA32(255, 255, 255, 255), 16, 0, false, bestFit, 1.0f, 1.0f, 10, 40, 0, 0,
                  false, 4, Vector2f(kWidth, kHeight), Vector2f(0.5f, 0.5f), false);
}

void BM_TextGeneratorPopulate(benchmark::State& state)
{
    Engine engine;
    Font* font = engine.NewFont(16);
    const std::string text = Label();
    TextGeneratorData data;
    Populate(data, font, text, false);
    for (auto _ : state)
    {
        Populate(data, font, text, false);
        benchmark::DoNotOptimize(data.GetVertices().data());
    }
    state.counters["vertices"] = double(data.GetVertexCount());
}

// The same pass as the generator's: the text converted once, the rectangle's sizes as the generator makes
// them.
void BM_TextLayoutSameSettings(benchmark::State& state)
{
    Engine engine;
    Font* font = engine.NewFont(16);
    const std::string utf8 = Label();
    const UTF16String text(utf8.c_str());
    DynamicArray<UIVertex> vertices;
    size_t written = 0;
    for (auto _ : state)
    {
        TextLayout layout(text, *font, ColorRGBA32(255, 255, 255, 255), 16,
                          Vector2f(kWidth + 0.0001f, kHeight + 0.0001f), false, 0, 1.0f, 1.0f, 1.0f, 1, 4, true, false,
                          vertices);
        if (layout.Prepare())
            layout.Layout();
        written = layout.GetVertexCount();
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["vertices"] = double(written);
}

void BM_TextGeneratorPopulateBestFit(benchmark::State& state)
{
    Engine engine;
    Font* font = engine.NewFont(16);
    const std::string text = Label();
    TextGeneratorData data;
    Populate(data, font, text, true);
    for (auto _ : state)
    {
        Populate(data, font, text, true);
        benchmark::DoNotOptimize(data.GetVertices().data());
    }
    state.counters["passes"] = double(data.GetLastPassCount());
    state.counters["size"] = double(data.GetFontSizeUsedForBestFit());
}

BENCHMARK(BM_TextGeneratorPopulate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLayoutSameSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextGeneratorPopulateBestFit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextGeneratorPopulate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLayoutSameSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextGeneratorPopulateBestFit)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TextGeneratorPopulate", "BM_TextLayoutSameSettings", "<= 1.2"})
