/*
 * Clones small hierarchies, a component and an asset, and checks names, structure, values,
 * references and awakening on the results. CloneTest builds one shared hierarchy whose LinkHolder
 * components carry the references to be remapped and record each awakening. Some tests clone in
 * one call; others run the steps apart, with a TempRemapTable carrying the source and clone IDs
 * from production to awakening. The last test covers the block writer by itself, without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Cloning/BlockMemoryCacheWriter.h"
#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/Tests/Transform/TransformTestSupport.h"
#include "Runtime/Foundation/Serialize/FileCachers.h"

using namespace transformtest;

namespace
{
// A component with references and a payload, standing under the class ID of ParticleAnimator.
class LinkHolder : public Component
{
public:
    using Super = Component;
    // Creation by class ID and the component lists in BuildHierarchy reach this class through the
    // borrowed ID.
    static constexpr int kClassID = ClassID::ParticleAnimator;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<LinkHolder>(); }
    LinkHolder(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}

    void OnAfterLoad(int mode) override
    {
        Super::OnAfterLoad(mode);
        awakeModes.push_back(mode);
    }

    DECLARE_OBJECT_SERIALIZE()

    PPtr<Object> inside;
    PPtr<Object> outside;
    std::vector<float> payload;
    int32_t number = 0;
    // Left out of Transfer, so a clone starts with an empty list. A clone holding exactly {4} was
    // therefore awakened once, with mode 4, and did not inherit the entry from its source.
    std::vector<int> awakeModes;
};

// The field order here is the stored order, with the base class first. A new field that clones
// should carry has to be added here.
template <class TransferFunction> void LinkHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(inside, "m_Inside");
    transfer.Transfer(outside, "m_Outside");
    transfer.Transfer(payload, "m_Payload");
    transfer.Transfer(number, "m_Number");
}

IMPLEMENT_OBJECT_SERIALIZE(LinkHolder)

std::vector<int> s_AwakenedIDs;
int s_AwakeMode = -1;

// The IDs are copied because the array belongs to the caller. Each call replaces the earlier
// record, so a test sees the last call only.
void RecordClonedAwake(const int* instanceIDs, size_t count, int awakeMode)
{
    s_AwakenedIDs.assign(instanceIDs, instanceIDs + count);
    s_AwakeMode = awakeMode;
}

class CloneTest : public TransformTest
{
protected:
    void RegisterExtraClasses() override { RegisterClassCallbacksOf<LinkHolder>(); }

    void TearDown() override
    {
        // The callback is global and would outlive the fixture, so it is taken out before the
        // objects are torn down.
        SetAwakeClonedObjectsFunction(nullptr);
        TransformTest::TearDown();
    }

    static LinkHolder& Holder(GameObject& gameObject) { return Find<LinkHolder>(gameObject); }

    // Scene -> Root -> (Mid1 -> Leaf, Mid2); Root, Mid1 and Leaf carry a LinkHolder.
    void BuildHierarchy()
    {
        scene = &MakeObject("Scene");
        root = &MakeObject("Root", {ClassID::ParticleAnimator, ClassID::MeshFilter});
        mid1 = &MakeObject("Mid1", {ClassID::ParticleAnimator});
        mid2 = &MakeObject("Mid2");
        leaf = &MakeObject("Leaf", {ClassID::ParticleAnimator});
        Attach(*scene, *root);
        Attach(*root, *mid1);
        Attach(*root, *mid2);
        Attach(*mid1, *leaf);
        material = static_cast<MaterialDouble*>(
            Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->SetName("Mat");

        // The references run in different directions and to different kinds of object: Root down
        // to a component, Mid1 up to a game object, Leaf across to a Transform.
        Holder(*root).inside = PPtr<Object>(&Holder(*leaf));
        Holder(*root).outside = PPtr<Object>(material);
        // The field name fits only when Root is cloned. When Mid1 is cloned by itself, Root lies
        // outside and this reference has to stay as it is.
        Holder(*mid1).inside = PPtr<Object>(root);
        Holder(*mid1).outside = PPtr<Object>(scene);
        Holder(*leaf).inside = PPtr<Object>(&mid2->GetTransform());
        // 100 floats take 400 bytes, and 404 with their count, so this payload is longer than one
        // 256-byte block of BlockMemoryCacheWriter.
        for (int i = 0; i < 100; ++i)
            Holder(*leaf).payload.push_back(float(i) * 0.5f);
        Holder(*leaf).number = 77;
        // The normalized quaternion (0, 1, 0, 1) is a quarter turn about y. The equal scale
        // factors give the clone a uniform scale type to be checked.
        mid1->GetTransform().SetLocalTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0, 1, 0, 1)),
                                         Vector3f(2, 2, 2));
        // Drops what building the hierarchy recorded, so a mode found later in a source's list
        // could come only from cloning.
        for (LinkHolder* holder : {&Holder(*root), &Holder(*mid1), &Holder(*leaf)})
            holder->awakeModes.clear();
    }

    GameObject* scene = nullptr;
    GameObject* root = nullptr;
    GameObject* mid1 = nullptr;
    GameObject* mid2 = nullptr;
    GameObject* leaf = nullptr;
    MaterialDouble* material = nullptr;
};

// The index is not checked here, so callers assert the child count first.
GameObject& ChildObject(Transform& transform, size_t index)
{
    return transform.GetChild(index).GetGameObject();
}

TEST_F(CloneTest, ThreeLevelHierarchyWithInternalAndExternalReferences)
{
    BuildHierarchy();
    // Set on the source so that the clone's 0 shows the flags being cleared and not merely never
    // set.
    root->SetHideFlags(kHideInHierarchy);

    Object* result = CloneObject(*root);
    ASSERT_NE(result, nullptr);
    // The cast below is unchecked, so a wrong class has to end the test here.
    ASSERT_EQ(result->GetClassID(), ClassID::GameObject);
    auto& rootClone = *static_cast<GameObject*>(result);
    EXPECT_NE(&rootClone, root);
    EXPECT_STREQ(rootClone.GetName(), "Root(Clone)");
    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_EQ(rootClone.GetHideFlags(), 0);
    EXPECT_EQ(rootClone.GetComponentAtIndex(1).GetHideFlags(), 0);

    // Structure: a new root with the sources' child order and component classes.
    Transform& rootTransform = rootClone.GetTransform();
    // Root is a child of Scene, but its clone gets no parent. That is why Scene still has one
    // child at the end.
    EXPECT_EQ(rootTransform.GetParent(), nullptr);
    // The Transform plus the two components given to MakeObject, which keep their order.
    ASSERT_EQ(rootClone.GetComponentCount(), 3);
    EXPECT_EQ(rootClone.GetComponentClassIDAtIndex(1), ClassID::ParticleAnimator);
    EXPECT_EQ(rootClone.GetComponentClassIDAtIndex(2), ClassID::MeshFilter);
    ASSERT_EQ(rootTransform.GetChildrenCount(), 2u);
    GameObject& mid1Clone = ChildObject(rootTransform, 0);
    GameObject& mid2Clone = ChildObject(rootTransform, 1);
    // Only the top object of the cloned hierarchy gets the "(Clone)" suffix; the objects below it
    // keep their names.
    EXPECT_STREQ(mid1Clone.GetName(), "Mid1");
    EXPECT_STREQ(mid2Clone.GetName(), "Mid2");
    EXPECT_NE(&mid1Clone, mid1);
    ASSERT_EQ(mid1Clone.GetTransform().GetChildrenCount(), 1u);
    GameObject& leafClone = ChildObject(mid1Clone.GetTransform(), 0);
    EXPECT_STREQ(leafClone.GetName(), "Leaf");
    EXPECT_EQ(leafClone.GetTransform().GetParent(), &mid1Clone.GetTransform());
    EXPECT_EQ(&Holder(leafClone).GetGameObject(), &leafClone);

    // Values.
    EXPECT_EQ(mid1Clone.GetTransform().GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(mid1Clone.GetTransform().GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(mid1Clone.GetTransform().GetLocalScaleType(), kUniformScaleTransformType);
    EXPECT_EQ(Holder(leafClone).payload, Holder(*leaf).payload);
    EXPECT_EQ(Holder(leafClone).number, 77);

    // References inside the hierarchy name the clones; the others are unchanged.
    EXPECT_EQ(Holder(rootClone).inside.Get(), &Holder(leafClone));
    EXPECT_EQ(Holder(rootClone).outside.Get(), material);
    EXPECT_EQ(Holder(mid1Clone).inside.Get(), &rootClone);
    EXPECT_EQ(Holder(mid1Clone).outside.Get(), scene);
    EXPECT_EQ(Holder(leafClone).inside.Get(), &mid2Clone.GetTransform());
    // Remapping must touch the clones only, so the source still names its own leaf.
    EXPECT_EQ(Holder(*root).inside.Get(), &Holder(*leaf));

    // Awakened as after loading with mode 4.
    EXPECT_EQ(Holder(rootClone).awakeModes, std::vector<int>{4});
    EXPECT_EQ(Holder(leafClone).awakeModes, std::vector<int>{4});
    EXPECT_TRUE(Holder(*leaf).awakeModes.empty());
    EXPECT_TRUE(leafClone.IsActiveInHierarchy());
    // The path starts at the clone because it has no parent; the source leaf lies below /Scene.
    EXPECT_EQ(Transform::FindRootByPath("/Root(Clone)/Mid1/Leaf"), &leafClone.GetTransform());
    EXPECT_EQ(scene->GetTransform().GetChildrenCount(), 1u);
}

TEST_F(CloneTest, TableHoldsEveryObjectOfTheHierarchyOnce)
{
    BuildHierarchy();
    TempRemapTable table;
    // Cloning is done in two steps here: this call makes the clones and fills the table, and
    // AwakeAndActivateClonedObjects at the end completes them.
    CollectAndProduceClones(*mid1, table);
    // Mid1 and Leaf: two game objects, two transforms, two holders.
    ASSERT_EQ(table.size(), 6u);
    int previous = 0;
    bool first = true;
    for (const TempRemapTable::Pair& pair : table)
    {
        // Strictly rising keys prove both that the table is sorted and that no source appears
        // twice. The flag exempts the first key, so no key is assumed to be above 0.
        EXPECT_TRUE(first || pair.first > previous);
        EXPECT_NE(pair.second, 0);
        previous = pair.first;
        first = false;
    }
    EXPECT_NE(table.FindClone(leaf->GetTransform().GetInstanceID()), 0);
    // 0 is the answer for an object not in the table, so a real clone's ID must never be 0.
    EXPECT_EQ(table.FindClone(root->GetInstanceID()), 0);
    // Inserting a source that is already present keeps the first clone and drops the new ID.
    table.Insert(mid1->GetInstanceID(), 12345);
    EXPECT_NE(table.FindClone(mid1->GetInstanceID()), 12345);

    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.GenerateInstanceID(mid1->GetInstanceID(), kMetaNone),
              table.FindClone(mid1->GetInstanceID()));
    // An ID without an entry comes back unchanged, which is how references leaving the hierarchy
    // keep their target.
    EXPECT_EQ(functor.GenerateInstanceID(root->GetInstanceID(), kMetaNone), root->GetInstanceID());
    AwakeAndActivateClonedObjects(table);
}

TEST_F(CloneTest, CloningAComponentClonesItsGameObjectHierarchy)
{
    BuildHierarchy();
    // The result is the clone of the component passed in, while its game object and everything
    // below that are cloned along with it.
    Object* result = CloneObject(Holder(*mid1));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetClassID(), ClassID::ParticleAnimator);
    auto& holderClone = *static_cast<LinkHolder*>(result);
    GameObject& mid1Clone = holderClone.GetGameObject();
    EXPECT_STREQ(mid1Clone.GetName(), "Mid1(Clone)");
    EXPECT_EQ(mid1Clone.GetTransform().GetParent(), nullptr);
    ASSERT_EQ(mid1Clone.GetTransform().GetChildrenCount(), 1u);
    // Root is outside the cloned hierarchy now.
    EXPECT_EQ(holderClone.inside.Get(), root);

    // The suffix is added to whatever name the source has, so cloning a clone repeats it.
    Object* again = CloneObject(mid1Clone);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "Mid1(Clone)(Clone)");
}

TEST_F(CloneTest, AssetsAreClonedAlone)
{
    BuildHierarchy();
    SetAwakeClonedObjectsFunction(&RecordClonedAwake);
    Object* clone = CloneObject(*material);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassID(), ClassID::Material);
    EXPECT_STREQ(clone->GetName(), "Mat(Clone)");
    // The list holds exactly one ID, that of the clone, so nothing else was cloned along with the
    // material.
    EXPECT_EQ(s_AwakenedIDs, std::vector<int>{clone->GetInstanceID()});
    EXPECT_EQ(s_AwakeMode, 4);
}

TEST_F(CloneTest, InstantiatePlacesTheCloneAtTheWorldPose)
{
    BuildHierarchy();
    Quaternionf rotation = Normalize(Quaternionf(0, 0, 1, 1));
    // The pose replaces Mid1's local position (1, 2, 3) and its rotation, while the scale of 2 is
    // kept. The rotation given is a quarter turn about z.
    Object* result = InstantiateObject(*mid1, Vector3f(10, 20, 30), rotation);
    ASSERT_NE(result, nullptr);
    auto& clone = *static_cast<GameObject*>(result);
    EXPECT_STREQ(clone.GetName(), "Mid1(Clone)");
    Vector3f position = clone.GetTransform().GetPosition();
    EXPECT_NEAR(position.x, 10, 1e-5f);
    EXPECT_NEAR(position.y, 20, 1e-5f);
    EXPECT_NEAR(position.z, 30, 1e-5f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::fabs(Dot(clone.GetTransform().GetRotation(), rotation)), 1.0f, 1e-6f);
    EXPECT_EQ(clone.GetTransform().GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(Holder(clone).awakeModes, std::vector<int>{4});

    TempRemapTable table;
    // Between this call and AwakeAndActivateClonedObjects the clone exists without having been
    // awakened. The table has to be kept until then, as it tells the second call which objects to
    // awaken.
    Object* waiting = InstantiateWithoutAwake(*mid1, Vector3f(), Quaternionf::identity(), table);
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(Holder(*static_cast<GameObject*>(waiting)).awakeModes.empty());
    AwakeAndActivateClonedObjects(table);
    EXPECT_EQ(Holder(*static_cast<GameObject*>(waiting)).awakeModes, std::vector<int>{4});
}

TEST(BlockMemoryCacheWriter, BlocksFollowTheWrittenLength)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    EXPECT_EQ(writer.GetCacheSize(), 256u);
    EXPECT_EQ(writer.GetPathName(), "MemoryStream");
    std::vector<float> payload(150);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = float(i);

    BinaryWriteTransfer write;
    write.BeginTransfer(writer, kTransferInMemoryCopy);
    write.Transfer(payload, "payload");
    write.EndTransfer();
    // A 4-byte count and 150 floats of 4 bytes: 4 + 600 = 604.
    EXPECT_EQ(writer.GetFileLength(), 604u);
    // 604 / 256 is 2, plus 1 makes 3 blocks: two full ones holding 512 bytes and a last one with
    // 92.
    EXPECT_EQ(writer.GetBlockCount(), 604u / 256u + 1u);
    EXPECT_EQ(writer.GetLockCount(), 0);

    // The block size is passed separately and must equal the writer's cache size, or positions
    // would fall into the wrong blocks.
    MemoryCacherReadBlocks blocks(writer.GetBlocks(), writer.GetFileLength(), 256);
    BinaryReadTransfer read;
    read.BeginTransfer(blocks, 0, writer.GetFileLength(), kTransferInMemoryCopy);
    std::vector<float> back;
    read.Transfer(back, "payload");
    EXPECT_EQ(read.EndTransfer(), 604u);
    EXPECT_EQ(back, payload);

    // A shorter object reuses the writer from block 0 and trims the blocks.
    BinaryWriteTransfer again;
    again.BeginTransfer(writer, kTransferInMemoryCopy);
    int32_t value = 5;
    again.Transfer(value, "value");
    again.EndTransfer();
    EXPECT_EQ(writer.GetFileLength(), 4u);
    // 4 / 256 + 1 = 1, so the two blocks left from the longer object are gone.
    EXPECT_EQ(writer.GetBlockCount(), 1u);

    ScopedLogCapture capture;
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    ASSERT_EQ(capture.Texts().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest of the text open.
    EXPECT_EQ(capture.Texts()[0].rfind(
                  "GetAddressOfMemory called on CacheWriterBase which does not support it\n", 0),
              0u);
}
} // namespace
