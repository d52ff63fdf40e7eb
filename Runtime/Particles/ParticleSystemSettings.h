#pragma once

// A particle system's stored main settings and its run-time record (what the simulation keeps between
// frames; nothing of it is stored).

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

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

// The emission module's counting, kept with the system.
struct ParticleEmissionState
{
    float emitSpacing = 0.0f;       // the fraction of a step between two rate-emitted particles
    float toEmitAccumulator = 0.0f; // the fractional particle carried to the next step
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
};
