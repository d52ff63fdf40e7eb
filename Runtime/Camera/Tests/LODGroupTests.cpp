/*
 * Checks how groups of detail levels turn a camera's distance or size into a bit mask of levels
 * plus a fade value, and how those groups are tied to renderers. A group gets a record in the
 * manager when its object is activated, and its renderers' scene nodes then carry the record's
 * index and their level bits. The selection writes one mask and one fade per record, and record 0
 * stands for no group. Renderers must be brought into the scene with Update before a test reads
 * their nodes. The last tests cover the stored form and the entry points used by culling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
// A renderer of the mesh renderer's class ID with fixed unit bounds.
class LODBoxRenderer : public Renderer
{
public:
    using Super = Renderer;
    // Sharing the mesh renderer's class ID lets MakeRenderer create this class through the
    // component name "MeshRenderer" and cast the found component to it.
    static constexpr int kClassID = ClassID::MeshRenderer;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<LODBoxRenderer>(); }
    LODBoxRenderer(MemoryLabel label, ObjectCreateMode mode) : Renderer(kRendererMesh, label, mode) {}
    // Nothing is drawn in these tests; they read masks, fades and scene nodes instead.
    void Render(int, const ChannelAssignments&) override {}
    void UpdateLocalAABB() override
    {
        // The second vector is the extent, half the box's size, so 0.5 on each axis gives a box of
        // side 1 around the origin.
        GetTransformInfoForWriting().localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    }
};

class LODGroupTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacks(LODBoxRenderer::kClassID, &LODBoxRenderer::RegisterClass, nullptr, nullptr, nullptr);
    }
    // The base fixture comes first, then the renderer scene, after which the LOD manager has to
    // exist. The fatal assertion keeps a test body from running without a manager.
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        CreateRendererScene();
        ASSERT_NE(GetLODGroupManagerPtr(), nullptr);
    }

    static LODBoxRenderer& MakeRenderer(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshRenderer", nullptr);
        gameObject->Activate();
        return *static_cast<LODBoxRenderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer));
    }

    // A group at the origin with these heights; level i lists the renderers of lists[i]. Activated
    // (registered) unless asked not to.
    static LODGroup& MakeGroup(const char* name, const std::vector<float>& heights,
                               const std::vector<std::vector<Renderer*>>& lists = {}, float transition = 0.0f,
                               bool enabled = true, bool activate = true)
    {
        // The object is made inactive and filled in before it is activated, so registration sees
        // the final levels, transition and enabled state.
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "LODGroup", nullptr);
        auto* group = static_cast<LODGroup*>(gameObject->FindComponentExactClass(ClassID::LODGroup));
        // A new group already holds three default levels, so they are removed first; otherwise the
        // given heights would be appended behind them.
        group->GetLODs().clear();
        for (size_t i = 0; i < heights.size(); ++i)
        {
            // The reference is taken anew for each level and not kept across iterations, since
            // adding a level may move the array's storage. Heights beyond the end of the lists get
            // a level without renderers.
            LOD& lod = group->GetLODs().push_back();
            lod.screenRelativeHeight = heights[i];
            if (i < lists.size())
                for (Renderer* renderer : lists[i])
                    lod.renderers.push_back().renderer = PPtr<Renderer>(renderer);
        }
        group->SetScreenRelativeTransitionHeight(transition);
        group->SetEnabled(enabled);
        if (activate)
            gameObject->Activate();
        return *group;
    }

    // The camera sits on the z axis looking at a group at the origin, so the argument is exactly
    // the distance to the group's reference point.
    static LODParameters Perspective(float distance, float fov = 60.0f)
    {
        LODParameters p;
        p.cameraPosition = Vector3f(0, 0, -distance);
        p.fieldOfView = fov;
        return p;
    }

    struct Selection
    {
        std::vector<uint8_t> masks;
        std::vector<float> fades;
    };
    // Runs the manager's selection over all records. The arrays are sized by the record count and
    // prefilled with 0xEE and -7, values no test expects back, so an entry that the manager fails
    // to write shows up as a mismatch.
    static Selection Select(const LODParameters& parameters)
    {
        LODGroupManager& manager = GetLODGroupManager();
        Selection s;
        s.masks.assign(size_t(manager.GetRecordCount()), 0xEE);
        s.fades.assign(size_t(manager.GetRecordCount()), -7.0f);
        manager.CalculateLODMasks(parameters, s.masks.data(), s.fades.data());
        return s;
    }

    // Gives newly activated renderers their scene handle. Node looks a renderer up by that handle,
    // so this has to run first.
    void Update() { manager->UpdateAllRenderers(); }
    const SceneNode& Node(const Renderer& renderer)
    {
        return GetRendererScene().GetNode(renderer.GetSceneHandle());
    }
};

TEST_F(LODGroupTest, DefaultsAndManagerStartState)
{
    LODGroupManager& manager = GetLODGroupManager();
    // One record exists before there are any groups: record 0, which is why the first registered
    // group gets index 1.
    EXPECT_EQ(manager.GetRecordCount(), 1);
    EXPECT_EQ(manager.GetLODBias(), 1.0f);
    EXPECT_EQ(manager.GetMaximumLOD(), 0);

    GameObject* gameObject = CreateGameObjectWithHideFlags("G", false, 0, "Transform", "LODGroup", nullptr);
    auto* group = static_cast<LODGroup*>(gameObject->FindComponentExactClass(ClassID::LODGroup));
    // The object was never activated, so the group is not registered and its index is -1.
    EXPECT_EQ(group->GetLODGroupIndex(), -1);
    EXPECT_EQ(group->GetSize(), 1.0f);
    EXPECT_TRUE(group->GetEnabled());
    // A group made in the running program gets three levels.
    ASSERT_EQ(group->GetLODCount(), 3);
    EXPECT_EQ(group->GetLODs()[0].screenRelativeHeight, 0.6f);
    EXPECT_EQ(group->GetLODs()[1].screenRelativeHeight, 0.3f);
    EXPECT_EQ(group->GetLODs()[2].screenRelativeHeight, 0.1f);

    // Nine levels are cut to eight.
    for (int i = 0; i < 6; ++i)
        group->GetLODs().push_back().screenRelativeHeight = 0.05f;
    // Adding levels does not enforce the limit; this call does. Three defaults and six more make
    // nine, of which eight remain.
    group->CheckConsistency();
    EXPECT_EQ(group->GetLODCount(), 8);
}

TEST_F(LODGroupTest, PerspectiveSelectionOverADistanceSweepWithBiasAndMaximumLevel)
{
    LODGroup& group = MakeGroup("G", {0.6f, 0.3f, 0.1f});
    ASSERT_EQ(group.GetLODGroupIndex(), 1);
    LODGroupManager& manager = GetLODGroupManager();
    // 2·tan(30°)·d against 1/0.6, 1/0.3, 1/0.1: switches at d ≈ 1.443, 2.887 and 8.660.
    struct Case
    {
        float distance;
        float bias;
        int maximumLOD;
        uint8_t mask;
    };
    // Example for bias 2 at distance 2.8: 2·tan(30°)·2.8 is about 3.233, halved by the bias to
    // 1.617, which is below 1/0.6 = 1.667, so level 0 is chosen (mask 1). With bias 1 the same
    // distance gives level 1 (mask 2).
    const Case cases[] = {
        {0.5f, 1, 0, 1},  {1.4f, 1, 0, 1},   {1.5f, 1, 0, 2},   {2.8f, 1, 0, 2},  {2.9f, 1, 0, 4},
        {8.6f, 1, 0, 4},  {8.7f, 1, 0, 0},   {100.0f, 1, 0, 0},
        // Bias 2 doubles every switch distance.
        {2.8f, 2, 0, 1},  {3.0f, 2, 0, 2},   {17.0f, 2, 0, 4},  {17.5f, 2, 0, 0},
        // Maximum level 1: level 0 is never drawn; at or above the level count nothing is.
        {0.5f, 1, 1, 2},  {2.9f, 1, 1, 4},   {0.5f, 1, 2, 4},   {0.5f, 1, 3, 0},  {0.5f, 1, 40, 0},
    };
    for (const Case& c : cases)
    {
        // Both settings are written for each case, so none inherits the previous one's. They act
        // at selection time: the group is not registered again in between.
        manager.SetLODBias(c.bias);
        manager.SetMaximumLOD(c.maximumLOD);
        const Selection s = Select(Perspective(c.distance));
        ASSERT_EQ(s.masks.size(), 2u);
        EXPECT_EQ(s.masks[0], 0);
        EXPECT_EQ(s.fades[0], 0.0f);
        // The casts make a failure print the masks as numbers and not as characters.
        EXPECT_EQ(int(s.masks[1]), int(c.mask)) << c.distance << " bias " << c.bias << " max " << c.maximumLOD;
        // Without a transition height there is no fade band, so the fade is 1 whenever a level is
        // chosen and 0 when none is.
        EXPECT_EQ(s.fades[1], c.mask != 0 ? 1.0f : 0.0f) << c.distance;
    }
}

TEST_F(LODGroupTest, FadeBandDrawsBothLevelsWithTheFadeRunningToZeroAtTheSwitch)
{
    MakeGroup("G", {0.5f, 0.25f}, {}, 0.1f);
    const LODGroupRecord& record = GetLODGroupManager().GetRecord(1);
    // worldSize / (h0 - t) - worldSize / h0 = 2.5 - 2.
    EXPECT_FLOAT_EQ(record.fadeDistance, 0.5f);
    EXPECT_FLOAT_EQ(record.distances[0], 2.0f);
    EXPECT_FLOAT_EQ(record.distances[1], 4.0f);
    // The square of the last level's distance, 4 · 4; beyond it the group shows nothing.
    EXPECT_FLOAT_EQ(record.maxDistanceSqr, 16.0f);

    // Field of view 90°: size 2, so the scaled distance is 2·d.
    struct Case
    {
        float distance;
        uint8_t mask;
        float fade;
    };
    // The fade is the scaled distance left to the switch, divided by the band width. At 0.875 the
    // scaled distance is 1.75, so (2 - 1.75) / 0.5 = 0.5, and mask 3 holds levels 0 and 1. Mask 6
    // at 1.9 also sets the bit after the last level, although this group has only two levels, so
    // level 1 fades out with nothing replacing it.
    const Case cases[] = {
        {0.5f, 1, 1.0f},    // scaled 1: 1 short of the switch, outside the band
        {0.75f, 1, 1.0f},   // scaled 1.5: exactly the band's width away, outside it
        {0.875f, 3, 0.5f},  // scaled 1.75: in the band, halfway
        {0.99f, 3, 0.04f},  // scaled 1.98
        {1.5f, 2, 1.0f},    // scaled 3: level 1, one short of its switch, outside the band
        {1.9f, 6, 0.4f},    // scaled 3.8: level 1's band (the band width is the same for every level)
        {2.1f, 0, 0.0f},    // beyond the last level
    };
    for (const Case& c : cases)
    {
        const Selection s = Select(Perspective(c.distance, 90.0f));
        EXPECT_EQ(int(s.masks[1]), int(c.mask)) << c.distance;
        EXPECT_NEAR(s.fades[1], c.fade, 1e-4f) << c.distance;
    }
}

TEST_F(LODGroupTest, OrthographicSelectionUsesTheSizeAndNoMaximumDistance)
{
    MakeGroup("G", {0.6f, 0.3f, 0.1f});
    struct Case
    {
        float orthoSize;
        uint8_t mask;
    };
    // 2·orthoSize against 1.667, 3.333, 10; the camera distance plays no part.
    const Case cases[] = {{0.5f, 1}, {0.9f, 2}, {1.6f, 2}, {1.7f, 4}, {4.9f, 4}, {5.1f, 0}};
    for (const Case& c : cases)
    {
        // In perspective a distance of 1000 would lie far beyond the last switch at 10 and give
        // mask 0, so any level chosen here shows that the distance was ignored.
        LODParameters p = Perspective(1000.0f);
        p.isOrthographic = 1;
        p.orthoSize = c.orthoSize;
        const Selection s = Select(p);
        EXPECT_EQ(int(s.masks[1]), int(c.mask)) << c.orthoSize;
    }
}

TEST_F(LODGroupTest, RegistrationLinksRenderersWithTheirLevelBitsAndWarnsOfASecondGroup)
{
    LODBoxRenderer& a = MakeRenderer("A");
    LODBoxRenderer& b = MakeRenderer("B");
    // The renderers must have their scene nodes before the group is registered, since the index
    // and level bits checked below are read from those nodes.
    Update();
    ASSERT_NE(a.GetSceneHandle(), kInvalidSceneHandle);
    LODGroup& first = MakeGroup("First", {0.6f, 0.3f, 0.1f}, {{&a}, {&b}, {&a}});
    EXPECT_EQ(first.GetLODGroupIndex(), 1);
    EXPECT_EQ(a.GetLODGroup(), &first);
    EXPECT_EQ(Node(a).lodIndex, 1);
    // Renderer A is listed in levels 0 and 2, so its bits are 1 + 4 = 5; B is in level 1 only and
    // gets 2. A counts once in the cached list despite being listed twice.
    EXPECT_EQ(Node(a).lodMask, 5u);
    EXPECT_EQ(Node(b).lodMask, 2u);
    EXPECT_EQ(first.GetCachedRenderers().size(), 2u);

    // Capturing starts after the first group is registered, so the single expected text belongs to
    // the second group. The first group keeps the renderer; the second still gets a record but
    // caches nothing.
    ScopedLogCapture log;
    LODGroup& second = MakeGroup("Second", {0.5f}, {{&a}});
    EXPECT_EQ(second.GetLODGroupIndex(), 2);
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Renderer 'A' is registered with more than one LODGroup ('Second' and 'First')."),
              std::string::npos);
    EXPECT_EQ(a.GetLODGroup(), &first);
    EXPECT_EQ(Node(a).lodIndex, 1);
    EXPECT_TRUE(second.GetCachedRenderers().empty());

    // A renderer re-entering the scene asks its group for index and bits.
    int32_t index = -5;
    uint32_t mask = 0;
    first.GetLODGroupIndexAndMask(a, index, mask);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(mask, 5u);

    // Deactivating the group unlinks the renderers.
    first.GetGameObject().Deactivate();
    // Removing record 1 moves the second group from index 2 to 1. It does not take over renderer
    // A, which is left without a group, with index 0 and no level bits.
    EXPECT_EQ(first.GetLODGroupIndex(), -1);
    EXPECT_EQ(a.GetLODGroup(), nullptr);
    EXPECT_EQ(Node(a).lodIndex, 0);
    EXPECT_EQ(Node(a).lodMask, 0u);
    EXPECT_EQ(second.GetLODGroupIndex(), 1);
}

// A disabled group adds no record and reports index 0, while -1 means not registered. An unlinked
// renderer also has index 0, so the level bits tell the two apart: here they are 2, matched
// against a record whose mask stays 0, and they return to 0 once the group is deactivated.
TEST_F(LODGroupTest, ADisabledGroupLinksItsRenderersToTheAlwaysEmptyRecordZero)
{
    LODBoxRenderer& a = MakeRenderer("A");
    Update();
    LODGroup& group = MakeGroup("G", {0.6f, 0.3f}, {{}, {&a}}, 0.0f, false);
    EXPECT_EQ(group.GetLODGroupIndex(), 0);
    EXPECT_EQ(GetLODGroupManager().GetRecordCount(), 1);
    EXPECT_EQ(Node(a).lodIndex, 0);
    EXPECT_EQ(Node(a).lodMask, 2u);
    const Selection s = Select(Perspective(0.1f));
    EXPECT_EQ(s.masks[0], 0);
    group.GetGameObject().Deactivate();
    EXPECT_EQ(group.GetLODGroupIndex(), -1);
    EXPECT_EQ(Node(a).lodMask, 0u);
}

TEST_F(LODGroupTest, RemovingAGroupInTheMiddleMovesTheLastOneAndItsRenderers)
{
    LODBoxRenderer& r1 = MakeRenderer("R1");
    LODBoxRenderer& r3 = MakeRenderer("R3");
    Update();
    LODGroup& g1 = MakeGroup("G1", {0.6f}, {{&r1}});
    LODGroup& g2 = MakeGroup("G2", {0.3f});
    LODGroup& g3 = MakeGroup("G3", {0.1f}, {{&r3}});
    ASSERT_EQ(g3.GetLODGroupIndex(), 3);
    EXPECT_EQ(Node(r3).lodIndex, 3);

    // Records stay packed: the last one fills the gap, so G3 goes from 3 to 1 while G2 keeps 2.
    // The moved group's renderers must get the new index too, or their nodes would point at a
    // record that is gone. The distance 1 / 0.1 = 10 confirms that the record's contents moved
    // along.
    g1.GetGameObject().Deactivate();
    EXPECT_EQ(g1.GetLODGroupIndex(), -1);
    EXPECT_EQ(g3.GetLODGroupIndex(), 1);
    EXPECT_EQ(g2.GetLODGroupIndex(), 2);
    EXPECT_EQ(Node(r3).lodIndex, 1);
    EXPECT_EQ(Node(r3).lodMask, 1u);
    LODGroupManager& manager = GetLODGroupManager();
    ASSERT_EQ(manager.GetRecordCount(), 3);
    EXPECT_EQ(manager.GetRecord(1).group, &g3);
    EXPECT_FLOAT_EQ(manager.GetRecord(1).distances[0], 10.0f);

    // A destroyed renderer leaves its group's cached list.
    DestroyGameObjectHierarchy(r3.GetGameObject());
    EXPECT_TRUE(g3.GetCachedRenderers().empty());
}

TEST_F(LODGroupTest, ScalingChangesTheDistancesAndMovingOnlyTheReferencePoint)
{
    LODGroup& group = MakeGroup("G", {0.5f, 0.25f});
    group.SetLocalReferencePoint(Vector3f(0, 1, 0));
    LODGroupManager& manager = GetLODGroupManager();
    Transform& transform = group.GetGameObject().GetTransform();
    // The world size follows the largest absolute scale component: 3 here, so the distances are 3
    // / 0.5 = 6 and 3 / 0.25 = 12. The reference point keeps the sign, so y becomes 1 · -3 = -3.
    // The record is current right after the transform call, without an Update.
    transform.SetLocalScale(Vector3f(1, -3, 2));
    EXPECT_FLOAT_EQ(manager.GetRecord(1).distances[0], 6.0f);
    EXPECT_FLOAT_EQ(manager.GetRecord(1).distances[1], 12.0f);
    EXPECT_FLOAT_EQ(manager.GetRecord(1).worldReferencePoint.y, -3.0f);

    transform.SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_FLOAT_EQ(manager.GetRecord(1).worldReferencePoint.x, 5.0f);
    EXPECT_FLOAT_EQ(manager.GetRecord(1).worldReferencePoint.y, -3.0f);
    EXPECT_FLOAT_EQ(manager.GetRecord(1).distances[0], 6.0f);
}
TEST_F(LODGroupTest, StoredFormRoundTripsInItsFieldOrder)
{
    LODBoxRenderer& a = MakeRenderer("A");
    // The values differ from the defaults and from those given to the copy, so a field that was
    // not read back would be noticed. Neither group is activated, as storing needs no
    // registration.
    LODGroup& source = MakeGroup("G", {0.7f, 0.2f}, {{&a}, {&a}}, 0.05f, false, false);
    source.SetLocalReferencePoint(Vector3f(1, 2, 3));
    source.SetSize(4.0f);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(source);

    LODGroup& copy = MakeGroup("H", {}, {}, 0.0f, true, false);
    // The reader has to consume exactly the bytes written; a different count would mean that the
    // two sides disagree about the layout.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(copy, bytes), bytes.size());
    EXPECT_EQ(copy.GetLocalReferencePoint(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy.GetSize(), 4.0f);
    EXPECT_EQ(copy.GetScreenRelativeTransitionHeight(), 0.05f);
    EXPECT_FALSE(copy.GetEnabled());
    ASSERT_EQ(copy.GetLODCount(), 2);
    EXPECT_EQ(copy.GetLODs()[1].screenRelativeHeight, 0.2f);
    ASSERT_EQ(copy.GetLODs()[1].renderers.size(), 1u);
    EXPECT_EQ(copy.GetLODs()[1].renderers[0].renderer.GetInstanceID(), a.GetInstanceID());
    EXPECT_EQ(objectmodeltest::WriteStoredForm(copy), bytes);

    TypeTreeNode root;
    GenerateTypeTree(source, root, kTransferNone);
    std::vector<std::string> order;
    for (const TypeTreeNode& child : root.m_Children)
        order.push_back(child.m_Name.c_str());
    // A round trip alone would still pass if writing and reading swapped two fields in the same
    // way, so the order is pinned here by name.
    EXPECT_EQ(order, (std::vector<std::string>{"m_GameObject", "m_LocalReferencePoint", "m_Size",
                                                "m_ScreenRelativeTransitionHeight", "m_LODs", "m_Enabled"}));
    struct Node
    {
        const char* path;
        const char* type;
        uint32_t flags;
    };
    const Node nodes[] = {
        {"m_LocalReferencePoint", "Vector3f", kMetaValueStructure},
        {"m_LODs.Array.data", "LOD", 0},
        {"m_LODs.Array.data.screenRelativeHeight", "float", 0},
        {"m_LODs.Array.data.renderers.Array.data", "LODRenderer", 0},
        {"m_LODs.Array.data.renderers.Array.data.renderer", "PPtr<Renderer>", 0},
        {"m_Enabled", "bool", kMetaHidden},
    };
    for (const Node& n : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, n.path);
        ASSERT_NE(node, nullptr) << n.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), n.type) << n.path;
        // The child-alignment flag is masked out, so the table lists only the remaining flags of
        // each field.
        EXPECT_EQ(node->m_MetaFlag & ~uint32_t(kMetaAnyChildAligned), n.flags) << n.path;
    }
}

TEST_F(LODGroupTest, CullingCallPointsSeeTheRecordCountAndFillOnlyArraysOfThatSize)
{
    MakeGroup("G", {0.5f});
    EXPECT_EQ(GetLODGroupCountForCulling(), 2);
    std::vector<uint8_t> masks(2, 0xEE);
    std::vector<float> fades(2, -1.0f);
    // A count that is not the record count leaves the arrays alone.
    CalculateLODMasksForCulling(Perspective(0.1f), masks.data(), fades.data(), 3);
    EXPECT_EQ(masks[1], 0xEE);
    CalculateLODMasksForCulling(Perspective(0.1f), masks.data(), fades.data(), 2);
    EXPECT_EQ(masks[0], 0);
    // With the right count the group is chosen: at distance 0.1 the scaled distance is about
    // 0.115, well below 1 / 0.5 = 2, so level 0 is set.
    EXPECT_EQ(masks[1], 1);
}
} // namespace
