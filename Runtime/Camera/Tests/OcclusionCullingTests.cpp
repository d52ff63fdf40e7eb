#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/OcclusionKit/OcclusionDataWriter.h"
#include "Platform/OcclusionKit/OcclusionSampleScenes.h"
#include "Runtime/Camera/Culling/OcclusionVisibility.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Tests/Support/CullingTestSupport.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/Quaternionf.h"

using culltest::Calls;
using culltest::CullingTest;
using culltest::TestRenderer;
using NameList = std::vector<std::string>;

namespace
{
// The two rooms of the kit's samples: room A is x in [0, 4], room B x in [4, 8], a door (gate 0, user
// index 100) in the wall between them; object i (user index 10 + i) is a box of half size 0.25 at the
// centre of cell i (cells of 2 units, 4 along x, 2 along z). Its renderers are registered out of order,
// after a dynamic renderer in room B.
class OcclusionCullingTest : public CullingTest
{
protected:
    void SetUp() override
    {
        CullingTest::SetUp();
        data = occlusion::BuildOcclusionData(occlusion::samples::TwoRooms(false));
        ASSERT_FALSE(data.empty());
        dynamic = &MakeRenderer("Dyn", Vector3f(6, 1, 2), Vector3f(0.25f, 0.25f, 0.25f));
        for (int i : {5, 2, 7, 0, 3, 1, 6, 4})
            objects[i] = &MakeRenderer(ObjectName(i).c_str(), CellCentre(i), Vector3f(0.25f, 0.25f, 0.25f));

        GameObject* door = CreateGameObjectWithHideFlags("Door", false, 0, "Transform", "OcclusionPortal", nullptr);
        door->Activate();
        portal = static_cast<OcclusionPortal*>(door->FindComponentExactClass(ClassID::OcclusionPortal));

        settings = static_cast<SceneSettings*>(
            Object::CreateByClassID(ClassID::SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
        settings->SetPVSObjectsArray(ObjectList());
        SceneSettings::PortalList portals;
        portals.resize(kPortalEntry + 1);
        portals[kPortalEntry] = PPtr<OcclusionPortal>(portal);
        settings->SetPVSPortalsArray(portals);
        ASSERT_TRUE(settings->SetOcclusionData(data.data(), data.size()));
    }

    static constexpr int kListLength = 18; // user indices 10..17
    static constexpr int kPortalEntry = 100 - kListLength;

    static std::string ObjectName(int i) { return "O" + std::to_string(i); }
    static Vector3f CellCentre(int i) { return Vector3f(1.0f + 2.0f * float(i % 4), 1.0f, 1.0f + 2.0f * float(i / 4)); }

    SceneSettings::RendererList ObjectList() const
    {
        SceneSettings::RendererList list;
        list.resize(kListLength);
        for (int i = 0; i < 8; ++i)
            list[size_t(10 + i)] = PPtr<Renderer>::FromInstanceID(objects[i]->GetInstanceID());
        return list;
    }

    // A camera in room A (or where asked) looking along +x.
    Camera& MakeRoomCamera(const Vector3f& position = Vector3f(1, 1, 2))
    {
        Camera& camera = MakeCameraAt("Main", position);
        camera.GetGameObject().GetTransform().SetLocalEulerAngles(Vector3f(0, 90, 0));
        camera.SetOcclusionCulling(true);
        return camera;
    }

    static NameList Sorted(NameList names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<uint8_t> data;
    TestRenderer* objects[8] = {};
    TestRenderer* dynamic = nullptr;
    OcclusionPortal* portal = nullptr;
    SceneSettings* settings = nullptr;
};

TEST_F(OcclusionCullingTest, TheRebuildPlacesNodeIAtObjectIAndFixesEveryHandle)
{
    EXPECT_TRUE(Scene().IsOcclusionDirty());
    EXPECT_EQ(Scene().GetOcclusionData(), nullptr);
    Scene().RebuildOcclusionIfNeeded();
    EXPECT_FALSE(Scene().IsOcclusionDirty());
    EXPECT_EQ(Scene().GetOcclusionData(), settings->GetOcclusionData());
    ASSERT_NE(Scene().GetOcclusionQuery(), nullptr);
    EXPECT_EQ(Scene().GetStaticObjectCount(), 8);
    EXPECT_EQ(Nodes(), (NameList{"O0", "O1", "O2", "O3", "O4", "O5", "O6", "O7", "Dyn"}));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Scene().GetBound(i).m_Center, CellCentre(i)) << i;
    // The portal got gate 0, open.
    EXPECT_EQ(portal->GetPortalIndex(), 0);
    EXPECT_TRUE(Scene().GetPortalState(0));

    // A static renderer that leaves keeps its slot as a placeholder; re-added it is dynamic until the next
    // rebuild, which puts it back.
    objects[3]->Unregister();
    EXPECT_EQ(Nodes(), (NameList{"O0", "O1", "O2", "-", "O4", "O5", "O6", "O7", "Dyn"}));
    objects[3]->Register();
    EXPECT_EQ(Nodes(), (NameList{"O0", "O1", "O2", "-", "O4", "O5", "O6", "O7", "Dyn", "O3"}));
    Scene().MarkOcclusionDirty();
    EXPECT_EQ(Scene().GetStaticObjectCount(), 0);
    EXPECT_EQ(Scene().GetRendererCount(), 9);
    Scene().RebuildOcclusionIfNeeded();
    EXPECT_EQ(Nodes(), (NameList{"O0", "O1", "O2", "O3", "O4", "O5", "O6", "O7", "Dyn"}));
}

TEST_F(OcclusionCullingTest, VisibleListsFromRoomAWithTheDoorOpenClosedAndDeactivated)
{
    Camera& camera = MakeRoomCamera();
    Scene().RebuildOcclusionIfNeeded();
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(results.sceneCullParameters.useOcclusion, 1);
        ASSERT_NE(results.output.occlusionVisibility, nullptr);
        // Cells 0 and 4 lie behind the camera; the rest of room A and all of room B through the door.
        EXPECT_EQ(Sorted(VisibleNames(results)), Sorted(NameList{"O1", "O5", "O2", "O3", "O6", "O7", "Dyn"}));
        EXPECT_EQ(results.output.visible[kStaticRenderers].size, 6);
        EXPECT_EQ(results.output.visible[kDynamicRenderers].size, 1);
    }
    portal->SetOpen(false);
    EXPECT_FALSE(Scene().GetPortalState(0));
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(VisibleNames(results), (NameList{"O1", "O5"}));
    }
    // An inactive portal counts as open; deactivating it opens its gate.
    portal->GetGameObject().Deactivate();
    EXPECT_TRUE(portal->IsOpen());
    EXPECT_TRUE(Scene().GetPortalState(0));
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(results.nodes.size(), 7u);
    }
    // A gate override for one culling: closed.
    const uint32_t closed = 0;
    CullingRequest request;
    request.camera = &camera;
    request.flags = kCullFlagOcclusionCull;
    request.gateStateOverride = &closed;
    CullResults results;
    CullCamera(request, results);
    EXPECT_EQ(VisibleNames(results), (NameList{"O1", "O5"}));
}

TEST_F(OcclusionCullingTest, ACameraOutsideTheVolumeFallsBackToTheFrustum)
{
    Camera& camera = MakeRoomCamera(Vector3f(-5, 1, 2));
    portal->SetOpen(false);
    Scene().RebuildOcclusionIfNeeded();
    EXPECT_FALSE(Scene().GetPortalState(0));
    CullResults results;
    camera.Cull(results);
    EXPECT_EQ(results.sceneCullParameters.useOcclusion, 0);
    EXPECT_EQ(results.sceneCullParameters.useOcclusionForShadowCasters, 0);
    EXPECT_EQ(results.sceneCullParameters.useOcclusionForLights, 1);
    EXPECT_EQ(VisibleNames(results).size(), 9u);
    EXPECT_EQ(results.output.visible[kStaticRenderers].size, 8);
    // Without occlusion culling on the camera the same lists come from the frustum alone.
    camera.SetOcclusionCulling(false);
    camera.GetGameObject().GetTransform().SetLocalPosition(Vector3f(1, 1, 2));
    CullResults frustum;
    camera.Cull(frustum);
    EXPECT_EQ(frustum.output.occlusionVisibility, nullptr);
    EXPECT_EQ(frustum.nodes.size(), 7u);
}

// The list names O0 twice (user indices 10 and 11) and never O1: object 0 takes O0's node, object 1 a
// placeholder, and O1 stays dynamic. Nothing is claimed twice, nothing is lost.
TEST_F(OcclusionCullingTest, ADuplicatedObjectEntryGetsAPlaceholder)
{
    SceneSettings::RendererList list = ObjectList();
    list[11] = list[10];
    // An entry of the wrong class and one that resolves to nothing.
    list[12] = PPtr<Renderer>::FromInstanceID(portal->GetInstanceID());
    list[13] = PPtr<Renderer>::FromInstanceID(123456);
    settings->SetPVSObjectsArray(list);
    Scene().MarkOcclusionDirty();
    Scene().RebuildOcclusionIfNeeded();
    EXPECT_EQ(Scene().GetStaticObjectCount(), 8);
    const NameList nodes = Nodes();
    EXPECT_EQ(NameList(nodes.begin(), nodes.begin() + 8), (NameList{"O0", "-", "-", "-", "O4", "O5", "O6", "O7"}));
    EXPECT_EQ(Sorted(NameList(nodes.begin() + 8, nodes.end())), (NameList{"Dyn", "O1", "O2", "O3"}));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(objects[i]->handle >= 0 && objects[i]->handle < Scene().GetRendererCount(), true) << i;

    // Culling skips the placeholders and tracks everything else.
    Camera& camera = MakeRoomCamera();
    CullResults results;
    camera.Cull(results);
    EXPECT_EQ(Sorted(VisibleNames(results)), Sorted(NameList{"O5", "O6", "O7", "Dyn", "O1", "O2", "O3"}));
}

// Portal entries of the wrong class, unresolvable, outside the list or naming one portal twice: no gate
// gets a portal it should not, and the rebuild goes through.
TEST_F(OcclusionCullingTest, BadPortalEntriesAreSkipped)
{
    struct Case
    {
        const char* what;
        int length;
        int id;
    };
    const Case cases[] = {
        {"a renderer in the portal list", kPortalEntry + 1, 1},
        {"an ID that resolves to nothing", kPortalEntry + 1, 987654},
        {"a list too short for the gate", kPortalEntry, 0},
        {"an empty list", 0, 0},
    };
    for (const Case& c : cases)
    {
        SceneSettings::PortalList portals;
        portals.resize(size_t(c.length));
        if (c.length > kPortalEntry)
            portals[kPortalEntry] = PPtr<OcclusionPortal>::FromInstanceID(
                c.id == 1 ? objects[0]->GetInstanceID() : c.id);
        settings->SetPVSPortalsArray(portals);
        portal->SetPortalIndex(-1);
        Scene().MarkOcclusionDirty();
        Scene().RebuildOcclusionIfNeeded();
        EXPECT_EQ(Scene().GetStaticObjectCount(), 8) << c.what;
        EXPECT_EQ(portal->GetPortalIndex(), -1) << c.what;
        EXPECT_FALSE(Scene().GetPortalState(0)) << c.what;
    }
    // The portal named twice (its entry and one before it, which no gate uses) still gets gate 0 once.
    SceneSettings::PortalList portals;
    portals.resize(kPortalEntry + 1);
    portals[kPortalEntry] = PPtr<OcclusionPortal>(portal);
    portals[0] = PPtr<OcclusionPortal>(portal);
    settings->SetPVSPortalsArray(portals);
    Scene().MarkOcclusionDirty();
    Scene().RebuildOcclusionIfNeeded();
    EXPECT_EQ(portal->GetPortalIndex(), 0);
    EXPECT_TRUE(Scene().GetPortalState(0));
}

TEST_F(OcclusionCullingTest, TheFilteredCountIsWrittenBackIntoTheKitsList)
{
    Scene().RebuildOcclusionIfNeeded();
    objects[2]->layer = 7;
    Scene().SetRendererLayer(objects[2]->handle, 7);
    Camera& camera = MakeRoomCamera();
    camera.SetCullingMask(~(1u << 7));
    CullResults results;
    camera.Cull(results);
    ASSERT_NE(results.output.occlusionVisibility, nullptr);
    EXPECT_EQ(results.output.visible[kStaticRenderers].size, 5);
    EXPECT_EQ(results.output.occlusionVisibility->objects.GetCount(), 5);
    EXPECT_EQ(results.output.occlusionVisibility->objects.GetStorage(), results.output.visible[kStaticRenderers].indices);
}

TEST_F(OcclusionCullingTest, PortalStatesAndBadGateIndices)
{
    // Without a query nothing happens, and nothing is logged.
    {
        ScopedLogCapture log;
        Scene().SetPortalState(0, false);
        Scene().SetPortalState(5, false);
        EXPECT_EQ(log.Count(), 0u);
    }
    Scene().RebuildOcclusionIfNeeded();
    for (int gate : {1, -1, 64})
    {
        ScopedLogCapture log;
        Scene().SetPortalState(gate, false);
        EXPECT_EQ(culltest::Messages(log), NameList{"Invalid portal index"}) << gate;
    }
    EXPECT_TRUE(Scene().GetPortalState(0));
    Scene().SetPortalState(0, false);
    EXPECT_FALSE(Scene().GetPortalState(0));
    // A portal the data does not list never touches the gates.
    GameObject* other = CreateGameObjectWithHideFlags("Other", false, 0, "Transform", "OcclusionPortal", nullptr);
    auto* unlisted = static_cast<OcclusionPortal*>(other->FindComponentExactClass(ClassID::OcclusionPortal));
    EXPECT_EQ(unlisted->GetPortalIndex(), -1);
    unlisted->SetOpen(true);
    unlisted->OnAfterLoad(0);
    EXPECT_FALSE(Scene().GetPortalState(0));
    // A listed portal pushes its state after it loads.
    portal->SetOpen(true);
    Scene().SetPortalState(0, false);
    portal->OnAfterLoad(0);
    EXPECT_TRUE(Scene().GetPortalState(0));
}

// The settings in use are destroyed while another scene's are being loaded: the renderer scene lets go of
// the data before it is freed, and the next camera culls with the new settings' data.
TEST_F(OcclusionCullingTest, DestroyingTheSettingsInUseNeverLeavesFreedDataToCull)
{
    Camera& camera = MakeRoomCamera();
    manager->RenderCameras();
    EXPECT_EQ(Scene().GetOcclusionData(), settings->GetOcclusionData());

    auto* next = static_cast<SceneSettings*>(
        Object::CreateByClassID(ClassID::SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    const std::vector<uint8_t> doors = occlusion::BuildOcclusionData(occlusion::samples::TwoRooms(true));
    ASSERT_TRUE(next->SetOcclusionData(doors.data(), doors.size()));
    next->SetPVSObjectsArray(ObjectList());

    DestroySingleObject(settings);
    settings = nullptr;
    EXPECT_EQ(Scene().GetOcclusionData(), nullptr);
    EXPECT_TRUE(Scene().IsOcclusionDirty());
    EXPECT_EQ(Scene().GetStaticObjectCount(), 0);
    {
        // No settings in the slot: frustum culling.
        CullResults results;
        manager->RenderCameras();
        camera.Cull(results);
        EXPECT_EQ(results.output.occlusionVisibility, nullptr);
        EXPECT_EQ(results.nodes.size(), 7u);
    }
    SetManagerPtrInContext(ManagerContext::kSceneSettings, next);
    next->OnAfterLoad(0);
    manager->RenderCameras();
    EXPECT_EQ(Scene().GetOcclusionData(), next->GetOcclusionData());
    EXPECT_EQ(Scene().GetStaticObjectCount(), 8);
    CullResults results;
    camera.Cull(results);
    EXPECT_NE(results.output.occlusionVisibility, nullptr);
}

// Directional shadow casters of an occlusion-culled camera go through the kit's shadow culler: with the
// door closed only room A's visible objects cast (straight down onto what the camera sees); with it open
// room B's objects and the dynamic renderer cast too. The casters behind the camera never do.
TEST_F(OcclusionCullingTest, DirectionalShadowCastersThroughTheOcclusionData)
{
    Camera& camera = MakeRoomCamera();
    Scene().RebuildOcclusionIfNeeded();
    GameObject* sunObject = CreateGameObjectWithHideFlags("Sun", false, 0, "Transform", "Light", nullptr);
    sunObject->GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
    auto* sun = static_cast<Light*>(sunObject->FindComponentExactClass(ClassID::Light));
    sun->SetType(kLightDirectional);
    sunObject->Activate();
    sun->RefreshTransform();

    const auto casters = [&](bool open) {
        portal->SetOpen(open);
        CullResults results;
        camera.Cull(results);
        EXPECT_NE(results.shadowCullData, nullptr);
        NameList names;
        if (results.shadowCullData == nullptr)
            return names;
        EXPECT_EQ(results.shadowCullData->visibleResults, &results);
        // A shadow distance of 20 (no quality settings here).
        ShadowCullData data = *results.shadowCullData;
        const Vector3f forward = data.viewDirection;
        data.shadowDistance = 20.0f;
        data.shadowFarScale = 20.0f / camera.GetFar();
        data.shadowFrustumPlanes[5] = data.casterFrustumPlanes[5] =
            Plane(-forward, Dot(forward, data.cameraPosition) + 20.0f);
        int counts[kCullingNodeListCount];
        for (int i = 0; i < kCullingNodeListCount; ++i)
            counts[i] = results.sceneCullParameters.nodeLists[i].count;
        CullingOutput output;
        output.Allocate(counts);
        CullShadowCasters(*sun, data, false, output);
        for (int list = 0; list < kCullingNodeListCount; ++list)
            for (int k = 0; k < output.visible[list].size; ++k)
            {
                const SceneNode& node = results.sceneCullParameters.nodeLists[list].nodes[output.visible[list].indices[k]];
                names.push_back(static_cast<TestRenderer*>(node.renderer)->Name());
            }
        return Sorted(names);
    };
    EXPECT_EQ(casters(false), (NameList{"O1", "O5"}));
    EXPECT_EQ(casters(true), Sorted(NameList{"O1", "O5", "O2", "O3", "O6", "O7", "Dyn"}));
}
} // namespace
