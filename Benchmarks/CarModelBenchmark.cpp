// The car model's physics step: one Drivetrain::FixedUpdate with its four CarWheel::UpdateForces (managed
// code, the forces into the kit through the internal calls) beside a plain C++ loop of the same
// single-precision maths (the game test rig's twins over the native curves, transforms and bodies, the skid
// state, the wear and the road's shake) applying the same forces to the same bodies. Goal: <= 2x the plain loop and no collector bytes per step after
// warm-up (gc_bytes_per_call). Then SkidMarks::LateUpdate over four rings of 128 sections beside memcpy of
// buffers of the same size: time and collector bytes per rebuild.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CollectorBytes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Tests/Support/DrivetrainTwin.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Game/Vehicle/TyreModel.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptRandom.h"

namespace
{
namespace ke = kavraengine;

// The game's test rig outside a test: the engine with physics and the runtime, objects built in code.
struct Host : gametest::GameTest
{
    void TestBody() override {}
    void Start() { SetUp(); }
    void Frame() { RunFrame(); }
    template <class T> static T* Add(::GameObject& target) { return AddScript<T>(target); }
};

struct Scene
{
    Scene()
    {
        host.Start();
        rig.Build();
        host.Frame();
        rig.ReadyToDrive();
        game::Drivetrain* d = rig.drivetrain;
        rig.gearbox->gear = 3;
        d->pedals->clutch = 0.0f;
        d->pedals->throttle = 1.0f;
        d->SetRpm(4500.0f);
        for (int i = 0; i < 4; ++i)
            tyres[i] = static_cast<::AnimationCurve*>(Tyre(i)->driveCurve->m_Ptr);
        for (int i = 0; i < 4; ++i)
            laterals[i] = static_cast<::AnimationCurve*>(Tyre(i)->lateralCurve->m_Ptr);
        torque = static_cast<::AnimationCurve*>(d->torqueCurve->m_Ptr);
    }
    game::TyreModel* Tyre(int i) { return rig.wheel[i]->tyre.Get(); }
    // The same moving state before every step.
    void Reset()
    {
        rig.bodyRigidbody->SetVelocity(Vector3f(0.4f, 0.0f, 22.0f));
        for (::GameObject* w : rig.wheels)
            w->QueryComponent<Rigidbody>()->SetVelocity(Vector3f(0.4f, 0.0f, 22.0f));
    }

    Host host;
    gametest::CarRig rig;
    ::AnimationCurve* tyres[4] = {};
    ::AnimationCurve* laterals[4] = {};
    ::AnimationCurve* torque = nullptr;
};

Scene& TheScene()
{
    static Scene* s_Scene = new Scene(); // lives for the program (the engine's teardown is not timed)
    return *s_Scene;
}

void BM_ManagedCarStep(benchmark::State& state)
{
    Scene& scene = TheScene();
    game::Drivetrain* d = scene.rig.drivetrain;
    for (int i = 0; i < 100; ++i)
    {
        scene.Reset();
        d->FixedUpdate();
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        scene.Reset();
        d->FixedUpdate();
        benchmark::DoNotOptimize(d->rpm);
    }
    benchcounters::SetCollectorBytesCounter(state, before);
}
BENCHMARK(BM_ManagedCarStep);

void BM_NativeCarStep(benchmark::State& state)
{
    Scene& scene = TheScene();
    gametest::CarRig& rig = scene.rig;
    game::Drivetrain* d = rig.drivetrain;
    gametest::DrivetrainTwin twin;
    twin.rpm = 4500.0f;
    twin.engineOmega = 4500.0f * 6.2831855f / 60.0f;
    twin.throttle = 1.0f;
    twin.clutch = 0.0f;
    twin.gear = 3;
    twin.ratioGear = rig.gearbox->ratios->At(3);
    twin.radius = d->rearRadius;
    const float dt = 1.0f / 60.0f;
    const float tuning = rig.controller->garageCar->GetTuningValue();
    Rigidbody* bodies[4];
    Transform* frames[4];
    float peaks[4];
    for (int i = 0; i < 4; ++i)
    {
        bodies[i] = rig.wheels[i]->QueryComponent<Rigidbody>();
        frames[i] = &rig.wheels[i]->GetTransform();
        peaks[i] = scene.Tyre(i)->GetDrivePeak();
    }
    Transform& bodyFrame = rig.body->GetTransform();
    vantor::Ref<game::SkidState> skids[4];
    for (auto& skid : skids)
        skid = game::SkidState::New();
    const auto torque = [&](float rpm) { return scene.torque->Evaluate(rpm); };
    const auto axle = [&](bool front, float slip)
    {
        const int a = front ? 0 : 2;
        return scene.tyres[a]->Evaluate(slip) + scene.tyres[a + 1]->Evaluate(slip);
    };
    const auto wheels = [&]
    {
        float returns[4];
        for (int i = 0; i < 4; ++i)
        {
            Vector3f v = bodies[i]->GetVelocity();
            v.y = 0.0f;
            const Vector3f local = frames[i]->InverseTransformDirection(v);
            const bool front = i < 2;
            const float slip = front ? twin.frontSlip : twin.rearSlip;
            const float force = front ? twin.frontForce : twin.rearForce;
            ::AnimationCurve* lateral = scene.laterals[i];
            const ke::Vector3 f = gametest::WheelForceTwin(
                peaks[i], [&](float angle) { return lateral->Evaluate(angle); }, slip, force,
                ke::Vector3{local.x, local.y, local.z}, true, tuning);
            const float speed = Magnitude(v);
            skids[i]->Update(0, slip, std::fabs(local.x));
            scene.Tyre(i)->ApplyWear(std::fabs(slip), std::fabs(local.x));
            const Vector3f world = frames[i]->TransformDirection(Vector3f(f.x, f.y, f.z));
            const Vector3f at = frames[i]->GetPosition() - Vector3f(0.0f, twin.radius, 0.0f);
            bodies[i]->AddForceAtPosition(world, at);
            // The road's shake (surface kind 0): a random share of 60 per m/s, every step.
            bodies[i]->AddForceAtPosition(Vector3f(0.0f, speed * 60.0f * ScriptRandomRangeFloat(0.0f, 1.0f), 0.0f), at);
            returns[i] = frames[i]->InverseTransformDirection(world).z;
        }
        return std::pair<float, float>(returns[0] + returns[1], returns[2] + returns[3]);
    };
    for (auto _ : state)
    {
        scene.Reset();
        const float vz = bodyFrame.InverseTransformDirection(rig.bodyRigidbody->GetVelocity()).z;
        twin.Step(dt, vz, torque, axle, wheels);
        benchmark::DoNotOptimize(twin.rpm);
    }
}
BENCHMARK(BM_NativeCarStep);

// Four wheels' rings of 128 sections, one strip each.
struct Marks
{
    Marks()
    {
        TheScene();
        for (int i = 0; i < 4; ++i)
        {
            ::GameObject* object = CreateGameObjectWithComponents("Marks", "Transform", "MeshFilter", nullptr);
            rings[i] = Host::Add<game::SkidMarks>(*object);
        }
        TheScene().host.Frame(); // Start
        for (game::SkidMarks* ring : rings)
        {
            int last = -1;
            for (int i = 0; i < 128; ++i)
                last = ring->AddSkidMark(ke::Vector3{0.0f, 0.0f, 0.3f * float(i)}, ke::Vector3{0.0f, 1.0f, 0.0f},
                                         0.6f, last);
        }
    }
    game::SkidMarks* rings[4] = {};
};

void BM_SkidMarksRebuild(benchmark::State& state)
{
    static Marks marks;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        for (game::SkidMarks* ring : marks.rings)
        {
            ring->updated = true;
            ring->LateUpdate();
        }
    }
    benchcounters::SetCollectorBytesCounter(state, before);
    // Vertices, normals (12 bytes), tangents, colours (16), uvs (8) per vertex and 6 indices of 4 per quad.
    state.counters["buffer_bytes"] = double(4 * 127 * (4 * (12 + 12 + 16 + 16 + 8) + 6 * 4));
}
BENCHMARK(BM_SkidMarksRebuild);

void BM_MemcpyBuffers(benchmark::State& state)
{
    const size_t bytes = 4 * 127 * (4 * (12 + 12 + 16 + 16 + 8) + 6 * 4);
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["buffer_bytes"] = double(bytes);
}
BENCHMARK(BM_MemcpyBuffers);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ManagedCarStep", "BM_NativeCarStep", "<= 2"},
                                 {"BM_SkidMarksRebuild", "BM_MemcpyBuffers"});
