#pragma once

// The start values of new particles (lifetime, speed, colour, size, rotation), gravity, the share of the
// emitter's velocity they inherit and the system's particle limit. Always enabled.

#include <cstddef>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemSettings.h"

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    // Seeds the generator with the settings' seed, or with NextRandomSeed when it is 0.
    void ResetSeed(const ParticleMainSettings& settings);
    // The start values of particles first..count-1 (appended by the caller), at system time (seconds in the
    // loop): one draw per particle serves every start curve and the colour, a second draw is its seed.
    // emitFrame's third column is the start direction, its fourth the start position.
    void Start(const ParticleMainSettings& settings, ParticleStorage& particles, const Matrix4x4f& emitFrame,
               size_t first, float systemTime);
    // Appends the particles of one recorded batch with their remaining lifetimes; a particle whose time
    // is already up is not appended (its first draw is taken, its seed draw is not).
    void StartFromBatches(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                          ParticleStorage& particles, const EmissionBatch& batch);
    // The physics world's gravity, zero without physics (main thread: copied into the run-time record
    // before the jobs start, as scripts may change it while they run).
    static Vector3f ReadWorldGravity();
    // The run-time record's copy of the gravity times the modifier in simulation space (local axes for a
    // local system).
    Vector3f GetGravity(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime) const;
    // Gravity for dt on particles first..end-1 (when |dv|^2 >= 1e-8); their animated velocity and
    // rotational speed back to 0 for this step's modules.
    void Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime, ParticleStorage& particles,
                size_t first, size_t end, float dt) const;
    // startLifetime's scalar to 0.05..100000, startSize's to >= 0 (both rebuilt), maxNumParticles >= 0.
    void CheckConsistency();

    // "enabled", "startLifetime", "startSpeed", "startColor", "startSize", "startRotation",
    // "gravityModifier", "inheritVelocity", "maxNumParticles"; the generator is not stored.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "InitialModule"; }
    static constexpr bool kMightContainReference = false;

    MinMaxCurve startLifetime; // seconds, over the system's duration
    MinMaxCurve startSpeed;    // world units per second
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation; // radians
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int maxNumParticles = 1000;
    XorShiftRandom random;

private:
    // The draw-served start values of one particle at i, at normalised time t; its first draw's word.
    void StartOne(ParticleStorage& particles, size_t i, const Matrix4x4f& frame, float t, float* lifetime);
};
