#pragma once

// ParticleSystem (class 198): the component that owns one particle simulation: its stored main settings,
// its sixteen modules, its run-time record and two particle stores. Systems that play or still hold
// particles stand in one active list (their activeIndex is their slot). Main thread only; the update
// jobs that will write the stores are waited for before every script operation.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleModules.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemSettings.h"

class JobScheduler;
class SubModule;

class ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component)

    ParticleSystem(MemoryLabel label, ObjectCreateMode mode);
    ~ParticleSystem() override;

    // The active list with 32 slots reserved, and empty again at exit.
    static void InitializeClass();
    static void CleanupClass();

    // Reseeds the initial and shape modules; on an active game object (awake mode not 0) takes the
    // transform's position and rotation, forgets SetParticles' largest size and lists the system when it
    // plays or holds particles.
    void OnAfterLoad(int awakeMode) override;
    // A particle system renderer (class 199) when the game object has none; a failure is logged as it was
    // reported.
    void ApplyDefaultsOnCreate() override;
    // The shape module's mesh resolved, this system listed among its users and the caches built; the
    // mesh's modification rebuilds them, its deletion forgets it.
    void ResolveShapeMesh();
    void OnShapeMeshModified();
    void OnShapeMeshDeleted();
    // Stops emitting, drops the particles and leaves the active list.
    void Deactivate(int operation) override;

    // Stored form after Component's: "lengthInSec", "startDelay", "speed" (float), "randomSeed" (unsigned
    // int), "looping", "prewarm", "playOnAwake", "moveWithTransform" (bool, no padding), the settings'
    // limits, then the sixteen modules as nodes named by their types ("InitialModule" ... "SubModule"),
    // each checked right after its node. A binary read recomputes supportsProcedural and sets
    // invalidateProcedural. The particles are never stored.
    DECLARE_OBJECT_SERIALIZE()

    // Script operations (the bindings wait for the jobs first).
    size_t GetParticleCount() const { return m_Particles.Count(); }
    // Stored as the rate's scalar as given (no limit), its optimised form rebuilt.
    void SetEmissionRate(float rate);
    // Into the start colour's maxColor: each channel clamped to 0..1, times 255, plus 0.5, truncated.
    void SetStartColor(const ColorRGBAf& color);
    // The store becomes the n records (lifetimes no longer than their start lifetimes, the axis of rotation
    // and two emit accumulators made sure of); negative and NaN lifetimes are killed at once, firing nothing;
    // a system that is not playing gets its box of the new particles.
    void SetParticles(const ParticleRecord* records, size_t n);
    // The first n particles (n at most the count) into the records; the angular velocity only when the
    // store has rotational speeds.
    void GetParticles(ParticleRecord* records, size_t n);

    // The closed-form simulation is allowed by the settings and modules.
    bool ComputeSupportsProcedural() const;

    // Simulation of one update (any thread for the live store of a listed system while the jobs run).
    // The step length of a frame: the fixed delta time with fixedStep, else at most 0.03 s in equal parts.
    static float SubStepLength(bool fixedStep, float dt);
    // Advances the system by speed x dt in sub-steps: time and loops, emission, the module updates,
    // integration and kills; on the procedural path the particles are rebuilt from the emission batches.
    void SimulateStep(ParticleStorage& store, bool fixedStep, bool procedural, int rayBudget, float dt);
    // Emits total particles (the first rateCount from the rate) into store at loop time time.
    void EmitParticles(ParticleStorage& store, uint32_t rateCount, uint32_t total, float time, float dt, int stepsAhead);
    // The module updates, then kill and integrate, for particles first.. of store over dt.
    void UpdateParticles(ParticleStorage& store, size_t first, float dt);
    // The particles' box in simulation space (conservative while the system may be culled).
    void UpdateBounds(const ParticleStorage& store);
    // The window a prewarm of time seconds simulates; false when nothing would be alive at its end or the
    // fixed step no longer changes the times in float precision (logged).
    bool ComputePrewarmWindow(float& span, float time);
    void RecordEmissionBatch(uint32_t rateCount, uint32_t total, float time, float dt);
    // Places the event's particles into this system (the staging store with toStaging, else the live
    // one), oriented along the emitting particle's velocity, and catches them up by the event's extra time
    // in fixed steps. An empty target starts playing without emitting by itself.
    void EmitFromEvent(const SubEmitEvent& event, bool toStaging);
    // The sub-emitter count times a frame's worth of emission and particles: the event buffer's size.
    int EstimateSubEmitCapacity(bool fixedStep, float dt);
    // The emission of one sub-emitter (snapshot of kind, at index) for particle of the store, at time over
    // dt within duration; the state carries the rate's fraction. Outside recording the target emits at
    // once (into its staging store); while recording the event is kept when the buffer has room. Returns
    // the particles emitted.
    static uint32_t TriggerSubEmitter(ParticleEmissionState& state, SubEmitterSnapshot& snapshot,
                                      const ParticleMainSettings& settings, ParticleSystemRuntime& runtime,
                                      const ParticleStorage& store, int kind, int index, size_t particle, float time,
                                      float dt, float duration);
    void RegenerateProcedural(ParticleStorage& store);

    // Playback (main thread).
    // Starts (or restarts after an end or a Simulate) the system, prewarming when asked and set up so.
    void Play(bool withPrewarm);
    // Both stores emptied; a system that no longer emits stops and leaves the list.
    void Clear(bool withBounds);
    // Simulates time seconds at once (from the start with restart) and rests there, stopped and unlisted.
    void Simulate(bool restart, float time);
    // The system may be frozen while invisible and rebuilt in closed form.
    bool CanCull() const;
    void Cull();
    void OnRendererBecameVisible();
    void OnRendererBecameInvisible();

    // The frame driver: the update step (jobs submitted), the wait every reader of particle data calls
    // first, and the finish step.
    static void UpdateAll();
    // The update step for a frame of dt seconds (the time manager's delta time above).
    static void UpdateAll(float dt);
    static void SyncJobs();
    // The scheduler the update jobs go to (null: the engine's); the jobs of a pending frame are waited for.
    static void SetJobScheduler(JobScheduler* scheduler);
    // For tests: a function every update job calls first, on the job's thread (null: none). Set it while
    // no jobs are pending.
    using UpdateJobHook = void (*)(ParticleSystem& system);
    static void SetUpdateJobHook(UpdateJobHook hook);
    static void FinishAll();
    // Every listed system with collision messages swaps its event buffers and delivers the frame's.
    static void DeliverCollisionMessages();
    // The frame's inputs of one system before its job, and the job's results after it.
    void PreUpdate(bool fixedStep, float dt);
    // The transform's matrices and scale, and the world's gravity, copied for the job.
    void ReadFrameInputs();
    void Finish();
    void MergeStaging();
    // The frame's copies of the sub-emitters' emission data (their targets stop emitting by themselves);
    // their number.
    int SnapshotSubEmitters();
    // The recorded sub-emissions into their targets' live stores, in recording order.
    void ReplaySubEmits();
    void ClearSubEmitterData();
    // The quality level's raycast budget shared among the systems colliding with the world this frame.
    static void DistributeRaycastBudget();
    bool DoesWorldCollisionThisFrame() const;
    int GetRaycastBudget() const { return m_RaycastBudget; }
    ParticleStorage& GetStagingParticles() { return m_StagingParticles; }

    // The active list: appended when not listed; removal moves the last listed system into the slot.
    static void AddToActiveList(ParticleSystem& system);
    static void RemoveFromActiveList(ParticleSystem& system);
    static size_t GetActiveCount();
    static ParticleSystem* GetActive(size_t index);
    int GetActiveIndex() const { return m_ActiveIndex; }

    ParticleMainSettings& GetSettings() { return *m_Settings; }
    ParticleSystemRuntime& GetRuntime() { return *m_Runtime; }
    ParticleStorage& GetParticles() { return m_Particles; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

private:
    // The axis of rotation and two emit accumulators the script record carries.
    void EnsureScriptChannels();
    void StartParticles(const ParticleEmissionState& emission, const Matrix4x4f& frame, ParticleStorage& store,
                        size_t first, uint32_t rateCount, const Vector3f& emitterVelocity, float dt, float time,
                        int stepsAhead);
    // One particle's module updates over dt (the spread of a freshly emitted particle).
    void UpdateModules(ParticleStorage& store, size_t first, size_t end, float dt);
    // The velocity, force, wind and clamp modules: whether any is enabled, and their updates in order.
    bool HasMotionModules() const;
    void UpdateMotionModules(ParticleStorage& store, size_t first, size_t end, float dt);
    // The velocity and force modules' displacement boxes over a life of up to life seconds.
    void AddMotionBounds(Vector3f& lo, Vector3f& hi, float life);
    void StepLoop(ParticleStorage& store, bool procedural, float s);
    static void* UpdateJob(void* userData);
    // The longest lifetime down the sub-emitter chains from this system, each started at start; a system
    // already on the way down (a cycle) ends its chain.
    float SubEmitterChainLifetime(float start, DynamicArray<const ParticleSystem*>& path);

    MeshObjectUser m_ShapeMeshUser{this};
    ParticleStorage m_Particles;
    ParticleStorage m_StagingParticles; // emitted from outside a job, merged into the store later
    ParticleMainSettings* m_Settings = nullptr;
    ParticleSystemRuntime* m_Runtime = nullptr;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule = nullptr;
    RotationModule* m_RotationModule = nullptr;
    ColorModule* m_ColorModule = nullptr;
    UVModule* m_UVModule = nullptr;
    VelocityModule* m_VelocityModule = nullptr;
    ForceModule* m_ForceModule = nullptr;
    ExternalForcesModule* m_ExternalForcesModule = nullptr;
    ClampVelocityModule* m_ClampVelocityModule = nullptr;
    SizeBySpeedModule* m_SizeBySpeedModule = nullptr;
    RotationBySpeedModule* m_RotationBySpeedModule = nullptr;
    ColorBySpeedModule* m_ColorBySpeedModule = nullptr;
    CollisionModule* m_CollisionModule = nullptr;
    SubModule* m_SubModule = nullptr;
    float m_JobDeltaTime = 1.0f;
    int m_LastCollisionQuality = 0;
    int m_CollisionFrameInterval = 0;
    int m_CollisionFrameCountdown = 0;
    int m_RaycastBudget = 0;
    int m_ActiveIndex = -1;
};

// Names up to two other particle systems for each of three triggers: birth, collision and death.
class SubModule : public ParticleSystemModule
{
public:
    SubModule() : ParticleSystemModule(false) {}
    // "enabled", "subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1",
    // "subEmitterDeath", "subEmitterDeath1".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "SubModule"; }
    static constexpr bool kMightContainReference = true;

    static constexpr int kMaxSubEmitters = 6;
    static constexpr int kMaxSubEmittersPerKind = 2;
    // The targets that resolve, births first, then collisions, then deaths (field order); their count.
    int GetSubEmitters(ParticleSystem* out[kMaxSubEmitters]) const;
    // The targets of one kind that resolve, in field order; their count (0 for an unknown kind).
    int GetEmitters(int kind, ParticleSystem* out[kMaxSubEmittersPerKind]) const;
    int GetBirthEmitters(ParticleSystem* out[kMaxSubEmittersPerKind]) const { return GetEmitters(kSubEmitterBirth, out); }
    int GetCollisionEmitters(ParticleSystem* out[kMaxSubEmittersPerKind]) const
    {
        return GetEmitters(kSubEmitterCollision, out);
    }
    int GetDeathEmitters(ParticleSystem* out[kMaxSubEmittersPerKind]) const { return GetEmitters(kSubEmitterDeath, out); }
    int GetSubEmitterCount(int kind) const;
    // The birth sub-emitters of the frame for particles [first, end) over dt: each emits while its
    // parent's age (less the target's start delay) lies within the target's duration, its rate's fraction
    // kept in the particle's emit accumulator of its index.
    static void UpdateBirth(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime,
                            ParticleStorage& store, size_t first, size_t end, float dt);

    PPtr<ParticleSystem> subEmitterBirth, subEmitterBirth1;
    PPtr<ParticleSystem> subEmitterCollision, subEmitterCollision1;
    PPtr<ParticleSystem> subEmitterDeath, subEmitterDeath1;
};
