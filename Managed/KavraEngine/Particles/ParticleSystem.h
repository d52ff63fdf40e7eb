#pragma once

// KavraEngine.ParticleSystem: a particle system component as scripts see it, and its particle record.
// Every member waits for the particle update jobs on the native side; a null or destroyed system raises
// System.NullReferenceException there.

#include <cstddef>
#include <cstdint>

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"

namespace kavraengine
{
struct ParticleSystem : Component
{
    VANTOR_DECLARE_CLASS(ParticleSystem);

    // KavraEngine.ParticleSystem/Particle: one particle, 84 bytes, copied field by field to and from the
    // system's own arrays.
    struct Particle
    {
        VANTOR_DECLARE_CLASS(Particle);
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity; // set by the system's modules, added to the velocity when moving
        Vector3 m_AxisOfRotation;
        float m_Rotation;
        float m_AngularVelocity; // copied only when the system keeps rotational speeds
        float m_Size;
        Color32 m_Color;
        uint32_t m_RandomSeed;
        float m_Lifetime; // below 0: dead
        float m_StartLifetime;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;

        Vector3 GetVelocity() const { return m_Velocity; }
        void SetVelocity(Vector3 value) { m_Velocity = value; }
    };
    using ParticleArray = vantor::ArrayOf<Particle>;

    int32_t get_particleCount();
    // The emission rate's constant value, as given.
    void set_emissionRate(float value);
    void set_startColor(Color value);
    // The particles become the first size records (the whole array when size is negative or past its
    // end); records whose lifetime is below 0 or NaN are dropped. A null array empties the system.
    void SetParticles(ParticleArray* particles, int32_t size);
    // As many live particles as the array holds (none for a null array); their number.
    int32_t GetParticles(ParticleArray* particles);
};
static_assert(sizeof(ParticleSystem::Particle) == 84);
static_assert(offsetof(ParticleSystem::Particle, m_Position) == 0 && offsetof(ParticleSystem::Particle, m_Velocity) == 12 &&
              offsetof(ParticleSystem::Particle, m_AnimatedVelocity) == 24 &&
              offsetof(ParticleSystem::Particle, m_AxisOfRotation) == 36 &&
              offsetof(ParticleSystem::Particle, m_Rotation) == 48 &&
              offsetof(ParticleSystem::Particle, m_AngularVelocity) == 52 &&
              offsetof(ParticleSystem::Particle, m_Size) == 56 && offsetof(ParticleSystem::Particle, m_Color) == 60 &&
              offsetof(ParticleSystem::Particle, m_RandomSeed) == 64 &&
              offsetof(ParticleSystem::Particle, m_Lifetime) == 68 &&
              offsetof(ParticleSystem::Particle, m_StartLifetime) == 72 &&
              offsetof(ParticleSystem::Particle, m_EmitAccumulator0) == 76 &&
              offsetof(ParticleSystem::Particle, m_EmitAccumulator1) == 80);
} // namespace kavraengine
