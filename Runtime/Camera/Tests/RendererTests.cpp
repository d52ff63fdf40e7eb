/*
 * Exercises the Renderer component against a live renderer scene: joining and leaving, bounds,
 * sorting, materials, property blocks and the stored form. The renderers are components of real
 * game objects, built by MakeBox from a subclass with settable local bounds. Activating, enabling
 * or showing a renderer queues it, and Update() then runs the queue and gives it a handle, while
 * disabling, hiding or deactivating takes it out at once. What culling sees is read from the
 * scene's node and bound arrays through that handle, which can change when another renderer
 * leaves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/Hash.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

namespace
{
// A concrete renderer (the mesh renderer's class ID) whose local bounds are set directly; it counts its
// registration updates and can ask to be queued again from inside one.
class BoxRenderer : public Renderer
{
public:
    using Super = Renderer;
    // Taking the mesh renderer's class ID means that creating a "MeshRenderer" component by name
    // gives a BoxRenderer, which the cast in MakeBox relies on.
    static constexpr int kClassID = ClassID::MeshRenderer;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BoxRenderer>(); }
    BoxRenderer(MemoryLabel label, ObjectCreateMode mode) : Renderer(kRendererMesh, label, mode) {}

    void Render(int, const ChannelAssignments&) override {}
    // Changing localBounds marks nothing by itself, so a test that changes it calls
    // BoundsChanged() to have this run again.
    void UpdateLocalAABB() override { GetTransformInfoForWriting().localAABB = localBounds; }
    // Registers through the base class first and then carries out the one-time requests, so
    // requeueing or destroying happens in the middle of the queue walk but after this renderer has
    // been dealt with.
    void UpdateSceneRegistration() override
    {
        ++registrationUpdates;
        Renderer::UpdateSceneRegistration();
        if (requeueOnce)
        {
            requeueOnce = false;
            SetPendingSceneUpdate(true);
        }
        if (destroyDuringUpdate != nullptr)
        {
            // Copied to a local and cleared before the call, so no member is touched after the
            // destruction, even if the victim is this renderer's own game object.
            GameObject* victim = destroyDuringUpdate;
            destroyDuringUpdate = nullptr;
            DestroyGameObjectHierarchy(*victim);
        }
    }

    AABB localBounds{Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)};
    int registrationUpdates = 0;
    bool requeueOnce = false;
    GameObject* destroyDuringUpdate = nullptr;
};

// Keeps the first line of a captured text, so whatever follows a line break does not affect
// comparisons. Without a break, find gives npos and the whole text is kept.
std::vector<std::string> Messages(const ScopedLogCapture& log)
{
    std::vector<std::string> messages;
    for (const std::string& text : log.Texts())
        messages.push_back(text.substr(0, text.find('\n')));
    return messages;
}

// Builds a layer with separate user and unique IDs, so the tests can tell which one a call takes
// or returns: setting by 77 finds "Front", whose reported ID is 5.
SortingLayerEntry Layer(const char* name, uint32_t userID, uint32_t uniqueID)
{
    SortingLayerEntry entry;
    entry.name = name;
    entry.userID = userID;
    entry.uniqueID = uniqueID;
    return entry;
}

class RendererTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        // Puts BoxRenderer in the mesh renderer's place. The material class is registered as well
        // because some tests create and instantiate materials.
        RegisterClassCallbacks(BoxRenderer::kClassID, &BoxRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        // The renderer scene's pipeline steps, the registration refresh among them, as the player has them.
        CreateRendererScene();
        // Sorting layers: "Default" (value 0), "Back" (1), "Front" (2).
        tags = static_cast<TagManager*>(
            Object::CreateByClassID(ClassID::TagManager, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(tags, nullptr);
        // Renderers look up sorting layers through the manager context, so the manager has to be
        // there before a test sets a layer.
        SetManagerPtrInContext(ManagerContext::kTagManager, tags);
        // Cleared first, because a layer's value is its position in the list: the three entries
        // pushed next must get 0, 1 and 2.
        tags->GetSortingLayers().clear();
        tags->GetSortingLayers().push_back(Layer("Default", 0, 0));
        tags->GetSortingLayers().push_back(Layer("Back", 3, 30));
        tags->GetSortingLayers().push_back(Layer("Front", 5, 77));
        tags->UpdateDefaultSortingLayerIndex();
    }

    // The object starts inactive so that its position is set before activation queues the
    // renderer. Passing false leaves activation to the test, which can then change the renderer
    // before it is queued.
    static BoxRenderer& MakeBox(const char* name, const Vector3f& position, bool active = true)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshRenderer", nullptr);
        gameObject->GetTransform().SetLocalPosition(position);
        auto* renderer = static_cast<BoxRenderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer));
        if (active)
            gameObject->Activate();
        return *renderer;
    }

    void Update() { manager->UpdateAllRenderers(); }
    RendererScene& Scene() { return GetRendererScene(); }

    TagManager* tags = nullptr;
};

TEST_F(RendererTest, ANewRendererJoinsTheSceneAtTheNextUpdateWithItsEntryFields)
{
    BoxRenderer& box = MakeBox("A", Vector3f(1, 2, 3));
    // Set after queueing but before the update; the node is filled at registration and so gets
    // layer 4.
    box.GetGameObject().SetLayer(4);
    EXPECT_EQ(box.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_TRUE(box.IsPendingSceneUpdate());
    EXPECT_EQ(Scene().GetRendererCount(), 0);

    Update();
    ASSERT_EQ(box.GetSceneHandle(), 0);
    EXPECT_FALSE(box.IsPendingSceneUpdate());
    EXPECT_EQ(Scene().GetRendererCount(), 1);
    const SceneNode& node = Scene().GetNode(0);
    EXPECT_EQ(node.renderer, static_cast<BaseRenderer*>(&box));
    EXPECT_EQ(node.layer, 4u);
    EXPECT_EQ(node.lodIndex, 0);
    EXPECT_EQ(node.lodMask, 0u);
    EXPECT_EQ(node.boundsDirty, 0);
    EXPECT_EQ(Scene().GetBound(0).m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(Scene().GetBound(0).m_Extent, Vector3f(0.5f, 0.5f, 0.5f));

    // A second update has nothing queued.
    Update();
    // The count would be 2 if the first update had left the renderer in the queue.
    EXPECT_EQ(box.registrationUpdates, 1);
}

// Leaving is immediate because the scene must not keep a node for a disabled renderer, while
// returning goes through the queue and appends at the end, so B comes back as 1 rather than 0.
TEST_F(RendererTest, DisablingLeavesAtOnceAndReEnablingReturnsAtTheNextUpdate)
{
    BoxRenderer& a = MakeBox("A", Vector3f(0, 0, 0));
    BoxRenderer& b = MakeBox("B", Vector3f(5, 0, 0));
    Update();
    // Front insertion: the most recently queued renderer registered first.
    EXPECT_EQ(b.GetSceneHandle(), 0);
    EXPECT_EQ(a.GetSceneHandle(), 1);

    b.SetEnabled(false);
    EXPECT_EQ(b.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_FALSE(b.IsPendingSceneUpdate());
    // The last node moved into the hole and the scene told its renderer.
    EXPECT_EQ(a.GetSceneHandle(), 0);
    EXPECT_EQ(Scene().GetRendererCount(), 1);

    b.SetEnabled(true);
    EXPECT_EQ(b.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_TRUE(b.IsPendingSceneUpdate());
    Update();
    EXPECT_EQ(b.GetSceneHandle(), 1);
    EXPECT_EQ(Scene().GetNode(1).renderer, static_cast<BaseRenderer*>(&b));
    EXPECT_EQ(Scene().GetBound(1).m_Center, Vector3f(5, 0, 0));

    // Deactivating the game object takes the renderer out and off the queue.
    a.SetEnabled(false);
    // A is now out of the scene and waiting, while B is registered at 0. B can then leave without
    // disturbing the queued A, which takes handle 0 at the next update.
    a.SetEnabled(true);
    ASSERT_TRUE(a.IsPendingSceneUpdate());
    b.GetGameObject().Deactivate();
    EXPECT_EQ(b.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_FALSE(b.IsPendingSceneUpdate());
    Update();
    EXPECT_EQ(a.GetSceneHandle(), 0);
    EXPECT_EQ(Scene().GetRendererCount(), 1);
}

TEST_F(RendererTest, AnInvisibleRendererNeverEntersWhateverItsEnabledFlag)
{
    // Created inactive so that the visible flag is already clear when activation would queue the
    // renderer.
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0), false);
    box.SetVisible(false);
    box.GetGameObject().Activate();
    Update();
    EXPECT_EQ(box.GetSceneHandle(), kInvalidSceneHandle);
    box.SetEnabled(true);
    Update();
    EXPECT_EQ(box.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(Scene().GetRendererCount(), 0);
    // Showing the renderer is enough to queue it again; no further enable call is needed.
    box.SetVisible(true);
    Update();
    EXPECT_EQ(box.GetSceneHandle(), 0);
    // Visible cleared on a registered renderer: out at once.
    box.SetVisible(false);
    EXPECT_EQ(box.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(Scene().GetRendererCount(), 0);
}

// The most recently queued renderer goes first, so B runs and queues itself while A is still
// waiting. The walk must not pick B up again, or a renderer that requeues itself at each update
// would keep it from ending.
TEST_F(RendererTest, ARendererQueuedDuringItsOwnUpdateWaitsForTheNextFrame)
{
    BoxRenderer& a = MakeBox("A", Vector3f(0, 0, 0));
    BoxRenderer& b = MakeBox("B", Vector3f(0, 0, 0));
    b.requeueOnce = true;
    Update();
    EXPECT_EQ(b.registrationUpdates, 1);
    EXPECT_EQ(a.registrationUpdates, 1);
    EXPECT_TRUE(b.IsPendingSceneUpdate());
    Update();
    EXPECT_EQ(b.registrationUpdates, 2);
    // A did not ask again, so the second update leaves it alone.
    EXPECT_EQ(a.registrationUpdates, 1);
    EXPECT_FALSE(b.IsPendingSceneUpdate());
    EXPECT_EQ(Scene().GetRendererCount(), 2);
}

// The walk must cope with its next entry vanishing. C registers at 0 and destroys B, then A is
// reached and takes 1; the reference b is dead from then on and is not read.
TEST_F(RendererTest, ARendererDestroyedOrDeactivatedByAnotherOnesUpdateIsSkipped)
{
    BoxRenderer& a = MakeBox("A", Vector3f(0, 0, 0));
    BoxRenderer& b = MakeBox("B", Vector3f(0, 0, 0));
    BoxRenderer& c = MakeBox("C", Vector3f(0, 0, 0));
    // Walk order C, B, A: C destroys B, the next in line.
    c.destroyDuringUpdate = &b.GetGameObject();
    Update();
    EXPECT_EQ(c.registrationUpdates, 1);
    EXPECT_EQ(a.registrationUpdates, 1);
    EXPECT_EQ(Scene().GetRendererCount(), 2);
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(a.GetSceneHandle(), 1);
}

// A refused attempt still uses up the queue entry, so the renderer does not retry on its own.
TEST_F(RendererTest, ALockedSceneRefusesTheRegistrationAndTheRendererStaysOut)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    Scene().Lock(true);
    Update();
    Scene().Lock(false);
    EXPECT_EQ(box.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_FALSE(box.IsPendingSceneUpdate());
    Update();
    EXPECT_EQ(box.GetSceneHandle(), kInvalidSceneHandle);
    // The renderer was enabled all along, yet this call queues it again and so ends the wait.
    box.SetEnabled(true);
    Update();
    EXPECT_EQ(box.GetSceneHandle(), 0);
}

TEST_F(RendererTest, TransformAndLayerMessagesKeepTheEntryCurrent)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    Update();
    ASSERT_EQ(box.GetSceneHandle(), 0);

    box.GetGameObject().GetTransform().SetLocalPosition(Vector3f(7, 0, 0));
    EXPECT_TRUE(box.IsTransformDirty());
    // Moving the object flags the renderer and its node together, but the scene's bound keeps the
    // old place until UpdateDirtyBounds.
    EXPECT_EQ(Scene().GetNode(0).boundsDirty, 1);
    Scene().UpdateDirtyBounds();
    EXPECT_EQ(Scene().GetBound(0).m_Center, Vector3f(7, 0, 0));

    // Unlike bounds, the layer is written to the node at once and needs no update step.
    box.GetGameObject().SetLayer(9);
    EXPECT_EQ(Scene().GetNode(0).layer, 9u);
}

// A scale that differs between axes is worked into the local box: 0.5 x (2, 4, 2) gives extents 1,
// 2, 1, with an inverse scale of 1. An equal scale of 2 leaves the local box at 0.5, gives world
// extents of 1 and is recorded as 1 / 2.
TEST_F(RendererTest, NonUniformScaleMovesIntoTheLocalBoundsAndUniformScaleIntoTheInverseScale)
{
    BoxRenderer& box = MakeBox("A", Vector3f(1, 0, 0));
    box.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 4, 2));
    const TransformInfo& info = box.GetTransformInfo();
    // The drawing matrix keeps position and rotation only; the bounds carry the scale.
    EXPECT_EQ(info.worldMatrix.Get(0, 0), 1.0f);
    EXPECT_EQ(info.worldMatrix.Get(1, 1), 1.0f);
    EXPECT_EQ(info.worldMatrix.Get(0, 3), 1.0f);
    EXPECT_EQ(info.localAABB.m_Extent, Vector3f(1, 2, 1));
    EXPECT_EQ(info.worldAABB.m_Extent, Vector3f(1, 2, 1));
    EXPECT_EQ(info.invScale, 1.0f);

    box.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    const TransformInfo& uniform = box.GetTransformInfo();
    EXPECT_EQ(uniform.localAABB.m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(uniform.worldAABB.m_Extent, Vector3f(1, 1, 1));
    EXPECT_EQ(uniform.invScale, 0.5f);
}

// The key holds the sorting order in its upper 16 bits and the layer's list position in its lower
// 16. Order -1 is 0xFFFF and "Front" is at 2, which gives 0xFFFF0002.
TEST_F(RendererTest, SortingKeyPacksOrderAndLayerValue)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    EXPECT_EQ(box.GetSortingKey(), 0);
    box.SetSortingLayerID(77);
    EXPECT_EQ(box.GetSortingLayerValue(), 2);
    box.SetSortingOrder(-1);
    EXPECT_EQ(uint32_t(box.GetSortingKey()), 0xFFFF0002u);
    // The layer was set by its unique ID 77 but is reported by its user ID 5.
    EXPECT_EQ(box.GetSortingLayerID(), 5);
    EXPECT_EQ(std::string(box.GetSortingLayerName().c_str()), "Front");

    box.SetSortingLayerName("Back");
    EXPECT_EQ(box.GetSortingLayerUniqueID(), 30u);
    // Changing the layer rewrites the lower half alone; the order -1 stays in the upper half.
    EXPECT_EQ(uint32_t(box.GetSortingKey()), 0xFFFF0001u);
    // Unknown names and unique IDs give layer value 0, which reports no layer without the TagManager.
    box.SetSortingLayerName("Nowhere");
    EXPECT_EQ(box.GetSortingLayerUniqueID(), 0u);
    box.SetSortingLayerID(12345);
    EXPECT_EQ(box.GetSortingLayerValue(), 0);
    SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
    EXPECT_EQ(box.GetSortingLayerID(), 0);
    EXPECT_TRUE(box.GetSortingLayerName().empty());
    // The value 0 and the order live in the renderer, so the key still reads without a manager.
    EXPECT_EQ(uint32_t(box.GetSortingKey()), 0xFFFF0000u);
}

TEST_F(RendererTest, MaterialCountAndSubsetTables)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    // Created objects get one null material slot.
    box.ApplyDefaultsOnCreate();
    ASSERT_EQ(box.GetMaterialCount(), 1);
    EXPECT_EQ(box.GetMaterial(0).GetInstanceID(), 0);
    EXPECT_EQ(box.GetSubsetIndex(0), 0);

    box.SetSubsetIndex(0, 5);
    EXPECT_EQ(std::vector<uint32_t>(box.GetSubsetIndices().begin(), box.GetSubsetIndices().end()),
              std::vector<uint32_t>{5});
    struct Case
    {
        int count;
        std::vector<uint32_t> subsets;
    };
    // The cases run in sequence on one renderer that starts with subset 5 in slot 0. Growing gives
    // a new slot its own index, so 3 yields 5, 1, 2; shrinking cuts the tail, and asking for the
    // same count changes nothing.
    const Case cases[] = {{3, {5, 1, 2}}, {1, {5}}, {4, {5, 1, 2, 3}}, {4, {5, 1, 2, 3}}, {0, {}}};
    for (const Case& c : cases)
    {
        box.SetMaterialCount(c.count);
        EXPECT_EQ(box.GetMaterialCount(), c.count);
        EXPECT_EQ(box.GetMaterials().capacity() >= size_t(c.count), true);
        EXPECT_EQ(std::vector<uint32_t>(box.GetSubsetIndices().begin(), box.GetSubsetIndices().end()), c.subsets)
            << c.count;
    }
    // Growing sets exactly the count's capacity; new slots hold null.
    BoxRenderer& fresh = MakeBox("B", Vector3f(0, 0, 0));
    ASSERT_EQ(fresh.GetMaterialCount(), 1);
    // The list stores instance IDs, so a number with no material behind it can be set and read
    // back.
    fresh.SetMaterialAtIndex(1234, 0);
    fresh.SetMaterialCount(3);
    EXPECT_EQ(fresh.GetMaterials().capacity(), 3u);
    EXPECT_EQ(fresh.GetMaterialInstanceID(0), 1234);
    EXPECT_EQ(fresh.GetMaterialInstanceID(2), 0);
    box.SetMaterialCount(3);
    // An empty subset list stays empty when the count changes.
    box.ClearSubsetIndices();
    box.SetMaterialCount(5);
    EXPECT_TRUE(box.GetSubsetIndices().empty());
    // With no subset list, a slot's subset is its own index.
    EXPECT_EQ(box.GetSubsetIndex(4), 4);

    // Indices -1 and past the end change nothing but still mark the bounds changed.
    Update();
    ASSERT_NE(box.GetSceneHandle(), kInvalidSceneHandle);
    for (int index : {-1, 5, 1000})
    {
        // Brings the renderer up to date, and the next call clears the node's flag. Without both,
        // a mark left by the previous index would satisfy the checks below.
        box.GetTransformInfo();
        Scene().UpdateDirtyBounds();
        box.SetSubsetIndex(index, 9);
        EXPECT_TRUE(box.IsBoundsDirty()) << index;
        EXPECT_EQ(Scene().GetNode(box.GetSceneHandle()).boundsDirty, 1) << index;
    }
    // The list was empty before the loop and now holds one entry per slot, each its own index: the
    // refused writes filled it in, and the 9 went nowhere.
    EXPECT_EQ(std::vector<uint32_t>(box.GetSubsetIndices().begin(), box.GetSubsetIndices().end()),
              (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(box.GetSubsetIndex(3), 3);

    ScopedLogCapture log;
    // A negative count is refused with one message, and the five slots stay.
    box.SetMaterialCount(-2);
    EXPECT_EQ(box.GetMaterialCount(), 5);
    EXPECT_EQ(log.Count(), 1u);
}

// The hash depends on the block's contents alone and is recomputed on request: going from 2 to 3
// changes it, and going back to 2 restores the first value.
TEST_F(RendererTest, PropertyBlockValuesDriveTheBatchingHash)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    EXPECT_EQ(box.GetPropertyBlock(), nullptr);
    box.UpdateCustomPropertiesHash();
    EXPECT_EQ(box.GetCustomPropertiesHash(), 0u);

    RendererPropertyBlock& block = box.GetOrCreatePropertyBlock();
    EXPECT_EQ(box.GetPropertyBlock(), &block);
    EXPECT_EQ(&box.GetOrCreatePropertyBlock(), &block);
    block.AddFloat(1, 2.0f);
    block.AddTexture(2, 2, 0x7FC00001u);
    box.UpdateCustomPropertiesHash();
    const uint32_t first = box.GetCustomPropertiesHash();
    // Two values are hashed, one for the float and one for the texture, so the length is 2 x 4 = 8
    // bytes.
    EXPECT_EQ(first, ComputeMurmurHash32(block.GetValues().data(), 2 * sizeof(float), 0x9747b28cu));
    EXPECT_NE(first, 0u);

    block.ReplaceFloat(1, 3.0f);
    box.UpdateCustomPropertiesHash();
    EXPECT_NE(box.GetCustomPropertiesHash(), first);
    block.ReplaceFloat(1, 2.0f);
    box.UpdateCustomPropertiesHash();
    EXPECT_EQ(box.GetCustomPropertiesHash(), first);

    box.ClearPropertyBlock();
    EXPECT_EQ(box.GetPropertyBlock(), nullptr);
    // Clearing the block resets the hash as well, with no update call in between.
    EXPECT_EQ(box.GetCustomPropertiesHash(), 0u);
}

TEST_F(RendererTest, LightmapIndexRule)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    struct Case
    {
        int index, stored;
        bool logged;
    };
    // The limit falls between 255, which is taken quietly as none, and 256, the first value to
    // log; both end up stored as 255.
    const Case cases[] = {{-1, 255, false}, {0, 0, false}, {254, 254, false}, {255, 255, false},
                          {256, 255, true}, {10000, 255, true}};
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        box.SetLightmapIndex(c.index);
        EXPECT_EQ(box.GetLightmapIndexByte(), c.stored) << c.index;
        EXPECT_EQ(Messages(log), c.logged ? std::vector<std::string>{"Lightmap index must be less than 256"}
                                          : std::vector<std::string>{})
            << c.index;
    }
}

// Writes a renderer, reads the bytes into a second one and writes that again. Equal bytes show
// that no stored field was lost or changed on the way.
TEST_F(RendererTest, StoredFormRoundTripsWithItsNodesAndAlignment)
{
    BoxRenderer& source = MakeBox("A", Vector3f(0, 0, 0));
    // Most fields get values other than their defaults, so a field skipped on reading would show
    // up. Receive shadows stays at its default and must come back as true.
    source.SetEnabled(false);
    source.SetCastShadows(false);
    source.SetLightmapIndex(7);
    source.SetLightmapScaleOffset(Vector4f(2, 3, 4, 5));
    source.SetMaterialCount(2);
    source.SetMaterialAtIndex(42, 0);
    source.SetSubsetIndex(1, 6);
    source.SetUseLightProbes(true);
    source.SetSortingLayerID(77);
    source.SetSortingOrder(-3);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(source);

    BoxRenderer& copy = MakeBox("B", Vector3f(0, 0, 0));
    // The reader returns the number of bytes it used, and a match with the size means nothing was
    // left over.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(copy, bytes), bytes.size());
    EXPECT_FALSE(copy.GetEnabled());
    EXPECT_FALSE(copy.GetCastShadows());
    EXPECT_TRUE(copy.GetReceiveShadows());
    EXPECT_EQ(copy.GetLightmapIndex(), 7);
    EXPECT_EQ(copy.GetLightmapScaleOffset().w, 5.0f);
    ASSERT_EQ(copy.GetMaterialCount(), 2);
    EXPECT_EQ(copy.GetMaterialInstanceID(0), 42);
    EXPECT_EQ(std::vector<uint32_t>(copy.GetSubsetIndices().begin(), copy.GetSubsetIndices().end()),
              (std::vector<uint32_t>{0, 6}));
    EXPECT_TRUE(copy.GetUseLightProbes());
    // The layer travels as its unique ID 77 and is looked up in the layer list on loading, where
    // "Front" is at position 2.
    EXPECT_EQ(copy.GetSortingLayerValue(), 2);
    EXPECT_EQ(copy.GetSortingOrder(), -3);
    EXPECT_EQ(objectmodeltest::WriteStoredForm(copy), bytes);

    // The tail after the component: 4 flag bytes, 16 float bytes, materials (4 + 2 x 8), subsets (4 + 2 x 4),
    // the root (8), the probe flag padded to 4, the anchor (8), the layer ID (4), the order padded to 4.
    BoxRenderer& created = MakeBox("C", Vector3f(0, 0, 0));
    created.SetMaterialCount(0);
    const std::vector<uint8_t> empty = objectmodeltest::WriteStoredForm(created);
    // The two stored forms differ just in list contents: two material references of 8 bytes and
    // two subsets of 4, so 24 bytes. The lists' length fields are present even when empty.
    EXPECT_EQ(bytes.size() - empty.size(), size_t(2 * 8 + 2 * 4));
    const size_t tail = 4 + 16 + 4 + 4 + 8 + 4 + 8 + 4 + 4;
    ASSERT_GE(empty.size(), tail);
    EXPECT_EQ(empty.size() % 4, 0u);

    // Stored data naming a sorting layer that no longer exists loads with value 0.
    tags->GetSortingLayers().resize(2);
    BoxRenderer& stale = MakeBox("D", Vector3f(0, 0, 0));
    objectmodeltest::ReadStoredForm(stale, bytes);
    EXPECT_EQ(stale.GetSortingLayerUniqueID(), 77u);
    EXPECT_EQ(stale.GetSortingLayerValue(), 0);

    TypeTreeNode root;
    // Describes the stored fields as a tree of names, types and flags, so a renamed or retyped
    // field is noticed here even when the round trip above still agrees with itself.
    GenerateTypeTree(source, root, kTransferNone);
    struct Node
    {
        const char* path;
        const char* type;
        uint32_t flags;
    };
    const Node nodes[] = {
        {"m_Enabled", "bool", kMetaHidden},
        {"m_CastShadows", "bool", 0},
        {"m_LightmapIndex", "UInt8", 0x800001},
        {"m_Materials", "vector", 0},
        {"m_SubsetIndices", "vector", kMetaHidden},
        {"m_StaticBatchRoot", "PPtr<Transform>", kMetaHidden},
        {"m_UseLightProbes", "bool", kMetaAlignBytes},
        {"m_LightProbeAnchor", "PPtr<Transform>", kMetaAlignBytes},
        {"m_SortingLayerID", "unsigned int", kMetaHidden},
        {"m_SortingOrder", "SInt16", kMetaHidden | kMetaAlignBytes},
    };
    for (const Node& n : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, n.path);
        ASSERT_NE(node, nullptr) << n.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), n.type) << n.path;
        // The child-alignment bit is masked out, so the table lists the other flags and compares
        // them exactly.
        EXPECT_EQ(node->m_MetaFlag & ~uint32_t(kMetaAnyChildAligned), n.flags) << n.path;
    }
    const TypeTreeNode* tiling = FindTypeTreeNodeByPath(root, "m_LightmapTilingOffset");
    ASSERT_NE(tiling, nullptr);
    EXPECT_EQ(std::string(tiling->m_Type.c_str()), "Vector4f");
    // A looser test than the table's: these bits must be set, and others may be set too.
    EXPECT_EQ(tiling->m_MetaFlag & 0xA00001u, 0xA00001u);
    const TypeTreeNode* material = FindTypeTreeNodeByPath(root, "m_Materials.Array.data");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(std::string(material->m_Type.c_str()), "PPtr<Material>");
}

TEST_F(RendererTest, LocalBoundsForCollidersComeFromAVisibleRendererEvenWhenDisabled)
{
    BoxRenderer& box = MakeBox("A", Vector3f(10, 0, 0));
    box.localBounds = AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3));
    // Needed for the new box to be picked up, since assigning localBounds does not mark the
    // renderer.
    box.BoundsChanged();
    box.SetEnabled(false);
    Vector3f centre, extents;
    ASSERT_TRUE(CalculateLocalRendererBounds(box.GetGameObject(), centre, extents));
    EXPECT_EQ(centre, Vector3f(0, 1, 0));
    EXPECT_EQ(extents, Vector3f(1, 2, 3));
    // Asking for the bounds brought the transform data up to date, although the renderer is
    // disabled and out of the scene.
    EXPECT_FALSE(box.IsTransformDirty());

    box.SetVisible(false);
    EXPECT_FALSE(CalculateLocalRendererBounds(box.GetGameObject(), centre, extents));
    EXPECT_EQ(extents, Vector3f(0, 0, 0));

    GameObject* bare = CreateGameObjectWithHideFlags("Bare", true, 0, "Transform", nullptr);
    // Filled with 5 beforehand, so the zeros checked below must have been written by the failing
    // call.
    centre = extents = Vector3f(5, 5, 5);
    EXPECT_FALSE(CalculateLocalRendererBounds(*bare, centre, extents));
    EXPECT_EQ(centre, Vector3f(0, 0, 0));
    EXPECT_EQ(extents, Vector3f(0, 0, 0));
}

TEST_F(RendererTest, StaticallyBatchedRenderersDrawWithTheirRootOrTheHiddenIdentityTransform)
{
    ASSERT_NE(Renderer::GetIdentityTransform(), nullptr);
    EXPECT_EQ(Renderer::GetIdentityTransform()->GetGameObject().GetHideFlags(), 13);
    BoxRenderer& box = MakeBox("A", Vector3f(3, 0, 0));
    EXPECT_EQ(&box.GetTransformForRendering(), &box.GetGameObject().GetTransform());
    // Writing a subset entry, even slot 0 with 0, makes the renderer count as statically batched.
    // Without a root set, it then draws with the identity transform.
    box.SetSubsetIndex(0, 0);
    EXPECT_EQ(&box.GetTransformForRendering(), Renderer::GetIdentityTransform());
    BoxRenderer& root = MakeBox("Root", Vector3f(0, 0, 0));
    box.SetStaticBatchRoot(&root.GetGameObject().GetTransform());
    EXPECT_EQ(&box.GetTransformForRendering(), &root.GetGameObject().GetTransform());

    EXPECT_EQ(box.GetLightProbePosition(Vector3f(1, 1, 1)), Vector3f(1, 1, 1));
    // Without an anchor the given position comes straight back; with one, the anchor's own
    // position replaces it, here the root's origin.
    box.SetLightProbeAnchor(&root.GetGameObject().GetTransform());
    EXPECT_EQ(box.GetLightProbePosition(Vector3f(1, 1, 1)), Vector3f(0, 0, 0));
}

TEST_F(RendererTest, PipelineIsAPlainComponent)
{
    GameObject* gameObject = CreateGameObjectWithHideFlags("P", true, 0, "Transform", "Pipeline", nullptr);
    ASSERT_NE(gameObject->FindComponentExactClass(ClassID::Pipeline), nullptr);
    TypeTreeNode root;
    GenerateTypeTree(*gameObject->FindComponentExactClass(ClassID::Pipeline), root, kTransferNone);
    EXPECT_EQ(std::string(root.m_Type.c_str()), "Pipeline");
    // Asking for the base class by its ID gives null; the tests get their renderers through the
    // mesh renderer's ID.
    EXPECT_EQ(Object::CreateByClassID(ClassID::Renderer, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
}
// Kept outside the fixture because the event callback is a plain function and ignores its context
// pointer. Being shared, it must be cleared before a test starts to record.
std::vector<int> s_Codes;
void RecordCode(void*, Object*, int code)
{
    s_Codes.push_back(code);
}

TEST_F(RendererTest, LeavingTheSceneWhileVisibleTellsTheGameObjectAndTheEventCallbacks)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    Update();
    ASSERT_EQ(box.GetSceneHandle(), 0);
    s_Codes.clear();
    box.AddEvent(&RecordCode, nullptr);

    // Culling reaches the renderer through its BaseRenderer side.
    BaseRenderer& base = box;
    base.RendererBecameVisible();
    EXPECT_TRUE(box.IsVisibleInScene());
    EXPECT_EQ(s_Codes, std::vector<int>{0});

    // Disabled while visible: became-invisible (code 1), then the removal's own code 1.
    box.SetEnabled(false);
    EXPECT_FALSE(box.IsVisibleInScene());
    EXPECT_EQ(s_Codes, (std::vector<int>{0, 1, 1}));
    // Not visible: only the removal's code.
    box.SetEnabled(true);
    // The renderer joins the scene again but is not reported visible, so disabling it adds a
    // single 1 to the list.
    Update();
    box.SetEnabled(false);
    EXPECT_EQ(s_Codes, (std::vector<int>{0, 1, 1, 1}));
    // Stops the recording, so that a later removal of this renderer does not add to the shared
    // list.
    box.RemoveEvent(&RecordCode, nullptr);
}

TEST_F(RendererTest, AfterLoadQueuesActiveRenderersAndRecomputesTheSortingKey)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0), false);
    EXPECT_FALSE(box.IsPendingSceneUpdate());
    box.GetGameObject().Activate();
    EXPECT_TRUE(box.IsPendingSceneUpdate());
    box.GetGameObject().Deactivate();
    EXPECT_FALSE(box.IsPendingSceneUpdate());
    // A stored order read without the setter is packed into the key by the after-load step.
    BoxRenderer& source = MakeBox("S", Vector3f(0, 0, 0), false);
    source.SetSortingOrder(3);
    BoxRenderer& target = MakeBox("T", Vector3f(0, 0, 0), false);
    objectmodeltest::ReadStoredForm(target, objectmodeltest::WriteStoredForm(source));
    // Reading puts the order 3 into its field but leaves the key as it was; OnAfterLoad then packs
    // it as 3 shifted left by 16, or 0x00030000.
    EXPECT_EQ(target.GetSortingKey(), 0);
    target.OnAfterLoad(0);
    EXPECT_EQ(uint32_t(target.GetSortingKey()), 0x00030000u);
    // The target's game object was never activated, so the after-load step has nothing to queue.
    EXPECT_FALSE(target.IsPendingSceneUpdate());
}

TEST_F(RendererTest, ThePlayersMaterialSetterGrowsTheListToTheIndex)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    IRenderingServices* rendering = GetRenderingServices();
    ASSERT_NE(rendering, nullptr);
    ASSERT_EQ(box.GetMaterialCount(), 1);
    rendering->SetMaterialAtIndex(box, 0, 11);
    EXPECT_EQ(box.GetMaterialInstanceID(0), 11);
    // Index 2 is past a list of one, so the list grows to three and the skipped slot 1 holds null.
    // A negative index, tried below, is ignored.
    rendering->SetMaterialAtIndex(box, 2, 33);
    ASSERT_EQ(box.GetMaterialCount(), 3);
    EXPECT_EQ(box.GetMaterialInstanceID(1), 0);
    EXPECT_EQ(box.GetMaterialInstanceID(2), 33);
    rendering->SetMaterialAtIndex(box, -1, 44);
    EXPECT_EQ(box.GetMaterialCount(), 3);
    // A component that is no renderer is left alone.
    rendering->SetMaterialAtIndex(box.GetGameObject().GetTransform(), 0, 55);
}

// The shared material must stay untouched, so the renderer gets a copy, puts it in the slot and
// marks it with its own instance ID. That owner mark is how a second request can tell that no
// further copy is needed.
TEST_F(RendererTest, AnInstantiatedMaterialBelongsToTheRendererAndGrowsTheList)
{
    BoxRenderer& box = MakeBox("A", Vector3f(0, 0, 0));
    Kavra::Material* shared = Kavra::Material::CreateFromCode();
    ASSERT_NE(shared, nullptr);
    shared->SetName("Shared");
    box.SetMaterialAtIndex(shared->GetInstanceID(), 0);

    Kavra::Material* own = box.GetInstantiatedMaterial(0, true);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_STREQ(own->GetName(), "Shared (Instance)");
    EXPECT_EQ(own->GetOwnerInstanceID(), box.GetInstanceID());
    EXPECT_EQ(box.GetMaterialInstanceID(0), own->GetInstanceID());
    EXPECT_EQ(box.GetMaterial(0).Get(), own);
    // Already the renderer's own: unchanged, nothing made.
    EXPECT_EQ(box.GetInstantiatedMaterial(0, true), own);
    EXPECT_EQ(box.GetMaterialCount(), 1);

    // Past the end: the list grows to the index; the slot gets an instance of the default material.
    Kavra::Material* third = box.GetInstantiatedMaterial(2, true);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(box.GetMaterialCount(), 3);
    EXPECT_EQ(box.GetMaterialInstanceID(1), 0);
    EXPECT_EQ(box.GetMaterialInstanceID(2), third->GetInstanceID());
    EXPECT_EQ(third->GetOwnerInstanceID(), box.GetInstanceID());
    // A negative index gives null and, unlike one past the end, does not grow the list.
    EXPECT_EQ(box.GetInstantiatedMaterial(-1, true), nullptr);
    EXPECT_EQ(box.GetMaterialCount(), 3);
}

} // namespace
