// Playback of one system (play, clear, immediate simulation, culling) and the frame driver that updates
// every listed system in one worker job each.

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// In seconds. UpdateAll skips frames shorter than this, and PreUpdate divides by the step length
// only when it is above it.
constexpr float kMinFrameDelta = 1e-4f;

// What UpdateAll leaves behind for SyncJobs. A group of -1 means there is nothing to wait for;
// jobsPending is kept apart from the groups because systems updated without a group still need
// their Finish.
struct FrameJobs
{
    int raycastGroup = -1;
    int plainGroup = -1;
    bool jobsPending = false;
    float frameDelta = 0.0f; // the delta time of the frame the jobs belong to
    JobScheduler* scheduler = nullptr; // null: the engine's
};

FrameJobs& Jobs()
{
    static FrameJobs jobs;
    return jobs;
}

// Without a time manager the result is 0, which is below kMinFrameDelta, so UpdateAll then updates
// nothing.
float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

JobScheduler* Scheduler()
{
    return Jobs().scheduler != nullptr ? Jobs().scheduler : GetJobScheduler();
}

bool IsLiveAndActive(const ParticleSystem& system)
{
    const GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

// Playback ----------------------------------------------------------------------------------------------------

void ParticleSystem::Play(bool withPrewarm)
{
    if (!IsLiveAndActive(*this))
        return;
    ParticleSystemRuntime& runtime = *m_Runtime;
    // A sub-emitter is only marked as playing and listed, so that its particles are advanced.
    // stopEmitting stays as it is, since its particles come from its parent's events.
    if (runtime.isSubEmitter)
    {
        if (runtime.playing)
            return;
        runtime.playing = true;
        runtime.needRestart = true;
    }
    else
    {
        runtime.stopEmitting = false;
        runtime.playing = true;
        if (runtime.needRestart)
        {
            // With prewarm set the start delay is not loaded, even when this call skips the
            // prewarm. Simulate calls Play(false) in turn, which cannot reach the prewarm branch
            // again, so the recursion ends there.
            if (!m_Settings->prewarm)
                runtime.delayLeft = m_Settings->startDelay;
            else if (withPrewarm && m_Settings->looping)
                Simulate(true, 0.0f);
            // A prewarm leaves the system stopped and its clock advanced. Its particles are kept,
            // while time, loops and emission state start from zero.
            runtime.playing = true;
            runtime.t = 0.0f;
            runtime.numLoops = 0;
            runtime.accumulatedTime = 0.0f;
            runtime.emissionState = ParticleEmissionState();
            runtime.invalidateProcedural = false;
        }
        // The renderer is still invisible, so the system is frozen again instead of being listed.
        // Cull takes a new cullTime, from which the hidden time of this run is counted.
        if (runtime.culled && CanCull())
        {
            Cull();
            return;
        }
    }
    AddToActiveList(*this);
}

void ParticleSystem::Clear(bool withBounds)
{
    m_Particles.Resize(0);
    m_StagingParticles.Resize(0);
    // The batches go with the particles, because the closed form would otherwise rebuild what was
    // just cleared.
    m_Runtime->emissionBatches.clear_dealloc();
    // A system that still emits stays playing and listed, and fills up again in later updates.
    if (m_Runtime->stopEmitting)
    {
        m_Runtime->playing = false;
        RemoveFromActiveList(*this);
    }
    if (withBounds)
    {
        UpdateBounds(m_Particles);
        Finish();
    }
}

void ParticleSystem::Simulate(bool restart, float time)
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    bool procedural = false;
    if (restart)
    {
        m_InitialModule.ResetSeed(*m_Settings);
        m_ShapeModule.ResetSeed(*m_Settings);
        // Both flags steer the two calls below: stopEmitting makes Clear stop and unlist the
        // system, and needRestart makes Play load the start delay and reset the clock. For an
        // ordinary system Play then turns stopEmitting off again.
        runtime.needRestart = true;
        runtime.stopEmitting = true;
        Clear(true);
        Play(false);
        float left = time;
        if (runtime.delayLeft > 0.0f)
        {
            // The requested time first uses up the start delay. A delay of 2 with a time of 5
            // gives d = -3, so the delay is over and 3 seconds remain to simulate; with a time of
            // 1, d = 1 stays as delay and nothing remains.
            const float d = runtime.delayLeft - time;
            runtime.delayLeft = std::max(d, 0.0f);
            left = d > 0.0f ? 0.0f : -d;
        }
        float span = 0.0f;
        if (!ComputePrewarmWindow(span, left))
        {
            // Nothing would be alive at the end, so the system is left empty, stopped and due for
            // a fresh start at the next Play.
            runtime.needRestart = true;
            runtime.stopEmitting = true;
            Clear(true);
            return;
        }
        time = span;
        // Asked only after Play, whose restart clears invalidateProcedural. A call without restart
        // always steps, as it has to carry on from the particles already present.
        procedural = CanCull();
    }
    else
        runtime.playing = true;
    // UpdateAll leaves this flag set. No job runs here, so sub-emitters can emit at once instead
    // of through recorded events.
    runtime.recordSubEmits = false;
    PreUpdate(true, time);
    SimulateStep(m_Particles, true, procedural, 0, time);
    Finish();
    // The system rests where the simulation ended. With needRestart off, a later Play continues
    // from this point.
    runtime.playing = false;
    runtime.needRestart = false;
    RemoveFromActiveList(*this);
}

bool ParticleSystem::CanCull() const
{
    // Stretched rendering keeps a system from being culled once its renderer lands.
    return m_Runtime->supportsProcedural && !m_Runtime->invalidateProcedural;
}

void ParticleSystem::Cull()
{
    m_Runtime->culled = true;
    // An emitting system stays marked as playing through this Clear, and its time and loop count
    // are untouched. OnRendererBecameVisible needs all three to rebuild it.
    Clear(false);
    const TimeManager* time = GetTimeManagerPtr();
    m_Runtime->cullTime = time != nullptr ? time->GetCurTime() : 0.0;
    RemoveFromActiveList(*this);
}

void ParticleSystem::OnRendererBecameInvisible()
{
    // A second notice while already culled must not reach Cull, which would overwrite cullTime and
    // lose the hidden time so far.
    if (!m_Runtime->culled && CanCull())
        Cull();
}

void ParticleSystem::OnRendererBecameVisible()
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    if (!runtime.culled)
        return;
    runtime.culled = false;
    // A system that was stopped, or can no longer be rebuilt in closed form, is only unfrozen;
    // nothing is simulated for it.
    if (runtime.stopEmitting || !runtime.playing || !CanCull())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : runtime.cullTime;
    // Simulate starts from zero, so it needs the whole playing time: the hidden time plus what had
    // run before. With a length of 5, 2 loops, t at 1.5 and 4 seconds hidden, that is 4 + 11.5 =
    // 15.5. The sum is made in double and narrowed once.
    const float elapsed =
        float((now - runtime.cullTime) + (double(runtime.numLoops) * m_Settings->lengthInSec + runtime.t));
    Simulate(true, elapsed);
    // Simulate leaves the system stopped and unlisted. After a completed simulation needRestart is
    // off, so this call only resumes it and does not prewarm again.
    Play(true);
}

// Frame driver ------------------------------------------------------------------------------------------------

void ParticleSystem::ReadFrameInputs()
{
    // Without a game object or transform the last matrices and scale stay in use; gravity is read
    // in either case.
    ParticleSystemRuntime& runtime = *m_Runtime;
    if (const GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = static_cast<const Transform*>(gameObject->QueryComponent<Transform>()))
        {
            runtime.localToWorld = transform->GetLocalToWorldMatrixNoScale();
            runtime.worldToLocal = transform->GetWorldToLocalMatrixNoScale();
            runtime.emitterScale = transform->GetLossyScale();
        }
    // The job reads this copy: scripts may change the world's gravity while the plain group runs.
    runtime.worldGravity = InitialModule::ReadWorldGravity();
}

void ParticleSystem::PreUpdate(bool fixedStep, float dt)
{
    ParticleSystemRuntime& runtime = *m_Runtime;
    // The old position has to be saved before ReadFrameInputs overwrites the matrix. Moving from x
    // = 1 to x = 1.5 within 0.05 s gives a velocity of 10. When the system is not playing or the
    // step is too short, the previous velocity stays.
    const Vector3f oldPosition = runtime.localToWorld.GetPosition();
    ReadFrameInputs();
    if (runtime.playing && dt > kMinFrameDelta)
        runtime.emitterVelocity = m_Settings->moveWithTransform
                                      ? Vector3f(0.0f, 0.0f, 0.0f)
                                      : (runtime.localToWorld.GetPosition() - oldPosition) / dt;
    // Particles emitted from outside since the last merge join the live store now, so that this
    // step advances them too.
    MergeStaging();
    // Both stores get the channel, because staged particles are later copied into the live store.
    if (m_RotationModule->GetEnabled() || m_RotationBySpeedModule->GetEnabled())
    {
        if (!m_Particles.usesRotationalSpeed)
            m_Particles.EnsureRotationalSpeed();
        if (!m_StagingParticles.usesRotationalSpeed)
            m_StagingParticles.EnsureRotationalSpeed();
    }
    // One emit accumulator per birth sub-emitter.
    const int births = m_SubModule->GetSubEmitterCount(kSubEmitterBirth);
    if (m_SubModule->GetEnabled() && births > 0)
    {
        m_Particles.SetEmitAccumulatorCount(births);
        m_StagingParticles.SetEmitAccumulatorCount(births);
    }
    const int snapshots = SnapshotSubEmitters();
    // A job drops events once the buffer is full, so the capacity is a hard limit. An estimate of
    // 100 with 3 snapshots gives 300; 600 with 3 gives 1800, cut to 1024. The product is taken in
    // 64 bits so it cannot overflow.
    if (runtime.recordSubEmits && snapshots > 0)
    {
        const int64_t capacity = std::min<int64_t>(
            1024, int64_t(EstimateSubEmitCapacity(fixedStep, dt)) * int64_t(snapshots));
        runtime.subEmitCapacity = size_t(capacity);
        runtime.subEmitEvents.reserve(runtime.subEmitCapacity);
    }
    // Planes and wind zones are gathered here, before the job, and freed in Finish, so each
    // PreUpdate needs a Finish after it.
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->PreparePlanes(*m_Settings, runtime);
    if (m_ExternalForcesModule->GetEnabled())
        CollectWindZones(*m_Settings, runtime);
}

void ParticleSystem::Finish()
{
    // The recorded events are replayed before the sub-emitter data is cleared. Planes and wind
    // zones are freed without asking whether their modules are enabled, since a module may have
    // been switched off since PreUpdate.
    if (!m_Runtime->subEmitEvents.empty())
        ReplaySubEmits();
    ClearSubEmitterData();
    CollisionModule::FreePlanes(*m_Runtime);
    FreeWindZones(*m_Runtime);
    MergeStaging();
}

void ParticleSystem::MergeStaging()
{
    const size_t staged = m_StagingParticles.Count();
    if (staged == 0)
        return;
    const size_t old = m_Particles.Count();
    m_Particles.Resize(old + staged);
    // The staged particles are appended: with 10 live and 3 staged they land in slots 10 to 12.
    // The live store's own flags decide which optional channels are copied.
    m_Particles.CopyRange(m_StagingParticles, old, m_Particles.usesAxisOfRotation, m_Particles.numEmitAccumulators > 0);
    m_StagingParticles.Resize(0);
}

bool ParticleSystem::DoesWorldCollisionThisFrame() const
{
    return IsLiveAndActive(*this) && m_CollisionModule->GetEnabled() && m_CollisionModule->type == 1 &&
           m_CollisionFrameCountdown == 0;
}

void ParticleSystem::DistributeRaycastBudget()
{
    const size_t count = GetActiveCount();
    size_t needing = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem& system = *GetActive(i);
        const int q = system.m_CollisionModule->quality;
        if (q != system.m_LastCollisionQuality)
        {
            // Quality 2 casts in one frame out of five: the countdown runs 4, 3, 2, 1, 0, casts at
            // 0 and starts again at 4. The other qualities have an interval of 0 and may cast
            // every frame.
            system.m_CollisionFrameInterval = system.m_CollisionFrameCountdown = q == 2 ? 4 : 0;
            system.m_LastCollisionQuality = q;
        }
        system.m_RaycastBudget = 0;
        if (system.DoesWorldCollisionThisFrame())
        {
            // Every particle casts; at least 1, as particles emitted during the job cast too and casting
            // jobs must run in the raycast group.
            if (q <= 0)
                system.m_RaycastBudget =
                    int(std::min<size_t>(std::max<size_t>(system.m_Particles.Count(), 1), size_t(INT32_MAX)));
            else
                ++needing;
        }
    }
    if (needing > 0)
    {
        // Without quality settings, or with a level out of range, the budget stays 0, and these
        // systems then run in the plain group.
        const QualitySettings* quality = GetQualitySettingsPtr();
        int budget = 0;
        if (quality != nullptr && quality->m_CurrentQuality >= 0 &&
            size_t(quality->m_CurrentQuality) < quality->m_QualitySettings.size())
            budget = quality->GetCurrent().particleRaycastBudget;
        // Each system first gets an equal share, then what others left unused is handed out in
        // list order. A budget of 100 for systems of 10, 50 and 200 particles gives a share of 33,
        // so they take 10, 33 and 33. The remaining 24 become 17 more for the second and 7 for the
        // third.
        const int share = std::max(budget / int(needing), 0);
        // The answer is the same in both passes, because the countdowns it depends on change only
        // in the last loop.
        const auto needs = [](const ParticleSystem& system) {
            return system.m_CollisionModule->quality > 0 && system.DoesWorldCollisionThisFrame();
        };
        for (size_t i = 0; i < count; ++i)
        {
            ParticleSystem& system = *GetActive(i);
            if (!needs(system))
                continue;
            system.m_RaycastBudget = int(std::min<size_t>(size_t(share), system.m_Particles.Count()));
            budget = std::max(budget - system.m_RaycastBudget, 0);
        }
        for (size_t i = 0; i < count; ++i)
        {
            ParticleSystem& system = *GetActive(i);
            if (!needs(system))
                continue;
            // The first pass held the budget to the particle count, so this unsigned subtraction
            // cannot wrap.
            const int extra = int(std::min<size_t>(system.m_Particles.Count() - size_t(system.m_RaycastBudget),
                                                   size_t(std::max(budget, 0))));
            system.m_RaycastBudget += extra;
            budget -= extra;
        }
    }
    // The countdowns of all listed systems move, including those that cast nothing, and only after
    // every budget has been decided.
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem& system = *GetActive(i);
        if (system.m_CollisionFrameCountdown != 0)
            --system.m_CollisionFrameCountdown;
        else
            system.m_CollisionFrameCountdown = system.m_CollisionFrameInterval;
    }
}

void ParticleSystem::UpdateAll()
{
    UpdateAll(FrameDeltaTime());
}

void ParticleSystem::UpdateAll(float dt)
{
    SyncJobs(); // a frame whose finish step never came
    FrameJobs& jobs = Jobs();
    jobs.frameDelta = dt;
    // Written as a negation so that a NaN step is turned away as well as one that is too short.
    if (!(dt >= kMinFrameDelta))
        return;
    // The count is read anew on each turn, because inactive systems leave the list during the
    // loop.
    for (size_t i = 0; i < GetActiveCount();)
    {
        ParticleSystem& system = *GetActive(i);
        if (!IsLiveAndActive(system))
        {
            RemoveFromActiveList(system); // the last listed system moves into slot i
            continue;
        }
        // Recording keeps a job from writing into other systems: sub-emissions are noted as
        // events, and Finish replays them on the main thread.
        system.m_Runtime->recordSubEmits = true;
        system.PreUpdate(false, dt);
        ++i;
    }
    // Each listed system has now been prepared and is owed a Finish, even if its update ends up
    // running right here.
    jobs.jobsPending = true;
    DistributeRaycastBudget();
    const size_t count = GetActiveCount();
    size_t raycasting = 0;
    // BeginGroup is told how many jobs to expect, so this count must use the same test as the
    // choice of group below.
    for (size_t i = 0; i < count; ++i)
        raycasting += GetActive(i)->m_RaycastBudget > 0 ? 1 : 0;
    JobScheduler* scheduler = Scheduler();
    jobs.raycastGroup = jobs.plainGroup = -1;
    if (scheduler != nullptr)
    {
        if (raycasting > 0)
            jobs.raycastGroup = scheduler->BeginGroup(int(raycasting));
        if (count > raycasting)
            jobs.plainGroup = scheduler->BeginGroup(int(count - raycasting));
    }
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem& system = *GetActive(i);
        // The job receives nothing but the system's pointer, so the step length travels in the
        // object.
        system.m_JobDeltaTime = dt;
        const int group = system.m_RaycastBudget >= 1 ? jobs.raycastGroup : jobs.plainGroup;
        // Without a group (none free, or no scheduler) the job runs here: the same result.
        if (group < 0 || !scheduler->SubmitJob(group, &ParticleSystem::UpdateJob, &system, nullptr))
            UpdateJob(&system);
    }
    // Raycasting jobs are finished before this call returns, so they never overlap with what the
    // main thread does next. The plain group goes on running until SyncJobs.
    if (jobs.raycastGroup >= 0)
        scheduler->WaitForGroup(jobs.raycastGroup);
    jobs.raycastGroup = -1;
}

void ParticleSystem::SetJobScheduler(JobScheduler* scheduler)
{
    // Group numbers belong to the scheduler that opened them, so the wait has to happen before the
    // scheduler is exchanged.
    SyncJobs();
    Jobs().scheduler = scheduler;
}

void ParticleSystem::SyncJobs()
{
    FrameJobs& jobs = Jobs();
    // With nothing pending the call costs one test, so every operation that touches particle data
    // can afford to make it.
    if (!jobs.jobsPending)
        return;
    if (jobs.plainGroup >= 0)
        Scheduler()->WaitForGroup(jobs.plainGroup);
    jobs.plainGroup = -1;
    if (jobs.frameDelta >= kMinFrameDelta)
    {
        // Replaying events can start an empty sub-emitter and append it to the list, so the count
        // is read on each turn.
        for (size_t i = 0; i < GetActiveCount(); ++i)
            GetActive(i)->Finish();
        jobs.jobsPending = false;
    }
}

void ParticleSystem::FinishAll()
{
    // The jobs and their replayed events have to be complete first: the messages report on this
    // frame's particles, and a sub-emitter that looked empty may just have received some.
    SyncJobs();
    DeliverCollisionMessages();
    for (size_t i = 0; i < GetActiveCount();)
    {
        ParticleSystem& system = *GetActive(i);
        const ParticleSystemRuntime& runtime = *system.m_Runtime;
        // Emission has ended and the last particle is gone, so the system stops. Its slot is then
        // taken by another system, which is why the index does not advance.
        if (system.m_Particles.Count() == 0 && runtime.playing && runtime.stopEmitting)
        {
            system.m_Runtime->playing = false;
            RemoveFromActiveList(system);
            continue;
        }
        ++i;
    }
}

void ParticleSystem::DeliverCollisionMessages()
{
    // The handlers may destroy, stop or start systems: the systems to tell are listed first and each is
    // looked up again before its turn.
    DynamicArray<int> senders(kMemTempAlloc);
    for (size_t i = 0; i < GetActiveCount(); ++i)
    {
        const ParticleSystem& system = *GetActive(i);
        if (IsLiveAndActive(system) && system.m_CollisionModule->collisionMessages)
            senders.push_back(system.GetInstanceID());
    }
    for (const int id : senders)
    {
        // The lookup by instance ID gives null for a system that an earlier handler destroyed,
        // where a stored pointer would dangle.
        ParticleSystem* system = ObjectDynamicCast<ParticleSystem>(Object::LookupInstanceID(id));
        if (system == nullptr)
            continue;
        // The swap comes before the delivery, so that Deliver reads the events of the frame that
        // has just finished.
        CollisionEvents::SwapBuffers(system->m_Particles);
        CollisionEvents::Deliver(system->m_Particles, *system);
    }
}
