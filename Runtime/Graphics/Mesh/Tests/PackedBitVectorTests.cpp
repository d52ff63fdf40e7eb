/*
 * Checks that integers, floats, quaternions and rotation curves survive being packed into dense
 * bit streams. Most tests pack known input, check the stored widths, ranges or bytes, then unpack
 * and compare, either exactly or within a tolerance. Others set an item count, bit width or byte
 * size by hand to a value that does not fit the rest and expect unpacking to return false.
 * Quaternion decoding is also compared bit for bit with a slower double-precision decoder kept
 * here. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Graphics/Mesh/PackedBitVector.h"

namespace
{
std::vector<uint32_t> UnpackInts(const PackedIntBits& packed)
{
    std::vector<uint32_t> out(packed.m_NumItems);
    // ASSERT_TRUE cannot be used here, because a fatal assertion returns void and this function
    // returns a vector. After a failed unpack the caller still gets m_NumItems elements.
    EXPECT_TRUE(UnpackIntBits(packed, out.data()));
    return out;
}

// Straightforward per-component decoding of one packed quaternion word, component by component in double
// precision: the fast decoder must give exactly these bits.
Quaternionf DecodeQuaternionWordReference(uint32_t word)
{
    // Bits 0-1 name the component that was left out, bit 2 holds its sign, and the other three
    // follow from bit 3 in x, y, z, w order.
    const int largest = int(word & 3u);
    uint32_t shift = 3;
    Quaternionf value;
    double sum = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        if (j == largest)
            continue;
        // The component cyclically after the largest gets 9 bits and the other two get 10, so 3 +
        // 9 + 10 + 10 fills the 32-bit word. With largest = 1 (y), the short field is z.
        const uint32_t width = j == ((largest + 1) & 3) ? 9u : 10u;
        const uint32_t maxQ = (1u << width) - 1u;
        const uint32_t bits = (word >> shift) & maxQ;
        shift += width;
        // Maps 0..maxQ onto -1..1. Zero has no exact code: in a 10-bit field 511 decodes to 511 /
        // 511.5 - 1, about -0.001.
        const double v = double(bits) / (double(maxQ) / 2.0) - 1.0;
        value[j] = float(v);
        // The sum takes the double, not the rounded float just stored; using the float could
        // change the last bit of the rebuilt component.
        sum += v * v;
    }
    // The clamp matters for words that describe no unit quaternion: three all-one fields decode to
    // 1 each, so 1 - 3 = -2 would otherwise reach the square root and give NaN.
    const float missing = float(std::sqrt(std::max(0.0, 1.0 - sum)));
    value[largest] = (word & 4u) != 0 ? -missing : missing;
    return value;
}

TEST(PackedBitVectorTest, IntegerPackingTable)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
        std::vector<uint8_t> bytes;
    };
    // Items fill each byte from its low bits upwards: 0, 1, 2, 3 at 2 bits give 0 + (1 << 2) + (2
    // << 4) + (3 << 6) = 0xE4. The width is that of the largest value, so all-zero and empty
    // inputs need 0 bits and no bytes.
    const Case cases[] = {
        {{0, 1, 2, 3}, 2, {0xE4}},
        {{0}, 0, {}},
        {{}, 0, {}},
        {{0xFFFFFFFFu}, 32, {0xFF, 0xFF, 0xFF, 0xFF}},
        {{5, 1}, 3, {0x0D}},
        // Bit lengths one past a power of two: single-precision log2 would give one bit too few.
        {{0x80000000u}, 32, {0x00, 0x00, 0x00, 0x80}},
        {{1u << 24}, 25, {0x00, 0x00, 0x00, 0x01}},
        {{7, 7, 7}, 3, {0xFF, 0x01}},
    };
    for (const Case& c : cases)
    {
        PackedIntBits packed;
        PackIntBits(packed, c.values.data(), int(c.values.size()));
        EXPECT_EQ(packed.m_BitSize, c.bits) << c.values.size();
        EXPECT_EQ(packed.m_Data, c.bytes);
        EXPECT_EQ(UnpackInts(packed), c.values);
    }
    // The 16-bit overload follows the same rule: 0xFFFF sets the width for all three items.
    const uint16_t shorts[] = {1, 0xFFFF, 0x100};
    PackedIntBits packed;
    PackIntBits(packed, shorts, 3);
    EXPECT_EQ(packed.m_BitSize, 16);
    uint16_t back[3] = {};
    ASSERT_TRUE(UnpackIntBits(packed, back));
    EXPECT_EQ(std::vector<uint16_t>(back, back + 3), std::vector<uint16_t>(shorts, shorts + 3));
}

TEST(PackedBitVectorTest, InconsistentVectorsAreRefused)
{
    PackedIntBits packed;
    packed.m_NumItems = 3;
    packed.m_BitSize = 33;
    // 3 x 33 bits fit in 13 bytes, so 16 bytes are plenty and only the width above 32 can cause
    // the refusal.
    packed.m_Data.assign(16, 0xFF);
    uint32_t out[3] = {9, 9, 9};
    EXPECT_FALSE(UnpackIntBits(packed, out));
    packed.m_BitSize = 32;
    packed.m_Data.resize(11); // 3 x 32 bits need 12 bytes
    EXPECT_FALSE(UnpackIntBits(packed, out));
    // A refused vector must leave the destination untouched, so the 9 put there beforehand is
    // still present.
    EXPECT_EQ(out[0], 9u);
    packed.m_Data.resize(12);
    EXPECT_TRUE(UnpackIntBits(packed, out));

    PackedFloatBits floats;
    floats.m_NumItems = 2;
    floats.m_Range = 1.0f;
    floats.m_BitSize = 8;
    floats.m_Data.assign(2, 0);
    float values[4] = {};
    EXPECT_FALSE(UnpackFloatBits(floats, values, 1, 4, 1, 2)); // item 2 does not exist
    // A count of -1 decodes everything from the start item onwards.
    EXPECT_TRUE(UnpackFloatBits(floats, values, 1, 4, 0, -1));
}

TEST(PackedBitVectorTest, FloatPackingBytesAndDecodedValues)
{
    const float data[] = {0.0f, 1.0f, 0.5f, 0.25f};
    PackedFloatBits packed;
    PackFloatBits(packed, data, 1, 4, 4, 4, false);
    EXPECT_EQ(packed.m_NumItems, 4u);
    EXPECT_EQ(packed.m_Start, 0.0f);
    EXPECT_EQ(packed.m_Range, 1.0f);
    // q = truncate(15 x): 0, 15, 7, 3.
    EXPECT_EQ(packed.m_Data, (std::vector<uint8_t>{0xF0, 0x37}));
    float out[4] = {};
    ASSERT_TRUE(UnpackFloatBits(packed, out, 1, 4, 0, -1));
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    // Packing truncates rather than rounds: 0.5 x 15 = 7.5 is stored as 7 and returns as about
    // 0.467.
    EXPECT_FLOAT_EQ(out[2], 7.0f / 15.0f);
    EXPECT_FLOAT_EQ(out[3], 3.0f / 15.0f);

    // Chunks with a stride: only the first two floats of each 12-byte chunk are packed.
    const float chunks[] = {1.0f, 2.0f, 99.0f, 3.0f, 4.0f, 99.0f};
    PackFloatBits(packed, chunks, 2, 12, 2, 16, false);
    EXPECT_EQ(packed.m_NumItems, 4u);
    // 4 - 1 = 3 shows that the skipped 99s did not widen the range.
    EXPECT_EQ(packed.m_Range, 3.0f);
    float spread[6] = {};
    ASSERT_TRUE(UnpackFloatBits(packed, spread, 2, 12, 0, -1));
    EXPECT_FLOAT_EQ(spread[0], 1.0f);
    EXPECT_FLOAT_EQ(spread[4], 4.0f);
    // Unpacking with the same stride steps over the gap, so the third float keeps its initial
    // zero.
    EXPECT_EQ(spread[2], 0.0f);
}

TEST(PackedBitVectorTest, FloatPackingEdgeSizes)
{
    struct Case
    {
        std::vector<float> values;
        int bits;
        bool adjust;
        int storedBits;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, 8, true, 8},      // range 0: no adjustment, every item the start value
        {{0.5f, 0.5f + 1e-6f}, 8, true, 0},    // tiny range: 8 + ceil(log2(~1e-6)) < 0, clamped to 0
        {{0.0f, 4.0f}, 10, true, 12},          // 10 + ceil(log2 4)
        {{0.0f, 1.0f}, 32, false, 32},
        {{0.0f, 1.0f}, 33, false, 32},
        {{0.0f, 1.0f}, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        PackedFloatBits packed;
        PackFloatBits(packed, c.values.data(), 1, 4, int(c.values.size()), c.bits, c.adjust);
        EXPECT_EQ(packed.m_BitSize, c.storedBits);
        // No case contains -7, so an item that unpacking failed to write would show up, including
        // in the cases that store 0 bits.
        std::vector<float> out(c.values.size(), -7.0f);
        ASSERT_TRUE(UnpackFloatBits(packed, out.data(), 1, 4, 0, -1));
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_TRUE(std::isfinite(out[i]));
            // With no bits or no range there is nothing to scale, and the items must equal the
            // start exactly. Otherwise the tolerance is two quantisation steps: for range 4 at 12
            // bits, 2 x 4 / 4095, about 0.002.
            if (c.storedBits == 0 || packed.m_Range == 0.0f)
                EXPECT_EQ(out[i], packed.m_Start);
            else
                EXPECT_NEAR(out[i], c.values[i], packed.m_Range / float((1ull << std::min(c.storedBits, 31)) - 1) * 2);
        }
    }
    // NaN never reaches the integer conversion.
    const float withNaN[] = {std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f};
    PackedFloatBits packed;
    PackFloatBits(packed, withNaN, 1, 4, 3, 8, false);
    float out[3];
    ASSERT_TRUE(UnpackFloatBits(packed, out, 1, 4, 0, -1));
    // The range comes from the real numbers 1 and 2 alone, and the NaN item decodes to its start.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 2.0f);
}

TEST(PackedBitVectorTest, QuaternionPacking)
{
    // Largest component w (index 3), positive: header 3, then x (9 bits, since (3 + 1) mod 4 = 0), y, z at 10.
    const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
    PackedQuaternionBits packed;
    PackQuaternionBits(packed, &identity, 1);
    ASSERT_EQ(packed.m_Data.size(), 4u);
    uint32_t word;
    std::memcpy(&word, packed.m_Data.data(), 4);
    EXPECT_EQ(word & 7u, 3u);
    EXPECT_EQ((word >> 3) & 0x1FFu, 255u);  // truncate(511 x 0.5)
    EXPECT_EQ((word >> 12) & 0x3FFu, 511u); // truncate(1023 x 0.5)
    EXPECT_EQ((word >> 22) & 0x3FFu, 511u);

    const Quaternionf values[] = {Quaternionf(0.0f, -0.8f, 0.6f, 0.0f), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f),
                                  Quaternionf(0.0f, 0.0f, 0.0f, -1.0f), Quaternionf(1.0f, 0.0f, 0.0f, 0.0f)};
    // Reusing the same object must replace its contents: the count below is 4, not 5.
    PackQuaternionBits(packed, values, 4);
    EXPECT_EQ(packed.m_NumItems, 4u);
    Quaternionf out[4];
    ASSERT_TRUE(UnpackQuaternionBits(packed, out));
    // Signs count here: (0, 0, 0, -1) must not come back as (0, 0, 0, 1), although both describe
    // the same rotation. The tolerance of 0.01 exceeds the coarsest step, 2 / 511 or about 0.004.
    for (int q = 0; q < 4; ++q)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out[q][c], values[q][c], 0.01f) << q << " " << c;
    std::memcpy(&word, packed.m_Data.data(), 4);
    EXPECT_EQ(word & 7u, 1u | 4u); // y largest and negative

    // Four quaternions need 16 bytes, so one byte less must be refused.
    packed.m_Data.resize(15);
    EXPECT_FALSE(UnpackQuaternionBits(packed, out));
}

TEST(PackedBitVectorTest, QuaternionDecodingMatchesReferenceBitForBit)
{
    // Packed words: the edge quaternions the packing test uses, every header with all-zero and all-one
    // fields, and a few thousand random words (every 32-bit word is a valid packed quaternion).
    const Quaternionf edges[] = {Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),  Quaternionf(0.0f, -0.8f, 0.6f, 0.0f),
                                 Quaternionf(0.5f, 0.5f, 0.5f, 0.5f),  Quaternionf(0.0f, 0.0f, 0.0f, -1.0f),
                                 Quaternionf(1.0f, 0.0f, 0.0f, 0.0f),  Quaternionf(-0.5f, 0.5f, -0.5f, 0.5f),
                                 Quaternionf(0.0f, 0.0f, -1.0f, 0.0f), Quaternionf(0.6f, 0.0f, 0.0f, -0.8f)};
    PackedQuaternionBits packed;
    PackQuaternionBits(packed, edges, int(std::size(edges)));
    std::vector<uint32_t> words(packed.m_NumItems);
    std::memcpy(words.data(), packed.m_Data.data(), words.size() * 4);
    // The eight headers cover each choice of largest component with both signs; ~7u sets all 29
    // field bits. Both patterns make the squares sum to 3, which exercises the clamp to zero.
    for (uint32_t header = 0; header < 8; ++header)
    {
        words.push_back(header);
        words.push_back(header | ~7u);
    }
    // The fixed seed gives the same words on every run, so a reported mismatch can be reproduced.
    std::mt19937 random(77);
    for (int i = 0; i < 5000; ++i)
        words.push_back(uint32_t(random()));

    // Overwrites the packed contents by hand, so that the decoder also meets words that did not
    // come from the packer.
    packed.m_NumItems = uint32_t(words.size());
    packed.m_Data.resize(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t b = 0; b < 4; ++b)
            packed.m_Data[i * 4 + b] = uint8_t(words[i] >> (8 * b));
    std::vector<Quaternionf> out(words.size());
    ASSERT_TRUE(UnpackQuaternionBits(packed, out.data()));
    int mismatches = 0;
    for (size_t i = 0; i < words.size(); ++i)
    {
        const Quaternionf expected = DecodeQuaternionWordReference(words[i]);
        // Comparing bytes also tells -0.0f from 0.0f, which a clamped component with the sign bit
        // set produces. The && counts each mismatch but prints only the first five.
        if (std::memcmp(&expected, &out[i], sizeof(Quaternionf)) != 0 && ++mismatches <= 5)
            ADD_FAILURE() << "word " << std::hex << words[i] << std::dec << ": got " << out[i].x << " "
                          << out[i].y << " " << out[i].z << " " << out[i].w << ", expected " << expected.x << " "
                          << expected.y << " " << expected.z << " " << expected.w;
    }
    EXPECT_EQ(mismatches, 0);

    // Nothing to decode writes nothing, even with no destination.
    packed = PackedQuaternionBits();
    EXPECT_TRUE(UnpackQuaternionBits(packed, nullptr));
}

// Builds a three-key curve with uneven times; with differingSlopes set, only the middle key gets
// an out slope unlike its in slope.
AnimationCurveQuat MakeCurve(bool differingSlopes)
{
    AnimationCurveQuat curve;
    AnimationCurveQuat::Key keys[3];
    const float times[] = {0.0f, 0.5f, 1.25f};
    for (int i = 0; i < 3; ++i)
    {
        keys[i].time = times[i];
        // y is 0, 0.3, 0.6 and w is the square root of 1 - y², which keeps each value at unit
        // length as quaternion packing needs.
        keys[i].value = Quaternionf(0.0f, 0.6f * float(i) / 2.0f, 0.0f, std::sqrt(1.0f - 0.09f * float(i * i)));
        keys[i].inSlope = Quaternionf(0.1f * float(i), -0.2f, 0.3f, 0.0f);
        keys[i].outSlope = differingSlopes && i == 1 ? Quaternionf(-0.3f, 0.2f, 0.0f, 0.1f) : keys[i].inSlope;
    }
    curve.Assign(keys, 3);
    curve.SetPreInfinity(1);
    curve.SetPostInfinity(2);
    return curve;
}

TEST(PackedBitVectorTest, RotationCurvesKeepDifferingOutSlopes)
{
    for (bool differing : {false, true})
    {
        const AnimationCurveQuat curve = MakeCurve(differing);
        CompressedAnimationCurve packed;
        PackRotationCurve(packed, "Root/Arm", curve);
        // Three keys of four components give 12 in slopes. A single key with a different out slope
        // is enough to store the out slopes of all keys, 24 in total.
        EXPECT_EQ(packed.m_Slopes.m_NumItems, differing ? 24u : 12u);
        EXPECT_EQ(packed.m_Slopes.m_BitSize, 6);
        // Times are stored as differences in hundredths: 0, 0.5, 1.25 become 0, 50 and 125 - 50 =
        // 75.
        EXPECT_EQ(UnpackInts(packed.m_Times), (std::vector<uint32_t>{0, 50, 75}));

        std::string path;
        AnimationCurveQuat back;
        ASSERT_TRUE(UnpackRotationCurve(packed, path, back));
        EXPECT_EQ(path, "Root/Arm");
        EXPECT_EQ(back.GetPreInfinity(), 1);
        EXPECT_EQ(back.GetPostInfinity(), 2);
        ASSERT_EQ(back.GetKeyCount(), 3);
        // One step of a 6-bit value, since 63 is its highest code, plus a little for float
        // rounding.
        const float slopeError = packed.m_Slopes.m_Range / 63.0f + 1e-6f;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(back.GetKey(i).time, curve.GetKey(i).time, 0.01f);
            for (int c = 0; c < 4; ++c)
            {
                EXPECT_NEAR(back.GetKey(i).value[c], curve.GetKey(i).value[c], 0.01f);
                EXPECT_NEAR(back.GetKey(i).inSlope[c], curve.GetKey(i).inSlope[c], slopeError);
                EXPECT_NEAR(back.GetKey(i).outSlope[c], curve.GetKey(i).outSlope[c], slopeError);
            }
        }
    }
}

TEST(PackedBitVectorTest, RotationCurveTimesBeforeZeroAndBadCounts)
{
    AnimationCurveQuat curve;
    AnimationCurveQuat::Key keys[2];
    keys[0].time = -0.5f;
    keys[1].time = 0.25f;
    curve.Assign(keys, 2);
    CompressedAnimationCurve packed;
    PackRotationCurve(packed, "", curve);
    // The first entry cannot hold -50 and is stored as 0, while the second keeps the full gap from
    // -0.5 to 0.25, which is 75 and not 25.
    EXPECT_EQ(UnpackInts(packed.m_Times), (std::vector<uint32_t>{0, 75}));

    packed.m_Values.m_NumItems = 3; // disagrees with the two times
    std::string path;
    AnimationCurveQuat back;
    EXPECT_FALSE(UnpackRotationCurve(packed, path, back));
    // The refusal must leave the output curve without keys.
    EXPECT_EQ(back.GetKeyCount(), 0);
}
} // namespace
