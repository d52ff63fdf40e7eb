#include "Runtime/Particles/EmissionModule.h"

#include <algorithm>
#include <limits>
#include <cstdio>

#include "Runtime/Foundation/Serialize/TransferFunctions.h"

EmissionModule::EmissionModule() : ParticleSystemModule(true) {}

float EmissionModule::RateAt(float time, float duration)
{
    const float value = rate.Evaluate(time / duration, 1.0f);
    return value > 0.0f ? value : 0.0f; // negative and NaN rates count as 0
}

void EmissionModule::CalculateEmission(ParticleEmissionState& state, const Vector3f& emitterVelocity, float prev,
                                       float cur, float dt, float duration, int maxParticles, uint32_t* total,
                                       uint32_t* rateCount)
{
    float amount;
    uint32_t bursts = 0;
    if (type == kEmissionTypeDistance)
        amount = Magnitude(emitterVelocity) * RateAt(cur, duration) * dt;
    else
    {
        prev = std::max(prev, 0.0f);
        cur = std::max(cur, 0.0f);
        const bool wrapped = cur < prev;
        amount = wrapped ? cur * RateAt(cur, duration) + (duration - prev) * RateAt(duration, duration)
                         : (cur - prev) * RateAt(cur, duration);
        const int used = std::min<int>(burstCount, kMaxBursts);
        float end = cur;
        if (wrapped)
        {
            for (int k = 0; k < used; ++k)
                if (burstTimes[k] >= 0.0f && burstTimes[k] < cur)
                    bursts += burstCounts[k];
            end = duration + 0.0001f;
        }
        for (int k = 0; k < used; ++k)
            if (burstTimes[k] >= prev && burstTimes[k] < end)
                bursts += burstCounts[k];
    }
    // A huge rate or step (or NaN) cannot make more than the system holds.
    const float cap = float(std::max(maxParticles, 0));
    if (!(amount >= 0.0f))
        amount = 0.0f;
    amount = std::min(amount, cap);
    state.emitSpacing = amount >= 0.0001f ? 1.0f / amount : 1.0f;
    float carried = state.toEmitAccumulator;
    if (!(carried >= 0.0f && carried < 1.0f))
        carried = 0.0f;
    const float sum = amount + carried;
    const uint32_t n = uint32_t(sum);
    state.toEmitAccumulator = sum - float(n);
    *rateCount = n;
    *total = n + bursts;
}

void EmissionModule::CheckConsistency()
{
    rate.scalar = ClampStored(rate.scalar, 0.0f, std::numeric_limits<float>::infinity());
    rate.BuildOptimized();
    for (int k = 0; k < std::min<int>(burstCount, kMaxBursts); ++k)
        burstTimes[k] = ClampStored(burstTimes[k], 0.0f, std::numeric_limits<float>::infinity());
}

template <class TransferFunction> void EmissionModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(type, "m_Type");
    transfer.Transfer(rate, "rate");
    char name[8];
    for (int k = 0; k < kMaxBursts; ++k)
    {
        std::snprintf(name, sizeof(name), "cnt%d", k);
        transfer.Transfer(burstCounts[k], name);
    }
    for (int k = 0; k < kMaxBursts; ++k)
    {
        std::snprintf(name, sizeof(name), "time%d", k);
        transfer.Transfer(burstTimes[k], name);
    }
    transfer.Transfer(burstCount, "m_BurstCount");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        burstCount = std::min<uint8_t>(burstCount, kMaxBursts);
}

template void EmissionModule::Transfer(BinaryWriteTransfer&);
template void EmissionModule::Transfer(BinaryReadTransfer&);
template void EmissionModule::Transfer(RemapPPtrTransfer&);
template void EmissionModule::Transfer(TypeTreeBuildTransfer&);
