/*
 * Pins the serialized layout of names and references byte by byte, along with the type trees that
 * describe it. The fixture's Write and Read run an object's virtual transfer methods over an
 * in-memory cache, so a test can compare the bytes or feed them into a second object.
 * ReferencingAsset adds two reference fields to a name and sends them through one Transfer method
 * for writing, reading, ID remapping and type-tree building. OffsetFunctor supplies the
 * replacement IDs for the remapping step.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace objecttest;
using serialize_test::VectorCacheReader;
using serialize_test::VectorCacheWriter;

namespace
{
class NamedObjectStoredFormTest : public ObjectModelTest
{
protected:
    NamedObject* MakeAsset(const char* name)
    {
        auto* asset = static_cast<NamedObject*>(Create(ClassID::TextAsset));
        asset->SetName(name);
        return asset;
    }

    static std::vector<uint8_t> Write(Object& object)
    {
        VectorCacheWriter cache(64);
        BinaryWriteTransfer transfer;
        transfer.BeginTransfer(cache, kTransferNone);
        object.VirtualTransferWrite(transfer);
        transfer.EndTransfer();
        // The bytes are copied out after EndTransfer, once the transfer has finished with the
        // cache.
        return cache.bytes;
    }

    static uint64_t Read(Object& object, const std::vector<uint8_t>& bytes)
    {
        VectorCacheReader cache(bytes, 64);
        BinaryReadTransfer transfer;
        transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
        object.VirtualTransferRead(transfer);
        // The result is the position reached, which the tests compare with the stored size to show
        // that the whole input was consumed.
        return transfer.EndTransfer();
    }
};

// A reference-holding asset: one PPtr field and one LazyPtr field.
class ReferencingAsset : public NamedObject
{
public:
    using Super = NamedObject;
    // The shared fixture registers no double for the Sprite ID, so Create(ClassID::Sprite) yields
    // this type once RegisterClass has run.
    static constexpr int kClassID = ClassID::Sprite;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ReferencingAsset>(); }
    ReferencingAsset(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The base goes first, so the stored order is name, m_Texture, m_Owner. Reordering these
        // calls changes the bytes and the order in which a remap visits the references.
        Super::Transfer(transfer);
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Owner, "m_Owner");
    }
    void VirtualTransferWrite(BinaryWriteTransfer& t) override { t.TransferRoot(*this, ""); }
    void VirtualTransferRead(BinaryReadTransfer& t) override { t.TransferRoot(*this, ""); }
    void VirtualTransferRemapPPtrs(RemapPPtrTransfer& t) override { t.TransferRoot(*this, ""); }
    void VirtualTransferTypeTree(TypeTreeBuildTransfer& t) override { t.TransferRoot(*this, "Sprite"); }

    PPtr<NamedObject> m_Texture;
    LazyPtr<GameManager> m_Owner;
};

class OffsetFunctor : public GenerateIDFunctor
{
public:
    // Logs the ID it is asked about and answers with that ID shifted down by 100, so 250 becomes
    // 150. Zero maps to zero, which keeps a null reference null.
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID == 0 ? 0 : instanceID - 100;
    }
    std::vector<int32_t> seen;
};
} // namespace

// A name is a 4-byte little-endian length, the characters, then zeros up to a multiple of four:
// "Wheel" takes 4 + 5 + 3 = 12 bytes. An empty name is the length alone, 4 bytes.
TEST_F(NamedObjectStoredFormTest, NameIsLengthBytesAndPadding)
{
    NamedObject* asset = MakeAsset("Wheel");
    std::vector<uint8_t> bytes = Write(*asset);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{5, 0, 0, 0, 'W', 'h', 'e', 'e', 'l', 0, 0, 0}));

    NamedObject* empty = MakeAsset("");
    EXPECT_EQ(Write(*empty), (std::vector<uint8_t>{0, 0, 0, 0}));

    NamedObject* copy = MakeAsset("");
    EXPECT_EQ(Read(*copy, bytes), 12u);
    EXPECT_STREQ(copy->GetName(), "Wheel");
    // Reading a zero length has to replace the earlier "Wheel", not leave it standing.
    EXPECT_EQ(Read(*copy, Write(*empty)), 4u);
    EXPECT_STREQ(copy->GetName(), "");
}

// The target is created under kMemFont while MakeAsset uses kMemBaseObject, so a name allocated
// under the wrong label would show. The check reads the 4 bytes just before the characters: the
// label in the upper 16 bits, 1 in the lower 16. It depends on how the name's storage is laid out
// and must change with it.
TEST_F(NamedObjectStoredFormTest, ReadNamesUseTheObjectsLabel)
{
    NamedObject* source = MakeAsset("Garage Backdrop");
    auto* target = static_cast<NamedObject*>(
        Object::CreateByClassID(ClassID::TextAsset, 0, kMemFont, kCreateObjectDefault));
    Read(*target, Write(*source));
    uint32_t header;
    std::memcpy(&header, target->GetName() - 4, 4);
    EXPECT_EQ(header, 1u | (uint32_t(kMemFont) << 16));
}

TEST_F(NamedObjectStoredFormTest, TypeTreeOfTheName)
{
    NamedObject* asset = MakeAsset("x");
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone, asset, sizeof(TextAssetDouble));
    asset->VirtualTransferTypeTree(transfer);

    EXPECT_EQ(root.m_Name, "Base");
    EXPECT_EQ(root.m_Type, "TextAsset");
    // The size is -1 because the node contains a string, whose length varies from object to
    // object.
    EXPECT_EQ(root.m_ByteSize, -1);
    const TypeTreeNode* name = FindTypeTreeNodeByPath(root, "m_Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->m_Type, "string");
    EXPECT_EQ(name->m_MetaFlag & 0x1u, 0x1u);
    EXPECT_EQ(name->m_ByteSize, -1);
    const TypeTreeNode* array = FindTypeTreeNodeByPath(root, "m_Name.Array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_Type, "Array");
    EXPECT_EQ(array->m_IsArray, 1);
    // The alignment flag sits on the array node and matches the padding after the characters in
    // the stored bytes.
    EXPECT_NE(array->m_MetaFlag & kMetaAlignBytes, 0u);
    const TypeTreeNode* size = FindTypeTreeNodeByPath(root, "m_Name.Array.size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->m_Type, "int");
    const TypeTreeNode* data = FindTypeTreeNodeByPath(root, "m_Name.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "char");
    EXPECT_EQ(data->m_ByteSize, 1);
    EXPECT_EQ(root.m_Children.size(), 1u);
}

TEST_F(NamedObjectStoredFormTest, ManagerBasesStoreNothing)
{
    Object* tagManager = Create(ClassID::TagManager);
    // ManagerDouble declares no transfer of its own, so its counters and name stay out of the
    // bytes and an empty result speaks for the base classes.
    EXPECT_TRUE(Write(*tagManager).empty());
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone, tagManager, sizeof(TagManagerDouble));
    tagManager->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Name, "Base");
    EXPECT_EQ(root.m_Type, "TagManager");
    EXPECT_TRUE(root.m_Children.empty());
}

TEST_F(NamedObjectStoredFormTest, ReferencesMoveAsInstanceIDs)
{
    // SetUp has already run the class registration, so a class added here is registered by hand
    // and the derivation matrix is rebuilt to include it.
    ReferencingAsset::RegisterClass();
    Object::BuildDerivationMatrix();
    NamedObject* texture = MakeAsset("Paint");
    Object* owner = Create(ClassID::TagManager);
    auto* source = static_cast<ReferencingAsset*>(Create(ClassID::Sprite));
    ASSERT_NE(source, nullptr);
    source->m_Texture = PPtr<NamedObject>(texture);
    source->m_Owner = LazyPtr<GameManager>(static_cast<GameManager*>(owner));

    std::vector<uint8_t> bytes = Write(*source);
    // The unset name takes 4 bytes and each reference 8, 20 in total.
    ASSERT_EQ(bytes.size(), 4u + 8u + 8u);
    auto* target = static_cast<ReferencingAsset*>(Create(ClassID::Sprite));
    Read(*target, bytes);
    EXPECT_EQ(target->m_Texture.Get(), texture);
    // Reading leaves the lazy reference unresolved; the Get that follows is what looks the owner
    // up.
    EXPECT_FALSE(target->m_Owner.IsResolved());
    EXPECT_EQ(static_cast<Object*>(target->m_Owner.Get()), owner);
    EXPECT_TRUE(target->m_Owner.IsResolved());

    OffsetFunctor functor;
    RemapPPtrTransfer remap(kTransferNone, true);
    remap.SetGenerateIDFunctor(&functor);
    target->VirtualTransferRemapPPtrs(remap);
    // Two calls, in Transfer order; the name asks for no ID.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{texture->GetInstanceID(), owner->GetInstanceID()}));
    EXPECT_EQ(target->m_Texture.GetInstanceID(), texture->GetInstanceID() - 100);
    // The LazyPtr was resolved above, so this also shows that a remap replaces the ID of an
    // already resolved reference. The shifted IDs are just compared as numbers here, so no object
    // needs to exist under them.
    EXPECT_EQ(target->m_Owner.GetInstanceID(), owner->GetInstanceID() - 100);

    TypeTreeNode root;
    TypeTreeBuildTransfer tree(root, kTransferNone, target, sizeof(ReferencingAsset));
    target->VirtualTransferTypeTree(tree);
    const TypeTreeNode* textureNode = FindTypeTreeNodeByPath(root, "m_Texture");
    ASSERT_NE(textureNode, nullptr);
    EXPECT_EQ(textureNode->m_Type, "PPtr<NamedObject>");
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Texture.m_FileID"), nullptr);
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Texture.m_PathID"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Owner")->m_Type, "PPtr<GameManager>");
}
