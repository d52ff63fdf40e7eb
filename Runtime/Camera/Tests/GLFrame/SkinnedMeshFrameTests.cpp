// A skinned strip drawn by the render loop on the engine's OpenGL ES devices and read back: two segments,
// the second bent by 90 degrees with its bone, cover the area the bones predict; on the ES 3.0 device the
// transform-feedback skin gives the pixels of the CPU skin, and the device counts what it skinned. The
// ES 2.0 device has no GPU skinning and runs the CPU path.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
const Rgb kWhite{255, 255, 255};
constexpr float kHalfWidth = 0.15f;

class SkinnedMeshFrame : public CameraPixelTest
{
protected:
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        settings = static_cast<PlayerSettings*>(
            Object::CreateByClassID(ClassID::PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(settings, nullptr);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    }
    void TearDown() override
    {
        std::vector<Object*> renderers;
        Object::FindAllDerivedObjects(ClassID::SkinnedMeshRenderer, &renderers, false);
        for (Object* renderer : renderers)
            DestroySingleObject(renderer);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        if (settings != nullptr)
            DestroySingleObject(settings);
        CameraPixelTest::TearDown();
    }

    // Two quads along x: [0, 1] on bone 0 (at the origin), [1, 2] on bone 1 (at (1, 0, 0)); positions and
    // normals only, so stream 0 is what the GPU skin reads and writes.
    Mesh& MakeStrip()
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const float h = kHalfWidth;
        const Vector3f positions[8] = {{0, -h, 0}, {1, -h, 0}, {1, h, 0}, {0, h, 0},
                                       {1, -h, 0}, {2, -h, 0}, {2, h, 0}, {1, h, 0}};
        Vector3f normals[8];
        for (Vector3f& n : normals)
            n = Vector3f(0, 0, -1);
        mesh->SetVertices(positions, 8);
        mesh->SetNormals(normals, 8);
        BoneInfluence skin[8];
        for (int v = 0; v < 8; ++v)
        {
            skin[v].weight[0] = 1.0f;
            skin[v].boneIndex[0] = v < 4 ? 0 : 1;
        }
        mesh->SetBoneWeights(skin, 8);
        Matrix4x4f bindPoses[2];
        bindPoses[0].SetIdentity();
        bindPoses[1].SetTranslate(Vector3f(-1, 0, 0));
        mesh->SetBindposes(bindPoses, 2);
        mesh->SetSubMeshCount(1, false);
        const uint32_t triangles[12] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
        mesh->SetTriangles(triangles, 12, 0);
        mesh->RecalculateBounds();
        return *mesh;
    }

    SkinnedMeshRenderer& MakeStripRenderer(Mesh& mesh, Kavra::Material* material)
    {
        GameObject* bone0 = CreateGameObjectWithHideFlags("Bone0", false, 0, "Transform", nullptr);
        GameObject* bone1 = CreateGameObjectWithHideFlags("Bone1", false, 0, "Transform", nullptr);
        bone0->Activate();
        bone1->Activate();
        bone1->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
        // Bent by 90 degrees about z: the second quad points up from (1, 0).
        const float s = std::sin(3.14159265f / 4.0f);
        bone1->GetTransform().SetLocalRotation(Quaternionf(0, 0, s, s));
        GameObject* object =
            CreateGameObjectWithHideFlags("Strip", false, 0, "Transform", "SkinnedMeshRenderer", nullptr);
        auto* renderer = static_cast<SkinnedMeshRenderer*>(object->FindComponentExactClass(ClassID::SkinnedMeshRenderer));
        renderer->SetQuality(1);
        renderer->SetSharedMesh(&mesh);
        const int bones[2] = {bone0->GetTransform().GetInstanceID(), bone1->GetTransform().GetInstanceID()};
        renderer->SetBones(bones, 2);
        renderer->SetUpdateWhenOffscreen(true);
        renderer->SetMaterialCount(1);
        renderer->SetMaterialAtIndex(material->GetInstanceID(), 0);
        object->Activate();
        return *renderer;
    }

    // The bent strip's pixels: inside both quads white, the unbent place of the second quad and the space
    // above the first clear.
    void ExpectBentStrip(const Image& image, const Camera& camera)
    {
        const Vector3f inside[] = {{0.5f, 0, 0}, {0.1f, 0, 0}, {1.0f, 0.5f, 0}, {1.0f, 0.9f, 0}};
        for (const Vector3f& p : inside)
        {
            const Vector3f s = ScreenPoint(camera, p);
            ExpectPixel(image, int(s.x), int(s.y), kWhite, 2);
        }
        const Vector3f outside[] = {{1.6f, 0, 0}, {1.9f, 0, 0}, {0.5f, 0.6f, 0}, {1.5f, 0.5f, 0}};
        for (const Vector3f& p : outside)
        {
            const Vector3f s = ScreenPoint(camera, p);
            ExpectPixel(image, int(s.x), int(s.y), kBackgroundBytes, 2);
        }
        // The lit area is the two quads' projected area less their overlap, give or take the edge pixels.
        const PixelRect first = ProjectedRect(camera, {{0, -kHalfWidth, 0}, {1, kHalfWidth, 0}});
        const PixelRect second = ProjectedRect(camera, {{1 - kHalfWidth, 0, 0}, {1 + kHalfWidth, 1, 0}});
        const PixelRect overlap = ProjectedRect(camera, {{1 - kHalfWidth, 0, 0}, {1, kHalfWidth, 0}});
        auto area = [](const PixelRect& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); };
        auto perimeter = [](const PixelRect& r) { return 2 * ((r.x1 - r.x0) + (r.y1 - r.y0)); };
        int lit = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                lit += image.At(x, y)[0] > 200 ? 1 : 0;
        EXPECT_NEAR(lit, area(first) + area(second) - area(overlap), perimeter(first) + perimeter(second))
            << "lit pixels";
    }

    static int CountDifferences(const Image& a, const Image& b, int tolerance)
    {
        int differing = 0;
        for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance)
                {
                    ++differing;
                    break;
                }
        return differing;
    }

    PlayerSettings* settings = nullptr;
};

TEST_F(SkinnedMeshFrame, ABentTwoBoneStripCoversThePredictedArea)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(1, 0.3f, -4), Quaternionf::identity(), kBackground);
    Kavra::Material* material = MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 1, 1, 1));
    Mesh& mesh = MakeStrip();
    SkinnedMeshRenderer& renderer = MakeStripRenderer(mesh, material);
    // The first frame finds it visible and skins it at its draw; the player's step skins it after that.
    RenderFrame();
    ExpectBentStrip(ReadBackBuffer(), camera);
    EXPECT_TRUE(renderer.IsInSkinningList());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    RenderFrame();
    ExpectBentStrip(ReadBackBuffer(), camera);
}

TEST_F(SkinnedMeshFrame, TransformFeedbackSkinningGivesTheCpuSkinsPixels)
{
    if (!IsStarted())
        GTEST_SKIP();
    if (!IsES3Device())
        GTEST_SKIP() << "GPU skinning is the ES 3.0 device's";
    Camera& camera = MakeCamera("Main", Vector3f(1, 0.3f, -4), Quaternionf::identity(), kBackground);
    Kavra::Material* material = MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 1, 1, 1));
    Mesh& mesh = MakeStrip();

    SkinnedMeshRenderer& cpu = MakeStripRenderer(mesh, material);
    ASSERT_EQ(cpu.GetGPUSkinningInfo(), nullptr);
    RenderFrame();
    device->GetFrameStats().ClearCounters();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    EXPECT_EQ(device->GetFrameStats().skinnedMeshes, 0);
    RenderFrame();
    const Image cpuImage = ReadBackBuffer();
    // Deactivation takes it out of the scene before it goes.
    cpu.GetGameObject().Deactivate();
    DestroySingleObject(&cpu);

    settings->m_GpuSkinning = true;
    SkinnedMeshRenderer& gpu = MakeStripRenderer(mesh, material);
    ASSERT_NE(gpu.GetGPUSkinningInfo(), nullptr);
    RenderFrame();
    device->GetFrameStats().ClearCounters();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    EXPECT_EQ(device->GetFrameStats().skinnedMeshes, 1);
    EXPECT_EQ(device->GetFrameStats().skinnedVertices, 8);
    EXPECT_EQ(gpu.GetGPUSkinningInfo()->GetDestVBO(), gpu.GetDeviceBuffer());
    RenderFrame();
    const Image gpuImage = ReadBackBuffer();
    ExpectBentStrip(gpuImage, camera);
    EXPECT_EQ(CountDifferences(cpuImage, gpuImage, 1), 0);
}
} // namespace
