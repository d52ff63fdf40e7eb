// A flat interactive cloth drawn by its cloth renderer through the render loop on the engine's OpenGL ES
// 3.0 device and read back: the cloth covers exactly the pixels its projected corners predict.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
const ColorRGBAf kBackground(0.2f, 0.3f, 0.4f, 1.0f);
// The background colour times 255: 0.2 gives 51 and 0.4 gives 102, while 0.3 gives 76.5, which
// lies between two byte values.
const Rgb kBackgroundBytes{51, 76, 102};
const Rgb kWhite{255, 255, 255};

// Adds physics to the camera pixel fixture. Its classes are registered through the base's hook,
// its managers are made once the base has started, and its renderers are destroyed before the base
// is torn down.
class ClothFrame : public CameraPixelTest
{
protected:
    void RegisterMoreClasses() override
    {
        CreateFieldNameConversionTable();
        RegisterClassCallbacksOf<TimeManager>();
        // The module list is emptied before the physics module is registered and again in
        // CleanupMore, so no registration carries over from one test to the next.
        ResetEngineModules();
        RegisterPhysicsModule();
        RegisterEngineModules();
        // Looked up only after registration, since the module has to be in the list to be found.
        // Its class callback is then called directly.
        GetEngineModule(kPhysicsModule).registerClasses();
    }
    void CleanupMore() override
    {
        ResetEngineModules();
        DestroyFieldNameConversionTable();
    }
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        // Both managers are put in the context before a test body runs, so they are in place when
        // MakeCloth adds its components.
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               CreateManagerFromCode(ClassID::PhysicsManager));
    }
    void TearDown() override
    {
        // The renderers are gathered into a list first and destroyed afterwards, so destruction
        // does not disturb the search. This happens while the base fixture is still up.
        std::vector<Object*> renderers;
        Object::FindAllDerivedObjects(ClassID::Renderer, &renderers, false);
        for (Object* renderer : renderers)
            DestroySingleObject(renderer);
        CameraPixelTest::TearDown();
    }

    // An n x n grid of side `side` in the z = 0 plane around the origin, facing -z.
    static Mesh& MakeGrid(int n, float side)
    {
        auto* mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions, normals;
        // For n = 4 and side = 1.6, h is 0.8 and step is about 0.533, so coordinates run from -0.8
        // to 0.8. n must be at least 2, because the side is divided by n - 1.
        const float h = side * 0.5f, step = side / float(n - 1);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                positions.push_back(Vector3f(-h + step * float(i), -h + step * float(j), 0.0f));
                normals.push_back(Vector3f(0.0f, 0.0f, -1.0f));
            }
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetSubMeshCount(1, false);
        std::vector<uint32_t> triangles;
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i)
            {
                // Wound as the fixture's quad, seen from -z.
                const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
                // Each cell becomes two triangles sharing the diagonal a-d. For n = 4 the first
                // cell has a = 0, b = 1, c = 4, d = 5 and gives 0, 5, 1 and 0, 4, 5. Nine cells
                // make 54 indices, and the winding agrees with the -z normals.
                triangles.insert(triangles.end(), {a, d, b, a, c, d});
            }
        mesh->SetTriangles(triangles.data(), triangles.size(), 0);
        mesh->RecalculateBounds();
        return *mesh;
    }

    // The cloth of the mesh at position, drawn by its cloth renderer with the material.
    ClothRenderer& MakeCloth(Mesh& mesh, Kavra::Material* material, const Vector3f& position)
    {
        GameObject* object = CreateGameObjectWithHideFlags("Cloth", false, 0, "Transform", nullptr);
        // The position is set before the object is activated and the cloth added, so the cloth is
        // created in place instead of being moved there later.
        object->GetTransform().SetPosition(position);
        object->Activate();
        EngineString error;
        auto* cloth = static_cast<Kavra::InteractiveCloth*>(
            AddComponent(*object, ClassID::InteractiveCloth, nullptr, &error));
        EXPECT_NE(cloth, nullptr) << error.c_str();
        cloth->SetMesh(mesh.GetInstanceID());
        // Called directly after the mesh is assigned; the check that follows requires the kit's
        // cloth to exist by then.
        cloth->OnAfterLoad(0);
        EXPECT_NE(cloth->GetKitCloth(), nullptr);
        auto* renderer =
            static_cast<ClothRenderer*>(AddComponent(*object, ClassID::ClothRenderer, nullptr, &error));
        EXPECT_NE(renderer, nullptr) << error.c_str();
        // The material list gets its one slot before index 0 is written.
        renderer->SetMaterialCount(1);
        renderer->SetMaterialAtIndex(material->GetInstanceID(), 0);
        return *renderer;
    }
};

TEST_F(ClothFrame, AFlatClothCoversItsProjectedSquare)
{
    ASSERT_TRUE(IsStarted());
    Camera& camera = MakeCamera("Main", Vector3f(0.0f, 0.0f, -4.0f), Quaternionf::identity(), kBackground);
    Kavra::Material* material = MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 1, 1, 1));
    // Off centre by different amounts in x and y, so a flipped or swapped axis would move the
    // square away from the predicted rectangle.
    const Vector3f centre(0.3f, -0.2f, 0.0f);
    ClothRenderer& renderer = MakeCloth(MakeGrid(4, 1.6f), material, centre);
    RenderFrame();
    const Image image = ReadBackBuffer();
    EXPECT_EQ(GetLastFrameDrawCalls(), 1);
    // Two opposite corners are enough because the square faces the camera, so its projection is an
    // upright rectangle. They are (-0.5, -1.0) and (1.1, 0.6).
    const std::vector<Vector3f> corners = {centre + Vector3f(-0.8f, -0.8f, 0.0f),
                                           centre + Vector3f(0.8f, 0.8f, 0.0f)};
    const PixelRect covered = ProjectedRect(camera, corners);
    // Keeps the pixel checks meaningful: an empty or tiny rectangle could satisfy them with hardly
    // any cloth drawn.
    EXPECT_GT(covered.x1 - covered.x0, 15);
    ExpectCoverage(image, covered, kBackgroundBytes, 1, 1);
    ExpectOutside(image, covered, 1, kBackgroundBytes, 1);
    const Vector3f middle = ScreenPoint(camera, centre);
    ExpectRegion(image, PixelRect{int(middle.x) - 3, int(middle.y) - 3, int(middle.x) + 3, int(middle.y) + 3},
                 kWhite, 2);
    EXPECT_NE(renderer.GetChannelMask(), 0u);
}
} // namespace
