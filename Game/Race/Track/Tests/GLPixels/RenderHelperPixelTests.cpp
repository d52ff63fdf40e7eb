// The scene render helpers drawn on the 64 x 64 target: the car's reflection probe renders a box of six
// coloured walls around the car into its cube (one face per frame when asked: frame 7 refreshes face 1
// only) and hands the cube to the paint material; the reflected view renders what lies behind the viewer
// into its texture and makes it the surface's main texture; the light set-up's ambient reaches the render
// settings unchanged.

#include <string>

#include "Game/GameTexts.h"
#include "Game/Race/Track/RenderHelpers.h"
#include "Game/Race/Track/Tests/GLPixels/TrackPixelTest.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"

namespace renderhelperpixeltest
{
namespace
{
namespace ke = kavraengine;
using trackpixeltest::Wrapper;
using vantor::Ref;

// The walls around the probe, in cube face order +X, -X, +Y, -Y, +Z, -Z.
const pixeltest::Rgb kWallColours[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};

class RenderHelperPixels : public trackpixeltest::TrackPixelTest
{
protected:
    // The unlit fixture shader with the main texture and reflection cube properties the helpers set.
    Shader* SurfaceShader()
    {
        std::string text = pixeltest::UnlitShaderText();
        const std::string colour = "_Color (\"Color\", Color) = (1,1,1,1)";
        const size_t at = text.find(colour);
        EXPECT_NE(at, std::string::npos);
        text.insert(at + colour.size(), " _MainTex (\"Base\", 2D) = \"white\" {} _Cube (\"Reflection\", CUBE) = \"\" {}");
        text.replace(text.find("Test/Unlit"), 10, "Test/UnlitSurface");
        return MakeShader(text);
    }
    // A frame's worth of drawing outside the render manager's passes: the scene's renderers brought up
    // to date inside the device's frame.
    template <class F> void InFrame(F&& draw)
    {
        device->BeginFrame();
        GetRenderManager()->UpdateAllRenderers();
        draw();
        device->EndFrame();
    }
    Kavra::Material* Wall(int face, const pixeltest::Rgb& colour)
    {
        const Vector3f centre(0, 1, 0);
        static const Vector3f kOffsets[6] = {{6, 0, 0}, {-6, 0, 0}, {0, 6, 0}, {0, -6, 0}, {0, 0, 6}, {0, 0, -6}};
        const Quaternionf turn = face < 2 ? pixeltest::AboutY(90.0f) : face < 4 ? pixeltest::AboutX(90.0f)
                                                                               : Quaternionf::identity();
        Kavra::Material* material =
            MakeMaterial(unlit, ColorRGBAf(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1));
        MakeMeshObject(("Wall" + std::to_string(face)).c_str(), MakeQuad(20.0f), material, centre + kOffsets[face],
                       turn);
        return material;
    }
    ::RenderTexture& Native(ke::RenderTexture* texture)
    {
        return *static_cast<::RenderTexture*>(::Object::LookupInstanceID(texture->GetInstanceID()));
    }
};

TEST_F(RenderHelperPixels, TheProbeSeesTheWallsAroundTheCar)
{
    ASSERT_TRUE(IsStarted());
    Kavra::Material* walls[6];
    for (int face = 0; face < 6; ++face)
        walls[face] = Wall(face, kWallColours[face]);
    // The car: its root with the controller, the body paint part (a small cube) below it.
    ::GameObject& carRoot = uikittest::MakeObject("Car");
    Kavra::Material* paint = MakeMaterial(SurfaceShader(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    pixeltest::TestMeshRenderer& body =
        MakeMeshObject(game::texts::kCarBodyName, MakeCube(0.5f), paint, Vector3f(0, 0, 0), Quaternionf::identity());
    body.GetGameObject().GetTransform().SetParent(&carRoot.GetTransform());
    {
        ScopedLogCapture quiet; // the bare car's own start-up reports what it lacks
        uikittest::AddKit<game::CarController>(carRoot);
    }
    game::CarReflectionProbe* probe = uikittest::AddKit<game::CarReflectionProbe>(carRoot);
    probe->cubemapSize = 32;
    InFrame([&] { uikittest::Send(probe, "Start"); });

    // The hidden camera's settings.
    Ref<ke::Camera> lens = probe->captureCamera;
    ASSERT_TRUE(lens);
    EXPECT_FALSE(lens->get_enabled());
    EXPECT_FLOAT_EQ(lens->get_nearClipPlane(), 0.9f);
    EXPECT_FLOAT_EQ(lens->get_farClipPlane(), 250.0f);
    EXPECT_EQ(lens->get_clearFlags(), ke::CameraClearFlags::SolidColor);
    EXPECT_EQ(Ref<ke::GameObject>(probe->cameraObject)->get_hideFlags(), game::kHiddenHelperFlags);
    EXPECT_EQ(lens->get_cullingMask() & 1, 1); // the default layer
    EXPECT_NEAR(Ref<ke::Transform>(lens->GetTransform())->get_position().y, 1.0f, 1e-5f);
    Ref<ke::RenderTexture> cube = probe->cubemap;
    ASSERT_TRUE(cube);
    EXPECT_EQ(Wrapper<ke::Material>(*paint)->GetTexture(vantor::StringNew(game::texts::kReflectionCubeProperty)),
              cube.Get());

    for (int face = 0; face < 6; ++face)
    {
        const pixeltest::Image image = ReadRenderTexture(Native(cube.Get()), face);
        // Straight down the car's own body fills the middle of the -Y face; the floor wall shows at its
        // corners.
        if (face == 3)
        {
            ExpectPixel(image, 16, 16, pixeltest::Rgb{128, 128, 128}, 2);
            ExpectPixel(image, 1, 1, kWallColours[face], 2);
        }
        else
            ExpectPixel(image, 16, 16, kWallColours[face], 2);
    }

    // One face per frame: frame 7 refreshes face 1 (-X) only.
    probe->oneFacePerFrame = true;
    for (int face : {0, 1})
        Wrapper<ke::Material>(*walls[face])->SetColor(vantor::StringNew("_Color"), ke::Color{1, 1, 1, 1});
    ASSERT_EQ(probe->FaceMaskFor(7), 2);
    InFrame([&] { probe->UpdateCubemap(probe->FaceMaskFor(7)); });
    ExpectPixel(ReadRenderTexture(Native(cube.Get()), 1), 16, 16, pixeltest::Rgb{255, 255, 255}, 2);
    ExpectPixel(ReadRenderTexture(Native(cube.Get()), 0), 16, 16, kWallColours[0], 2);

    // Disabled: camera and cube go at once; the next update makes new ones.
    probe->set_enabled(false);
    EXPECT_FALSE(probe->captureCamera);
    EXPECT_FALSE(probe->cubemap);
}

TEST_F(RenderHelperPixels, TheReflectedViewShowsWhatLiesBehindTheViewer)
{
    ASSERT_TRUE(IsStarted());
    // The viewer at the origin looking along +z at the surface 5 m ahead; behind the viewer a green wall,
    // ahead beyond the surface a red one.
    MakeCamera("Viewer", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1));
    Kavra::Material* surfaceMaterial = MakeMaterial(SurfaceShader(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    pixeltest::TestMeshRenderer& surface =
        MakeMeshObject("Mirror", MakeQuad(4.0f), surfaceMaterial, Vector3f(0, 0, 5), Quaternionf::identity());
    MakeMeshObject("Behind", MakeQuad(200.0f), MakeMaterial(unlit, ColorRGBAf(0, 1, 0, 1)), Vector3f(0, 0, -30),
                   Quaternionf::identity());
    MakeMeshObject("Ahead", MakeQuad(200.0f), MakeMaterial(unlit, ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 40),
                   Quaternionf::identity());
    game::ReflectedViewTexture* view = uikittest::AddKit<game::ReflectedViewTexture>(surface.GetGameObject());
    RenderFrame();

    Ref<ke::RenderTexture> texture = view->texture;
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->get_width(), 64);
    EXPECT_EQ(Wrapper<ke::Material>(*surfaceMaterial)->GetMainTexture(), texture.Get());
    const pixeltest::Image reflected = ReadRenderTexture(Native(texture.Get()));
    ExpectPixel(reflected, 32, 32, pixeltest::Rgb{0, 255, 0}, 2);
    Ref<ke::Camera> lens = view->reflectionCamera;
    ASSERT_TRUE(lens);
    EXPECT_FALSE(lens->get_enabled());
    EXPECT_FLOAT_EQ(lens->get_fieldOfView(), 70.0f);
    EXPECT_EQ(Ref<ke::GameObject>(lens->GetGameObject())->GetComponent<ke::FlareLayer>() != nullptr, true);

    view->set_enabled(false);
    EXPECT_FALSE(view->texture);
    EXPECT_FALSE(view->reflectionCamera);
}

TEST_F(RenderHelperPixels, BadSetUpsDrawNothingAndKeepRunning)
{
    ASSERT_TRUE(IsStarted());
    MakeCamera("Viewer", Vector3f(0, 0, 0), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1));
    // A surface whose renderer has no material: the reflected view does nothing.
    pixeltest::TestMeshRenderer& bare =
        MakeMeshObject("Bare", MakeQuad(4.0f), nullptr, Vector3f(0, 0, 5), Quaternionf::identity());
    game::ReflectedViewTexture* view = uikittest::AddKit<game::ReflectedViewTexture>(bare.GetGameObject());
    // A probe whose cube has no size: nothing is made or rendered, and that is reported once.
    ::GameObject& carRoot = uikittest::MakeObject("Car");
    Kavra::Material* paint = MakeMaterial(SurfaceShader(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    MakeMeshObject(game::texts::kCarBodyName, MakeCube(0.5f), paint, Vector3f(0, 0, 0), Quaternionf::identity())
        .GetGameObject()
        .GetTransform()
        .SetParent(&carRoot.GetTransform());
    ScopedLogCapture log;
    uikittest::AddKit<game::CarController>(carRoot);
    game::CarReflectionProbe* probe = uikittest::AddKit<game::CarReflectionProbe>(carRoot);
    probe->cubemapSize = 0;
    InFrame([&] { uikittest::Send(probe, "Start"); });
    InFrame([&] { probe->UpdateCubemap(63); });
    EXPECT_FALSE(probe->cubemap);
    const std::string all = log.All();
    const size_t first = all.find(game::texts::kReflectionProbeSizeLog);
    EXPECT_NE(first, std::string::npos) << all;
    EXPECT_EQ(all.find(game::texts::kReflectionProbeSizeLog, first + 1), std::string::npos);
    RenderFrame();
    EXPECT_FALSE(view->texture);
    EXPECT_FALSE(view->reflectionCamera);
    ExpectPixel(ReadBackBuffer(), 32, 32, pixeltest::Rgb{0, 0, 0}, 1);
    // A probe without the body paint part: nothing at all.
    ::GameObject& plain = uikittest::MakeObject("Plain");
    uikittest::AddKit<game::CarController>(plain);
    game::CarReflectionProbe* idle = uikittest::AddKit<game::CarReflectionProbe>(plain);
    InFrame([&] { uikittest::Send(idle, "Start"); });
    EXPECT_FALSE(idle->captureCamera);
    EXPECT_FALSE(idle->cubemap);
}

TEST_F(RenderHelperPixels, TheAmbientReachesTheRenderSettingsUnchanged)
{
    ASSERT_TRUE(IsStarted());
    ::GameObject& lamp = uikittest::MakeObject("Sun");
    AddComponent(lamp, ClassID::Light, nullptr, nullptr);
    ::GameObject& holder = uikittest::MakeObject("Lighting");
    game::SceneLightSetup* setup = uikittest::AddKit<game::SceneLightSetup>(holder);
    setup->light = Wrapper<ke::Light>(*lamp.QueryComponent<::Light>());
    uikittest::Send(setup, "Start");
    EXPECT_EQ(GetSettings().GetAmbientLight().r, 128.0f);
    EXPECT_EQ(GetSettings().GetAmbientLight().b, 128.0f);
    EXPECT_EQ(GetSettings().GetAmbientLight().a, 1.0f);
}
} // namespace
} // namespace renderhelperpixeltest
