#pragma once

// WorldParticleCollider (class 76): casts each particle's last step of the emitter on its game object as a
// ray into the physics world; a hit particle bounces, sits just off the surface, optionally tells both
// game objects ("OnParticleCollision"), loses energy, and dies when exhausted or too slow. It has no
// frame hook of its own: the emitter's update calls it after the animator. Main thread only.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class WorldParticleCollider : public Component
{
    DECLARE_OBJECT_CLASS(WorldParticleCollider, Component)

    WorldParticleCollider(MemoryLabel label, ObjectCreateMode mode);

    // Bounce 0.5, every layer, no energy loss, no kill speed, no messages.
    void Reset() override;
    // Stored form after Component's: "m_BounceFactor", "m_CollisionEnergyLoss", "m_CollidesWith",
    // "m_SendCollisionMessage" (align), "m_MinKillVelocity".
    DECLARE_OBJECT_SERIALIZE()

    // One frame: the particles' rays, bounces and kills. Message handlers may emit, clear or destroy: the
    // loop reads the array again after them and stops when the emitter or this collider is gone.
    void UpdateCollider(LegacyParticleArray& particles, EmitterFrameState& state, float dt);

    float minKillVelocity = 0.0f;     // units per second
    float bounceFactor = 0.5f;        // velocity kept by a bounce
    float collisionEnergyLoss = 0.0f; // seconds of life per bounce
    CameraLayerMask collidesWith;
    bool sendCollisionMessage = false;
};
