/*
 * Carries script calls on a particle system to the engine and registers the managed types. Each
 * method gets its native function from an icall getter, passes itself as the receiver and keeps no
 * state here. Particles cross as whole arrays: a script reads them with GetParticles, changes the
 * records and hands them back to SetParticles with the count it received.
 */
#include "Managed/KavraEngine/Particles/ParticleSystem.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
int32_t ParticleSystem::get_particleCount()
{
    return icall::Get_ParticleSystem_get_particleCount()(this);
}

void ParticleSystem::set_emissionRate(float value)
{
    icall::Get_ParticleSystem_set_emissionRate()(this, value);
}

void ParticleSystem::set_startColor(Color value)
{
    // The colour goes by address, and the address is that of this call's own copy, which ends with
    // the return.
    icall::Get_ParticleSystem_INTERNAL_set_startColor()(this, &value);
}

void ParticleSystem::SetParticles(ParticleArray* particles, int32_t size)
{
    icall::Get_ParticleSystem_SetParticles()(this, particles, size);
}

int32_t ParticleSystem::GetParticles(ParticleArray* particles)
{
    return icall::Get_ParticleSystem_GetParticles()(this, particles);
}

// The system registers no fields; its nested Particle lists its fields in struct order, from
// m_Position at offset 0 to m_EmitAccumulator1 at 80.
VANTOR_CLASS_BEGIN(ParticleSystem, "KavraEngine", "ParticleSystem", Component,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ParticleSystem::Particle, "KavraEngine", "ParticleSystem/Particle", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Position, vantor::kFieldPrivate)
VANTOR_FIELD(m_Velocity, vantor::kFieldPrivate)
VANTOR_FIELD(m_AnimatedVelocity, vantor::kFieldPrivate)
VANTOR_FIELD(m_AxisOfRotation, vantor::kFieldPrivate)
VANTOR_FIELD(m_Rotation, vantor::kFieldPrivate)
VANTOR_FIELD(m_AngularVelocity, vantor::kFieldPrivate)
VANTOR_FIELD(m_Size, vantor::kFieldPrivate)
VANTOR_FIELD(m_Color, vantor::kFieldPrivate)
VANTOR_FIELD(m_RandomSeed, vantor::kFieldPrivate)
VANTOR_FIELD(m_Lifetime, vantor::kFieldPrivate)
VANTOR_FIELD(m_StartLifetime, vantor::kFieldPrivate)
VANTOR_FIELD(m_EmitAccumulator0, vantor::kFieldPrivate)
VANTOR_FIELD(m_EmitAccumulator1, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
