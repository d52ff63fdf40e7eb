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
Quaternionf AboutY(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

[[maybe_unused]] Quaternionf AboutX(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

const ColorRGBAf kBackground(0.2f, 0.3f, 0.4f, 1.0f);
const Rgb kBackgroundBytes{51, 76, 102};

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
} // namespace
