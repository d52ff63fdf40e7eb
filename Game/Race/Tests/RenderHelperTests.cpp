// The scene render helpers without drawing: the light set-up (shadows kept or off; the ambient is checked
// where the render settings exist, with the pixels), the reflected view's camera settings and mirror direction, the probe's face masks, the height
// tint's clamped colours and sorted heights, and the gradient texture and cube map rows.

#include <cmath>
#include <vector>

#include "Game/GameTexts.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/Track/RenderHelpers.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Texture/Cubemap.h"

namespace renderhelpertest
{
namespace
{
namespace ke = kavraengine;
using ke::Color;
using ke::Vector3;
using racetest::MakeChild;
using racetest::RaisedBy;
using racetest::WrapperOf;
using vantor::ArrayOf;
using vantor::Ref;

// Helpers that work from the wrapper or the arguments alone are called directly; scripts that act
// in their frame messages are added to a native object and given a RunFrame before the native side
// is read back.
class RenderHelperTest : public servicestest::ServicesTest
{
protected:
    void TearDown() override
    {
        // The flag is static and outlives the fixture, so a value left set by one test would reach
        // the next one.
        game::ReflectedViewTexture::renderingReflection = false;
        ServicesTest::TearDown();
    }
    // The object must have been made with a native Camera component, since its managed wrapper is
    // what the helper takes.
    static ke::Camera* CameraOn(::GameObject& object)
    {
        return WrapperOf<ke::Camera>(object.QueryComponent<::Camera>());
    }
};

TEST_F(RenderHelperTest, TheLightSetUpStoresTheAmbientAsGiven)
{
    // Neither pass removes its objects, so the second runs beside the first one's lamp; each
    // set-up is tied to its own light and the two don't mix.
    for (bool keep : {true, false})
    {
        ::GameObject& lamp = MakeChild("Sun", nullptr, Vector3f(0, 0, 0), "Light");
        ::Light& native = *lamp.QueryComponent<::Light>();
        // Starting from 2 makes both outcomes visible: kept shadows stay 2, dropped ones become 0.
        native.SetShadows(2);
        ::GameObject& holder = MakeChild("Lighting", nullptr, Vector3f(0, 0, 0));
        game::SceneLightSetup* setup = AddBehaviour<game::SceneLightSetup>(holder);
        EXPECT_EQ(setup->ambientColor.r, 128.0f); // not divided by 255
        // The fields are filled after the script is added, so the light is changed in the frame
        // that follows and not while the script is being added.
        setup->light = WrapperOf<ke::Light>(&native);
        setup->keepShadows = keep;
        setup->shadowStrength = 0.25f;
        RunFrame();
        EXPECT_EQ(native.GetShadows(), keep ? 2 : 0) << keep;
        // No intensity is given here, so 0.5 has to come out of defaults. The strength of 0.25 is
        // expected in both passes, even where the shadows are switched off.
        EXPECT_FLOAT_EQ(native.GetIntensity(), 0.5f);
        EXPECT_FLOAT_EQ(native.GetShadowStrength(), 0.25f);
    }
}

TEST_F(RenderHelperTest, TheReflectedCameraTakesTheFixedAndTheCopiedSettings)
{
    ::GameObject& viewer = MakeChild("Viewer", nullptr, Vector3f(0, 0, 0), "Camera");
    ::GameObject& reflected = MakeChild("Reflected", nullptr, Vector3f(0, 0, 0), "Camera");
    Ref<ke::Camera> source = CameraOn(viewer);
    Ref<ke::Camera> destination = CameraOn(reflected);
    // Only these three settings are given to the source. They are the copied ones, with values a
    // fixed setting is unlikely to match by chance.
    source->set_orthographic(true);
    source->set_orthographicSize(7.5f);
    source->set_aspect(1.5f);
    game::ReflectedViewTexture::CopyCameraSettings(source.Get(), destination.Get());
    // The source was never given these three, so the numbers are the ones the helper writes
    // itself.
    EXPECT_FLOAT_EQ(destination->get_nearClipPlane(), 1.2f);
    EXPECT_FLOAT_EQ(destination->get_farClipPlane(), 1000.0f);
    EXPECT_FLOAT_EQ(destination->get_fieldOfView(), 70.0f);
    EXPECT_TRUE(destination->get_orthographic());
    EXPECT_FLOAT_EQ(destination->get_orthographicSize(), 7.5f);
    EXPECT_FLOAT_EQ(destination->get_aspect(), 1.5f);
    // The layer is looked up by name and must exist before it is used as a shift count. On layer
    // 4, for instance, the mask would be ~(1 << 4): every bit set but bit 4.
    const int32_t water = ke::LayerMask::NameToLayer(servicestest::S(game::texts::kReflectedViewExcludedLayer));
    ASSERT_GE(water, 0);
    EXPECT_EQ(destination->get_cullingMask(), ~(1 << water));
    // No destination: nothing.
    game::ReflectedViewTexture::CopyCameraSettings(source.Get(), nullptr);
}

TEST_F(RenderHelperTest, TheMirrorDirection)
{
    // Incoming direction, surface normal of length 1, and the expected result r = d - 2(d.n)n.
    struct Case
    {
        Vector3 d, n, r;
    };
    // Second row: d.n = -1, so r = (0, -1, 1) + 2 x (0, 1, 0) = (0, 1, 1). Last row: d.n = 0.8, so
    // z goes from -0.8 to -0.8 + 1.6 = 0.8. In the first and last rows the normal points along the
    // ray and not against it; the sign cancels out in the formula.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}},        // head-on: back toward the viewer's side
        {{0, -1, 1}, {0, 1, 0}, {0, 1, 1}},        // looking down at a floor: up and on
        {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}},         // along the surface: unchanged
        {{0.6f, 0, -0.8f}, {0, 0, -1}, {0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases)
    {
        const Vector3 r = game::ReflectedViewTexture::Mirror(c.d, c.n);
        // A tolerance is needed because 0.6 and 0.8 have no exact float value.
        EXPECT_NEAR(r.x, c.r.x, 1e-6f);
        EXPECT_NEAR(r.y, c.r.y, 1e-6f);
        EXPECT_NEAR(r.z, c.r.z, 1e-6f);
    }
}

TEST_F(RenderHelperTest, TheProbeRefreshesOneFacePerFrameInTurn)
{
    ::GameObject& holder = MakeChild("Probe", nullptr, Vector3f(0, 0, 0));
    game::CarReflectionProbe* probe = AddBehaviour<game::CarReflectionProbe>(holder);
    // Switched off so that only the direct calls below act on the probe, which has no car.
    probe->set_enabled(false);
    // 63 is 1 + 2 + 4 + 8 + 16 + 32, all six faces, whatever the frame number.
    EXPECT_EQ(probe->FaceMaskFor(7), 63);
    probe->oneFacePerFrame = true;
    // The mask is 1 << (frame % 6): frame 7 gives face 1 and so 2, frame 5 gives 32, and frame 12
    // wraps round to face 0 and so 1.
    EXPECT_EQ(probe->FaceMaskFor(7), 2);
    EXPECT_EQ(probe->FaceMaskFor(0), 1);
    EXPECT_EQ(probe->FaceMaskFor(5), 32);
    EXPECT_EQ(probe->FaceMaskFor(12), 1);
    // Without its car the probe raises in the message that needs it.
    EXPECT_EQ(RaisedBy([&] { probe->UpdateCubemap(63); }), "NullReferenceException");
}

TEST_F(RenderHelperTest, HeightTintsAreClampedAndHeightsSorted)
{
    ::GameObject& object = MakeChild("Tinted", nullptr, Vector3f(0, 0, 0), "MeshFilter", "MeshRenderer");
    Ref<ke::Mesh> mesh = vantor::New<ke::Mesh>();
    mesh->Construct();
    // Height is read along z, so y stays 0. The values lie below, inside and above the 0 to 1
    // range, and out of order so that the sorting has something to do.
    const float zs[4] = {-0.5f, 0.5f, 2.0f, 0.25f};
    Ref<ArrayOf<Vector3>> points = ArrayOf<Vector3>::New(4);
    for (int i = 0; i < 4; ++i)
        (*points)[i] = Vector3{float(i), 0.0f, zs[i]};
    mesh->set_vertices(points.Get());
    // The mesh is on the filter before the script is added, so it is there for whichever message
    // of the script looks for it.
    WrapperOf<ke::MeshFilter>(object.QueryComponent<::MeshFilter>())->set_sharedMesh(mesh.Get());
    game::VertexHeightTint* tint = AddBehaviour<game::VertexHeightTint>(object);
    RunFrame();
    // Red falls and green rises with the clamped height t: red is 255 x (1 - t), green is 255 x t.
    Ref<ArrayOf<ke::Color32>> colours = tint->colors;
    ASSERT_EQ(colours->Count(), 4);
    EXPECT_EQ((*colours)[0].r, 255); // below 0: all low
    EXPECT_EQ((*colours)[0].g, 0);
    EXPECT_EQ((*colours)[2].r, 0); // above 1: all high
    EXPECT_EQ((*colours)[2].g, 255);
    EXPECT_EQ((*colours)[1].r, 127); // halfway, truncated
    EXPECT_EQ((*colours)[1].g, 127);
    // Read back from the mesh and not from the script's own array, which shows that the colours
    // were handed over.
    Ref<ArrayOf<ke::Color32>> onMesh(static_cast<ArrayOf<ke::Color32>*>(Ref<ke::Mesh>(tint->mesh)->get_colors32()));
    ASSERT_EQ(onMesh->Count(), 4);
    // 0.25 x 255 = 63.75, cut to 63; rounding would give 64.
    EXPECT_EQ((*onMesh)[3].g, 63);

    // The list keeps the raw heights: -0.5 and 2 stay as they are, unlike in the colours, where
    // they are clamped.
    tint->CollectHeights();
    Ref<game::VertexHeightTint::HeightList> heights = tint->heights;
    ASSERT_EQ(heights->Count(), 4);
    const float sorted[4] = {-0.5f, 0.25f, 0.5f, 2.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(heights->At(i), sorted[i]) << i;
}

TEST_F(RenderHelperTest, TheGradientTextureRows)
{
    ::GameObject& holder = MakeChild("Gradient", nullptr, Vector3f(0, 0, 0));
    game::GradientTextures* gradient = AddBehaviour<game::GradientTextures>(holder);
    // Switched off so that the script's own messages do no work beside the direct call.
    gradient->set_enabled(false);
    const Color first{1, 0, 0, 1};
    const Color second{0, 0, 1, 1};
    Ref<ke::Texture2D> texture = gradient->MakeGradientTexture(4, 512, first, second);
    // The share is (y - 200) / 250 clamped to 0 to 1: row 325 gives 125 / 250 = 0.5. Rows up to
    // 200 are wholly the second colour, rows from 450 on wholly the first.
    struct Row
    {
        int y;
        float t; // the share of the first colour
    };
    for (const Row& row : {Row{0, 0.0f}, Row{200, 0.0f}, Row{201, 1.0f / 250.0f}, Row{325, 0.5f}, Row{450, 1.0f},
                           Row{451, 1.0f}, Row{511, 1.0f}})
    {
        const Color c = texture->GetPixel(2, row.y);
        // Allows one step of an 8-bit channel, plus a little for float error. Red belongs only to
        // the first colour and blue only to the second, so the two channels show the shares
        // directly.
        EXPECT_NEAR(c.r, row.t, 1.0f / 255.0f + 1e-6f) << row.y;
        EXPECT_NEAR(c.b, 1.0f - row.t, 1.0f / 255.0f + 1e-6f) << row.y;
        EXPECT_EQ(c.a, 1.0f) << row.y;
    }
    // The weight belongs to the first colour, the reverse of the usual lerp order: 0.25 gives a
    // quarter of red and three quarters of blue.
    const Color mixed = game::GradientTextures::Mix(first, second, 0.25f);
    EXPECT_FLOAT_EQ(mixed.r, 0.25f);
    EXPECT_FLOAT_EQ(mixed.b, 0.75f);
    EXPECT_EQ(mixed.a, 1.0f);
}

TEST_F(RenderHelperTest, TheGradientCubemapRowsStepBy1Over512)
{
    // White to black lets the red channel alone stand for the share of the first colour.
    const Color first{1, 1, 1, 1};
    const Color second{0, 0, 0, 1};
    Ref<ke::Cubemap> cube = game::GradientTextures::MakeGradientCubemap(1024, first, second);
    // The managed cube map is traced to its native object by instance ID, because the faces are
    // read through the native GetPixel.
    auto* native = static_cast<::Cubemap*>(::Object::LookupInstanceID(cube->GetInstanceID()));
    ASSERT_NE(native, nullptr);
    constexpr int kPositiveY = 2, kNegativeY = 3, kPositiveZ = 4;
    // The top face is the first colour and the bottom face the second; only the side faces carry
    // the gradient.
    EXPECT_NEAR(native->GetPixel(kPositiveY, 500, 500).r, 1.0f, 1e-6f);
    EXPECT_NEAR(native->GetPixel(kNegativeY, 500, 500).r, 0.0f, 1e-6f);
    // Side faces: the first colour at row 0, halfway at row 256, the second at 512; past it below (t > 1
    // drives the channel below 0, which the 8-bit face holds as 0).
    EXPECT_NEAR(native->GetPixel(kPositiveZ, 500, 2).r, 1.0f - 2.0f / 512.0f, 1.0f / 255.0f);
    EXPECT_NEAR(native->GetPixel(kPositiveZ, 500, 256).r, 0.5f, 1.0f / 255.0f);
    EXPECT_NEAR(native->GetPixel(kPositiveZ, 500, 512).r, 0.0f, 1.0f / 255.0f);
    // 1 - 900 / 512 is about -0.76, so without the floor at 0 this row would not read as black.
    EXPECT_NEAR(native->GetPixel(kPositiveZ, 500, 900).r, 0.0f, 1.0f / 255.0f);
}
} // namespace
} // namespace renderhelpertest
