// A texture binding's fixed-function stage record (TexEnv::FillStageRecord), once per stage and draw,
// beside the copy of one ready 88-byte record:
// - BM_FillStageRecordOwnMatrix: the binding's own matrix (scale and offset set), UV scale 1, 1;
// - BM_FillStageRecordUVScale: the same with the texture's UV scale (0.5, 1) folded into the matrix;
// - BM_FillStageRecordMatrixProperty: the matrix taken from a property sheet's matrix property;
// - BM_CopyRecord: memcpy of one 88-byte record (the peer).
// Goal: the own-matrix record within 3 times the copy.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/TexEnv.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
constexpr int kRecords = 64;

struct Setup
{
    Setup()
    {
        Surfex::InitializeShaderSystem();
        sheet = KAVRA_NEW(Surfex::PropertySheet, kMemShader)();
        matrixName = ShaderPropertyName::Init("_BenchRotation");
        float rotation[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1};
        sheet->SetArray(matrixName, 16, rotation);
        // Some neighbours so that the lookup walks a realistic map.
        for (int i = 0; i < 32; ++i)
        {
            float values[16] = {float(i)};
            sheet->SetArray(ShaderPropertyName::Init(("_BenchMatrix" + std::to_string(i)).c_str()), 16, values);
        }
    }
    ~Setup()
    {
        sheet->Release();
        Surfex::CleanupShaderSystem();
    }
    Surfex::PropertySheet* sheet = nullptr;
    ShaderPropertyNameID matrixName = -1;
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

// Bindings with a texture ID bound (no texture object), scale and offset set.
void MakeBindings(Surfex::TexEnv* envs, int count, bool uvScale, ShaderPropertyNameID matrix)
{
    for (int i = 0; i < count; ++i)
    {
        envs[i].SetTexture(TextureID(1000 + i), Surfex::kTexDim2D, nullptr, nullptr);
        envs[i].SetScale(2.0f, 1.5f);
        envs[i].SetOffset(0.25f, 0.5f);
        envs[i].SetMatrixPropertyID(matrix);
        if (uvScale)
            envs[i].SetUVScale(0.5f, 1.0f);
    }
}

void RunFill(benchmark::State& state, bool uvScale, bool matrixProperty)
{
    Setup& setup = Shared();
    static Surfex::TexEnv envs[kRecords];
    MakeBindings(envs, kRecords, uvScale, matrixProperty ? setup.matrixName : -1);
    static Surfex::TextureStageRecord records[kRecords];
    int index = 0;
    for (auto _ : state)
    {
        envs[index].FillStageRecord(index & 7, -1, setup.sheet, records[index]);
        benchmark::DoNotOptimize(&records[index]);
        index = (index + 1) & (kRecords - 1);
    }
    benchmark::ClobberMemory();
}

void BM_FillStageRecordOwnMatrix(benchmark::State& state)
{
    RunFill(state, false, false);
}
BENCHMARK(BM_FillStageRecordOwnMatrix);

void BM_FillStageRecordUVScale(benchmark::State& state)
{
    RunFill(state, true, false);
}
BENCHMARK(BM_FillStageRecordUVScale);

void BM_FillStageRecordMatrixProperty(benchmark::State& state)
{
    RunFill(state, false, true);
}
BENCHMARK(BM_FillStageRecordMatrixProperty);

void BM_CopyRecord(benchmark::State& state)
{
    static Surfex::TextureStageRecord sources[kRecords];
    static Surfex::TextureStageRecord records[kRecords];
    Surfex::TexEnv env;
    for (int i = 0; i < kRecords; ++i)
        env.FillStageRecord(i & 7, -1, nullptr, sources[i]);
    int index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&sources[index]);
        std::memcpy(&records[index], &sources[index], sizeof(Surfex::TextureStageRecord));
        benchmark::DoNotOptimize(&records[index]);
        index = (index + 1) & (kRecords - 1);
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_CopyRecord);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_FillStageRecordOwnMatrix", "BM_CopyRecord", "<= 3"},
                                 {"BM_FillStageRecordUVScale", "BM_CopyRecord"},
                                 {"BM_FillStageRecordMatrixProperty", "BM_CopyRecord"})
