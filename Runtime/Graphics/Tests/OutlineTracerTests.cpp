/*
 * Traces small alpha maps into outlines and checks their counts, exact corners, areas and
 * orientation, and the triangles made from them. A typical test draws a map, calls Trace with the
 * alpha tolerance, hole flags, extrusion, mode, amount and a final offset value, then reads the
 * outlines or has them tessellated. The tracer keeps its result between calls and a later Trace
 * replaces it, so one tracer can serve several maps in turn. Outer outlines carry the sign '+' and
 * run counterclockwise, holes carry '-' and run clockwise, so summed signed areas come out net of
 * holes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/Tessellation/Tessellator.h"
#include "Runtime/Graphics/Sprites/OutlineTracer.h"

namespace
{
// An alpha map from rows of text, row 0 first: '#' is alpha 255, '+' alpha 200, anything else 0.
struct AlphaMap
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> texels;

    // Needs at least one row, and no row shorter than the first, whose length sets the width for
    // all.
    explicit AlphaMap(const std::vector<std::string>& rows)
    {
        height = int(rows.size());
        width = int(rows[0].size());
        texels.assign(size_t(width) * size_t(height) * 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const char c = rows[size_t(y)][size_t(x)];
                // Four bytes a texel with alpha in the last; the colour bytes stay 0. Column 2 of
                // row 1 in a map 4 wide lands at (1 * 4 + 2) * 4 + 3 = 27.
                texels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = c == '#' ? 255 : c == '+' ? 200 : 0;
            }
    }
};

// Pairs compare exactly and print readably when a check fails, which lets a test state a whole
// outline, starting corner and order included.
std::vector<std::pair<float, float>> Points(const OutlinePolygon& polygon)
{
    std::vector<std::pair<float, float>> out;
    for (const OutlinePoint& p : polygon.points)
        out.push_back({p.x, p.y});
    return out;
}

// Shoelace formula over the closed loop, the modulo joining the last point to the first. It is
// positive for counterclockwise points with y up: (0,4), (0,0), (4,0), (4,4) sums to 0 + 0 + 16 +
// 16 = 32 and gives 16. An empty list gives 0.
float SignedArea(const std::vector<OutlinePoint>& pts)
{
    float area = 0.0f;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const OutlinePoint& a = pts[i];
        const OutlinePoint& b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return area / 2.0f;
}

TEST(OutlineTracer, TransparentCropGivesNothing)
{
    const AlphaMap map({"....", "....", "...."});
    OutlineTracer tracer;
    tracer.Trace(map.texels.data(), map.width, map.height, 0, 1, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(tracer.GetOutlineCount(), 0u);
    Rectf bounds;
    EXPECT_FALSE(tracer.GetBounds(bounds));
    // Filled beforehand, so that a Tessellate that clears or appends would show.
    std::vector<Vector2f> points{Vector2f(7, 7)};
    std::vector<int32_t> indices{9};
    tracer.Tessellate(points, indices);
    EXPECT_EQ(points.size(), 1u) << "no polygon leaves the outputs untouched";
    EXPECT_EQ(indices, std::vector<int32_t>{9});
}

TEST(OutlineTracer, AlphaEqualToTheToleranceIsTransparent)
{
    const AlphaMap map({"....", ".++.", ".++.", "...."});
    OutlineTracer tracer;
    // Only alpha above the tolerance is solid: 200 is not above 200, but it is above 199. The 2 x
    // 2 block then has an area of 4, just enough not to be dropped as too small.
    tracer.Trace(map.texels.data(), map.width, map.height, 200, 1, 0, 1, 0.0f, 1.0f);
    EXPECT_EQ(tracer.GetOutlineCount(), 0u);
    tracer.Trace(map.texels.data(), map.width, map.height, 199, 1, 0, 1, 0.0f, 1.0f);
    EXPECT_EQ(tracer.GetOutlineCount(), 1u);
}

TEST(OutlineTracer, SingleTexelNeedsTheExtrusion)
{
    const AlphaMap map({".....", ".....", "..#..", ".....", "....."});
    OutlineTracer tracer;
    // Alone it traces an area of 1, below 4: dropped.
    tracer.Trace(map.texels.data(), map.width, map.height, 0, 1, 0, 1, 0.0f, 1.0f);
    EXPECT_EQ(tracer.GetOutlineCount(), 0u);
    // Extruded by one it becomes a plus of five texels. The trace takes the diagonal across each inner
    // corner (area 7); straightening keeps the four arm tips, which the refinement keeps at amount 0.
    tracer.Trace(map.texels.data(), map.width, map.height, 0, 1, 1, 0, 0.0f, 0.0f);
    ASSERT_EQ(tracer.GetOutlineCount(), 1u);
    const OutlinePolygon plus = tracer.GetOutline(0);
    EXPECT_EQ(plus.sign, '+');
    // This area is that of the trace, before points were taken away: five texels plus four
    // half-texel corners make 7, while the four points left enclose only 5.
    EXPECT_FLOAT_EQ(plus.area, 7.0f);
    EXPECT_EQ(Points(plus), (std::vector<std::pair<float, float>>{{4, 2}, {3, 4}, {1, 3}, {2, 1}}));
    EXPECT_EQ(plus.boundsMin, Vector2f(1, 1));
    EXPECT_EQ(plus.boundsMax, Vector2f(4, 4));
}

TEST(OutlineTracer, OpaqueSquareGivesItsCornersExactly)
{
    const AlphaMap map({"####", "####", "####", "####"});
    OutlineTracer tracer;
    // Mode 1 clips the outward-offset square back to its bounds.
    tracer.Trace(map.texels.data(), 4, 4, 0, 1, 0, 1, 0.0f, 1.0f);
    ASSERT_EQ(tracer.GetOutlineCount(), 1u);
    EXPECT_EQ(Points(tracer.GetOutline(0)),
              (std::vector<std::pair<float, float>>{{0, 4}, {0, 0}, {4, 0}, {4, 4}}));
    EXPECT_FLOAT_EQ(tracer.GetOutline(0).area, 16.0f);
    Rectf bounds;
    ASSERT_TRUE(tracer.GetBounds(bounds));
    EXPECT_EQ(bounds, (Rectf{0, 0, 4, 4}));

    // The refinement mode keeps the offset: each corner moves 1 along its diagonal and rounds outward.
    tracer.Trace(map.texels.data(), 4, 4, 0, 1, 0, 0, 0.0f, 1.0f);
    ASSERT_EQ(tracer.GetOutlineCount(), 1u);
    // The corner (4, 0) ends at (5, -1) and (0, 4) at (-1, 5); nothing clips them in this mode, so
    // the points lie outside the 4 x 4 map.
    EXPECT_EQ(Points(tracer.GetOutline(0)),
              (std::vector<std::pair<float, float>>{{5, -1}, {5, 5}, {-1, 5}, {-1, -1}}));

    std::vector<Vector2f> points;
    std::vector<int32_t> indices;
    tracer.Tessellate(points, indices);
    ASSERT_EQ(indices.size(), 6u);
    EXPECT_EQ(points.size(), 4u) << "shared corners are merged";
}

// Flag 0 leaves the hole out for both rings, flag 1 keeps both at amount 0, and amount -1 decides
// by size: a quarter of the crop is 36 for the large ring and 16 for the small one, whose hole of
// 4 is therefore left out.
TEST(OutlineTracer, RingHolesFollowTheFlagsAndTheAutomaticAmount)
{
    // A 12 x 12 ring one texel thick: the hole's traced area (81 lattice points inside, 64 texels) is
    // above a quarter of the crop. The 8 x 8 ring's hole (area 4) is below it.
    std::vector<std::string> large(12, "#..........#");
    large[0] = large[11] = "############";
    std::vector<std::string> small(8, "##....##");
    small[0] = small[1] = small[6] = small[7] = "########";
    struct Case
    {
        const std::vector<std::string>* rows;
        int holeFlags;
        float amount;
        size_t outlines;
    };
    const Case cases[] = {
        {&large, 1, 0.0f, 2}, {&large, 0, 0.0f, 1}, {&large, 1, -1.0f, 2},
        {&small, 1, 0.0f, 2}, {&small, 0, 0.0f, 1}, {&small, 1, -1.0f, 1},
    };
    for (const Case& c : cases)
    {
        const AlphaMap map(*c.rows);
        OutlineTracer tracer;
        tracer.Trace(map.texels.data(), map.width, map.height, 0, c.holeFlags, 0, 1, c.amount, 1.0f);
        ASSERT_EQ(tracer.GetOutlineCount(), c.outlines) << map.width << " flags " << c.holeFlags << " amount " << c.amount;
        EXPECT_EQ(tracer.GetOutline(0).sign, '+');
        if (c.outlines == 2)
        {
            const OutlinePolygon hole = tracer.GetOutline(1);
            EXPECT_EQ(hole.sign, '-');
            // The offset pushes a hole away from the solid texels: the small one shrinks to a point.
            if (map.width == 12)
            {
                EXPECT_LT(SignedArea(hole.points), 0.0f) << "holes run clockwise";
            }
            else
            {
                EXPECT_EQ(SignedArea(hole.points), 0.0f);
            }
        }
    }
}

// Every map, mode and amount: whole-number points, outer outlines counterclockwise and holes clockwise,
// mode-1 outer outlines inside their bounds, and triangles that cover the polygons' area.
TEST(OutlineTracer, InvariantsOverSmallMaps)
{
    // The area check below knows the checker by its index 2, so a new map belongs at the end.
    const std::vector<std::vector<std::string>> maps = {
        {"#"},
        {"......", ".####.", ".#....", ".#....", ".#....", "......"},          // L
        {"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"},          // checker
        {"..........", "..######..", ".########.", ".###..###.", ".##....##.", ".###..###.",
         ".########.", "..######..", ".........."},                             // ring
        {"################", "#..............#", "#.############.#", "#.#..........#.#",
         "#.#.########.#.#", "#.#..........#.#", "#.############.#", "#..............#",
         "################"},                                                   // nested
    };
    // Five maps, two modes, four amounts and three extrusions make 120 traces. A trace may yield
    // no outline, as the lone texel without extrusion does; both areas are then 0 and the checks
    // still hold.
    for (size_t m = 0; m < maps.size(); ++m)
        for (int mode : {1, 0})
            for (float amount : {0.0f, 0.5f, 0.9f, -1.0f})
                for (int extrusion : {0, 1, 3})
                {
                    SCOPED_TRACE(testing::Message() << "map " << m << " mode " << mode << " amount " << amount
                                                    << " extrusion " << extrusion);
                    const AlphaMap map(maps[m]);
                    OutlineTracer tracer;
                    tracer.Trace(map.texels.data(), map.width, map.height, 0, 1, extrusion, mode, amount, 1.0f);
                    float polygonArea = 0.0f;
                    for (size_t i = 0; i < tracer.GetOutlineCount(); ++i)
                    {
                        const OutlinePolygon polygon = tracer.GetOutline(i);
                        for (const OutlinePoint& p : polygon.points)
                        {
                            EXPECT_EQ(p.x, std::floor(p.x));
                            EXPECT_EQ(p.y, std::floor(p.y));
                            // A corner moves by 1 and then rounds outward, so it can end up to 2
                            // beyond the map's edge.
                            EXPECT_GE(p.x, -2.0f);
                            EXPECT_LE(p.x, float(map.width) + 2.0f);
                            if (mode == 1 && polygon.sign == '+')
                            {
                                EXPECT_GE(p.x, std::floor(polygon.boundsMin.x));
                                EXPECT_LE(p.x, std::ceil(polygon.boundsMax.x));
                                EXPECT_GE(p.y, std::floor(polygon.boundsMin.y));
                                EXPECT_LE(p.y, std::ceil(polygon.boundsMax.y));
                            }
                        }
                        EXPECT_GE(polygon.boundsMin.x, 0.0f);
                        EXPECT_LE(polygon.boundsMax.y, float(map.height));
                        const float area = SignedArea(polygon.points);
                        if (polygon.sign == '+')
                        {
                            EXPECT_GE(area, 0.0f);
                        }
                        else
                        {
                            // Zero passes too, since a small hole can shrink to a point.
                            EXPECT_LE(area, 0.0f);
                        }
                        polygonArea += area;
                        // No more points than were saved, except that the clip to the bounds in
                        // mode 1 may add up to four.
                        EXPECT_LE(polygon.points.size(), polygon.saved.size() + (mode == 1 ? 4u : 0u));
                    }
                    std::vector<Vector2f> points;
                    std::vector<int32_t> indices;
                    tracer.Tessellate(points, indices);
                    ASSERT_EQ(indices.size() % 3, 0u);
                    float triangleArea = 0.0f;
                    for (size_t t = 0; t < indices.size(); t += 3)
                    {
                        const Vector2f a = points[size_t(indices[t])], b = points[size_t(indices[t + 1])],
                                       c = points[size_t(indices[t + 2])];
                        // Cross product of two edges, twice the signed area: (0,0), (4,0), (4,4)
                        // gives 4 * 4 - 0 * 4 = 16, a triangle of 8.
                        const float twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                        EXPECT_GE(twice, 0.0f) << "triangles run counterclockwise before the sprite reverses them";
                        triangleArea += twice / 2.0f;
                    }
                    for (const Vector2f& p : points)
                    {
                        EXPECT_EQ(p.x, std::floor(p.x));
                        EXPECT_EQ(p.y, std::floor(p.y));
                    }
                    // Overlapping offset outlines (the checker) cover less than their sum.
                    if (m != 2)
                    {
                        // Rounding the points moves edges, hence the slack of 2 percent plus 1: a
                        // polygon area of 16 allows a difference of 1.32.
                        EXPECT_NEAR(triangleArea, polygonArea, 0.02f * std::fabs(polygonArea) + 1.0f);
                    }
                    else
                    {
                        // The non-zero winding rule counts an overlap once in the triangles but
                        // twice in the summed outlines, so only an upper limit holds.
                        EXPECT_LE(triangleArea, polygonArea + 1.0f);
                    }
                }
}

TEST(OutlineTracer, RefinementKeepsAtMostFourPointsForASmallTarget)
{
    // A disc: many straightened points; amount 0.9 leaves a target below 5.
    std::vector<std::string> rows;
    for (int y = 0; y < 24; ++y)
    {
        std::string row;
        for (int x = 0; x < 24; ++x)
            row += (x - 11.5f) * (x - 11.5f) + (y - 11.5f) * (y - 11.5f) < 100.0f ? '#' : '.';
        rows.push_back(row);
    }
    const AlphaMap map(rows);
    OutlineTracer tracer;
    tracer.Trace(map.texels.data(), 24, 24, 0, 1, 1, 0, 0.0f, 1.0f);
    ASSERT_EQ(tracer.GetOutlineCount(), 1u);
    const size_t full = tracer.GetPolygons()[0].points.size();
    EXPECT_GT(full, 8u);
    tracer.Trace(map.texels.data(), 24, 24, 0, 1, 1, 0, 0.9f, 1.0f);
    ASSERT_EQ(tracer.GetOutlineCount(), 1u);
    EXPECT_LE(tracer.GetPolygons()[0].points.size(), 4u);
    // Three is the lower limit, since fewer points enclose no area.
    EXPECT_GE(tracer.GetPolygons()[0].points.size(), 3u);

    // Mode 1 at the same amount collapses towards its limit of 5 before the clip to the bounds.
    tracer.Trace(map.texels.data(), 24, 24, 0, 1, 1, 1, 0.9f, 1.0f);
    ASSERT_EQ(tracer.GetOutlineCount(), 1u);
    EXPECT_LT(tracer.GetPolygons()[0].points.size(), full);
}

TEST(OutlineTracer, CollinearPointsAreRemoved)
{
    std::vector<OutlinePoint> pts(6);
    // A closed 2 x 2 square with two extra points: (1, 0) in the middle of an edge and (0, 1) on
    // the edge that closes the loop, so the removal must also look across the end of the list.
    const float xy[6][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}};
    for (size_t i = 0; i < 6; ++i)
    {
        pts[i].x = xy[i][0];
        pts[i].y = xy[i][1];
    }
    RemoveCollinearOutlinePoints(pts);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0].x, 0.0f);
    EXPECT_EQ(pts[1].x, 2.0f);
    EXPECT_EQ(pts[1].y, 0.0f);
    EXPECT_EQ(pts[3].y, 2.0f);
}

// The tracer's triangulation beside the same contours through the tessellator with each corner taking
// the first earlier point within 1e-5 in x and y (else becoming a new point), then rounded.
void ExpectSearchMergedTriangulation(const OutlineTracer& tracer)
{
    std::vector<Vector2f> points;
    std::vector<int32_t> indices;
    tracer.Tessellate(points, indices);
    Tessellator* tess = tessNewTess();
    std::vector<std::vector<OutlinePoint>> contours;
    for (size_t i = 0; i < tracer.GetOutlineCount(); ++i)
        contours.push_back(tracer.GetOutline(i).points);
    // The tessellator reads two floats at every stride of one OutlinePoint, so x and y must be the
    // first members of that type.
    for (const std::vector<OutlinePoint>& contour : contours)
        tessAddContour(tess, 2, contour.data(), int(sizeof(OutlinePoint)), int(contour.size()));
    // Under the non-zero rule a hole's clockwise turn cancels the outer outline's, 1 - 1 = 0, and
    // the hole stays empty; overlapping outer outlines wind to 2 and are filled once. The output
    // is triangles (3 corners) with 2 floats per vertex.
    tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr);
    const float* vertices = tessGetVertices(tess);
    const int* elements = tessGetElements(tess);
    std::vector<Vector2f> expectedPoints;
    std::vector<int32_t> expectedIndices;
    for (int e = 0; e < tessGetElementCount(tess) * 3; ++e)
    {
        const int v = elements[e];
        const float x = vertices[2 * v], y = vertices[2 * v + 1];
        int32_t found = -1;
        // Earlier points are tried in order and the first match wins, even if a later one lies
        // nearer.
        for (size_t j = 0; j < expectedPoints.size() && found < 0; ++j)
            if (std::fabs(expectedPoints[j].x - x) <= 1e-5f && std::fabs(expectedPoints[j].y - y) <= 1e-5f)
                found = int32_t(j);
        if (found < 0)
        {
            found = int32_t(expectedPoints.size());
            expectedPoints.push_back(Vector2f(x, y));
        }
        expectedIndices.push_back(found);
    }
    // The vertex and element arrays belong to the tessellator, so it is deleted only after the
    // last read.
    tessDeleteTess(tess);
    // Rounding follows the merge: points more than 1e-5 apart stay separate entries even when they
    // round to the same whole numbers. floor(v + 0.5) takes 2.5 to 3 and -0.5 to 0.
    for (Vector2f& p : expectedPoints)
        p = Vector2f(std::floor(p.x + 0.5f), std::floor(p.y + 0.5f));
    EXPECT_EQ(points, expectedPoints);
    EXPECT_EQ(indices, expectedIndices);
}

TEST(OutlineTracer, TessellatedPointsMergeAsASearchOverAllEarlierPoints)
{
    // A notched disc with a hole: long contours and many triangles.
    const int side = 96;
    std::vector<uint8_t> disc(size_t(side) * side * 4, 0);
    // The outer radius is 43.2 and the notch factor runs from 0.9 to 1.1, so the rim peaks at
    // about 47.5 and stays within the half side of 48.
    const float c = side * 0.5f, outer = side * 0.45f, inner = side * 0.15f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const float dx = float(x) - c, dy = float(y) - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float notch = 1.0f + 0.1f * std::sin(std::atan2(dy, dx) * 9.0f);
            disc[(size_t(y) * side + size_t(x)) * 4 + 3] = r < outer * notch && r > inner ? 255 : 0;
        }
    // Outlines that touch or overlap (the checker, the square's offset corners) give coincident vertices.
    const AlphaMap checker({"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"});
    const AlphaMap square({"####", "####", "####", "####"});
    const AlphaMap diagonal({"##..", "##..", "..##", "..##"});
    size_t triangles = 0;
    for (int mode : {0, 1})
        for (float amount : {0.0f, 0.5f, -1.0f})
            for (int extrusion : {0, 1})
            {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " amount " << amount << " extrusion "
                                                << extrusion);
                OutlineTracer tracer;
                tracer.Trace(disc.data(), side, side, 0, 1, extrusion, mode, amount, 1.0f);
                ExpectSearchMergedTriangulation(tracer);
                for (const AlphaMap* map : {&checker, &square, &diagonal})
                {
                    tracer.Trace(map->texels.data(), map->width, map->height, 0, 1, extrusion, mode, amount, 1.0f);
                    ExpectSearchMergedTriangulation(tracer);
                }
                std::vector<Vector2f> points;
                std::vector<int32_t> indices;
                // The tracer holds the diagonal map here, the last one traced in the inner loop;
                // its triangles over the twelve combinations make up the sum.
                tracer.Tessellate(points, indices);
                triangles += indices.size() / 3;
            }
    // Shows that the comparisons above did not all run on empty results.
    EXPECT_GT(triangles, 30u);
}
} // namespace
