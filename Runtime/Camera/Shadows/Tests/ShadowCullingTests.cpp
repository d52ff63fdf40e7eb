// Shadow-caster culling headless: the camera's shadow cull data (distance, planes, the stable-fit sphere,
// the fade parameters, oblique cameras), the receiver range, the caster volumes of directional, point and
// spot lights around a fixed camera, the caster test, and the casters culling finds for each light type.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Shadows/Tests/ShadowTestSupport.h"
#include "Runtime/Foundation/Geometry/FrustumGeometry.h"

namespace
{
using namespace shadowtest;

// Points of the shadow frustum (its corners pulled to the shadow distance and points inside it).
std::vector<Vector3f> ShadowFrustumPoints(const ShadowCullData& data)
{
    Vector3f corners[8];
    GetFrustumCorners(data.cullingClipToWorld, corners);
    std::vector<Vector3f> points;
    for (int i = 0; i < 8; ++i)
    {
        const float scale = i < 4 ? 1.0f : data.shadowFarScale;
        points.push_back(data.cameraPosition + (corners[i] - data.cameraPosition) * scale);
    }
    Vector3f centre(0, 0, 0);
    for (const Vector3f& p : points)
        centre += p * 0.125f;
    points.push_back(centre);
    return points;
}

bool InsideAll(const Plane* planes, int count, const Vector3f& point, float tolerance = 1e-3f)
{
    for (int i = 0; i < count; ++i)
        if (planes[i].GetDistanceToPoint(point) < -tolerance)
            return false;
    return true;
}

// Cull data ---------------------------------------------------------------------------------------------

TEST_F(ShadowCullingTest, CullDataCutsTheFrustumAtTheShadowDistance)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(1, 2, 3));
    CullResults results;
    Cull(camera, results);
    ASSERT_NE(results.shadowCullData, nullptr);
    const ShadowCullData& data = *results.shadowCullData;
    EXPECT_EQ(data.camera, &camera);
    EXPECT_EQ(data.shadowDistance, 40.0f);
    EXPECT_FLOAT_EQ(data.shadowFarScale, 0.4f);
    EXPECT_EQ(data.viewDirection, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(data.baseDistance, 3.0f);
    EXPECT_FLOAT_EQ(data.farPlaneDistance, 103.0f);
    EXPECT_EQ(data.sceneCullParameters, &results.sceneCullParameters);
    EXPECT_EQ(data.visibleResults, nullptr);
    // The far plane at 40 along the view, the near plane at the near clip; the side planes are the camera's.
    EXPECT_NEAR(data.shadowFrustumPlanes[5].GetDistanceToPoint(Vector3f(1, 2, 42.9f)), 0.1f, 1e-4f);
    EXPECT_NEAR(data.shadowFrustumPlanes[4].GetDistanceToPoint(Vector3f(1, 2, 3.3f)), 0.0f, 1e-5f);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(data.casterFrustumPlanes[i].normal, data.shadowFrustumPlanes[i].normal) << i;
        EXPECT_EQ(data.casterFrustumPlanes[i].distance, data.shadowFrustumPlanes[i].distance) << i;
        EXPECT_NEAR(data.shadowFrustumPlanes[i].normal.x, results.sceneCullParameters.planes[i].normal.x, 1e-5f) << i;
    }
    // A plain perspective camera culls with its own matrix.
    EXPECT_TRUE(MatricesAlmostEqual(data.cullingWorldToClip, camera.GetWorldToClipMatrix(), 1e-7f));

    // A far clip below the quality distance is the shadow distance.
    camera.SetFar(25.0f);
    CullResults nearer;
    Cull(camera, nearer);
    ASSERT_NE(nearer.shadowCullData, nullptr);
    EXPECT_EQ(nearer.shadowCullData->shadowDistance, 25.0f);
    EXPECT_FLOAT_EQ(nearer.shadowCullData->shadowFarScale, 1.0f);
}

TEST_F(ShadowCullingTest, AnObliqueCameraCullsWithItsStandardProjection)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // A clip plane tilted into the near plane's row (as a water reflection sets it).
    oblique(2, 0) = 0.3f;
    oblique(2, 1) = -0.2f;
    camera.SetProjectionMatrix(oblique);
    CullResults results;
    Cull(camera, results);
    ASSERT_NE(results.shadowCullData, nullptr);
    const ShadowCullData& data = *results.shadowCullData;
    Matrix4x4f expected;
    MultiplyMatrices4x4(camera.GetImplicitProjection(camera.GetNear(), camera.GetFar()), camera.GetWorldToCameraMatrix(),
                        expected);
    EXPECT_TRUE(MatricesAlmostEqual(data.cullingWorldToClip, expected, 1e-6f));
    EXPECT_TRUE(MatricesAlmostEqual(data.worldToClip, camera.GetWorldToClipMatrix(), 1e-7f));
    Matrix4x4f product;
    MultiplyMatrices4x4(data.cullingClipToWorld, data.cullingWorldToClip, product);
    EXPECT_TRUE(product.IsIdentity(1e-4f));
}

TEST_F(ShadowCullingTest, StableFitSphereAndFadeParameters)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    struct Case
    {
        float fov;
        int projection;
        float shadowDistance;
        bool sphere;
        float k;
    };
    const Case cases[] = {
        {60.0f, 1, 40.0f, true, 0.4f * (1.0f - 60.0f / 180.0f)},
        {0.0f, 1, 40.0f, true, 0.4f},
        {179.0f, 1, 40.0f, true, 0.4f * (1.0f - 179.0f / 180.0f)},
        {200.0f, 1, 40.0f, true, 0.0f},
        {60.0f, 0, 40.0f, false, 0.0f},
        // A quality distance beyond the far clip: the far clip.
        {60.0f, 1, 500.0f, true, 0.4f * (1.0f - 60.0f / 180.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fov " << c.fov << " projection " << c.projection);
        camera.SetFov(c.fov);
        Level().shadowProjection = c.projection;
        Level().shadowDistance = c.shadowDistance;
        const float d = c.shadowDistance < camera.GetFar() ? c.shadowDistance : camera.GetFar();
        EXPECT_FLOAT_EQ(GetShadowSphereOffsetFactor(camera), c.fov > 180.0f ? 0.0f : 0.4f * std::fmin(1.0f - c.fov / 180.0f, 1.0f));
        Vector3f centre(7, 7, 7);
        float radius = 5.0f;
        EXPECT_EQ(CalculateShadowCullingSphere(camera, centre, radius), c.sphere);
        if (c.sphere)
        {
            EXPECT_NEAR(centre.z, c.k * d, 1e-4f);
            EXPECT_EQ(centre.x, 0.0f);
            EXPECT_NEAR(radius, (1.0f - c.k) * d, 1e-4f);
        }
        else
        {
            EXPECT_EQ(centre, Vector3f(7, 7, 7));
            EXPECT_EQ(radius, 5.0f);
        }
        Vector4f fade;
        Vector4f sphere;
        EXPECT_EQ(CalculateShadowFadeParameters(camera, 0.75f, fade, sphere), c.sphere);
        const float r = c.sphere ? (1.0f - c.k) * d : d;
        EXPECT_FLOAT_EQ(fade.x, 0.25f);
        EXPECT_FLOAT_EQ(fade.y, camera.GetFar() / d);
        EXPECT_FLOAT_EQ(fade.z, 1.0f / (0.2f * d));
        EXPECT_NEAR(fade.w, -(r - 0.2f * d) / (0.2f * d), 1e-5f);
        EXPECT_EQ(sphere.w, c.sphere ? 1.0f : 0.0f);
        EXPECT_NEAR(sphere.z, c.sphere ? c.k * d : 0.0f, 1e-4f);
        // The fade reaches 1 at the sphere's edge: w + R z = 1.
        EXPECT_NEAR(fade.w + r * fade.z, 1.0f, 1e-5f);
    }

    // A shadow distance of 0 fades nothing and divides by nothing.
    Level().shadowDistance = 0.0f;
    Vector4f fade;
    Vector4f sphere;
    CalculateShadowFadeParameters(camera, 1.0f, fade, sphere);
    EXPECT_EQ(fade.x, 0.0f);
    EXPECT_TRUE(std::isinf(fade.y));
    EXPECT_EQ(fade.z, 0.0f);
    EXPECT_EQ(fade.w, 1.0f);
}

TEST_F(ShadowCullingTest, ReceiverRangeWithAndWithoutTheSphere)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    struct Case
    {
        const char* what;
        Vector3f centre;
        Vector3f extents;
        bool withSphere;
        bool withoutSphere;
    };
    // Shadow distance 40, k = 0.4 * 2/3: sphere centre z = 10.67, radius 29.33 (reaches z = 40 ahead and
    // z = -18.67 behind).
    const Case cases[] = {
        {"near the camera", Vector3f(0, 0, 5), Vector3f(1, 1, 1), true, true},
        {"just inside the far plane", Vector3f(0, 0, 39.5f), Vector3f(1, 1, 1), true, true},
        {"beyond the far plane", Vector3f(0, 0, 41.5f), Vector3f(1, 1, 1), false, false},
        {"straddling the far plane", Vector3f(0, 0, 45), Vector3f(1, 1, 6), true, true},
        {"far aside within the distance", Vector3f(35, 0, 20), Vector3f(1, 1, 1), false, true},
        {"behind the camera", Vector3f(0, 0, -10), Vector3f(1, 1, 1), true, true},
        {"far behind the camera", Vector3f(0, 0, -25), Vector3f(1, 1, 1), false, true},
        {"NaN centre", Vector3f(kNaN, 0, 5), Vector3f(1, 1, 1), false, false},
        {"NaN extents", Vector3f(0, 0, 5), Vector3f(1, kNaN, 1), false, false},
    };
    for (int projection = 0; projection < 2; ++projection)
    {
        Level().shadowProjection = projection;
        CullResults results;
        Cull(camera, results);
        ASSERT_NE(results.shadowCullData, nullptr);
        EXPECT_EQ(results.shadowCullData->useSphereCulling, projection);
        for (const Case& c : cases)
            EXPECT_EQ(IsShadowReceiverInRange(*results.shadowCullData, AABB(c.centre, c.extents)),
                      projection == 1 ? c.withSphere : c.withoutSphere)
                << c.what << " projection " << projection;
    }
}

// Caster volumes --------------------------------------------------------------------------------------------

// Around a fixed camera: each volume holds the whole shadow frustum and the light's side of it, never more
// than 10 planes, and leaves out what lies where the light cannot shadow the frustum from.
TEST_F(ShadowCullingTest, CasterVolumesOfEachLightTypeAroundAFixedCamera)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    CullResults results;
    Cull(camera, results);
    ASSERT_NE(results.shadowCullData, nullptr);
    const ShadowCullData& data = *results.shadowCullData;
    const std::vector<Vector3f> frustum = ShadowFrustumPoints(data);
    const bool none[6] = {false, false, false, false, false, false};

    struct Case
    {
        const char* what;
        int type;
        Vector3f lightVector;
        int expectedCount; // -1: not pinned
        std::vector<Vector3f> inside;
        std::vector<Vector3f> outside;
    };
    const Case cases[] = {
        // Straight down: the bottom plane and the vertical planes through the bottom's silhouette.
        {"directional down", kLightDirectional, Vector3f(0, -1, 0), 5,
         {Vector3f(0, 200, 20), Vector3f(0, 30, 39)},
         {Vector3f(0, -60, 20), Vector3f(200, 100, 20), Vector3f(0, 100, -5), Vector3f(0, 100, 45)}},
        // Along the view: the far plane and the prism of the far rectangle reaching back towards the light.
        {"directional along the view", kLightDirectional, Vector3f(0, 0, 1), 5,
         {Vector3f(0, 0, -500), Vector3f(15, 15, -50)},
         {Vector3f(0, 0, 41), Vector3f(100, 100, -50)}},
        {"directional slanted", kLightDirectional, Normalize(Vector3f(1, -2, 0.5f)), -1,
         {Vector3f(-50, 100, -5)},
         {Vector3f(60, -120, 30)}},
        // Inside the frustum: the six planes themselves.
        {"point inside", kLightPoint, Vector3f(0, 0, 10), 6, {}, {Vector3f(0, 0, 45), Vector3f(0, 0, -1)}},
        // Behind the camera: the far plane and the four edges of the far rectangle towards the light.
        {"point behind", kLightPoint, Vector3f(0, 0, -10), 5,
         {Vector3f(0, 0, -9), Vector3f(0, 0, -5)},
         {Vector3f(0, 0, 45), Vector3f(0, 40, 0)}},
        {"point above", kLightPoint, Vector3f(0, 30, 20), -1, {Vector3f(0, 29, 20)}, {Vector3f(0, -40, 20)}},
        {"spot aside", kLightSpot, Vector3f(60, 0, 20), -1, {Vector3f(59, 0, 20)}, {Vector3f(-80, 0, 20)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plane planes[kMaxShadowCullingPlanes];
        const int count = CalculateCasterCullingPlanes(data.casterFrustumPlanes, data.cullingClipToWorld,
                                                       data.cameraPosition, c.type, c.lightVector, planes, none, 1.0f,
                                                       data.shadowFarScale);
        EXPECT_LE(count, kMaxShadowCullingPlanes);
        if (c.expectedCount >= 0)
        {
            EXPECT_EQ(count, c.expectedCount);
        }
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(Magnitude(planes[i].normal), 1.0f, 1e-5f) << i;
        for (size_t k = 0; k < frustum.size(); ++k)
            EXPECT_TRUE(InsideAll(planes, count, frustum[k], 1e-2f)) << "frustum point " << k;
        if (c.type != kLightDirectional)
        {
            EXPECT_TRUE(InsideAll(planes, count, c.lightVector, 1e-2f)) << "the light";
        }
        for (const Vector3f& p : c.inside)
            EXPECT_TRUE(InsideAll(planes, count, p)) << p.x << " " << p.y << " " << p.z;
        for (const Vector3f& p : c.outside)
            EXPECT_FALSE(InsideAll(planes, count, p)) << p.x << " " << p.y << " " << p.z;
    }

    // A point light inside: exactly the frustum's planes; skipped planes are left out.
    Plane planes[kMaxShadowCullingPlanes];
    const bool skipNearFar[6] = {false, false, false, false, true, true};
    const int count = CalculateCasterCullingPlanes(data.casterFrustumPlanes, data.cullingClipToWorld, data.cameraPosition,
                                                   kLightPoint, Vector3f(0, 0, 10), planes, skipNearFar, 1.0f, 1.0f);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(planes[i].normal, data.casterFrustumPlanes[i].normal) << i;
        EXPECT_EQ(planes[i].distance, data.casterFrustumPlanes[i].distance) << i;
    }

    // A sweep of directions never gives more than 10 planes and always holds the frustum.
    for (int a = 0; a < 12; ++a)
        for (int b = -5; b <= 5; ++b)
        {
            const float yaw = float(a) * 0.5236f;
            const float pitch = float(b) * 0.3f;
            const Vector3f direction(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
            for (int type : {int(kLightDirectional), int(kLightPoint)})
            {
                const Vector3f vector = type == kLightDirectional ? direction : direction * 30.0f;
                const int n = CalculateCasterCullingPlanes(data.casterFrustumPlanes, data.cullingClipToWorld,
                                                           data.cameraPosition, type, vector, planes, none, 1.0f,
                                                           data.shadowFarScale);
                EXPECT_LE(n, kMaxShadowCullingPlanes);
                for (size_t k = 0; k < frustum.size(); ++k)
                    EXPECT_TRUE(InsideAll(planes, n, frustum[k], 1e-2f)) << a << " " << b << " type " << type;
            }
        }
}

TEST_F(ShadowCullingTest, CasterTestTable)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    CullResults results;
    Cull(camera, results);
    ASSERT_NE(results.shadowCullData, nullptr);
    // The camera's raw distances: layer 3 at 20, the others unlimited.
    ShadowCullData data = *results.shadowCullData;
    data.layerCullDistances[3] = 20.0f;
    CasterRenderer renderer("R");

    struct Case
    {
        const char* what;
        bool cast;
        int lightmapIndex;
        bool exclude;
        uint32_t layer;
        bool spherical;
        Vector3f centre;
        bool expected;
    };
    const Case cases[] = {
        {"casting", true, -1, true, 0, false, Vector3f(0, 0, 5), true},
        {"cast shadows off", false, -1, false, 0, false, Vector3f(0, 0, 5), false},
        {"lightmapped, excluded", true, 2, true, 0, false, Vector3f(0, 0, 5), false},
        {"lightmapped, not excluded", true, 2, false, 0, false, Vector3f(0, 0, 5), true},
        {"lightmap index 254, excluded", true, 254, true, 0, false, Vector3f(0, 0, 5), false},
        {"layer outside the caster mask", true, -1, false, 1, false, Vector3f(0, 0, 5), false},
        {"layer beyond 31", true, -1, false, 40, false, Vector3f(0, 0, 5), false},
        {"distance 0 is no limit", true, -1, false, 0, false, Vector3f(0, 0, 5000), true},
        {"planar within the layer distance", true, -1, false, 3, false, Vector3f(0, 0, 20.4f), true},
        {"planar beyond the layer distance", true, -1, false, 3, false, Vector3f(0, 0, 20.6f), false},
        {"planar sideways does not count", true, -1, false, 3, false, Vector3f(300, 0, 10), true},
        {"spherical within", true, -1, false, 3, true, Vector3f(12, 0, 16), true},
        {"spherical beyond", true, -1, false, 3, true, Vector3f(12, 0, 16.1f), false},
    };
    const uint32_t mask = ~(1u << 1);
    for (const Case& c : cases)
    {
        renderer.SetCastShadows(c.cast);
        renderer.SetLightmapIndex(c.lightmapIndex);
        data.layerCullSpherical = c.spherical ? 1 : 0;
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        EXPECT_EQ(IsShadowCasterCandidate(node, AABB(c.centre, Vector3f(0.5f, 0.5f, 0.5f)), data, mask, c.exclude),
                  c.expected)
            << c.what;
    }
    SceneNode placeholder;
    EXPECT_FALSE(IsShadowCasterCandidate(placeholder, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), data, mask, false));
}

// Casters found by culling ----------------------------------------------------------------------------------

TEST_F(ShadowCullingTest, DirectionalCastersComeFromTheLightsSideAndOnlyFrustumCastersWidenTheBounds)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    // Straight down.
    Light& sun = MakeLight("Sun", kLightDirectional, Vector3f(0, 50, 0), EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
    ASSERT_NEAR(sun.GetForwardDirection().y, -1.0f, 1e-5f);
    MakeCaster("InView", Vector3f(0, 0, 10));
    MakeCaster("AboveTheView", Vector3f(0, 60, 10));
    MakeCaster("BelowTheView", Vector3f(0, -60, 10));
    MakeCaster("BeyondTheShadowDistance", Vector3f(0, 0, 70));
    MakeCaster("NoCast", Vector3f(0, 0, 12)).SetCastShadows(false);
    MakeCaster("Lightmapped", Vector3f(0, 0, 14)).SetLightmapIndex(0);
    CasterRenderer& plain = MakeCaster("PlainShader", Vector3f(0, 0, 16));
    plain.materials.assign(1, PPtr<Kavra::Material>(Kavra::Material::CreateMaterial(MakeShader(kPlainShader), 0)));
    CasterRenderer& missing = MakeCaster("NoMaterial", Vector3f(0, 0, 18));
    missing.materials.assign(1, PPtr<Kavra::Material>());
    CasterRenderer& two = MakeCaster("TwoSlots", Vector3f(2, 0, 8));
    two.materials.assign(1, PPtr<Kavra::Material>());
    two.materials.push_back(PPtr<Kavra::Material>(CasterMaterial()));
    CasterRenderer& hidden = MakeCaster("OtherLayer", Vector3f(0, 0, 20));
    hidden.layer = 5;
    GetRendererScene().SetRendererLayer(hidden.handle, 5);
    sun.SetCullingMask(~(1u << 5));

    MinMaxBox bounds;
    ShadowCasterParts parts(kMemTempAlloc);
    EXPECT_EQ(CasterNames(camera, sun, true, &bounds, &parts),
              (std::vector<std::string>{"InView", "AboveTheView", "TwoSlots"}));
    // One part per casting slot: the caster's subset indices (slot + 10), the caster shader's sub-shader 0.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].subsetIndex, 10);
    EXPECT_EQ(parts[1].subsetIndex, 10);
    EXPECT_EQ(parts[2].subsetIndex, 11);
    EXPECT_EQ(parts[2].material, CasterMaterial());
    EXPECT_EQ(parts[2].shader, CasterMaterial()->GetShader());
    EXPECT_EQ(parts[2].subShaderIndex, 0);
    // The caster above the view casts but is outside the shadow frustum: the bounds hold the other two.
    EXPECT_FLOAT_EQ(bounds.GetMin().x, -0.5f);
    EXPECT_FLOAT_EQ(bounds.GetMax().x, 2.5f);
    EXPECT_FLOAT_EQ(bounds.GetMax().y, 0.5f);
    EXPECT_FLOAT_EQ(bounds.GetMin().z, 7.5f);
    EXPECT_FLOAT_EQ(bounds.GetMax().z, 10.5f);

    // Lightmapped renderers cast when they are not excluded.
    EXPECT_EQ(CasterNames(camera, sun, false), (std::vector<std::string>{"InView", "AboveTheView", "Lightmapped", "TwoSlots"}));
}

TEST_F(ShadowCullingTest, PointAndSpotCastersStayWithinTheLightsVolume)
{
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    // Above the view (its half height at z = 10 is 5.77): a caster between the light and the view casts
    // into it; one above the light casts away from it.
    Light& lamp = MakeLight("Lamp", kLightPoint, Vector3f(0, 9, 10));
    lamp.SetRange(6.0f);
    MakeCaster("InRange", Vector3f(0, 4, 10));
    MakeCaster("OutOfRange", Vector3f(0, 0, 25));
    MakeCaster("BetweenLightAndView", Vector3f(0, 7.5f, 10));
    MakeCaster("AboveTheLight", Vector3f(0, 11, 10));
    EXPECT_EQ(CasterNames(camera, lamp, true), (std::vector<std::string>{"InRange", "BetweenLightAndView"}));

    // A light of range 0 has no casters.
    lamp.SetRange(0.0f);
    EXPECT_EQ(CasterNames(camera, lamp, true), (std::vector<std::string>{}));

    // A spot light at (0, 5, 10) looking down with a 30-degree cone.
    Light& spot = MakeLight("Spot", kLightSpot, Vector3f(0, 5, 10), EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
    spot.SetRange(20.0f);
    spot.SetSpotAngle(30.0f);
    spot.Precalc();
    CasterRenderer& thin = MakeCaster("SlantedRod", Vector3f(0, 0, 0));
    // A thin rod from (1.6, 0, 10) to (3, -5, 10), wholly outside the cone's +x side (x <= (5 - y) tan 15),
    // whose world box still reaches inside it at (1.6, -5, 10).
    Matrix4x4f rod;
    rod.SetTR(Vector3f(2.3f, -2.5f, 10.0f), EulerToQuaternion(Vector3f(0, 0, -1.2978f)));
    thin.matrix = rod;
    thin.local = AABB(Vector3f(0, 0, 0), Vector3f(2.6f, 0.05f, 0.05f));
    thin.SetTransformDirty();
    thin.SetBoundsDirty();
    GetRendererScene().MarkBoundsDirty(thin.handle);
    const AABB world = thin.WorldBounds();
    ASSERT_NEAR(world.GetMin().x, 1.6f, 0.1f);
    ASSERT_NEAR(world.GetMin().y, -5.0f, 0.1f);
    EXPECT_EQ(CasterNames(camera, spot, true), (std::vector<std::string>{"InRange"}));
}
} // namespace
