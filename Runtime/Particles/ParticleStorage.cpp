/*
 * Keeps the parallel arrays of a particle store in step: sizing, moving, swapping and copying each
 * touch every channel the store has at that moment. The two usage flags and the accumulator count
 * decide which optional channels take part, so they must be right before a call that sizes or lays
 * out arrays. The position array's length is the particle count for all of them. Ranges and
 * indices are not checked here; callers pass valid ones.
 */
#include "Runtime/Particles/ParticleStorage.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

void ParticleStorage::Resize(size_t n)
{
    position.resize(n);
    velocity.resize(n);
    animatedVelocity.resize(n);
    if (usesAxisOfRotation)
        axisOfRotation.resize(n);
    rotation.resize(n);
    if (usesRotationalSpeed)
        rotationalSpeed.resize(n);
    size.resize(n);
    color.resize(n);
    randomSeed.resize(n);
    lifetime.resize(n);
    startLifetime.resize(n);
    // Accumulators at or above the count keep their old length, so they may not be indexed until
    // SetEmitAccumulatorCount has raised the count and sized them again.
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k].resize(n);
}

// Overwrites dst and leaves src and the array lengths as they are. Kill relies on this to fill a
// hole: with 5 particles and index 1 killed, particle 4 is copied onto 1 and the count becomes 4,
// while the arrays stay 5 long until the caller resizes.
void ParticleStorage::Move(size_t dst, size_t src)
{
    position[dst] = position[src];
    velocity[dst] = velocity[src];
    animatedVelocity[dst] = animatedVelocity[src];
    if (usesAxisOfRotation)
        axisOfRotation[dst] = axisOfRotation[src];
    rotation[dst] = rotation[src];
    if (usesRotationalSpeed)
        rotationalSpeed[dst] = rotationalSpeed[src];
    size[dst] = size[src];
    color[dst] = color[src];
    randomSeed[dst] = randomSeed[src];
    lifetime[dst] = lifetime[src];
    startLifetime[dst] = startLifetime[src];
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][dst] = emitAccumulator[k][src];
}

void ParticleStorage::Swap(size_t i, size_t j)
{
    std::swap(position[i], position[j]);
    std::swap(velocity[i], velocity[j]);
    std::swap(animatedVelocity[i], animatedVelocity[j]);
    if (usesAxisOfRotation)
        std::swap(axisOfRotation[i], axisOfRotation[j]);
    std::swap(rotation[i], rotation[j]);
    if (usesRotationalSpeed)
        std::swap(rotationalSpeed[i], rotationalSpeed[j]);
    std::swap(size[i], size[j]);
    std::swap(color[i], color[j]);
    std::swap(randomSeed[i], randomSeed[j]);
    std::swap(lifetime[i], lifetime[j]);
    std::swap(startLifetime[i], startLifetime[j]);
    for (int k = 0; k < numEmitAccumulators; ++k)
        std::swap(emitAccumulator[k][i], emitAccumulator[k][j]);
}

namespace
{
template <class T> void CopyInto(DynamicArray<T>& to, const DynamicArray<T>& from, size_t at, size_t n)
{
    // An empty array may have a null data pointer, which memcpy does not accept even for zero
    // bytes. The byte copy also limits T to trivially copyable types.
    if (n > 0)
        std::memcpy(to.data() + at, from.data(), n * sizeof(T));
}
} // namespace

// This store needs at least at + source.Count() elements beforehand: 10 particles copied to index
// 90 need 100. The source must be a different store, since the ranges may not overlap. A channel
// used here but absent in the source gets its default value, so the slots never keep what an
// earlier particle left there.
void ParticleStorage::CopyRange(const ParticleStorage& source, size_t at, bool withAxisOfRotation, bool withAccumulators)
{
    const size_t n = source.Count();
    CopyInto(position, source.position, at, n);
    CopyInto(velocity, source.velocity, at, n);
    CopyInto(animatedVelocity, source.animatedVelocity, at, n);
    CopyInto(rotation, source.rotation, at, n);
    if (usesRotationalSpeed)
    {
        if (source.usesRotationalSpeed)
            CopyInto(rotationalSpeed, source.rotationalSpeed, at, n);
        else
            std::fill(rotationalSpeed.data() + at, rotationalSpeed.data() + at + n, 0.0f);
    }
    CopyInto(size, source.size, at, n);
    CopyInto(color, source.color, at, n);
    CopyInto(randomSeed, source.randomSeed, at, n);
    CopyInto(lifetime, source.lifetime, at, n);
    CopyInto(startLifetime, source.startLifetime, at, n);
    if (withAxisOfRotation && usesAxisOfRotation)
    {
        if (source.usesAxisOfRotation)
            CopyInto(axisOfRotation, source.axisOfRotation, at, n);
        else
            std::fill(axisOfRotation.data() + at, axisOfRotation.data() + at + n, Vector3f(0.0f, 1.0f, 0.0f));
    }
    // When not asked for, the accumulators in the range keep the values they already had.
    if (withAccumulators)
        for (int k = 0; k < numEmitAccumulators; ++k)
        {
            if (k < source.numEmitAccumulators)
                CopyInto(emitAccumulator[k], source.emitAccumulator[k], at, n);
            else
                std::fill(emitAccumulator[k].data() + at, emitAccumulator[k].data() + at + n, 0.0f);
        }
}

// The flags and the accumulator count fix the layout, so they must be set first and must match
// what the block was filled with. With every channel present a particle takes 21 floats, the full
// 84 bytes; absent channels take no room and later regions move up.
void ParticleStorage::AssignExternal(void* block, size_t n)
{
    float* at = static_cast<float*>(block);
    // Points one array at the cursor, then advances it by n elements counted in floats: for n = 10
    // the velocities start at float 30, byte 120. The assertion keeps that division exact.
    auto take = [&]<class T>(DynamicArray<T>& array) {
        static_assert(sizeof(T) % sizeof(float) == 0);
        array.assign_external(reinterpret_cast<T*>(at), n);
        at += n * (sizeof(T) / sizeof(float));
    };
    take(position);
    take(velocity);
    take(animatedVelocity);
    take(rotation);
    if (usesRotationalSpeed)
        take(rotationalSpeed);
    take(size);
    take(color);
    take(randomSeed);
    take(lifetime);
    take(startLifetime);
    if (usesAxisOfRotation)
        take(axisOfRotation);
    for (int k = 0; k < numEmitAccumulators; ++k)
        take(emitAccumulator[k]);
}

void ParticleStorage::EnsureAxisOfRotation()
{
    // Every call resets the axes of all particles, also when the channel was already in use.
    usesAxisOfRotation = true;
    axisOfRotation.resize(Count());
    std::fill(axisOfRotation.begin(), axisOfRotation.end(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleStorage::EnsureRotationalSpeed()
{
    usesRotationalSpeed = true;
    rotationalSpeed.resize(Count());
    std::fill(rotationalSpeed.begin(), rotationalSpeed.end(), 0.0f);
}

void ParticleStorage::SetEmitAccumulatorCount(int count)
{
    count = std::clamp(count, 0, kMaxEmitAccumulators);
    // Starts at the old count, so accumulators in use keep their values: going from 1 to 2 clears
    // only the second. The fill is needed because an array kept from an earlier, higher count
    // still holds old values.
    for (int k = numEmitAccumulators; k < count; ++k)
    {
        emitAccumulator[k].resize(Count());
        std::fill(emitAccumulator[k].begin(), emitAccumulator[k].end(), 0.0f);
    }
    numEmitAccumulators = count;
}

void ParticleStorage::SetUsesCollisionEvents(bool uses)
{
    usesCollisionEvents = uses;
    if (!uses)
        for (DynamicArray<ParticleCollisionEvent>& buffer : collisionEvents)
            buffer.clear_dealloc();
}

void ParticleStorage::Read(size_t i, ParticleRecord& record) const
{
    ReadRange(i, 1, &record);
}

void ParticleStorage::Write(size_t i, const ParticleRecord& record)
{
    WriteRange(i, 1, &record);
}

namespace
{
// Particles first .. first + n of store to the records (kToRecords) or from them. One pass over the
// records for the channels every store has and, when the store has them all (as after the script
// operations made sure of them), the axis of rotation and both emit accumulators; whatever else the store
// has in passes of its own.
template <bool kToRecords, class Store, class Record>
void CopyRecords(Store& store, size_t first, size_t n, Record* records)
{
    // The direction is fixed at compile time, so one loop body serves both reading and writing and
    // the two cannot drift apart in the fields they cover.
    const auto put = [](auto& record, auto& channel) {
        if constexpr (kToRecords)
            record = channel;
        else
            channel = record;
    };
    auto* p = store.position.data() + first;
    auto* v = store.velocity.data() + first;
    auto* av = store.animatedVelocity.data() + first;
    auto* r = store.rotation.data() + first;
    auto* s = store.size.data() + first;
    auto* c = store.color.data() + first;
    auto* seed = store.randomSeed.data() + first;
    auto* life = store.lifetime.data() + first;
    auto* start = store.startLifetime.data() + first;
    // Without the channel the array may be shorter than first, so no offset is added; the pointer
    // is then never dereferenced.
    auto* axis = store.axisOfRotation.data() + (store.usesAxisOfRotation ? first : 0);
    // The argument is only a type tag: it decides at compile time whether the pass includes the
    // script channels, which spares a test per particle.
    const auto pass = [&](auto withScript) {
        for (size_t i = 0; i < n; ++i)
        {
            Record& record = records[i];
            put(record.position, p[i]);
            put(record.velocity, v[i]);
            put(record.animatedVelocity, av[i]);
            put(record.rotation, r[i]);
            put(record.size, s[i]);
            put(record.color, c[i]);
            put(record.randomSeed, seed[i]);
            put(record.lifetime, life[i]);
            put(record.startLifetime, start[i]);
            if constexpr (decltype(withScript)::value)
            {
                put(record.axisOfRotation, axis[i]);
                put(record.emitAccumulator[0], store.emitAccumulator[0].data()[first + i]);
                put(record.emitAccumulator[1], store.emitAccumulator[1].data()[first + i]);
            }
        }
    };
    // A store with the axis and one accumulator takes the other branch: the common pass, then the
    // axes, then accumulator 0. Fields of absent channels are left alone, so on reading the
    // record's second accumulator keeps whatever the caller put there.
    if (store.usesAxisOfRotation && store.numEmitAccumulators == ParticleStorage::kMaxEmitAccumulators)
        pass(std::true_type());
    else
    {
        pass(std::false_type());
        if (store.usesAxisOfRotation)
            for (size_t i = 0; i < n; ++i)
                put(records[i].axisOfRotation, axis[i]);
        for (int k = 0; k < store.numEmitAccumulators; ++k)
            for (size_t i = 0; i < n; ++i)
                put(records[i].emitAccumulator[k], store.emitAccumulator[k].data()[first + i]);
    }
    if (store.usesRotationalSpeed)
        for (size_t i = 0; i < n; ++i)
            put(records[i].angularVelocity, store.rotationalSpeed.data()[first + i]);
}
} // namespace

void ParticleStorage::ReadRange(size_t first, size_t n, ParticleRecord* records) const
{
    // Here the store is const, so its channels can only be read.
    CopyRecords<true>(*this, first, n, records);
}

void ParticleStorage::WriteRange(size_t first, size_t n, const ParticleRecord* records)
{
    CopyRecords<false>(*this, first, n, records);
}

// ParticleStorage::Kill stands with the sub-emitters it fires (ParticleSubEmission.cpp).
