// One headless frame of a running race: the player loop with the race controller, the HUD, the cameras and
// every car behaviour (the player car under the throttle key down the straight, its steering at rest), with
// 1 and with 4 cars (three more spawned by the controller's SpawnCar onto grid slots 2-4, parked), beside
// the physics manager's FixedUpdate of the same scene alone (one fixed step, as one frame of 1/60 s takes).
// Goals: the frame within 2x of the physics step (the game's managed work no more than the physics), under
// 2 ms per frame with 4 cars, and no collector bytes per frame after warm-up (gc_bytes_per_call).
//
// Stepped alone, the scene's cars get no wheel forces from the game and come to rest, so that step is far
// cheaper than the one a race frame takes. A second peer shows the step of the scene in motion: before each
// timed step a whole frame runs untimed (the cars driven, awake and on the road as in the race), then one
// more fixed step is timed (its cars coast on what the frame left them).
//
// One scene serves all four benchmarks (the engine's rig starts once per process): the 1-car runs
// deactivate the three parked cars before their loop, the 4-car runs activate them. The scene is the race
// tests' (the code-built race scene with a 300-m loop and the roster's first car built from the game data),
// on the virtual clock, without window, on the null device (the rig's shaders are made on the tests'
// recording device before the race). Every 600 frames, untimed, the player car goes back to its start pose.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CollectorBytes.h"
#include "Game/Race/Tests/RaceFlowRig.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
namespace ke = kavraengine;
using game::RaceController;
using vantor::Ref;

constexpr int kThrottleKey = 273;  // the up arrow: the key scheme's throttle
constexpr int kFramesPerRun = 600; // then back to the start: the straight is 300 m

// The race rig outside a test.
struct Host : racetest::RaceFlowRig
{
    void TestBody() override {}
    // The rig, then the plain null device in place of the tests' recording one (the race is built after).
    void Start()
    {
        SetUp();
        SetGfxDevice(&nullDevice);
    }
    void Frame() { RunFrame(); }
    void Frames(int count) { RunFrames(count); }
    RaceController* Race(int32_t mode) { return StartRace(mode); }
    void Key(int key, bool down) { Input().SetKeyState(key, down); }

    NullGfxDevice nullDevice;
};

// The managed objects the benchmark keeps, where the collector sees them (static storage).
struct Kept
{
    Ref<RaceController> controller;
    Ref<game::CarController> player;
    Ref<ke::GameObject> parked[3];
};
Kept s_Kept;

struct Scene
{
    Scene()
    {
        host.Start();
        game::GameGlobals::ControlScheme = 4;
        Kept& k = s_Kept;
        k.controller = host.Race(2);
        k.player = RaceController::playerCar;
        // Three more cars of the same garage car on the next grid slots, parked (no input reaches them).
        for (int i = 0; i < 3; ++i)
        {
            k.controller->SpawnCar(Ref<game::GarageCar>(k.player->garageCar).Get());
            k.controller->PlaceCarOnGrid(2 + i);
            Ref<game::CarController> car = RaceController::playerCar;
            car->DropToGround();
            k.parked[i] = car->GetGameObject();
        }
        // Back to the first car: the switch list wraps.
        for (int i = 0; i < 4; ++i)
            k.controller->SwitchToNextCar();
        k.controller->OnHelpPanelClosed();
        host.Frames(48 + 300 + 200); // the fade, the start sequence and go
        for (Ref<ke::GameObject>& parked : k.parked)
            Ref<game::CarController>(parked->GetComponent<game::CarController>())->EnablePhysics();
        Ref<ke::Transform> body = k.player->body;
        startPosition = body->get_position();
        startAngles = body->GetEulerAngles();
        host.Key(kThrottleKey, true);
    }

    // The player car back at its start pose, as a respawn puts a car back.
    void ResetPlayer()
    {
        Ref<game::CarController> car = s_Kept.player;
        car->FreezePhysics();
        car->SetPose(startPosition, startAngles);
        car->EnablePhysics();
        car->DropToGround();
        frames = 0;
    }
    void SetCars(int count)
    {
        for (Ref<ke::GameObject>& parked : s_Kept.parked)
            parked->SetActive(count == 4);
        host.Frames(2);
    }
    // Untimed, after each iteration: the player car's speed summed, and every 600 frames back to the start.
    void Between()
    {
        speedSum += Ref<game::Drivetrain>(s_Kept.player->drivetrain)->speedKmh;
        if (++frames >= kFramesPerRun)
            ResetPlayer();
    }

    void Frame() { host.Frame(); }
    void PhysicsStep() { GetPhysicsManager()->FixedUpdate(); }

    Host host;
    ke::Vector3 startPosition;
    ke::Vector3 startAngles;
    int frames = 0;
    double speedSum = 0.0; // [km/h]
};

Scene& TheScene()
{
    static Scene* s_Scene = new Scene(); // lives for the program (the engine's teardown is not timed)
    return *s_Scene;
}

// The cars set, a warm-up, then the timed loop of one of the scene's paths with the untimed part between
// (a whole frame first when `driven`).
void RunPath(benchmark::State& state, int cars, void (Scene::*path)(), bool driven = false)
{
    Scene& scene = TheScene();
    scene.SetCars(cars);
    scene.ResetPlayer();
    auto between = [&]
    {
        if (driven)
            scene.Frame();
        scene.Between();
    };
    for (int i = 0; i < 60; ++i)
    {
        (scene.*path)();
        between();
    }
    scene.speedSum = 0.0;
    benchcounters::RunTimedSteps(state, [&] { (scene.*path)(); }, between);
    // The player car's mean speed over the iterations [km/h]: it drives during the frames.
    state.counters["player_kmh"] = benchmark::Counter(scene.speedSum, benchmark::Counter::kAvgIterations);
}

void BM_RaceFrame1Car(benchmark::State& state)
{
    RunPath(state, 1, &Scene::Frame);
}
BENCHMARK(BM_RaceFrame1Car)->Unit(benchmark::kMicrosecond);

void BM_PhysicsFixedUpdate1Car(benchmark::State& state)
{
    RunPath(state, 1, &Scene::PhysicsStep);
}
BENCHMARK(BM_PhysicsFixedUpdate1Car)->Unit(benchmark::kMicrosecond);

void BM_PhysicsFixedUpdateDriven1Car(benchmark::State& state)
{
    RunPath(state, 1, &Scene::PhysicsStep, true);
}
BENCHMARK(BM_PhysicsFixedUpdateDriven1Car)->Unit(benchmark::kMicrosecond);

void BM_RaceFrame4Cars(benchmark::State& state)
{
    RunPath(state, 4, &Scene::Frame);
}
BENCHMARK(BM_RaceFrame4Cars)->Unit(benchmark::kMicrosecond);

void BM_PhysicsFixedUpdate4Cars(benchmark::State& state)
{
    RunPath(state, 4, &Scene::PhysicsStep);
}
BENCHMARK(BM_PhysicsFixedUpdate4Cars)->Unit(benchmark::kMicrosecond);

void BM_PhysicsFixedUpdateDriven4Cars(benchmark::State& state)
{
    RunPath(state, 4, &Scene::PhysicsStep, true);
}
BENCHMARK(BM_PhysicsFixedUpdateDriven4Cars)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RaceFrame1Car", "BM_PhysicsFixedUpdate1Car", "<= 2"},
                                 {"BM_RaceFrame4Cars", "BM_PhysicsFixedUpdate4Cars", "<= 2"},
                                 {"BM_RaceFrame1Car", "BM_PhysicsFixedUpdateDriven1Car"},
                                 {"BM_RaceFrame4Cars", "BM_PhysicsFixedUpdateDriven4Cars"});
