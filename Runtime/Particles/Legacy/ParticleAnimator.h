#pragma once

// ParticleAnimator (class 12): ages the particles of the emitter on its game object and kills them at the
// end of their energy, fades their colour through five keys, pushes them by force, random force, damping
// and a rotation axis, moves, grows and spins them, and recomputes the emitter's particle box. Armed for
// autodestruction it destroys its game object once the particles are gone. It has no frame hook of its
// own: the emitter's update calls it. Main thread only.

#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class ParticleAnimator : public Component
{
    DECLARE_OBJECT_CLASS(ParticleAnimator, Component)

    ParticleAnimator(MemoryLabel label, ObjectCreateMode mode);

    // The reseeding of the animator generator after level loads.
    static void InitializeClass();
    static void CleanupClass();

    // Stored form after Component's: "Does Animate Color?" (align), "colorAnimation[0]" ..
    // "colorAnimation[4]", "worldRotationAxis", "localRotationAxis", "sizeGrow", "rndForce", "force",
    // "damping", "stopSimulation", "autodestruct". Every pass keeps damping in 0 .. 1.
    DECLARE_OBJECT_SERIALIZE()

    // One frame of the particles: kills, colours, forces, moves; or, with none left, the autodestruction.
    void UpdateAnimator(LegacyParticleArray& particles, EmitterFrameState& state, float dt);
    // Armed, in play mode, and either particles have existed (state 2) or emission was switched off after
    // having been on.
    bool ShouldAutodestruct(const EmitterFrameState& state) const;

    // 0 off, 1 armed, 2 armed and particles have existed.
    int GetAutodestructState() const { return m_AutodestructState; }
    void SetAutodestruct(bool armed)
    {
        m_AutodestructState = armed ? (m_AutodestructState == 0 ? 1 : m_AutodestructState) : 0;
    }
    float GetDamping() const { return m_Damping; }
    // [Limit: kept in 0 .. 1; NaN becomes 0]
    void SetDamping(float damping);

    // Settings (the stored values).
    Vector3f worldRotationAxis = Vector3f(0.0f, 0.0f, 0.0f); // radians per second, world axes
    Vector3f localRotationAxis = Vector3f(0.0f, 0.0f, 0.0f); // radians per second, emitter axes
    Vector3f rndForce = Vector3f(0.0f, 0.0f, 0.0f);          // half-range per axis, units / s²
    Vector3f force = Vector3f(0.0f, 0.0f, 0.0f);             // units / s²
    float sizeGrow = 0.0f;                                   // relative growth per second
    // From birth (0) to death (4).
    ColorRGBA32 colorAnimation[5] = {ColorRGBA32(255, 255, 255, 10), ColorRGBA32(255, 255, 255, 180),
                                     ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 180),
                                     ColorRGBA32(255, 255, 255, 10)};
    bool doesAnimateColor = true;
    bool stopSimulation = false;

private:
    void SimulateParticles(LegacyParticleArray& particles, EmitterFrameState& state, float dt);

    float m_Damping = 1.0f;
    int m_AutodestructState = 0;
};

// The packed blend of two colours by blend/256 of the way from a to b (0 .. 255), two channels a lane.
uint32_t BlendLegacyColor(uint32_t a, uint32_t b, uint32_t blend);
