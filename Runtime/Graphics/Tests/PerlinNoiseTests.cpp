/*
 * Compares the float PerlinNoise2D with a separate double-precision evaluation of
 * three-dimensional improved noise at z = 0. Other tests check properties that need no reference:
 * zeros on whole coordinates, symmetry under a change of sign, continuity over cell borders, a
 * bound, and defined results for huge, infinite and NaN input. The reference runs from
 * ReferenceNoise3 through the permutation to a gradient for each cell corner, and blends these by
 * the faded fractions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Graphics/PerlinNoise.h"

namespace
{
// An independent evaluation: the three-dimensional improved noise in double precision, taken at z = 0.
const int kReferencePermutation[256] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
};

// Wraps the index, so sums such as P(X) + Y + 1, which can reach 511, need no doubled table.
int P(int i)
{
    return kReferencePermutation[i & 255];
}

// Blend weight 6t^5 - 15t^4 + 10t^3: 0 at 0, 1 at 1, and 0.125 * (0.5 * -12 + 10) = 0.5 halfway.
// Its slope is zero at both ends, so neighbouring cells join smoothly.
double ReferenceFade(double t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

double ReferenceLerp(double t, double a, double b)
{
    return a + t * (b - a);
}

// The low four bits select a direction: a pair of coordinates, each with a sign. Hash 5 takes u =
// x and v = z, its bit 0 negates u, and the result is -x + z, which is -x on the plane z = 0.
double ReferenceGrad(int hash, double x, double y, double z)
{
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : h == 12 || h == 14 ? x : z;
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

double ReferenceNoise3(double x, double y, double z)
{
    const int X = int(std::floor(x)) & 255, Y = int(std::floor(y)) & 255, Z = int(std::floor(z)) & 255;
    x -= std::floor(x);
    y -= std::floor(y);
    z -= std::floor(z);
    // At z = 0 the weight w is 0, so the outer blend returns its first half, the four corners of
    // the lower layer.
    const double u = ReferenceFade(x), v = ReferenceFade(y), w = ReferenceFade(z);
    const int A = P(X) + Y, AA = P(A) + Z, AB = P(A + 1) + Z;
    const int B = P(X + 1) + Y, BA = P(B) + Z, BB = P(B + 1) + Z;
    return ReferenceLerp(
        w,
        ReferenceLerp(v, ReferenceLerp(u, ReferenceGrad(P(AA), x, y, z), ReferenceGrad(P(BA), x - 1, y, z)),
                      ReferenceLerp(u, ReferenceGrad(P(AB), x, y - 1, z), ReferenceGrad(P(BB), x - 1, y - 1, z))),
        ReferenceLerp(v,
                      ReferenceLerp(u, ReferenceGrad(P(AA + 1), x, y, z - 1),
                                    ReferenceGrad(P(BA + 1), x - 1, y, z - 1)),
                      ReferenceLerp(u, ReferenceGrad(P(AB + 1), x, y - 1, z - 1),
                                    ReferenceGrad(P(BB + 1), x - 1, y - 1, z - 1))));
}

TEST(PerlinNoise2D, IsZeroOnLatticePoints)
{
    // On a whole point the fractions are 0, so one corner alone has weight, and its gradient is
    // multiplied by a distance of 0.
    const float points[][2] = {{0, 0}, {1, 0}, {0, 1}, {3, 7}, {-5, 2}, {255, 255}, {256, 1}, {1000, -4096}};
    for (const auto& p : points)
        EXPECT_EQ(PerlinNoise2D(p[0], p[1]), 0.0f) << p[0] << ", " << p[1];
}

TEST(PerlinNoise2D, MatchesImprovedNoiseAtZeroDepth)
{
    const float points[][2] = {{0.5f, 0.5f},   {0.25f, 0.75f}, {1.3f, 2.7f},    {10.1f, 3.9f},  {123.456f, 78.9f},
                               {255.5f, 0.5f}, {256.5f, 17.2f}, {-3.3f, 4.4f},  {4.4f, -3.3f},  {0.001f, 0.999f},
                               {31.77f, 200.01f}, {511.25f, 1023.75f}};
    bool anyNonZero = false;
    for (const auto& p : points)
    {
        const double expected = ReferenceNoise3(std::fabs(double(p[0])), std::fabs(double(p[1])), 0.0);
        const float value = PerlinNoise2D(p[0], p[1]);
        EXPECT_NEAR(value, expected, 2e-6) << p[0] << ", " << p[1];
        anyNonZero = anyNonZero || std::fabs(value) > 1e-3f;
    }
    EXPECT_TRUE(anyNonZero);
}

TEST(PerlinNoise2D, IsSymmetricUnderNegation)
{
    // The steps gather rounding errors, which do no harm: both sides use the same x and y, and
    // negation is exact.
    for (float x = -6.0f; x <= 6.0f; x += 0.37f)
        for (float y = -6.0f; y <= 6.0f; y += 0.41f)
        {
            const float v = PerlinNoise2D(x, y);
            EXPECT_EQ(PerlinNoise2D(-x, -y), v);
            EXPECT_EQ(PerlinNoise2D(-x, y), v);
        }
}

TEST(PerlinNoise2D, IsContinuousAcrossCellBordersAndBounded)
{
    // A power of two, so cell - eps and cell + eps are exact floats up to the last cell, 295. The
    // two samples lie 1/2048 apart, and the tolerance of 1e-2 allows a slope of about 20.
    const float eps = 1.0f / 4096.0f;
    for (int cell = 1; cell < 300; cell += 7)
        for (float t = 0.05f; t < 1.0f; t += 0.1f)
        {
            const float border = float(cell);
            const float other = float(cell % 5) + t;
            EXPECT_NEAR(PerlinNoise2D(border - eps, other), PerlinNoise2D(border + eps, other), 1e-2f);
            EXPECT_NEAR(PerlinNoise2D(other, border - eps), PerlinNoise2D(other, border + eps), 1e-2f);
        }
    for (float x = 0.0f; x < 20.0f; x += 0.13f)
        for (float y = 0.0f; y < 20.0f; y += 0.17f)
        {
            const float v = PerlinNoise2D(x, y);
            EXPECT_LE(std::fabs(v), 1.05f);
        }
}

TEST(PerlinNoise2D, OutOfRangeCoordinatesStayDefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][2] = {{nan, 1.5f}, {1.5f, nan}, {inf, 0.5f}, {0.5f, -inf}, {nan, nan}};
    // One bad coordinate is enough for a result of exactly 0, even beside an ordinary 1.5.
    for (const auto& c : cases)
        EXPECT_EQ(PerlinNoise2D(c[0], c[1]), 0.0f);
    // Beyond the integer range every float is whole: the fraction is 0, so the value is that of a lattice point.
    EXPECT_EQ(PerlinNoise2D(1e30f, 0.5f), PerlinNoise2D(float(std::fmod(1e30, 256.0)), 0.5f));
    EXPECT_EQ(PerlinNoise2D(-1e30f, 1e30f), 0.0f);
    EXPECT_TRUE(std::isfinite(PerlinNoise2D(3e9f, 0.25f)));
    // Whole parts reduce modulo 256: one period over, the same value.
    EXPECT_EQ(PerlinNoise2D(1.25f + 256.0f, 2.5f), PerlinNoise2D(1.25f, 2.5f));
}
} // namespace
