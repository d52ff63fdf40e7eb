/*
 * Checks a cache that files a plane and two integers under a grid cell and a direction class.
 * StorePlane and FindPlane reduce their position, direction and cell size to such a key, so a
 * lookup hits for other points of the same cell and other directions of the same class. The first
 * tests pin down how cells, classes and hashes are formed; the later ones go through the cache
 * itself, with overwriting, extreme coordinates, refused input and growth.
 */
#include "Runtime/Foundation/GfxSupport/ParticlePlaneCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Utilities/Hash.h"

namespace
{
using PlaneKey = ParticlePlaneCache::Key;

// A refused input is reported as a test failure, but the helper still returns the zeroed key and
// the test goes on.
PlaneKey KeyOf(Vector3f position, Vector3f direction, float cellSize)
{
    PlaneKey key{};
    EXPECT_TRUE(ParticlePlaneCache::ComputeKey(position, direction, cellSize, key));
    return key;
}
} // namespace

TEST(ParticlePlaneCache, Cells)
{
    const Vector3f right(1, 0, 0);
    // The heights 0 and 3.9 fall into one cell because cells are 4 units high at cell size 1.
    EXPECT_EQ(KeyOf({0.1f, 0, 0}, right, 1), KeyOf({0.9f, 3.9f, 0.9f}, right, 1))
        << "cells are four times taller";
    const PlaneKey up = KeyOf({0, 4.0f, 0}, right, 1);
    EXPECT_EQ(up.y, 1);
    // Coordinates are rounded down. Cutting off the fraction would put -0.5 into cell 0 and make
    // that cell twice as wide.
    const PlaneKey negative = KeyOf({-0.5f, 0, 0}, right, 1);
    EXPECT_EQ(negative.x, -1);
    // With cell size 2.5 a cell is 10 high: 5 / 2.5 = 2, -9 / 10 = -0.9 rounds down to -1, and 2.4
    // / 2.5 = 0.96 rounds down to 0.
    const PlaneKey scaled = KeyOf({5.0f, -9.0f, 2.4f}, right, 2.5f);
    EXPECT_EQ(scaled.x, 2);
    EXPECT_EQ(scaled.y, -1);
    EXPECT_EQ(scaled.z, 0);
}

TEST(ParticlePlaneCache, DirectionClasses)
{
    struct Case
    {
        Vector3f direction;
        uint32_t directionClass;
    };
    // The component of largest magnitude picks the axis and its sign the class: 0 and 1 for x, 2
    // and 3 for y, 4 and 5 for z. The case {0, 1, 1} shows y winning a tie with z, and the zero
    // vector lands in class 1.
    const Case cases[] = {{{1, 0.5f, 0}, 0}, {{1, -0.9f, 0.2f}, 0}, {{-1, 0, 0}, 1},
                          {{0, 0, 0}, 1},    {{0.1f, 2, 0}, 2},     {{0, -2, 1}, 3},
                          {{0, 1, 1}, 2},    {{0, 0.5f, 3}, 4},     {{0, 0, -3}, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(ParticlePlaneCache::DirectionClass(c.direction), c.directionClass)
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;
}

TEST(ParticlePlaneCache, HashIsMurmurOfTheCellXorClass)
{
    const PlaneKey key{1, -2, 3, 4};
    // The three cell coordinates as little-endian 32-bit integers; -2 is 0xFFFFFFFE and gives FE
    // FF FF FF. The class is not among the hashed bytes but is XORed into the result, so the
    // classes of one cell get different hashes.
    const uint8_t bytes[12] = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0};
    EXPECT_EQ(ParticlePlaneCache::HashKey(key), ComputeMurmurHash64(bytes, 12, 0xdeadbeef186726feull) ^ 4u);
}

TEST(ParticlePlaneCache, StoreFindAndOverwrite)
{
    ParticlePlaneCache cache;
    Plane plane;
    int a = 0, b = 0;
    EXPECT_FALSE(cache.FindPlane({0.5f, 0, 0}, {1, 0, 0}, plane, a, b, 1));

    EXPECT_TRUE(cache.StorePlane({0.5f, 0, 0}, {1, 0, 0}, Plane(0, 1, 0, -2), 7, 8, 1));
    // Same cell and class as the entry above, as y = 1 is still below 4 and x still dominates the
    // direction. The new plane and integers replace the old ones.
    EXPECT_TRUE(cache.StorePlane({0.2f, 1, 0.3f}, {1, 0.1f, 0}, Plane(0, 0, 1, 5), 9, 10, 1));
    EXPECT_EQ(cache.Size(), 1u) << "same cell, same class: one entry";
    ASSERT_TRUE(cache.FindPlane({0.9f, 3.5f, 0.9f}, {2, 0, 0}, plane, a, b, 1));
    EXPECT_EQ(plane.normal.z, 1.0f);
    EXPECT_EQ(plane.distance, 5.0f);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 10);

    EXPECT_FALSE(cache.FindPlane({0.5f, 0, 0}, {-1, 0, 0}, plane, a, b, 1)) << "other direction class";
    EXPECT_FALSE(cache.FindPlane({1.5f, 0, 0}, {1, 0, 0}, plane, a, b, 1)) << "other cell";

    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_FALSE(cache.FindPlane({0.5f, 0, 0}, {1, 0, 0}, plane, a, b, 1));
}

TEST(ParticlePlaneCache, FormerSentinelCellsAreOrdinaryCells)
{
    // The origin cell and the cell at the top of the range are real cells.
    ParticlePlaneCache cache;
    // Far beyond the int32 range, so the cell coordinates are clamped to the largest value.
    const float big = 1e30f;
    for (uint32_t c = 0; c < 6; ++c)
    {
        // Turns c into the direction whose class is c: +x, -x, +y, -y, +z, -z.
        const Vector3f direction = c < 2   ? Vector3f(c == 0 ? 1.f : -1.f, 0, 0)
                                   : c < 4 ? Vector3f(0, c == 2 ? 1.f : -1.f, 0)
                                           : Vector3f(0, 0, c == 4 ? 1.f : -1.f);
        EXPECT_TRUE(cache.StorePlane({0.5f, 0.5f, 0.5f}, direction, Plane(0, 1, 0, static_cast<float>(c)),
                                     static_cast<int>(c), 0, 1));
        EXPECT_TRUE(cache.StorePlane({big, big, big}, direction, Plane(0, 1, 0, 100.0f + c),
                                     static_cast<int>(c), 1, 1));
    }
    EXPECT_EQ(cache.Size(), 12u) << "each (cell, class) pair is its own entry";
    Plane plane;
    int a = -1, b = -1;
    // Direction -z is class 5, so the plane stored with distance 5 must come back. The lookup
    // below uses -y, class 3, and expects 100 + 3.
    ASSERT_TRUE(cache.FindPlane({0.1f, 0.1f, 0.1f}, {0, 0, -1}, plane, a, b, 1));
    EXPECT_EQ(plane.distance, 5.0f);
    ASSERT_TRUE(cache.FindPlane({big, big, big}, {0, -1, 0}, plane, a, b, 1));
    EXPECT_EQ(plane.distance, 103.0f);
    EXPECT_EQ(b, 1);
}

TEST(ParticlePlaneCache, OutOfRangeCellsAreClampedAndInvalidInputRefused)
{
    PlaneKey key{};
    // 3e9 / 0.5 = 6e9 is above the int32 maximum of 2147483647. Finite coordinates are clamped
    // like this, while the NaN and infinite ones below are refused.
    ASSERT_TRUE(ParticlePlaneCache::ComputeKey({1e20f, -1e20f, 3e9f}, {1, 0, 0}, 0.5f, key));
    EXPECT_EQ(key.x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(key.y, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(key.z, std::numeric_limits<int32_t>::max());
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    ParticlePlaneCache cache;
    Plane plane;
    int a = 0, b = 0;
    EXPECT_FALSE(cache.StorePlane({nan, 0, 0}, {1, 0, 0}, plane, 1, 2, 1));
    EXPECT_FALSE(cache.StorePlane({inf, 0, 0}, {1, 0, 0}, plane, 1, 2, 1));
    EXPECT_FALSE(cache.StorePlane({0, 0, 0}, {1, 0, 0}, plane, 1, 2, 0));
    EXPECT_FALSE(cache.StorePlane({0, 0, 0}, {1, 0, 0}, plane, 1, 2, -1));
    EXPECT_FALSE(cache.StorePlane({0, 0, 0}, {1, 0, 0}, plane, 1, 2, nan));
    EXPECT_FALSE(cache.FindPlane({nan, 0, 0}, {1, 0, 0}, plane, a, b, 1));
    // None of the refused calls may leave an entry behind.
    EXPECT_EQ(cache.Size(), 0u);
}

TEST(ParticlePlaneCache, ManyCellsGrowAndStayFindable)
{
    ParticlePlaneCache cache;
    // i % 50 gives the column and i / 50 the row. A row is 4 units high, so the 50 * 40 positions
    // fall into 2000 different cells.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(cache.StorePlane({static_cast<float>(i % 50), static_cast<float>(4 * (i / 50)), 0.5f},
                                     {0, 0, 1}, Plane(1, 0, 0, static_cast<float>(i)), i, -i, 1));
    EXPECT_EQ(cache.Size(), 2000u);
    Plane plane;
    int a = 0, b = 0;
    for (int i = 0; i < 2000; i += 97)
    {
        // Probes a different point of the cell with a different direction of class 4. For i = 97
        // that is {47.5, 5, 0.9}, which lies in cell (47, 1, 0).
        ASSERT_TRUE(
            cache.FindPlane({i % 50 + 0.5f, 4.0f * (i / 50) + 1.0f, 0.9f}, {0, 0.2f, 1}, plane, a, b, 1));
        EXPECT_EQ(a, i);
        EXPECT_EQ(b, -i);
    }
}
