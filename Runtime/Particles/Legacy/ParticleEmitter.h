#pragma once

// The legacy particle components: an emitter (abstract; ellipsoid or mesh) owns the particles of its game
// object and runs their frame; an animator, a world collider and a renderer on the same object read and
// write the same particles through the emitter's frame state. They share nothing with the module-based
// ParticleSystem but the xorshift generator. Everything runs on the main thread.

#include <algorithm>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Particles/ParticleRandom.h"

// One particle: twelve 4-byte values. Positions and velocities are in world space when the emitter
// simulates in world space, else in the emitter's frame (its position and rotation, without scale).
struct LegacyParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // remaining life in seconds; dead at or below 0
    float startEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(LegacyParticle) == 48);

using LegacyParticleArray = DynamicArray<LegacyParticle, 16>;

// Handed by the emitter to the animator, the collider and the renderer every frame.
struct EmitterFrameState
{
    Vector3f boundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
    Vector3f boundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
    float maxEmitSize = 0.0f;
    float maxGrownSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = false;
    bool hasEmitted = false;
    bool isEmitting = false;

    static constexpr float kInfinity = __builtin_huge_valf();
    void ResetBounds()
    {
        boundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
        boundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
    }
    void Encapsulate(const Vector3f& p)
    {
        boundsMin = Vector3f(std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z));
        boundsMax = Vector3f(std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z));
    }
};

// The legacy generators, reseeded at start-up and after every level load.
XorShiftRandom& LegacyEmissionRandom();  // seed 5
XorShiftRandom& LegacyEllipsoidRandom(); // seed 3
XorShiftRandom& LegacyMeshRandom();      // seed 4
XorShiftRandom& LegacyAnimatorRandom();  // seed 2

// lerp(a, b) by u = a·u + b·(1 − u), a the first-named bound.
inline float LegacyLerp(float a, float b, float u)
{
    return a * u + b * (1.0f - u);
}

// The most particles one emitter holds.
constexpr uint32_t kMaxLegacyParticles = 16250;

class ParticleEmitter : public Component
{
    DECLARE_OBJECT_CLASS(ParticleEmitter, Component)

    ParticleEmitter(MemoryLabel label, ObjectCreateMode mode);
    ~ParticleEmitter() override;

    // The reseeding of the emission generator after level loads.
    static void InitializeClass();
    static void CleanupClass();

    // Stored form after Component's: "m_Enabled", "m_Emit" (align), "minSize", "maxSize", "minEnergy",
    // "maxEnergy", "minEmission", "maxEmission", "worldVelocity", "localVelocity", "rndVelocity",
    // "emitterVelocityScale", "tangentVelocity", "angularVelocity", "rndAngularVelocity", "rndRotation",
    // "Simulate in Worldspace?", "m_OneShot" (no alignment after the last three bools).
    DECLARE_OBJECT_SERIALIZE()

    // Resets the emitter position on an active object, clears a one-shot's particles and lists the emitter
    // while its game object is active.
    void OnAfterLoad(int awakeMode) override;
    // Forgets that it emitted and leaves the update list (its particles stay).
    void Deactivate(int operation) override;

    // One frame: emit, animate, collide, queue the renderer (nothing when disabled or inactive).
    void UpdateParticles(float dt);
    void TimedEmit(float dt);
    // Appends count zero-filled particles (at most 16250 in all) and initialises them, born in the time
    // manager's frame.
    void Emit(uint32_t count, float invDt);
    void EmitBorn(uint32_t count, float invDt, float dt);
    void CalcEmitVelocityAndRotation(float invDt, Vector3f& startVelocity, Matrix3x3f& orientation);
    void ResetEmitterPosition();
    void ClearParticles();
    // Appends to or unlinks from the update list (nothing when already so).
    void SetInUpdateList(bool listed);
    bool IsInUpdateList() const { return m_Listed; }

    // The energy fields of a new particle: one draw; lerp(minEnergy, maxEnergy) clamped to 0..1e20 is the
    // start energy; the energy adds dt and 0.001 (the birth frame's ageing).
    void InitParticleEnergy(XorShiftRandom& random, LegacyParticle& particle, float dt) const;

    LegacyParticleArray& GetParticles() { return m_Particles; }
    const LegacyParticleArray& GetParticles() const { return m_Particles; }
    EmitterFrameState& GetFrameState() { return m_FrameState; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEmit() const { return m_Emit; }
    void SetEmit(bool emit) { m_Emit = emit; }
    float GetEmissionCarry() const { return m_EmissionCarry; }
    // The largest capacity reserved so far.
    size_t GetReservedCapacity() const { return m_Particles.capacity(); }

    // Settings (the stored values; public like the component's fields).
    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;
    float minEmission = 50.0f, maxEmission = 50.0f;
    float emitterVelocityScale = 0.05f;
    Vector3f worldVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f localVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f tangentVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rndVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    bool useWorldSpace = true;
    bool rndRotation = false;
    float rndAngularVelocity = 0.0f; // degrees per second
    float angularVelocity = 0.0f;    // degrees per second
    bool oneShot = false;

protected:
    // Initialises every particle from first to the end of the array and grows the frame box by each.
    virtual void InitNewParticles(LegacyParticleArray& particles, const Vector3f& startVelocity,
                                  const Matrix3x3f& orientation, size_t first) = 0;

    // The rotation and angular velocity of a new particle (step order of both emitters: rotation, then
    // the angular velocity's draw).
    void InitParticleSpin(XorShiftRandom& random, LegacyParticle& particle) const;
    // A random vector uniform in the ellipsoid of half-axes rndVelocity, rotated by the orientation
    // (three draws).
    Vector3f RandomVelocity(XorShiftRandom& random, const Matrix3x3f& orientation) const;

    // The frame's delta time the particles being initialised are born in (the update's dt; the time
    // manager's for a direct Emit).
    float m_EmitDeltaTime = 0.0f;
    Vector3f m_EmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_PreviousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    LegacyParticleArray m_Particles;
    EmitterFrameState m_FrameState;
    float m_EmissionCarry = 0.0f;
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_NeedsPositionReset = true;

private:
    friend struct LegacyEmitterListAccess;
    bool m_Listed = false;
    ParticleEmitter* m_Previous = nullptr;
    ParticleEmitter* m_Next = nullptr;
};

// The player-loop step: every listed emitter, first to last, with the time manager's delta time; nothing
// when that is below 1e-4 s.
void UpdateLegacyParticles();
// The same step with a given delta time.
void UpdateLegacyParticles(float dt);
// The listed emitters in update order (tests and diagnostics).
size_t CountListedLegacyEmitters();
ParticleEmitter* FirstListedLegacyEmitter();
