// AnimationState::UpdateTime of 1,000 Repeat states over a one-second clip, 1/60 s per update, without
// events and with one event per cycle (delivered to a game object without scripts, so the walk and the
// delivery's component search are what is measured), beside a plain loop doing the same time arithmetic
// and wrap on plain records. Goal: <= 1.5x the plain loop without events, and no allocation per update:
// the "allocations" counter is the number of blocks taken from the engine's allocators for the NewDelete,
// DynamicArray and Animation labels during the timed updates and must stay 0.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Benchmarks/AnimationEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
constexpr int kStates = 1000;
constexpr double kFrame = 1.0 / 60.0;

struct Scene
{
    AnimationClip* plainClip = nullptr;
    AnimationClip* eventClip = nullptr;
    GameObject* receiver = nullptr;
};

Scene& StartOnce()
{
    static Scene* s_Scene = []
    {
        StartAnimationEngineOnce();
        auto* scene = new Scene();
        for (AnimationClip** clip : {&scene->plainClip, &scene->eventClip})
        {
            *clip = static_cast<AnimationClip*>(
                ProduceObjectOfClass<AnimationClip>(kMemBaseObject, kCreateObjectDefault));
            FloatCurve curve;
            curve.attribute = "m_LocalPosition.x";
            curve.classID = ClassID::Transform;
            curve.curve.AddKey(Keyframe(0.0f, 0.0f));
            curve.curve.AddKey(Keyframe(1.0f, 1.0f));
            (*clip)->GetFloatCurves().push_back(curve);
        }
        AnimationEvent event;
        event.time = 0.5f;
        event.functionName = "OnStep";
        scene->eventClip->GetEvents().push_back(event);
        scene->plainClip->OnAfterLoad(0);
        scene->eventClip->OnAfterLoad(0);
        scene->receiver = CreateGameObjectWithComponents("Runner", "Transform", nullptr);
        return scene;
    }();
    return *s_Scene;
}

// The plain peer: running time, sample time and the repeat wrap as the state keeps them.
struct PlainState
{
    double time = 0.0;
    double lastStamp = 0.0;
    float sampleTime = 0.0f;
    float speed = 1.0f;
};

void UpdatePlain(PlainState& state, double now, float start, float end)
{
    const float dt = float(now - state.lastStamp);
    state.lastStamp = now;
    const float step = state.speed * dt;
    if (step == 0.0f)
        return;
    state.time += double(step);
    float sample = state.sampleTime + step;
    if (sample >= end || sample < start)
    {
        const double length = double(end) - double(start);
        sample =
            float(double(start) + (state.time - start) - length * std::floor((state.time - start) / length));
    }
    state.sampleTime = sample;
}

void RunStates(benchmark::State& state, AnimationClip& clip)
{
    Scene& scene = StartOnce();
    // One block, as the peer's records are, so that both loops walk memory the same way.
    std::unique_ptr<AnimationState[]> states(new AnimationState[kStates]);
    for (int i = 0; i < kStates; ++i)
    {
        states[i].Init("Run", &clip, WrapMode::Repeat, false, 0.0);
        states[i].SetEnabled(true);
        states[i].SetTime(float(i) / float(kStates));
    }
    Component& receiver = *scene.receiver->GetComponentPtrAtIndex(0);
    double now = states[0].GetLastStamp();
    // Warm-up: every cursor found.
    for (int i = 0; i < 120; ++i)
    {
        now += kFrame;
        for (int s = 0; s < kStates; ++s)
            states[s].UpdateTime(now, receiver);
    }

    MemoryManager& memory = GetMemoryManager();
    CountingAllocator newDelete(*memory.GetAllocator(kMemNewDelete));
    CountingAllocator dynamicArray(*memory.GetAllocator(kMemDynamicArray));
    CountingAllocator animation(*memory.GetAllocator(kMemAnimation));
    BaseAllocator* previousNewDelete = memory.SetLabelAllocator(kMemNewDelete, &newDelete);
    BaseAllocator* previousDynamicArray = memory.SetLabelAllocator(kMemDynamicArray, &dynamicArray);
    BaseAllocator* previousAnimation = memory.SetLabelAllocator(kMemAnimation, &animation);
    for (auto _ : state)
    {
        now += kFrame;
        for (int s = 0; s < kStates; ++s)
            benchmark::DoNotOptimize(states[s].UpdateTime(now, receiver));
    }
    memory.SetLabelAllocator(kMemNewDelete, previousNewDelete);
    memory.SetLabelAllocator(kMemDynamicArray, previousDynamicArray);
    memory.SetLabelAllocator(kMemAnimation, previousAnimation);
    state.counters["allocations"] =
        double(newDelete.count.load() + dynamicArray.count.load() + animation.count.load());
    state.SetItemsProcessed(int64_t(state.iterations()) * kStates);
}

void BM_StateUpdateWithoutEvents(benchmark::State& state)
{
    RunStates(state, *StartOnce().plainClip);
}

void BM_StateUpdateOneEventPerCycle(benchmark::State& state)
{
    RunStates(state, *StartOnce().eventClip);
}

void BM_PlainTimeLoop(benchmark::State& state)
{
    std::vector<PlainState> states(kStates);
    for (int i = 0; i < kStates; ++i)
        states[size_t(i)].time = states[size_t(i)].sampleTime = float(i) / float(kStates);
    double now = 0.0;
    for (auto _ : state)
    {
        now += kFrame;
        for (PlainState& each : states)
            UpdatePlain(each, now, 0.0f, 1.0f);
        benchmark::DoNotOptimize(states.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStates);
}

BENCHMARK(BM_StateUpdateWithoutEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTimeLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateUpdateOneEventPerCycle)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_StateUpdateWithoutEvents", "BM_PlainTimeLoop", "<= 1.5"},
                                 {"BM_StateUpdateOneEventPerCycle", "BM_PlainTimeLoop"})
