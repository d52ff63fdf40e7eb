/*
 * Works out the numbers behind a shadow map: how the view is split, how large the map may be and
 * in which format, where each cascade lies in it and which casters it needs. For a directional
 * light the results build on each other. The splits feed CalculateDirectionalShadowCascades, which
 * makes matrices and spheres, and AssignCastersToCascades reads those to set the caster masks, so
 * both must be given the same cascade count and light rotation. Viewports and tile matrices share
 * one layout table and thus agree. Outside their arguments the functions use the device limits
 * kept here, the current quality level, the device capabilities and the global shader keywords,
 * which the keyword functions change.
 */
#include "Runtime/Camera/Shadows/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TexEnv.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
ShadowDeviceLimits s_ShadowDeviceLimits;

// The smallest power of two at or above v; 0 for v <= 0, the largest int power of two above it.
int NextPowerOfTwo(int v)
{
    if (v <= 0)
        return 0;
    // Doubling past 2^30 would overflow int, and the loop below would not end properly. Otherwise
    // 1500 gives 2048, and 2048 stays 2048.
    if (v > (1 << 30))
        return 1 << 30;
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// int(v) for a finite v in int range; 0 otherwise.
int SafeInt(float v)
{
    // Written as a negated test so that NaN also gives 0. The upper limit is the largest float
    // below 2^31; converting a larger one to int is undefined.
    if (!(v > 0.0f))
        return 0;
    return v >= 2147483520.0f ? 2147483520 : int(v);
}

// Rounds up first and shifts afterwards, so the result is a power of two or 0: 1500 with a shift
// of 1 gives 2048 >> 1 = 1024. The shift is held to 0..30, as a negative or too large one is
// undefined.
int ShiftedSize(int value, int shift)
{
    return NextPowerOfTwo(value) >> (shift < 0 ? 0 : (shift > 30 ? 30 : shift));
}

int KeywordIndex(const char* name)
{
    return GetShaderKeywordIndex(name);
}

void SetKeyword(const char* name, bool on)
{
    ShaderKeywordSet& set = GetGlobalShaderKeywords();
    if (on)
        EnableShaderKeyword(set, KeywordIndex(name));
    else
        DisableShaderKeyword(set, KeywordIndex(name));
}

// The eight corners of a min/max box.
void BoxCorners(const MinMaxBox& box, Vector3f corners[8])
{
    // The bits of i choose the side on x, y and z: corner 5 (binary 101) has the greatest x, the
    // least y and the greatest z.
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i & 1) ? box.m_Max.x : box.m_Min.x, (i & 2) ? box.m_Max.y : box.m_Min.y,
                              (i & 4) ? box.m_Max.z : box.m_Min.z);
}

// Least and most of the points' projections on an axis relative to an origin.
void ProjectRange(const Vector3f* points, int count, const Vector3f& origin, const Vector3f& axis, float& least,
                  float& most)
{
    // Starting from the infinities lets the first point set both ends. With no points they would
    // stay reversed, so callers pass at least one.
    least = std::numeric_limits<float>::infinity();
    most = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
    {
        const float d = Dot(points[i] - origin, axis);
        least = std::min(least, d);
        most = std::max(most, d);
    }
}
} // namespace

// Maps clip coordinates from -1..1 to the 0..1 of texture coordinates and depth, as x * 0.5 + 0.5:
// -1 becomes 0 and 0 becomes 0.5.
Matrix4x4f ShadowBiasMatrix()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        bias(i, i) = 0.5f;
        bias(i, 3) = 0.5f;
    }
    return bias;
}

// Hands out the one shared instance by reference, so a change made through it counts for each
// later format, filter and keyword choice.
ShadowDeviceLimits& GetShadowDeviceLimits()
{
    return s_ShadowDeviceLimits;
}

// Splits ------------------------------------------------------------------------------------------------------

void CalculateCascadeSplits(int count, float nearPlane, float farPlane, float distances[kMaxShadowCascades + 1],
                            float fractions[kMaxShadowCascades + 1])
{
    count = std::clamp(count, 1, kMaxShadowCascades);
    // Each split twice as deep as the one before: (2^i - 1) / (2^count - 1).
    const float denominator = float((1 << count) - 1);
    // Four cascades get the fractions 0, 1/15, 3/15, 7/15 and 1. From near 0 to far 150 that makes
    // the distances 0, 10, 30, 70 and 150. The last entry is set directly so that rounding cannot
    // leave it short of the far plane.
    for (int i = 0; i <= count; ++i)
    {
        fractions[i] = i == count ? 1.0f : float((1 << i) - 1) / denominator;
        distances[i] = i == count ? farPlane : nearPlane + (farPlane - nearPlane) * fractions[i];
    }
    distances[0] = nearPlane;
}

int CalculateLightCascades(int lightType, bool orthographicCamera, bool screenSpaceShadows, int requestedCascades,
                           float nearPlane, float shadowDistance, float distances[kMaxShadowCascades + 1],
                           float fractions[kMaxShadowCascades + 1])
{
    // Only a directional light seen by a perspective camera with the screen-space pass gets more
    // than one cascade. A request other than 2 or 4 falls back to 1.
    int count = 1;
    if (lightType == kLightDirectional && !orthographicCamera && screenSpaceShadows)
        count = requestedCascades == 2 || requestedCascades == 4 ? requestedCascades : 1;
    CalculateCascadeSplits(count, nearPlane, shadowDistance, distances, fractions);
    // Fills the slots beyond the count with rising values past the shadow distance, because the
    // shader constants read all five. With one cascade and a distance of 100 they are about 110,
    // 121 and 133.1.
    for (int i = count; i < kMaxShadowCascades; ++i)
    {
        distances[i + 1] = distances[i] * 1.1f;
        fractions[i + 1] = fractions[i] * 1.1f;
    }
    return count;
}

// Sizes and formats --------------------------------------------------------------------------------------------

int GetShadowResolutionShift(int resolution)
{
    // The highest resolution, 3, gives no shift, and 0 gives a shift of 3, which is an eighth of
    // the size. Values outside 0..3 are clamped.
    return 3 - std::clamp(resolution, 0, 3);
}

int CalculateShadowMapSize(int lightType, float viewportWidth, float viewportHeight, const Rectf& screenRect,
                           int resolutionShift, const GfxDeviceCaps& caps)
{
    const bool big = caps.videoMemoryMB >= 480.0f;
    if (lightType == kLightDirectional)
    {
        const int limit = std::min(big ? 4096 : 2048, caps.maxRenderTextureSize);
        const int longest = SafeInt(std::max(viewportWidth, viewportHeight));
        // A 1920 by 1080 view gives 1920 * 3.8 = 7296, rounded up to 8192. A shift of 1 leaves
        // 4096 and a shift of 2 leaves 2048. The limit is applied after the shift, so at large
        // views a lower setting may still end at the same size as a higher one.
        const int s = ShiftedSize(SafeInt(float(longest) * 3.8f), resolutionShift);
        return s < 32 ? 32 : std::min(limit, s);
    }
    if (lightType == kLightSpot || lightType == kLightPoint)
    {
        const bool spot = lightType == kLightSpot;
        const int limit = spot ? std::min(big ? 2048 : 1024, caps.maxRenderTextureSize)
                               : std::min(big ? 1024 : 512, caps.maxCubeMapSize);
        // screenRect is a fraction of the viewport, so this is the longer side of the light's area
        // in pixels, and small lights get small maps. A quarter of 1920 by 1080 covers 480:
        // without a shift a point light gets 512 per face, while a spot light doubles it to 960
        // and gets 1024.
        const float covered = std::max(screenRect.width * viewportWidth, screenRect.height * viewportHeight);
        const int s = ShiftedSize(SafeInt(spot ? 2.0f * covered : covered), resolutionShift);
        return s < 16 ? 16 : std::min(limit, s);
    }
    return 128;
}

// Fails only for a point light on a device that cannot render to cube maps, and then leaves
// colorFormat as it was. RenderShadowMaps and SetShadowKeywords rely on format 3 meaning a native
// shadow map.
bool ChooseShadowMapFormat(int lightType, const GfxDeviceCaps& caps, const ShadowDeviceLimits& limits, int& colorFormat,
                           bool& cube)
{
    cube = false;
    if (lightType == kLightPoint)
    {
        if (!caps.hasRenderToCubemap)
            return false;
        colorFormat = 0;
        cube = true;
        return true;
    }
    if (caps.hasNativeShadowMap)
        colorFormat = lightType == kLightSpot && limits.nativeSpotShadowsUnusable ? 1 : 3;
    else
        colorFormat = 1;
    return true;
}

// Grants 30 percent of the video memory not yet used. With 512 MB in total and 100 MB in use, that
// is (524288 - 102400) * 0.3, or 126566 KB. The result is negative when more is in use than
// exists, and then no size fits.
int CalculateShadowMapMemoryBudgetKB(float videoMemoryMB, int64_t textureBytes, int64_t renderTextureBytes)
{
    const int64_t total = SafeInt(videoMemoryMB * 1024.0f);
    const int64_t used = (std::max<int64_t>(textureBytes, 0) + std::max<int64_t>(renderTextureBytes, 0)) / 1024;
    const double budget = double(total - used) * 0.3;
    return budget <= double(std::numeric_limits<int>::min()) ? std::numeric_limits<int>::min() : int(budget);
}

// Halves both sides together, keeping their ratio, until the estimate is strictly below the
// budget.
void FitShadowMapToMemory(int& width, int& height, int colorFormat, bool cube, int budgetKB)
{
    for (;;)
    {
        const int64_t kilobytes =
            int64_t(EstimateRenderTextureMemory(width, height, 1, colorFormat, 1, cube ? Surfex::kTexDimCube : Surfex::kTexDim2D, false)) /
            1024;
        if (kilobytes < budgetKB)
            return;
        // Decided before the halving: once a side is 9 or less, one more halving takes it to 4 or
        // less and the loop ends, fitted or not. Callers can tell by that small side that nothing
        // fitted.
        const bool last = width < 10 || height <= 9;
        width /= 2;
        height /= 2;
        if (last)
            return;
    }
}

// Layout ------------------------------------------------------------------------------------------------------

void GetShadowCascadeLayout(int count, int& columns, int& rows)
{
    // Indexed by count - 1. Two cascades lie side by side, four form a 2 by 2 square. Three has no
    // grid of its own and gets a single tile; CalculateLightCascades gives only 1, 2 or 4.
    static const int kColumns[4] = {1, 2, 1, 2};
    static const int kRows[4] = {1, 1, 1, 2};
    if (count < 1 || count > 4)
    {
        columns = rows = 1;
        return;
    }
    columns = kColumns[count - 1];
    rows = kRows[count - 1];
}

// Gives x, y, width and height in pixels. Cascade 3 of 4 in a map of 2048 by 2048 is column 1, row
// 1, so all four values are 1024.
void GetShadowCascadeViewport(int cascade, int count, int width, int height, int viewport[4])
{
    int columns = 1;
    int rows = 1;
    GetShadowCascadeLayout(count, columns, rows);
    const int tileWidth = width / columns;
    const int tileHeight = height / rows;
    const int c = cascade % columns;
    const int r = cascade / columns;
    viewport[0] = c * tileWidth;
    viewport[1] = r * tileHeight;
    viewport[2] = tileWidth;
    viewport[3] = tileHeight;
    // A single cascade leaves a ring of one texel undrawn, which keeps its clear value, so a
    // lookup at the very edge finds no caster. A map of 1024 gets the viewport 1, 1, 1022, 1022.
    if (count == 1)
    {
        viewport[0] += 1;
        viewport[1] += 1;
        viewport[2] -= 2;
        viewport[3] -= 2;
    }
}

// The counterpart of the viewport in 0..1 coordinates: scales by the tile size, then moves to the
// tile. For cascade 1 of 2, x becomes x * 0.5 + 0.5 and y stays. It must use the same layout as
// the viewport, or receivers would look into another cascade's tile.
Matrix4x4f GetShadowCascadeTileMatrix(int cascade, int count)
{
    int columns = 1;
    int rows = 1;
    GetShadowCascadeLayout(count, columns, rows);
    const int c = cascade % columns;
    const int r = cascade / columns;
    Matrix4x4f tile;
    tile.SetIdentity();
    tile(0, 0) = 1.0f / float(columns);
    tile(1, 1) = 1.0f / float(rows);
    tile(0, 3) = float(c) / float(columns);
    tile(1, 3) = float(r) / float(rows);
    return tile;
}

// Cascade geometry ---------------------------------------------------------------------------------------------

float CalculateStableFitFactor(float q, float k)
{
    if (!(q > 0.0f))
        return 1.0f;
    // Take the shadow distance as 1 and a sphere centred at depth k with radius 1 - k, which
    // touches that distance on the view axis. The result is the depth at which the corners of the
    // view volume meet that sphere, found as the larger root of a quadratic. With q = 2 and k =
    // 0.5, inner is 0.25 and the factor (0.5 + 0.5) / 2 = 0.5. The negated tests here also send
    // NaN to the neutral factor 1.
    const float inner = k * k + q * (1.0f - k) * (1.0f - k) - q * k * k;
    if (!(inner >= 0.0f))
        return 1.0f;
    return (k + std::sqrt(inner)) / q;
}

// Turns the depth shadowDistance * f into a fraction of the near to far range. A distance of 100
// with f = 0.5, near 10 and far 210 gives (50 - 10) / 200 = 0.2. It is negative when that depth
// lies before the near plane, and the cascade code then skips its slices.
float CalculateShadowSliceFraction(float shadowDistance, float f, float nearPlane, float farPlane)
{
    const float range = farPlane - nearPlane;
    if (!(range > 0.0f) || !std::isfinite(range))
        return 0.0f;
    const float t = (shadowDistance * f - nearPlane) / range;
    return std::isfinite(t) ? t : 0.0f;
}

// Moves the origin back to a whole number of texels along right and up. The texel grid then stays
// fixed in the world while the camera moves, and shadow edges do not crawl. An extent of 100 over
// 1000 texels makes a texel 0.1, so a position of 7.26 becomes 7.2. right and up must be unit
// length and at right angles. An axis without a usable texel size is left alone.
Vector3f SnapShadowOrigin(const Vector3f& origin, const Vector3f& right, const Vector3f& up, float rightExtent,
                          float upExtent, float tileWidth, float tileHeight)
{
    Vector3f snapped = origin;
    const float rightTexel = tileWidth > 0.0f ? rightExtent / tileWidth : 0.0f;
    const float upTexel = tileHeight > 0.0f ? upExtent / tileHeight : 0.0f;
    if (rightTexel > 0.0f && std::isfinite(rightTexel))
        snapped -= right * std::fmod(Dot(right, origin), rightTexel);
    if (upTexel > 0.0f && std::isfinite(upTexel))
        snapped -= up * std::fmod(Dot(up, origin), upTexel);
    return snapped;
}

// Fills cascades and data.splitSpheres, and returns true if at least one cascade has content.
// Projection mode 0 fits each cascade to the receivers in its slice, mode 1 to a sphere around the
// slice, and other modes to the slice's corners. Without a quality level mode 1 is used.
bool CalculateDirectionalShadowCascades(ShadowLightData& data, const Matrix4x4f& lightRotation,
                                        const MinMaxBox& casterBoundsIn, const MinMaxBox& receiverBounds, int mapWidth,
                                        int mapHeight, ShadowCascadeInfo cascades[kMaxShadowCascades])
{
    const ShadowCullData& cull = data.cull;
    const QualitySetting* quality = GetCurrentQualityLevel();
    const int projectionMode = quality != nullptr ? quality->shadowProjection : 1;
    const int count = std::clamp(data.cascadeCount, 1, kMaxShadowCascades);
    int columns = 1;
    int rows = 1;
    GetShadowCascadeLayout(count, columns, rows);
    const float tileWidth = float(mapWidth / columns);
    const float tileHeight = float(mapHeight / rows);
    const float nearPlane = cull.projectionNear;
    const float farPlane = cull.projectionFar;
    const MinMaxBox casterBounds = casterBoundsIn.IsEmpty() ? receiverBounds : casterBoundsIn;
    // Spheres beyond the count select no receiver.
    for (int k = count; k < kMaxShadowCascades; ++k)
    {
        data.splitSpheres[k] = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
        cascades[k] = ShadowCascadeInfo();
    }

    // 2. The stable-fit stretch, 3. the part of the view volume that holds shadows.
    float f = 1.0f;
    if (projectionMode == 1 && cull.camera != nullptr && farPlane > 0.0f)
    {
        const Matrix4x4f projection = cull.camera->GetImplicitProjection(nearPlane, farPlane);
        Matrix4x4f inverse;
        Vector3f corner(0, 0, 0);
        // The clip point (1, 1, 1) taken back through the projection is a far corner of the view
        // volume. Its distance from the eye over the far distance is the ratio whose square
        // CalculateStableFitFactor needs; a square view of 90 degrees gives 3.
        if (InvertMatrix4x4Full(projection, inverse) && inverse.PerspectiveMultiplyPoint3(Vector3f(1, 1, 1), corner))
        {
            const float ratio = Magnitude(corner) / farPlane;
            f = CalculateStableFitFactor(ratio * ratio, GetShadowSphereOffsetFactor(*cull.camera));
        }
    }
    const float t = CalculateShadowSliceFraction(cull.shadowDistance, f, nearPlane, farPlane);

    Vector3f corners[8];
    GetFrustumCorners(cull.cullingClipToWorld, corners);
    const Vector3f right = lightRotation.GetAxisX();
    const Vector3f up = lightRotation.GetAxisY();
    const Vector3f forward = lightRotation.GetAxisZ();
    const Matrix4x4f bias = ShadowBiasMatrix();

    // The depth range covers casters and receivers alike.
    MinMaxBox everything = casterBounds;
    if (!receiverBounds.IsEmpty())
    {
        everything.Encapsulate(receiverBounds.m_Min);
        everything.Encapsulate(receiverBounds.m_Max);
    }
    Vector3f everythingCorners[8];
    BoxCorners(everything, everythingCorners);

    bool any = false;
    for (int k = 0; k < count; ++k)
    {
        ShadowCascadeInfo& cascade = cascades[k];
        cascade = ShadowCascadeInfo();
        // A squared radius of 1e18 takes in practically every receiver. It stays in place for
        // skipped cascades and where no sphere is worked out.
        data.splitSpheres[k] = Vector4f(0, 0, 0, 1e18f);
        // Skipped cascades never reach hasContent = true, which is what later steps go by. The
        // negated test also catches NaN.
        if (!(t > 1e-5f) || casterBounds.IsEmpty())
            continue;

        // 4. The split.
        const float a = t * data.splitFractions[k];
        const float b = t * data.splitFractions[k + 1];
        Vector3f split[8];
        GetFrustumSliceCorners(corners, split, a, b);
        cascade.sliceStart = a;
        cascade.sliceEnd = b;
        cascade.splitNear = nearPlane + (farPlane - nearPlane) * a;
        cascade.splitFar = nearPlane + (farPlane - nearPlane) * b;

        // 5. Close fit: the split clipped to the receivers along the light.
        DynamicArray<Vector3f> focus(kMemTempAlloc);
        if (projectionMode == 0)
        {
            if (!receiverBounds.IsEmpty())
                CalculateShadowFocusPoints(split, forward, receiverBounds, focus);
            // No receiver lies in this slice. The cascade gets a valid projection but no content,
            // so nothing is drawn for it.
            if (focus.empty())
            {
                cascade.projectionMatrix.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
                continue;
            }
        }

        // 6. Light axes and the origin behind the casters.
        const float h = Magnitude(casterBounds.GetExtent());
        // Only a reference point: the ranges below are measured from it and their centres are
        // added back to it, so its exact place does not change the result.
        Vector3f origin = casterBounds.GetCenter() - forward * (h * 1.2f);

        // 7. Depth range.
        float depthMin = 0.0f;
        float depthMax = 0.0f;
        ProjectRange(everythingCorners, 8, origin, forward, depthMin, depthMax);
        // The lower limit keeps a flat scene from giving a projection with no depth.
        const float halfDepth = std::max((depthMax - depthMin) * 0.5f, 1e-4f);
        const float depthCentre = (depthMin + depthMax) * 0.5f;

        // 8. Extents on right and up.
        float rightCentre = 0.0f;
        float upCentre = 0.0f;
        float rightExtent = 0.0f;
        float upExtent = 0.0f;
        if (projectionMode == 1)
        {
            Vector3f centre;
            float radius = 0.0f;
            CalculateFrustumSliceBoundingSphere(split, centre, radius);
            // The sphere reaches beyond its slice, so the far split is moved out to the sphere's
            // end, but not past the shadow distance. A centre at depth 30 with a radius of 15 and
            // a shadow distance of 40 gives 40. AssignCastersToCascades builds its far plane from
            // this.
            const float viewDepth = std::fabs(Dot(centre - cull.cameraPosition, cull.viewDirection));
            cascade.splitFar = std::min(cull.shadowDistance, viewDepth + radius);
            cascade.sphereCentre = centre;
            cascade.sphereRadius = radius;
            rightCentre = Dot(centre - origin, right);
            upCentre = Dot(centre - origin, up);
            // The diameter stays the same when the camera turns, and so does the texel size, which
            // the snapping below needs to hold edges still.
            rightExtent = upExtent = 2.0f * radius;
        }
        else
        {
            const Vector3f* points = projectionMode == 0 ? focus.data() : split;
            const int pointCount = projectionMode == 0 ? int(focus.size()) : 8;
            float least = 0.0f;
            float most = 0.0f;
            ProjectRange(points, pointCount, origin, right, least, most);
            rightCentre = (least + most) * 0.5f;
            rightExtent = most - least;
            ProjectRange(points, pointCount, origin, up, least, most);
            upCentre = (least + most) * 0.5f;
            upExtent = most - least;
        }
        // Avoids an orthographic volume with no width or height, whose matrix would divide by
        // zero.
        rightExtent = std::max(rightExtent, 1e-4f);
        upExtent = std::max(upExtent, 1e-4f);

        // 9. Centre, 10. texel snapping, then back along the light.
        origin += right * rightCentre + up * upCentre + forward * depthCentre;
        // Snapping works on the centre and uses the final extents, so it follows both. The step
        // back along forward afterwards does not disturb it, as forward is at right angles to
        // right and up.
        origin = SnapShadowOrigin(origin, right, up, rightExtent, upExtent, tileWidth, tileHeight);
        origin -= forward * (halfDepth * 1.1f);

        // 11. Matrices.
        cascade.lightMatrix.SetPositionAndBasis(origin, right, up, forward);
        // The origin lies 1.1 half depths before the middle, so the content spans 0.1 to 2.1 half
        // depths. With a half depth of 10 that is 1 to 21, inside a near of 1 and a far of 22.
        cascade.projectionNear = halfDepth * 0.1f;
        cascade.projectionFar = halfDepth * 2.2f;
        cascade.projectionMatrix.SetOrtho(-rightExtent * 0.5f, rightExtent * 0.5f, -upExtent * 0.5f, upExtent * 0.5f,
                                          cascade.projectionNear, cascade.projectionFar);
        Matrix4x4f worldToLight;
        InvertMatrix3DAffine(cascade.lightMatrix, worldToLight);
        Matrix4x4f flip;
        // The projection looks along negative z while the light's forward is positive z, so z is
        // turned round after the move into light space.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        MultiplyMatrices4x4(flip, worldToLight, cascade.viewMatrix);
        MultiplyMatrices4x4(cascade.projectionMatrix, cascade.viewMatrix, cascade.worldToClip);
        MultiplyMatrices4x4(bias, cascade.worldToClip, cascade.shadowMatrix);
        cascade.hasContent = true;
        any = true;

        // 12. The split sphere.
        if (cascade.sphereRadius > -1e9f)
            data.splitSpheres[k] = Vector4f(cascade.sphereCentre.x, cascade.sphereCentre.y, cascade.sphereCentre.z,
                                            cascade.sphereRadius * cascade.sphereRadius);
    }
    return any;
}

// Rewrites each caster's cascadeMask, which RenderShadowCasters tests. The cascades must already
// have been filled by CalculateDirectionalShadowCascades for the same count.
void AssignCastersToCascades(ShadowCasters& casters, const ShadowCascadeInfo cascades[kMaxShadowCascades],
                             int cascadeCount, const Matrix4x4f& lightRotation, const ShadowLightData& data)
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    const bool stableFit = (quality != nullptr ? quality->shadowProjection : 1) == 1;
    const int count = std::clamp(cascadeCount, 1, kMaxShadowCascades);
    // One cascade without a sphere has nothing to sort casters by, so the masks stay as they were
    // gathered.
    if (count == 1 && !stableFit)
        return;
    const Vector3f right = lightRotation.GetAxisX();
    const Vector3f up = lightRotation.GetAxisY();
    const ShadowCullData& cull = data.cull;

    // 1. Per cascade: its sphere on the light's plane, its caster planes.
    float sphereRight[kMaxShadowCascades] = {};
    float sphereUp[kMaxShadowCascades] = {};
    float sphereRadius[kMaxShadowCascades] = {};
    Plane planes[kMaxShadowCascades][kMaxShadowCullingPlanes];
    int planeCounts[kMaxShadowCascades] = {};
    const Vector3f lightForward = lightRotation.GetAxisZ();
    for (int k = 0; k < count; ++k)
    {
        const ShadowCascadeInfo& cascade = cascades[k];
        if (!cascade.hasContent)
            continue;
        if (stableFit)
        {
            // Only the position across the light counts. A caster anywhere along the light's
            // direction can throw its shadow into the sphere.
            sphereRight[k] = Dot(cascade.sphereCentre, right);
            sphereUp[k] = Dot(cascade.sphereCentre, up);
            sphereRadius[k] = cascade.sphereRadius;
        }
        if (count > 1)
        {
            Plane frustum[6];
            for (int i = 0; i < 6; ++i)
                frustum[i] = cull.shadowFrustumPlanes[i];
            // The near and far planes of the shadow frustum are replaced by this cascade's splits.
            // The camera's own position along the view is taken off, so a camera at 5 with a near
            // split of 10 keeps points at 15 and beyond.
            const float along = Dot(cull.viewDirection, cull.cameraPosition);
            frustum[4] = Plane(cull.viewDirection, -along - cascade.splitNear);
            frustum[5] = Plane(-cull.viewDirection, along + cascade.splitFar);
            // Marks the four sides, the near plane of the first cascade and the far plane of the
            // last. The planes between two cascades are left unmarked.
            const bool skip[6] = {true, true, true, true, k == 0, k == count - 1};
            // The ratio between the split's depth and the matching plane of the projection: a
            // split at 10 with a near plane of 0.5 gives 20. A plane at zero gives 1 instead of a
            // division by zero.
            const float nearScale = cull.projectionNear > 0.0f ? cascade.splitNear / cull.projectionNear : 1.0f;
            const float farScale = cull.projectionFar > 0.0f ? cascade.splitFar / cull.projectionFar : 1.0f;
            planeCounts[k] = CalculateCasterCullingPlanes(frustum, cull.cullingClipToWorld, cull.cameraPosition,
                                                          kLightDirectional, lightForward, planes[k], skip, nearScale,
                                                          farScale);
        }
    }

    // 2. The masks.
    for (ShadowCasterRecord& caster : casters)
    {
        // Starts with all cascades set, 15 for four of them, and the tests below only take bits
        // away. A caster that fails them all ends with 0 and is drawn nowhere.
        int mask = (1 << count) - 1;
        const Vector3f& centre = caster.bounds.m_Center;
        const float casterRight = Dot(centre, right);
        const float casterUp = Dot(centre, up);
        const float reach = Magnitude(caster.bounds.m_Extent);
        for (int k = 0; k < count; ++k)
        {
            if (!cascades[k].hasContent)
            {
                mask &= ~(1 << k);
                continue;
            }
            if (stableFit)
            {
                const float dr = casterRight - sphereRight[k];
                const float du = casterUp - sphereUp[k];
                const float limit = reach + sphereRadius[k];
                // Two circles on the light's plane, compared by squares to save the root. With dr
                // = 3, du = 4 and a limit of 4, 25 > 16 and the caster is dropped from this
                // cascade.
                if (dr * dr + du * du > limit * limit)
                    mask &= ~(1 << k);
            }
            if (count > 1 && !IntersectAABBPlanes(caster.bounds, planes[k], planeCounts[k]))
                mask &= ~(1 << k);
        }
        caster.cascadeMask = mask;
    }
}

// Casters' order ------------------------------------------------------------------------------------------------

uint64_t MakeShadowCasterSortKey(uint32_t materialKey, uint32_t meshID, int transformType, float depth)
{
    // Depth is held to 0..1 and stored in 14 bits, so 0.5 becomes 8191. Values at or below zero,
    // and NaN, give 0.
    uint64_t depth14 = 0;
    if (depth > 1.0f)
        depth14 = 16383;
    else if (depth > 0.0f)
        depth14 = uint64_t(int(depth * 16383.0f) & 16383);
    // From the top: 32 bits of material, 16 of mesh, 2 of transform type and 14 of depth. Sorting
    // therefore groups by material first, and orders by depth, nearest first, only within equal
    // state. RenderShadowCasters masks the depth bits off to find its runs, so the layout must
    // match kShadowCasterKeyDepthMask.
    return (uint64_t(materialKey) << 32) | (uint64_t(meshID & 0xFFFFu) << 16) |
           (uint64_t(uint32_t(transformType) & 3u) << 14) | depth14;
}

// Keywords and capabilities -----------------------------------------------------------------------------------------

void ResetShadowKeywords()
{
    // The state for drawing without shadows: SHADOWS_OFF is the only one of the group left on.
    SetKeyword("SHADOWS_OFF", true);
    for (const char* name : {"SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES",
                             "SHADOWS_NATIVE"})
        SetKeyword(name, false);
}

// Leaves exactly one of SHADOWS_SCREEN, SHADOWS_CUBE and SHADOWS_DEPTH on, whatever was set
// before, because each branch also turns the other two off. SHADOWS_NATIVE is cleared first, since
// the point light branch does not touch it.
void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    SetKeyword("SHADOWS_OFF", false);
    SetKeyword("SHADOWS_NATIVE", false);
    SetKeyword("SHADOWS_SOFT", shadowType == kLightShadowsSoft && softAllowed);
    const QualitySetting* quality = GetCurrentQualityLevel();
    SetKeyword("SHADOWS_SPLIT_SPHERES", lightType == kLightDirectional && shadowType != kLightShadowsNone &&
                                            quality != nullptr && quality->shadowProjection == 1);
    if (screenSpace)
    {
        SetKeyword("SHADOWS_SCREEN", true);
        SetKeyword("SHADOWS_DEPTH", false);
        SetKeyword("SHADOWS_CUBE", false);
        SetKeyword("SHADOWS_NATIVE", caps.hasNativeShadowMap && !caps.hasScreenSpaceShadowPass);
    }
    else if (lightType == kLightPoint)
    {
        SetKeyword("SHADOWS_CUBE", true);
        SetKeyword("SHADOWS_DEPTH", false);
        SetKeyword("SHADOWS_SCREEN", false);
    }
    else
    {
        SetKeyword("SHADOWS_DEPTH", true);
        SetKeyword("SHADOWS_CUBE", false);
        SetKeyword("SHADOWS_SCREEN", false);
        // The same condition by which ChooseShadowMapFormat picks format 3. The two must agree, or
        // the shader would read the map as the wrong kind of texture.
        SetKeyword("SHADOWS_NATIVE", caps.hasNativeShadowMap &&
                                         !(lightType == kLightSpot && GetShadowDeviceLimits().nativeSpotShadowsUnusable));
    }
}

bool AreShadowsSupported()
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // Format 1 is what ChooseShadowMapFormat falls back to without native shadow maps, and point
    // lights need cube targets, so both are required up front.
    return caps.shaderLevel >= 20 && caps.hasRenderToTexture && caps.supportsRenderTextureFormat[1] &&
           caps.hasRenderToCubemap && caps.npotRenderTextureSupport != 0;
}

bool AreSoftShadowsEnabled()
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    // Without a quality level soft shadows are off.
    return !GetShadowDeviceLimits().softShadowsUnusable && quality != nullptr && quality->shadows > 1 &&
           quality->shadowDistance > 0.0f;
}

// Turns a fixed set of eight points into texture coordinate offsets for the blur. The points lie
// within -1..1 on each axis, so no sample is farther than the scaled softness, in texels, along
// either axis.
void CalculateShadowBlurOffsets(float softness, bool rotated, float viewportWidth, float viewportHeight,
                                float texelWidth, float texelHeight, Vector4f offsets[8])
{
    static const float kPoints[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f},
                                        {0.59923f, -0.8810998f},  {-0.288248f, -0.8555254f}, {0.038728f, 0.890072f},
                                        {0.9541f, -0.130284f},    {-0.455428f, 0.317178f}};
    if (rotated)
        softness *= 0.8f;
    // Larger views get a wider blur, measured against 640 by 480 and held between 1 and 2. 800 by
    // 600 gives 1.5625, 1920 by 1080 gives 6.75 and is cut to 2, and an empty viewport gives 1.
    float area = viewportWidth * viewportHeight / (640.0f * 480.0f);
    area = area > 1.0f ? (area < 2.0f ? area : 2.0f) : 1.0f;
    softness *= area;
    const float ox = softness * texelWidth;
    const float oy = softness * texelHeight;
    for (int i = 0; i < 8; ++i)
        offsets[i] = Vector4f(ox * kPoints[i][0], oy * kPoints[i][1], 0.0f, 0.0f);
}
