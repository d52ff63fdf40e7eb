/*
 * Seeds come from one atomic counter: 1 first, then 2, distinct until it wraps.
 */
#include "Runtime/Particles/ParticleRandom.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> g_RandomSeedCounter{0};
}

uint32_t NextRandomSeed()
{
    return g_RandomSeedCounter.fetch_add(1u, std::memory_order_relaxed) + 1u;
}
