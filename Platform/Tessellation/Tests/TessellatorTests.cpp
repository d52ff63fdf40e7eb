/*
 * Checks the tessellator through its public functions by measuring the pieces it returns. The
 * Tessellate helper runs one complete life cycle, from creating the tessellator to deleting it,
 * and copies the output into a Result, so the geometric helpers work on plain points with no
 * library memory behind them. Signed area, convexity and point coverage together pin down a region
 * without fixing how it is cut, because the order and shape of the pieces are the tessellator's
 * choice. One test drives a single tessellator directly, since it needs several runs over the same
 * contours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/Tessellation/Tessellator.h"

namespace
{
// Two packed floats: contour.data() goes to tessAddContour as raw memory with sizeof(Point) as the
// stride, so x and y must stay the first members, in this order.
struct Point
{
    float x, y;
};
using Contour = std::vector<Point>;

struct Result
{
    int status = 0;
    std::vector<std::vector<Point>> polygons;
    int vertexCount = 0;
};

// Unpacks the index table into separate point lists. The arrays belong to the tessellator, so the
// points are copied out before tessDeleteTess. After a failure both counts are 0, the loop does
// not run and the Result has no polygons.
Result Tessellate(const std::vector<Contour>& contours, int winding, int polySize)
{
    Tessellator* tess = tessNewTess();
    EXPECT_NE(tess, nullptr);
    for (const Contour& contour : contours)
        tessAddContour(tess, 2, contour.data(), sizeof(Point), int(contour.size()));
    Result result;
    result.status = tessTesselate(tess, winding, TESS_POLYGONS, polySize, 2, nullptr);
    result.vertexCount = tessGetVertexCount(tess);
    const float* vertices = tessGetVertices(tess);
    const int* elements = tessGetElements(tess);
    for (int e = 0; e < tessGetElementCount(tess); ++e)
    {
        std::vector<Point> polygon;
        bool padding = false;
        for (int k = 0; k < polySize; ++k)
        {
            // Polygons sit at a fixed stride of polySize indices whatever their real size: with
            // polySize 8, polygon 2 starts at index 16.
            int index = elements[e * polySize + k];
            if (index == TESS_UNDEF)
            {
                // Scanning goes on after the first pad, so that a real index behind a pad is
                // reported instead of being missed.
                padding = true;
                continue;
            }
            EXPECT_FALSE(padding) << "an index after the padding";
            EXPECT_LT(index, result.vertexCount);
            polygon.push_back(Point{vertices[index * 2], vertices[index * 2 + 1]});
        }
        result.polygons.push_back(polygon);
    }
    tessDeleteTess(tess);
    return result;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a, zero when the three are in line. The coordinates are widened to double before
// subtracting, which keeps float rounding out of the sign.
double Cross(const Point& o, const Point& a, const Point& b)
{
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Shoelace sum, positive for counter-clockwise order and negative for clockwise. For Square(1) the
// four edges add 1 each, giving 4.
double Area(const std::vector<Point>& polygon)
{
    double area = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        area += 0.5 * (double(a.x) * b.y - double(a.y) * b.x);
    }
    return area;
}

// Demands that no corner turns right. The small negative tolerance lets vertices in a straight
// line pass, which can occur where triangles were merged.
bool IsConvexCounterClockwise(const std::vector<Point>& polygon)
{
    for (size_t i = 0; i < polygon.size(); ++i)
        if (Cross(polygon[i], polygon[(i + 1) % polygon.size()], polygon[(i + 2) % polygon.size()]) < -1e-9)
            return false;
    return true;
}

bool Covers(const Result& result, const Point& point)
{
    for (const std::vector<Point>& polygon : result.polygons)
    {
        bool inside = true;
        // The comparison is strict, so a point exactly on an edge shared by two pieces counts as
        // uncovered. Sample points therefore have to stay off the seams between pieces.
        for (size_t i = 0; i < polygon.size() && inside; ++i)
            inside = Cross(polygon[i], polygon[(i + 1) % polygon.size()], point) > 0.0;
        if (inside)
            return true;
    }
    return false;
}

// Takes half the side length, so Square(2) has area 16 and Square(1) area 4. The corners run
// counter-clockwise from the lower left.
Contour Square(float half, float cx = 0.0f, float cy = 0.0f)
{
    return {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
}

Contour RegularPolygon(int count, float radius)
{
    Contour contour;
    for (int i = 0; i < count; ++i)
    {
        float t = 6.2831855f * float(i) / float(count);
        contour.push_back(Point{radius * std::cos(t), radius * std::sin(t)});
    }
    return contour;
}

// A five-pointed star drawn as one self-crossing path: every second point of a pentagon.
Contour Pentagram()
{
    Contour contour;
    for (int i = 0; i < 5; ++i)
    {
        // Starts at the top and advances 144 degrees a step, so five steps go round the centre
        // twice. The centre thus has winding number 2: outside under the odd rule, inside under
        // the non-zero rule.
        float t = 1.5707964f + 6.2831855f * float(i * 2) / 5.0f;
        contour.push_back(Point{std::cos(t), std::sin(t)});
    }
    return contour;
}

// One region with its expected result. The piece count is a range because greedy merging may cut a
// region in several valid ways. An area of 0 means that the area is not checked.
struct Case
{
    const char* name;
    std::vector<Contour> contours;
    int winding;
    int polySize;
    double area;
    int minPieces;
    int maxPieces;
    std::vector<Point> inside;
    std::vector<Point> outside;
};

TEST(Tessellator, RegionsAreCoveredByConvexPiecesWithinTheLimit)
{
    // The inner pentagon of the unit pentagram: circumradius r = cos(72°) / cos(36°).
    const double innerRadius = std::cos(1.2566371) / std::cos(0.62831855);
    // Five triangles of area r * r * sin(72°) / 2 each; with r about 0.382 the pentagon measures
    // about 0.347.
    const double innerPentagon = 2.5 * innerRadius * innerRadius * std::sin(1.2566371);
    // The areas follow from the shapes: the square ring is 16 - 4 = 12, and the overlapping
    // squares give 4 + 4 - 2 * 1 = 6, as the shared unit square drops out of both. Twelve points
    // make 12 - 2 = 10 triangles, and with at most 8 vertices a piece they need at least two
    // pieces.
    const Case cases[] = {
        {"square with a square hole",
         {Square(2.0f), Square(1.0f)},
         TESS_WINDING_ODD,
         8,
         12.0,
         2,
         8,
         {{1.5f, 0.3f}, {-1.5f, 0.2f}},
         {{0.0f, 0.0f}, {0.9f, 0.9f}, {3.0f, 0.0f}}},
        {"L shape",
         {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
         TESS_WINDING_ODD,
         8,
         4.0,
         2,
         3,
         {{0.5f, 2.5f}, {1.5f, 0.5f}},
         {{1.5f, 1.5f}, {1.5f, 2.5f}}},
        {"pentagram, odd winding",
         {Pentagram()},
         TESS_WINDING_ODD,
         8,
         0.0,
         5,
         5,
         {{0.0f, 0.8f}},
         {{0.0f, 0.0f}, {0.1f, 0.1f}}},
        {"pentagram, non-zero winding",
         {Pentagram()},
         TESS_WINDING_NONZERO,
         8,
         0.0,
         1,
         6,
         {{0.0f, 0.8f}, {0.0f, 0.0f}, {0.1f, 0.1f}},
         {{0.0f, -0.9f}}},
        {"12-point convex path",
         {RegularPolygon(12, 1.0f)},
         TESS_WINDING_ODD,
         8,
         3.0,
         2,
         3,
         {{0.0f, 0.0f}, {0.9f, 0.0f}, {-0.9f, 0.0f}},
         {{1.0f, 1.0f}}},
        {"12-point convex path in triangles",
         {RegularPolygon(12, 1.0f)},
         TESS_WINDING_ODD,
         3,
         3.0,
         10,
         10,
         {{0.0f, 0.1f}},
         {{1.0f, 1.0f}}},
        {"overlapping squares, odd winding",
         {Square(1.0f), Square(1.0f, 1.0f, 1.0f)},
         TESS_WINDING_ODD,
         8,
         6.0,
         2,
         8,
         {{-0.5f, -0.3f}, {1.6f, 1.3f}},
         {{0.5f, 0.3f}}},
        {"a bow-tie",
         {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
         TESS_WINDING_ODD,
         8,
         2.0,
         2,
         2,
         {{0.5f, 1.1f}, {1.5f, 0.9f}},
         {{1.1f, 0.5f}, {0.9f, 1.5f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Result result = Tessellate(c.contours, c.winding, c.polySize);
        EXPECT_EQ(result.status, 1);
        EXPECT_GE(int(result.polygons.size()), c.minPieces);
        EXPECT_LE(int(result.polygons.size()), c.maxPieces);
        double area = 0.0;
        for (const std::vector<Point>& polygon : result.polygons)
        {
            EXPECT_GE(polygon.size(), 3u);
            EXPECT_LE(int(polygon.size()), c.polySize);
            EXPECT_TRUE(IsConvexCounterClockwise(polygon));
            // As the pieces are counter-clockwise, their areas add up without cancelling: an
            // overlap pushes the sum above the expected area and a gap pulls it below.
            area += Area(polygon);
        }
        if (c.area > 0.0)
        {
            EXPECT_NEAR(area, c.area, 1e-5);
        }
        for (const Point& p : c.inside)
            EXPECT_TRUE(Covers(result, p)) << p.x << ", " << p.y;
        for (const Point& p : c.outside)
            EXPECT_FALSE(Covers(result, p)) << p.x << ", " << p.y;
    }

    // The two windings of the pentagram differ by exactly the inner pentagon.
    double odd = 0.0, nonZero = 0.0;
    // The loop binds to a member of the temporary Result, which keeps the whole Result alive until
    // the loop ends.
    for (const std::vector<Point>& polygon : Tessellate({Pentagram()}, TESS_WINDING_ODD, 8).polygons)
        odd += Area(polygon);
    for (const std::vector<Point>& polygon : Tessellate({Pentagram()}, TESS_WINDING_NONZERO, 8).polygons)
        nonZero += Area(polygon);
    EXPECT_NEAR(nonZero - odd, innerPentagon, 1e-5);
}

TEST(Tessellator, CrossingPathsGetNewVerticesAtTheCrossings)
{
    Result result = Tessellate({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, TESS_WINDING_ODD, 8);
    ASSERT_EQ(result.polygons.size(), 2u);
    // Four input corners and one crossing, which both triangles share instead of each having its
    // own copy.
    EXPECT_EQ(result.vertexCount, 5);
    for (const std::vector<Point>& polygon : result.polygons)
    {
        ASSERT_EQ(polygon.size(), 3u);
        bool hasCrossing = false;
        // Compared without a tolerance: the crossing (1, 1) is exactly representable in float.
        for (const Point& p : polygon)
            hasCrossing |= p.x == 1.0f && p.y == 1.0f;
        EXPECT_TRUE(hasCrossing);
    }
}

TEST(Tessellator, EmptyAndRefusedInput)
{
    // Nothing added, and contours of fewer than 3 points: success with nothing.
    const Contour twoPoints = {{0, 0}, {1, 1}};
    for (const std::vector<Contour>& contours : {std::vector<Contour>{}, std::vector<Contour>{twoPoints}})
    {
        Result empty = Tessellate(contours, TESS_WINDING_ODD, 8);
        EXPECT_EQ(empty.status, 1);
        EXPECT_EQ(empty.vertexCount, 0);
        EXPECT_TRUE(empty.polygons.empty());
    }

    // A non-finite coordinate in any contour fails the whole tessellation.
    for (float bad : {NAN, INFINITY, -INFINITY})
    {
        // The valid square comes first, which shows that its region is withheld too and not
        // returned as a partial result.
        Result refused = Tessellate({Square(1.0f), {{0, 0}, {bad, 0}, {1, 1}}}, TESS_WINDING_ODD, 8);
        EXPECT_EQ(refused.status, 0);
        EXPECT_EQ(refused.vertexCount, 0);
        EXPECT_TRUE(refused.polygons.empty());
    }

    // Unsupported arguments fail with both counts 0, also after a successful run.
    Tessellator* tess = tessNewTess();
    Contour square = Square(1.0f);
    tessAddContour(tess, 2, square.data(), sizeof(Point), 4);
    ASSERT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 8, 2, nullptr), 1);
    EXPECT_EQ(tessGetElementCount(tess), 1);
    EXPECT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 2, 2, nullptr), 0);
    EXPECT_EQ(tessGetElementCount(tess), 0);
    EXPECT_EQ(tessGetVertexCount(tess), 0);
    EXPECT_EQ(tessTesselate(tess, 17, TESS_POLYGONS, 8, 2, nullptr), 0);
    EXPECT_EQ(tessTesselate(tess, TESS_WINDING_ODD, 5, 8, 2, nullptr), 0);
    EXPECT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 8, 4, nullptr), 0);
    // Three coordinates per output vertex carry z.
    ASSERT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 8, 3, nullptr), 1);
    // The square was added only once, before the first run: its contour is still there after one
    // success and four refused calls.
    ASSERT_EQ(tessGetVertexCount(tess), 4);
    EXPECT_EQ(tessGetVertices(tess)[2], 0.0f);
    tessDeleteTess(tess);
}

TEST(Tessellator, ClockwiseInputGivesCounterClockwisePieces)
{
    Contour clockwise = Square(1.0f);
    // Swapping the second and fourth corners reverses the direction, so the winding number inside
    // is -1, which the non-zero rule still accepts. The positive area below shows that the output
    // was turned round.
    std::swap(clockwise[1], clockwise[3]);
    Result result = Tessellate({clockwise}, TESS_WINDING_NONZERO, 8);
    ASSERT_EQ(result.polygons.size(), 1u);
    EXPECT_EQ(result.polygons[0].size(), 4u);
    EXPECT_NEAR(Area(result.polygons[0]), 4.0, 1e-6);
}
} // namespace
