// The particle random numbers: the generator's seeding and draws, the per-property draws and the seed
// counter.

#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleRandom.h"

namespace
{
// One seed with the full state it should produce, the words in x, y, z, w order, and the first
// three results of Get() that follow from that state.
struct SeedCase
{
    uint32_t seed;
    uint32_t words[4];
    uint32_t draws[3];
};

TEST(XorShiftRandom, SeedingAndDrawsFollowTheRecurrence)
{
    // Row 0 by hand: with x = 0 the first draw is w ^ (w >> 19) = 0x714ACB3F ^ 0xE29 = 0x714AC516.
    // Seed 1 holds seed 0's words moved along by one place, because 1 is the word that follows 0
    // in the seeding sequence.
    const SeedCase cases[] = {
        {0u, {0x0u, 0x1u, 0x6C078966u, 0x714ACB3Fu}, {0x714AC516u, 0x714AC336u, 0x215638C0u}},
        {1u, {0x1u, 0x6C078966u, 0x714ACB3Fu, 0xDBFFE6DCu}, {0xDBFFF5AAu, 0x8BE31B0Au, 0xACD72A7Au}},
        {12345u, {0x3039u, 0x7770877Eu, 0x3459E2B7u, 0x28CB6134u}, {0x294B1DECu, 0xDAF324CCu, 0x2144297Fu}},
        {0xFFFFFFFFu, {0xFFFFFFFFu, 0x93F8769Cu, 0x66C4478Du, 0x0695AFA2u}, {0x0695A888u, 0x56897250u, 0x1235AF23u}},
    };
    for (const SeedCase& c : cases)
    {
        SCOPED_TRACE(c.seed);
        XorShiftRandom random(c.seed);
        // The state has to be compared before the first Get(), which shifts the words along and
        // replaces w.
        EXPECT_EQ(random.x, c.words[0]);
        EXPECT_EQ(random.y, c.words[1]);
        EXPECT_EQ(random.z, c.words[2]);
        EXPECT_EQ(random.w, c.words[3]);
        for (uint32_t draw : c.draws)
            EXPECT_EQ(random.Get(), draw);
    }
}

TEST(XorShiftRandom, FloatAndByteDrawsComeFromTheSameWord)
{
    // The bits are one above those of 2^-23 (0x34000000). With exactly 2^-23 the largest draw
    // would stop just short of 1.
    EXPECT_EQ(std::bit_cast<uint32_t>(XorShiftRandom::kFloatStep), 0x34000001u);
    // Both ends of 0..1 are reached: 0x7FFFFF steps make exactly 1.
    EXPECT_EQ(float(0x7FFFFFu) * XorShiftRandom::kFloatStep, 1.0f);
    // Three generators with one seed advance in lock step as long as each kind of draw uses up
    // exactly one word; a draw that took two would break the comparisons from the next round on.
    XorShiftRandom words(77), floats(77), bytes(77);
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 100000; ++i)
    {
        const uint32_t w = words.Get();
        const float f = floats.GetFloat();
        ASSERT_EQ(f, float(w & 0x7FFFFFu) * XorShiftRandom::kFloatStep);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
        // The byte is the top eight of the 23 bits the float uses, so both rise together: the word
        // 0x714AC516 gives the byte 0x95 (149) and a float of about 0.584, close to 149 / 256.
        ASSERT_EQ(bytes.GetByte(), uint8_t((w >> 15) & 0xFFu));
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

TEST(ParticleRandom, PropertyDrawsComeFromTheSeedPlusTheOffset)
{
    const uint32_t seeds[] = {0u, 5u, 123456789u, 0xFFFFFFFFu};
    const int32_t offsets[] = {ParticleRandomOffset::kStartSpeed, ParticleRandomOffset::kRotationOverLifetime,
                               ParticleRandomOffset::kColorOverLifetime, ParticleRandomOffset::kTextureSheetRow};
    for (uint32_t seed : seeds)
        for (int32_t offset : offsets)
        {
            SCOPED_TRACE(seed);
            SCOPED_TRACE(offset);
            const float value = GetParticleRandom(seed, offset);
            // Always the same for the same seed and offset: the first draw of seed + offset (mod 2^32).
            EXPECT_EQ(GetParticleRandom(seed, offset), value);
            XorShiftRandom reference(seed + uint32_t(offset));
            EXPECT_EQ(value, reference.GetFloat());
            // The vector takes three successive draws of one generator, x first. Its x therefore
            // equals the single draw at the same offset, and two properties that share an offset
            // are not independent.
            XorShiftRandom three(seed + uint32_t(offset));
            const Vector3f v = GetParticleRandom3(seed, offset);
            EXPECT_EQ(v.x, three.GetFloat());
            EXPECT_EQ(v.y, three.GetFloat());
            EXPECT_EQ(v.z, three.GetFloat());
            EXPECT_EQ(v.x, value);
            XorShiftRandom byte(seed + uint32_t(offset));
            EXPECT_EQ(GetParticleRandomByte(seed, offset), byte.GetByte());
        }
    // A negative offset is subtracted modulo 2^32.
    EXPECT_EQ(GetParticleRandom(5u, -10), XorShiftRandom(0xFFFFFFFBu).GetFloat());
    EXPECT_EQ(ParticleRandomOffset::kStartSpeed, -0x6955B21D);
    EXPECT_EQ(ParticleRandomOffset::kClampVelocity, 0x13371337);
    EXPECT_EQ(ParticleRandomOffset::kRotationOverLifetime, 0x6AED452E);
    EXPECT_EQ(ParticleRandomOffset::kColorOverLifetime, 0x591BC05C);
}

TEST(ParticleRandom, SeedCounterCountsUp)
{
    // The counter is shared by the whole process, so the test compares with the first value it
    // gets instead of assuming a start.
    const uint32_t first = NextRandomSeed();
    EXPECT_EQ(NextRandomSeed(), first + 1u);
    EXPECT_EQ(NextRandomSeed(), first + 2u);
}
} // namespace
