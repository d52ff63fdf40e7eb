/*
 * Checks how a list of 2D outlines is created, resized, overwritten and read back from stored
 * bytes. Each test builds its own PolygonPaths, so no state passes between tests. The refusal
 * tests open a log capture before the call they examine, then look at both the message and what is
 * left in the list. The last test assembles a byte stream by hand and runs it through a real
 * BinaryReadTransfer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"
#include "Runtime/Graphics/PolygonPaths.h"

namespace
{
// Copies the path into a plain vector so that whole outlines compare with == against a literal
// list of points.
std::vector<Vector2f> Points(const PolygonPaths& paths, int index)
{
    const PolygonPaths::Path& path = paths.GetPath(index);
    return std::vector<Vector2f>(path.begin(), path.end());
}

TEST(PolygonPaths, NewListHoldsTheDefaultSquare)
{
    PolygonPaths paths;
    ASSERT_EQ(paths.GetPathCount(), 1);
    EXPECT_EQ(Points(paths, 0), (std::vector<Vector2f>{Vector2f(-1.0f, -1.0f), Vector2f(-1.0f, 1.0f),
                                                       Vector2f(1.0f, 1.0f), Vector2f(1.0f, -1.0f)}));
    EXPECT_EQ(paths.GetPath(0).get_memory_label(), kMemDynamicArray);

    // Growing from one path to three keeps the square in path 0 and appends empty paths.
    // MakeDefault then has to drop the extra two as well.
    paths.SetPathCount(3);
    EXPECT_EQ(paths.GetPathCount(), 3);
    EXPECT_EQ(paths.GetPath(0).size(), 4u);
    EXPECT_TRUE(paths.GetPath(2).empty());
    paths.MakeDefault();
    EXPECT_EQ(paths.GetPathCount(), 1);
    EXPECT_EQ(paths.GetTotalPointCount(), 4u);
}

TEST(PolygonPaths, SetPathCopiesIntoAnExistingPathOrTheFirstOfAnEmptyList)
{
    const Vector2f triangle[] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f)};
    PolygonPaths paths;
    // With no paths left, index 0 equals the count. SetPath accepts it and creates the path,
    // whereas index 1 on a one-path list is refused in the next test.
    paths.SetPathCount(0);
    paths.SetPath(0, triangle, 3);
    ASSERT_EQ(paths.GetPathCount(), 1);
    EXPECT_EQ(Points(paths, 0), std::vector<Vector2f>(triangle, triangle + 3));

    paths.SetPathCount(2);
    paths.SetPath(1, triangle, 2);
    EXPECT_EQ(paths.GetPath(1).size(), 2u);
    EXPECT_EQ(paths.GetPath(0).size(), 3u);
}

TEST(PolygonPaths, IndexOutOfBoundsLogsAndChangesNothing)
{
    const Vector2f point[] = {Vector2f(5.0f, 5.0f)};
    // Index 1 is the nearest miss, one past the single default path; -1 covers the negative side.
    for (int index : {1, -1, 7})
    {
        PolygonPaths paths;
        ScopedLogCapture capture;
        paths.SetPath(index, point, 1);
        ASSERT_EQ(capture.Count(), 1u);
        // Only the first line of the message is compared; text after a line break may vary.
        EXPECT_EQ(capture.Texts()[0].substr(0, capture.Texts()[0].find('\n')),
                  "Failed setting path. Index is out of bounds.");
        EXPECT_EQ(capture.Entries()[0].level, 0);
        EXPECT_EQ(paths.GetPathCount(), 1);
        EXPECT_EQ(paths.GetPath(0).size(), 4u);
    }
}
} // namespace

namespace
{
// Lowest byte first: 1000000 is 0xF4240 and becomes 40 42 0F 00.
std::vector<uint8_t> Int32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Stored paths come from files: a count the bytes cannot hold is refused with the reader's report.
TEST(PolygonPaths, StoredPathsThatClaimMorePointsThanTheyHoldAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> words;
    };
    // The third case reads as two paths, one point at (0, 0), then a claim of three points with a
    // single word left to fill them.
    const Case cases[] = {
        {"path count past the end", {1000000}},
        {"point count past the end", {1, 1000000}},
        {"second path cut short", {2, 1, 0, 0, 3, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        for (uint32_t word : c.words)
        {
            std::vector<uint8_t> w = Int32(word);
            bytes.insert(bytes.end(), w.begin(), w.end());
        }
        PolygonPaths paths;
        ScopedLogCapture log;
        serialize_test::VectorCacheReader cache(bytes, 256);
        BinaryReadTransfer transfer;
        transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
        paths.Transfer(transfer);
        transfer.EndTransfer();
        EXPECT_NE(log.All().find("corrupt"), std::string::npos) << c.name << ": " << log.All();
        size_t points = 0;
        for (int i = 0; i < paths.GetPathCount(); ++i)
            points += paths.GetPath(i).size();
        // The third case holds one complete point before its bytes run out, so one is the most
        // that may survive.
        EXPECT_LE(points, 1u) << c.name;
    }
}
} // namespace
