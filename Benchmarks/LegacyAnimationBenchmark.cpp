// Legacy animation sampling: one Animation::Sample of 60 transforms (position, rotation and scale curves)
// and 20 float fields mixed from 3 states on 2 layers, by the fast path and by the general path (the same
// 3 states beside 30 active states of a clip that binds nothing, which sends the mix past the fast
// path's 32), beside a plain loop doing the same Hermite evaluations and weighted sums on plain arrays
// (quaternions summed with glm). Every run moves the states' times, so the curves' segment caches miss as
// they do in play. Goal: <= 1.5x the plain loop, and no allocation per sampling after the first: the
// "allocations" counter is the number of blocks taken for the NewDelete, DynamicArray, Animation and
// TempAlloc labels during the timed samplings and must stay 0.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Benchmarks/AnimationEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Animation/LegacyAnimationModule.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
constexpr int kTransforms = 60;
constexpr int kFloats = 20;
constexpr int kKeys = 3;
constexpr int kStates = 3;
// With the 3 main states this makes 33, one more than the fast path's 32. A smaller count would
// let the general benchmark fall back to the fast path, which RunSampling reports as an error.
constexpr int kIdleStates = 30;
const char* const kFloatFields[] = {"m_LocalPosition.x", "m_LocalScale.y"};

// The value of state s, property p, key k: distinct per state so that the mix is not trivial.
float KeyValue(int s, int p, int k)
{
    // State 1, property 2, key 1 gives 0.2 + 0.02 + 0.5 = 0.72.
    return 0.1f * float(s + 1) + 0.01f * float(p) + 0.5f * float(k);
}

// The fourth component is 1 before normalising, so the length is never zero. MakeClip and
// MakePlainScene both take their rotation keys from here, which keeps the two sides on the same
// data.
Quaternionf KeyRotation(int s, int p, int k)
{
    return Normalize(Quaternionf(0.1f * float(s), 0.02f * float(p), 0.3f * float(k), 1.0f));
}

std::string NodePath(int i)
{
    return "Node" + std::to_string(i);
}

// Builds the clip of state s: a position, a scale and a rotation curve for each transform, then
// the float curves. The name ends in the digit of s, which SetUpStates reads back, so s must stay
// below 10.
AnimationClip& MakeClip(int s)
{
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(("Clip" + std::to_string(s)).c_str());
    for (int p = 0; p < kTransforms; ++p)
    {
        Vector3Curve position, scale;
        QuaternionCurve rotation;
        position.path = scale.path = rotation.path = NodePath(p);
        for (int k = 0; k < kKeys; ++k)
        {
            // The keys lie at 0, 0.5 and 1, which spans every time that TimeAt returns.
            const float t = 0.5f * float(k);
            const float v = KeyValue(s, p, k);
            position.curve.AddKey(KeyframeVec3(t, Vector3f(v, 2.0f * v, -v)));
            scale.curve.AddKey(KeyframeVec3(t, Vector3f(1.0f + v, 1.0f, 1.0f - 0.1f * v)));
            rotation.curve.AddKey(KeyframeQuat(t, KeyRotation(s, p, k)));
        }
        clip->GetPositionCurves().push_back(position);
        clip->GetScaleCurves().push_back(scale);
        clip->GetRotationCurves().push_back(rotation);
    }
    for (int f = 0; f < kFloats; ++f)
    {
        FloatCurve curve;
        // Two float curves share a node: f = 6 and f = 7 both go to Node3, the first to
        // m_LocalPosition.x and the second to m_LocalScale.y. The 20 curves thus cover Node0 to
        // Node9, which have vector curves as well.
        curve.path = NodePath(f / 2);
        curve.attribute = kFloatFields[f % 2];
        curve.classID = ClassID::Transform;
        for (int k = 0; k < kKeys; ++k)
            curve.curve.AddKey(Keyframe(0.5f * float(k), KeyValue(s, kTransforms + f, k)));
        clip->GetFloatCurves().push_back(curve);
    }
    // Comes after the last curve is added, so that the after-load step finds the clip complete.
    clip->OnAfterLoad(0);
    return *clip;
}

struct Scene
{
    GameObject* root = nullptr;
    Animation* animation = nullptr;
};

// Built on the first call and kept until the program ends. The fast and general benchmarks share
// it, so whatever one run sets on the states is still there in the next, and SetUpStates has to
// set every state again.
Scene& TheScene()
{
    static Scene* s_Scene = []
    {
        // The engine must be running before the first object is created.
        StartAnimationEngineOnce();
        auto* scene = new Scene();
        scene->root = CreateGameObjectWithComponents("Rig", "Transform", nullptr);
        // The nodes are direct children of the root, so the bare name from NodePath is also the
        // path that the curves use.
        for (int i = 0; i < kTransforms; ++i)
        {
            GameObject* node = CreateGameObjectWithComponents(NodePath(i).c_str(), "Transform", nullptr);
            node->GetTransform().SetParent(&scene->root->GetTransform());
        }
        scene->animation = static_cast<Animation*>(
            Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
        scene->root->AttachComponent(*scene->animation);
        for (int s = 0; s < kStates; ++s)
            scene->animation->GetClipList().push_back(PPtr<AnimationClip>(&MakeClip(s)));
        // The idle states' clip animates a path that is not there.
        auto* idle = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        // A single position curve is what marks this clip as idle: SetUpStates and RunSampling
        // take a clip with more than one for a main clip.
        Vector3Curve nowhere;
        nowhere.path = "Nowhere";
        nowhere.curve.AddKey(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
        nowhere.curve.AddKey(KeyframeVec3(1.0f, Vector3f(1, 1, 1)));
        idle->GetPositionCurves().push_back(nowhere);
        idle->OnAfterLoad(0);
        for (int i = 0; i < kIdleStates; ++i)
            scene->animation->GetClipList().push_back(PPtr<AnimationClip>(idle));
        return scene;
    }();
    return *s_Scene;
}

// The 3 states: two on layer 0, one on layer 1 at weight 0.5; the idle ones on layer -1 when general.
void SetUpStates(Animation& animation, bool general)
{
    // Indexed by the digit in the clip's name. BM_PlainLoop repeats these weights, so a change
    // here must be made there too.
    const float weights[kStates] = {1.0f, 0.6f, 0.5f};
    const int32_t layers[kStates] = {0, 0, 1};
    for (int i = 0; i < animation.GetStateCount(); ++i)
    {
        AnimationState& state = *animation.GetStateAtIndex(i);
        const bool main = state.GetClip()->GetPositionCurves().size() > 1;
        // The character after "Clip" is the state number: "Clip2" gives 2. One digit is read, so
        // this holds for up to 10 main states.
        const int index = main ? state.GetClip()->GetName()[4] - '0' : 0; // "Clip<s>"
        // Disabling the idle states leaves 3 active ones for the fast path. It is set both ways
        // because an earlier run may have left them enabled.
        state.SetEnabled(main || general);
        state.SetWeight(main ? weights[index] : 1.0f, false);
        state.SetLayer(main ? layers[index] : -1);
    }
}

// Gives hundredths from 0 to 0.99. Run 1 gives 0.07, 0.20 and 0.33 for states 0, 1 and 2; for
// state 0, run 14 gives 0.98 and run 15 wraps to 0.05. As 7 and 100 share no factor, the times
// repeat only after 100 runs.
float TimeAt(int64_t run, int s)
{
    return float((run * 7 + s * 13) % 100) / 100.0f;
}

// Sets the states, samples once to bind, then puts counting allocators under the four labels for
// the timed loop alone. Afterwards it restores the allocators and checks that the blend counter of
// the wanted path went up.
void RunSampling(benchmark::State& state, bool general)
{
    Scene& scene = TheScene();
    Animation& animation = *scene.animation;
    SetUpStates(animation, general);
    // Collected ahead of the loop, so that finding the states is not part of the timing.
    std::vector<AnimationState*> mains;
    for (int i = 0; i < animation.GetStateCount(); ++i)
        if (animation.GetStateAtIndex(i)->GetClip()->GetPositionCurves().size() > 1)
            mains.push_back(animation.GetStateAtIndex(i));
    // The first sampling binds.
    animation.Sample();
    // Read after the binding sample, so that this sample cannot satisfy the path check below.
    const uint32_t fastBefore = animation.GetFastBlendCount();
    const uint32_t generalBefore = animation.GetGeneralBlendCount();

    MemoryManager& memory = GetMemoryManager();
    const MemoryLabel labels[] = {kMemNewDelete, kMemDynamicArray, kMemAnimation, kMemTempAlloc};
    // Every counter made before the first is installed, so that making them is not counted.
    std::vector<std::unique_ptr<CountingAllocator>> counters;
    std::vector<BaseAllocator*> previous(std::size(labels), nullptr);
    for (MemoryLabel label : labels)
        counters.push_back(std::make_unique<CountingAllocator>(*memory.GetAllocator(label)));
    // The allocators replaced here are kept in the order of the labels, for the restore after the
    // loop.
    for (size_t i = 0; i < std::size(labels); ++i)
        previous[i] = memory.SetLabelAllocator(labels[i], counters[i].get());
    int64_t run = 0;
    for (auto _ : state)
    {
        ++run;
        for (size_t s = 0; s < mains.size(); ++s)
            mains[s]->SetTime(TimeAt(run, int(s)));
        animation.Sample();
    }
    int64_t allocations = 0;
    // Restoring has to happen before the function returns: the counting allocators are destroyed
    // there, and the labels would be left pointing at them. It also precedes the writes to
    // state.counters, so that allocations made for the report are not counted.
    for (size_t i = 0; i < std::size(labels); ++i)
    {
        memory.SetLabelAllocator(labels[i], previous[i]);
        allocations += counters[i]->count.load();
    }
    state.counters["allocations"] = double(allocations);
    const bool pathTaken = general ? animation.GetGeneralBlendCount() > generalBefore
                                   : animation.GetFastBlendCount() > fastBefore;
    if (!pathTaken)
        state.SkipWithError("the sampling did not take the path it measures");
}

void BM_SampleFast(benchmark::State& state)
{
    RunSampling(state, false);
}

void BM_SampleGeneral(benchmark::State& state)
{
    RunSampling(state, true);
}

// The plain loop's curves: keys of one property of one state.
template <class V> struct PlainKey
{
    float time;
    // inSlope shapes the segment that ends at this key, outSlope the one that starts at it.
    V value, inSlope, outSlope;
};
template <class V> using PlainCurve = std::array<PlainKey<V>, kKeys>;

// Clamps to the first or last value outside the keys and evaluates a cubic between two keys. With
// keys at 0, 0.5 and 1 and t = 0.75, i is 1, dx is 0.5 and u is 0.5; h00 and h01 are then both
// 0.5, so with zero slopes the result is the mean of the two values.
template <class V> V Hermite(const PlainCurve<V>& keys, float t)
{
    if (t <= keys[0].time)
        return keys[0].value;
    if (t >= keys[kKeys - 1].time)
        return keys[kKeys - 1].value;
    int i = 0;
    // Needs no bounds check: t is below the last key's time here, so the loop stops at the last
    // segment at the latest. Key times must ascend strictly, or dx could be zero.
    while (t > keys[i + 1].time)
        ++i;
    const PlainKey<V>& a = keys[i];
    const PlainKey<V>& b = keys[i + 1];
    const float dx = b.time - a.time;
    const float u = (t - a.time) / dx;
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f, h10 = u3 - 2.0f * u2 + u, h01 = -2.0f * u3 + 3.0f * u2,
                h11 = u3 - u2;
    // Slopes are per unit of time while u runs from 0 to 1 over the segment, hence the factor dx.
    return a.value * h00 + a.outSlope * (h10 * dx) + b.value * h01 + b.inSlope * (h11 * dx);
}

struct PlainScene
{
    std::vector<PlainCurve<glm::vec3>> positions, scales; // [state * kTransforms + p]
    std::vector<PlainCurve<glm::quat>> rotations;
    std::vector<PlainCurve<float>> floats; // [state * kFloats + f]
    std::vector<glm::vec3> outPositions, outScales;
    std::vector<glm::quat> outRotations;
    std::vector<float> outFloats;
};

PlainScene MakePlainScene()
{
    PlainScene plain;
    for (int s = 0; s < kStates; ++s)
    {
        for (int p = 0; p < kTransforms; ++p)
        {
            PlainCurve<glm::vec3> position{}, scale{};
            PlainCurve<glm::quat> rotation{};
            for (int k = 0; k < kKeys; ++k)
            {
                const float t = 0.5f * float(k);
                const float v = KeyValue(s, p, k);
                position[k] = {t, glm::vec3(v, 2.0f * v, -v), glm::vec3(0.0f), glm::vec3(0.0f)};
                scale[k] = {t, glm::vec3(1.0f + v, 1.0f, 1.0f - 0.1f * v), glm::vec3(0.0f), glm::vec3(0.0f)};
                const Quaternionf q = KeyRotation(s, p, k);
                // glm::quat takes w first. The slopes are all-zero quaternions, not identities, so
                // that they add nothing to the sum.
                rotation[k] = {t, glm::quat(q.w, q.x, q.y, q.z), glm::quat(0, 0, 0, 0),
                               glm::quat(0, 0, 0, 0)};
            }
            // The order of the two loops gives the index state * kTransforms + p: state 2,
            // transform 5 lands at 125.
            plain.positions.push_back(position);
            plain.scales.push_back(scale);
            plain.rotations.push_back(rotation);
        }
        for (int f = 0; f < kFloats; ++f)
        {
            PlainCurve<float> curve{};
            for (int k = 0; k < kKeys; ++k)
                curve[k] = {0.5f * float(k), KeyValue(s, kTransforms + f, k), 0.0f, 0.0f};
            plain.floats.push_back(curve);
        }
    }
    // Sized once here, so the timed loop writes its results without allocating.
    plain.outPositions.resize(kTransforms);
    plain.outScales.resize(kTransforms);
    plain.outRotations.resize(kTransforms);
    plain.outFloats.resize(kFloats);
    return plain;
}

void BM_PlainLoop(benchmark::State& state)
{
    PlainScene plain = MakePlainScene();
    // The layer weights of the three states: layer 1 at 0.5 takes half, layer 0's 1 + 0.6 the rest.
    const float raw[kStates] = {1.0f, 0.6f, 0.5f};
    // Gives 0.3125, 0.1875 and 0.5, which add up to 1. The 1.6 is the sum of layer 0's raw weights
    // and has to follow them if they change.
    float weights[kStates] = {0.5f * raw[0] / 1.6f, 0.5f * raw[1] / 1.6f, raw[2]};
    int64_t run = 0;
    for (auto _ : state)
    {
        // Counts from 1 as in RunSampling, so both sides go through the same sequence of times.
        ++run;
        float times[kStates];
        for (int s = 0; s < kStates; ++s)
            times[s] = TimeAt(run, s);
        for (int p = 0; p < kTransforms; ++p)
        {
            glm::vec3 position(0.0f), scale(0.0f);
            // Starts from all zeros, as this is a sum. The first dot product is therefore 0 and
            // the first state's rotation is never negated.
            glm::quat rotation(0.0f, 0.0f, 0.0f, 0.0f);
            for (int s = 0; s < kStates; ++s)
            {
                const size_t i = size_t(s * kTransforms + p);
                position += Hermite(plain.positions[i], times[s]) * weights[s];
                scale += Hermite(plain.scales[i], times[s]) * weights[s];
                glm::quat q = Hermite(plain.rotations[i], times[s]);
                // q and -q are the same rotation, but summed with opposite signs they would
                // cancel. Negating brings q to the side of the sum so far.
                if (glm::dot(q, rotation) < 0.0f)
                    q = -q;
                rotation = rotation + q * weights[s];
            }
            const float length = glm::length(rotation);
            plain.outPositions[size_t(p)] = position;
            plain.outScales[size_t(p)] = scale;
            // A weighted sum of unit quaternions is not of unit length, so it is divided by its
            // length; a sum close to zero has no usable direction and becomes the identity.
            plain.outRotations[size_t(p)] = length < 0.00001f ? glm::quat(1, 0, 0, 0) : rotation / length;
        }
        for (int f = 0; f < kFloats; ++f)
        {
            float sum = 0.0f;
            for (int s = 0; s < kStates; ++s)
                sum += Hermite(plain.floats[size_t(s * kFloats + f)], times[s]) * weights[s];
            plain.outFloats[size_t(f)] = sum;
        }
        // Passing the pointers out and then clobbering memory makes the compiler treat the results
        // as read, so it cannot drop the stores or the work behind them.
        benchmark::DoNotOptimize(plain.outPositions.data());
        benchmark::DoNotOptimize(plain.outRotations.data());
        benchmark::DoNotOptimize(plain.outScales.data());
        benchmark::DoNotOptimize(plain.outFloats.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SampleFast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleGeneral)->Unit(benchmark::kMicrosecond);
} // namespace

// The strings must match the function names registered above, so renaming a benchmark means
// changing them here too. Both paths are held to the same plain loop, which mixes 3 states and has
// no counterpart for the 30 idle ones.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_SampleFast", "BM_PlainLoop", "<= 1.5"},
                                 {"BM_SampleGeneral", "BM_PlainLoop", "<= 1.5"})
