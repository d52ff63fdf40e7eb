#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Primitives/CreatePrimitive.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
std::vector<std::string>& PrimitiveEvents()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

// Stand-ins under the engine IDs of the mesh, renderer and collider classes, which come with their
// subsystems. Colliders record their reset steps.
template <int ID, class Base> class Stand : public Base
{
public:
    using Super = Base;
    static constexpr int kClassID = ID;
    static constexpr bool kIsAbstract = false;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<Stand>(); }
    Stand(MemoryLabel label, ObjectCreateMode mode) : Base(label, mode) {}
    // The base part runs first. For a BoxCollider that is the Collider level, whose own Record
    // call writes nothing because the object's class ID is not that level's ID.
    void Reset() override
    {
        Base::Reset();
        Record("Reset");
    }
    void ApplyDefaultsOnCreate() override { Record("ApplyDefaultsOnCreate"); }
    void OnAfterLoad(int mode) override
    {
        Base::OnAfterLoad(mode);
        Record("OnAfterLoad " + std::to_string(mode));
    }

private:
    // Writes an event only for a collider that already belongs to a game object, and only at the
    // level matching the object's real class. A BoxCollider reset thus gives one "BoxCollider
    // Reset" and no extra "Collider Reset" from the level below it.
    void Record(const std::string& what)
    {
        if constexpr (std::is_base_of_v<Component, Base>)
            if (Object::IsDerivedFromClassID(ID, ClassID::Collider) && this->GetClassID() == ID &&
                this->GetGameObjectPtr() != nullptr)
                PrimitiveEvents().push_back(Object::ClassIDToString(ID) + " " + what);
    }
};
using MeshStand = Stand<ClassID::Mesh, NamedObject>;
using MeshFilterStand = Stand<ClassID::MeshFilter, Component>;
using RendererStand = Stand<ClassID::Renderer, Component>;
using MeshRendererStand = Stand<ClassID::MeshRenderer, RendererStand>;
using ColliderStand = Stand<ClassID::Collider, Component>;
using SphereColliderStand = Stand<ClassID::SphereCollider, ColliderStand>;
using CapsuleColliderStand = Stand<ClassID::CapsuleCollider, ColliderStand>;
using BoxColliderStand = Stand<ClassID::BoxCollider, ColliderStand>;
using MeshColliderStand = Stand<ClassID::MeshCollider, ColliderStand>;

// Registers each base ahead of the classes derived from it. It runs after RegisterAllClasses and
// has to be repeated whenever the class table is rebuilt, as the last test does.
void RegisterStands()
{
    RegisterClassCallbacksOf<MeshStand>();
    RegisterClassCallbacksOf<MeshFilterStand>();
    RegisterClassCallbacksOf<RendererStand>();
    RegisterClassCallbacksOf<MeshRendererStand>();
    RegisterClassCallbacksOf<ColliderStand>();
    RegisterClassCallbacksOf<SphereColliderStand>();
    RegisterClassCallbacksOf<CapsuleColliderStand>();
    RegisterClassCallbacksOf<BoxColliderStand>();
    RegisterClassCallbacksOf<MeshColliderStand>();
}

// Only the shared-mesh call matters for creating a primitive; the other overrides are empty
// because the interface requires them. The instance ID goes into the event, so a test can tell
// which mesh was assigned.
class RecordingTextures : public ITextureServices
{
public:
    void CreateTemporaryRenderTexturePool() override {}
    void ReleaseTemporaryRenderTexturePool() override {}
    void GarbageCollectTemporaryRenderTextures(int) override {}
    void EmptyTemporaryRenderTexturePool() override {}
    void UpdateAllSkinnedMeshes(int) override {}
    void SetSharedMesh(Component& meshFilter, int meshInstanceID) override
    {
        PrimitiveEvents().push_back("SetSharedMesh " + meshFilter.GetClassName() + " " +
                                    std::to_string(meshInstanceID));
    }
};

class RecordingRendering : public IRenderingServices
{
public:
    void RendererSceneBeginFrame() override {}
    void RendererSceneEndFrame() override {}
    void UpdateAllRenderers() override {}
    void RenderOffscreenCameras() override {}
    void RenderOnscreenCameras() override {}
    void SetMaterialAtIndex(Component& renderer, int index, int materialInstanceID) override
    {
        PrimitiveEvents().push_back("SetMaterialAtIndex " + renderer.GetClassName() + " " +
                                    std::to_string(index) + " " + std::to_string(materialInstanceID));
    }
};

// Returns a fixed ID with no material behind it. It is the 4242 that ends the expected
// "SetMaterialAtIndex MeshRenderer 0 4242" event.
class DefaultMaterialShaders : public IShaderServices
{
public:
    void UpdateProceduralMaterials() override {}
    void CreateShaderGlobals() override {}
    void LoadErrorShader() override {}
    void ReleaseShaderGlobals() override {}
    void ReleasePendingShaderPrograms() override {}
    int GetDefaultDiffuseMaterial() override { return 4242; }
};

class RecordingPhysics : public IPhysics
{
public:
    void SetCapsuleHeight(Component& capsule, float height) override
    {
        // std::to_string prints a float with six decimals, so a height of 2 appears as "2.000000"
        // in the expected events.
        PrimitiveEvents().push_back("SetCapsuleHeight " + capsule.GetClassName() + " " +
                                    std::to_string(height));
    }
};

// Holds the fake services as members and installs them by address, so TearDown has to clear the
// global pointers before the fixture is destroyed.
class CreatePrimitiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        ResetComponentRequirementTable();
        RegisterAllClasses();
        RegisterStands();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        RunClassPostInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        persistent = &CreatePersistentManager();
        SetTextureServices(&textures);
        SetRenderingServices(&rendering);
        SetShaderServices(&shaders);
        SetIPhysics(&physics);
        // Left empty on purpose: a test that needs meshes calls WriteBuiltinMeshes itself, and the
        // test for missing meshes depends on there being none.
        GetBuiltinResourceRegistry().Clear();
        PrimitiveEvents().clear();
    }
    void TearDown() override
    {
        SetTextureServices(nullptr);
        SetRenderingServices(nullptr);
        SetShaderServices(nullptr);
        SetIPhysics(nullptr);
        objectmodeltest::StopObjectModel();
        ReleasePersistentManager();
        GetBuiltinResourceRegistry().Clear();
        ResetComponentRequirementTable();
        PrimitiveEvents().clear();
    }

    // The built-in file with the six primitive meshes; the registry filled over it.
    void WriteBuiltinMeshes()
    {
        // The path IDs and the created meshes are matched by position, so the first mesh is stored
        // under 10202 and the last under 10210.
        SerializedFileWriter writer;
        std::vector<Object*> made;
        const std::vector<int> pathIDs = {10202, 10206, 10207, 10208, 10209, 10210};
        for (size_t i = 0; i < pathIDs.size(); ++i)
            made.push_back(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        for (size_t i = 0; i < made.size(); ++i)
            writer.AddObject(pathIDs[i], *made[i]);
        ASSERT_TRUE(writer.WriteToFile((folder / "default resources").c_str()));
        // These objects exist only to be written to the file. They are destroyed before the
        // registry is filled, so it does not work beside leftover copies.
        for (Object* object : made)
            DestroySingleObject(object);
        // The redirect comes before the registry is filled, so that the built-in path already
        // leads to the file in the temporary folder.
        persistent->SetPathRedirect("library/kavra default resources", folder / "default resources");
        GetBuiltinResourceRegistry().InitBuiltinResources();
    }
    // The entry is used without a null check, so this may be called only after WriteBuiltinMeshes
    // and with a name the registry knows.
    int MeshID(const char* name)
    {
        return GetBuiltinResourceRegistry().FindEntry(ClassID::Mesh, name)->instanceID;
    }

    TemporaryFolder folder;
    PersistentManager* persistent = nullptr;
    RecordingTextures textures;
    RecordingRendering rendering;
    DefaultMaterialShaders shaders;
    RecordingPhysics physics;
};

TEST_F(CreatePrimitiveTest, EachTypeGetsItsNameComponentsMeshAndAdjustment)
{
    WriteBuiltinMeshes();
    struct Case
    {
        int type;
        const char* name;
        int colliderClassID;
        const char* mesh;
        // Events expected between the mesh and the material assignment. The sphere has none, the
        // capsule and the cylinder get a height, and the cube, plane and quad run their collider's
        // reset steps once more.
        std::vector<std::string> colliderEvents;
    };
    const Case cases[] = {
        {kPrimitiveSphere, "Sphere", ClassID::SphereCollider, "New-Sphere.fbx", {}},
        {kPrimitiveCapsule,
         "Capsule",
         ClassID::CapsuleCollider,
         "New-Capsule.fbx",
         {"SetCapsuleHeight CapsuleCollider 2.000000"}},
        {kPrimitiveCylinder,
         "Cylinder",
         ClassID::CapsuleCollider,
         "New-Cylinder.fbx",
         {"SetCapsuleHeight CapsuleCollider 2.000000"}},
        {kPrimitiveCube,
         "Cube",
         ClassID::BoxCollider,
         "Cube.fbx",
         {"BoxCollider Reset", "BoxCollider ApplyDefaultsOnCreate", "BoxCollider OnAfterLoad 0"}},
        {kPrimitivePlane,
         "Plane",
         ClassID::MeshCollider,
         "New-Plane.fbx",
         {"MeshCollider Reset", "MeshCollider ApplyDefaultsOnCreate", "MeshCollider OnAfterLoad 0"}},
        {kPrimitiveQuad,
         "Quad",
         ClassID::MeshCollider,
         "Quad.fbx",
         {"MeshCollider Reset", "MeshCollider ApplyDefaultsOnCreate", "MeshCollider OnAfterLoad 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list would otherwise still hold the previous shape's events, and the search below
        // could stop at an older entry.
        PrimitiveEvents().clear();
        GameObject* gameObject = CreatePrimitive(c.type);
        ASSERT_NE(gameObject, nullptr);
        EXPECT_STREQ(gameObject->GetName(), c.name);
        EXPECT_TRUE(gameObject->IsSelfActive());
        EXPECT_NE(gameObject->FindComponentExactClass(ClassID::MeshFilter), nullptr);
        EXPECT_NE(gameObject->FindComponentExactClass(c.colliderClassID), nullptr);
        EXPECT_NE(gameObject->FindComponentExactClass(ClassID::MeshRenderer), nullptr);

        // The collider's own start-up steps come first; what follows is this function's work.
        std::vector<std::string> events = PrimitiveEvents();
        // The mesh assignment separates the two halves of the list. Adding a collider may already
        // record the same reset steps, so only what follows the mesh is compared. For the cube
        // that leaves three BoxCollider events and the material.
        auto mesh = std::find(events.begin(), events.end(),
                              "SetSharedMesh MeshFilter " + std::to_string(MeshID(c.mesh)));
        // Also guards the next line, since mesh + 1 would step past the end if the event were
        // missing.
        ASSERT_NE(mesh, events.end());
        std::vector<std::string> after(mesh + 1, events.end());
        std::vector<std::string> expected = c.colliderEvents;
        expected.push_back("SetMaterialAtIndex MeshRenderer 0 4242");
        EXPECT_EQ(after, expected);
    }
}

TEST_F(CreatePrimitiveTest, TwoPrimitivesShareTheMeshAndTheMaterial)
{
    WriteBuiltinMeshes();
    GameObject* first = CreatePrimitive(kPrimitiveCube);
    GameObject* second = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Both cubes must be given the same mesh ID. A separate copy for the second cube would have
    // another ID and bring the count down to 1.
    const std::string mesh = "SetSharedMesh MeshFilter " + std::to_string(MeshID("Cube.fbx"));
    EXPECT_EQ(std::count(PrimitiveEvents().begin(), PrimitiveEvents().end(), mesh), 2);
    EXPECT_EQ(std::count(PrimitiveEvents().begin(), PrimitiveEvents().end(),
                         "SetMaterialAtIndex MeshRenderer 0 4242"),
              2);
}

TEST_F(CreatePrimitiveTest, TypesOutsideTheTableCreateNothing)
{
    // Comparing the number of live objects catches a game object that was created before the type
    // was refused and then left behind.
    const int before = Object::GetRegisteredObjectCount();
    // The table has six shapes, so -1 and 6 test the values next to its two ends and 100 one far
    // outside.
    for (int type : {-1, 6, 100})
        EXPECT_EQ(CreatePrimitive(type), nullptr) << type;
    EXPECT_EQ(Object::GetRegisteredObjectCount(), before);
}

TEST_F(CreatePrimitiveTest, WithoutBuiltinMeshesTheMeshIsNone)
{
    ScopedLogCapture log;
    // The registry is empty here, so the mesh lookup finds nothing. The mesh is then assigned with
    // ID 0, and the test requires that this happens without a log entry.
    GameObject* sphere = CreatePrimitive(kPrimitiveSphere);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    ASSERT_NE(sphere, nullptr);
    EXPECT_NE(std::find(PrimitiveEvents().begin(), PrimitiveEvents().end(), "SetSharedMesh MeshFilter 0"),
              PrimitiveEvents().end());
}

TEST_F(CreatePrimitiveTest, AComponentThatCannotBeAddedSkipsItsSteps)
{
    // No collider classes in this build: the sphere comes without one, and the rest still happens.
    UnregisterClassCallbacks(ClassID::SphereCollider);
    // Classes cannot simply be taken out of a running object model here, so the test cleans up the
    // registry and goes through the registration steps of SetUp again.
    RunClassCleanupCallbacks();
    CleanupObjectRegistry();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
    RegisterAllClasses();
    RegisterStands();
    // Needed a second time because RegisterStands has just put the sphere collider back. It must
    // go before the register callbacks run, or the class would exist again.
    UnregisterClassCallbacks(ClassID::SphereCollider);
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    RunClassInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    PrimitiveEvents().clear();
    ScopedLogCapture log;
    GameObject* sphere = CreatePrimitive(kPrimitiveSphere);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->FindComponentDerivedFrom(ClassID::Collider), nullptr);
    // The missing class has to be named in the log, so the failure to add the component does not
    // pass unnoticed.
    EXPECT_NE(log.All().find("SphereCollider"), std::string::npos) << log.All();
    // The material is the last step, so finding it at the end shows that creation went on past the
    // missing collider.
    EXPECT_EQ(PrimitiveEvents().back(), "SetMaterialAtIndex MeshRenderer 0 4242");
}
} // namespace
