// KavraEngine.StaticBatchingUtility.Combine on the engine's OpenGL ES 3.0 device: a scene in two
// materials draws the same pixels before and after batching, in one draw call per material afterwards,
// and a mirrored quad drawn with back faces culled keeps showing once its triangles are in the combined
// mesh.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/StaticBatching.h"
#include "Managed/KavraEngine/Tests/ManagedFrameSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"

namespace
{
namespace ke = kavraengine;

// Brings the script runtime and the pixel-test device up together, because Combine takes a script
// object while its result is judged by draw calls and pixels.
class StaticBatchFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override { RegisterScriptingClasses(); }
    void SetUp() override
    {
        // The runtime is started before the base fixture sets up, and the script manager record is
        // installed last, once the base setup has succeeded.
        managedframe::StartScriptRuntimeOnce("kavra-static-batch-frames");
        CameraPixelTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        managedframe::InstallScriptManagerRecord();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base fixture tears down its scene while the script manager
        // record is still in place.
        CameraPixelTest::TearDown();
        ClearScriptManagerRecord();
    }

    ::Transform& MakeRoot(const char* name)
    {
        ::GameObject* root = CreateGameObjectWithComponents(name, "Transform", nullptr);
        return root->GetTransform();
    }
    // A quad of the given side under root, facing the camera.
    MeshRenderer& Place(const char* name, ::Transform& root, Kavra::Material* material,
                        const Vector3f& position, float side)
    {
        MeshRenderer& renderer =
            MakeMeshObject(name, MakeQuad(side), material, position, Quaternionf::identity());
        // Parenting keeps the local position, so the root's own offset is added. With the root at
        // x = 0.1, a piece placed at x = -1.25 ends up at world x = -1.15.
        renderer.GetGameObject().GetTransform().SetParent(&root);
        return renderer;
    }
    static ke::GameObject* Wrapper(::Transform& transform)
    {
        return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&transform.GetGameObject()));
    }
    void ExpectAt(const pixeltest::Image& image, const Camera& camera, const Vector3f& world,
                  pixeltest::Rgb colour)
    {
        // The world point is projected through the camera and truncated to the pixel that holds
        // it.
        const Vector3f p = ScreenPoint(camera, world);
        ExpectPixel(image, int(p.x), int(p.y), colour, 2);
    }
};

TEST_F(StaticBatchFrame, ASceneInTwoMaterialsDrawsTheSameInOneCallPerMaterial)
{
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -3), Quaternionf::identity(), pixeltest::kBackground);
    Shader* unlit = MakeShader(pixeltest::UnlitShaderText());
    Kavra::Material* red = MakeMaterial(unlit, ColorRGBAf(1, 0, 0, 1));
    Kavra::Material* green = MakeMaterial(unlit, ColorRGBAf(0, 1, 0, 1));
    ::Transform& root = MakeRoot("Track");
    root.SetPosition(Vector3f(0.1f, 0, 0));
    std::vector<Vector3f> centres;
    for (int i = 0; i < 6; ++i)
    {
        // Centres run from x = -1.25 to 1.25 in steps of 0.5 and the quads are 0.3 wide, so 0.2
        // stays free between neighbours. Red pieces sit at y = 0.3 and green ones at -0.3, created
        // alternately.
        centres.push_back(Vector3f(-1.25f + 0.5f * float(i), i % 2 == 0 ? 0.3f : -0.3f, 0));
        Place("Piece", root, i % 2 == 0 ? red : green, centres.back(), 0.3f);
    }
    const pixeltest::Rgb redBytes{255, 0, 0};
    const pixeltest::Rgb greenBytes{0, 255, 0};

    RenderFrame();
    // Without batching each of the six renderers costs its own draw call.
    EXPECT_EQ(GetLastFrameDrawCalls(), 6);
    pixeltest::Image before = ReadBackBuffer();

    ke::StaticBatchingUtility::Combine(Wrapper(root));
    RenderFrame();
    EXPECT_EQ(GetLastFrameDrawCalls(), 2) << "one per material";
    pixeltest::Image after = ReadBackBuffer();
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // The centres are local to the root, which stands at x = 0.1.
        const Vector3f world = centres[size_t(i)] + Vector3f(0.1f, 0, 0);
        ExpectAt(before, camera, world, i % 2 == 0 ? redBytes : greenBytes);
        ExpectAt(after, camera, world, i % 2 == 0 ? redBytes : greenBytes);
    }
    // The middle of the screen looks at y = 0, between the red row (0.15 to 0.45) and the green
    // row (-0.45 to -0.15), so a combined mesh must leave it empty.
    ExpectPixel(after, 32, 32, pixeltest::kBackgroundBytes, 2);
}

TEST_F(StaticBatchFrame, AMirroredQuadKeepsItsWindingInTheCombinedMesh)
{
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -3), Quaternionf::identity(), pixeltest::kBackground);
    Kavra::Material* red =
        MakeMaterial(MakeShader(pixeltest::UnlitCulledShaderText()), ColorRGBAf(1, 0, 0, 1));
    ::Transform& root = MakeRoot("Garage");
    const Vector3f plainAt(-0.8f, 0, 0);
    const Vector3f mirroredAt(0.8f, 0, 0);
    // With a side of 0.6 the three quads don't overlap: x from -1.1 to -0.5, x from 0.5 to 1.1,
    // and the third above them from y = 0.6. Each sampled pixel therefore belongs to one quad.
    Place("Plain", root, red, plainAt, 0.6f);
    MeshRenderer& mirrored = Place("Mirrored", root, red, mirroredAt, 0.6f);
    // A scale of -1 on one axis gives a negative determinant, which reverses the order of each
    // triangle's corners on screen. Back-face culling would drop the quad unless that is made up
    // for, both when it is drawn alone and when it is merged.
    mirrored.GetGameObject().GetTransform().SetLocalScale(Vector3f(-1, 1, 1));
    // Facing away: culled, which shows that culling is on.
    const Vector3f awayAt(0, 0.9f, 0);
    Place("Away", root, red, awayAt, 0.6f)
        .GetGameObject()
        .GetTransform()
        .SetLocalRotation(pixeltest::AboutY(180));

    RenderFrame();
    pixeltest::Image before = ReadBackBuffer();
    ExpectAt(before, camera, plainAt, pixeltest::Rgb{255, 0, 0});
    ExpectAt(before, camera, mirroredAt, pixeltest::Rgb{255, 0, 0});
    ExpectAt(before, camera, awayAt, pixeltest::kBackgroundBytes);

    ke::StaticBatchingUtility::Combine(Wrapper(root));
    // The pixel checks below would also pass with the quad still drawn on its own, so it must
    // first be shown to belong to a batch.
    ASSERT_NE(mirrored.GetStaticBatchIndex(), 0);
    RenderFrame();
    pixeltest::Image after = ReadBackBuffer();
    ExpectAt(after, camera, plainAt, pixeltest::Rgb{255, 0, 0});
    ExpectAt(after, camera, mirroredAt, pixeltest::Rgb{255, 0, 0});
    // The turned quad must stay hidden, which rules out a batch that shows the mirrored quad by
    // losing culling.
    ExpectAt(after, camera, awayAt, pixeltest::kBackgroundBytes);
}
} // namespace
