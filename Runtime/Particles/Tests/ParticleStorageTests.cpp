// The particle store: resizing with its optional channels, moves, swaps, copies, the external block
// layout and the script record.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Particles/ParticleStorage.h"

namespace
{
// Particle i of a store: every channel a value of its own.
void Fill(ParticleStorage& store, size_t n)
{
    // The count is set before the loop because Write fills slots that already exist. Called again
    // with the same n, this only overwrites values.
    store.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float f = float(i);
        ParticleRecord record{};
        record.position = Vector3f(f, f + 0.1f, f + 0.2f);
        record.velocity = Vector3f(-f, 1.0f, 2.0f);
        record.animatedVelocity = Vector3f(f, f, 0.0f);
        record.axisOfRotation = Vector3f(1.0f, 0.0f, f);
        record.rotation = f * 0.5f;
        record.angularVelocity = f * 3.0f;
        record.size = 1.0f + f;
        // The byte channels wrap above 255, so colours stay distinct only in small stores.
        // Particle 3 gets (3, 4, 5, 255).
        record.color = ColorRGBA32(uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 255);
        record.randomSeed = uint32_t(1000 + i);
        record.lifetime = 2.0f + f;
        record.startLifetime = 5.0f + f;
        record.emitAccumulator[0] = f * 0.25f;
        record.emitAccumulator[1] = f * 0.75f;
        store.Write(i, record);
    }
}

// The record starts zeroed, so a field that Read does not set compares as zero in SameRecord.
ParticleRecord RecordOf(const ParticleStorage& store, size_t i)
{
    ParticleRecord record{};
    store.Read(i, record);
    return record;
}

bool SameRecord(const ParticleRecord& a, const ParticleRecord& b)
{
    // Bytes are compared, not values, so 0.0f and -0.0f differ. Particle 0 is filled with
    // velocity.x = -0.0f, and a move or copy has to keep that sign.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST(ParticleStorage, OptionalChannelsFollowTheStore)
{
    ParticleStorage store;
    Fill(store, 3);
    EXPECT_EQ(store.Count(), 3u);
    // Writing a record does not create an optional channel: the axis and angular velocity that
    // Fill supplied are dropped here.
    EXPECT_TRUE(store.axisOfRotation.empty());
    EXPECT_TRUE(store.rotationalSpeed.empty());
    // Enabling a channel on a store that already holds particles gives them defaults, not the
    // dropped values. Particle 2 was written with axis (1, 0, 2) and reads (0, 1, 0).
    store.EnsureAxisOfRotation();
    store.EnsureRotationalSpeed();
    store.SetEmitAccumulatorCount(2);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(store.axisOfRotation[i], Vector3f(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(store.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(store.emitAccumulator[0][i], 0.0f);
        EXPECT_EQ(store.emitAccumulator[1][i], 0.0f);
    }
    store.Resize(5);
    EXPECT_EQ(store.axisOfRotation.size(), 5u);
    EXPECT_EQ(store.emitAccumulator[1].size(), 5u);
    // Lowering the accumulator count keeps the arrays; the count decides which are kept up.
    store.SetEmitAccumulatorCount(0);
    store.Resize(7);
    EXPECT_EQ(store.emitAccumulator[0].size(), 5u);
    EXPECT_EQ(store.numEmitAccumulators, 0);
    // A count above the two accumulators available is clamped to 2.
    store.SetEmitAccumulatorCount(9);
    EXPECT_EQ(store.numEmitAccumulators, 2);

    store.SetUsesCollisionEvents(true);
    store.collisionEvents[0].push_back(ParticleCollisionEvent{});
    store.SetUsesCollisionEvents(false);
    // Capacity is checked rather than size: switching the events off has to release the memory,
    // not just clear the list.
    EXPECT_EQ(store.collisionEvents[0].capacity(), 0u);
}

TEST(ParticleStorage, MoveSwapAndCopyRangeCarryEveryPresentChannel)
{
    ParticleStorage store;
    // The channels are enabled before Fill, so that Write stores their values and the comparisons
    // below cover them.
    store.EnsureAxisOfRotation();
    store.EnsureRotationalSpeed();
    store.SetEmitAccumulatorCount(2);
    Fill(store, 4);
    const ParticleRecord first = RecordOf(store, 0), last = RecordOf(store, 3);
    store.Swap(0, 3);
    EXPECT_TRUE(SameRecord(RecordOf(store, 0), last));
    EXPECT_TRUE(SameRecord(RecordOf(store, 3), first));
    // The destination comes first: slot 1 takes the record of slot 0, which has held `last` since
    // the swap.
    store.Move(1, 0);
    EXPECT_TRUE(SameRecord(RecordOf(store, 1), last));

    // Into a store with room: the axis and accumulators only when asked for.
    ParticleStorage target;
    target.EnsureAxisOfRotation();
    target.SetEmitAccumulatorCount(2);
    // Four particles copied to offset 2 fill slots 2 to 5, hence six. Slots added by Resize read a
    // zero axis, unlike the (0, 1, 0) that EnsureAxisOfRotation gives to particles already
    // present.
    target.Resize(6);
    target.CopyRange(store, 2, false, true);
    for (size_t i = 0; i < 4; ++i)
    {
        ParticleRecord expected = RecordOf(store, i);
        ParticleRecord copied = RecordOf(target, i + 2);
        EXPECT_EQ(copied.axisOfRotation, Vector3f(0.0f, 0.0f, 0.0f)); // left as it was
        // The fields that were not copied are levelled first, so the byte comparison judges the
        // remaining ones.
        copied.axisOfRotation = expected.axisOfRotation;
        copied.angularVelocity = expected.angularVelocity; // the target has no rotational speed
        EXPECT_TRUE(SameRecord(copied, expected)) << i;
    }
    // With the flags reversed the axis is copied. Target slot 3 holds source particle 1, as 3 - 2
    // = 1.
    target.CopyRange(store, 2, true, false);
    EXPECT_EQ(target.axisOfRotation[3], store.axisOfRotation[1]);
}

TEST(ParticleStorage, AnExternalBlockHoldsTheChannelsInOrder)
{
    for (bool optional : {false, true})
    {
        SCOPED_TRACE(optional);
        const size_t n = 5;
        ParticleStorage store;
        if (optional)
        {
            store.EnsureAxisOfRotation();
            store.EnsureRotationalSpeed();
            store.SetEmitAccumulatorCount(2);
        }
        // At 84 bytes a particle this is 21 floats each, 105 for five particles.
        std::vector<float> block(n * ParticleStorage::kExternalBytesPerParticle / sizeof(float), -1.0f);
        // The channels must be enabled before this call, since the ones present decide the layout.
        store.AssignExternal(block.data(), n);
        EXPECT_EQ(store.Count(), n);
        EXPECT_FALSE(store.position.owns_data());
        const float* base = block.data();
        EXPECT_EQ(static_cast<const void*>(store.position.data()), base);
        EXPECT_EQ(static_cast<const void*>(store.velocity.data()), base + 3 * n);
        EXPECT_EQ(static_cast<const void*>(store.animatedVelocity.data()), base + 6 * n);
        EXPECT_EQ(static_cast<const void*>(store.rotation.data()), base + 9 * n);
        // Rotational speed lies between rotation and size, and takes no room when absent. With n =
        // 5, size starts at float 50 without it and at 55 with it.
        const size_t speed = optional ? n : 0;
        if (optional)
        {
            EXPECT_EQ(static_cast<const void*>(store.rotationalSpeed.data()), base + 10 * n);
        }
        EXPECT_EQ(static_cast<const void*>(store.size.data()), base + 10 * n + speed);
        EXPECT_EQ(static_cast<const void*>(store.color.data()), base + 11 * n + speed);
        EXPECT_EQ(static_cast<const void*>(store.randomSeed.data()), base + 12 * n + speed);
        EXPECT_EQ(static_cast<const void*>(store.lifetime.data()), base + 13 * n + speed);
        EXPECT_EQ(static_cast<const void*>(store.startLifetime.data()), base + 14 * n + speed);
        if (optional)
        {
            // The optional tail follows startLifetime, which ends at 16 * n: three floats a
            // particle for the axis, then one for each accumulator, ending at 21 * n.
            EXPECT_EQ(static_cast<const void*>(store.axisOfRotation.data()), base + 16 * n);
            EXPECT_EQ(static_cast<const void*>(store.emitAccumulator[0].data()), base + 19 * n);
            EXPECT_EQ(static_cast<const void*>(store.emitAccumulator[1].data()), base + 20 * n);
        }
        // Everything fits in the 84 bytes a particle.
        EXPECT_LE(optional ? 21 * n : 15 * n, block.size());
        Fill(store, n); // writes through the block, never past it
    }
}
} // namespace
