// Sub-emission: a system's particles starting other systems' particles at their birth, collision and
// death. Each frame the emitting system copies its targets' emission data (the snapshots) before its job;
// the job records what the targets are to emit, and the main thread replays that into the targets when
// the frame finishes, so a job never touches another system. An immediate simulation on the main thread
// emits into the targets' staging stores at once.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// Deaths and collisions fire as a moment: their targets' bursts at time 0 and a rate's worth of 0.1 ms.
constexpr float kMomentStep = 0.0001f;
constexpr float kMomentDuration = 1.0f;
// The event buffer never holds more than this many sub-emissions per system and frame.
constexpr int kMaxSubEmitEvents = 1024;
// Immediate sub-emissions may chain (a target that is its own death sub-emitter and whose particles die
// at birth); past this depth further ones are dropped.
constexpr int kMaxImmediateDepth = 8;
int s_ImmediateDepth = 0; // main thread only: immediate emission runs in an immediate simulation

float FixedStepOfTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// The emission frame of a sub-emission: looking along the emitting particle's velocity, at its position.
Matrix4x4f EventFrame(const SubEmitEvent& event)
{
    const float speed = Magnitude(event.velocity);
    const Vector3f dir = speed > 1e-5f ? event.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    const float c = std::fabs(dir.z);
    Matrix3x3f rotation;
    rotation.SetIdentity();
    LookRotationToMatrix(dir, Vector3f(0.0f, c, 1.0f - c), rotation);
    Matrix4x4f frame;
    frame.FromMatrix3x3(rotation);
    frame.SetPosition(event.position);
    return frame;
}
} // namespace

// The sub-module's lists ------------------------------------------------------------------------------------------

int SubModule::GetEmitters(int kind, ParticleSystem* out[kMaxSubEmittersPerKind]) const
{
    const PPtr<ParticleSystem>* targets[kSubEmitterKindCount][kMaxSubEmittersPerKind] = {
        {&subEmitterBirth, &subEmitterBirth1},
        {&subEmitterCollision, &subEmitterCollision1},
        {&subEmitterDeath, &subEmitterDeath1}};
    if (kind < 0 || kind >= kSubEmitterKindCount)
        return 0;
    int n = 0;
    for (const PPtr<ParticleSystem>* target : targets[kind])
        if (ParticleSystem* system = *target)
            out[n++] = system;
    return n;
}

int SubModule::GetSubEmitterCount(int kind) const
{
    ParticleSystem* targets[kMaxSubEmittersPerKind];
    return GetEmitters(kind, targets);
}

// Firing ----------------------------------------------------------------------------------------------------------

uint32_t ParticleSystem::TriggerSubEmitter(ParticleEmissionState& state, SubEmitterSnapshot& snapshot,
                                           const ParticleMainSettings& settings, ParticleSystemRuntime& runtime,
                                           const ParticleStorage& store, int kind, int index, size_t particle,
                                           float time, float dt, float duration)
{
    Vector3f position = store.position[particle];
    Vector3f velocity = store.velocity[particle] + store.animatedVelocity[particle];
    if (settings.moveWithTransform)
    {
        position = runtime.localToWorld.MultiplyPoint3(position);
        velocity = runtime.localToWorld.MultiplyVector3(velocity);
    }
    uint32_t total = 0, rateCount = 0;
    snapshot.emission.CalculateEmission(state, velocity, time, std::min(duration, time + dt), dt, duration,
                                        snapshot.maxParticles, &total, &rateCount);
    if (total == 0)
        return 0;
    SubEmitEvent event;
    event.emitSpacing = state.emitSpacing;
    event.toEmitAccumulator = state.toEmitAccumulator;
    event.position = position;
    event.velocity = velocity;
    event.type = kind;
    event.subEmitterIndex = index;
    event.count = int(std::min<uint32_t>(total, uint32_t(std::numeric_limits<int>::max())));
    event.rateCount = int(std::min<uint32_t>(rateCount, uint32_t(event.count)));
    event.step = dt;
    event.time = time;
    if (!runtime.recordSubEmits)
    {
        if (snapshot.target != nullptr && s_ImmediateDepth < kMaxImmediateDepth)
        {
            ++s_ImmediateDepth;
            snapshot.target->EmitFromEvent(event, true);
            --s_ImmediateDepth;
        }
    }
    else if (runtime.subEmitEvents.size() < runtime.subEmitCapacity)
        runtime.subEmitEvents.push_back(event);
    return total;
}

void SubModule::UpdateBirth(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime,
                            ParticleStorage& store, size_t first, size_t end, float dt)
{
    DynamicArray<SubEmitterSnapshot>& births = runtime.subEmitters[kSubEmitterBirth];
    const int count = std::min<int>(int(births.size()), store.numEmitAccumulators);
    for (int k = 0; k < count; ++k)
    {
        SubEmitterSnapshot& snapshot = births[size_t(k)];
        const float delay = snapshot.startDelay;
        const float duration = snapshot.duration;
        float* accumulator = store.emitAccumulator[k].data();
        for (size_t j = first; j < end; ++j)
        {
            // The parent's age at the start of the step, on the sub-emitter's clock.
            const float age = std::max(store.startLifetime[j] - store.lifetime[j] - dt, 0.0f) - delay;
            if (!(age >= 0.0f && age < duration))
                continue;
            ParticleEmissionState state;
            state.toEmitAccumulator = accumulator[j];
            ParticleSystem::TriggerSubEmitter(state, snapshot, settings, runtime, store, kSubEmitterBirth, k, j, age,
                                              dt, duration);
            accumulator[j] = state.toEmitAccumulator;
        }
    }
}

void ParticleStorage::Kill(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime, ParticleStorage& store,
                           size_t index, size_t& count)
{
    DynamicArray<SubEmitterSnapshot>& deaths = runtime.subEmitters[kSubEmitterDeath];
    for (size_t k = 0; k < deaths.size(); ++k)
    {
        ParticleEmissionState state;
        ParticleSystem::TriggerSubEmitter(state, deaths[k], settings, runtime, store, kSubEmitterDeath, int(k), index,
                                          0.0f, kMomentStep, kMomentDuration);
    }
    --count;
    if (index != count)
        store.Move(index, count);
}

// Placing -----------------------------------------------------------------------------------------------------------

void ParticleSystem::EmitFromEvent(const SubEmitEvent& event, bool toStaging)
{
    if (event.count <= 0)
        return;
    ParticleSystemRuntime& runtime = *m_Runtime;
    Matrix4x4f frame = EventFrame(event);
    Vector3f velocity = event.velocity;
    if (m_Settings->moveWithTransform)
    {
        Matrix4x4f local;
        MultiplyMatrices4x4(runtime.worldToLocal, frame, local);
        frame = local;
        velocity = runtime.worldToLocal.MultiplyVector3(velocity);
    }
    float time = event.time;
    if (m_Settings->looping)
        time = std::fmod(time, m_Settings->lengthInSec);
    ParticleStorage& store = toStaging ? m_StagingParticles : m_Particles;
    const size_t old = store.Count();
    const size_t limit = size_t(std::max(m_InitialModule.maxNumParticles, 0));
    const size_t count = std::min(limit, old + size_t(event.count));
    store.Resize(count);
    const size_t first = std::min(count, old);
    ParticleEmissionState emission;
    emission.emitSpacing = event.emitSpacing;
    emission.toEmitAccumulator = event.toEmitAccumulator;
    StartParticles(emission, frame, store, first, uint32_t(event.rateCount), velocity, event.step, time, 0);
    if (first == 0)
        if (const GameObject* gameObject = GetGameObjectPtr(); gameObject != nullptr && gameObject->IsActiveInHierarchy())
        {
            // It simulates what it received without emitting by itself.
            runtime.playing = true;
            runtime.stopEmitting = true;
            AddToActiveList(*this);
        }
    const float f = FixedStepOfTime();
    if (f > 1e-4f)
        for (float extra = event.extraTime; extra >= f; extra -= f)
            UpdateParticles(store, first, f);
}

// The frame's data -----------------------------------------------------------------------------------------------

int ParticleSystem::SnapshotSubEmitters()
{
    ClearSubEmitterData();
    if (!m_SubModule->GetEnabled())
        return 0;
    ParticleSystemRuntime& runtime = *m_Runtime;
    int total = 0;
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
    {
        ParticleSystem* targets[SubModule::kMaxSubEmittersPerKind];
        const int n = m_SubModule->GetEmitters(kind, targets);
        DynamicArray<SubEmitterSnapshot>& snapshots = runtime.subEmitters[kind];
        snapshots.resize(size_t(n));
        for (int k = 0; k < n; ++k)
        {
            ParticleSystem& target = *targets[k];
            SubEmitterSnapshot& snapshot = snapshots[size_t(k)];
            snapshot.emission = target.m_EmissionModule;
            snapshot.startLifetime = target.m_InitialModule.startLifetime.scalar;
            snapshot.startDelay = target.m_Settings->startDelay;
            snapshot.duration =
                target.m_Settings->looping ? std::numeric_limits<float>::max() : target.m_Settings->lengthInSec;
            snapshot.maxParticles = std::max(target.m_InitialModule.maxNumParticles, 0);
            snapshot.target = &target;
            // A target that is not listed gets no pre-update of its own this frame: the placement of what
            // it receives needs its frame.
            if (target.m_ActiveIndex < 0)
                target.ReadFrameInputs();
            // The target no longer emits by itself.
            target.m_Runtime->stopEmitting = true;
            target.m_Runtime->invalidateProcedural = true;
            target.m_Runtime->isSubEmitter = true;
        }
        total += n;
    }
    return total;
}

void ParticleSystem::ReplaySubEmits()
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    for (size_t i = 0; i < runtime.subEmitEvents.size(); ++i)
    {
        const SubEmitEvent event = runtime.subEmitEvents[i];
        ParticleSystem* targets[SubModule::kMaxSubEmittersPerKind];
        const int n = m_SubModule->GetEmitters(event.type, targets);
        if (event.subEmitterIndex >= 0 && event.subEmitterIndex < n)
            targets[event.subEmitterIndex]->EmitFromEvent(event, false);
    }
    runtime.subEmitEvents.clear();
}

void ParticleSystem::ClearSubEmitterData()
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    for (DynamicArray<SubEmitterSnapshot>& snapshots : runtime.subEmitters)
        snapshots.clear_dealloc();
    runtime.subEmitEvents.clear_dealloc();
    runtime.subEmitCapacity = 0;
}

int ParticleSystem::EstimateSubEmitCapacity(bool fixedStep, float dt)
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    const ParticleEmissionState saved = runtime.emissionState;
    const float scaled = std::max(0.0f, m_Settings->speed) * (dt >= 0.0f ? dt : 0.0f);
    const float s = SubStepLength(fixedStep, scaled);
    int64_t particles = int64_t(m_Particles.Count());
    int64_t events = 5;
    if (s >= 1e-5f && s <= scaled)
    {
        events = 0;
        const float length = m_Settings->lengthInSec;
        float t = runtime.t;
        // Past the buffer's largest size the walk could only confirm the cap, and a frame of more steps than
        // that (over half a minute; in float precision a huge one would never end) is walked that far only.
        float left = runtime.accumulatedTime + scaled;
        for (int steps = 0; left >= s && particles + events < kMaxSubEmitEvents && steps < kMaxSubEmitEvents;
             ++steps, left -= s)
        {
            const float t0 = t;
            t = m_Settings->looping ? std::fmod(t + s, length) : std::min(length, t + s);
            uint32_t total = 0, rateCount = 0;
            if (m_EmissionModule.GetEnabled() && m_EmissionModule.type != EmissionModule::kEmissionTypeDistance)
                m_EmissionModule.CalculateEmission(runtime.emissionState, runtime.emitterVelocity, t0, t, s, length,
                                                   m_InitialModule.maxNumParticles, &total, &rateCount);
            particles += int64_t(total);
            events += particles;
        }
        events += 5;
    }
    runtime.emissionState = saved;
    return int(std::min<int64_t>(events + particles, kMaxSubEmitEvents));
}
