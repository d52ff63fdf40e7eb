// One system's update: time in sub-steps, emission, the module updates, integration and kills, the
// closed-form path, the prewarm window and the bounds. Runs in the system's job or on the main thread.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// The longest sub-step in seconds when the step is not fixed; SubStepLength splits a longer frame
// into equal parts.
constexpr float kMaxSubStep = 0.03f;
// A prewarm window walks its emission in fixed steps; past this many steps (over five hours at the
// default step) the float sums have drifted by whole steps and the walk would hold the main thread.
constexpr float kMaxPrewarmSteps = 1000000.0f;

float FixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// The start speed of a particle at normalised time t.
float StartSpeedOf(MinMaxCurve& curve, uint32_t seed, float t)
{
    return curve.Evaluate(t, GetParticleRandom(seed, ParticleRandomOffset::kStartSpeed));
}
} // namespace

// A long frame is cut into the fewest equal steps that respect kMaxSubStep, so no short remainder
// step is left: 0.1 s gives ceil(3.33) = 4 steps of 0.025 s. A fixed step ignores dt altogether.
float ParticleSystem::SubStepLength(bool fixedStep, float dt)
{
    if (fixedStep)
        return FixedDeltaTime();
    if (dt > kMaxSubStep)
        return dt / std::ceil(dt / kMaxSubStep);
    return dt;
}

namespace
{
// One hook for all systems, read by UpdateJob without a lock.
ParticleSystem::UpdateJobHook s_UpdateJobHook = nullptr;
} // namespace

void ParticleSystem::SetUpdateJobHook(UpdateJobHook hook)
{
    // Must come before the write, because update jobs read the pointer unguarded.
    SyncJobs();
    s_UpdateJobHook = hook;
}

// Job entry point; userData is the system itself. The ray budget and delta time are read from
// members, so both must be set before the job is started.
void* ParticleSystem::UpdateJob(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    if (s_UpdateJobHook != nullptr)
        s_UpdateJobHook(system);
    system.SimulateStep(system.m_Particles, false, false, system.m_RaycastBudget, system.m_JobDeltaTime);
    return nullptr;
}

// Banks the scaled frame time, lets StepLoop spend it in steps of s, then refreshes the bounds.
// Time that does not fill a step stays in accumulatedTime for the next call. A system that is not
// playing only gets its bounds updated.
void ParticleSystem::SimulateStep(ParticleStorage& store, bool fixedStep, bool procedural, int rayBudget, float dt)
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    // Clamped before the cast, as a negative budget would otherwise wrap to a huge unsigned
    // number.
    runtime.rayBudget = uint64_t(std::max(rayBudget, 0));
    // NaN and negative frames scale to nothing.
    const float scaled = std::max(0.0f, m_Settings->speed) * (dt >= 0.0f ? dt : 0.0f);
    const float s = SubStepLength(fixedStep, scaled);
    // Written as a negated comparison so that NaN leaves here too. StepLoop divides by s, so a
    // zero step must not get through; the bounds also stay as they were.
    if (!(s >= 1e-5f))
        return;
    if (runtime.playing)
    {
        runtime.accumulatedTime += scaled;
        // Distance emission happens once per call, over the whole scaled frame, and must read
        // runtime.t before StepLoop advances it. StepLoop skips this emission type, so nothing is
        // emitted twice.
        if (m_EmissionModule.type == EmissionModule::kEmissionTypeDistance)
        {
            const float t0 = runtime.t;
            float tEnd = t0 + runtime.accumulatedTime;
            // With a length of 5, t0 at 4.9 and 0.3 s banked, a looping system ends at 0.2 and a
            // non-looping one at 5.
            tEnd = m_Settings->looping ? std::fmod(tEnd, m_Settings->lengthInSec) : std::min(m_Settings->lengthInSec, tEnd);
            uint32_t total = 0, rateCount = 0;
            if (m_EmissionModule.GetEnabled())
                m_EmissionModule.CalculateEmission(runtime.emissionState, runtime.emitterVelocity, t0, tEnd, scaled,
                                                   m_Settings->lengthInSec, m_InitialModule.maxNumParticles, &total,
                                                   &rateCount);
            EmitParticles(store, rateCount, total, tEnd, scaled, 0);
        }
        StepLoop(store, procedural, s);
        if (procedural)
            RegenerateProcedural(store);
    }
    UpdateBounds(store);
}

// Spends the banked time in whole steps of s. Each step moves the clock, ages what already exists
// and only then emits, so new particles do not also receive a full step of ageing.
void ParticleSystem::StepLoop(ParticleStorage& store, bool procedural, float s)
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    const ParticleMainSettings& settings = *m_Settings;
    if (runtime.delayLeft > 0.0f)
    {
        // The delay consumes banked time first. With 0.1 s left and 0.25 s banked, 0.15 s remains
        // to simulate; with 0.5 s left and 0.2 s banked, the delay drops to 0.3 s and nothing is
        // simulated.
        const float d = runtime.delayLeft - runtime.accumulatedTime;
        runtime.accumulatedTime = d > 0.0f ? 0.0f : -d;
        runtime.delayLeft = std::max(d, 0.0f);
    }
    if (runtime.accumulatedTime < s)
        return;
    // Used only to tell newborn particles how many steps still follow; the loop itself ends on
    // accumulatedTime.
    const int n = int(runtime.accumulatedTime / s);
    int k = 0;
    do
    {
        const float t0 = runtime.t;
        runtime.t += s;
        // Runs before this step's updates can record events, so an event ages only by the steps
        // that come after its own.
        for (SubEmitEvent& event : runtime.subEmitEvents)
            event.extraTime += s;
        if (settings.looping)
        {
            if (runtime.t > settings.lengthInSec)
            {
                // A single subtraction wraps the clock as long as s is not longer than the loop:
                // with a length of 5, 4.99 + 0.02 becomes 0.01. A time exactly equal to the length
                // is not wrapped.
                runtime.t -= settings.lengthInSec;
                ++runtime.numLoops;
            }
        }
        else
            runtime.t = std::min(settings.lengthInSec, runtime.t);
        const float t1 = runtime.t;
        if (!settings.looping && t1 >= settings.lengthInSec)
        {
            // Set ahead of the emission test below, so the step in which a non-looping system
            // reaches its end emits nothing from that test.
            runtime.needRestart = true;
            runtime.stopEmitting = true;
        }
        if (procedural)
            for (EmissionBatch& batch : runtime.emissionBatches)
                batch.age += s;
        else
            UpdateParticles(store, 0, s);
        if (m_EmissionModule.type != EmissionModule::kEmissionTypeDistance && !runtime.stopEmitting)
        {
            // Both counts stay zero when the module is off, and the two consumers below return
            // early on a zero total.
            uint32_t total = 0, rateCount = 0;
            if (m_EmissionModule.GetEnabled())
                m_EmissionModule.CalculateEmission(runtime.emissionState, runtime.emitterVelocity, t0, t1, s,
                                                   settings.lengthInSec, m_InitialModule.maxNumParticles, &total,
                                                   &rateCount);
            // The closed-form path stores only a batch here, with age zero because the ageing
            // above has already run. Otherwise particles start now and are told the remaining
            // steps: for n = 3 the last argument is 2, 1, 0.
            if (procedural)
                RecordEmissionBatch(rateCount, total, t1, s);
            else
                EmitParticles(store, rateCount, total, t1, s, n - k - 1);
        }
        runtime.accumulatedTime -= s;
        MergeStaging();
        // Only between sub-steps, when another one follows; SimulateStep updates the bounds after
        // the last.
        if (!procedural && runtime.accumulatedTime >= s && m_ExternalForcesModule->GetEnabled())
            UpdateBounds(store);
        ++k;
    } while (runtime.accumulatedTime >= s);
}

// Appends up to total particles within the particle limit: with a limit of 100 and 95 alive, a
// total of 10 starts 5. rateCount is passed on uncut, which is harmless as StartParticles only
// compares slot indices with it.
void ParticleSystem::EmitParticles(ParticleStorage& store, uint32_t rateCount, uint32_t total, float time, float dt,
                                   int stepsAhead)
{
    if (total == 0)
        return;
    const size_t old = store.Count();
    const size_t limit = size_t(std::max(m_InitialModule.maxNumParticles, 0));
    const size_t count = std::min(limit, old + size_t(total));
    store.Resize(count);
    const Matrix4x4f frame = m_Settings->moveWithTransform ? Matrix4x4f::Identity() : m_Runtime->localToWorld;
    // If the limit was lowered below the live count, the resize has already shortened the store;
    // min(count, old) then equals count and no particle is started.
    StartParticles(m_Runtime->emissionState, frame, store, std::min(count, old), rateCount, m_Runtime->emitterVelocity,
                   dt, time, stepsAhead);
}

// Initialises the particles from first to the end of the store, then advances each by the part of
// the step it has already lived. The initial module, the shape and the start speed must be done in
// that order, since each works on what the one before left.
void ParticleSystem::StartParticles(const ParticleEmissionState& emission, const Matrix4x4f& frame,
                                    ParticleStorage& store, size_t first, uint32_t rateCount,
                                    const Vector3f& emitterVelocity, float dt, float time, int stepsAhead)
{
    m_InitialModule.Start(*m_Settings, store, frame, first, time);
    if (m_ShapeModule.GetEnabled())
        m_ShapeModule.Start(*m_Runtime, store, frame, first);
    const float normalizedTime = time / m_Settings->lengthInSec;
    const Vector3f inherited = m_InitialModule.inheritVelocity * emitterVelocity;
    size_t end = store.Count();
    for (size_t i = first; i < end; ++i)
    {
        const float speed = StartSpeedOf(m_InitialModule.startSpeed, store.randomSeed[i], normalizedTime);
        // The inherited velocity is added after the multiplication, so the start speed does not
        // scale it.
        store.velocity[i] = store.velocity[i] * speed + inherited;
    }
    for (size_t i = first; i < end;)
    {
        float o = 0.0f;
        // o is the share of the step since the particle's birth. With an accumulator of 0.5 and a
        // spacing of 0.25, the first three rate particles get 0.125, 0.375 and 0.625. Burst
        // particles keep 0 and so are born at the end of the step.
        if (i - first < rateCount)
            o = std::clamp((float(i - first) + emission.toEmitAccumulator) * emission.emitSpacing, 0.0f, 1.0f);
        const float m = o * dt;
        UpdateModules(store, i, i + 1, m);
        // Moves the particle back to where the emitter was at its birth, counting the sub-steps
        // still to come. With o = 0.25, two steps ahead and dt = 0.02, that is 0.045 s of emitter
        // motion. In local space the emitter velocity is zero and nothing moves.
        store.position[i] = store.position[i] - (o + float(stepsAhead)) * dt * emitterVelocity;
        store.lifetime[i] -= m;
        if (store.lifetime[i] < 0.0f)
        {
            // A lifetime shorter than the part step ends at once. Kill lowers end and may put
            // another particle into slot i, so i must not advance.
            ParticleStorage::Kill(*m_Settings, *m_Runtime, store, i, end);
            continue;
        }
        store.position[i] = store.position[i] + o * dt * (store.velocity[i] + store.animatedVelocity[i]);
        if (store.usesRotationalSpeed)
            store.rotation[i] += o * dt * store.rotationalSpeed[i];
        if (m_SubModule->GetEnabled())
            SubModule::UpdateBirth(*m_Settings, *m_Runtime, store, i, i + 1, m);
        ++i;
    }
    // Cuts off the slots freed by the kills above.
    store.Resize(end);
}

// Serves both a single newborn with its part step and a whole range with a full step. The initial
// module goes first because it clears the animated velocity, which would wipe out anything a later
// module had put there.
void ParticleSystem::UpdateModules(ParticleStorage& store, size_t first, size_t end, float dt)
{
    // Gravity always; the optional modules' updates join here in this order: rotation, velocity, force,
    // external forces, clamp velocity, rotation by speed.
    m_InitialModule.Update(*m_Settings, *m_Runtime, store, first, end, dt);
    UpdateMotionModules(store, first, end, dt);
}

// Must name every module that UpdateMotionModules runs. If one were missing here, UpdateParticles
// could take its fused pass, which never calls the modules, and that module would be silently
// skipped.
bool ParticleSystem::HasMotionModules() const
{
    return m_VelocityModule->GetEnabled() || m_ForceModule->GetEnabled() || m_ExternalForcesModule->GetEnabled() ||
           m_ClampVelocityModule->GetEnabled();
}

void ParticleSystem::UpdateMotionModules(ParticleStorage& store, size_t first, size_t end, float dt)
{
    const ParticleMainSettings& settings = *m_Settings;
    const ParticleSystemRuntime& runtime = *m_Runtime;
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->Update(settings, runtime, store, first, end, dt);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->Update(settings, runtime, store, first, end, dt);
    if (m_ExternalForcesModule->GetEnabled())
        m_ExternalForcesModule->Update(settings, runtime, store, first, end, dt);
    // Comes last so that it limits the velocity left by the modules above; unlike them it takes no
    // time step.
    if (m_ClampVelocityModule->GetEnabled())
        m_ClampVelocityModule->Update(settings, runtime, store, first, end);
}

// Advances the particles from first onward by dt. The module update must happen exactly once on
// every path: up front when motion modules are on, inside the fused pass when nothing dies, or
// just before the kill walk otherwise.
void ParticleSystem::UpdateParticles(ParticleStorage& store, size_t first, float dt)
{
    // The optional modules' updates run right after the initial module's, and so before the walk
    // below (the fused pass is for systems without them).
    const size_t n = store.Count();
    const bool modulesFirst = HasMotionModules();
    if (modulesFirst)
        UpdateModules(store, first, n, dt);
    // Lifetimes first, in a pass of their own; the rest depends on whether any particle dies.
    float* lifetime = store.lifetime.data();
    uint32_t dies = 0; // a word, not a bool: the compiler vectorises this loop then
    for (size_t i = first; i < n; ++i)
    {
        lifetime[i] -= dt;
        // Collects the deaths without a branch; a lifetime of exactly zero still counts as alive,
        // matching the test in the kill walk.
        dies |= uint32_t(lifetime[i] < 0.0f);
    }
    const bool anyDies = dies != 0;
    Vector3f* position = store.position.data();
    Vector3f* velocity = store.velocity.data();
    Vector3f* animated = store.animatedVelocity.data();
    size_t count = n;
    if (!anyDies && !modulesFirst)
    {
        // The initial module's update (gravity, the module velocity cleared) and the integration in one
        // pass: per particle the same operations in the same order as the walk's.
        const Vector3f dv = m_InitialModule.GetGravity(*m_Settings, *m_Runtime) * dt;
        const Vector3f zero(0.0f, 0.0f, 0.0f);
        // A velocity change shorter than 1e-4 per step is not applied, which also spares the
        // addition for systems without gravity.
        if (SqrMagnitude(dv) >= 1e-8f)
            for (size_t i = first; i < n; ++i)
            {
                // Velocity changes before position, so the new velocity already drives this step's
                // movement.
                velocity[i] = velocity[i] + dv;
                animated[i] = zero;
                position[i] = position[i] + (velocity[i] + animated[i]) * dt;
            }
        else
            for (size_t i = first; i < n; ++i)
            {
                animated[i] = zero;
                position[i] = position[i] + (velocity[i] + animated[i]) * dt;
            }
        // The fused pass replaces the initial module's update, so it also resets the rotational
        // speed; the rotation pass below then adds zero.
        if (store.usesRotationalSpeed)
            std::fill(store.rotationalSpeed.data() + first, store.rotationalSpeed.data() + n, 0.0f);
    }
    else
    {
        if (!modulesFirst)
            UpdateModules(store, first, n, dt);
        // Kill, then integrate the survivors: one walk, as a particle moved into a freed slot is examined
        // (and moved) there; its lifetime was counted down above like every other's.
        for (size_t i = first; i < count;)
        {
            if (lifetime[i] < 0.0f)
            {
                ParticleStorage::Kill(*m_Settings, *m_Runtime, store, i, count);
                continue;
            }
            position[i] = position[i] + (velocity[i] + animated[i]) * dt;
            ++i;
        }
        // From here on count covers the survivors only, so the rotation and birth passes do not
        // touch dead particles.
        store.Resize(count);
    }
    if (store.usesRotationalSpeed)
        for (size_t i = first; i < count; ++i)
            store.rotation[i] += store.rotationalSpeed[i] * dt;
    if (m_SubModule->GetEnabled())
        SubModule::UpdateBirth(*m_Settings, *m_Runtime, store, first, count, dt);
    // Runs after integration, so collisions are tested against this step's final positions.
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->Update(*m_Settings, *m_Runtime, store, first, dt);
}

// Remembers an emission as one record instead of as particles; RegenerateProcedural later turns it
// back into them.
void ParticleSystem::RecordEmissionBatch(uint32_t rateCount, uint32_t total, float time, float dt)
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    uint64_t sum = 0;
    for (const EmissionBatch& batch : runtime.emissionBatches)
        sum += batch.count;
    // The limit applies to the sum over all batches: with a limit of 100, 95 recorded and 10 new,
    // the batch gets 5. A zero total makes cap no larger than sum, so no empty batch is stored.
    const uint64_t cap = std::min<uint64_t>(uint64_t(std::max(m_InitialModule.maxNumParticles, 0)), total + sum);
    if (sum >= cap)
        return;
    EmissionBatch batch;
    batch.time = time;
    batch.accumulator = runtime.emissionState.toEmitAccumulator;
    // Multiplying by the step length turns the spacing from a share of a step into seconds.
    batch.spacing = runtime.emissionState.emitSpacing * dt;
    batch.count = cap - sum;
    batch.rateCount = rateCount;
    runtime.emissionBatches.push_back(batch);
}

// Rebuilds the whole store from the batches, computing each particle's state directly from its
// age, so the cost does not depend on how many steps were taken.
void ParticleSystem::RegenerateProcedural(ParticleStorage& store)
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    store.Resize(0);
    const Matrix4x4f frame = m_Settings->moveWithTransform ? Matrix4x4f::Identity() : runtime.localToWorld;
    const Vector3f g = m_InitialModule.GetGravity(*m_Settings, runtime);
    for (size_t b = 0; b < runtime.emissionBatches.size();)
    {
        const EmissionBatch batch = runtime.emissionBatches[b];
        const size_t first = store.Count();
        m_InitialModule.StartFromBatches(*m_Settings, runtime, store, batch);
        // A batch that yields no particles is dropped by moving the last batch into its place. b
        // stays put so that the moved batch is handled too; the order of batches is not kept.
        if (store.Count() == first)
        {
            runtime.emissionBatches[b] = runtime.emissionBatches.back();
            runtime.emissionBatches.pop_back();
            continue;
        }
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.Start(runtime, store, frame, first);
        const float normalizedTime = batch.time / m_Settings->lengthInSec;
        for (size_t i = first; i < store.Count(); ++i)
        {
            const uint64_t l = i - first;
            const float speed = StartSpeedOf(m_InitialModule.startSpeed, store.randomSeed[i], normalizedTime);
            store.velocity[i] = store.velocity[i] * speed;
            const float rate = l < batch.rateCount ? 1.0f : 0.0f;
            // Rate particles were born before the end of their step and are older than the batch.
            // With an age of 0.5, an accumulator of 0.5 and a spacing of 0.005, the third is 0.5 +
            // 2.5 * 0.005 = 0.5125 s old; burst particles are 0.5.
            const float age = batch.age + (float(l) + batch.accumulator) * batch.spacing * rate;
            // Constant-acceleration motion from the start velocity, so the position must be
            // computed before the next line adds gravity to that velocity.
            store.position[i] = store.position[i] + store.velocity[i] * age + 0.5f * g * (age * age);
            store.velocity[i] = store.velocity[i] + g * age;
        }
        ++b;
    }
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->UpdateProcedural(*m_Settings, runtime, store);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->UpdateProcedural(*m_Settings, runtime, store);
}

// Finds how much of the time up to x has to be simulated, as particles older than the longest
// lifetime are gone by then. On success span holds that time, and the loop time and emission
// fraction are set for its start. False means the window is not to be simulated.
bool ParticleSystem::ComputePrewarmWindow(float& span, float x)
{
    const float f = FixedDeltaTime();
    const float length = m_Settings->lengthInSec;
    float life = m_InitialModule.startLifetime.GetRange().second;
    // Even the last particle is dead by then: a length of 5 and a lifetime of 2 leave nothing at x
    // = 8.
    if (!m_Settings->looping && life + length < x)
        return false;
    if (m_SubModule->GetEnabled())
    {
        DynamicArray<const ParticleSystem*> path(kMemTempAlloc);
        life = std::max(life, SubEmitterChainLifetime(life, path));
    }
    // Taking off x's remainder makes start + span equal x. For x = 10.01, a step of 0.02 and a
    // lifetime of 3, r is 0.01, start is 7 and span is 3.01.
    const float r = std::fmod(x, f);
    span = r + life;
    float start = x - life - r;
    float sign = 1.0f;
    float width = 0.0f;
    // Without prewarm there is no history before time zero, so the window is cut to x and starts
    // at 0 at the earliest.
    if (!m_Settings->prewarm)
    {
        span = std::min(r + life, x);
        if (start < 0.0f)
            start = 0.0f;
        else
            width = std::fabs(start);
    }
    else
    {
        // A prewarmed window may begin before zero. With a length of 5 and start = -7, width is 7
        // and start wraps to 3; sign remembers that the walk leads up to time zero instead of away
        // from it.
        sign = start < 0.0f ? -1.0f : 1.0f;
        width = std::fabs(start);
        while (start < 0.0f)
            start += length;
    }
    m_Runtime->t = std::fmod(start, length);
    const float end = width + start;
    // Rejects values so large that adding a step is lost in rounding, since the walk below would
    // then never advance: at 1048576 s a float cannot register 0.02. The negated form also catches
    // NaN.
    if (!(start < start + f && end < end + f) || !((end - start) / f <= kMaxPrewarmSteps))
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a "
                          "too large value.",
                          GetInstanceID());
        return false;
    }
    float m = 0.0f;
    if (end > start + 1e-4f)
    {
        // The walk uses its own emission state, so only the resulting fraction reaches the system.
        ParticleEmissionState scratch;
        for (;;)
        {
            const float next = start + f;
            if (m_EmissionModule.GetEnabled())
            {
                uint32_t total = 0, rateCount = 0;
                m_EmissionModule.CalculateEmission(scratch, Vector3f(0.0f, 0.0f, 0.0f), std::fmod(start, length),
                                                   std::fmod(next, length), f, length, m_InitialModule.maxNumParticles,
                                                   &total, &rateCount);
            }
            // The tolerance keeps rounding from adding a step: walking from 0.06 to 0.12 in steps
            // of 0.02 takes three.
            if (next + 1e-4f < end)
                start = next;
            else
            {
                m = scratch.toEmitAccumulator;
                break;
            }
        }
    }
    // A walk that led up to time zero yields the complement: m = 0.3 gives 0.7001, against 0.3001
    // for a forward one.
    m_Runtime->emissionState.toEmitAccumulator = (sign > 0.0f ? m : 1.0f - m) + 1e-4f;
    return true;
}

// Returns the longest time until the last particle down the sub-emitter chain dies, where start is
// the time already spent above. With start = 2, a target living 3 s gives 5, and its own target
// living 1 s gives 6. Returns 0 without targets, so callers take the maximum with their own value.
float ParticleSystem::SubEmitterChainLifetime(float start, DynamicArray<const ParticleSystem*>& path)
{
    if (!m_SubModule->GetEnabled())
        return 0.0f;
    path.push_back(this);
    ParticleSystem* targets[SubModule::kMaxSubEmitters];
    const int n = m_SubModule->GetSubEmitters(targets);
    float longest = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        ParticleSystem* target = targets[k];
        // path holds only the systems on the current chain and is popped on return. That stops
        // cycles, yet a target shared by two branches is still counted in both.
        if (std::find(path.begin(), path.end(), target) != path.end())
            continue; // itself, or back up the chain
        const float y = start + target->m_InitialModule.startLifetime.GetRange().second;
        longest = std::max(longest, std::max(y, target->SubEmitterChainLifetime(y, path)));
    }
    path.pop_back();
    return longest;
}

// Computes the box in simulation space: from the settings alone when CanCull() holds, otherwise
// from the current positions. An empty store gives a zero box without margin.
void ParticleSystem::UpdateBounds(const ParticleStorage& store)
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    if (store.Count() == 0)
    {
        runtime.minAABB = runtime.maxAABB = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    if (CanCull())
    {
        const float life = m_InitialModule.startLifetime.GetRange().second;
        const std::pair<float, float> speed = m_InitialModule.startSpeed.GetRange();
        const float slow = life * speed.first, fast = life * speed.second;
        // Speeds may be negative, hence the min and max: -1..4 over a lifetime of 2 spans -2..8
        // along z. Including the origin covers particles that have just been born.
        lo = Min(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, std::min(slow, fast)));
        hi = Max(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, std::max(slow, fast)));
        if (m_ShapeModule.GetEnabled())
        {
            Vector3f shapeMin, shapeMax;
            m_ShapeModule.CalculateBounds(shapeMin, shapeMax, runtime.emitterScale, slow, fast);
            lo = Min(lo, shapeMin);
            hi = Max(hi, shapeMax);
        }
        // The fall over a whole lifetime widens only the side it points to: a gravity of -10 on y
        // over 2 s lowers lo by 20 and leaves hi alone.
        const Vector3f d = 0.5f * m_InitialModule.GetGravity(*m_Settings, runtime) * (life * life);
        hi = hi + Max(d, Vector3f(0.0f, 0.0f, 0.0f));
        lo = lo + Min(d, Vector3f(0.0f, 0.0f, 0.0f));
        AddMotionBounds(lo, hi, life);
    }
    else
        for (size_t i = 0; i < store.Count(); ++i)
        {
            lo = Min(lo, store.position[i]);
            hi = Max(hi, store.position[i]);
        }
    float margin = 0.71f * m_InitialModule.startSize.GetRange().second;
    if (m_SizeModule->GetEnabled())
        margin *= m_SizeModule->curve.GetRange().second;
    if (m_SizeBySpeedModule->GetEnabled())
        margin *= m_SizeBySpeedModule->curve.GetRange().second;
    // Sizes handed in through SetParticles may exceed the start size range, so the largest of them
    // is a lower bound for the margin.
    margin = std::max(margin, runtime.maxSize);
    const Vector3f m(margin, margin, margin);
    runtime.minAABB = lo - m;
    runtime.maxAABB = hi + m;
}

// Offsets are added, not merged by min and max, because the displacements of the two modules add
// up on the same particle.
void ParticleSystem::AddMotionBounds(Vector3f& lo, Vector3f& hi, float life)
{
    Vector3f moduleMin, moduleMax;
    if (m_VelocityModule->GetEnabled())
    {
        m_VelocityModule->CalculateBounds(moduleMin, moduleMax, m_Runtime->worldToLocal, life);
        lo = lo + moduleMin;
        hi = hi + moduleMax;
    }
    if (m_ForceModule->GetEnabled())
    {
        m_ForceModule->CalculateBounds(moduleMin, moduleMax, m_Runtime->worldToLocal, life);
        lo = lo + moduleMin;
        hi = hi + moduleMax;
    }
}
