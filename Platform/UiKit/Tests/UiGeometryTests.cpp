#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/UiKit/UiGeometry.h"

namespace
{
using uikit::FillKind;
using uikit::UiMesh;
using uikit::UiRect;

// The area of the mesh's triangles.
float MeshArea(const UiMesh& mesh)
{
    float area = 0.0f;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    {
        const uikit::UiVertex& a = mesh.vertices[mesh.indices[i]];
        const uikit::UiVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const uikit::UiVertex& c = mesh.vertices[mesh.indices[i + 2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// The area of the mesh inside the rectangle (its triangles clipped by it, sampled on a fine grid).
float CoveredFraction(const UiMesh& mesh, const UiRect& region)
{
    const int steps = 64;
    int inside = 0, total = 0;
    for (int j = 0; j < steps; ++j)
        for (int i = 0; i < steps; ++i)
        {
            const float x = region.x0 + (float(i) + 0.5f) / steps * region.Width();
            const float y = region.y0 + (float(j) + 0.5f) / steps * region.Height();
            ++total;
            for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
            {
                const uikit::UiVertex& a = mesh.vertices[mesh.indices[t]];
                const uikit::UiVertex& b = mesh.vertices[mesh.indices[t + 1]];
                const uikit::UiVertex& c = mesh.vertices[mesh.indices[t + 2]];
                const float d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                const float d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
                const float d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
                const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
                if (!(negative && positive))
                {
                    ++inside;
                    break;
                }
            }
        }
    return float(inside) / float(total);
}

TEST(UiGeometry, ASlicedSpriteKeepsItsBordersAndStretchesItsMiddle)
{
    UiMesh mesh;
    // 100 x 40 from a 32 x 32 sprite with 8-pixel borders at uv (0..1) x (0..1), inner uv 0.25..0.75.
    uikit::BuildSliced(mesh, {-50, -20, 50, 20}, {0, 0, 1, 1}, {0.25f, 0.25f, 0.75f, 0.75f}, {8, 8, 8, 8});
    ASSERT_EQ(mesh.vertices.size(), 36u);
    ASSERT_EQ(mesh.indices.size(), 54u);
    // Quad order: rows from the bottom, columns from the left; corners bottom left, top left, top right,
    // bottom right.
    struct Expected
    {
        int quad;
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };
    const Expected cases[] = {
        {0, -50, -20, -42, -12, 0, 0, 0.25f, 0.25f},
        {1, -42, -20, 42, -12, 0.25f, 0, 0.75f, 0.25f},
        {4, -42, -12, 42, 12, 0.25f, 0.25f, 0.75f, 0.75f},
        {8, 42, 12, 50, 20, 0.75f, 0.75f, 1, 1},
    };
    for (const Expected& e : cases)
    {
        const uikit::UiVertex* q = &mesh.vertices[size_t(e.quad) * 4];
        EXPECT_EQ(q[0].x, e.x0) << e.quad;
        EXPECT_EQ(q[0].y, e.y0) << e.quad;
        EXPECT_EQ(q[2].x, e.x1) << e.quad;
        EXPECT_EQ(q[2].y, e.y1) << e.quad;
        EXPECT_EQ(q[0].u, e.u0) << e.quad;
        EXPECT_EQ(q[0].v, e.v0) << e.quad;
        EXPECT_EQ(q[2].u, e.u1) << e.quad;
        EXPECT_EQ(q[2].v, e.v1) << e.quad;
    }
}

TEST(UiGeometry, ASlicedSpriteSmallerThanItsBordersShrinksThemInProportion)
{
    UiMesh mesh;
    uikit::BuildSliced(mesh, {0, 0, 10, 40}, {0, 0, 1, 1}, {0.25f, 0.25f, 0.75f, 0.75f}, {8, 8, 12, 8});
    // Columns 0..4, 4..10 (no middle column): 2 columns x 3 rows.
    ASSERT_EQ(mesh.vertices.size(), 24u);
    EXPECT_EQ(mesh.vertices[0].x, 0.0f);
    EXPECT_EQ(mesh.vertices[2].x, 4.0f);
    EXPECT_FLOAT_EQ(MeshArea(mesh), 400.0f);
}

TEST(UiGeometry, FillsCoverWhatTheirAmountSays)
{
    struct Case
    {
        FillKind kind;
        float amount;
        bool invert;
        UiRect covered; // a region the fill covers whole
        UiRect clear;   // a region it leaves empty (zero size: none)
        float area;     // of the 40 x 40 rectangle at the origin's centre
    };
    const UiRect all{-20, -20, 20, 20};
    const Case cases[] = {
        // Radial 360 from the top clockwise: at 0.75 three quadrants exactly, the top left one clear.
        {FillKind::Radial360, 0.75f, false, {0, -20, 20, 20}, {-20, 0, 0, 20}, 1200},
        {FillKind::Radial360, 0.25f, false, {0, 0, 20, 20}, {-20, -20, 0, 20}, 400},
        {FillKind::Radial360, 0.25f, true, {-20, 0, 0, 20}, {0, -20, 20, 20}, 400},
        {FillKind::Radial360, 1.0f, false, all, {}, 1600},
        {FillKind::Horizontal, 0.25f, false, {-20, -20, -10, 20}, {-10, -20, 20, 20}, 400},
        {FillKind::Horizontal, 0.25f, true, {10, -20, 20, 20}, {-20, -20, 10, 20}, 400},
        {FillKind::Vertical, 0.5f, true, {-20, 0, 20, 20}, {-20, -20, 20, 0}, 800},
        // Radial 90 about the bottom left corner: half a turn from the left side is the upper triangle.
        {FillKind::Radial90, 0.5f, false, {-20, 10, -15, 20}, {10, -20, 20, -15}, 800},
        {FillKind::Radial180, 0.5f, false, {-20, -20, 0, 20}, {0, -20, 20, 20}, 800},
        {FillKind::Radial360, 0.0f, false, {}, all, 0},
        {FillKind::Radial360, NAN, false, {}, all, 0},
        {FillKind::Horizontal, 7.0f, false, all, {}, 1600},
    };
    for (const Case& c : cases)
    {
        UiMesh mesh;
        uikit::BuildFilled(mesh, all, {0, 0, 1, 1}, c.kind, c.amount, c.invert);
        const std::string label =
            std::to_string(int(c.kind)) + " " + std::to_string(c.amount) + (c.invert ? " inverted" : "");
        EXPECT_NEAR(MeshArea(mesh), c.area, 0.05f) << label;
        if (c.covered.Width() > 0)
        {
            EXPECT_EQ(CoveredFraction(mesh, c.covered), 1.0f) << label;
        }
        if (c.clear.Width() > 0)
        {
            EXPECT_EQ(CoveredFraction(mesh, c.clear), 0.0f) << label;
        }
    }
}

TEST(UiGeometry, FilledUVsFollowThePositions)
{
    UiMesh mesh;
    uikit::BuildFilled(mesh, {0, 0, 10, 10}, {0.5f, 0.5f, 1.0f, 1.0f}, FillKind::Horizontal, 0.5f, true);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.vertices[0].x, 5.0f);
    EXPECT_EQ(mesh.vertices[0].u, 0.75f);
    EXPECT_EQ(mesh.vertices[2].x, 10.0f);
    EXPECT_EQ(mesh.vertices[2].u, 1.0f);
}

TEST(UiGeometry, TilesRepeatAndTheLastOnesAreCut)
{
    UiMesh mesh;
    uikit::BuildTiled(mesh, {0, 0, 25, 10}, {0, 0, 1, 1}, 10, 10);
    ASSERT_EQ(mesh.vertices.size(), 12u);
    EXPECT_EQ(mesh.vertices[8].x, 20.0f);
    EXPECT_EQ(mesh.vertices[10].x, 25.0f);
    EXPECT_EQ(mesh.vertices[10].u, 0.5f);
    // No tiles for a zero or NaN tile size, and the tile count is capped.
    mesh.Clear();
    uikit::BuildTiled(mesh, {0, 0, 25, 10}, {0, 0, 1, 1}, 0, NAN);
    EXPECT_TRUE(mesh.vertices.empty());
    uikit::BuildTiled(mesh, {0, 0, 1000, 1000}, {0, 0, 1, 1}, 1, 1, 100);
    EXPECT_EQ(mesh.vertices.size(), 400u);
}
} // namespace
