// The tyre smoke's frame through the managed particle-system API: GetParticles then SetParticles of 1000
// particles (two internal calls, each waiting for the update jobs, the system's arrays copied field by
// field into the 84-byte records and back, lifetimes clamped, dead records walked out) beside, in the same
// program, a memcpy of the 1000 records out and back (the memory floor) and a plain field-by-field copy of
// the same particles from parallel arrays into records and back (the peer). Goal: the managed round trip
// within 1.5x the field-by-field copy.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Particles/ParticleSystem.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace particlebindingbench
{
namespace
{
namespace ke = kavraengine;

constexpr int kParticles = 1000;

void StartEngineOnce()
{
    static const bool s_Started = []
    {
        ke::RegisterKavraEngineImage();
        InstallMainInternalCallList();
        StartScriptingEngine(&RegisterParticleClasses);
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll"});
        manager->OnAfterLoad(0);
        return true;
    }();
    (void)s_Started;
}

// n live particles with varied fields.
std::vector<ParticleRecord> MakeRecords(int n)
{
    std::vector<ParticleRecord> records(size_t(n), ParticleRecord{});
    for (int i = 0; i < n; ++i)
    {
        ParticleRecord& r = records[size_t(i)];
        const float f = float(i);
        r.position = Vector3f(f, 0.5f * f, -f);
        r.velocity = Vector3f(1.0f, 2.0f, f);
        r.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
        r.rotation = 0.01f * f;
        r.size = 1.0f + 0.001f * f;
        r.color = ColorRGBA32(uint8_t(i), 128, 64, 255);
        r.randomSeed = uint32_t(i) * 2654435761u;
        r.startLifetime = 5.0f;
        r.lifetime = 1.0f + 0.003f * f;
    }
    return records;
}

// The tyre smoke's frame: copy out, change the velocities, copy back.
void BM_ManagedGetSetParticles(benchmark::State& state)
{
    StartEngineOnce();
    GameObject* gameObject = CreateGameObjectWithHideFlags("Smoke", true, 0, "Transform", "ParticleSystem", nullptr);
    auto& system = *static_cast<::ParticleSystem*>(gameObject->FindComponentExactClass(ClassID::ParticleSystem));
    system.GetSettings().playOnAwake = false;
    system.GetEmissionModule().rate.scalar = 0.0f;
    system.Play(false);
    const std::vector<ParticleRecord> records = MakeRecords(kParticles);
    system.SetParticles(records.data(), records.size());
    auto* managed = static_cast<ke::ParticleSystem*>(ScriptingWrapperForObject(&system));
    auto* array = ke::ParticleSystem::ParticleArray::New(kParticles);
    for (auto _ : state)
    {
        const int32_t n = managed->GetParticles(array);
        ke::ParticleSystem::Particle* particles = array->Elements();
        for (int32_t i = 0; i < n; ++i)
            particles[i].SetVelocity(particles[i].GetVelocity());
        managed->SetParticles(array, n);
        benchmark::ClobberMemory();
    }
    if (managed->get_particleCount() != kParticles)
        state.SkipWithError("particles lost");
    state.SetItemsProcessed(state.iterations() * kParticles);
    DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_ManagedGetSetParticles);

// The memory floor: the records out and back as whole blocks.
void BM_RecordMemcpy(benchmark::State& state)
{
    std::vector<ParticleRecord> store = MakeRecords(kParticles);
    std::vector<ParticleRecord> script(store.size());
    for (auto _ : state)
    {
        std::memcpy(script.data(), store.data(), store.size() * sizeof(ParticleRecord));
        benchmark::ClobberMemory();
        std::memcpy(store.data(), script.data(), store.size() * sizeof(ParticleRecord));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_RecordMemcpy);

// The peer: the same particles in plain parallel arrays, copied field by field into records and back.
struct PlainArrays
{
    std::vector<Vector3f> position, velocity, animatedVelocity, axisOfRotation;
    std::vector<float> rotation, size, lifetime, startLifetime, accumulator0, accumulator1;
    std::vector<ColorRGBA32> color;
    std::vector<uint32_t> randomSeed;
};

void BM_FieldByFieldCopy(benchmark::State& state)
{
    const std::vector<ParticleRecord> source = MakeRecords(kParticles);
    const size_t n = source.size();
    PlainArrays a;
    for (const ParticleRecord& r : source)
    {
        a.position.push_back(r.position);
        a.velocity.push_back(r.velocity);
        a.animatedVelocity.push_back(r.animatedVelocity);
        a.axisOfRotation.push_back(r.axisOfRotation);
        a.rotation.push_back(r.rotation);
        a.size.push_back(r.size);
        a.color.push_back(r.color);
        a.randomSeed.push_back(r.randomSeed);
        a.lifetime.push_back(r.lifetime);
        a.startLifetime.push_back(r.startLifetime);
        a.accumulator0.push_back(r.emitAccumulator[0]);
        a.accumulator1.push_back(r.emitAccumulator[1]);
    }
    std::vector<ParticleRecord> script(n);
    for (auto _ : state)
    {
        ParticleRecord* out = script.data();
        for (size_t i = 0; i < n; ++i)
        {
            ParticleRecord& r = out[i];
            r.position = a.position[i];
            r.velocity = a.velocity[i];
            r.animatedVelocity = a.animatedVelocity[i];
            r.axisOfRotation = a.axisOfRotation[i];
            r.rotation = a.rotation[i];
            r.size = a.size[i];
            r.color = a.color[i];
            r.randomSeed = a.randomSeed[i];
            r.lifetime = a.lifetime[i];
            r.startLifetime = a.startLifetime[i];
            r.emitAccumulator[0] = a.accumulator0[i];
            r.emitAccumulator[1] = a.accumulator1[i];
        }
        benchmark::ClobberMemory();
        for (size_t i = 0; i < n; ++i)
        {
            const ParticleRecord& r = out[i];
            a.position[i] = r.position;
            a.velocity[i] = r.velocity;
            a.animatedVelocity[i] = r.animatedVelocity;
            a.axisOfRotation[i] = r.axisOfRotation;
            a.rotation[i] = r.rotation;
            a.size[i] = r.size;
            a.color[i] = r.color;
            a.randomSeed[i] = r.randomSeed;
            a.lifetime[i] = r.lifetime;
            a.startLifetime[i] = r.startLifetime;
            a.accumulator0[i] = r.emitAccumulator[0];
            a.accumulator1[i] = r.emitAccumulator[1];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_FieldByFieldCopy);
} // namespace
} // namespace particlebindingbench

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ManagedGetSetParticles", "BM_FieldByFieldCopy", "<= 1.5"},
                                 {"BM_ManagedGetSetParticles", "BM_RecordMemcpy"});
