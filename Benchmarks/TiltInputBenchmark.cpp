// One TiltInput::Update on the gyroscope path plus SteeringResponse::GetSteering, beside a plain loop of
// the same single-precision maths and curve evaluations (the attitude remap, pitch and roll from gravity,
// the rate integration, the pitch correction, the composed target, the spherical interpolation, the yaw
// from the horizontal forward direction, the three angle interpolations and the steering curve), on the
// same sensor readings, interleaved. Goal: within 2x of the plain loop, and no managed bytes per update
// after warm-up. Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for
// interleaved medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameImage.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TiltInput.h"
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
constexpr float kGravity[3] = {-0.25f, -0.9f, -0.35f};
constexpr float kRate[3] = {0.02f, -0.03f, 0.01f};
constexpr float kAttitude[4] = {0.1f, 0.2f, 0.05f, 0.9721111f};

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
        vantor::CallMethod<void>(vantor::FindMethod(vantor::ClassOf<game::TiltInput>(), ".ctor", 0), rig.tilt);
        rig.tilt->yawRateScale = 2.0f;
        rig.tilt->pitchRateScale = 1.5f;
        game::TiltInput::shared.yawRateScale = 2.0f;
        game::TiltInput::shared.pitchRateScale = 1.5f;
        rig.response = vantor::New<game::SteeringResponse>();
        vantor::HandleNew(rig.response);
        rig.response->BuildCurves();
        return rig;
    }();
    return s_Rig;
}

// The plain twin: the same maths in single precision without the managed runtime.
struct Q
{
    float x, y, z, w;
};
struct V
{
    float x, y, z;
};

Q Mul(Q a, Q b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
V Cross(V a, V b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(V a, V b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V Normalised(V v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 1e-5f ? V{v.x / l, v.y / l, v.z / l} : V{0, 0, 0};
}
float Angle(V a, V b)
{
    float c = Dot(Normalised(a), Normalised(b));
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c) * 57.29578f;
}
V Rotate(Q q, V v)
{
    const V u{q.x, q.y, q.z};
    const V t = Cross(u, v);
    const V t2{2 * t.x, 2 * t.y, 2 * t.z};
    const V c = Cross(u, t2);
    return {v.x + q.w * t2.x + c.x, v.y + q.w * t2.y + c.y, v.z + q.w * t2.z + c.z};
}
Q AngleAxis(float degrees, V axis)
{
    const V n = Normalised(axis);
    const float h = degrees * 0.017453292f * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}
Q Slerp(Q a, Q b, float t)
{
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0)
    {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    if (d > 0.9995f)
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    const float th = std::acos(d);
    const float s = std::sin(th);
    const float wa = std::sin((1 - t) * th) / s;
    const float wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}
float LerpAngle(float a, float b, float t)
{
    float d = b - a;
    d = d - std::floor(d / 360.0f) * 360.0f;
    if (d > 180.0f)
        d -= 360.0f;
    return a + d * t;
}
// A curve of keys with flat tangents, clamped outside.
template <int N> float Flat(const float (&times)[N], const float (&values)[N], float t)
{
    if (t <= times[0])
        return values[0];
    for (int i = 1; i < N; ++i)
        if (t <= times[i])
        {
            const float s = (t - times[i - 1]) / (times[i] - times[i - 1]);
            return values[i - 1] + (values[i] - values[i - 1]) * (s * s * (3.0f - 2.0f * s));
        }
    return values[N - 1];
}

struct Twin
{
    Q rotation{0, 0, 0, 1};
    float yaw = 0, pitch = 0, roll = 0, yawOffset = 0, pitchOffset = 30;

    float Update(float dt)
    {
        const float t = 0.1f > dt ? dt / 0.1f : 1.0f;
        const Q a{kAttitude[0], kAttitude[1], kAttitude[2], kAttitude[3]};
        const Q remapped = Mul(Mul(Q{0.5f, 0.5f, -0.5f, 0.5f}, a), Q{0, 0, 1, 0});
        const V g{kGravity[0], kGravity[1], kGravity[2]};
        const V f0{0, 0, 1};
        const V up{0, 1, 0};
        const float d = Angle(g, f0) - 90.0f;
        const V b = Cross(f0, Cross(g, f0));
        const V down{0, -1, 0};
        const float rawRoll = Angle(b, down) * (Cross(b, down).z >= 0 ? 1.0f : -1.0f);
        const float fade = Flat({-90.0f, -80.0f, 80.0f, 90.0f}, {0.0f, 1.0f, 1.0f, 0.0f}, d);
        const float r = fade * rawRoll;
        const float rr = r * 0.017453292f;
        const float yawRate = -std::sin(rr) * kRate[0] - std::cos(rr) * kRate[1];
        const float pitchRate = std::cos(rr) * kRate[0] - std::sin(rr) * kRate[1];
        yawOffset += yawRate * (2.0f - 1.0f);
        const float k = pitchRate * (1.5f - 1.0f);
        if (-70.0f < d && d < 70.0f)
            pitchOffset += k;
        const float correction = Flat({-90.0f, pitchOffset, 90.0f}, {0.0f, -pitchOffset, 0.0f}, d);
        const V axis = Cross(up, Rotate(remapped, f0));
        const Q target = Mul(Mul(AngleAxis(yawOffset, up), AngleAxis(correction, axis)), remapped);
        rotation = Slerp(rotation, target, t);
        const V f = Rotate(rotation, f0);
        const V h = Cross(up, Cross(f, up));
        const float targetYaw = Angle(f0, h) * (f.x >= 0 ? 1.0f : -1.0f);
        yaw = LerpAngle(yaw, targetYaw, Flat({-90.0f, -85.0f, 85.0f, 90.0f}, {0.0f, t, t, 0.0f}, pitch));
        pitch = LerpAngle(pitch, d + correction, t);
        roll = LerpAngle(roll, r, t);
        const float range = 30.0f;
        return Flat({-180.0f, -90.0f, -range, 0.0f, range, 90.0f, 180.0f}, {0.0f, -1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
                    -roll);
    }
};

void BM_TiltInputUpdate(benchmark::State& state)
{
    Rig& rig = GetRig();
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
BENCHMARK(BM_TiltInputUpdate);

void BM_PlainTiltLoop(benchmark::State& state)
{
    GetRig();
    Twin twin;
    const float dt = GetTimeManager().GetDeltaTime();
    float steering = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(twin);
        steering += twin.Update(dt);
    }
    benchmark::DoNotOptimize(steering);
}
BENCHMARK(BM_PlainTiltLoop);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TiltInputUpdate", "BM_PlainTiltLoop", "<= 2"})
