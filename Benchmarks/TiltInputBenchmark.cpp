// One TiltInput::Update on the gyroscope path plus SteeringResponse::GetSteering, beside a plain loop of
// the same single-precision maths and curve evaluations (the attitude remap, pitch and roll from gravity,
// the rate integration, the pitch correction, the composed target, the spherical interpolation, the yaw
// from the horizontal forward direction, the three angle interpolations and the steering curve), on the
// same sensor readings, interleaved, with the default rate scales and with scaled ones. Goal: within 2x
// of the plain loop, and no managed bytes per update after warm-up. Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameImage.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Game/Vehicle/Tests/TiltTwin.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
namespace ke = kavraengine;

// A device held a little rolled and pitched, turning slowly.
const float kGravity[3] = {-0.25f, -0.9f, -0.35f};
const float kRate[3] = {0.02f, -0.03f, 0.01f};
const float kAttitude[4] = {0.1f, 0.2f, 0.05f, 0.9721111f};

struct Rig
{
    game::TiltInput* tilt = nullptr;
    game::SteeringResponse* response = nullptr;
    ManualMonotonicClock* clock = nullptr;
};

Rig& GetRig()
{
    static Rig s_Rig = []
    {
        Rig rig;
        game::HandOverGameImage();
        uikit::HandOverUiKitImage();
        ke::RegisterManagedImages();
        InstallMainInternalCallList();
        StartScriptingEngine([] { RegisterClassCallbacksOf<TimeManager>(); });
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine")};
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault))
            ->RebuildClassIDToScriptingClass();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        rig.clock = new ManualMonotonicClock();
        for (int frame = 0; frame < 4; ++frame)
        {
            rig.clock->AdvanceSeconds(1.0 / 60.0);
            GetTimeManager().Update();
        }
        static InputHostFunctions input;
        input.gyroGravity = [](float out[3])
        {
            for (int i = 0; i < 3; ++i)
                out[i] = kGravity[i];
        };
        input.gyroRotationRateUnbiased = [](float out[3])
        {
            for (int i = 0; i < 3; ++i)
                out[i] = kRate[i];
        };
        input.gyroAttitude = [](float out[4])
        {
            for (int i = 0; i < 4; ++i)
                out[i] = kAttitude[i];
        };
        SetInputHostFunctions(&input);
        static ApplicationHostFunctions application;
        application.gyroAvailable = [] { return true; };
        SetApplicationHostFunctions(&application);

        rig.tilt = vantor::New<game::TiltInput>();
        vantor::HandleNew(rig.tilt);
        vantor::CallMethod<void>(vantor::FindMethod(vantor::ClassOf<game::TiltInput>(), ".ctor", 0),
                                 rig.tilt);
        rig.response = vantor::New<game::SteeringResponse>();
        vantor::HandleNew(rig.response);
        rig.response->BuildCurves();
        return rig;
    }();
    return s_Rig;
}

// Rate scales of 1 (the defaults) leave the offsets, and so the curves' keys, as they are; scales of 2 and
// 1.5 move both offsets every update, so the pitch correction curve gets new keys every time.
void SetScales(float yawScale, float pitchScale)
{
    Rig& rig = GetRig();
    rig.tilt->yawRateScale = yawScale;
    rig.tilt->pitchRateScale = pitchScale;
    game::TiltInput::shared.yawRateScale = yawScale;
    game::TiltInput::shared.pitchRateScale = pitchScale;
}

void RunTilt(benchmark::State& state, float yawScale, float pitchScale)
{
    Rig& rig = GetRig();
    SetScales(yawScale, pitchScale);
    for (int i = 0; i < 8; ++i)
        rig.tilt->Update();
    const size_t before = GC_get_total_bytes();
    float steering = 0.0f;
    for (auto _ : state)
    {
        rig.tilt->Update();
        steering += rig.response->GetSteering();
    }
    benchmark::DoNotOptimize(steering);
    const size_t grown = GC_get_total_bytes() - before;
    state.counters["managed_bytes"] = double(grown);
    if (grown != 0)
        state.SkipWithError("the update allocated managed memory");
}

void RunTwin(benchmark::State& state, float yawScale, float pitchScale)
{
    GetRig();
    tilttwin::Twin twin;
    twin.yawRateScale = yawScale;
    twin.pitchRateScale = pitchScale;
    const float dt = GetTimeManager().GetDeltaTime();
    float steering = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(twin);
        steering += twin.Update(dt, kAttitude, kGravity, kRate);
    }
    benchmark::DoNotOptimize(steering);
}

void BM_TiltInputUpdate(benchmark::State& state)
{
    RunTilt(state, 1.0f, 1.0f);
}
BENCHMARK(BM_TiltInputUpdate);

void BM_PlainTiltLoop(benchmark::State& state)
{
    RunTwin(state, 1.0f, 1.0f);
}
BENCHMARK(BM_PlainTiltLoop);

void BM_TiltInputUpdateScaledRates(benchmark::State& state)
{
    RunTilt(state, 2.0f, 1.5f);
}
BENCHMARK(BM_TiltInputUpdateScaledRates);

void BM_PlainTiltLoopScaledRates(benchmark::State& state)
{
    RunTwin(state, 2.0f, 1.5f);
}
BENCHMARK(BM_PlainTiltLoopScaledRates);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TiltInputUpdate", "BM_PlainTiltLoop", "<= 2"},
                                 {"BM_TiltInputUpdateScaledRates", "BM_PlainTiltLoopScaledRates", "<= 2"})
