#pragma once

// A particle system's stored main settings and its run-time record (what the simulation keeps between
// frames; nothing of it is stored).

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Particles/EmissionModule.h"

struct ParticleMainSettings
{
    float lengthInSec = 5.0f; // [Limit: 0.1..100000] the loop's duration in seconds
    float startDelay = 0.0f;  // [Limit: >= 0]
    float speed = 1.0f;       // [Limit: >= 0] the simulation's speed factor
    uint32_t randomSeed = 0;  // 0: a new seed at every restart
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true; // the particles live in the system's local space

    // The limits above (applied after every read and transfer); NaN takes the default.
    void Clamp();
};

// One emission step kept for the closed-form simulation.
struct EmissionBatch
{
    float time = 0.0f;        // loop time at the end of the step that emitted
    float age = 0.0f;         // seconds since then
    float accumulator = 0.0f; // the emission state's toEmitAccumulator when recorded
    float spacing = 0.0f;     // the emission state's emitSpacing times the step length
    uint64_t count = 0;       // particles of the batch
    uint64_t rateCount = 0;   // those of them from the rate (the rest from bursts)
};

class ParticleSystem;

// What fires a sub-emitter.
enum SubEmitterKind : int
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3,
};

// One sub-emission recorded by a system's update job, replayed into its target on the main thread.
struct SubEmitEvent
{
    float emitSpacing = 0.0f; // the emission state handed to the target's start
    float toEmitAccumulator = 0.0f;
    Vector3f position; // the emitting particle, world space
    Vector3f velocity;
    int type = kSubEmitterBirth;
    int subEmitterIndex = 0; // within the sub-module's list of that kind
    int count = 0;           // particles to emit
    int rateCount = 0;       // of them from the rate
    float step = 0.0f;
    float time = 0.0f;      // emission time on the target's clock
    float extraTime = 0.0f; // time passed since recording: every later sub-step of the emitting system
};

// A frame's copy of one sub-emitter target's emission data, so the emitting job never reads the target.
struct SubEmitterSnapshot
{
    EmissionModule emission;
    float startLifetime = 0.0f; // the target's start lifetime scalar
    float startDelay = 0.0f;
    float duration = 0.0f; // the largest float for a looping target, else its duration
    int maxParticles = 0;  // the target's particle limit (caps the rate's count)
    ParticleSystem* target = nullptr;
};

// One wind zone as the frame's particle jobs read it (world space).
struct WindZoneSample
{
    Vector3f position;
    Vector3f forward; // the zone transform's third axis, scaled
    int mode = 0;     // 0 directional, 1 spherical
    float radius = 0.0f;
    float strength = 0.0f; // the main wind with its pulse at the frame's time
};

struct ParticleSystemRuntime
{
    float accumulatedTime = 0.0f;
    float delayLeft = 0.0f;
    bool playing = false;
    bool needRestart = true;
    bool stopEmitting = false;
    uint64_t rayBudget = 0;
    uint64_t rayStartIndex = 0;
    bool isSubEmitter = false;
    bool recordSubEmits = false;
    bool supportsProcedural = true;
    bool invalidateProcedural = false;
    bool culled = false;
    double cullTime = 0.0;
    int numLoops = 0;
    Matrix4x4f localToWorld = Matrix4x4f::Identity(); // the transform's position and rotation, no scale
    Matrix4x4f worldToLocal = Matrix4x4f::Identity();
    Vector3f emitterVelocity;                 // world units per second; 0 in local space
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};  // the transform's lossy scale
    Vector3f worldGravity;                    // the physics gravity copied before the frame's jobs
    Vector3f minAABB, maxAABB;                // the particles' bounds in simulation space
    float maxSize = 0.0f;                     // the largest size handed in by SetParticles
    float t = 0.0f;                           // time within the loop, 0..lengthInSec
    DynamicArray<EmissionBatch> emissionBatches;
    ParticleEmissionState emissionState;
    // Held from the frame's pre-update to its finish (none outside an update): the sub-emitters of each
    // kind, and the sub-emissions the job recorded (at most subEmitCapacity; more are dropped).
    DynamicArray<SubEmitterSnapshot> subEmitters[kSubEmitterKindCount] = {
        DynamicArray<SubEmitterSnapshot>(kMemTempAlloc), DynamicArray<SubEmitterSnapshot>(kMemTempAlloc),
        DynamicArray<SubEmitterSnapshot>(kMemTempAlloc)};
    DynamicArray<SubEmitEvent> subEmitEvents{kMemTempAlloc};
    size_t subEmitCapacity = 0;
    // Held from the frame's pre-update to its finish: the collision planes in simulation space, and the
    // scene's wind zones.
    DynamicArray<Plane> collisionPlanes{kMemTempAlloc};
    DynamicArray<WindZoneSample> windZones{kMemTempAlloc};
};
