// Mesh renderers drawn in batches by the render loop on the engine's OpenGL ES devices and read back:
// ten small cubes of one material as one dynamic batch, with the same pixels as when each is drawn
// alone, and two renderers of one combined mesh as one static batch; lit cubes under rotations, a
// non-uniform scale and a mirroring scale combined into one static mesh give the pixels they give unbatched.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Camera/Renderers/StaticBatching.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
Quaternionf AboutAxis(float x, float y, float z, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    const float s = std::sin(half) / std::sqrt(x * x + y * y + z * z);
    return Quaternionf(x * s, y * s, z * s, std::cos(half));
}

class MeshRendererFrame : public CameraPixelTest
{
protected:
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        if (!Object::IsClassRegistered(ClassID::BuildSettings))
            BuildSettings::RegisterClass();
        build = static_cast<BuildSettings*>(
            Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(build, nullptr);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, build);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        if (build != nullptr)
            DestroySingleObject(build);
        CameraPixelTest::TearDown();
    }

    Kavra::Material* LitMaterial()
    {
        Kavra::Material* material = MakeMaterial(MakeShader(LitAlwaysShaderText()), ColorRGBAf(1, 1, 1, 1));
        material->SetColor(ShaderPropertyName::Init("_TestLightDir"), ColorRGBAf(-0.6f, 0.48f, -0.64f, 0));
        material->SetColor(ShaderPropertyName::Init("_TestLightColor"), ColorRGBAf(0.6f, 0.6f, 0.6f, 1));
        return material;
    }

    // Pixels differing by more than tolerance in any channel.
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

    BuildSettings* build = nullptr;
};

TEST_F(MeshRendererFrame, TenCubesOfOneMaterialDrawAsOneDynamicBatch)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -10), Quaternionf::identity(), kBackground);
    GetSettings().SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    Kavra::Material* material = LitMaterial();
    Mesh& cube = MakeCube(0.8f);
    for (int i = 0; i < 10; ++i)
        MakeMeshObject("Cube", cube, material, Vector3f(-4.5f + float(i), 0.3f * float(i % 3) - 0.3f, 0.0f),
                       AboutAxis(1.0f, float(i), 0.5f, 20.0f + 15.0f * float(i)));

    build->enableDynamicBatching = false;
    RenderFrame();
    const Image single = ReadBackBuffer();
    const int singleDraws = GetLastFrameDrawCalls();

    build->enableDynamicBatching = true;
    RenderFrame();
    const Image batched = ReadBackBuffer();
    EXPECT_EQ(GetLastFrameDrawCalls(), singleDraws - 9);
    EXPECT_EQ(device->GetFrameStats().batchedCalls, 10);

    // The cubes are there (lit faces differ from the background) and both runs give the same pixels;
    // the CPU-transformed vertices may round a rare edge pixel the other way.
    for (int i = 0; i < 10; ++i)
    {
        const Vector3f centre = ScreenPoint(camera, Vector3f(-4.5f + float(i), 0.3f * float(i % 3) - 0.3f, 0.0f));
        const uint8_t* p = batched.At(int(centre.x), int(centre.y));
        EXPECT_GT(std::abs(int(p[0]) - kBackgroundBytes.r) + std::abs(int(p[2]) - kBackgroundBytes.b), 20) << i;
    }
    EXPECT_LE(CountDifferences(single, batched, 2), 8);
}

TEST_F(MeshRendererFrame, TwoRenderersOfOneCombinedMeshDrawAsOneStaticBatch)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -6), Quaternionf::identity(), kBackground);
    build->enableDynamicBatching = false;
    Kavra::Material* material = MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 1, 1, 1));

    // Two unit quads side by side baked into one mesh of two sub-meshes.
    auto* combined = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[8] = {{-2, -0.5f, 0}, {-1, -0.5f, 0}, {-1, 0.5f, 0}, {-2, 0.5f, 0},
                                   {1, -0.5f, 0},  {2, -0.5f, 0},  {2, 0.5f, 0},  {1, 0.5f, 0}};
    const Vector3f normals[8] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1},
                                 {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    combined->SetVertices(positions, 8);
    combined->SetNormals(normals, 8);
    combined->SetSubMeshCount(2, false);
    const uint32_t left[6] = {0, 2, 1, 0, 3, 2};
    const uint32_t right[6] = {4, 6, 5, 4, 7, 6};
    combined->SetTriangles(left, 6, 0);
    combined->SetTriangles(right, 6, 1);
    combined->RecalculateBounds();

    for (int i = 0; i < 2; ++i)
    {
        MeshRenderer& renderer = MakeMeshObject(i == 0 ? "Left" : "Right", *combined, material,
                                                Vector3f(0, 0, 0), Quaternionf::identity());
        renderer.SetSubsetIndex(0, i);
    }
    RenderFrame();
    const int staticDraws = GetLastFrameDrawCalls();
    const Image image = ReadBackBuffer();
    for (float x : {-1.5f, 1.5f})
    {
        const Vector3f p = ScreenPoint(camera, Vector3f(x, 0, 0));
        ExpectPixel(image, int(p.x), int(p.y), Rgb{255, 255, 255}, 2);
    }
    const Vector3f middle = ScreenPoint(camera, Vector3f(0, 0, 0));
    ExpectPixel(image, int(middle.x), int(middle.y), kBackgroundBytes, 2);

    // Outside the static batch (and without dynamic batching) the two renderers take one draw more.
    std::vector<Object*> renderers;
    Object::FindAllDerivedObjects(ClassID::MeshRenderer, &renderers, false);
    ASSERT_EQ(renderers.size(), 2u);
    for (Object* object : renderers)
        static_cast<MeshRenderer*>(object)->ClearSubsetIndices();
    RenderFrame();
    EXPECT_EQ(GetLastFrameDrawCalls(), staticDraws + 1);
}

TEST_F(MeshRendererFrame, LitCubesCombinedIntoOneStaticMeshMatchTheirUnbatchedDraw)
{
    if (!IsStarted())
        GTEST_SKIP();
    MakeCamera("Main", Vector3f(0, 0, -6), Quaternionf::identity(), kBackground);
    build->enableDynamicBatching = false;
    GetSettings().SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    Kavra::Material* material = LitMaterial();
    Mesh& cube = MakeCube(1.0f);
    struct Placement
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };
    const Placement placements[] = {
        {Vector3f(-2.1f, 1.1f, 0.0f), AboutAxis(1.0f, 1.0f, 0.0f, 35.0f), Vector3f(1.0f, 1.0f, 1.0f)},
        {Vector3f(0.0f, 1.1f, 0.0f), AboutAxis(0.2f, 1.0f, 0.4f, 50.0f), Vector3f(1.5f, 1.5f, 1.5f)},
        {Vector3f(2.1f, 1.1f, 0.0f), AboutAxis(1.0f, 0.3f, 0.0f, 40.0f), Vector3f(1.6f, 0.6f, 1.0f)},
        {Vector3f(-1.1f, -1.2f, 0.0f), AboutAxis(0.0f, 1.0f, 1.0f, 30.0f), Vector3f(-1.0f, 1.0f, 1.0f)},
        {Vector3f(1.1f, -1.2f, 0.0f), AboutAxis(1.0f, 0.0f, 1.0f, 60.0f), Vector3f(-1.2f, 0.8f, -1.0f)},
    };
    std::vector<MeshRenderer*> renderers;
    for (const Placement& p : placements)
    {
        MeshRenderer& renderer = MakeMeshObject("Cube", cube, material, p.position, p.rotation);
        renderer.GetGameObject().GetTransform().SetLocalScale(p.scale);
        renderers.push_back(&renderer);
    }
    RenderFrame();
    const Image unbatched = ReadBackBuffer();
    const int unbatchedDraws = GetLastFrameDrawCalls();

    // What the script side does: one vertex combine, one index combine with each source's vertex
    // offset, then every renderer drawing its sub-mesh of the combined mesh.
    std::vector<ScriptingMeshInstance> vertices;
    std::vector<ScriptingSubMeshInstance> subMeshes;
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        const Matrix4x4f world = renderers[i]->GetGameObject().GetTransform().GetLocalToWorldMatrix();
        vertices.push_back({cube.GetInstanceID(), world, Vector4f(1.0f, 1.0f, 0.0f, 0.0f)});
        subMeshes.push_back({cube.GetInstanceID(), int32_t(i * cube.GetVertexCount()), 0, 0, world});
    }
    Mesh* combined = CombineStaticBatchVertices(vertices.data(), vertices.size(), "Combined Mesh");
    ASSERT_NE(combined, nullptr);
    ASSERT_TRUE(CombineStaticBatchIndices(subMeshes.data(), subMeshes.size(), *combined));
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        renderers[i]->SetSharedMesh(combined->GetInstanceID());
        renderers[i]->SetSubsetIndex(0, int(i));
    }
    RenderFrame();
    const Image batched = ReadBackBuffer();
    EXPECT_LT(GetLastFrameDrawCalls(), unbatchedDraws);

    // The cubes are there (their centres differ from the background) and both frames agree; the
    // vertices transformed on the CPU may round a rare edge pixel the other way.
    int covered = 0;
    for (size_t i = 0; i + 3 < batched.rgba.size(); i += 4)
        covered += batched.rgba[i] != kBackgroundBytes.r || batched.rgba[i + 2] != kBackgroundBytes.b;
    EXPECT_GT(covered, 700);
    EXPECT_LE(CountDifferences(unbatched, batched, 2), 12);
}
} // namespace
