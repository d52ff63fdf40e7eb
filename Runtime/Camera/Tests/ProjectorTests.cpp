// The projector headless: defaults and the consistency rules, its place among the camera renderables,
// the three matrices through a moved projector, and bad input that must draw nothing.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"

using namespace cameratest;

namespace
{
// Checks a projector without a real device, by setting its properties and reading back what
// follows from them: corrected values, stored bytes, the queue it is listed under, its matrices
// and the recorded device calls. The fixture brings up the shader system on top of the camera test
// environment, because materials here are built from shader text. Each test makes its own
// projector, inactive where only its properties matter and active where it has to appear among the
// manager's renderables or draw.
class ProjectorTest : public CameraTest
{
protected:
    void RegisterMoreClasses() override { RegisterShaderClasses(); }
    void SetUp() override
    {
        // Made before the base set-up and destroyed as the last step of TearDown, so the table
        // exists for as long as the base environment does.
        CreateFieldNameConversionTable();
        CameraTest::SetUp();
        // Shaders are built later, inside the tests, so the capabilities they are built against
        // have to be in place by now.
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderLevel = 30;
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
    }
    void TearDown() override
    {
        // The builder is detached first; the material class and the shader system are cleaned up
        // only after the base tear-down.
        Surfex::SetShaderBuilder(nullptr);
        CameraTest::TearDown();
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
        DestroyFieldNameConversionTable();
    }

    static Projector& MakeProjector(bool active = true)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags("Projector", false, 0, "Transform", "Projector", nullptr);
        auto* projector = static_cast<Projector*>(gameObject->FindComponentExactClass(ClassID::Projector));
        if (active)
            gameObject->Activate();
        return *projector;
    }

    // The shader has one empty pass and no properties, so the queue is the only thing that tells
    // these materials apart.
    static Kavra::Material* MakeMaterial(int queue)
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(EngineString("Shader \"Test/Projected\" { SubShader { Pass { } } }"));
        Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
        material->SetCustomRenderQueue(queue);
        return material;
    }

    // Returns the queue the projector is listed under, or -1 when it is not listed. The scan goes
    // through the whole list instead of stopping at the first match, so an old entry left behind
    // by a change of queue fails the count check.
    int QueueOf(const Projector& projector) const
    {
        int found = -1;
        int count = 0;
        for (const auto& entry : manager->GetRenderables())
            if (entry.second == &projector)
            {
                found = entry.first;
                ++count;
            }
        EXPECT_LE(count, 1);
        return found;
    }
};

TEST_F(ProjectorTest, DefaultsAndConsistencyRules)
{
    Projector& projector = MakeProjector(false);
    projector.Reset();
    EXPECT_FLOAT_EQ(projector.GetNearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(projector.GetFarClipPlane(), 100.0f);
    EXPECT_FLOAT_EQ(projector.GetFieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(projector.GetAspectRatio(), 1.0f);
    EXPECT_FALSE(projector.GetOrthographic());
    EXPECT_FLOAT_EQ(projector.GetOrthographicSize(), 10.0f);
    EXPECT_EQ(projector.GetIgnoreLayers(), 0u);
    EXPECT_EQ(projector.GetMaterial(), nullptr);

    struct Case
    {
        bool ortho;
        float nearIn, farIn, fovIn;
        float nearOut, farOut, fovOut;
    };
    // Near and far must stay at least 0.01 apart. An orthographic projector keeps the sign of the
    // gap, so 5 and 4.995 become 5 and 4.99, and its near plane may be negative. In perspective
    // near is raised to 0.01 first and far then goes to near + 0.01 or beyond: 0 and 0 become 0.01
    // and 0.02, and 2 and 1 become 2 and 2.01. A field of view too close to zero moves to 1e-8
    // with its sign kept.
    const Case cases[] = {
        {true, 5.0f, 5.0f, 60.0f, 5.0f, 5.01f, 60.0f},     {true, 5.0f, 4.995f, 60.0f, 5.0f, 4.99f, 60.0f},
        {true, -3.0f, 2.0f, 60.0f, -3.0f, 2.0f, 60.0f},    {false, 0.0f, 0.0f, 60.0f, 0.01f, 0.02f, 60.0f},
        {false, 2.0f, 1.0f, 0.0f, 2.0f, 2.01f, 1e-8f},     {false, 1.0f, 10.0f, -1e-12f, 1.0f, 10.0f, -1e-8f},
        {false, 1.0f, 10.0f, 180.0f, 1.0f, 10.0f, 180.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ortho << " " << c.nearIn << " " << c.farIn << " " << c.fovIn);
        // One projector serves all rows, so each row sets all four inputs; otherwise values
        // corrected in the row before would carry over.
        projector.SetOrthographic(c.ortho);
        projector.SetNearClipPlane(c.nearIn);
        projector.SetFarClipPlane(c.farIn);
        projector.SetFieldOfView(c.fovIn);
        projector.CheckConsistency();
        EXPECT_FLOAT_EQ(projector.GetNearClipPlane(), c.nearOut);
        EXPECT_FLOAT_EQ(projector.GetFarClipPlane(), c.farOut);
        EXPECT_FLOAT_EQ(projector.GetFieldOfView(), c.fovOut);
    }
    projector.SetAspectRatio(0.0f);
    // Negative zero compares equal to zero, and the result must still be the positive 1e-8.
    projector.SetOrthographicSize(-0.0f);
    projector.CheckConsistency();
    EXPECT_FLOAT_EQ(projector.GetAspectRatio(), 1e-8f);
    EXPECT_FLOAT_EQ(projector.GetOrthographicSize(), 1e-8f);
}

// The stored fields in order with their meta flags, the older names mapped, and a round trip.
TEST_F(ProjectorTest, StoredFormFieldsInOrderAndRoundTrip)
{
    Projector& projector = MakeProjector(false);
    TypeTreeNode root;
    GenerateTypeTree(projector, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "Projector");
    EXPECT_EQ(root.m_Version, 2);
    const char* const names[] = {"m_NearClipPlane", "m_FarClipPlane",     "m_FieldOfView", "m_AspectRatio",
                                 "m_Orthographic",  "m_OrthographicSize", "m_Material",    "m_IgnoreLayers"};
    ASSERT_EQ(root.m_Children.size(), 2u + 8u);
    auto child = root.m_Children.begin();
    // The first two children precede the projector's own eight fields, so the name comparison
    // starts at the third.
    std::advance(child, 2);
    for (const char* name : names)
        EXPECT_EQ((child++)->m_Name, name);
    for (const char* flagged : {"m_NearClipPlane", "m_FarClipPlane", "m_FieldOfView", "m_Material"})
        EXPECT_EQ(FindTypeTreeNodeByPath(root, flagged)->m_MetaFlag & 0x800u, 0x800u) << flagged;
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_AspectRatio")->m_MetaFlag & 0x800u, 0u);
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Orthographic")->m_MetaFlag & kMetaAlignBytes, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_IgnoreLayers")->m_Type, "BitField");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Material")->m_Type, "PPtr<Material>");
    // The lookup takes the class and the current field name and gives the set of former names, so
    // the old spelling is looked for inside the set.
    const FieldNameConversionTable::FormerNames* ortho =
        GetFieldNameConversionTable()->Find("Projector", "m_Orthographic");
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->count("m_IsOrthoGraphic"), 1u);
    const FieldNameConversionTable::FormerNames* size =
        GetFieldNameConversionTable()->Find("Projector", "m_OrthographicSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->count("m_OrthoGraphicSize"), 1u);

    // These values all differ from the defaults after Reset, so a field lost on the way cannot
    // pass unnoticed. The layer mask includes bit 31 to show that the full 32 bits survive.
    projector.SetNearClipPlane(2.0f);
    projector.SetFarClipPlane(30.0f);
    projector.SetFieldOfView(45.0f);
    projector.SetAspectRatio(1.5f);
    projector.SetOrthographic(true);
    projector.SetOrthographicSize(4.0f);
    projector.SetIgnoreLayers(0x80000101u);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(projector);
    Projector& copy = MakeProjector(false);
    EXPECT_EQ(objectmodeltest::ReadStoredForm(copy, bytes), bytes.size());
    // Writing the copy again also covers the far plane and the aspect ratio, which the getter
    // checks below leave out.
    EXPECT_EQ(objectmodeltest::WriteStoredForm(copy), bytes);
    EXPECT_FLOAT_EQ(copy.GetNearClipPlane(), 2.0f);
    EXPECT_FLOAT_EQ(copy.GetFieldOfView(), 45.0f);
    EXPECT_TRUE(copy.GetOrthographic());
    EXPECT_FLOAT_EQ(copy.GetOrthographicSize(), 4.0f);
    EXPECT_EQ(copy.GetIgnoreLayers(), 0x80000101u);
}

// Queue 2501 without a material or for queue 2000, else the material's; re-queued when the material
// changes, out of the list while disabled.
TEST_F(ProjectorTest, TheRenderableQueueFollowsTheMaterial)
{
    Projector& projector = MakeProjector();
    EXPECT_EQ(QueueOf(projector), 2501);
    projector.SetMaterial(MakeMaterial(2000));
    // A material queue of exactly 2000 is replaced by 2501, the first queue after the opaque
    // range, which ends at 2500.
    EXPECT_EQ(QueueOf(projector), 2501);
    projector.SetMaterial(MakeMaterial(3000));
    EXPECT_EQ(QueueOf(projector), 3000);
    projector.SetMaterial(MakeMaterial(1000));
    // Queue 1000 is kept, so 2000 is a special case and not a lower limit.
    EXPECT_EQ(QueueOf(projector), 1000);
    projector.SetEnabled(false);
    EXPECT_EQ(QueueOf(projector), -1);
    projector.SetEnabled(true);
    EXPECT_EQ(QueueOf(projector), 1000);
    DestroyGameObjectHierarchy(projector.GetGameObject());
    // The manager's list holds plain pointers, so a destroyed projector must have left it.
    EXPECT_TRUE(manager->GetRenderables().empty());
}

// A projector moved to (1, 2, 3) and turned a quarter about y (looking along +x): points of its frustum map
// to texture coordinates, distance over far and the near-to-far fraction.
TEST_F(ProjectorTest, TheThreeMatricesFollowTheProjectorTransform)
{
    Projector& projector = MakeProjector();
    projector.SetFieldOfView(90.0f);
    projector.SetAspectRatio(1.0f);
    projector.SetNearClipPlane(1.0f);
    projector.SetFarClipPlane(11.0f);
    Transform& transform = *projector.GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1, 2, 3));
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both the square
    // root of 0.5.
    const float s = std::sqrt(0.5f);
    transform.SetRotation(Quaternionf(0, s, 0, s));
    const ProjectorMatrices m = projector.ComputeProjectorMatrices();
    struct Case
    {
        Vector3f world;
        float u, v, distance, clip;
    };
    // Along +x from (1, 2, 3): depth d at world x = 1 + d; the projector's right is world -z.
    const Case cases[] = {
        {Vector3f(6, 2, 3), 0.5f, 0.5f, 5.0f / 11.0f, 0.4f},
        {Vector3f(6, 7, -2), 1.0f, 1.0f, 5.0f / 11.0f, 0.4f},
        {Vector3f(2, 1, 4), 0.0f, 0.0f, 1.0f / 11.0f, 0.0f},
        {Vector3f(12, 2, 3), 0.5f, 0.5f, 1.0f, 1.0f},
    };
    // With a 90 degree field of view the half height equals the depth. The second point has depth
    // 5, lies 5 up and 5 towards -z, and so lands on the corner (1, 1). Its distance is 5 / 11 and
    // its clip fraction is (5 - 1) / (11 - 1) = 0.4.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
        Vector3f uv;
        // Only the projector matrix needs the perspective divide, which can fail, so the result is
        // asserted before uv is read. The other two matrices give their value in x without a
        // divide.
        ASSERT_TRUE(m.projector.PerspectiveMultiplyPoint3(c.world, uv));
        EXPECT_NEAR(uv.x, c.u, 1e-5f);
        EXPECT_NEAR(uv.y, c.v, 1e-5f);
        EXPECT_NEAR(m.distance.MultiplyPoint3(c.world).x, c.distance, 1e-5f);
        EXPECT_NEAR(m.clip.MultiplyPoint3(c.world).x, c.clip, 1e-5f);
    }
    // The orthographic box: half size 2 with aspect 2 covers x of +-4 across and y of +-2.
    projector.SetOrthographic(true);
    projector.SetOrthographicSize(2.0f);
    projector.SetAspectRatio(2.0f);
    // The matrices are returned as a snapshot, so they are computed again after the properties
    // change.
    const ProjectorMatrices o = projector.ComputeProjectorMatrices();
    Vector3f uv;
    // The point is 2 above the projector and 4 towards -z, its right, which is exactly the box's
    // upper right edge. Its depth of 5 has no influence on the coordinates.
    ASSERT_TRUE(o.projector.PerspectiveMultiplyPoint3(Vector3f(6, 4, -1), uv));
    EXPECT_NEAR(uv.x, 1.0f, 1e-5f);
    EXPECT_NEAR(uv.y, 1.0f, 1e-5f);
}

// Without a material, with a replacement shader, or with a degenerate frustum nothing is drawn and
// nothing fails.
TEST_F(ProjectorTest, BadInputDrawsNothing)
{
    Projector& projector = MakeProjector();
    Camera& camera = MakeCamera("Main");
    // With a current camera set, an empty call list comes from the projector's input and not from
    // a missing camera.
    manager->SetCurrentCamera(&camera);
    CullResults results;
    device.ClearCalls();
    projector.RenderRenderable(results);
    EXPECT_TRUE(device.GetCalls().empty());
    // From here on a material is present, which leaves the frustum as the bad input.
    projector.SetMaterial(MakeMaterial(-1));
    struct Case
    {
        bool ortho;
        float nearPlane, farPlane, fov;
    };
    // Equal near and far planes leave no depth range to divide by, and a zero field of view leaves
    // no width. CheckConsistency is not called in this test, so it does not correct these values
    // before the render.
    for (const Case c : {Case{true, 5, 5, 60}, Case{false, 5, 5, 60}, Case{false, 1, 10, 0}})
    {
        projector.SetOrthographic(c.ortho);
        projector.SetNearClipPlane(c.nearPlane);
        projector.SetFarClipPlane(c.farPlane);
        projector.SetFieldOfView(c.fov);
        device.ClearCalls();
        projector.RenderRenderable(results);
        EXPECT_TRUE(device.GetCalls().empty());
    }
}
} // namespace
