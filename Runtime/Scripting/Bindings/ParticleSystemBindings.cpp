// The callbacks of KavraEngine.ParticleSystem. Every call waits for the particle update jobs first, so a
// script never sees a system half way through its update. A null or destroyed system raises the managed
// null-reference exception; a null particle array counts as an empty one. Particle arrays are arrays of
// the 84-byte KavraEngine.ParticleSystem/Particle record, the engine's ParticleRecord.

#include <algorithm>
#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

namespace
{
ParticleSystem& SyncedSystem(ScriptingObjectPtr self)
{
    ParticleSystem::SyncJobs();
    return *WrapperToNativeObjectOrThrow<ParticleSystem>(self);
}

ParticleRecord* ParticleArrayData(ScriptingArrayPtr particles)
{
    return static_cast<ParticleRecord*>(
        ScriptingArrayElementAddress(particles, 0, int(sizeof(ParticleRecord))));
}
} // namespace

int32_t ParticleSystem_get_particleCount(ScriptingObjectPtr self)
{
    return int32_t(SyncedSystem(self).GetParticleCount());
}

void ParticleSystem_set_emissionRate(ScriptingObjectPtr self, float rate)
{
    SyncedSystem(self).SetEmissionRate(rate);
}

void ParticleSystem_INTERNAL_set_startColor(ScriptingObjectPtr self, ColorRGBAf* color)
{
    SyncedSystem(self).SetStartColor(*color);
}

// The first size records (the whole array when size is negative or past its end) replace the particles.
void ParticleSystem_SetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size)
{
    ParticleSystem& system = SyncedSystem(self);
    const uint32_t length = ScriptingArrayGetLength(particles);
    const uint32_t count = size < 0 || uint32_t(size) > length ? length : uint32_t(size);
    system.SetParticles(count != 0 ? ParticleArrayData(particles) : nullptr, count);
}

// As many live particles as the array holds; their number.
int32_t ParticleSystem_GetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles)
{
    ParticleSystem& system = SyncedSystem(self);
    const size_t count = std::min<size_t>(ScriptingArrayGetLength(particles), system.GetParticleCount());
    if (count != 0)
        system.GetParticles(ParticleArrayData(particles), count);
    return int32_t(count);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/ParticleSystemBindings.def"
#undef KAVRA_BINDING
