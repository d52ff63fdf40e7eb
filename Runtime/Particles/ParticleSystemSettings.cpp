/*
 * Brings three main settings into range in place, replacing NaN with a default before the clamp;
 * delay and speed have no finite upper limit.
 */
#include "Runtime/Particles/ParticleSystemSettings.h"

#include <cmath>
#include <limits>

#include "Runtime/Particles/ParticleSystemModule.h"

void ParticleMainSettings::Clamp()
{
    lengthInSec = std::isnan(lengthInSec) ? 5.0f : ClampStored(lengthInSec, 0.1f, 100000.0f);
    startDelay = std::isnan(startDelay) ? 0.0f : ClampStored(startDelay, 0.0f, std::numeric_limits<float>::infinity());
    speed = std::isnan(speed) ? 1.0f : ClampStored(speed, 0.0f, std::numeric_limits<float>::infinity());
}
