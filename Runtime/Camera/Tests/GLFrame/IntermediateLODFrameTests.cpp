// Intermediate renderers and LOD groups drawn by the render manager's passes on the engine's OpenGL ES
// device and read back: a camera's own intermediate renderer appears in that camera only, a scene-wide one
// in every camera of its frame, and both are gone the frame after; an LOD group's red level 0 gives way to
// its green level 1 and then to nothing as the camera moves away.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/RenderPipelineHooks.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};

Matrix4x4f Translation(const Vector3f& t)
{
    Matrix4x4f m;
    m.SetIdentity();
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    return m;
}

class IntermediateRendererFrame : public CameraPixelTest
{
protected:
    // The player loop's step after all cameras rendered.
    static void EndOfFrame()
    {
        ASSERT_NE(GetRenderPipelineHooks().rendererSceneEndFrame, nullptr);
        GetRenderPipelineHooks().rendererSceneEndFrame();
    }
};

// Two cameras side by side at (0, 0, -3): a red quad in the left camera's own list, a green quad in the
// scene-wide list below it.
TEST_F(IntermediateRendererFrame, ACameraOnlyRendererAppearsOnlyInItsCamera)
{
    ASSERT_TRUE(IsStarted());
    Camera& left = MakeCamera("Left", Vector3f(0, 0, -3), Quaternionf::identity(), kBackground);
    left.SetNormalizedViewportRect(Rectf{0.0f, 0.0f, 0.5f, 1.0f});
    Camera& right = MakeCamera("Right", Vector3f(0, 0, -3), Quaternionf::identity(), kBackground);
    right.SetNormalizedViewportRect(Rectf{0.5f, 0.0f, 0.5f, 1.0f});
    right.SetDepth(1.0f);
    Shader* unlit = MakeShader(UnlitShaderText());
    Kavra::Material* red = MakeMaterial(unlit, ColorRGBAf(1, 0, 0, 1));
    Kavra::Material* green = MakeMaterial(unlit, ColorRGBAf(0, 1, 0, 1));
    Mesh& quad = MakeQuad(1.0f);

    AddMeshIntermediateRenderer(Translation(Vector3f(0, 0.6f, 0)), &quad, PPtr<Kavra::Material>(red), 0, false,
                                false, 0, &left);
    AddMeshIntermediateRenderer(Translation(Vector3f(0, -0.6f, 0)), &quad, PPtr<Kavra::Material>(green), 0, false,
                                false, 0, nullptr);
    RenderFrame();
    EndOfFrame();
    Image image = ReadBackBuffer();
    const int firstDraws = GetLastFrameDrawCalls();
    const Vector3f leftTop = ScreenPoint(left, Vector3f(0, 0.6f, 0));
    const Vector3f leftBottom = ScreenPoint(left, Vector3f(0, -0.6f, 0));
    const Vector3f rightTop = ScreenPoint(right, Vector3f(0, 0.6f, 0));
    const Vector3f rightBottom = ScreenPoint(right, Vector3f(0, -0.6f, 0));
    ASSERT_LT(leftTop.x, 32.0f);
    ASSERT_GT(rightTop.x, 32.0f);
    ExpectRegion(image, PixelRect{int(leftTop.x) - 2, int(leftTop.y) - 2, int(leftTop.x) + 2, int(leftTop.y) + 2},
                 kRed, 1);
    ExpectPixel(image, int(leftBottom.x), int(leftBottom.y), kGreen, 1);
    ExpectRegion(image,
                 PixelRect{int(rightTop.x) - 2, int(rightTop.y) - 2, int(rightTop.x) + 2, int(rightTop.y) + 2},
                 kBackgroundBytes, 1);
    ExpectPixel(image, int(rightBottom.x), int(rightBottom.y), kGreen, 1);
    EXPECT_EQ(left.GetIntermediateRenderers().GetNodeCount(), 0);

    // The next frame adds nothing: both lists were emptied.
    RenderFrame();
    EndOfFrame();
    image = ReadBackBuffer();
    // The viewport clears are draws of their own; the quads were three (red once, green twice).
    EXPECT_EQ(firstDraws - GetLastFrameDrawCalls(), 3);
    ExpectRegion(image, PixelRect{0, 0, 64, 64}, kBackgroundBytes, 1);
    EXPECT_EQ(GetIntermediateRendererPoolStats(0).liveBlocks, 0);
}

// Unit quads at the origin in a group of size 1 with levels down to heights 0.5 and 0.1: with fov 60 the
// group's screen height is 1 / (2 tan 30° d), level 0 up to d = 1.73, level 1 up to d = 8.66.
TEST_F(IntermediateRendererFrame, AnLODGroupChangesColourWithDistance)
{
    ASSERT_TRUE(IsStarted());
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -1.5f), Quaternionf::identity(), kBackground);
    Shader* unlit = MakeShader(UnlitShaderText());
    Mesh& quad = MakeQuad(1.0f);
    TestMeshRenderer& near =
        MakeMeshObject("Near", quad, MakeMaterial(unlit, ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0),
                       Quaternionf::identity());
    TestMeshRenderer& far =
        MakeMeshObject("Far", quad, MakeMaterial(unlit, ColorRGBAf(0, 1, 0, 1)), Vector3f(0, 0, 0),
                       Quaternionf::identity());
    GameObject* groupObject = CreateGameObjectWithHideFlags("Group", false, 0, "Transform", "LODGroup", nullptr);
    auto* group = static_cast<LODGroup*>(groupObject->FindComponentExactClass(ClassID::LODGroup));
    group->GetLODs().clear();
    const float heights[2] = {0.5f, 0.1f};
    Renderer* levels[2] = {&near, &far};
    for (int i = 0; i < 2; ++i)
    {
        LOD& lod = group->GetLODs().push_back();
        lod.screenRelativeHeight = heights[i];
        lod.renderers.push_back().renderer = PPtr<Renderer>(levels[i]);
    }
    group->SetSize(1.0f);
    groupObject->Activate();
    ASSERT_GT(group->GetLODGroupIndex(), 0);

    struct Case
    {
        float distance;
        Rgb centre;
        int draws;
    };
    const Case cases[] = {
        {1.5f, kRed, 1}, {1.6f, kRed, 1}, {1.9f, kGreen, 1}, {5.0f, kGreen, 1}, {8.5f, kGreen, 1},
        {9.0f, kBackgroundBytes, 0}, {20.0f, kBackgroundBytes, 0}, {1.5f, kRed, 1},
    };
    for (const Case& c : cases)
    {
        camera.GetGameObject().GetTransform().SetLocalPosition(Vector3f(0, 0, -c.distance));
        RenderFrame();
        const Image image = ReadBackBuffer();
        EXPECT_EQ(GetLastFrameDrawCalls(), c.draws) << c.distance;
        ExpectRegion(image, PixelRect{30, 30, 34, 34}, c.centre, 1);
        ExpectPixel(image, 1, 1, kBackgroundBytes, 1);
        if (HasFailure())
        {
            ADD_FAILURE() << "at distance " << c.distance;
            break;
        }
    }
}
} // namespace
