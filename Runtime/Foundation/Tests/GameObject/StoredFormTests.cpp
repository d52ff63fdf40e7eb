/*
 * Pins down the serialized form of game objects and components: exact bytes, type trees, and the
 * references reported to a remapping pass. Each test builds a small object, runs it through one
 * kind of transfer and compares the result with values put together by hand. The transfer flags
 * matter throughout, since an in-memory copy leaves out the links between a game object and its
 * components. A change to field order, width or padding shows up here as a byte difference, and
 * would equally affect data already stored.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace gameobjecttest;
using serialize_test::TablePersistentManager;
using serialize_test::VectorCacheReader;
using serialize_test::VectorCacheWriter;

namespace
{
// The bytes are taken after EndTransfer, when the transfer has finished with the cache.
std::vector<uint8_t> Write(Object& object, TransferInstructionFlags flags)
{
    VectorCacheWriter cache(16);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, flags);
    object.VirtualTransferWrite(transfer);
    transfer.EndTransfer();
    return cache.bytes;
}

// Returns what EndTransfer reports, which the round trips compare with the input size to show that
// all bytes were consumed. The flags must match those used for writing, because they decide which
// fields are present.
uint64_t Read(Object& object, const std::vector<uint8_t>& bytes, TransferInstructionFlags flags)
{
    VectorCacheReader cache(bytes, 16);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), flags);
    object.VirtualTransferRead(transfer);
    return transfer.EndTransfer();
}

// Hands each ID back unchanged, so a remapping pass leaves the object as it was, and keeps the IDs
// with their flags in visiting order.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        seen.emplace_back(instanceID, uint32_t(metaFlags));
        return instanceID;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

class StoredFormTest : public GameObjectTest
{
protected:
    // The Transform ends up at index 0 and the Pipeline component at index 1. Layer and tag differ
    // from each other and from zero, so swapped or missing fields show in the bytes.
    GameObject& MakeBox()
    {
        GameObject& box = MakeObject("Box", {ClassID::Pipeline});
        box.SetLayer(3);
        box.SetTag(2);
        return box;
    }
};

TEST_F(StoredFormTest, GameObjectBytesWithAndWithoutComponentLinks)
{
    GameObject& box = MakeBox();
    int32_t transformID = box.GetComponentPtrAtIndex(0)->GetInstanceID();
    int32_t componentID = box.GetComponentPtrAtIndex(1)->GetInstanceID();

    std::vector<uint8_t> expected;
    // The component list is a count followed by 12 bytes per record: class ID, then the reference
    // as instance ID and a zero. Two records make 4 + 2 * 12 = 28 bytes.
    Put32(expected, 2);
    Put32(expected, ClassID::Transform);
    Put32(expected, transformID);
    Put32(expected, 0);
    Put32(expected, ClassID::Pipeline);
    Put32(expected, componentID);
    Put32(expected, 0);
    std::vector<uint8_t> tail;
    Put32(tail, 3);
    Put32(tail, 3);
    // The name is its length 3, three characters and one padding byte up to a multiple of four.
    // Then come the tag as two bytes, low byte first, and the active flag. With layer and length
    // the tail has 4 + 4 + 7 = 15 bytes.
    tail.insert(tail.end(), {'B', 'o', 'x', 0, 2, 0, 1});
    expected.insert(expected.end(), tail.begin(), tail.end());

    std::vector<uint8_t> full = Write(box, kTransferNone);
    EXPECT_EQ(full, expected);
    // The in-memory copy drops the list together with its count, so the data begins directly with
    // the layer.
    std::vector<uint8_t> withoutLinks = Write(box, kTransferInMemoryCopy);
    EXPECT_EQ(withoutLinks, tail);

    auto* copy = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(Read(*copy, full, kTransferNone), full.size());
    EXPECT_STREQ(copy->GetName(), "Box");
    EXPECT_EQ(copy->GetLayer(), 3u);
    EXPECT_EQ(copy->GetTag(), 2);
    EXPECT_TRUE(copy->IsSelfActive());
    ASSERT_EQ(copy->GetComponentCount(), 2);
    const GameObject::Container& records = copy->GetComponentContainerInternal();
    // Reading stores the ID without looking the object up. The pointer getters below find the
    // components through that ID, and since the IDs are box's own, they return box's components.
    EXPECT_FALSE(records[0].component.IsResolved());
    EXPECT_EQ(records[1].classID, ClassID::Pipeline);
    EXPECT_EQ(copy->GetComponentPtrAtIndex(0), box.GetComponentPtrAtIndex(0));
    EXPECT_EQ(copy->GetComponentPtrAtIndex(1), box.GetComponentPtrAtIndex(1));
    // Emptied so that box is again the one object listing these components, and the copy holds no
    // links to parts it does not own.
    copy->GetComponentContainerInternal().clear();

    auto* clone = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(Read(*clone, withoutLinks, kTransferInMemoryCopy), withoutLinks.size());
    EXPECT_STREQ(clone->GetName(), "Box");
    EXPECT_EQ(clone->GetComponentCount(), 0);
}

TEST_F(StoredFormTest, GameObjectTypeTree)
{
    GameObject& box = MakeBox();
    TypeTreeNode root;
    GenerateTypeTree(box, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "GameObject");
    std::vector<std::string> fields;
    for (const TypeTreeNode& child : root.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str());
    // The order has to match the byte order checked in the test above.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Component vector", "m_Layer unsigned int", "m_Name string",
                                                "m_Tag UInt16", "m_IsActive bool"}));
    const TypeTreeNode* components = FindTypeTreeNodeByPath(root, "m_Component");
    ASSERT_NE(components, nullptr);
    // Masking before comparing requires all three bits to be set and tolerates further ones.
    EXPECT_EQ(components->m_MetaFlag & 0x10041u, 0x10041u);
    // An element of the vector is reached through the Array and data nodes, and its two halves are
    // named first and second.
    const TypeTreeNode* pair = FindTypeTreeNodeByPath(root, "m_Component.Array.data");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->m_Type, "pair");
    const TypeTreeNode* first = FindTypeTreeNodeByPath(root, "m_Component.Array.data.first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Type, "int");
    const TypeTreeNode* second = FindTypeTreeNodeByPath(root, "m_Component.Array.data.second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Type, "PPtr<Component>");
    const TypeTreeNode* fileID = FindTypeTreeNodeByPath(root, "m_Component.Array.data.second.m_FileID");
    ASSERT_NE(fileID, nullptr);
    EXPECT_EQ(fileID->m_MetaFlag & 0x1u, 0x1u);
    const TypeTreeNode* name = FindTypeTreeNodeByPath(root, "m_Name");
    // Corresponds to the padding byte written after the name.
    EXPECT_NE(name->m_MetaFlag & kMetaAnyChildAligned, 0u);

    TypeTreeNode withoutLinks;
    GenerateTypeTree(box, withoutLinks, kTransferInMemoryCopy);
    EXPECT_EQ(FindTypeTreeNodeByPath(withoutLinks, "m_Component"), nullptr);
    // The component list is left out entirely rather than described as empty, which takes the five
    // fields down to four.
    EXPECT_EQ(withoutLinks.m_Children.size(), 4u);
}

TEST_F(StoredFormTest, ReferencePassVisitsComponentsAndTheGameObjectLink)
{
    GameObject& box = MakeBox();
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(kTransferNone, false);
    transfer.SetGenerateIDFunctor(&functor);
    box.VirtualTransferRemapPPtrs(transfer);
    // One visit per component link, in list order. Class IDs, layer and tag are not references and
    // are not reported.
    ASSERT_EQ(functor.seen.size(), 2u);
    EXPECT_EQ(functor.seen[0].first, box.GetComponentPtrAtIndex(0)->GetInstanceID());
    EXPECT_EQ(functor.seen[1].second & 0x10041u, 0x10041u);

    // The functor accumulates across passes, so it is emptied before each new one.
    functor.seen.clear();
    box.GetComponentPtrAtIndex(1)->VirtualTransferRemapPPtrs(transfer);
    ASSERT_EQ(functor.seen.size(), 1u);
    EXPECT_EQ(functor.seen[0].first, box.GetInstanceID());
    EXPECT_EQ(functor.seen[0].second & 0x10041u, 0x10041u);

    functor.seen.clear();
    // With the in-memory copy flag neither direction of the link is visited, in line with the
    // bytes, which omit both.
    RemapPPtrTransfer cloning(kTransferInMemoryCopy, false);
    cloning.SetGenerateIDFunctor(&functor);
    box.VirtualTransferRemapPPtrs(cloning);
    box.GetComponentPtrAtIndex(1)->VirtualTransferRemapPPtrs(cloning);
    EXPECT_TRUE(functor.seen.empty());
}

TEST_F(StoredFormTest, ComponentStoresOnlyItsGameObject)
{
    GameObject& box = MakeBox();
    Component& component = *box.GetComponentPtrAtIndex(1);
    std::vector<uint8_t> expected;
    // The sole content is the link back to the game object, in the same two-part form as the
    // component list uses.
    Put32(expected, box.GetInstanceID());
    Put32(expected, 0);
    EXPECT_EQ(Write(component, kTransferNone), expected);
    EXPECT_TRUE(Write(component, kTransferInMemoryCopy).empty());

    // Not passed to Write or Read, yet they use its table, so it has to stay alive while
    // file-local references are transferred.
    TablePersistentManager persistentManager;
    persistentManager.toPair[box.GetInstanceID()] = FileAndPathID{0, 7};
    std::vector<uint8_t> fileLocal;
    // The same link now holds the mapped pair 0 and 7 in place of the instance ID.
    Put32(fileLocal, 0);
    Put32(fileLocal, 7);
    EXPECT_EQ(Write(component, kTransferFileLocalReferences), fileLocal);

    auto* loaded = static_cast<MeshFilterDouble*>(
        Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
    Read(*loaded, fileLocal, kTransferFileLocalReferences);
    // Reading has already turned the pair back into box's instance ID, but the link becomes a
    // direct pointer only in OnAfterLoad.
    EXPECT_FALSE(loaded->GetGameObjectLink().IsResolved());
    EXPECT_EQ(loaded->GetGameObjectInstanceID(), box.GetInstanceID());
    loaded->OnAfterLoad(0);
    EXPECT_TRUE(loaded->GetGameObjectLink().IsResolved());
    EXPECT_EQ(loaded->GetGameObjectPtr(), &box);

    // A null link writes (0, 0) and reads back as null.
    auto* orphan = static_cast<MeshFilterDouble*>(
        Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<uint8_t> null = Write(*orphan, kTransferNone);
    EXPECT_EQ(null, std::vector<uint8_t>(8, 0));
    // The link held a resolved pointer before this, so the read also shows that a null reference
    // replaces it.
    Read(*loaded, null, kTransferNone);
    // Kept as the tagged ID 0, which resolves to null.
    EXPECT_EQ(loaded->GetGameObjectLink().GetRawWord(), uintptr_t(1));
    EXPECT_TRUE(loaded->GetGameObjectLink().IsNull());
    EXPECT_EQ(loaded->GetGameObjectPtr(), nullptr);
    // Asking for the pointer in between must not rewrite the stored word.
    EXPECT_EQ(loaded->GetGameObjectLink().GetRawWord(), uintptr_t(1));
}
TEST_F(StoredFormTest, ComponentTypeTreeHoldsTheGameObjectLink)
{
    GameObject& box = MakeBox();
    TypeTreeNode root;
    GenerateTypeTree(*box.GetComponentPtrAtIndex(1), root, kTransferNone);
    EXPECT_EQ(root.m_Type, "Pipeline");
    // The component double adds no fields of its own, so the link is the single child.
    ASSERT_EQ(root.m_Children.size(), 1u);
    const TypeTreeNode& link = root.m_Children.front();
    EXPECT_EQ(link.m_Name, "m_GameObject");
    EXPECT_EQ(link.m_Type, "PPtr<GameObject>");
    EXPECT_EQ(link.m_MetaFlag & 0x10041u, 0x10041u);
    ASSERT_NE(FindTypeTreeNodeByPath(root, "m_GameObject.m_PathID"), nullptr);

    TypeTreeNode cloning;
    GenerateTypeTree(*box.GetComponentPtrAtIndex(1), cloning, kTransferInMemoryCopy);
    EXPECT_TRUE(cloning.m_Children.empty());
}
TEST_F(StoredFormTest, ImpossibleComponentCountReadsAsAnEmptyListWithAnError)
{
    std::vector<uint8_t> bytes;
    // The count claims 1000 records, while just four more bytes follow. The reader must not trust
    // the count and ends with an empty list.
    Put32(bytes, 1000);
    Put32(bytes, ClassID::Transform);
    auto* gameObject = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    ScopedLogCapture capture;
    Read(*gameObject, bytes, kTransferNone);
    EXPECT_EQ(gameObject->GetComponentCount(), 0);
    // At least one entry rather than exactly one, because the fields after the list are missing
    // from the data as well. The first entry must be an error.
    EXPECT_GE(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries().front().level, GetConsoleLevelForMode(kLogError));
}
} // namespace
