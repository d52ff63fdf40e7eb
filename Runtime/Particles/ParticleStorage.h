#pragma once

// The particles of one system as parallel arrays, one per attribute, all of one length. Modules and the
// renderer work on index ranges [first, end); killing a particle moves the last one into its slot (the
// order is not kept). The optional channels (axis of rotation, rotational speed, the emit accumulators,
// the collision events) exist only while something needs them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Vector3f.h"

struct ParticleMainSettings;
struct ParticleSystemRuntime;

// A collision of one particle, in world space (filled by the collision module).
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity; // the particle's whole velocity before the response
    int32_t colliderInstanceID;
    int32_t targetInstanceID; // the collider's rigid body, or the collider without one
};

// The managed particle record of the scripts' GetParticles and SetParticles (84 bytes).
struct ParticleRecord
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float angularVelocity; // the rotational speed
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator[2];
};
static_assert(sizeof(ParticleRecord) == 84);
static_assert(offsetof(ParticleRecord, position) == 0 && offsetof(ParticleRecord, velocity) == 12 &&
              offsetof(ParticleRecord, animatedVelocity) == 24 && offsetof(ParticleRecord, axisOfRotation) == 36 &&
              offsetof(ParticleRecord, rotation) == 48 && offsetof(ParticleRecord, angularVelocity) == 52 &&
              offsetof(ParticleRecord, size) == 56 && offsetof(ParticleRecord, color) == 60 &&
              offsetof(ParticleRecord, randomSeed) == 64 && offsetof(ParticleRecord, lifetime) == 68 &&
              offsetof(ParticleRecord, startLifetime) == 72 && offsetof(ParticleRecord, emitAccumulator) == 76);

struct ParticleStorage
{
    static constexpr int kMaxEmitAccumulators = 2;
    // The bytes of one particle in an external block (AssignExternal).
    static constexpr size_t kExternalBytesPerParticle = sizeof(ParticleRecord);

    size_t Count() const { return position.size(); }
    // Every present array to n (new elements zero).
    void Resize(size_t n);
    // Every present channel of particle src onto dst.
    void Move(size_t dst, size_t src);
    void Swap(size_t i, size_t j);
    // All of source's particles into this store from index at (already sized): the rotational speed when
    // this store uses it, the axis of rotation and the emit accumulators when asked for.
    void CopyRange(const ParticleStorage& source, size_t at, bool withAxisOfRotation, bool withAccumulators);
    // Points every array at consecutive regions of one caller-owned block of n x 84 bytes: position,
    // velocity, animated velocity (3n floats each), rotation, rotational speed (when used), size, colour,
    // seed, lifetime, start lifetime (n each), axis of rotation (3n, when used), then each emit accumulator.
    void AssignExternal(void* block, size_t n);

    // (0, 1, 0) for every particle.
    void EnsureAxisOfRotation();
    // 0 for every particle.
    void EnsureRotationalSpeed();
    // [Limit: 0..2] New accumulators are zero; lowering the count keeps their arrays.
    void SetEmitAccumulatorCount(int count);
    // Switching off frees both buffers.
    void SetUsesCollisionEvents(bool uses);
    bool UsesCollisionEvents() const { return usesCollisionEvents; }
    // Kills particle index of the first count: the death sub-emitters fire for it while an update holds
    // their snapshots (none outside an update), then particle count - 1 moves into its place and count
    // drops by one. The caller resizes the store to count when its walk ends.
    static void Kill(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime, ParticleStorage& store,
                     size_t index, size_t& count);
    // A record from particle i, and particle i from a record (the optional channels the store has).
    void Read(size_t i, ParticleRecord& record) const;
    void Write(size_t i, const ParticleRecord& record);
    // Particles first .. first + n to and from n records, one channel at a time.
    void ReadRange(size_t first, size_t n, ParticleRecord* records) const;
    void WriteRange(size_t first, size_t n, const ParticleRecord* records);

    DynamicArray<Vector3f> position;
    DynamicArray<Vector3f> velocity;
    DynamicArray<Vector3f> animatedVelocity;
    DynamicArray<Vector3f> axisOfRotation;
    DynamicArray<float> rotation;
    DynamicArray<float> rotationalSpeed;
    DynamicArray<float> size;
    DynamicArray<ColorRGBA32> color;
    DynamicArray<uint32_t> randomSeed;
    DynamicArray<float> lifetime;
    DynamicArray<float> startLifetime;
    DynamicArray<float> emitAccumulator[kMaxEmitAccumulators];
    DynamicArray<ParticleCollisionEvent> collisionEvents[2];
    int currentCollisionBuffer = 0;
    bool usesAxisOfRotation = false;
    bool usesRotationalSpeed = false;
    bool usesCollisionEvents = false;
    int numEmitAccumulators = 0;
};
