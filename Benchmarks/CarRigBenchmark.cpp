// The race physics step with the car of the wheel rig (five bodies, eight joints) on a test track of
// 50,000 triangles with 60 loose cones and 20 trigger gates: PhysicsManager::FixedUpdate (the kit step, the
// reports turned into messages, the write-back and the interpolation records) beside the kit scene's own
// step of the same objects (Simulate and FetchResults, the Bullet world stepped once). Goal: <= 1.3x.
//
// Then the whole car step (the drivetrain's FixedUpdate with its four wheels' forces, the steering's
// Update, then the physics step) with the collector's bytes per step after warm-up (goal: 0); and the two
// halves apart (the steering with the physics step, the drivetrain with the physics step), which split
// where the collector's bytes come from. The raw-Bullet peer of the whole car is not written yet.
//
// The car drives round the track under the waypoint driver; every 600 steps the scene starts again
// (untimed). Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <memory>
#include <vector>

#include <cctype>
#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Game/Data/GarageCar.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Tests/Support/TestTrack.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Resources/ResourceManager.h"

namespace
{
constexpr int kStepsPerStart = 600;
constexpr float kStep = 1.0f / 60.0f;

// The game's test rig outside a test.
struct Host : gametest::GameTest
{
    void TestBody() override {}
    void Start()
    {
        SetUp();
        // The visual wheels' part resources and a sound manager, as the car tests have them.
        resources = static_cast<ResourceManager*>(
            ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        gametest::RigCar::AddWheelPartResources(
            [this](const char* path, ::Object& object)
            {
                std::string lower(path);
                for (char& c : lower)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                resources->AddResource(lower, PPtr<::Object>(&object));
            });
        AddScript<game::SoundManager>(MakeObject("SoundManager"));
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::RaceActive = true;
        game::GameGlobals::ControlScheme = 4;
    }
    void Stop()
    {
        game::GameGlobals::RaceActive = false;
        game::SoundManager::SetInstance(nullptr);
        game::TrackSetup::instance = nullptr;
        game::WaypointCourse::instance = nullptr;
        game::CheckpointTracker::instance = nullptr;
        game::RespawnPoints::instance = nullptr;
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        TearDown();
    }
    void Frame() { RunFrame(); }
    ResourceManager* resources = nullptr;
};

struct Scene
{
    Scene()
    {
        host.Start();
        gametest::RegisterRaceLayers();
        gametest::TestTrackOptions options;
        // 10 triangles per centre-line sample (road, two verges, two walls): 5,000 samples.
        options.arcSegments = 1500;
        options.segmentLength = 0.12f;
        options.straight = 120.0f;
        options.gates = 20;
        track.Build(options);
        // 60 cones: small loose boxes on the outer verge.
        for (int i = 0; i < 60; ++i)
        {
            const size_t sample = track.centre.size() * size_t(i) / 60;
            GameObject& cone =
                *CreateGameObjectWithComponents("Cone", "Transform", "BoxCollider", "Rigidbody", nullptr);
            cone.GetTransform().SetPosition(track.centre[sample] + track.outward[sample] * 9.0f +
                                            Vector3f(0, 0.4f, 0));
            cone.QueryComponent<BoxCollider>()->SetSize(Vector3f(0.3f, 0.7f, 0.3f));
            cone.QueryComponent<Rigidbody>()->SetMass(2.0f);
        }
        gametest::RigCarOptions carOptions;
        carOptions.waypointDriver = true;
        carOptions.surfaceProbes = true;
        carOptions.position = track.StartPosition();
        car.Build(carOptions);
        host.Frame();
        car.ReadyToDrive();
        car.garageCar->setupValue = 10.0f;
        for (int i = 0; i < 60; ++i)
            Drive(), host.Frame();
    }
    ~Scene() { host.Stop(); }
    void Drive() { car.drivetrain->SetThrottle(car.Speed() < 8.0f); }

    Host host;
    gametest::TestTrack track;
    gametest::RigCar car;
};

template <class Step> void Run(benchmark::State& state, Step step)
{
    std::unique_ptr<Scene> scene;
    int count = kStepsPerStart;
    size_t bytes = 0;
    int64_t measured = 0;
    for (auto _ : state)
    {
        if (count == kStepsPerStart)
        {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>();
            count = 0;
            state.ResumeTiming();
        }
        scene->Drive();
        const size_t before = GC_get_total_bytes();
        step(*scene);
        if (count >= 60)
        {
            bytes += GC_get_total_bytes() - before;
            ++measured;
        }
        ++count;
    }
    state.counters["gc_bytes_per_step"] = measured > 0 ? double(bytes) / double(measured) : 0.0;
}

void BM_RaceStepManager(benchmark::State& state)
{
    Run(state, [](Scene&) { GetPhysicsManager()->FixedUpdate(); });
}
BENCHMARK(BM_RaceStepManager)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RaceStepKit(benchmark::State& state)
{
    Run(state,
        [](Scene&)
        {
            PhysicsKit::Scene* kit = GetPhysicsScene();
            kit->Simulate(kStep);
            kit->FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
        });
}
BENCHMARK(BM_RaceStepKit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_WholeCarStep(benchmark::State& state)
{
    Run(state,
        [](Scene& scene)
        {
            scene.car.drivetrain->FixedUpdate();
            scene.car.steering->Update();
            GetPhysicsManager()->FixedUpdate();
        });
}
BENCHMARK(BM_WholeCarStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
void BM_SteeringAndPhysicsStep(benchmark::State& state)
{
    Run(state,
        [](Scene& scene)
        {
            scene.car.steering->Update();
            GetPhysicsManager()->FixedUpdate();
        });
}
BENCHMARK(BM_SteeringAndPhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
void BM_DrivetrainAndPhysicsStep(benchmark::State& state)
{
    Run(state,
        [](Scene& scene)
        {
            scene.car.drivetrain->FixedUpdate();
            GetPhysicsManager()->FixedUpdate();
        });
}
BENCHMARK(BM_DrivetrainAndPhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RaceStepManager", "BM_RaceStepKit", "<= 1.3"})
