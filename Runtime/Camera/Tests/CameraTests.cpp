/*
 * Checks the camera component from construction to rendering readiness: defaults and correction of
 * bad values, the stored byte layout and its type tree, the reference pass, and the conversions
 * between world, screen and viewport. The tests share a fixture that gives a 200 x 100 window, so
 * a full-window camera that takes its aspect from the window has aspect 2, and most expected
 * pixels follow from that. They set values through the camera's setters, or change the window,
 * display or device state around it, and then read the derived result back. Where an input has no
 * meaningful answer, such as a singular projection, they pin the exact fallback value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"

using namespace cameratest;

namespace
{
// Wraps the base camera fixture with the field name table and a known window. The name table has
// to outlive everything the base fixture does, so it is built before the base set-up and destroyed
// after the base tear-down.
class CameraComponentTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CreateFieldNameConversionTable();
        CameraTest::SetUp();
        // Set after the base set-up because it goes through the manager. The 2:1 shape makes a
        // swap of width and height show up in the expected numbers.
        manager->SetWindowRect(Rectf{0, 0, 200, 100});
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        DestroyFieldNameConversionTable();
    }
};

// Compares component by component, so a failure names the axis. A NaN component fails too, since
// no NaN difference lies within a tolerance. The default of 1e-3 serves both world units and
// pixels.
void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Separates two sets of defaults: those the constructor gives, and the smaller set that Reset puts
// back.
TEST_F(CameraComponentTest, ConstructionSetsEveryDefaultAndResetOnlyItsSubset)
{
    Camera& camera = MakeCamera("Cam", 0, false);
    EXPECT_EQ(camera.GetClearFlags(), 1u);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().g, 77.0f / 255.0f);
    EXPECT_EQ(camera.GetNormalizedViewportRect(), (Rectf{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetEventMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetRenderingPath(), -1);
    EXPECT_TRUE(camera.GetOcclusionCulling());
    EXPECT_FLOAT_EQ(camera.GetStereoSeparation(), 0.022f);
    EXPECT_FLOAT_EQ(camera.GetStereoConvergence(), 10.0f);
    EXPECT_TRUE(camera.IsImplicitAspect());
    EXPECT_EQ(camera.GetTargetColorBufferCount(), 1);

    // Values unlike the defaults are stored first, so that a field Reset leaves alone can be told
    // from one it restores. The culling mask and the occlusion culling switch keep these values;
    // the field of view, depth, display, HDR and aspect go back.
    camera.SetCullingMask(5);
    camera.SetOcclusionCulling(false);
    camera.SetFov(20);
    camera.SetDepth(4);
    camera.SetTargetDisplay(3);
    camera.SetHDR(true);
    camera.SetAspect(7);
    camera.Reset();
    EXPECT_EQ(camera.GetCullingMask(), 5u);
    EXPECT_FALSE(camera.GetOcclusionCulling());
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera.GetDepth(), 0.0f);
    EXPECT_EQ(camera.GetTargetDisplay(), 0u);
    EXPECT_FALSE(camera.GetHDR());
    // The script's aspect of 7 is dropped for 1, not for the window's 2.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
}

// CheckConsistency brings stored values into range: the path into -1 to 2, a perspective near
// plane up to at least 0.01, and the far plane to at least 0.01 beyond the near one.
TEST_F(CameraComponentTest, CheckConsistencyClampsPathAndPlanes)
{
    Camera& camera = MakeCamera("Cam", 0, false);
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane;
        int path;
        float expectedNear, expectedFar;
        int expectedPath;
    };
    // The planes are corrected in order, because the far limit depends on the corrected near
    // plane: 0 and 0 become 0.01 and then 0.01 + 0.01 = 0.02. An orthographic camera may keep a
    // negative near plane, so -2 stays and a far plane of -5 is raised to -1.99. NaN must end at
    // the same limits, which a plain "less than" test would not achieve because comparisons with
    // NaN are false.
    const Case cases[] = {
        {false, 0.0f, 0.0f, 7, 0.01f, 0.02f, 2},   {false, -3.0f, 100.0f, -4, 0.01f, 100.0f, -1},
        {true, -2.0f, -5.0f, 1, -2.0f, -1.99f, 1}, {false, 1.0f, 1.0f, 0, 1.0f, 1.01f, 0},
        {false, NAN, NAN, 0, 0.01f, 0.02f, 0},
    };
    for (const Case& c : cases)
    {
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetRenderingPath(c.path);
        // A near plane that is about to be corrected must already make the camera invalid. Rows
        // whose near plane stays as it is pass here whatever the validity; the NaN row does count,
        // since NaN differs from any expected value.
        EXPECT_FALSE(camera.IsValidToRender() && c.expectedNear != c.nearPlane);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear) << c.nearPlane;
        EXPECT_FLOAT_EQ(camera.GetFar(), c.expectedFar) << c.farPlane;
        EXPECT_EQ(camera.GetRenderingPath(), c.expectedPath);
    }
}

// Pins the byte layout, then proves that reading is the inverse of writing. Fields are set to
// values unlike their defaults so that a skipped or swapped field changes the bytes.
TEST_F(CameraComponentTest, StoredFormRoundTripsWithItsAlignments)
{
    Camera& camera = MakeCamera("Cam", 0, false);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    camera.SetNormalizedViewportRect(Rectf{0.25f, 0.5f, 0.5f, 0.25f});
    camera.SetNear(2);
    camera.SetFar(30);
    camera.SetFov(45);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(8);
    camera.SetDepth(-2);
    camera.SetCullingMask(0x12345678u);
    camera.SetRenderingPath(2);
    camera.SetTargetDisplay(1);
    camera.SetHDR(true);
    camera.SetOcclusionCulling(false);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(camera);
    // Game object (8), enabled + padding (4), then the 17 fields with the two bool paddings: 92 bytes.
    ASSERT_EQ(bytes.size(), 104u);
    uint32_t word = 0;
    // The camera's own fields start at byte 12, after the game object reference and the padded
    // enabled flag; the clear flags come first.
    std::memcpy(&word, &bytes[12], 4);
    EXPECT_EQ(word, 2u);
    // Offset 48 is clear flags 4 + colour 16 + rectangle 16 + three floats 12. Reading the bool as
    // a whole word also proves that its padding is zero.
    std::memcpy(&word, &bytes[12 + 48], 4);
    EXPECT_EQ(word, 1u); // "orthographic" then three padding bytes
    // The padded bool, the orthographic size and the depth take 4 bytes apiece, which moves the
    // offset from 48 to 60.
    std::memcpy(&word, &bytes[12 + 60], 4);
    EXPECT_EQ(word, 0x12345678u);
    // Mask 4, path 4, texture reference 8 and display 4 lead from 60 to 80. HDR has no padding of
    // its own, so occlusion culling follows in the very next byte, and two padding bytes then
    // bring the convergence to 84.
    EXPECT_EQ(bytes[12 + 80], 1u);     // HDR
    EXPECT_EQ(bytes[12 + 81], 0u);     // occlusion culling
    std::memcpy(&word, &bytes[12 + 84], 4);
    float convergence = 0;
    std::memcpy(&convergence, &word, 4);
    EXPECT_FLOAT_EQ(convergence, 10.0f);

    Camera& copy = MakeCamera("Copy", 0, false);
    // The reader must consume exactly what was written, or whatever follows the camera in a stream
    // would be read from the wrong place. Writing the copy again compares all the fields at once,
    // including those without a check of their own.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(copy, bytes), bytes.size());
    EXPECT_EQ(objectmodeltest::WriteStoredForm(copy), bytes);
    EXPECT_EQ(copy.GetCullingMask(), 0x12345678u);
    EXPECT_EQ(copy.GetNormalizedViewportRect(), (Rectf{0.25f, 0.5f, 0.5f, 0.25f}));
    EXPECT_TRUE(copy.GetOrthographic());
    EXPECT_FALSE(copy.GetOcclusionCulling());
}

// The type tree describes the stored form, so names, order, versions and alignment flags have to
// agree with the bytes checked in the round trip.
TEST_F(CameraComponentTest, TypeTreeHasSeventeenFieldsWithTheirMetaFlags)
{
    Camera& camera = MakeCamera("Cam", 0, false);
    TypeTreeNode root;
    GenerateTypeTree(camera, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "Camera");
    EXPECT_EQ(root.m_Version, 2);
    const char* const names[] = {"m_ClearFlags", "m_BackGroundColor", "m_NormalizedViewPortRect",
                                 "near clip plane", "far clip plane", "field of view", "orthographic",
                                 "orthographic size", "m_Depth", "m_CullingMask", "m_RenderingPath",
                                 "m_TargetTexture", "m_TargetDisplay", "m_HDR", "m_OcclusionCulling",
                                 "m_StereoConvergence", "m_StereoSeparation"};
    ASSERT_EQ(root.m_Children.size(), 2u + 17u);
    auto child = root.m_Children.begin();
    // Skips the two entries that come before the camera's own fields: the game object reference
    // and the enabled flag.
    std::advance(child, 2);
    for (const char* name : names)
        EXPECT_EQ((child++)->m_Name, name);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_ClearFlags")->m_MetaFlag & 0x800u, 0x800u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "field of view")->m_MetaFlag & 0x800u, 0x800u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "near clip plane")->m_MetaFlag & 0x800u, 0u);
    // The align flag sits on the two bools that are followed by padding: "orthographic", and
    // "m_OcclusionCulling" as the second of its pair.
    EXPECT_NE(FindTypeTreeNodeByPath(root, "orthographic")->m_MetaFlag & kMetaAlignBytes, 0u);
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_OcclusionCulling")->m_MetaFlag & kMetaAlignBytes, 0u);
    const TypeTreeNode* rect = FindTypeTreeNodeByPath(root, "m_NormalizedViewPortRect");
    EXPECT_EQ(rect->m_Type, "Rectf");
    EXPECT_EQ(rect->m_Version, 2);
    const TypeTreeNode* mask = FindTypeTreeNodeByPath(root, "m_CullingMask");
    EXPECT_EQ(mask->m_Type, "BitField");
    EXPECT_EQ(mask->m_Version, 2);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_CullingMask.m_Bits")->m_MetaFlag & 0x400001u, 0x400001u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_TargetTexture")->m_Type, "PPtr<RenderTexture>");
    // Files written under the old name read "orthographic".
    const FieldNameConversionTable::FormerNames* former =
        GetFieldNameConversionTable()->Find("Camera", "orthographic");
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(former->count("is ortho graphic"), 1u);
}

// Records the instance IDs it is offered, in order, and returns them unchanged, so the pass leaves
// the camera's references as they were.
class CollectingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<int> seen;
};

TEST_F(CameraComponentTest, TheReferencePassVisitsGameObjectAndTargetTexture)
{
    Camera& camera = MakeCamera("Cam", 0, false);
    RenderTexture& texture = MakeRenderTexture(8, 8);
    camera.SetTargetTexture(&texture);
    CollectingRemap remap;
    RemapPPtrTransfer transfer(kTransferNone, true);
    transfer.SetGenerateIDFunctor(&remap);
    camera.VirtualTransferRemapPPtrs(transfer);
    // Comparing the whole list fixes the order, game object first, and also fails if a further
    // reference is visited or one is visited twice.
    EXPECT_EQ(remap.seen, (std::vector<int>{camera.GetGameObject().GetInstanceID(), texture.GetInstanceID()}));
}

// The size of the target comes from the target texture if there is one, else from a colour
// surface, else from the window. The normalized rectangle is scaled by that size and clipped to
// it.
TEST_F(CameraComponentTest, PixelRectTakesTheTargetInOrderOfPrecedence)
{
    Camera& camera = MakeCamera("Cam");
    manager->SetWindowRect(Rectf{10, 20, 1024, 768});
    camera.SetNormalizedViewportRect(Rectf{0.5f, 0.5f, 1, 1});
    // The origin is 0.5 x 1024 = 512 and 0.5 x 768 = 384. The full-size width and height would run
    // past the window, so they are cut to the 512 x 384 that remain.
    EXPECT_EQ(camera.GetPixelRect(true), (Rectf{512, 384, 512, 384}));
    // The window's origin only without zero origin.
    EXPECT_EQ(camera.GetPixelRect(false), (Rectf{522, 404, 512, 384}));
    EXPECT_EQ(GetScreenViewportRect(&camera), (Rectf{512, 384, 512, 384}));
    EXPECT_EQ(GetScreenViewportRect(nullptr), (Rectf{0, 0, 1024, 768}));
    // Negative origins are raised to the target's start.
    camera.SetNormalizedViewportRect(Rectf{-0.5f, 0, 1, 0.5f});
    // Clipping moves the left edge without keeping the width: the span from -512 to 512 becomes 0
    // to 512.
    EXPECT_EQ(camera.GetPixelRect(true), (Rectf{0, 0, 512, 384}));
    // Wholly outside: zero size, never negative.
    camera.SetNormalizedViewportRect(Rectf{2, 2, 1, 1});
    EXPECT_EQ(camera.GetPixelRect(true).width, 0.0f);
    EXPECT_EQ(camera.GetPixelRect(true).height, 0.0f);
    camera.SetNormalizedViewportRect(Rectf{0, 0, -1, 1});
    EXPECT_EQ(camera.GetPixelRect(true).width, 0.0f);

    camera.SetNormalizedViewportRect(Rectf{0, 0, 0.5f, 1});
    // A colour surface of a render texture gives the size.
    RenderSurfaceHandle surface = device.CreateRenderColorSurface(0, 300, 200, 1, 1, 2, 0, 0);
    surfaces.push_back(surface);
    camera.SetTargetBuffers(nullptr, 1, &surface, nullptr, nullptr);
    // Half of the surface's 300 pixels is 150. The window's origin of (10, 20) is not added,
    // although zero origin is off, because the target is no longer the window.
    EXPECT_EQ(camera.GetPixelRect(false), (Rectf{0, 0, 150, 200}));
    // A target texture comes first.
    RenderTexture& texture = MakeRenderTexture(64, 32);
    camera.SetTargetTexture(&texture);
    // The colour surface is still set, yet the texture's 64 x 32 decides: half its width gives a
    // square of 32 x 32, hence the aspect of 1.
    EXPECT_EQ(camera.GetPixelRect(false), (Rectf{0, 0, 32, 32}));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraComponentTest, ValidityTable)
{
    Camera& camera = MakeCamera("Cam", 0, false);
    struct Case
    {
        Rectf viewport;
        bool orthographic;
        float nearPlane, farPlane, fov, size;
        bool valid;
    };
    // The first row is valid and most others spoil one thing in it. A viewport starting at 1 or
    // ending at 0 only touches the target and leaves nothing to draw. The field of view counts for
    // perspective alone and the size for orthographic alone: an orthographic camera passes with a
    // field of view of 0 and a near plane of -1, but not with a size of 0.
    const Case cases[] = {
        {{0, 0, 1, 1}, false, 0.3f, 1000, 60, 5, true},
        {{0, 0, 0, 1}, false, 0.3f, 1000, 60, 5, false},
        {{1, 0, 1, 1}, false, 0.3f, 1000, 60, 5, false},
        {{-1, 0, 1, 1}, false, 0.3f, 1000, 60, 5, false},
        {{0, 0, 1, 1}, false, 0, 1000, 60, 5, false},
        {{0, 0, 1, 1}, false, 5, 5, 60, 5, false},
        {{0, 0, 1, 1}, false, 0.3f, 1000, 0, 5, false},
        {{0, 0, 1, 1}, true, -1, 1, 0, 5, true},
        {{0, 0, 1, 1}, true, 0, 1, 60, 0, false},
        {{0, 0, 1, 1}, false, NAN, 1000, 60, 5, false},
    };
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(camera.IsValidToRender(), c.valid)
            << c.viewport.x << " " << c.viewport.width << " " << c.nearPlane << " " << c.fov;
    }
}

TEST_F(CameraComponentTest, PerspectiveConversions)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetFov(90);
    // Window 200 x 100: aspect 2.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    struct Case
    {
        Vector3f world;
        Vector3f screen;
    };
    // At 90 degrees the half height of the view equals the distance, and the half width is twice
    // that. At distance 10 this puts 50 pixels on 10 units, so x = 10 lands at 100 + 5 x 10 = 150.
    // At distance 20 a unit is 2.5 pixels, so (-20, -10) lands at (50, 25). The third component is
    // the distance along the view, and the way back needs it.
    const Case cases[] = {
        {{0, 0, 10}, {100, 50, 10}},
        {{10, 0, 10}, {150, 50, 10}},
        {{0, 5, 10}, {100, 75, 10}},
        {{-20, -10, 20}, {50, 25, 20}},
    };
    for (const Case& c : cases)
    {
        bool visible = false;
        ExpectVectorNear(camera.WorldToScreenPoint(c.world, &visible), c.screen);
        EXPECT_TRUE(visible);
        ExpectVectorNear(camera.ScreenToWorldPoint(c.screen), c.world);
        ExpectVectorNear(camera.WorldToViewportPoint(c.world),
                         Vector3f(c.screen.x / 200.0f, c.screen.y / 100.0f, c.screen.z));
        ExpectVectorNear(
            camera.ViewportToWorldPoint(Vector3f(c.screen.x / 200.0f, c.screen.y / 100.0f, c.screen.z)),
            c.world);
    }
    // Behind the camera: negative distance. On the camera plane (w = 0): the zero vector, not visible.
    EXPECT_LT(camera.WorldToScreenPoint(Vector3f(0, 0, -10)).z, 0.0f);
    // Starts as true so that the check proves the call writes false, not that it leaves the flag
    // alone.
    bool visible = true;
    EXPECT_EQ(camera.WorldToScreenPoint(Vector3f(5, 1, 0), &visible), Vector3f(0, 0, 0));
    EXPECT_FALSE(visible);
    // Rays from the near plane, unit length.
    const Ray center = camera.ScreenPointToRay(Vector3f(100, 50, 0));
    ExpectVectorNear(center.origin, Vector3f(0, 0, 0.3f));
    ExpectVectorNear(center.direction, Vector3f(0, 0, 1));
    const Ray corner = camera.ScreenPointToRay(Vector3f(200, 100, 0));
    EXPECT_NEAR(Magnitude(corner.direction), 1.0f, 1e-5f);
    // The top right corner lies at tan 45 = 1 upwards and, with aspect 2, at 2 sideways for one
    // unit forward.
    ExpectVectorNear(corner.direction, Normalize(Vector3f(2, 1, 1)));
}

// The batch version must give exactly the single version's results, so the comparison has no
// tolerance. The points include one on the camera plane (z = 2, like the camera) and one behind
// it.
TEST_F(CameraComponentTest, BatchConversionMatchesPointByPoint)
{
    Camera& camera = MakeCamera("Cam");
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0.5f, -1, 2));
    const Vector3f points[] = {{0, 0, 10}, {3, -2, 7}, {0.5f, 0, 2}, {-4, 4, -9}};
    Vector3f out[4];
    bool visible[4] = {};
    camera.WorldToScreenPoints(points, out, 4, visible);
    for (int i = 0; i < 4; ++i)
    {
        bool single = true;
        EXPECT_EQ(out[i], camera.WorldToScreenPoint(points[i], &single)) << i;
        EXPECT_EQ(visible[i], single) << i;
    }
    EXPECT_FALSE(visible[2]); // on the camera plane
}

TEST_F(CameraComponentTest, ConversionsFollowTheTransform)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetFov(90);
    Transform& transform = camera.GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(1, 2, 3));
    // A quarter turn about y: forward is +x.
    transform.SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    // The point is 10 units from the camera along +x, which is straight ahead after the turn, so
    // it falls on the window's centre at distance 10.
    ExpectVectorNear(camera.WorldToScreenPoint(Vector3f(11, 2, 3)), Vector3f(100, 50, 10));
    ExpectVectorNear(camera.ScreenToWorldPoint(Vector3f(100, 50, 4)), Vector3f(5, 2, 3));
    ExpectVectorNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(1, 2, 3));
}

TEST_F(CameraComponentTest, OrthographicConversionsAndParallelRays)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5);
    // The orthographic size is half the view's height: 100 pixels cover 10 units, so a unit is 10
    // pixels at any distance and (4, 2) lands at (100 + 40, 50 + 20).
    ExpectVectorNear(camera.WorldToScreenPoint(Vector3f(4, 2, 7)), Vector3f(140, 70, 7));
    ExpectVectorNear(camera.ScreenToWorldPoint(Vector3f(140, 70, 7)), Vector3f(4, 2, 7));
    // Whatever the pixel, the direction is straight ahead; only the origin moves across the near
    // plane.
    for (const Vector3f& s : {Vector3f(0, 0, 0), Vector3f(200, 100, 0), Vector3f(37, 81, 0)})
    {
        const Ray ray = camera.ScreenPointToRay(s);
        ExpectVectorNear(ray.direction, Vector3f(0, 0, 1));
        EXPECT_NEAR(ray.origin.z, 0.3f, 1e-4f);
    }
}

TEST_F(CameraComponentTest, DegenerateCamerasConvertToDefinedResults)
{
    Camera& camera = MakeCamera("Cam");
    // near = far: a singular projection.
    camera.SetNear(5);
    camera.SetFar(5);
    // A singular matrix has no inverse, so the conversion answers with the zero vector, and the
    // ray falls back to the forward direction, which keeps it at unit length.
    EXPECT_EQ(camera.ScreenToWorldPoint(Vector3f(10, 10, 3)), Vector3f(0, 0, 0));
    const Ray ray = camera.ScreenPointToRay(Vector3f(10, 10, 0));
    EXPECT_EQ(ray.direction, Vector3f(0, 0, 1));
    // A zero-size viewport.
    camera.SetNear(0.3f);
    camera.SetFar(100);
    camera.SetNormalizedViewportRect(Rectf{0, 0, 0, 0});
    EXPECT_EQ(camera.ScreenToWorldPoint(Vector3f(10, 10, 3)), Vector3f(0, 0, 0));
    const Vector3f viewport = camera.ScreenToViewportPoint(Vector3f(10, 10, 3));
    // Dividing by a width and height of 0 is avoided: x and y become 0 while the distance passes
    // through.
    EXPECT_EQ(viewport, Vector3f(0, 0, 3));
    EXPECT_FALSE(std::isnan(camera.GetFarPlaneWidth()));
}

TEST_F(CameraComponentTest, ViewportToCameraPointAndFarPlaneWidth)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetFov(90);
    camera.SetAspect(1);
    camera.SetFar(100);
    const Vector3f center = camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 10));
    EXPECT_NEAR(center.x, 0.0f, 1e-5f);
    EXPECT_NEAR(center.y, 0.0f, 1e-5f);
    EXPECT_EQ(center.z, 10.0f);
    // At the far plane a 90 degree view of aspect 1 is 200 wide... of aspect 2 (window 200 x 100) 400.
    camera.ResetAspect();
    EXPECT_NEAR(camera.GetFarPlaneWidth(), 400.0f, 0.05f);
}

// The projection is rebuilt from the fields when it is next read, until a script sets its own;
// that one then stands until it is reset.
TEST_F(CameraComponentTest, MatricesAreLazyAndScriptMatricesStay)
{
    Camera& camera = MakeCamera("Cam");
    Matrix4x4f expected;
    expected.SetPerspective(60, 2, 0.3f, 1000);
    EXPECT_TRUE(MatricesAlmostEqual(camera.GetProjectionMatrix(), expected));
    camera.SetFov(30);
    expected.SetPerspective(30, 2, 0.3f, 1000);
    EXPECT_TRUE(MatricesAlmostEqual(camera.GetProjectionMatrix(), expected));
    // A transform change reaches the view matrix through the engine message.
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, 5));
    // The sign is positive because view space looks along -z: the world's offset of -5 is
    // mirrored.
    EXPECT_NEAR(camera.GetWorldToCameraMatrix()(2, 3), 5.0f, 1e-5f);

    // A custom projection without oblique terms is also the non-oblique one; with them it is not.
    Matrix4x4f custom;
    custom.SetOrtho(-1, 1, -1, 1, 1, 10);
    camera.SetProjectionMatrix(custom);
    EXPECT_FALSE(camera.IsImplicitProjection());
    EXPECT_TRUE(MatricesAlmostEqual(camera.GetNonObliqueProjection(), custom));
    camera.SetFov(80); // ignored while a script's projection stands
    EXPECT_TRUE(MatricesAlmostEqual(camera.GetProjectionMatrix(), custom));
    Matrix4x4f oblique = custom;
    // A term in the depth row's x column tilts the clip planes. The non-oblique projection drops
    // it again, which is why the result must equal the untilted matrix.
    oblique(2, 0) = 0.5f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_TRUE(MatricesAlmostEqual(camera.GetNonObliqueProjection(), custom));
    Matrix4x4f clip;
    MultiplyMatrices4x4(oblique, camera.GetWorldToCameraMatrix(), clip);
    EXPECT_TRUE(MatricesAlmostEqual(camera.GetWorldToClipMatrix(), clip));
    // A custom projection reports its own planes.
    Matrix4x4f perspective;
    perspective.SetPerspective(50, 1, 2, 40);
    camera.SetProjectionMatrix(perspective);
    // The planes are recovered from the matrix itself, since the camera's own fields still hold
    // other values; after the reset the field's 0.3 counts again.
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-3f);
    EXPECT_NEAR(camera.GetProjectionFar(), 40.0f, 1e-2f);
    camera.ResetProjectionMatrix();
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 0.3f);
}

TEST_F(CameraComponentTest, ACameraOnAMissingDisplaySwitchesItselfOff)
{
    Camera& camera = MakeCamera("Cam", 0, false);
    camera.SetTargetDisplay(1);
    // Activating the object is what makes the camera look for its display. Index 1 does not exist
    // yet, so the camera clears its own enabled flag and never joins the on-screen list.
    camera.GetGameObject().Activate();
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_TRUE(manager->GetOnscreenCameras().empty());
    shell.displayCount = 2;
    camera.SetEnabled(true);
    EXPECT_TRUE(camera.GetEnabled());
    EXPECT_EQ(manager->GetOnscreenCameras().size(), 1u);
    // Without a shell the main display is the only one.
    SetShellServices(nullptr);
    // Switched off first so that the next call is a real change of state and the display is looked
    // up again.
    camera.SetEnabled(false);
    camera.SetEnabled(true);
    EXPECT_FALSE(camera.GetEnabled());
    // The fixture's shell goes back in place, because the services pointer is global and outlasts
    // this test.
    SetShellServices(&shell);
}

TEST_F(CameraComponentTest, AScriptAspectSurvivesAWindowResize)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetAspect(1.5f);
    manager->SetWindowRect(Rectf{0, 0, 400, 100});
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.5f);
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(camera.GetAspect(), 4.0f);
    // A window of height 0 has no ratio; the aspect becomes 1 instead of a division by zero.
    manager->SetWindowRect(Rectf{0, 0, 300, 0});
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraComponentTest, LoadingWithHDRWarnsWhenTheDeviceCannotRenderIt)
{
    Camera& camera = MakeCamera("Cam", 0, false);
    camera.SetHDR(true);
    {
        // The capture lives in its own block so that it ends before the second one starts, and the
        // two counts stay apart.
        ScopedLogCapture log;
        camera.OnAfterLoad(1);
        ASSERT_EQ(log.Count(), 1u) << log.All();
        EXPECT_EQ(log.Texts()[0].substr(0, 51), "HDR RenderTexture format is not supported on this p");
    }
    // Support is looked up under the device's default HDR format, so this one entry is enough to
    // make the same load silent.
    GetGraphicsCaps().supportsRenderTextureFormat[device.GetDefaultHDRRTFormat()] = true;
    ScopedLogCapture log;
    camera.OnAfterLoad(1);
    EXPECT_EQ(log.Count(), 0u) << log.All();
}
} // namespace
