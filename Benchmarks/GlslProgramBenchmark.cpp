// GLSL ES programs on Mesa's software renderer through a surfaceless context (the GL tests' context).
//
// Program creation from a binary-cache hit beside creation from source. Goal: at least 3x faster
// (ratio <= 0.33), with 0 compiles per creation from the cache.
//
// Per-draw uniform application of 16 vectors and 4 matrices whose values do not change, through the
// value cache, beside the same loop uploading every value. Goal: at most 0.5x its time, with 0 vector
// uploads.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslUniformsGLES.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/GfxDevice/Tests/Support/GLCallCounter.h"

namespace
{
// 16 vectors and 4 matrices, all in use.
std::string ManyUniformsProgram()
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += "uniform vec4 V" + std::to_string(i) + ";\n";
    for (int i = 0; i < 4; ++i)
        text += "uniform mat4 M" + std::to_string(i) + ";\n";
    text += "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() {\n  vec4 sum = _glesVertex;\n";
    for (int i = 0; i < 16; ++i)
        text += "  sum += V" + std::to_string(i) + ";\n";
    text += "  gl_Position = M0 * M1 * M2 * M3 * sum;\n}\n#endif\n";
    text += "#ifdef FRAGMENT\nuniform vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
    return text;
}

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
        SetPlatformFoldersRoot(folder.Path().c_str());
        ScopedLogCapture quiet;
        if (context.GetRequestedVersion() == 2)
            InitGfxDeviceCapsGLES20(GetGraphicsCaps());
        else
            InitGfxDeviceCapsGLES30(GetGraphicsCaps());
        cacheEnabled = GetGraphicsCaps().hasBinaryShaderCache;
    }
    TemporaryFolder folder;
    bool cacheEnabled = false;
};

Setup& GetSetup()
{
    static Setup s_Setup;
    return s_Setup;
}

void CreateProgram(benchmark::State& state, bool fromCache)
{
    Setup& setup = GetSetup();
    if (!setup.cacheEnabled)
    {
        state.SkipWithError("no program binary cache on this context");
        return;
    }
    GetGraphicsCaps().hasBinaryShaderCache = fromCache;
    const std::string text = ManyUniformsProgram();
    {
        // Fills the cache file once.
        GpuProgramCreateOutput output;
        GlslGpuProgramGLES warm(text.c_str(), output);
    }
    ResetGLCallCounts();
    for (auto _ : state)
    {
        GpuProgramCreateOutput output;
        GlslGpuProgramGLES program(text.c_str(), output);
        benchmark::DoNotOptimize(program.GetGLProgram(0));
    }
    state.counters["compiles"] =
        benchmark::Counter(GetGLCallCount(GLCall::kCompileShader), benchmark::Counter::kAvgIterations);
    GetGraphicsCaps().hasBinaryShaderCache = setup.cacheEnabled;
}

void BM_CreateFromBinaryCache(benchmark::State& state)
{
    CreateProgram(state, true);
}
BENCHMARK(BM_CreateFromBinaryCache)->Unit(benchmark::kMicrosecond);

void BM_CreateFromSource(benchmark::State& state)
{
    CreateProgram(state, false);
}
BENCHMARK(BM_CreateFromSource)->Unit(benchmark::kMicrosecond);

struct UniformScene
{
    UniformScene()
    {
        GetSetup();
        GetGraphicsCaps().hasBinaryShaderCache = false;
        program = std::make_unique<GlslGpuProgramGLES>(ManyUniformsProgram().c_str(), output);
        GetGraphicsCaps().hasBinaryShaderCache = GetSetup().cacheEnabled;
        const GpuProgramParameters& layout = *output.params;
        layout.MakeReady();
        float next = 0.25f;
        for (const auto& param : layout.GetValueParams())
        {
            if (param.rows == 1)
            {
                const float vector[4] = {next, next + 1, next + 2, next + 3};
                values.insert(values.end(), reinterpret_cast<const uint8_t*>(vector),
                              reinterpret_cast<const uint8_t*>(vector) + sizeof(vector));
            }
            else
            {
                const uint32_t count = 16;
                values.insert(values.end(), reinterpret_cast<const uint8_t*>(&count),
                              reinterpret_cast<const uint8_t*>(&count) + sizeof(count));
                for (int i = 0; i < 16; ++i)
                {
                    const float value = next + float(i);
                    values.insert(values.end(), reinterpret_cast<const uint8_t*>(&value),
                                  reinterpret_cast<const uint8_t*>(&value) + sizeof(value));
                }
            }
            next += 0.5f;
        }
        glUseProgram(program->GetGLProgram(0));
    }
    GpuProgramCreateOutput output;
    std::unique_ptr<GlslGpuProgramGLES> program;
    std::vector<uint8_t> values;
};

UniformScene& GetUniformScene()
{
    static UniformScene s_Scene;
    return s_Scene;
}

void BM_ApplyUniformsCached(benchmark::State& state)
{
    UniformScene& scene = GetUniformScene();
    const GpuProgramParameters& layout = *scene.output.params;
    UniformValueCacheGLES& cache = scene.program->GetUniformCache(0);
    const uint8_t* first = scene.values.data();
    ApplyParamsGLES(cache, layout, nullptr, &first);
    ResetGLCallCounts();
    for (auto _ : state)
    {
        const uint8_t* cursor = scene.values.data();
        ApplyParamsGLES(cache, layout, nullptr, &cursor);
        benchmark::DoNotOptimize(cursor);
    }
    state.counters["vector_uploads"] =
        benchmark::Counter(GetGLVectorUploadCount(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ApplyUniformsCached);

// The same walk over the packed values with every vector uploaded.
void BM_ApplyUniformsUncached(benchmark::State& state)
{
    UniformScene& scene = GetUniformScene();
    const GpuProgramParameters& layout = *scene.output.params;
    ResetGLCallCounts();
    for (auto _ : state)
    {
        const uint8_t* cursor = scene.values.data();
        for (const auto& param : layout.GetValueParams())
        {
            if (param.rows == 1)
            {
                glUniform4fv(param.index, 1, reinterpret_cast<const float*>(cursor));
                cursor += 16;
            }
            else
            {
                uint32_t count = 0;
                std::memcpy(&count, cursor, sizeof(count));
                glUniformMatrix4fv(param.index, 1, GL_FALSE, reinterpret_cast<const float*>(cursor + 4));
                cursor += 4 + 4 * count;
            }
        }
        benchmark::DoNotOptimize(cursor);
    }
    state.counters["vector_uploads"] =
        benchmark::Counter(GetGLVectorUploadCount(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ApplyUniformsUncached);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CreateFromBinaryCache", "BM_CreateFromSource"},
                                 {"BM_ApplyUniformsCached", "BM_ApplyUniformsUncached"})
