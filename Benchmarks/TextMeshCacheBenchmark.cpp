// The text-mesh cache's lookup: a hit among 500 entries (texts of 20 characters, the hit at a random
// position) beside std::find_if over a plain vector of the same keys (the limit). Goal: at most 1.5 times,
// in ns per lookup. Also the cost of a miss that lays out 40 characters in a bitmap font (reported).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/TextBenchmarkEngine.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
constexpr int kEntries = 500;

// The text benchmarks' engine with the bitmap font of exact metrics; the cache flushed before the object
// model stops.
struct Engine : textbenchmark::Engine
{
    Engine() { font = texttest::MakeBitmapTestFont(); }
    ~Engine() { TextMeshCache::Flush(); }
    Font* font = nullptr;
};

// 500 distinct texts of the length that share all but their first four characters.
std::vector<UTF16String> Texts(int length)
{
    std::vector<UTF16String> texts(kEntries);
    for (int i = 0; i < kEntries; ++i)
    {
        std::string ascii = std::to_string(1000 + i) + " lap time and best of the day";
        ascii.resize(size_t(length), 'x');
        std::vector<uint16_t> units(ascii.begin(), ascii.end());
        texts[size_t(i)].CopyFrom(units.data(), int32_t(units.size()));
    }
    return texts;
}

std::vector<int> Picks()
{
    std::mt19937 random(7);
    std::vector<int> picks(4096);
    for (int& pick : picks)
        pick = int(random() % kEntries);
    return picks;
}

void BM_TextMeshCacheHit(benchmark::State& state)
{
    Engine engine;
    const std::vector<UTF16String> texts = Texts(20);
    for (const UTF16String& text : texts)
        GetCachedTextMesh(text, engine.font, 0, 0, false, false, ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 4.0f, 1.0f, 0);
    const std::vector<int> picks = Picks();
    size_t next = 0;
    for (auto _ : state)
    {
        const UTF16String& text = texts[size_t(picks[next++ & 4095])];
        benchmark::DoNotOptimize(GetCachedTextMesh(text, engine.font, 0, 0, false, false,
                                                   ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 4.0f, 1.0f, 0));
    }
}

// The same keys in a plain vector, matched field by field.
struct PlainKey
{
    float wrapWidth;
    int32_t anchor, alignment;
    float lineSpacing, tabSize;
    bool richText;
    int32_t fontID, size, style;
    ColorRGBA32 color;
    bool pixelCorrect;
    std::vector<uint16_t> text;
};

void BM_PlainFindIf(benchmark::State& state)
{
    const std::vector<UTF16String> texts = Texts(20);
    std::vector<PlainKey> keys;
    for (const UTF16String& text : texts)
        keys.push_back(PlainKey{0.0f, 0, 0, 1.0f, 4.0f, false, 7, 0, 0, ColorRGBA32(255, 255, 255, 255), false,
                                std::vector<uint16_t>(text.text, text.text + text.length)});
    const std::vector<int> picks = Picks();
    size_t next = 0;
    for (auto _ : state)
    {
        const UTF16String& text = texts[size_t(picks[next++ & 4095])];
        const ColorRGBA32 color(255, 255, 255, 255);
        auto found = std::find_if(keys.begin(), keys.end(),
                                  [&](const PlainKey& key)
                                  {
                                      return key.fontID == 7 && key.anchor == 0 && key.alignment == 0 &&
                                             key.wrapWidth == 0.0f && key.tabSize == 4.0f && key.lineSpacing == 1.0f &&
                                             key.size == 0 && key.style == 0 && !key.richText && !key.pixelCorrect &&
                                             key.color.r == color.r && key.color.g == color.g &&
                                             key.color.b == color.b && key.color.a == color.a &&
                                             key.text.size() == size_t(text.length) &&
                                             std::memcmp(key.text.data(), text.text, key.text.size() * 2) == 0;
                                  });
        benchmark::DoNotOptimize(found);
    }
}

// A miss: a new 40-character text laid out into its mesh, then the cache emptied outside the timing.
void BM_TextMeshCacheMiss40(benchmark::State& state)
{
    Engine engine;
    const std::vector<UTF16String> texts = Texts(40);
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetCachedTextMesh(texts[next++ % kEntries], engine.font, 0, 0, false, false,
                                                   ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 4.0f, 1.0f, 0));
        if (next % kEntries == 0)
        {
            state.PauseTiming();
            TextMeshCache::Flush();
            state.ResumeTiming();
        }
    }
}

BENCHMARK(BM_TextMeshCacheHit);
BENCHMARK(BM_PlainFindIf);
BENCHMARK(BM_TextMeshCacheHit);
BENCHMARK(BM_PlainFindIf);
BENCHMARK(BM_TextMeshCacheMiss40)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TextMeshCacheHit", "BM_PlainFindIf", "<= 1.5"})
