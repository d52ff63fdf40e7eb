// The track set-up on a track root built in code with children named by every marker (colliders, physic
// materials, layers, shadow flags, knockable props, start markers, the road's collider and material), and
// the lightmaps installed from JSON configurations, with the bad-input table.

#include <string>
#include <vector>

#include <gc/gc.h>

#include "Game/GameTexts.h"
#include "Game/Race/Knockables.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Shaders/Material.h"

namespace tracksetuptest
{
namespace
{
namespace ke = kavraengine;
using game::TrackSetup;
using racetest::MakeChild;
using racetest::RaisedBy;
using racetest::WrapperOf;
using servicestest::S;
using servicestest::Utf8;

// The set-up finds the layer by its name, so SetUp registers this number under the barrier marker;
// the tests then expect the number on the objects.
constexpr int kBarrierLayer = 12;

// Creates an engine object from T's class id and names it. The cast relies on T::kClassID naming T
// itself, so T has to be a concrete engine class.
template <class T> T& MakeAsset(const char* name)
{
    T& object =
        *static_cast<T*>(::Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object.SetName(name);
    return object;
}

// SetUp provides the layer, the two physic materials and a quad; a test hangs marked children
// under the track root and then calls Run, or Start directly when it wants to see what is raised.
// The expectations read colliders, layers and renderer flags back from those children.
class TrackSetupTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        RegisterDefaultLayer(kBarrierLayer, game::texts::kTrackBarrierMarker);
        road = &MakeAsset<PhysicMaterial>("Road");
        barrier = &MakeAsset<PhysicMaterial>("Barrier");
        AddResource(game::texts::kRoadPhysicMaterial, *road);
        AddResource(game::texts::kBarrierPhysicMaterial, *barrier);
        mesh = &MakeAsset<Mesh>("Quad");
        mesh->Reset();
        mesh->OnAfterLoad(4);
        const Vector3f positions[] = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
        mesh->SetVertices(positions, 4);
        // Two triangles share the edge between vertices 1 and 2 and turn the same way, making a
        // flat 10 by 10 quad. The vertices are set first because the indices refer to them.
        const uint32_t indices[] = {0, 2, 1, 1, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0));
        // The root gets no TrackSetup yet, since the set-up has to find the children already in
        // place.
        track = &MakeChild("Track", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    }
    void TearDown() override
    {
        // The static would otherwise point at this test's set-up after the scene is gone.
        TrackSetup::instance = nullptr;
        ServicesTest::TearDown();
    }

    // A child of the track with a mesh filter (the quad) and a renderer of the named materials.
    ::GameObject& Drawn(const char* name, ::GameObject* parent,
                        std::vector<const char*> materials = {"Plain"})
    {
        ::GameObject& object =
            MakeChild(name, parent, Vector3f(0.0f, 0.0f, 0.0f), "MeshFilter", "MeshRenderer");
        object.QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
        Renderer* renderer = object.QueryComponent<Renderer>();
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterialAtIndex(MakeAsset<Kavra::Material>(materials[i]).GetInstanceID(), int(i));
        return object;
    }
    // Keeps the component order, so a collider an object had before the set-up ran comes ahead of
    // one added by it. WallWithItsOwnColliderGetsASecond depends on this.
    static std::vector<Collider*> CollidersOf(::GameObject& object)
    {
        std::vector<Collider*> found;
        for (int i = 0; i < object.GetComponentCount(); ++i)
            if (auto* collider = dynamic_cast<Collider*>(&object.GetComponentAtIndex(i)))
                found.push_back(collider);
        return found;
    }
    static Renderer& RendererOf(::GameObject& object) { return *object.QueryComponent<Renderer>(); }
    TrackSetup* Run()
    {
        TrackSetup* setup = AddBehaviour<TrackSetup>(*track);
        RunFrame();
        return setup;
    }

    PhysicMaterial* road = nullptr;
    PhysicMaterial* barrier = nullptr;
    Mesh* mesh = nullptr;
    ::GameObject* track = nullptr;
};

TEST_F(TrackSetupTest, EveryMarkerOnATrackRoot)
{
    ::GameObject& mainRoad = Drawn("Road_Collider_Main", track, {"Asphalt_Lane", "Grass", "Tarmac_Patch"});
    ::GameObject& lines = Drawn("Lines", &mainRoad);
    ::GameObject& start = MakeChild("StartPoint_1", track, Vector3f(0.0f, 0.0f, 0.0f));
    ::GameObject& altStart = MakeChild("AltStart_1", track, Vector3f(0.0f, 0.0f, 0.0f));
    ::GameObject& wall = Drawn("Wall_North", track);
    ::GameObject& post = Drawn("Post", &wall);
    ::GameObject& rail = Drawn("Collider_Barrier_East", track);
    ::GameObject& hut = Drawn("Collider_Box_Hut", track);
    ::GameObject& rocks = Drawn("Rough_Rocks", track);
    ::GameObject& cones = MakeChild("Prop_Cones", track, Vector3f(0.0f, 0.0f, 0.0f));
    ::GameObject& coneA = Drawn("Cone_A", &cones);
    ::GameObject& coneB = Drawn("Cone_B", &cones);
    ::GameObject& crate = MakeChild("Prop_Crate", track, Vector3f(0.0f, 0.0f, 0.0f));
    ::GameObject& catcher = Drawn("Shadow_Catcher", track);
    ::GameObject& scenery = Drawn("Scenery", track);
    ::GameObject& ramp = Drawn("Collider_Ramp", track);
    ::GameObject& pitRoad = MakeChild("Road_Collider_Pit", track, Vector3f(0.0f, 0.0f, 0.0f), "MeshCollider");
    // The pit road has no mesh filter or renderer, so its collider is given the mesh by hand, and
    // the road material has to come from the main road.
    pitRoad.QueryComponent<MeshCollider>()->SetSharedMesh(mesh);

    TrackSetup* setup = Run();
    EXPECT_EQ(TrackSetup::instance.Get(), setup);
    EXPECT_EQ(setup->startPoint.Get(), WrapperOf<ke::Transform>(&start.GetTransform()));
    EXPECT_EQ(setup->alternativeStart.Get(), WrapperOf<ke::Transform>(&altStart.GetTransform()));

    // Roads: one smooth mesh collider with the road material each (the pit road keeps its own); the later
    // road is the road collider; the main road's last matching material is the road material.
    for (::GameObject* r : {&mainRoad, &pitRoad})
    {
        // One collider on the pit road too shows that a road's own mesh collider is reused, unlike
        // a wall's.
        const std::vector<Collider*> colliders = CollidersOf(*r);
        ASSERT_EQ(colliders.size(), 1u);
        auto* meshCollider = dynamic_cast<MeshCollider*>(colliders[0]);
        ASSERT_NE(meshCollider, nullptr);
        EXPECT_TRUE(meshCollider->GetSmoothSphereCollisions());
        EXPECT_EQ(meshCollider->GetMaterialInstanceID(), road->GetInstanceID());
        EXPECT_EQ(r->GetLayer(), 0);
    }
    // Both roads match; the pit road was created last, so its collider replaces the main road's in
    // the field.
    EXPECT_EQ(setup->roadCollider.Get(), WrapperOf<ke::Collider>(pitRoad.QueryComponent<MeshCollider>()));
    ASSERT_TRUE(setup->roadMaterial);
    // Looked for inside the name, so text added to the name of a material instance does not
    // matter.
    EXPECT_NE(Utf8(setup->roadMaterial->get_name()).find("Tarmac_Patch"), std::string::npos);
    EXPECT_TRUE(RendererOf(mainRoad).GetReceiveShadows());
    EXPECT_FALSE(RendererOf(mainRoad).GetCastShadows());

    // Walls, barrier rails and rough walls: a mesh collider each, the barrier material on the first, the
    // barrier layer on the whole subtree; only rough walls stay without smooth sphere collisions.
    for (::GameObject* b : {&wall, &rail, &rocks})
    {
        const std::vector<Collider*> colliders = CollidersOf(*b);
        ASSERT_EQ(colliders.size(), 1u);
        auto* meshCollider = dynamic_cast<MeshCollider*>(colliders[0]);
        ASSERT_NE(meshCollider, nullptr);
        EXPECT_EQ(meshCollider->GetMaterialInstanceID(), barrier->GetInstanceID());
        EXPECT_EQ(meshCollider->GetSmoothSphereCollisions(), b != &rocks);
        EXPECT_EQ(b->GetLayer(), kBarrierLayer);
    }
    // Post has no marker in its own name, so its layer can only come down from the wall above it.
    EXPECT_EQ(post.GetLayer(), kBarrierLayer);
    const std::vector<Collider*> hutColliders = CollidersOf(hut);
    ASSERT_EQ(hutColliders.size(), 1u);
    EXPECT_NE(dynamic_cast<BoxCollider*>(hutColliders[0]), nullptr);
    EXPECT_EQ(hutColliders[0]->GetMaterialInstanceID(), barrier->GetInstanceID());
    EXPECT_EQ(hut.GetLayer(), kBarrierLayer);

    // Props: a knockable cone on each child, or on the prop itself without children.
    auto coneOf = [](::GameObject& o)
    { return WrapperOf<ke::Transform>(&o.GetTransform())->GetComponent<game::KnockableCone>(); };
    EXPECT_NE(coneOf(coneA), nullptr);
    EXPECT_NE(coneOf(coneB), nullptr);
    EXPECT_EQ(coneOf(cones), nullptr);
    EXPECT_NE(coneOf(crate), nullptr);

    // Shadows: off everywhere, received again by roads and shadow catchers.
    EXPECT_TRUE(RendererOf(catcher).GetReceiveShadows());
    for (::GameObject* o : {&lines, &post, &coneA, &scenery, &ramp, &wall, &catcher})
        EXPECT_FALSE(RendererOf(*o).GetCastShadows()) << o->GetName();
    // The catcher is missing from this list because it receives shadows, though it casts none.
    for (::GameObject* o : {&lines, &post, &coneA, &scenery, &ramp, &wall})
        EXPECT_FALSE(RendererOf(*o).GetReceiveShadows()) << o->GetName();
    // The collider marker alone adds nothing.
    EXPECT_TRUE(CollidersOf(ramp).empty());
}

TEST_F(TrackSetupTest, WallWithItsOwnColliderGetsASecond)
{
    ::GameObject& wall = Drawn("Wall_South", track);
    AddComponent(wall, ClassID::MeshCollider, nullptr, nullptr);
    MeshCollider* own = wall.QueryComponent<MeshCollider>();
    Run();
    const std::vector<Collider*> colliders = CollidersOf(wall);
    ASSERT_EQ(colliders.size(), 2u);
    EXPECT_EQ(colliders[0], own);
    // The material goes to the first collider found, which is the wall's own; the one the set-up
    // adds behind it stays at id 0, no material.
    EXPECT_EQ(own->GetMaterialInstanceID(), barrier->GetInstanceID());
    EXPECT_EQ(colliders[1]->GetMaterialInstanceID(), 0);
}

TEST_F(TrackSetupTest, MissingAndWrongPhysicMaterials)
{
    ResetResources();
    ::GameObject& mainRoad = Drawn("Road_Collider_Main", track);
    TrackSetup* setup = Run();
    // A missing material leaves the collider on the world's default.
    EXPECT_EQ(mainRoad.QueryComponent<MeshCollider>()->GetMaterialInstanceID(), 0);
    EXPECT_TRUE(setup->roadCollider);
    // The typed load passes over a resource of another class under the name: no material either.
    AddTextResource(game::texts::kBarrierPhysicMaterial, "not a material");
    ::GameObject& wall = Drawn("Wall_West", track);
    // Start already ran in Run, so it is called by hand for a second pass that reaches the wall
    // made since.
    EXPECT_EQ(RaisedBy([&] { setup->Start(); }), "(nothing raised)");
    EXPECT_EQ(wall.QueryComponent<MeshCollider>()->GetMaterialInstanceID(), 0);
}

TEST_F(TrackSetupTest, GrandchildWithoutRendererEndsTheWalk)
{
    ::GameObject& first = Drawn("Wall_First", track);
    ::GameObject& holder = Drawn("Scenery", track);
    // Empty has a transform and no renderer. Its parent sits between the two walls, so the walk
    // has done the first wall and not yet the last when it fails.
    MakeChild("Empty", &holder, Vector3f(0.0f, 0.0f, 0.0f));
    ::GameObject& after = Drawn("Wall_After", track);
    // No frame runs here: the direct call to Start hands its exception to RaisedBy.
    TrackSetup* setup = AddBehaviour<TrackSetup>(*track);
    EXPECT_EQ(RaisedBy([&] { setup->Start(); }), "NullReferenceException");
    // What was done before the raise stays: the first wall keeps its collider.
    EXPECT_EQ(CollidersOf(first).size(), 1u);
    EXPECT_TRUE(CollidersOf(after).empty());
}

// Lightmaps: the engine's settings made current, textures and configurations the tests add.
class TrackLightmapTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        settings = &MakeAsset<LightmapSettings>("Lightmaps");
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        KeepOne();
    }
    // Mode 1 and one entry without a texture: what a refused load leaves.
    void KeepOne()
    {
        // A completed load sets mode 0, so mode 1 stays as proof that nothing was installed.
        settings->SetLightmapsMode(1);
        const LightmapData kept{};
        settings->SetLightmaps(&kept, 1);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        ServicesTest::TearDown();
    }
    Texture2D& AddLightmap(const std::string& path)
    {
        Texture2D& texture = MakeAsset<Texture2D>(path.c_str());
        AddResource(path.c_str(), texture);
        return texture;
    }
    void AddConfig(const char* name, const char* json)
    {
        // The name is the part of the track text before its last underscore; the suffix completes
        // the resource path.
        AddTextResource((std::string(name) + game::texts::kLightmapConfigSuffix).c_str(), json);
    }
    // The installed entries' lightmap ids, or the settings untouched (mode 1 and one empty entry).
    bool Unchanged() const
    {
        // The mode matters here: a load of one missing texture also leaves one entry with id 0,
        // but in mode 0.
        return settings->GetLightmapsMode() == 1 && settings->GetLightmaps().size() == 1 &&
               settings->GetLightmaps()[0].m_Lightmap.GetInstanceID() == 0;
    }

    LightmapSettings* settings = nullptr;
};

TEST_F(TrackLightmapTest, CountThreeInstallsIndicesInOrder)
{
    // The unused member shows that a key the loader does not read does no harm.
    AddConfig("Tracks/Paddock", "{\"count\": 3, \"unused\": [1, 2]}");
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(AddLightmap("Lightmaps/Day/Lightmap-" + std::to_string(i)).GetInstanceID());
    // A fourth texture exists beyond the count of 3; the size check below shows it is not picked
    // up.
    AddLightmap("Lightmaps/Day/Lightmap-3");
    TrackSetup::LoadLightmaps(S("Tracks/Paddock_Day"));
    EXPECT_EQ(settings->GetLightmapsMode(), 0);
    ASSERT_EQ(settings->GetLightmaps().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(settings->GetLightmaps()[size_t(i)].m_Lightmap.GetInstanceID(), ids[size_t(i)]) << i;
}

TEST_F(TrackLightmapTest, SplitAtTheLastSeparator)
{
    AddConfig("Tracks/Old_Paddock", "{\"count\":\"1\"}");
    const int id = AddLightmap("Lightmaps/Night/Lightmap-0").GetInstanceID();
    // The last underscore divides this into Tracks/Old_Paddock and Night; a split at the first
    // would look for the configuration of Tracks/Old. The count written as the string "1" is read
    // as 1.
    TrackSetup::LoadLightmaps(S("Tracks/Old_Paddock_Night"));
    ASSERT_EQ(settings->GetLightmaps().size(), 1u);
    EXPECT_EQ(settings->GetLightmaps()[0].m_Lightmap.GetInstanceID(), id);
    // An empty variant looks for "Lightmaps//Lightmap-i": missing, so the entry has none.
    AddConfig("Tracks/Coast", "{\"count\":2}");
    TrackSetup::LoadLightmaps(S("Tracks/Coast_"));
    // The count alone sets the number of entries, so two are installed even though neither texture
    // exists.
    ASSERT_EQ(settings->GetLightmaps().size(), 2u);
    EXPECT_EQ(settings->GetLightmaps()[0].m_Lightmap.GetInstanceID(), 0);
}

TEST_F(TrackLightmapTest, BadInput)
{
    AddConfig("Tracks/Malformed", "{\"count\": \"3}");
    AddConfig("Tracks/NoCount", "{\"lightmaps\": 3}");
    AddConfig("Tracks/Letters", "{\"count\": \"abc\"}");
    // 1.5 is not cut down to 1: its row expects no entries, the same as for letters or a missing
    // count.
    AddConfig("Tracks/Fraction", "{\"count\": 1.5}");
    // A negative count raises before the settings are written, instead of counting as zero.
    AddConfig("Tracks/Negative", "{\"count\": -1}");
    // Sits at the path where the texture is expected; the entry is still installed, with id 0.
    AddTextResource("Lightmaps/Day/Lightmap-0", "a text, not a texture");
    AddConfig("Tracks/WrongClass", "{\"count\": 1}");
    const struct
    {
        const char* text;
        const char* raised;
        int installed; // -1: the settings unchanged
    } rows[] = {
        {"Tracks/Paddock", "ArgumentOutOfRangeException", -1}, // no separator
        {"Tracks/Missing_Day", "(nothing raised)", -1},        // no configuration
        {"Tracks/Malformed_Day", "Exception", -1},             // the JSON reader's own error
        {"Tracks/NoCount_Day", "(nothing raised)", 0},
        {"Tracks/Letters_Day", "(nothing raised)", 0},
        {"Tracks/Fraction_Day", "(nothing raised)", 0},
        {"Tracks/Negative_Day", "OverflowException", -1},
        {"Tracks/WrongClass_Day", "(nothing raised)", 1}, // the typed load passes over the text
    };
    for (const auto& row : rows)
    {
        // Rows that succeed replace the settings, so the marked state is restored before each row.
        KeepOne();
        EXPECT_EQ(RaisedBy([&] { TrackSetup::LoadLightmaps(S(row.text)); }), row.raised) << row.text;
        if (row.installed < 0)
            EXPECT_TRUE(Unchanged()) << row.text;
        else
        {
            // Even with no entries a completed load counts: the mode goes to 0 and the old entry
            // is gone, which sets 0 apart from -1 in the table.
            EXPECT_EQ(settings->GetLightmapsMode(), 0) << row.text;
            ASSERT_EQ(settings->GetLightmaps().size(), size_t(row.installed)) << row.text;
            for (const LightmapData& entry : settings->GetLightmaps())
                EXPECT_EQ(entry.m_Lightmap.GetInstanceID(), 0) << row.text;
        }
    }
    EXPECT_EQ(RaisedBy([] { TrackSetup::LoadLightmaps(nullptr); }), "NullReferenceException");
}
// Gets an allocation failure without using up the machine's memory by limiting the collector's
// heap for one call, and checks that the failed load leaves the settings alone.
TEST_F(TrackLightmapTest, CountBeyondMemoryRaisesOutOfMemory)
{
    // The largest 32-bit int still reads as a count, so the failure comes from the array and not
    // from the number.
    AddConfig("Tracks/Huge", "{\"count\": 2147483647}");
    // A heap limit a little above what is in use: the array of entries finds no block.
    GC_set_max_heap_size(GC_get_heap_size() + (size_t(64) << 20));
    // The result is stored first, so the limit is lifted before the expectations run; for the
    // collector a maximum of 0 means no limit.
    const std::string raised = RaisedBy([] { TrackSetup::LoadLightmaps(S("Tracks/Huge_Day")); });
    GC_set_max_heap_size(0);
    EXPECT_EQ(raised, "OutOfMemoryException");
    EXPECT_TRUE(Unchanged());
}
} // namespace
} // namespace tracksetuptest
