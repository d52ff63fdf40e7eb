// The script random generator: 10^8 raw steps, floats in 0-1 (KavraEngine.Random.value) and integer ranges
// (KavraEngine.Random.RandomRangeInt), the last two through their warm internal calls, beside an inline
// 128-bit xorshift, std::mt19937 and std::minstd_rand doing the same (ns per draw).
// Goal: every draw no slower than std::mt19937's. The engine's generator reads and writes its shared state
// in memory at every call (it is process-wide), so the inline xorshift kept in registers stays ahead.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptRandom.h"

namespace
{
namespace ke = kavraengine;
constexpr benchmark::IterationCount kDraws = 100'000'000;

void StartEngine()
{
    StartKavraEngineOnce();
}

// The same recurrence written inline, as a game would copy it.
struct InlineXorshift
{
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;
    uint32_t Next()
    {
        const uint32_t s = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ s ^ (s >> 8);
        return w;
    }
};

const float kFloatScale = std::bit_cast<float>(0x34000001u);

void Next_Kavra(benchmark::State& state)
{
    ScriptRandomSeed(1u);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptRandomNext());
}

void Next_Xorshift(benchmark::State& state)
{
    InlineXorshift rng;
    for (auto _ : state)
        benchmark::DoNotOptimize(rng.Next());
}

void Next_Mt19937(benchmark::State& state)
{
    std::mt19937 rng(1u);
    for (auto _ : state)
        benchmark::DoNotOptimize(rng());
}

void Next_MinstdRand(benchmark::State& state)
{
    std::minstd_rand rng(1u);
    for (auto _ : state)
        benchmark::DoNotOptimize(rng());
}

void Float_Kavra(benchmark::State& state)
{
    StartEngine();
    ScriptRandomSeed(1u);
    for (auto _ : state)
        benchmark::DoNotOptimize(ke::Random::get_value());
}

void Float_Xorshift(benchmark::State& state)
{
    InlineXorshift rng;
    for (auto _ : state)
        benchmark::DoNotOptimize(float(rng.Next() & 0x7FFFFFu) * kFloatScale);
}

void Float_Mt19937(benchmark::State& state)
{
    std::mt19937 rng(1u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(unit(rng));
}

void Float_MinstdRand(benchmark::State& state)
{
    std::minstd_rand rng(1u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(unit(rng));
}

// A range that is not a power of two, so the remainder is a real division.
constexpr int32_t kMin = -1000;
constexpr int32_t kMax = 2999;

void RangeInt_Kavra(benchmark::State& state)
{
    StartEngine();
    ScriptRandomSeed(1u);
    for (auto _ : state)
        benchmark::DoNotOptimize(ke::Random::RandomRangeInt(kMin, kMax));
}

void RangeInt_Xorshift(benchmark::State& state)
{
    InlineXorshift rng;
    const uint32_t span = uint32_t(kMax) - uint32_t(kMin);
    for (auto _ : state)
        benchmark::DoNotOptimize(int32_t(uint32_t(kMin) + rng.Next() % span));
}

void RangeInt_Mt19937(benchmark::State& state)
{
    std::mt19937 rng(1u);
    std::uniform_int_distribution<int32_t> range(kMin, kMax - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(range(rng));
}

void RangeInt_MinstdRand(benchmark::State& state)
{
    std::minstd_rand rng(1u);
    std::uniform_int_distribution<int32_t> range(kMin, kMax - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(range(rng));
}
} // namespace

BENCHMARK(Next_Kavra)->Iterations(kDraws);
BENCHMARK(Next_Xorshift)->Iterations(kDraws);
BENCHMARK(Next_Mt19937)->Iterations(kDraws);
BENCHMARK(Next_MinstdRand)->Iterations(kDraws);
BENCHMARK(Float_Kavra)->Iterations(kDraws);
BENCHMARK(Float_Xorshift)->Iterations(kDraws);
BENCHMARK(Float_Mt19937)->Iterations(kDraws);
BENCHMARK(Float_MinstdRand)->Iterations(kDraws);
BENCHMARK(RangeInt_Kavra)->Iterations(kDraws);
BENCHMARK(RangeInt_Xorshift)->Iterations(kDraws);
BENCHMARK(RangeInt_Mt19937)->Iterations(kDraws);
BENCHMARK(RangeInt_MinstdRand)->Iterations(kDraws);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"Next_Kavra", "Next_Xorshift"}, {"Next_Kavra", "Next_Mt19937"},
                                 {"Next_Kavra", "Next_MinstdRand"}, {"Float_Kavra", "Float_Xorshift"},
                                 {"Float_Kavra", "Float_Mt19937"}, {"Float_Kavra", "Float_MinstdRand"},
                                 {"RangeInt_Kavra", "RangeInt_Xorshift"},
                                 {"RangeInt_Kavra", "RangeInt_Mt19937"},
                                 {"RangeInt_Kavra", "RangeInt_MinstdRand"})
