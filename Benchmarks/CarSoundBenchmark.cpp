// One frame of a car's sound behaviours (three engine layers with two sources each, the slide noise, the
// rolling noise and the squeal; 20 volume and pitch settings through the managed audio source) on the audio
// kit's mixer, beside the same 20 managed AudioSource volume and pitch calls in a plain loop. Goal: <= 2x
// the plain loop and no collector bytes per frame after warm-up (gc_bytes_per_call).

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CollectorBytes.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Tests/Support/GameAudioRig.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Sound/EngineSoundLayer.h"
#include "Game/Vehicle/Sound/TyreSounds.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
namespace ke = kavraengine;

// The game's audio rig outside a test.
struct Host : gametest::GameAudioTest
{
    void TestBody() override {}
    void Start() { SetUp(); }
    void Frame() { RunFrame(); }
    AudioClip* Clip(const std::vector<float>& samples) { return MakeClip(samples); }
    static ::GameObject& Object(const char* name) { return MakeObject(name); }
    template <class T> static T* Add(::GameObject& target) { return AddScript<T>(target); }
    static RigSource Source(::GameObject& target, AudioClip* clip) { return AddSource(target, clip, true); }
};

struct Scene
{
    Scene()
    {
        host.Start();
        game::SoundManager::SetInstance(Host::Add<game::SoundManager>(Host::Object("Sounds")));
        rig.Build();
        AudioClip* sine = host.Clip(audiokittest::Sine(440.0, 4800, 0.5f));
        const float bands[3][2] = {{0.0f, 3000.0f}, {2000.0f, 5000.0f}, {4000.0f, 7000.0f}};
        for (int i = 0; i < 3; ++i)
        {
            ::GameObject& holder = Host::Object("Engine");
            holder.GetTransform().SetParent(&rig.body->GetTransform());
            auto* layer = Host::Add<game::EngineSoundLayer>(holder);
            layer->throttleSource = Host::Source(holder, sine).managed;
            layer->coastSource = Host::Source(holder, sine).managed;
            layer->rpmBand = ke::Vector2{bands[i][0], bands[i][1]};
            layers[i] = layer;
        }
        ::GameObject& tyres = Host::Object("Tyres");
        tyres.GetTransform().SetParent(&rig.body->GetTransform());
        slide = Host::Add<game::SlideNoise>(tyres);
        roll = Host::Add<game::RollNoise>(tyres);
        squeal = Host::Add<game::TyreSqueal>(tyres);
        slide->source = Host::Source(tyres, sine).managed;
        roll->source = Host::Source(tyres, sine).managed;
        squeal->source = Host::Source(tyres, sine).managed;
        host.Frame();
        // A car at 4500 rpm, half throttle, sliding a little on the road with the rear wheels on a kerb.
        game::Drivetrain* d = rig.drivetrain;
        d->maxRpm = 7000.0f;
        d->rpm = 4500.0f;
        d->throttleCutCopyA = 1.0f;
        d->pedals->throttle = 0.5f;
        slide->bodyMotion->speed = 20.0f;
        for (int i = 0; i < 4; ++i)
        {
            game::CarWheel* wheel = rig.wheel[i];
            wheel->forcesEnabled = true;
            wheel->surfaceKind = i < 2 ? 0 : 1;
            wheel->slipAngle = 9.0f;
            wheel->longSlip = 0.2f;
        }
        for (int i = 0; i < 3; ++i)
        {
            peers[2 * i] = layers[i]->throttleSource.Get();
            peers[2 * i + 1] = layers[i]->coastSource.Get();
        }
        peers[6] = slide->source.Get();
        peers[7] = roll->source.Get();
        peers[8] = squeal->source.Get();
    }
    void Behaviours()
    {
        for (game::EngineSoundLayer* layer : layers)
            layer->Update();
        slide->Update();
        roll->Update();
        squeal->Update();
    }
    // The same 20 settings: volume and pitch of the six engine sources, the tyre sources' volumes (set to
    // 0 first, as the behaviours do) and the rolling and squeal pitches.
    void Plain(float v)
    {
        for (int i = 0; i < 6; ++i)
        {
            peers[i]->set_volume(v);
            peers[i]->set_pitch(1.0f + v);
        }
        for (int i = 6; i < 9; ++i)
        {
            peers[i]->set_volume(0.0f);
            peers[i]->set_volume(v);
        }
        peers[7]->set_pitch(v);
        peers[8]->set_pitch(0.9f + v);
    }

    Host host;
    gametest::CarRig rig;
    game::EngineSoundLayer* layers[3] = {};
    game::SlideNoise* slide = nullptr;
    game::RollNoise* roll = nullptr;
    game::TyreSqueal* squeal = nullptr;
    ke::AudioSource* peers[9] = {};
};

Scene& TheScene()
{
    static Scene* s_Scene = new Scene(); // lives for the program (the engine's teardown is not timed)
    return *s_Scene;
}

void BM_CarSoundFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (int i = 0; i < 100; ++i)
        scene.Behaviours();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        scene.Behaviours();
        benchmark::ClobberMemory();
    }
    benchcounters::SetCollectorBytesCounter(state, before);
}
BENCHMARK(BM_CarSoundFrame);

void BM_PlainSourceCalls(benchmark::State& state)
{
    Scene& scene = TheScene();
    float v = 0.25f;
    for (int i = 0; i < 100; ++i)
        scene.Plain(v);
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        scene.Plain(v);
        v = v < 0.5f ? v + 0.001f : 0.25f;
        benchmark::ClobberMemory();
    }
    benchcounters::SetCollectorBytesCounter(state, before);
}
BENCHMARK(BM_PlainSourceCalls);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CarSoundFrame", "BM_PlainSourceCalls", "<= 2"});
