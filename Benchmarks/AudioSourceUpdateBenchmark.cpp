// The audio manager's per-frame update with 100 playing 3D sources (pan-level, spread and rolloff curves
// of 4 keys, transforms moving every frame) on the kit's capture output, beside a plain loop that does the
// same distance computations and curve evaluations over the same data. Goal: the manager within 1.5x.

#include "Platform/AudioKit/AudioKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioEngineStart.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
// Compares a full audio manager update with the bare arithmetic behind it, on one scene that both
// benchmarks share. The Scene is built on first use: it starts the engine, registers a listener
// and sets 100 looping sources playing. Every iteration of either benchmark first calls Move, so
// both pay for the same transform writes and the motion simply continues from one to the other.
// The manager's side then calls Update, while the plain side reads the positions and curves back
// from the same objects.
constexpr int kSources = 100;

// A 16-bit mono WAV of 4800 frames, 0.1 s at 48000 Hz. Two bytes a frame give 9600 bytes of data,
// a RIFF size of 36 + 9600 = 9636 and 96000 bytes a second; a change of format has to touch all of
// these.
std::vector<uint8_t> LoopWav()
{
    const uint32_t frames = 4800;
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    auto put = [&](uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    put(36 + frames * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(48000, 4);
    put(96000, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(uint32_t(uint16_t(int16_t(8000.0 * std::sin(0.05 * double(i))))), 2);
    return out;
}

// The keys span 0 to 1 because the curves are read at distance / max distance.
void FourKeys(AnimationCurve& curve, float a, float b, float c, float d)
{
    const AnimationCurve::Key keys[4] = {AnimationCurve::Key(0.0f, a), AnimationCurve::Key(0.3f, b),
                                         AnimationCurve::Key(0.6f, c), AnimationCurve::Key(1.0f, d)};
    curve.Assign(keys, 4);
}

struct Scene
{
    AudioManager* manager = nullptr;
    AudioListNode<Behaviour>* listenerNode = nullptr;
    Transform* listener = nullptr;
    std::vector<AudioSource*> sources;
    std::vector<Transform*> transforms;
    int frame = 0;

    Scene()
    {
        // The backend is chosen before the engine starts, so the manager created below comes up on
        // the capture output.
        AudioKit::HostAudioChoice choice;
        choice.output = AudioKit::HostOutput::kCaptureVirtual;
        AudioKit::SetHostAudioBackend(choice);
        audiotest::StartAudioEngine();
        manager = static_cast<AudioManager*>(CreateManagerFromCode(ClassID::AudioManager));
        SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
        manager->OnAfterLoad(0);
        auto* clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        const std::vector<uint8_t> wav = LoopWav();
        clip->SetAudioData(wav.data(), wav.size());
        clip->LoadSound();
        GameObject* listenerObject =
            CreateGameObjectWithComponents("Listener", "Transform", "AudioSource", nullptr);
        listener = listenerObject->QueryComponent<Transform>();
        // The list node only needs a Behaviour, so the object's AudioSource stands in for a
        // listener component.
        listenerNode = new AudioListNode<Behaviour>(
            static_cast<Behaviour*>(listenerObject->FindComponentExactClass(ClassID::AudioSource)));
        manager->AddListener(*listenerNode);
        for (int i = 0; i < kSources; ++i)
        {
            GameObject* gameObject =
                CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
            auto* source =
                static_cast<AudioSource*>(gameObject->FindComponentExactClass(ClassID::AudioSource));
            FourKeys(source->GetPanLevelCurve(), 0.2f, 0.7f, 0.9f, 1.0f);
            FourKeys(source->GetSpreadCurve(), 0.0f, 0.1f, 0.3f, 0.5f);
            FourKeys(source->GetRolloffCurve(), 1.0f, 0.6f, 0.2f, 0.0f);
            source->SetRolloffMode(AudioSource::kRolloffCustom);
            source->SetMaxDistance(100.0f);
            source->SetLoop(true);
            source->SetClip(clip);
            source->Play(0.0);
            sources.push_back(source);
            transforms.push_back(gameObject->QueryComponent<Transform>());
        }
        // Takes the first update after all the Play calls out of the measurement.
        manager->Update();
    }

    void Move()
    {
        ++frame;
        for (int i = 0; i < kSources; ++i)
        {
            // 0.0628 is about a hundredth of a full turn, so the 100 sources spread once around
            // the circle. A frame adds 0.01 rad, about 0.1 units on the radius of 10.
            const float angle = 0.01f * float(frame) + 0.0628f * float(i);
            transforms[size_t(i)]->SetPosition(
                Vector3f(10.0f * std::cos(angle), 0.5f * float(i % 7), 10.0f * std::sin(angle) + float(i)));
        }
    }
};

Scene& TheScene()
{
    // Allocated and never deleted, so no destructor runs against the engine at exit.
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

// Clamps x to the range of the keys, so a source beyond the maximum distance gets the last key's
// value: at distance 105 of 100, x = 1.05 is held at 1.0.
float HeldAt(AnimationCurve& curve, float x)
{
    float begin = 0.0f, end = 0.0f;
    curve.GetRange(begin, end);
    return curve.Evaluate(std::min(std::max(x, begin), end));
}

void BM_AudioManagerUpdate(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        scene.Move();
        scene.manager->Update();
    }
    state.SetItemsProcessed(state.iterations() * kSources);
}

// The same work without the kit and the components: positions, distances to the listener, the three
// curves evaluated at distance / max distance, the velocity from the displacement.
void BM_PlainLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Starts at the origin, so the first velocities are large; that alters the sum but not the
    // amount of work.
    std::vector<Vector3f> last(kSources);
    for (auto _ : state)
    {
        scene.Move();
        const Vector3f listener = scene.listener->GetPosition();
        float sum = 0.0f;
        for (int i = 0; i < kSources; ++i)
        {
            AudioSource& source = *scene.sources[size_t(i)];
            const Vector3f position = scene.transforms[size_t(i)]->GetPosition();
            // Turns the movement of one frame into units per second at 60 frames a second: 0.1
            // units become 6.
            const Vector3f velocity = (position - last[size_t(i)]) * 60.0f;
            last[size_t(i)] = position;
            const float x = Magnitude(position - listener) / source.GetMaxDistance();
            // Every result goes into the sum handed to DoNotOptimize, or the compiler could drop
            // the curve evaluations.
            sum += HeldAt(source.GetPanLevelCurve(), x) + HeldAt(source.GetSpreadCurve(), x) * 360.0f +
                   HeldAt(source.GetRolloffCurve(), x) + velocity.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSources);
}
} // namespace

// The pair is registered twice in alternation, so a drift in the machine's speed shows up as a
// difference between two runs of the same name.
BENCHMARK(BM_AudioManagerUpdate);
BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_AudioManagerUpdate);
BENCHMARK(BM_PlainLoop);
BENCHMARK_MAIN();
