#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Support/CullingTestSupport.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"

using culltest::Calls;
using culltest::CullingTest;
using culltest::TestRenderer;
using culltest::TestRendererBase;
using NameList = std::vector<std::string>;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class CullingFunctionsTest : public CullingTest
{
};

// The per-node test in its order: layer, renderer and pending removal, LOD, then the layer's distance in
// the three modes (planar distances are already base + distance; spherical 0 means no limit).
TEST_F(CullingFunctionsTest, IsNodeVisibleTable)
{
    TestRenderer& renderer = MakeRenderer("R", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    SceneCullingParameters p;
    p.cullingMask = (1u << 0) | (1u << 3);
    p.position = Vector3f(0, 0, 0);
    // The far plane of a camera at the origin looking along +z: normal -z.
    p.planes[5] = Plane(Vector3f(0, 0, -1), 100.0f);
    for (float& d : p.layerCullDistances)
        d = 0.0f;
    p.layerCullDistances[3] = 20.0f;
    const uint8_t masks[] = {0x1, 0x6};
    p.lodMasks = masks;
    p.lodMaskCount = 2;

    struct Case
    {
        const char* what;
        uint32_t layer;
        bool hasRenderer;
        uint8_t pendingRemoval;
        int32_t lodIndex;
        uint32_t lodMask;
        int mode;
        Vector3f centre;
        bool visible;
    };
    const Case cases[] = {
        {"layer in the mask", 0, true, 0, 0, 0, kLayerCullNone, Vector3f(0, 0, 50), true},
        {"layer outside the mask", 1, true, 0, 0, 0, kLayerCullNone, Vector3f(0, 0, 5), false},
        {"layer 31 outside", 31, true, 0, 0, 0, kLayerCullNone, Vector3f(0, 0, 5), false},
        {"layer beyond 31", 40, true, 0, 0, 0, kLayerCullNone, Vector3f(0, 0, 5), false},
        {"placeholder", 0, false, 0, 0, 0, kLayerCullNone, Vector3f(0, 0, 5), false},
        {"pending removal", 0, true, 1, 0, 0, kLayerCullNone, Vector3f(0, 0, 5), false},
        {"LOD mask 0 ignores LOD", 0, true, 0, 1, 0, kLayerCullNone, Vector3f(0, 0, 5), true},
        {"active LOD level", 0, true, 0, 1, 0x2, kLayerCullNone, Vector3f(0, 0, 5), true},
        {"inactive LOD level", 0, true, 0, 1, 0x1, kLayerCullNone, Vector3f(0, 0, 5), false},
        {"LOD group out of range", 0, true, 0, 2, 0x1, kLayerCullNone, Vector3f(0, 0, 5), false},
        {"planar within the layer distance", 3, true, 0, 0, 0, kLayerCullPlanar, Vector3f(0, 0, 20.5f), true},
        {"planar beyond the layer distance", 3, true, 0, 0, 0, kLayerCullPlanar, Vector3f(0, 0, 21.5f), false},
        {"planar sideways does not count", 3, true, 0, 0, 0, kLayerCullPlanar, Vector3f(500, 0, 10), true},
        {"planar distance 0 is the plane at 0", 0, true, 0, 0, 0, kLayerCullPlanar, Vector3f(0, 0, 1.5f), false},
        {"spherical within", 3, true, 0, 0, 0, kLayerCullSpherical, Vector3f(12, 0, 16), true},
        {"spherical beyond", 3, true, 0, 0, 0, kLayerCullSpherical, Vector3f(12, 0, 16.1f), false},
        {"spherical 0 is no limit", 0, true, 0, 0, 0, kLayerCullSpherical, Vector3f(0, 0, 1e6f), true},
        {"NaN centre", 0, true, 0, 0, 0, kLayerCullNone, Vector3f(kNaN, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SceneNode node;
        node.renderer = c.hasRenderer ? &renderer : nullptr;
        node.layer = c.layer;
        node.pendingRemoval = c.pendingRemoval;
        node.lodIndex = c.lodIndex;
        node.lodMask = c.lodMask;
        p.layerCullMode = c.mode;
        EXPECT_EQ(IsNodeVisible(node, AABB(c.centre, Vector3f(1, 1, 1)), p), c.visible) << c.what;
    }
    SceneNode node;
    node.renderer = &renderer;
    p.layerCullMode = kLayerCullNone;
    EXPECT_FALSE(IsNodeVisible(node, AABB(Vector3f(0, 0, 0), Vector3f(1, kNaN, 1)), p)) << "NaN extents";
}

TEST_F(CullingFunctionsTest, PlanesOfAPerspectiveMatrixAreNormalisedInTheirOrder)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 11.0f);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);
    // View space looks along -z: a point at z = -5 is inside all six, z = -0.5 is before near, z = -12
    // beyond far, x = 6 at z = -5 right of the 90-degree frustum.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(Magnitude(planes[i].normal), 1.0f, 1e-6f) << i;
        EXPECT_GT(planes[i].GetDistanceToPoint(Vector3f(0, 0, -5)), 0.0f) << i;
    }
    EXPECT_LT(planes[1].GetDistanceToPoint(Vector3f(6, 0, -5)), 0.0f);
    EXPECT_LT(planes[0].GetDistanceToPoint(Vector3f(-6, 0, -5)), 0.0f);
    EXPECT_LT(planes[2].GetDistanceToPoint(Vector3f(0, -6, -5)), 0.0f);
    EXPECT_LT(planes[3].GetDistanceToPoint(Vector3f(0, 6, -5)), 0.0f);
    EXPECT_LT(planes[4].GetDistanceToPoint(Vector3f(0, 0, -0.5f)), 0.0f);
    EXPECT_LT(planes[5].GetDistanceToPoint(Vector3f(0, 0, -12)), 0.0f);
}

class CameraCullingTest : public CullingTest
{
};

TEST_F(CameraCullingTest, FrustumCullingWithoutOcclusionDataUsesTheDynamicListOnly)
{
    MakeRenderer("Ahead", Vector3f(0, 0, 10));
    MakeRenderer("Behind", Vector3f(0, 0, -10));
    MakeRenderer("Aside", Vector3f(100, 0, 10));
    MakeRenderer("BeyondFar", Vector3f(0, 0, 150));
    MakeRenderer("NaN", Vector3f(kNaN, 0, 10));
    TestRenderer& hidden = MakeRenderer("OtherLayer", Vector3f(0, 0, 20));
    hidden.layer = 4;
    Scene().SetRendererLayer(hidden.handle, 4);
    MakeRenderer("Far", Vector3f(0, 0, 60));
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    camera.SetCullingMask(~(1u << 4));

    CullResults results;
    Cull(camera, results);
    EXPECT_EQ(results.culled, 1);
    EXPECT_EQ(VisibleNames(results), (NameList{"Ahead", "Far"}));
    EXPECT_EQ(results.output.visible[kStaticRenderers].size, 0);
    EXPECT_EQ(results.output.visible[kDynamicRenderers].size, 2);
    EXPECT_EQ(results.output.occlusionVisibility, nullptr);
    EXPECT_EQ(results.sceneCullParameters.useOcclusion, 0);
    EXPECT_EQ(results.sceneCullParameters.cullLightsAndShadows, 1);
    EXPECT_EQ(results.sceneCullParameters.layerCullMode, kLayerCullPlanar);
    // The visible node carries the renderer's transform info and LOD fade 0.
    EXPECT_EQ(results.nodes[0].worldAABB.m_Center, Vector3f(0, 0, 10));
    EXPECT_EQ(results.nodes[0].worldMatrix(2, 3), 10.0f);
    EXPECT_EQ(results.nodes[0].lodFade, 0.0f);
}

TEST_F(CameraCullingTest, LayerCullDistancesPlanarAndSpherical)
{
    TestRenderer& near = MakeRenderer("Near", Vector3f(0, 0, 10));
    TestRenderer& far = MakeRenderer("Far", Vector3f(0, 0, 30));
    TestRenderer& side = MakeRenderer("Side", Vector3f(12, 0, 25));
    for (TestRenderer* r : {&near, &far, &side})
    {
        r->layer = 2;
        Scene().SetRendererLayer(r->handle, 2);
    }
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 5));
    float* distances = const_cast<float*>(camera.GetLayerCullDistances());
    distances[2] = 20.0f;
    {
        // Planar: 20 along the view axis from the camera (z up to 25).
        CullResults results;
        Cull(camera, results);
        EXPECT_EQ(VisibleNames(results), (NameList{"Near", "Side"}));
        // base (the view-axis distance of the camera, 5) + the layer's distance, or the far clip for 0.
        EXPECT_FLOAT_EQ(results.sceneCullParameters.layerCullDistances[2], 5.0f + 20.0f);
        EXPECT_FLOAT_EQ(results.sceneCullParameters.layerCullDistances[0], 5.0f + 100.0f);
    }
    {
        // Spherical: 20 from the camera in any direction (Side is 23.3 away).
        camera.SetLayerCullSpherical(true);
        CullResults results;
        Cull(camera, results);
        EXPECT_EQ(VisibleNames(results), (NameList{"Near"}));
        EXPECT_EQ(results.sceneCullParameters.layerCullMode, kLayerCullSpherical);
        EXPECT_EQ(results.sceneCullParameters.layerCullDistances[2], 20.0f);
    }
    {
        // 0: planar falls back to the far clip, spherical has no limit (the far plane still culls).
        distances[2] = 0.0f;
        CullResults results;
        Cull(camera, results);
        EXPECT_EQ(VisibleNames(results), (NameList{"Near", "Far", "Side"}));
        camera.SetLayerCullSpherical(false);
        CullResults planar;
        Cull(camera, planar);
        EXPECT_EQ(VisibleNames(planar), (NameList{"Near", "Far", "Side"}));
    }
}

// A view matrix a script supplies keeps the planes taken from the matrix; the implicit one rebuilds near
// and far from the transform.
TEST_F(CameraCullingTest, ACustomViewMatrixKeepsTheExtractedPlanes)
{
    MakeRenderer("Ahead", Vector3f(0, 0, 10));
    MakeRenderer("Back", Vector3f(0, 0, -10));
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    {
        CullResults results;
        Cull(camera, results);
        EXPECT_EQ(VisibleNames(results), (NameList{"Ahead"}));
        EXPECT_EQ(results.sceneCullParameters.planes[4].normal, Vector3f(0, 0, 1));
    }
    // Looking the other way through the matrix alone.
    Matrix4x4f view;
    view.SetIdentity();
    camera.SetWorldToCameraMatrix(view);
    CullResults results;
    Cull(camera, results);
    EXPECT_EQ(VisibleNames(results), (NameList{"Back"}));
    EXPECT_NEAR(results.sceneCullParameters.planes[4].normal.z, -1.0f, 1e-6f);
}

TEST_F(CameraCullingTest, ACameraThatCannotRenderOrIsInactiveCullsNothing)
{
    MakeRenderer("Ahead", Vector3f(0, 0, 10));
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    camera.SetFar(0.1f);
    {
        CullResults results;
        Cull(camera, results);
        EXPECT_EQ(results.culled, 0);
    }
    camera.SetFar(100.0f);
    camera.SetEnabled(false);
    CullingRequest request;
    request.camera = &camera;
    {
        CullResults results;
        CullCamera(request, results);
        EXPECT_EQ(results.culled, 0);
    }
    // Bit 0 culls the disabled camera all the same.
    request.flags = kCullFlagForceEvenIfCameraIsNotActive;
    CullResults results;
    CullCamera(request, results);
    EXPECT_EQ(results.culled, 1);
    EXPECT_EQ(VisibleNames(results), (NameList{"Ahead"}));
    EXPECT_FALSE(camera.IsCulling());
}

// "OnWillRenderObject" reaches the renderers that listen, in visible order, with the scene locked: one
// disabled there keeps its place in this camera's list and leaves the scene after the camera; a camera
// culled from inside its own culling gets the error and the outer culling goes on.
TEST_F(CameraCullingTest, WillRenderObjectRunsLockedInVisibleOrder)
{
    TestRenderer& a = MakeRenderer("A", Vector3f(0, 0, 10));
    TestRenderer& b = MakeRenderer("B", Vector3f(1, 0, 10));
    TestRenderer& c = MakeRenderer("C", Vector3f(2, 0, 10));
    MakeRenderer("Quiet", Vector3f(3, 0, 10));
    for (TestRenderer* r : {&a, &b, &c})
        Scene().SetNeedsWillRenderObject(r->handle, true);
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    ScopedLogCapture log;
    a.onWillRender = [&](TestRendererBase&) {
        EXPECT_TRUE(Scene().IsLocked());
        b.Unregister();
        CullResults inner;
        camera.Cull(inner);
        EXPECT_EQ(inner.culled, 0);
    };
    CullResults results;
    Cull(camera, results);
    EXPECT_EQ(culltest::Messages(log), NameList{"Recursive culling with the same camera is not possible."});
    // B, disabled while visible, tells itself it became invisible; it gets no "OnWillRenderObject".
    EXPECT_EQ(Calls(), (NameList{"visible A", "visible B", "visible C", "visible Quiet", "willrender A",
                                 "invisible B", "willrender C"}));
    EXPECT_EQ(VisibleNames(results), (NameList{"A", "B", "C", "Quiet"}));
    EXPECT_FALSE(Scene().IsLocked());
    EXPECT_EQ(Scene().GetRendererCount(), 4);
    Scene().ApplyPendingRemovals();
    EXPECT_EQ(Scene().GetRendererCount(), 3);
    EXPECT_EQ(results.culled, 1);
}

// A renderer destroyed inside another's "OnWillRenderObject" gets no call afterwards, and its visible
// node keeps the transform copied before the callbacks.
TEST_F(CameraCullingTest, ARendererDestroyedInsideWillRenderObjectIsNotTouchedAgain)
{
    TestRenderer& a = MakeRenderer("A", Vector3f(0, 0, 10));
    TestRenderer& b = MakeRenderer("B", Vector3f(1, 0, 10));
    Scene().SetNeedsWillRenderObject(a.handle, true);
    Scene().SetNeedsWillRenderObject(b.handle, true);
    GameObject* bObject = &b.GetGameObject();
    a.onWillRender = [&](TestRendererBase&) { DestroyGameObjectHierarchy(*bObject); };
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    CullResults results;
    Cull(camera, results);
    EXPECT_EQ(Calls(), (NameList{"visible A", "visible B", "willrender A", "invisible B"}));
    ASSERT_EQ(results.nodes.size(), 2u);
    EXPECT_EQ(results.nodes[1].worldAABB.m_Center, Vector3f(1, 0, 10));
    Scene().ApplyPendingRemovals();
    EXPECT_EQ(Scene().GetRendererCount(), 1);
    EXPECT_EQ(a.handle, 0);
}

// "OnPreCull" reaches the camera's game object before anything is culled; a camera its script disables
// there is not culled, unless the request forces it.
TEST_F(CameraCullingTest, OnPreCullComesFirstAndCanStopTheCulling)
{
    MakeRenderer("A", Vector3f(0, 0, 10));
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    AddComponentsByName(camera.GetGameObject(), "MeshRenderer", nullptr);
    auto* listener = static_cast<TestRenderer*>(camera.GetGameObject().FindComponentExactClass(ClassID::MeshRenderer));
    listener->name = "MainListener";
    {
        CullResults results;
        Cull(camera, results);
        EXPECT_EQ(Calls(), (NameList{"precull MainListener", "visible A"}));
        EXPECT_EQ(results.culled, 1);
    }
    Calls().clear();
    listener->onPreCull = [&](TestRendererBase&) { camera.SetEnabled(false); };
    {
        CullResults results;
        Cull(camera, results);
        EXPECT_EQ(Calls(), NameList{"precull MainListener"});
        EXPECT_EQ(results.culled, 0);
        EXPECT_FALSE(camera.IsCulling());
    }
    CullingRequest request;
    request.camera = &camera;
    request.flags = kCullFlagForceEvenIfCameraIsNotActive;
    CullResults results;
    CullCamera(request, results);
    EXPECT_EQ(results.culled, 1);
    EXPECT_EQ(VisibleNames(results), NameList{"A"});
}

// A renderer added while a camera culls gets no handle; the render manager's frame applies the removals
// asked for during the culling after the camera.
TEST_F(CameraCullingTest, TheRenderManagerPassReachesTheScene)
{
    TestRenderer& a = MakeRenderer("A", Vector3f(0, 0, 10));
    TestRenderer* late = nullptr;
    a.onVisible = [&](TestRendererBase&) { late = &MakeRenderer("Late", Vector3f(0, 0, 12)); };
    MakeCameraAt("Main", Vector3f(0, 0, 0));
    manager->RenderCameras();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->handle, kInvalidSceneHandle);
    EXPECT_EQ(Scene().GetRendererCount(), 1);
    late->Register();
    EXPECT_EQ(late->handle, 1);
}

class CountingTerrain : public ITerrainManager
{
public:
    void CullAllTerrains(uint32_t mask) override { masks.push_back(mask); }
    void AddDetailPatchesToCulling(DynamicArray<SceneNode, alignof(void*)>& nodes, DynamicArray<AABB>& bounds) override
    {
        SceneNode node;
        node.renderer = patch;
        nodes.push_back(node);
        bounds.push_back(AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)));
        node.renderer = patch;
        nodes.push_back(node);
        bounds.push_back(AABB(Vector3f(0, 0, -20), Vector3f(1, 1, 1)));
    }
    std::vector<uint32_t> masks;
    BaseRenderer* patch = nullptr;
};

// Terrain renderers join as list 4 and get no visibility tracking.
TEST_F(CameraCullingTest, TerrainRenderersAreListFour)
{
    TestRenderer& patch = MakeRenderer("Patch", Vector3f(0, 0, 20), Vector3f(1, 1, 1), false);
    CountingTerrain terrain;
    terrain.patch = &patch;
    SetITerrainManager(&terrain);
    Camera& camera = MakeCameraAt("Main", Vector3f(0, 0, 0));
    camera.SetCullingMask(0x7);
    CullResults results;
    Cull(camera, results);
    SetITerrainManager(nullptr);
    EXPECT_EQ(terrain.masks, std::vector<uint32_t>{0x7});
    EXPECT_EQ(results.output.visible[kTerrainRenderers].size, 1);
    EXPECT_EQ(results.output.visible[kTerrainRenderers].indices[0], 0);
    EXPECT_EQ(VisibleNames(results), NameList{"Patch"});
    EXPECT_TRUE(Calls().empty());
}
} // namespace
