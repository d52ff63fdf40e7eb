// Shadow maps headless: cascade splits and counts, map sizes per light type and resolution, formats, the
// memory-halving loop, the tile layout with its inset, texel snapping, the directional cascade fit and
// the casters' cascade masks, caster sort keys, the keyword rules, the capability tests, the blur
// offsets, and the screen-space collection on the recording device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Shadows/Tests/ShadowTestSupport.h"
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Graphics/Texture/TexEnv.h"
#include "Runtime/Camera/Lighting/ActiveLights.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
using namespace shadowtest;

// Stands for an unbounded far plane in the slice fraction test, and, negated, for the squared
// radius of a split sphere that holds no point.
const float kInf = std::numeric_limits<float>::infinity();

// The expected fractions follow (2^i - 1) / (2^count - 1), so a cascade covers twice the depth of
// the one before it. With four cascades over 0.5 to 40.5 the first split lies at 0.5 + 40 / 15 =
// 3.17 and the second at 0.5 + 40 x 3 / 15 = 8.5.
TEST(ShadowMapsTest, CascadeSplits)
{
    struct Case
    {
        int count;
        std::vector<float> fractions;
    };
    const Case cases[] = {
        {1, {0.0f, 1.0f}},
        {2, {0.0f, 1.0f / 3.0f, 1.0f}},
        {3, {0.0f, 1.0f / 7.0f, 3.0f / 7.0f, 1.0f}},
        {4, {0.0f, 1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        // Five entries, because four cascades have five boundaries. Smaller counts fill only the
        // first count + 1 here, and the loop below reads no further than that.
        float distances[5] = {};
        float fractions[5] = {};
        CalculateCascadeSplits(c.count, 0.5f, 40.5f, distances, fractions);
        for (int i = 0; i <= c.count; ++i)
        {
            EXPECT_FLOAT_EQ(fractions[i], c.fractions[size_t(i)]) << c.count << " " << i;
            EXPECT_FLOAT_EQ(distances[i], 0.5f + 40.0f * c.fractions[size_t(i)]) << c.count << " " << i;
        }
        // Compared exactly, unlike the inner splits: the last boundary has to be the shadow
        // distance itself, not a sum that rounds close to it.
        EXPECT_EQ(distances[c.count], 40.5f);
    }

    // A light's count: directional under a perspective camera takes the quality's count only when the
    // device collects screen-space shadows; the splits continue x 1.1 beyond it.
    struct Light
    {
        const char* what;
        int type;
        bool orthographic;
        bool screenSpace;
        int requested;
        int expected;
    };
    // The count falls back to 1 as soon as one condition fails: the light is not directional, the
    // camera is orthographic, the device does not collect, or the requested number is not one the
    // quality settings use. A request for 3 therefore gives 1 and not 2.
    const Light lights[] = {
        {"directional, screen space, 4", kLightDirectional, false, true, 4, 4},
        {"directional, screen space, 2", kLightDirectional, false, true, 2, 2},
        {"directional, screen space, 3 is not a quality value", kLightDirectional, false, true, 3, 1},
        {"directional without screen space", kLightDirectional, false, false, 4, 1},
        {"directional, orthographic camera", kLightDirectional, true, true, 4, 1},
        {"spot", kLightSpot, false, true, 4, 1},
        {"point", kLightPoint, false, true, 4, 1},
    };
    for (const Light& l : lights)
    {
        float distances[5] = {};
        float fractions[5] = {};
        const int count = CalculateLightCascades(l.type, l.orthographic, l.screenSpace, l.requested, 0.3f, 40.0f,
                                                 distances, fractions);
        EXPECT_EQ(count, l.expected) << l.what;
        // Both ends are exact for whatever count was chosen, so the light's range is the same with
        // one cascade as with four.
        EXPECT_EQ(distances[0], 0.3f) << l.what;
        EXPECT_EQ(distances[count], 40.0f) << l.what;
        // Checks the entries past the last cascade. With one cascade the distances run 0.3, 40,
        // 44, 48.4, 53.24; with four cascades nothing is left to fill and the loop body does not
        // run.
        for (int i = count; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(distances[i + 1], distances[i] * 1.1f) << l.what << " " << i;
            EXPECT_FLOAT_EQ(fractions[i + 1], fractions[i] * 1.1f) << l.what << " " << i;
        }
    }
}

// A size is an estimate from the light's screen coverage, taken to a power of two, shifted right
// by the resolution and clamped. The clamps come from the light type, from video memory (256 MB
// halves the largest sizes, 512 MB does not) and from the device's texture limits.
TEST(ShadowMapsTest, MapSizesPerLightTypeAndResolution)
{
    GfxDeviceCaps big;
    big.videoMemoryMB = 512.0f;
    big.maxRenderTextureSize = 8192;
    big.maxCubeMapSize = 8192;
    GfxDeviceCaps small = big;
    small.videoMemoryMB = 256.0f;
    // Both limits are lowered together, yet the rows show they apply separately: the directional
    // map stops at the 2D limit of 1024, the point map at the cube limit of 256.
    GfxDeviceCaps capped = big;
    capped.maxRenderTextureSize = 1024;
    capped.maxCubeMapSize = 256;

    const Rectf wholeScreen{0, 0, 1, 1};
    // Wider than high on purpose: 0.1 x 640 = 64 pixels against 0.05 x 480 = 24, so a size taken
    // from the shorter side would show up as a wrong result.
    const Rectf tenth{0, 0, 0.1f, 0.05f};
    const Rectf speck{0, 0, 0.001f, 0.001f};
    struct Case
    {
        const char* what;
        int type;
        float width;
        float height;
        Rectf rect;
        int resolution;
        const GfxDeviceCaps* caps;
        int expected;
    };
    // The lower bounds matter as much as the upper ones. A 4 x 4 viewport gives 4 x 3.8 = 15.2,
    // then 16 >> 3 = 2, which is raised to 32. A NaN width ends at the same 32 instead of reaching
    // the integer conversion as a size. The speck gives a spot 2 x 0.64 = 1.28 pixels, raised to
    // 16.
    const Case cases[] = {
        // 640 x 3.8 = 2432 -> 4096 >> (3 - r).
        {"directional 640x480 r3", kLightDirectional, 640, 480, wholeScreen, 3, &big, 4096},
        {"directional 640x480 r2", kLightDirectional, 640, 480, wholeScreen, 2, &big, 2048},
        {"directional 640x480 r1", kLightDirectional, 640, 480, wholeScreen, 1, &big, 1024},
        {"directional 640x480 r0", kLightDirectional, 640, 480, wholeScreen, 0, &big, 512},
        {"directional portrait uses the longer side", kLightDirectional, 480, 640, wholeScreen, 0, &big, 512},
        {"directional under 480 MB is at most 2048", kLightDirectional, 640, 480, wholeScreen, 3, &small, 2048},
        {"directional within the render-buffer size", kLightDirectional, 640, 480, wholeScreen, 3, &capped, 1024},
        {"directional tiny viewport is at least 32", kLightDirectional, 4, 4, wholeScreen, 0, &big, 32},
        {"directional NaN viewport", kLightDirectional, std::nanf(""), 4, wholeScreen, 3, &big, 32},
        // 2 x max(0.1 x 640, 0.05 x 480) = 128.
        {"spot a tenth r3", kLightSpot, 640, 480, tenth, 3, &big, 128},
        {"spot a tenth r1", kLightSpot, 640, 480, tenth, 1, &big, 32},
        {"spot a speck is at least 16", kLightSpot, 640, 480, speck, 3, &big, 16},
        {"spot whole screen at most 2048", kLightSpot, 2048, 1536, wholeScreen, 3, &big, 2048},
        {"spot whole screen under 480 MB", kLightSpot, 2048, 1536, wholeScreen, 3, &small, 1024},
        // max(64, 24) = 64.
        {"point a tenth r3", kLightPoint, 640, 480, tenth, 3, &big, 64},
        {"point a speck is at least 16", kLightPoint, 640, 480, speck, 3, &big, 16},
        {"point whole screen at most 1024", kLightPoint, 2048, 1536, wholeScreen, 3, &big, 1024},
        {"point whole screen under 480 MB", kLightPoint, 2048, 1536, wholeScreen, 3, &small, 512},
        {"point within the cube size", kLightPoint, 2048, 1536, wholeScreen, 3, &capped, 256},
        {"area light", kLightArea, 640, 480, wholeScreen, 3, &big, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateShadowMapSize(c.type, c.width, c.height, c.rect, GetShadowResolutionShift(c.resolution), *c.caps),
                  c.expected)
            << c.what;
    // Resolutions outside 0..3 are taken into it.
    EXPECT_EQ(GetShadowResolutionShift(3), 0);
    // The shift is 3 minus the resolution, so the best resolution shifts by nothing and the lowest
    // divides the size by 8.
    EXPECT_EQ(GetShadowResolutionShift(0), 3);
    // 7 is taken as 3 and -5 as 0. Without the clamp the shift would be -4 or 8, and shifting by a
    // negative amount is undefined in C++.
    EXPECT_EQ(GetShadowResolutionShift(7), 0);
    EXPECT_EQ(GetShadowResolutionShift(-5), 3);
}

// Covers the two steps between the wanted size and the allocated map: choosing a format the device
// can render for this light type, then halving the size until the estimated memory is below the
// budget.
TEST(ShadowMapsTest, FormatsAndTheMemoryHalvingLoop)
{
    struct Case
    {
        const char* what;
        int type;
        bool cube;
        bool native;
        bool spotUnusable;
        bool ok;
        int format;
        bool isCube;
    };
    // Format 3 appears only where native shadow maps are on, format 1 is the 2D fallback, and a
    // point light gets format 0 in a cube even with native maps present. The unusable flag moves a
    // spot light from 3 to 1 but leaves a directional light at 3.
    const Case cases[] = {
        {"point: distance in a colour cube", kLightPoint, true, true, false, true, 0, true},
        {"point without cube rendering", kLightPoint, false, true, false, false, 0, false},
        {"directional native", kLightDirectional, true, true, false, true, 3, false},
        {"directional without native", kLightDirectional, true, false, false, true, 1, false},
        {"spot native", kLightSpot, true, true, false, true, 3, false},
        {"spot native unusable", kLightSpot, true, true, true, true, 1, false},
        {"directional ignores the spot rule", kLightDirectional, true, true, true, true, 3, false},
    };
    for (const Case& c : cases)
    {
        GfxDeviceCaps caps;
        caps.hasRenderToCubemap = c.cube;
        caps.hasNativeShadowMap = c.native;
        ShadowDeviceLimits limits;
        limits.nativeSpotShadowsUnusable = c.spotUnusable;
        // Starting values that a 2D row does not expect, so a successful call for a spot or
        // directional light has to write both outputs to pass.
        int format = -1;
        bool cube = true;
        ASSERT_EQ(ChooseShadowMapFormat(c.type, caps, limits, format, cube), c.ok) << c.what;
        // On failure the two outputs are not checked; the format and cube columns of the failing
        // row are only placeholders.
        if (c.ok)
        {
            EXPECT_EQ(format, c.format) << c.what;
            EXPECT_EQ(cube, c.isCube) << c.what;
        }
    }

    // 100 MB with 10 MB of textures and 2 MB of render textures: (102400 - 12288) x 0.3.
    EXPECT_EQ(CalculateShadowMapMemoryBudgetKB(100.0f, 10 << 20, 2 << 20), int((102400 - 12288) * 0.3));
    // 2^40 bytes of textures is far more than the 1 MB of video memory, and the result is negative
    // rather than clamped to zero. The fitting loop below therefore has to cope with a negative
    // budget. The byte count is 64-bit because it does not fit in an int.
    EXPECT_LT(CalculateShadowMapMemoryBudgetKB(1.0f, int64_t(1) << 40, 0), 0);

    // The estimate in whole kilobytes, with the same division for the budget and the check.
    // Building budgets from it keeps the test independent of how many bytes a pixel of a given
    // format takes.
    const auto kb = [](int w, int h, int format, bool cube) {
        return EstimateRenderTextureMemory(w, h, 1, format, 1, cube ? Surfex::kTexDimCube : Surfex::kTexDim2D, false) / 1024;
    };
    // A budget that fits: untouched.
    int width = 1024;
    int height = 512;
    FitShadowMapToMemory(width, height, 1, false, kb(1024, 512, 1, false) + 1);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 512);
    // Exactly the size is not enough: halved once.
    FitShadowMapToMemory(width, height, 1, false, kb(1024, 512, 1, false));
    // The size must be strictly below the budget. The call starts from the 1024 x 512 that the
    // previous one left untouched, so the two budgets one kilobyte apart show the exact edge.
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 256);
    // Halved until it fits under the budget.
    width = 2048;
    height = 2048;
    const int budget = kb(256, 256, 0, true) + 1;
    // Three halvings, 2048 to 1024 to 512 to 256. Both sides shrink together, so the map keeps its
    // shape and one step cuts the pixels to a quarter.
    FitShadowMapToMemory(width, height, 0, true, budget);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 256);
    EXPECT_LT(kb(width, height, 0, true), budget);
    // No memory at all: the loop ends at a tiny map (below 5 pixels, which draws no shadow).
    width = 4096;
    height = 4096;
    // No size is below a negative budget, so the memory comparison alone would not end the loop.
    // It has to stop on the map's size too.
    FitShadowMapToMemory(width, height, 3, false, -100);
    EXPECT_LT(width, 5);
    EXPECT_LT(height, 5);
    width = 4096;
    height = 2048;
    FitShadowMapToMemory(width, height, 3, false, 0);
    // Only the shorter side is checked: halving 4096 x 2048 reaches 8 x 4, where the height is
    // already below 5 but the width is not.
    EXPECT_LT(height, 5);
}

// The viewport says which pixels a cascade draws into, and the tile matrix takes its 0 to 1 shadow
// coordinates to the same part of the map for sampling. The two must agree, or a receiver would
// read a neighbour's tile.
TEST(ShadowMapsTest, TileLayoutViewportsAndTileMatrices)
{
    struct Case
    {
        int count;
        int cascade;
        int width;
        int height;
        int viewport[4];
        float scale[2];
        float offset[2];
    };
    // Viewports are x, y, width, height. Cascades fill a row first: in the 2 x 2 grid cascade 2
    // has column 0 and row 1, so it starts at (0, 512) and its matrix offset is (0, 0.5).
    const Case cases[] = {
        // One cascade: the whole map inset by one pixel.
        {1, 0, 512, 512, {1, 1, 510, 510}, {1, 1}, {0, 0}},
        // Two side by side in a map half as high as wide.
        {2, 0, 1024, 512, {0, 0, 512, 512}, {0.5f, 1}, {0, 0}},
        {2, 1, 1024, 512, {512, 0, 512, 512}, {0.5f, 1}, {0.5f, 0}},
        // Four in a 2 x 2 grid.
        {4, 0, 1024, 1024, {0, 0, 512, 512}, {0.5f, 0.5f}, {0, 0}},
        {4, 1, 1024, 1024, {512, 0, 512, 512}, {0.5f, 0.5f}, {0.5f, 0}},
        {4, 2, 1024, 1024, {0, 512, 512, 512}, {0.5f, 0.5f}, {0, 0.5f}},
        {4, 3, 1024, 1024, {512, 512, 512, 512}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        int viewport[4];
        GetShadowCascadeViewport(c.cascade, c.count, c.width, c.height, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.viewport[i]) << c.count << "/" << c.cascade << " " << i;
        // Scale is on the diagonal and offset in the last column. For cascade 3 of 4 a coordinate
        // of 0 becomes 0.5 and 1 becomes 1. Depth passes unchanged. The single cascade's one pixel
        // inset is in the viewport only, its matrix scales by 1 and moves by 0.
        const Matrix4x4f tile = GetShadowCascadeTileMatrix(c.cascade, c.count);
        EXPECT_EQ(tile(0, 0), c.scale[0]);
        EXPECT_EQ(tile(1, 1), c.scale[1]);
        EXPECT_EQ(tile(2, 2), 1.0f);
        EXPECT_EQ(tile(0, 3), c.offset[0]);
        EXPECT_EQ(tile(1, 3), c.offset[1]);
        EXPECT_EQ(tile(2, 3), 0.0f);
    }
    // Zero is no valid layout, so the checks also show that both outputs are written. Counts other
    // than 2 and 4, such as 3 and 9, are laid out as one tile.
    int columns = 0;
    int rows = 0;
    GetShadowCascadeLayout(3, columns, rows);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(rows, 1);
    GetShadowCascadeLayout(9, columns, rows);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(rows, 1);
}

// These helpers run before any matrix is built, so a zero or NaN they let through would spread
// into every projection derived from them. The degenerate inputs here are expected to give a plain
// neutral value: 0 for the slice, 1 for the factor, the origin itself for the snapping.
TEST(ShadowMapsTest, SliceFractionStableFitFactorAndTexelSnapping)
{
    EXPECT_FLOAT_EQ(CalculateShadowSliceFraction(40.0f, 1.0f, 0.3f, 100.0f), (40.0f - 0.3f) / 99.7f);
    // No slice: shadow distance below the near plane, an empty or NaN range.
    EXPECT_LE(CalculateShadowSliceFraction(0.2f, 1.0f, 0.3f, 100.0f), 1e-5f);
    // An empty range would divide by zero, and the reversed range in the next check would give a
    // fraction with a wrong sign. Both count as no slice.
    EXPECT_EQ(CalculateShadowSliceFraction(40.0f, 1.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_EQ(CalculateShadowSliceFraction(40.0f, 1.0f, 5.0f, 1.0f), 0.0f);
    EXPECT_EQ(CalculateShadowSliceFraction(40.0f, 1.0f, std::nanf(""), 100.0f), 0.0f);
    EXPECT_EQ(CalculateShadowSliceFraction(40.0f, 1.0f, 0.3f, kInf), 0.0f);

    // f with k = 0: 1 / sqrt(q); q = 1: f = 1 for any k.
    EXPECT_FLOAT_EQ(CalculateStableFitFactor(0.25f, 0.0f), 2.0f);
    // With k = 0.2 the root is sqrt(0.64) = 0.8, and 0.2 + 0.8 = 1. A q of zero cannot be divided
    // by, so it falls back to 1, as does NaN.
    EXPECT_FLOAT_EQ(CalculateStableFitFactor(1.0f, 0.2f), (0.2f + std::sqrt(0.04f + 0.64f - 0.04f)) / 1.0f);
    EXPECT_EQ(CalculateStableFitFactor(0.0f, 0.2f), 1.0f);
    EXPECT_EQ(CalculateStableFitFactor(std::nanf(""), 0.2f), 1.0f);

    // Snapping puts the origin on the texel grid of right and up and leaves forward alone.
    const Vector3f right(1, 0, 0);
    const Vector3f up(0, 0, 1);
    const Vector3f origin(3.37f, 8.0f, -2.21f);
    const Vector3f snapped = SnapShadowOrigin(origin, right, up, 10.0f, 20.0f, 100.0f, 100.0f);
    // The remainder is taken to the nearest multiple, so a value rounded to just under a grid
    // line, such as 3.2999999, gives almost 0. With fmod it would give almost a whole texel and
    // fail.
    EXPECT_NEAR(std::remainder(snapped.x, 0.1f), 0.0f, 1e-4f);
    EXPECT_NEAR(std::remainder(snapped.z, 0.2f), 0.0f, 1e-4f);
    EXPECT_EQ(snapped.y, 8.0f);
    // The texel along right is 10 / 100 = 0.1, so 3.37 is 33.7 texels and keeps 33 of them, giving
    // 3.3. It is not rounded to the nearest line, which would be 3.4.
    EXPECT_NEAR(snapped.x, 3.3f, 1e-4f);
    // The texel along up is 20 / 100 = 0.2, so -2.21 is -11.05 texels and becomes -11, giving
    // -2.2. Negative values move towards zero; rounding down would give -2.4.
    EXPECT_NEAR(snapped.z, -2.2f, 1e-4f);
    // Moving by less than a texel along right keeps the snapped position (no shimmering).
    const Vector3f moved = SnapShadowOrigin(origin + right * 0.02f, right, up, 10.0f, 20.0f, 100.0f, 100.0f);
    // 3.37 + 0.02 = 3.39 is still within texel 33. The step has to stay this small: from 3.4 on,
    // the position would belong to the next texel and the snapped value would rightly change.
    EXPECT_NEAR(moved.x, snapped.x, 1e-4f);
    // A zero extent or tile does not snap (and makes no NaN).
    EXPECT_EQ(SnapShadowOrigin(origin, right, up, 0.0f, 20.0f, 0.0f, 0.0f), origin);
}

// The key packs four fields from the top bit down: 32 bits of material, 16 of mesh, 2 of transform
// and 14 of depth. Plain integer order then sorts by state first, and by depth only among casters
// that share it.
TEST(ShadowMapsTest, CasterSortKeysOrderByMaterialMeshTransformThenDepth)
{
    struct Case
    {
        uint32_t material;
        uint32_t mesh;
        int transform;
        float depth;
        uint64_t expected;
    };
    // Fields wider than their slot are cut, not carried upwards: mesh 0x12345 keeps 0x2345, and
    // transform 6 keeps 6 & 3 = 2. Depth is clamped to 0..1 before scaling, so 7 gives 16383, and
    // 0.5 gives 8191 after truncation. NaN gives 0, since converting it to an integer would be
    // undefined.
    const Case cases[] = {
        {0, 0, 0, 0.0f, 0},
        {1, 0, 0, 0.0f, uint64_t(1) << 32},
        {0xFFFFFFFFu, 0, 0, 0.0f, uint64_t(0xFFFFFFFFu) << 32},
        {0, 0x12345, 0, 0.0f, uint64_t(0x2345) << 16},
        {0, 0, 1, 0.0f, uint64_t(1) << 14},
        {0, 0, 6, 0.0f, uint64_t(2) << 14},
        {0, 0, 0, 0.5f, uint64_t(int(0.5f * 16383.0f))},
        {0, 0, 0, 1.0f, 16383},
        {0, 0, 0, 7.0f, 16383},
        {0, 0, 0, -3.0f, 0},
        {0, 0, 0, std::nanf(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeShadowCasterSortKey(c.material, c.mesh, c.transform, c.depth), c.expected)
            << c.material << " " << c.mesh << " " << c.transform << " " << c.depth;

    // Material before mesh before transform before depth.
    std::vector<uint64_t> keys = {
        MakeShadowCasterSortKey(2, 1, 0, 0.1f), MakeShadowCasterSortKey(1, 9, 0, 0.9f),
        MakeShadowCasterSortKey(1, 2, 1, 0.0f), MakeShadowCasterSortKey(1, 2, 0, 0.8f),
        MakeShadowCasterSortKey(1, 2, 0, 0.2f),
    };
    std::vector<uint64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // The keys were listed in the reverse of their sorted order, so every field has to win over
    // those below it. Material 2 comes last despite its small depth, mesh 9 follows mesh 2, and
    // transform 1 at depth 0 follows transform 0 at depth 0.8.
    EXPECT_EQ(sorted, (std::vector<uint64_t>{keys[4], keys[3], keys[2], keys[1], keys[0]}));
    // Equal state but for depth batches together.
    EXPECT_EQ(keys[3] & ~kShadowCasterKeyDepthMask, keys[4] & ~kShadowCasterKeyDepthMask);
}

// Adds to the culling fixture a known start for two pieces of global state, the shader keyword
// bits and the shadow device limits. Both outlive a test, so they are reset on the way in and
// again on the way out.
class ShadowMapsEngineTest : public ShadowCullingTest
{
protected:
    void SetUp() override
    {
        ShadowCullingTest::SetUp();
        GetGlobalShaderKeywords() = 0;
        GetShadowDeviceLimits() = ShadowDeviceLimits();
    }
    void TearDown() override
    {
        GetGlobalShaderKeywords() = 0;
        GetShadowDeviceLimits() = ShadowDeviceLimits();
        ShadowCullingTest::TearDown();
    }
    // Returns the shadow keywords that are on, in the order of this list and not the order they
    // were set. Expected lists have to be written in the same order, since they are compared as
    // vectors.
    static std::vector<std::string> ShadowKeywordsOn()
    {
        std::vector<std::string> on;
        for (const char* name : {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
                                 "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"})
            if ((GetGlobalShaderKeywords() & ShaderKeywordBit(GetShaderKeywordIndex(name))) != 0)
                on.push_back(name);
        return on;
    }
};

using KeywordNames = std::vector<std::string>;

TEST_F(ShadowMapsEngineTest, KeywordRules)
{
    ResetShadowKeywords();
    EXPECT_EQ(ShadowKeywordsOn(), KeywordNames{"SHADOWS_OFF"});

    struct Case
    {
        const char* what;
        int type;
        int shadows;
        bool screenSpace;
        bool soft;
        bool nativeMaps;
        bool screenSpaceCaps;
        bool spotUnusable;
        int projection;
        KeywordNames expected;
    };
    // Native maps on the device do not always give SHADOWS_NATIVE: a point light reads a colour
    // cube, an unusable spot falls back to plain depth, and collection reads the map in an earlier
    // pass. SHADOWS_SPLIT_SPHERES needs a directional light as well as projection 1, as the point
    // and spot rows show.
    const Case cases[] = {
        {"directional hard, stable fit, native", kLightDirectional, kLightShadowsHard, false, true, true, false, false, 1,
         {"SHADOWS_DEPTH", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"}},
        {"directional soft, close fit, no native", kLightDirectional, kLightShadowsSoft, false, true, false, false, false, 0,
         {"SHADOWS_DEPTH", "SHADOWS_SOFT"}},
        {"soft not allowed", kLightDirectional, kLightShadowsSoft, false, false, false, false, false, 0, {"SHADOWS_DEPTH"}},
        {"screen space on a device without collection but with native maps", kLightDirectional, kLightShadowsHard, true,
         true, true, false, false, 0, {"SHADOWS_SCREEN", "SHADOWS_NATIVE"}},
        {"screen space with collection", kLightDirectional, kLightShadowsHard, true, true, true, true, false, 0,
         {"SHADOWS_SCREEN"}},
        {"point", kLightPoint, kLightShadowsSoft, false, true, true, false, false, 1, {"SHADOWS_CUBE", "SHADOWS_SOFT"}},
        {"spot native", kLightSpot, kLightShadowsHard, false, true, true, false, false, 1,
         {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}},
        {"spot native unusable", kLightSpot, kLightShadowsHard, false, true, true, false, true, 1, {"SHADOWS_DEPTH"}},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasNativeShadowMap = c.nativeMaps;
        GetGraphicsCaps().hasScreenSpaceShadowPass = c.screenSpaceCaps;
        GetShadowDeviceLimits().nativeSpotShadowsUnusable = c.spotUnusable;
        Level().shadowProjection = c.projection;
        // From every starting state.
        for (ShaderKeywordSet start : {ShaderKeywordSet(0), ~ShaderKeywordSet(0)})
        {
            // Begins once with no keyword and once with all of them on, so a keyword that is
            // merely left alone, neither set nor cleared, fails in one of the two runs.
            GetGlobalShaderKeywords() = start;
            ResetShadowKeywords();
            // Puts SHADOWS_CUBE back after the reset when the run began with all bits on. This
            // imitates a point light drawn just before, so SetShadowKeywords itself has to clear
            // the old map type. The reset also left SHADOWS_OFF on, which no row expects to
            // survive.
            GetGlobalShaderKeywords() |= start & ShaderKeywordBit(GetShaderKeywordIndex("SHADOWS_CUBE"));
            SetShadowKeywords(c.type, c.shadows, c.screenSpace, c.soft);
            EXPECT_EQ(ShadowKeywordsOn(), c.expected) << c.what;
        }
    }
}

// Starts from a device that passes and then breaks one requirement at a time, restoring it before
// the next. A missing restore would make the later checks pass for the wrong reason.
TEST_F(ShadowMapsEngineTest, ShadowAndSoftShadowSupport)
{
    GfxDeviceCaps& caps = GetGraphicsCaps();
    caps.shaderLevel = 20;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[1] = true;
    caps.hasRenderToCubemap = true;
    caps.npotRenderTextureSupport = 1;
    EXPECT_TRUE(AreShadowsSupported());
    caps.shaderLevel = 10;
    EXPECT_FALSE(AreShadowsSupported());
    caps.shaderLevel = 30;
    caps.hasRenderToCubemap = false;
    EXPECT_FALSE(AreShadowsSupported());
    caps.hasRenderToCubemap = true;
    caps.supportsRenderTextureFormat[1] = false;
    EXPECT_FALSE(AreShadowsSupported());
    caps.supportsRenderTextureFormat[1] = true;
    caps.npotRenderTextureSupport = 0;
    EXPECT_FALSE(AreShadowsSupported());

    // Soft shadows need three things at once: quality value 2, a shadow distance above zero, and a
    // device limit that does not rule them out. Each false result below comes from changing just
    // one of them.
    Level().shadows = 2;
    Level().shadowDistance = 40.0f;
    EXPECT_TRUE(AreSoftShadowsEnabled());
    Level().shadows = 1;
    EXPECT_FALSE(AreSoftShadowsEnabled());
    Level().shadows = 2;
    Level().shadowDistance = 0.0f;
    EXPECT_FALSE(AreSoftShadowsEnabled());
    Level().shadowDistance = 40.0f;
    GetShadowDeviceLimits().softShadowsUnusable = true;
    EXPECT_FALSE(AreSoftShadowsEnabled());
}

TEST(ShadowMapsTest, BlurOffsetsScaleWithTheViewportArea)
{
    Vector4f offsets[8];
    // 640 x 480: scale 1; softness 4, texel 1/512 x 1/256.
    CalculateShadowBlurOffsets(4.0f, false, 640, 480, 1.0f / 512, 1.0f / 256, offsets);
    // An offset is softness x texel size x sample position x scale, so here 4 / 512 x -0.957152 =
    // -0.00748. The two axes use different texel sizes, which catches a mix-up of width and
    // height.
    EXPECT_FLOAT_EQ(offsets[0].x, 4.0f / 512 * -0.957152f);
    EXPECT_FLOAT_EQ(offsets[0].y, 4.0f / 256 * -0.387798f);
    EXPECT_FLOAT_EQ(offsets[7].x, 4.0f / 512 * -0.455428f);
    EXPECT_EQ(offsets[3].z, 0.0f);
    EXPECT_EQ(offsets[3].w, 0.0f);
    struct Case
    {
        float width;
        float height;
        bool rotated;
        float scale;
    };
    // The scale is the viewport area over 640 x 480, kept between 1 and 2, or 1.6 when rotated.
    // 800 x 600 gives 480000 / 307200 = 1.5625; 1920 x 1080 gives 6.75 and is cut to 2 or 1.6; 320
    // x 240 gives 0.25 and is raised to 1. A NaN size counts as 1.
    const Case cases[] = {
        {320, 240, false, 1.0f}, {640, 480, false, 1.0f}, {800, 600, false, 800.0f * 600.0f / (640.0f * 480.0f)},
        {1920, 1080, false, 2.0f}, {1920, 1080, true, 1.6f}, {std::nanf(""), 480, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        CalculateShadowBlurOffsets(1.0f, c.rotated, c.width, c.height, 1.0f, 1.0f, offsets);
        EXPECT_FLOAT_EQ(offsets[6].x, 0.9541f * c.scale) << c.width << "x" << c.height << " " << c.rotated;
        EXPECT_FLOAT_EQ(offsets[6].y, -0.130284f * c.scale) << c.width << "x" << c.height << " " << c.rotated;
    }
}

// The directional cascades around a fixed camera looking along +z, the light straight down.
TEST_F(ShadowMapsEngineTest, DirectionalCascadesCoverTheirSplitsAndCastersGetTheirCascades)
{
    // The view is culled once and its result copied into fresh light data for each combination
    // below. Only the projection and the cascade count change, so a difference between runs comes
    // from the fit.
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    CullResults results;
    Cull(camera, results);
    ASSERT_NE(results.shadowCullData, nullptr);
    Matrix4x4f rotation;
    rotation.SetIdentity();
    // Right +x, up +z, forward -y.
    rotation.SetPositionAndBasis(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    MinMaxBox receivers(Vector3f(-30, -1, 0), Vector3f(30, 0, 45));
    MinMaxBox casters(Vector3f(-5, 0, 2), Vector3f(5, 3, 30));

    // Projection 1 is the stable fit and 0 the close fit. 2 is checked as a mix: its map must hold
    // the whole split like 1, but it has no bounding sphere, like 0.
    for (int projection : {1, 0, 2})
        for (int count : {1, 2, 4})
        {
            SCOPED_TRACE(testing::Message() << "projection " << projection << " cascades " << count);
            Level().shadowProjection = projection;
            ShadowLightData data;
            data.cull = *results.shadowCullData;
            data.cascadeCount = count;
            CalculateCascadeSplits(count, camera.GetNear(), data.cull.shadowDistance, data.splitDistances,
                                   data.splitFractions);
            ShadowCascadeInfo cascades[kMaxShadowCascades];
            ASSERT_TRUE(CalculateDirectionalShadowCascades(data, rotation, casters, receivers, 1024, 1024, cascades));
            for (int k = 0; k < 4; ++k)
            {
                if (k >= count)
                {
                    // Slots past the count must still hold defined values, because all four are
                    // handed on. A squared radius of minus infinity is below any squared distance,
                    // so no point tests as inside such a sphere.
                    EXPECT_FALSE(cascades[k].hasContent) << k;
                    EXPECT_EQ(data.splitSpheres[k].w, -kInf) << k;
                    EXPECT_TRUE(cascades[k].shadowMatrix.IsIdentity()) << k;
                    continue;
                }
                ASSERT_TRUE(cascades[k].hasContent) << k;
                // The split's corners (clipped to the receivers for close fit) land inside the map tile.
                Vector3f corners[8];
                GetFrustumCorners(data.cull.cullingClipToWorld, corners);
                Vector3f split[8];
                // Split fractions run from the near plane to the shadow distance, slices from the
                // near plane to the far plane, and t converts between them. If t is 0.4, the first
                // of two cascades ends at 0.4 / 3 = 0.133, and dividing by its fraction 1/3 gives
                // 0.4 back. The divisor is the cascade's end fraction, which is above zero.
                const float t = cascades[k].sliceEnd / data.splitFractions[k + 1];
                EXPECT_NEAR(cascades[k].sliceStart, t * data.splitFractions[k], 1e-6f);
                if (projection != 1)
                {
                    EXPECT_NEAR(t, (data.cull.shadowDistance - camera.GetNear()) / (camera.GetFar() - camera.GetNear()), 1e-5f);
                }
                GetFrustumSliceCorners(corners, split, cascades[k].sliceStart, cascades[k].sliceEnd);
                std::vector<Vector3f> points(split, split + 8);
                // The close fit covers only what the split shares with the receivers, so the raw
                // corners may well lie outside its map. They are replaced by the focus points for
                // this check.
                if (projection == 0)
                {
                    points.clear();
                    CalculateShadowFocusPoints(split, rotation.GetAxisZ(), receivers, points);
                }
                for (const Vector3f& p : points)
                {
                    Vector3f s;
                    ASSERT_TRUE(cascades[k].shadowMatrix.PerspectiveMultiplyPoint3(p, s));
                    // Shadow coordinates of this cascade alone run over 0 to 1. The small margin
                    // allows for rounding, as points on the edge of the fit land exactly on the
                    // border.
                    EXPECT_GE(s.x, -1e-3f) << k;
                    EXPECT_LE(s.x, 1.001f) << k;
                    EXPECT_GE(s.y, -1e-3f) << k;
                    EXPECT_LE(s.y, 1.001f) << k;
                }
                // Every caster corner lies within the depth range.
                for (int i = 0; i < 8; ++i)
                {
                    // The bits of i choose minimum or maximum per axis: i = 5 is binary 101, so
                    // maximum x, minimum y and maximum z.
                    const Vector3f p((i & 1) ? casters.m_Max.x : casters.m_Min.x, (i & 2) ? casters.m_Max.y : casters.m_Min.y,
                                     (i & 4) ? casters.m_Max.z : casters.m_Min.z);
                    Vector3f s;
                    ASSERT_TRUE(cascades[k].shadowMatrix.PerspectiveMultiplyPoint3(p, s));
                    // Strictly inside, and for casters of all cascades, not just those within this
                    // split. A caster standing between the light and the split still shades it,
                    // and would be clipped away if the depth range fitted the split alone.
                    EXPECT_GT(s.z, 0.0f) << k << " corner " << i;
                    EXPECT_LT(s.z, 1.0f) << k << " corner " << i;
                }
                // The stable fit publishes a sphere around its split; the others none.
                if (projection == 1)
                {
                    // The w component is a squared radius, which is why it is compared with a
                    // squared distance and needs no square root. The factor 1.0001 leaves room for
                    // rounding at corners that lie on the sphere.
                    EXPECT_GT(data.splitSpheres[k].w, 0.0f);
                    const Vector3f centre(data.splitSpheres[k].x, data.splitSpheres[k].y, data.splitSpheres[k].z);
                    for (const Vector3f& p : split)
                        EXPECT_LE(SqrMagnitude(p - centre), data.splitSpheres[k].w * 1.0001f) << k;
                }
                else
                {
                    // A squared radius of 1e18 is a radius of 1e9, so a point anywhere in the
                    // scene is inside. This differs from the unused slots, whose spheres reject
                    // everything.
                    EXPECT_EQ(data.splitSpheres[k].w, 1e18f) << k;
                }
            }

            // Cascade masks: a caster near the camera is in the first cascade, one far out only in the last.
            ShadowCasters list(kMemTempAlloc);
            ShadowCasterRecord nearCaster;
            nearCaster.bounds = AABB(Vector3f(0, 0.5f, 1.5f), Vector3f(0.2f, 0.2f, 0.2f));
            ShadowCasterRecord farCaster;
            farCaster.bounds = AABB(Vector3f(0, 0.5f, 38.0f), Vector3f(0.2f, 0.2f, 0.2f));
            list.push_back(nearCaster);
            list.push_back(farCaster);
            AssignCastersToCascades(list, cascades, count, rotation, data);
            // Bit k of a mask means the caster is drawn into cascade k. With one cascade and no
            // stable fit the mask is exactly 1 for both casters. In the other cases only the bits
            // that matter are tested: with four cascades the far caster needs bit 3, value 8, and
            // must not have bit 0.
            if (count == 1 && projection != 1)
            {
                EXPECT_EQ(list[0].cascadeMask, 1);
                EXPECT_EQ(list[1].cascadeMask, 1);
            }
            else
            {
                EXPECT_NE(list[0].cascadeMask & 1, 0);
                EXPECT_NE(list[1].cascadeMask & (1 << (count - 1)), 0);
                if (count > 1)
                {
                    EXPECT_EQ(list[0].cascadeMask & (1 << (count - 1)), 0);
                    EXPECT_EQ(list[1].cascadeMask & 1, 0);
                }
            }
        }

    // A shadow distance that leaves no slice: every cascade empty with identity matrices, and no map.
    Level().shadowProjection = 1;
    // The near plane at 5 lies beyond the shadow distance of 4, so the range to cover is negative.
    // The camera has to be culled again, because the earlier cull data still describes the old
    // planes.
    camera.SetNear(5.0f);
    Level().shadowDistance = 4.0f;
    CullResults shallow;
    Cull(camera, shallow);
    ASSERT_NE(shallow.shadowCullData, nullptr);
    ShadowLightData data;
    data.cull = *shallow.shadowCullData;
    data.cascadeCount = 4;
    CalculateCascadeSplits(4, camera.GetNear(), data.cull.shadowDistance, data.splitDistances, data.splitFractions);
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    EXPECT_FALSE(CalculateDirectionalShadowCascades(data, rotation, casters, receivers, 1024, 1024, cascades));
    for (const ShadowCascadeInfo& cascade : cascades)
    {
        EXPECT_FALSE(cascade.hasContent);
        EXPECT_TRUE(cascade.shadowMatrix.IsIdentity());
        // Even with nothing to fit, the projection must hold finite numbers, so a caller that
        // reads it without looking at hasContent does not spread NaN.
        for (float v : cascade.projectionMatrix.m_Data)
            EXPECT_TRUE(std::isfinite(v));
    }
}

// The map drawn on the recording device: one viewport per cascade in its tile (the single cascade inset by
// a pixel), each caster drawn once per cascade it reaches, the texture from the pool. Cascades 2 and 4
// need a device that collects screen-space shadows: the capability record says so here.
class ShadowMapDrawingTest : public ShadowMapsEngineTest
{
protected:
    // Sets up a device that can draw all the map kinds tested here, so a test can switch off one
    // ability and see its effect. 512 MB keeps the low-memory size limits out of play, and the
    // three formats are those the format choice can return.
    void SetUp() override
    {
        ShadowMapsEngineTest::SetUp();
        GfxDeviceCaps& caps = GetGraphicsCaps();
        caps.shaderLevel = 30;
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        caps.npotRenderTextureSupport = 2;
        caps.maxRenderTextureSize = 4096;
        caps.maxCubeMapSize = 4096;
        caps.videoMemoryMB = 512.0f;
        caps.hasNativeShadowMap = true;
        for (int format : {0, 1, 3})
            caps.supportsRenderTextureFormat[format] = true;
        CreateTemporaryRenderTexturePool();
        Level().shadowResolution = 0;
        // A 640 x 480 view: directional maps of 640 x 3.8 -> 4096 >> 3 = 512.
        manager->SetWindowRect(Rectf{0, 0, 640, 480});
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, in the reverse of the order in SetUp, so
        // the pool's textures go while the device is still there.
        ReleaseTemporaryRenderTexturePool();
        ShadowMapsEngineTest::TearDown();
    }

    // Keeps only the recorded calls that begin with SetViewport. Searching backwards from position
    // 0 can match at the very start only, which makes this a prefix test.
    static std::vector<std::string> Viewports(const std::vector<std::string>& calls)
    {
        std::vector<std::string> viewports;
        for (const std::string& call : calls)
            if (call.rfind("SetViewport", 0) == 0)
                viewports.push_back(call);
        return viewports;
    }

    // Renders the light's map for the camera with receivers around the origin; the texture goes back.
    RenderTexture* Render(Camera& camera, Light& light, int& width, int& height, std::vector<std::string>& viewports,
                          int& casterDraws, Matrix4x4f matrices[kMaxShadowCascades])
    {
        CullResults results;
        Cull(camera, results);
        EXPECT_NE(results.shadowCullData, nullptr);
        // Checked by hand because the fatal assertions of the test library return without a value
        // and cannot be used in a function that returns a pointer.
        if (results.shadowCullData == nullptr)
            return nullptr;
        ShadowLightData data;
        data.cull = *results.shadowCullData;
        ActiveLight active;
        active.light = &light;
        active.type = light.GetType();
        active.screenRect = Rectf{0, 0, 0.5f, 0.5f};
        MinMaxBox receivers(Vector3f(-10, -1, 0), Vector3f(10, 0, 38));
        // Cleared after culling and just before the map is rendered, so the recorded viewports and
        // the draw count belong to the shadow map alone.
        device.ClearCalls();
        device.GetFrameStats().mainThreadCounters.shadowCasterDraws = 0;
        RenderTexture* texture = RenderShadowMaps(data, active, receivers, matrices);
        viewports = Viewports(device.GetCalls());
        casterDraws = device.GetFrameStats().mainThreadCounters.shadowCasterDraws;
        width = texture != nullptr ? texture->GetWidth() : 0;
        height = texture != nullptr ? texture->GetHeight() : 0;
        // The map may still be the active target, so it is unbound before it goes back to the
        // pool. Its size was read above while the texture was still held.
        RenderTexture::SetActive(nullptr);
        if (texture != nullptr)
            GetTemporaryRenderTexturePool()->ReleaseTempBuffer(texture);
        // Holds on the failing paths too: when no map results, a texture taken along the way must
        // have been given back.
        EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
        // The texture is already back in the pool here. Callers may compare the pointer with null
        // but must not use what it points to.
        return texture;
    }
};

TEST_F(ShadowMapDrawingTest, CascadeTilesAndCasterDrawsOnTheRecordingDevice)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    // The angle is in radians: a quarter turn about x points the light straight down.
    Light& sun = MakeLight("Sun", kLightDirectional, Vector3f(0, 50, 0), EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
    MakeCaster("Near", Vector3f(0, 0.5f, 1.5f));
    MakeCaster("Far", Vector3f(0, 0.5f, 30.0f));
    struct Case
    {
        bool screenSpace;
        int cascades;
        int width;
        int height;
        std::vector<std::string> viewports;
    };
    // 640 x 480 at resolution 0 gives a 512 wide map. Two cascades halve its height to 256 so the
    // tiles stay square. In the first row four cascades are requested, but without collection the
    // light falls back to one, with the inset viewport.
    const Case cases[] = {
        {false, 4, 512, 512, {"SetViewport((1, 1, 510, 510))"}},
        {true, 1, 512, 512, {"SetViewport((1, 1, 510, 510))"}},
        {true, 2, 512, 256, {"SetViewport((0, 0, 256, 256))", "SetViewport((256, 0, 256, 256))"}},
        {true, 4, 512, 512,
         {"SetViewport((0, 0, 256, 256))", "SetViewport((256, 0, 256, 256))", "SetViewport((0, 256, 256, 256))",
          "SetViewport((256, 256, 256, 256))"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen space " << c.screenSpace << " cascades " << c.cascades);
        GetGraphicsCaps().hasScreenSpaceShadowPass = c.screenSpace;
        Level().shadowCascades = c.cascades;
        int width = 0;
        int height = 0;
        int draws = 0;
        std::vector<std::string> viewports;
        Matrix4x4f matrices[kMaxShadowCascades];
        ASSERT_NE(Render(camera, sun, width, height, viewports, draws, matrices), nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Each viewport is set by the cascade that draws into it (the clear comes first, over the whole map).
        std::vector<std::string> tiles(viewports.end() - std::min(viewports.size(), c.viewports.size()), viewports.end());
        // Only as many viewports as expected are taken from the end of the record, and never more
        // than were recorded. If too few were set, the lists differ in length and the comparison
        // fails instead of reading before the start.
        EXPECT_EQ(tiles, c.viewports);
        // The near caster reaches the first cascade only, the far one the last only: one draw each; a
        // single cascade draws both once.
        EXPECT_EQ(draws, 2);
        // Each cascade's matrix takes the near caster's centre into its tile when it holds it.
        Vector3f s;
        ASSERT_TRUE(matrices[0].PerspectiveMultiplyPoint3(Vector3f(0, 0.5f, 1.5f), s));
        int columns = 1;
        int rows = 1;
        // Needs the count actually used, not the requested one, hence 1 without collection. With
        // four cascades the first tile ends at 0.5 on both axes, so the near caster's centre has
        // to land in the lower quarter of the map's coordinates.
        GetShadowCascadeLayout(c.screenSpace ? c.cascades : 1, columns, rows);
        EXPECT_GE(s.x, 0.0f);
        EXPECT_LE(s.x, 1.0f / float(columns));
        EXPECT_GE(s.y, 0.0f);
        EXPECT_LE(s.y, 1.0f / float(rows));
    }
}

// Every refusal below changes one setting, expects no map, and restores the setting. Render culls
// again on each call, so a change to the scene or the quality takes effect at once.
TEST_F(ShadowMapDrawingTest, NoMapWithoutSliceCastersCubeRenderingOrMemory)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    Light& sun = MakeLight("Sun", kLightDirectional, Vector3f(0, 50, 0), EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
    Light& lamp = MakeLight("Lamp", kLightPoint, Vector3f(0, 3, 10));
    lamp.SetRange(10.0f);
    CasterRenderer& caster = MakeCaster("Box", Vector3f(0, 0.5f, 10.0f));
    Level().shadowCascades = 1;
    int width = 0;
    int height = 0;
    int draws = 0;
    std::vector<std::string> viewports;
    Matrix4x4f matrices[kMaxShadowCascades];

    // A point light: six faces of a cube, each caster drawn per face it is in.
    ASSERT_NE(Render(camera, lamp, width, height, viewports, draws, matrices), nullptr);
    EXPECT_EQ(width, height);
    // The box is straight below the lamp, 2.5 units down and well within its range of 10, so it
    // falls in one cube face and is drawn once rather than six times.
    EXPECT_EQ(draws, 1);
    GetGraphicsCaps().hasRenderToCubemap = false;
    EXPECT_EQ(Render(camera, lamp, width, height, viewports, draws, matrices), nullptr);
    GetGraphicsCaps().hasRenderToCubemap = true;

    // A shadow distance short of the near plane leaves no slice of the view: no map, nothing drawn.
    Level().shadowDistance = 0.2f;
    EXPECT_EQ(Render(camera, sun, width, height, viewports, draws, matrices), nullptr);
    EXPECT_EQ(draws, 0);
    Level().shadowDistance = 40.0f;

    // Nothing casts.
    caster.SetCastShadows(false);
    EXPECT_EQ(Render(camera, sun, width, height, viewports, draws, matrices), nullptr);
    caster.SetCastShadows(true);

    // No video memory to spare: the map halves below 5 pixels.
    GetGraphicsCaps().videoMemoryMB = 0.0f;
    // With no memory the budget cannot be above zero, so the 512 map is halved seven times to 4 x
    // 4 and given up as too small.
    EXPECT_EQ(Render(camera, sun, width, height, viewports, draws, matrices), nullptr);
    GetGraphicsCaps().videoMemoryMB = 512.0f;
    // The same light and caster give a map again once everything is restored, which shows that the
    // refusals came from the changed settings and not from the scene.
    ASSERT_NE(Render(camera, sun, width, height, viewports, draws, matrices), nullptr);
    EXPECT_EQ(draws, 1);
}

// Screen-space collection on the recording device: only the receivers whose shader has a collector pass
// are drawn, in key order (one material and mesh here: near to far); the texture has a depth buffer of
// its own (the camera draws to the back buffer); the map goes back to the pool; soft shadows without a
// blur shader keep the collected texture.
namespace collecttest
{
// One list shared by all receivers, living in a function so that it is created on first use. It
// keeps its contents between passes, so the test clears it before each collection.
std::vector<std::string>& Drawn()
{
    static std::vector<std::string> s_Drawn;
    return s_Drawn;
}

// Stands in for a mesh: its Render notes the name instead of drawing, which turns the order of
// draws into something the test can compare.
class ReceiverRenderer : public CasterRenderer
{
public:
    using CasterRenderer::CasterRenderer;
    void Render(int, const ChannelAssignments&) override { Drawn().push_back(name); }
};
} // namespace collecttest

TEST_F(ShadowMapDrawingTest, ScreenSpaceCollectionDrawsTheCollectorReceiversInKeyOrder)
{
    GetGraphicsCaps().hasScreenSpaceShadowPass = true;
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    Light& sun = MakeLight("Sun", kLightDirectional, Vector3f(0, 50, 0), EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
    // The second pass carries the ShadowCollector tag that collection looks for. The plain
    // material's shader goes without it and so marks a receiver to be skipped.
    Kavra::Material* collector = Kavra::Material::CreateMaterial(
        MakeShader("Shader \"Test/Collector\" { SubShader { Pass { Color (1,1,1,1) } Pass { Tags { "
                   "\"LightMode\"=\"ShadowCollector\" } Color (1,1,1,1) } } }"),
        0);
    Kavra::Material* plain = Kavra::Material::CreateMaterial(MakeShader(kPlainShader), 0);
    struct Receiver
    {
        const char* name;
        float z;
        Kavra::Material* material;
    };
    // Listed out of depth order, so that drawing them as given would fail. The plain receiver is
    // the nearest at 2, and would come first in the record if it were not filtered out.
    const Receiver receivers[] = {
        {"Far", 30.0f, collector}, {"Plain", 2.0f, plain}, {"Near", 5.0f, collector}, {"Mid", 15.0f, collector}};
    std::vector<std::unique_ptr<collecttest::ReceiverRenderer>> renderers;
    // Sized once before the loop, because the objects keep pointers to these nodes and growing the
    // vector would move them. The renderers are held by unique pointers for the same reason: their
    // addresses stay put while that vector grows.
    std::vector<VisibleNode> nodes(std::size(receivers));
    RenderObjectList objects(kMemTempAlloc);
    DynamicArray<int> indices(kMemTempAlloc);
    DynamicArray<int> subShaders(kMemTempAlloc);
    for (size_t i = 0; i < std::size(receivers); ++i)
    {
        auto& renderer = *renderers.emplace_back(std::make_unique<collecttest::ReceiverRenderer>(receivers[i].name));
        renderer.matrix.SetTranslate(Vector3f(0, 0, receivers[i].z));
        // The transform info is derived from the matrix, so it has to be updated after the matrix
        // is set and before the node takes it. Otherwise the nodes would all sort at the old
        // position.
        renderer.UpdateTransformInfo();
        nodes[i].SetTransformInfo(renderer.GetTransformInfo());
        nodes[i].renderer = &renderer;
        RenderObject object = {};
        object.material = receivers[i].material;
        object.shader = receivers[i].material->GetShader();
        object.node = &nodes[i];
        object.lightmapIndex = 255;
        objects.push_back(object);
        // The receivers are indices into the object list, and the sub-shader list runs parallel to
        // them, so the three have to be filled in step.
        indices.push_back(int(i));
        subShaders.push_back(0);
    }
    // Holds pointers to the local lists, which must stay alive and unchanged until both
    // collections below are done.
    ForwardShadowCollection collection;
    collection.objects = &objects;
    collection.receivers = &indices;
    collection.subShaders = &subShaders;
    collection.clearCameraAfterShadows = true;
    Matrix4x4f matrices[kMaxShadowCascades];
    // The splits of a light with one cascade: 0.3 to 40, then continued by a factor of 1.1 to 44,
    // 48.4 and 53.24.
    const float splits[kMaxShadowCascades + 1] = {0.3f, 40.0f, 44.0f, 48.4f, 53.24f};
    Vector4f spheres[kMaxShadowCascades];
    for (Vector4f& sphere : spheres)
        sphere = Vector4f(0, 0, 0, -kInf);
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    RenderLoop& loop = camera.GetRenderLoop();
    // Collection is called directly here, without the loop rendering the camera first, so the view
    // matrix it relies on is filled in by hand.
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    // The texture takes the current camera's size.
    manager->SetCurrentCamera(&camera);

    for (const bool soft : {false, true})
    {
        SCOPED_TRACE(soft ? "soft" : "hard");
        Level().shadows = soft ? 2 : 1;
        // The call takes over this map and gives it back to the pool itself. That is why one
        // texture is still handed out afterwards, the collected one, and why the test must not
        // release the map again.
        RenderTexture* map = pool.GetTempBuffer(64, 64, 1, 3, 0u, 0, 1);
        ASSERT_NE(map, nullptr);
        collecttest::Drawn().clear();
        RenderTexture* texture =
            CollectScreenSpaceShadows(loop, collection, map, sun, matrices, splits, spheres, soft, false);
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture, map);
        EXPECT_EQ(collecttest::Drawn(), (std::vector<std::string>{"Near", "Mid", "Far"}));
        EXPECT_EQ(texture->GetDepthFormat(), 2);
        EXPECT_EQ(pool.GetHandedOutCount(), 1u);
        // The collected texture is unbound before it is released, so the next turn can be handed
        // the same one without it still being the active target.
        RenderTexture::SetActive(nullptr);
        pool.ReleaseTempBuffer(texture);
    }
    // The manager would otherwise keep pointing at this test's camera after the test ends.
    manager->SetCurrentCamera(nullptr);
}
} // namespace
