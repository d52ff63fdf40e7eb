// Binary read of animation clips from an in-memory stream, each beside a memcpy of the same bytes in the
// same program: a plain clip of about 1 MB (rotation and position keys, read as one block per curve), its
// compressed form (rotation keys unpacked; reported as keys per second), and an animator clip whose muscle
// clip holds 64k dense samples (one block copy into the clip's chained allocator). Every read goes into a
// fresh clip, made outside the timed part, as a load does. Goals: plain read <= 2x the copy, muscle clip
// <= 1.5x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"

namespace
{
constexpr int kCurves = 8;
constexpr int kRotationKeys = 1200; // 8 x 1200 x 52 bytes
constexpr int kPositionKeys = 1600; // 8 x 1600 x 40 bytes
constexpr uint32_t kDenseSamples = 65536;

AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(ProduceObjectOfClass<AnimationClip>(kMemBaseObject, kCreateObjectDefault));
}

void FillCurves(AnimationClip& clip)
{
    for (int c = 0; c < kCurves; ++c)
    {
        QuaternionCurve rotation;
        rotation.path = "Bone" + std::to_string(c);
        std::vector<KeyframeQuat> rotationKeys;
        for (int k = 0; k < kRotationKeys; ++k)
        {
            const float angle = 0.01f * float(k + c);
            KeyframeQuat key(float(k) / 30.0f, Quaternionf(0.0f, std::sin(angle), 0.0f, std::cos(angle)));
            key.inSlope = key.outSlope = Quaternionf(0.0f, 0.15f * std::cos(angle), 0.0f, -0.15f * std::sin(angle));
            rotationKeys.push_back(key);
        }
        rotation.curve.SetKeys(rotationKeys.data(), rotationKeys.size());
        clip.GetRotationCurves().push_back(rotation);
        Vector3Curve position;
        position.path = rotation.path;
        std::vector<KeyframeVec3> positionKeys;
        for (int k = 0; k < kPositionKeys; ++k)
            positionKeys.push_back(KeyframeVec3(float(k) / 30.0f, Vector3f(float(k), float(c), 0.5f)));
        position.curve.SetKeys(positionKeys.data(), positionKeys.size());
        clip.GetPositionCurves().push_back(position);
    }
}

struct StoredClips
{
    ByteArray plain{kMemTempAlloc};
    ByteArray compressed{kMemTempAlloc};
    ByteArray muscle{kMemTempAlloc};
};

const StoredClips& Stored()
{
    static StoredClips* s_Stored = [] {
        InitializeObjectRegistry();
        auto* stored = new StoredClips();
        AnimationClip* clip = NewClip();
        FillCurves(*clip);
        WriteObjectToByteArray(*clip, stored->plain, kTransferNone);
        clip->SetCompressed(true);
        WriteObjectToByteArray(*clip, stored->compressed, kTransferNone);
        DestroySingleObject(clip);

        AnimationClip* animator = NewClip();
        animator->SetAnimationType(AnimationClip::kGeneric);
        ByteArray scratch(kMemTempAlloc);
        WriteObjectToByteArray(*animator, scratch, kTransferNone);
        motorig::ClipMuscleConstant* constant = animator->GetMuscleClip();
        auto* samples = static_cast<float*>(animator->GetAllocator().Allocate(kDenseSamples * 4, 4));
        for (uint32_t i = 0; i < kDenseSamples; ++i)
            samples[i] = float(i) * 0.001f;
        motorig::DenseClip& dense = constant->m_Clip->m_DenseClip;
        dense.m_FrameCount = int32_t(kDenseSamples / 64);
        dense.m_CurveCount = 64;
        dense.m_SampleRate = 30.0f;
        dense.m_SampleArraySize = kDenseSamples;
        dense.m_SampleArray.Set(samples);
        // One block that holds the constant and its arrays.
        animator->SetMuscleClipSize(uint32_t(sizeof(motorig::ClipMuscleConstant) + kDenseSamples * 4 + 1024));
        WriteObjectToByteArray(*animator, stored->muscle, kTransferNone);
        DestroySingleObject(animator);
        return stored;
    }();
    return *s_Stored;
}

void ReadClip(benchmark::State& state, const ByteArray& bytes)
{
    size_t keys = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        AnimationClip* clip = NewClip();
        state.ResumeTiming();
        ReadObjectFromByteArray(*clip, bytes, kTransferNone);
        benchmark::DoNotOptimize(clip->GetRotationCurves().data());
        state.PauseTiming();
        keys = 0;
        for (const QuaternionCurve& curve : clip->GetRotationCurves())
            keys += size_t(curve.curve.GetKeyCount());
        DestroySingleObject(clip);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["rotation_keys"] = benchmark::Counter(double(keys), benchmark::Counter::kIsIterationInvariantRate);
}

void CopyBytes(benchmark::State& state, const ByteArray& bytes)
{
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        // The same pause as the reads, so that both pay its overhead.
        state.PauseTiming();
        state.ResumeTiming();
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_PlainClipRead(benchmark::State& state) { ReadClip(state, Stored().plain); }
void BM_PlainClipMemcpy(benchmark::State& state) { CopyBytes(state, Stored().plain); }
void BM_CompressedClipRead(benchmark::State& state) { ReadClip(state, Stored().compressed); }
void BM_CompressedClipMemcpy(benchmark::State& state) { CopyBytes(state, Stored().compressed); }
void BM_MuscleClipRead(benchmark::State& state) { ReadClip(state, Stored().muscle); }
void BM_MuscleClipMemcpy(benchmark::State& state) { CopyBytes(state, Stored().muscle); }

// Interleaved: each read beside its copy.
BENCHMARK(BM_PlainClipRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainClipMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompressedClipRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompressedClipMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MuscleClipRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MuscleClipMemcpy)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PlainClipRead", "BM_PlainClipMemcpy", "<= 2"},
                                 {"BM_CompressedClipRead", "BM_CompressedClipMemcpy"},
                                 {"BM_MuscleClipRead", "BM_MuscleClipMemcpy", "<= 1.5"})
