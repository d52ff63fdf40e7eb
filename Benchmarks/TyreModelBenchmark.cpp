// A tyre's per-step force look-ups: 4 x EvaluateDrive + 4 x EvaluateLateral per call through the game's
// TyreModel and the managed curve wrappers (each an internal call), beside the same five-key curves
// evaluated by the native AnimationCurve in a plain loop. Goal: <= 1.5x the native loop, and no collector
// bytes per call after warm-up (the gc_bytes_per_call counter).

#include <benchmark/benchmark.h>

#include <gc.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CollectorBytes.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Game/GameImage.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"

namespace
{
// Slips and slip angles of the four wheels over a stretch of driving.
constexpr float kSlips[4] = {-0.04f, 0.02f, 0.08f, 0.3f};
constexpr float kAngles[4] = {-3.5f, 1.25f, 6.0f, 18.0f};

void StartOnce()
{
    static const bool s_Started = []
    {
        game::HandOverGameImage();
        kavraengine::RegisterManagedImages();
        InstallMainInternalCallList();
        StartScriptingEngine(nullptr);
        return true;
    }();
    (void)s_Started;
}

struct Tyre
{
    Tyre()
    {
        StartOnce();
        model = vantor::New<game::TyreModel>();
        handle = vantor::HandleNew(model);
        model->Construct();
        model->SetSizeText(vantor::StringNew("205/55R16"));
    }
    ~Tyre() { vantor::HandleFree(handle); }
    game::TyreModel* model;
    vantor::GCHandle handle;
};

void BM_TyreModelForces(benchmark::State& state)
{
    Tyre tyre;
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += tyre.model->EvaluateDrive(kSlips[i]) + tyre.model->EvaluateLateral(kAngles[i]);
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        for (int i = 0; i < 4; ++i)
            sum += tyre.model->EvaluateDrive(kSlips[i]);
        for (int i = 0; i < 4; ++i)
            sum += tyre.model->EvaluateLateral(kAngles[i]);
        benchmark::DoNotOptimize(sum);
    }
    benchcounters::SetCollectorBytesCounter(state, before);
}
BENCHMARK(BM_TyreModelForces);

void BM_NativeCurveForces(benchmark::State& state)
{
    Tyre tyre;
    ::AnimationCurve drive = *static_cast<const ::AnimationCurve*>(tyre.model->driveCurve->m_Ptr);
    ::AnimationCurve lateral = *static_cast<const ::AnimationCurve*>(tyre.model->lateralCurve->m_Ptr);
    float sum = 0.0f;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        for (int i = 0; i < 4; ++i)
            sum += drive.Evaluate(kSlips[i]);
        for (int i = 0; i < 4; ++i)
            sum += lateral.Evaluate(kAngles[i]);
        benchmark::DoNotOptimize(sum);
    }
    benchcounters::SetCollectorBytesCounter(state, before);
}
BENCHMARK(BM_NativeCurveForces);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TyreModelForces", "BM_NativeCurveForces", "<= 1.5"});
