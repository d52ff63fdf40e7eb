// The per-draw fixed-function work of the OpenGL ES devices on Mesa's software renderer through the
// surfaceless context of the GL tests: building the state key from the device state and finding the
// linked program in the device's cache. Goal: under 300 ns per draw.
//
// - BM_KeyBuildAndHit: one state, every draw (the last-hit shortcut);
// - BM_KeyBuildAndHitAlternating: two states that alternate draw by draw (a map walk per draw);
// - BM_KeyBuildAndHashedLookup: the peer, the same key built and looked up by hashing its 112 bytes in an
//   unordered map (what a byte-wise cache would cost);
// - BM_KeyBuildHitAndApply: the first row plus uploading the program's unchanged uniforms (report only).
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"

namespace
{
struct Setup
{
    Setup()
    {
        EglTestContext& context = EglTestContext::Get();
        if (!context.MakeCurrent())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            std::exit(1);
        }
        ScopedLogCapture quiet;
        if (context.GetRequestedVersion() == 2)
            InitGfxDeviceCapsGLES20(GetGraphicsCaps());
        else
            InitGfxDeviceCapsGLES30(GetGraphicsCaps());
        GetGraphicsCaps().useUniformBuffers = false;
        cache = std::make_unique<FixedFunctionProgramCache>(200);
        builtins = std::make_unique<BuiltinShaderParamValues>();
        builtins->Reset();

        // A lit material with one directional light, two texture stages and linear fog; the second
        // state differs in its second stage's texgen.
        for (DeviceStateGLES* state : {&first, &second})
        {
            state->lighting = true;
            state->lightCount = 1;
            state->lightTypes[0] = 1;
            state->colorMaterial = 0;
            state->alphaFunc = 8;
            state->unitsInUse = 2;
            for (int unit = 0; unit < 2; ++unit)
            {
                TextureUnitStateGLES& u = state->units[unit];
                u.dimension = 2;
                u.texGen = 0;
                u.colorCombiner = u.alphaCombiner = int32_t(1u << 24 | 1u << 16 | 1u << 8);
            }
        }
        second.units[1].texGen = 2;
        MakeCurrentDeviceStateGLES(&first);
        FixedFunctionStateKey key;
        BuildFixedFunctionStateKeyGLES(first, 1, key);
        if (cache->GetProgram(key)->GetGLProgram() == 0)
        {
            std::fprintf(stderr, "the fixed-function program did not link\n");
            std::exit(1);
        }
        BuildFixedFunctionStateKeyGLES(second, 1, key);
        cache->GetProgram(key);
    }
    DeviceStateGLES first;
    DeviceStateGLES second;
    std::unique_ptr<FixedFunctionProgramCache> cache;
    std::unique_ptr<BuiltinShaderParamValues> builtins;
};

Setup& GetSetup()
{
    static Setup s_Setup;
    return s_Setup;
}

void BM_KeyBuildAndHit(benchmark::State& state)
{
    Setup& setup = GetSetup();
    FixedFunctionStateKey key;
    for (auto _ : state)
    {
        BuildFixedFunctionStateKeyGLES(setup.first, 1, key);
        benchmark::DoNotOptimize(setup.cache->GetProgram(key));
    }
}
BENCHMARK(BM_KeyBuildAndHit);

void BM_KeyBuildAndHitAlternating(benchmark::State& state)
{
    Setup& setup = GetSetup();
    FixedFunctionStateKey key;
    bool odd = false;
    for (auto _ : state)
    {
        BuildFixedFunctionStateKeyGLES(odd ? setup.second : setup.first, 1, key);
        benchmark::DoNotOptimize(setup.cache->GetProgram(key));
        odd = !odd;
    }
}
BENCHMARK(BM_KeyBuildAndHitAlternating);

struct KeyBytesHash
{
    size_t operator()(const FixedFunctionStateKey& key) const
    {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(&key), sizeof(FixedFunctionStateKey)));
    }
};
struct KeyBytesEqual
{
    bool operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const
    {
        return std::memcmp(&a, &b, sizeof(FixedFunctionStateKey)) == 0;
    }
};

void BM_KeyBuildAndHashedLookup(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::unordered_map<FixedFunctionStateKey, int, KeyBytesHash, KeyBytesEqual> map;
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKeyGLES(setup.first, 1, key);
    map.emplace(key, 1);
    BuildFixedFunctionStateKeyGLES(setup.second, 1, key);
    map.emplace(key, 2);
    bool odd = false;
    for (auto _ : state)
    {
        BuildFixedFunctionStateKeyGLES(odd ? setup.second : setup.first, 1, key);
        benchmark::DoNotOptimize(map.find(key));
        odd = !odd;
    }
}
BENCHMARK(BM_KeyBuildAndHashedLookup);

void BM_KeyBuildHitAndApply(benchmark::State& state)
{
    Setup& setup = GetSetup();
    FixedFunctionStateKey key;
    for (auto _ : state)
    {
        BuildFixedFunctionStateKeyGLES(setup.first, 1, key);
        setup.cache->GetProgram(key)->Apply(*setup.builtins);
    }
}
BENCHMARK(BM_KeyBuildHitAndApply);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_KeyBuildAndHitAlternating", "BM_KeyBuildAndHashedLookup"})
