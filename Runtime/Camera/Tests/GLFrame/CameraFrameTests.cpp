// Camera frames drawn by the render manager's passes on the engine's OpenGL ES device and read back: the
// first lit cube, the camera clears, the six-sided skybox and the render into a cube map. The same
// program source runs on the ES 3.0 device and, as a second program, on the ES 2.0 device.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
class CameraFrame : public CameraPixelTest
{
protected:
    // The scene of the first frame: the lit cube turned 45 degrees, seen from (0, 0, -5).
    struct CubeScene
    {
        Camera* camera;
        TestMeshRenderer* cube;
        std::vector<Vector3f> corners;
    };
    CubeScene MakeCubeScene()
    {
        CubeScene scene;
        scene.camera = &MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
        GetSettings().SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        Shader* lit = MakeShader(LitAlwaysShaderText());
        Kavra::Material* material = MakeMaterial(lit, ColorRGBAf(1, 1, 1, 1));
        material->SetColor(ShaderPropertyName::Init("_TestLightDir"), ColorRGBAf(-0.70710678f, 0, -0.70710678f, 0));
        material->SetColor(ShaderPropertyName::Init("_TestLightColor"), ColorRGBAf(0.6f, 0.6f, 0.6f, 1));
        scene.cube = &MakeMeshObject("Cube", MakeCube(2.0f), material, Vector3f(0, 0, 0), AboutY(45.0f));
        const Quaternionf q = AboutY(45.0f);
        const float c = std::cos(3.14159265f / 4.0f), s = std::sin(3.14159265f / 4.0f);
        (void)q;
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f})
                    scene.corners.push_back(Vector3f(x * c + z * s, y, -x * s + z * c));
        return scene;
    }
    // The centre of the cube's face of local normal (nx, 0, nz) on the screen.
    static Vector3f FaceCentre(const Camera& camera, float nx, float nz)
    {
        const float c = std::cos(3.14159265f / 4.0f), s = std::sin(3.14159265f / 4.0f);
        return ScreenPoint(camera, Vector3f(nx * c + nz * s, 0, -nx * s + nz * c));
    }
};

TEST_F(CameraFrame, TheTurnedLitCubeShowsTwoFacesOverTheClearColour)
{
    ASSERT_TRUE(IsStarted());
    CubeScene scene = MakeCubeScene();
    RenderFrame();
    const Image image = ReadBackBuffer();
    EXPECT_EQ(GetLastFrameDrawCalls(), 1);

    const PixelRect covered = ProjectedRect(*scene.camera, scene.corners);
    ExpectCoverage(image, covered, kBackgroundBytes, 1, 1);
    ExpectOutside(image, covered, 1, kBackgroundBytes, 1);
    // The left face (normal towards the light) 0.2 + 0.6, the right face ambient only.
    const Vector3f left = FaceCentre(*scene.camera, 0, -1);
    const Vector3f right = FaceCentre(*scene.camera, 1, 0);
    ExpectPixel(image, int(left.x), int(left.y), Rgb{204, 204, 204}, 3);
    ExpectPixel(image, int(right.x), int(right.y), Rgb{51, 51, 51}, 3);
    ExpectRegion(image, PixelRect{int(left.x) - 2, int(left.y) - 2, int(left.x) + 2, int(left.y) + 2},
                 Rgb{204, 204, 204}, 3);
    ExpectRegion(image, PixelRect{int(right.x) - 2, int(right.y) - 2, int(right.x) + 2, int(right.y) + 2},
                 Rgb{51, 51, 51}, 3);
}

TEST_F(CameraFrame, AnOffscreenCameraDrawsTheSameIntoARenderTexture)
{
    ASSERT_TRUE(IsStarted());
    CubeScene scene = MakeCubeScene();
    RenderTexture& target = MakeRenderTexture(64);
    scene.camera->SetTargetTexture(&target);
    RenderFrame();
    const Image image = ReadRenderTexture(target);
    const PixelRect covered = ProjectedRect(*scene.camera, scene.corners);
    ExpectCoverage(image, covered, kBackgroundBytes, 1, 1);
    ExpectOutside(image, covered, 1, kBackgroundBytes, 1);
    const Vector3f left = FaceCentre(*scene.camera, 0, -1);
    const Vector3f right = FaceCentre(*scene.camera, 1, 0);
    ExpectPixel(image, int(left.x), int(left.y), Rgb{204, 204, 204}, 3);
    ExpectPixel(image, int(right.x), int(right.y), Rgb{51, 51, 51}, 3);
}

// Leaving a render texture for the back buffer binds the framebuffer the back-buffer records were given,
// not a new one made from the records (which have no storage of their own here).
TEST_F(CameraFrame, LeavingARenderTextureDrawsIntoTheBackBufferAgain)
{
    ASSERT_TRUE(IsStarted());
    RenderTexture& target = MakeRenderTexture(16);
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(RenderTexture::SetActive(&target));
        device->Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        ASSERT_TRUE(RenderTexture::SetActive(nullptr));
        device->Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), EglTestContext::Get().GetLayerFramebuffer()) << "round " << round;
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << "round " << round;
        ExpectRegion(ReadBackBuffer(), PixelRect{0, 0, 64, 64}, Rgb{255, 0, 0}, 0);
        ExpectRegion(ReadRenderTexture(target), PixelRect{0, 0, 16, 16}, Rgb{0, 255, 0}, 0);
    }
}

TEST_F(CameraFrame, ACubeOutsideTheCullingMaskLeavesOnlyTheClearColour)
{
    ASSERT_TRUE(IsStarted());
    CubeScene scene = MakeCubeScene();
    scene.cube->GetGameObject().SetLayer(8);
    scene.camera->SetCullingMask(~(1u << 8));
    RenderFrame();
    const Image image = ReadBackBuffer();
    ExpectRegion(image, PixelRect{0, 0, 64, 64}, kBackgroundBytes, 1);
    EXPECT_EQ(GetLastFrameDrawCalls(), 0);
}

// Clear flags 3 clear depth only, 4 nothing: a second camera with a far green quad over a first camera's
// near white quad. Its background colour never shows.
TEST_F(CameraFrame, DepthOnlyAndNothingClearFlagsKeepTheColour)
{
    ASSERT_TRUE(IsStarted());
    struct Case
    {
        uint32_t flags;
        Rgb centre;
    };
    for (const Case c : {Case{kCameraClearDepthOnly, Rgb{0, 255, 0}}, Case{kCameraClearNothing, Rgb{255, 255, 255}}})
    {
        SCOPED_TRACE(c.flags);
        Camera& first = MakeCamera("First", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
        first.SetCullingMask(1u << 1);
        Camera& second =
            MakeCamera("Second", Vector3f(0, 0, -5), Quaternionf::identity(), ColorRGBAf(0, 0, 1, 1), c.flags);
        second.SetDepth(1.0f);
        second.SetCullingMask(1u << 2);
        Shader* unlit = MakeShader(UnlitShaderText());
        TestMeshRenderer& nearQuad =
            MakeMeshObject("Near", MakeQuad(1.0f), MakeMaterial(unlit, ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 0),
                           Quaternionf::identity());
        nearQuad.GetGameObject().SetLayer(1);
        TestMeshRenderer& farQuad =
            MakeMeshObject("Far", MakeQuad(3.0f), MakeMaterial(unlit, ColorRGBAf(0, 1, 0, 1)), Vector3f(0, 0, 2),
                           Quaternionf::identity());
        farQuad.GetGameObject().SetLayer(2);
        RenderFrame();
        const Image image = ReadBackBuffer();
        ExpectPixel(image, 32, 32, c.centre, 1);
        ExpectPixel(image, 2, 2, kBackgroundBytes, 1);
        // The far quad beside the near one: green either way.
        const Vector3f side = ScreenPoint(first, Vector3f(1.2f, 0, 2));
        ExpectPixel(image, int(side.x), int(side.y), Rgb{0, 255, 0}, 1);
        for (Object* object : {static_cast<Object*>(&first.GetGameObject()), static_cast<Object*>(&second.GetGameObject()),
                               static_cast<Object*>(&nearQuad.GetGameObject()), static_cast<Object*>(&farQuad.GetGameObject())})
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    }
}

// A camera over the middle of the screen changes only its 32 x 32 pixels (the viewport clear of the
// clear shader).
TEST_F(CameraFrame, AViewportClearChangesOnlyTheInnerPixels)
{
    ASSERT_TRUE(IsStarted());
    MakeCamera("Full", Vector3f(0, 0, -5), Quaternionf::identity(), ColorRGBAf(1, 0, 0, 1));
    Camera& inner = MakeCamera("Inner", Vector3f(0, 0, -5), Quaternionf::identity(), ColorRGBAf(0, 0, 1, 1));
    inner.SetDepth(1.0f);
    inner.SetNormalizedViewportRect(Rectf{0.25f, 0.25f, 0.5f, 0.5f});
    RenderFrame();
    const Image image = ReadBackBuffer();
    ExpectRegion(image, PixelRect{18, 18, 46, 46}, Rgb{0, 0, 255}, 1);
    ExpectOutside(image, PixelRect{16, 16, 48, 48}, 2, Rgb{255, 0, 0}, 1);
}

// The six-sided sky seen along +Z, +X and +Y shows the face of that direction; an opaque quad in front
// keeps its colour.
TEST_F(CameraFrame, TheSixSidedSkyShowsTheFaceAheadBehindOpaqueObjects)
{
    ASSERT_TRUE(IsStarted());
    Kavra::Material* sky = MakeMaterial(MakeShader(Skybox6ShaderText()));
    GetSettings().SetSkyboxMaterial(sky);
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), kBackground, kCameraClearSkybox);
    struct Case
    {
        Quaternionf rotation;
        int face;
    };
    for (const Case c : {Case{Quaternionf::identity(), 0}, Case{AboutY(90.0f), 2}, Case{AboutX(-90.0f), 4}})
    {
        SCOPED_TRACE(c.face);
        camera.GetGameObject().GetTransform().SetLocalRotation(c.rotation);
        RenderFrame();
        const Image image = ReadBackBuffer();
        const uint8_t* colour = kSkyboxFaceColors[c.face];
        ExpectRegion(image, PixelRect{2, 2, 62, 62}, Rgb{colour[0], colour[1], colour[2]}, 1);
    }
    camera.GetGameObject().GetTransform().SetLocalRotation(Quaternionf::identity());
    MakeMeshObject("Quad", MakeQuad(1.0f), MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 1, 1, 1)),
                   Vector3f(0, 0, 3), Quaternionf::identity());
    RenderFrame();
    const Image image = ReadBackBuffer();
    ExpectPixel(image, 32, 32, Rgb{255, 255, 255}, 1);
    ExpectPixel(image, 4, 4, Rgb{255, 0, 0}, 1);
}

// Each face of a 16 x 16 cube render texture shows the sky of its direction; mask 0 draws nothing.
TEST_F(CameraFrame, RenderToCubemapDrawsEachFaceItsSky)
{
    ASSERT_TRUE(IsStarted());
    Kavra::Material* sky = MakeMaterial(MakeShader(Skybox6ShaderText()));
    GetSettings().SetSkyboxMaterial(sky);
    Camera& camera = MakeCamera("Probe", Vector3f(0, 0, 0), Quaternionf::identity(), kBackground, kCameraClearSkybox);
    camera.SetEnabled(false);
    RenderTexture& cube = MakeRenderTexture(16, true);
    // Face order +X, -X, +Y, -Y, +Z, -Z; the sky's faces are +Z, -Z, +X, -X, +Y, -Y.
    const int skyFace[6] = {2, 3, 4, 5, 0, 1};
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&cube, 0, face, 0);
        device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }
    RenderTexture::SetActive(nullptr);
    device->BeginFrame();
    EXPECT_TRUE(camera.RenderToCubemap(&cube, 0));
    device->EndFrame();
    for (int face = 0; face < 6; ++face)
        ExpectRegion(ReadRenderTexture(cube, face), PixelRect{0, 0, 16, 16}, Rgb{0, 0, 0}, 0);

    device->BeginFrame();
    EXPECT_TRUE(camera.RenderToCubemap(&cube, 63));
    device->EndFrame();
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        const uint8_t* colour = kSkyboxFaceColors[skyFace[face]];
        ExpectRegion(ReadRenderTexture(cube, face), PixelRect{2, 2, 14, 14}, Rgb{colour[0], colour[1], colour[2]}, 1);
    }
    // The camera's own settings are back.
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_TRUE(camera.IsImplicitWorldToCamera());
}
} // namespace
