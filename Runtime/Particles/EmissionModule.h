#pragma once

// How many particles a system emits between two times: a rate per second (or per world unit the
// emitter moves) and up to four bursts per loop.

#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

// The emission module's counting, kept with the system (and per particle for birth sub-emitters).
struct ParticleEmissionState
{
    float emitSpacing = 0.0f;       // the fraction of a step between two rate-emitted particles
    float toEmitAccumulator = 0.0f; // the fractional particle carried to the next step
};

class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxBursts = 4;
    enum EmissionType : int
    {
        kEmissionTypeTime = 0,     // rate per second
        kEmissionTypeDistance = 1, // rate per world unit the emitter moves
    };

    EmissionModule();

    // The particles to emit for the step from prev to cur (loop times; cur below prev: the loop wrapped)
    // of length dt in a loop of duration seconds: total (rate and bursts) and of them from the rate. The
    // rate's amount is capped at maxParticles (a huge rate or step cannot overflow the count); the
    // fraction left is carried in the state.
    void CalculateEmission(ParticleEmissionState& state, const Vector3f& emitterVelocity, float prev, float cur, float dt,
                           float duration, int maxParticles, uint32_t* total, uint32_t* rateCount);
    // rate's scalar >= 0 (rebuilt); burst times in use >= 0.
    void CheckConsistency();

    // "enabled", "m_Type", "rate", "cnt0".."cnt3" (UInt16), "time0".."time3", "m_BurstCount" (UInt8),
    // aligned to 4. Reading limits the burst count to the four slots.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "EmissionModule"; }
    static constexpr bool kMightContainReference = false;

    int type = kEmissionTypeTime;
    MinMaxCurve rate; // over the system's duration, with random 1
    float burstTimes[kMaxBursts] = {};
    uint16_t burstCounts[kMaxBursts] = {30, 30, 30, 30};
    uint8_t burstCount = 0;

private:
    float RateAt(float time, float duration);
};
