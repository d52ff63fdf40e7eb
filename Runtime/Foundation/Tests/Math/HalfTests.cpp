/*
 * Checks the table-driven float to half conversion from three sides: fixed codes, raw table
 * entries at the edges of the half range, and random values decoded back to float. Tables are
 * built locally or fetched as a shared instance, and must be built before a conversion reads them.
 * The array form is held to the results of the single conversion.
 */
#include "Runtime/Foundation/Math/Half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
// Copying the bytes keeps the exact bit pattern, which a numeric cast would not; the NaN case
// needs this.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

struct HalfCase
{
    float value;
    uint16_t code;
};

TEST(FloatToHalf, ConvertsTableOfValues)
{
    FloatToHalfTables tables{};
    EXPECT_FALSE(tables.initialised);
    BuildFloatToHalfTables(tables);
    EXPECT_TRUE(tables.initialised);

    // A code is base plus shifted mantissa. 1.0009765625 is 1 + 2^-10, mantissa field 0x2000;
    // shifted right by 13 it adds 1 to 0x3C00. Half that step, 0x1000, shifts to 0.
    const HalfCase cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {1e6f, 0x7C00},
        {std::ldexp(1.0f, -24), 0x0001},
        {1e-10f, 0x0000},
        {-1e-10f, 0x8000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7BFF}, // truncation toward zero, not rounding to infinity
        {std::ldexp(1.0f, -14), 0x0400},
        {std::ldexp(1.0f, -15), 0x0200},
        {0.5f, 0x3800},
        {1.0009765625f, 0x3C01},
        {1.00048828125f, 0x3C00}, // half an ulp truncated
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {FromBits(0x7FC00000u), 0x7E00}, // quiet NaN keeps its top mantissa bits
        {std::numeric_limits<float>::max(), 0x7C00},
    };
    for (const HalfCase& c : cases)
        EXPECT_EQ(FloatToHalf(tables, c.value), c.code) << c.value;
}

TEST(FloatToHalf, TableEntriesAtRangeBoundaries)
{
    FloatToHalfTables tables{};
    BuildFloatToHalfTables(tables);
    // Indexed by the biased exponent field E = e + 127.
    EXPECT_EQ(tables.base[127 - 25], 0);
    // A shift of 24 clears the whole 23-bit mantissa, so the base alone is the result.
    EXPECT_EQ(tables.shift[127 - 25], 24);
    EXPECT_EQ(tables.base[127 - 24], 0x0001);
    EXPECT_EQ(tables.shift[127 - 24], 23);
    // Subnormal range: 1.5 * 2^-15 has mantissa 0x400000, which shifted by 14 is 0x100, giving
    // 0x0300, or 768 * 2^-24.
    EXPECT_EQ(tables.base[127 - 15], 0x0200);
    EXPECT_EQ(tables.shift[127 - 15], 14);
    EXPECT_EQ(tables.base[127 - 14], 0x0400);
    EXPECT_EQ(tables.shift[127 - 14], 13);
    EXPECT_EQ(tables.base[127 + 15], 0x7800);
    EXPECT_EQ(tables.base[127 + 16], 0x7C00);
    // Dropping the mantissa makes a finite overflow exactly infinity; leftover bits would turn it
    // into a NaN.
    EXPECT_EQ(tables.shift[127 + 16], 24);
    EXPECT_EQ(tables.base[255], 0x7C00);
    // Here the mantissa must survive, or NaN would become infinity.
    EXPECT_EQ(tables.shift[255], 13);
}

// Decodes a half code (test reference only).
float HalfToFloat(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    float magnitude;
    if (exponent == 0)
        magnitude = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        magnitude =
            mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else
        magnitude = std::ldexp(float(mantissa + 1024), exponent - 25);
    return (h & 0x8000) ? -magnitude : magnitude;
}

// Truncation toward zero: the decoded half never exceeds the input in magnitude, and the next half
// code up would.
TEST(FloatToHalf, TruncatesTowardZeroOverTheHalfRange)
{
    FloatToHalfTables tables{};
    BuildFloatToHalfTables(tables);
    std::mt19937 rng(77);
    // Starts below the smallest subnormal, 2^-24, and ends where infinity would exceed the input.
    std::uniform_real_distribution<float> exponent(-26.0f, 16.0f);
    std::uniform_real_distribution<float> sign(-1.0f, 1.0f);
    for (int i = 0; i < 100000; ++i)
    {
        const float value = std::copysign(std::exp2(exponent(rng)), sign(rng));
        const uint16_t code = FloatToHalf(tables, value);
        const float decoded = HalfToFloat(code);
        ASSERT_LE(std::fabs(decoded), std::fabs(value)) << value;
        // Compares sign bits, so a value that underflows must still give a zero of its own sign.
        ASSERT_EQ(std::signbit(decoded), std::signbit(value)) << value;
        if ((code & 0x7FFF) < 0x7BFF)
        {
            const float next = HalfToFloat(static_cast<uint16_t>(code + 1));
            ASSERT_GT(std::fabs(next), std::fabs(value)) << value;
        }
    }
}

TEST(FloatToHalf, SharedTablesAndArrayMatchSingleConversion)
{
    const FloatToHalfTables& tables = GetFloatToHalfTables();
    EXPECT_TRUE(tables.initialised);
    const float in[5] = {1.0f, -2.0f, 3.14159f, 1e-5f, -70000.0f};
    // The sixth output element is a sentinel for writes past the count.
    uint16_t out[6] = {0, 0, 0, 0, 0, 0xBEEF};
    FloatToHalfArray(tables, in, out, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], FloatToHalf(tables, in[i]));
    EXPECT_EQ(out[5], 0xBEEF);
    EXPECT_EQ(out[4], 0xFC00);
}
} // namespace
