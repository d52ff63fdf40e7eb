// The object doubles below stand in for engine classes (meshes, materials, script components, game
// objects) that are built elsewhere: they derive from Object and use the same serialization macros.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace serialize_test;

namespace
{
// Records the mode passed to OnAfterLoad. The start value -1 means that the hook has not run,
// which tells a refused copy from a completed one.
class TestObjectBase : public Object
{
public:
    TestObjectBase(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}
    void OnAfterLoad(int mode) override { lastAwakeMode = mode; }
    int lastAwakeMode = -1;
};

class MeshDouble : public TestObjectBase
{
public:
    using TestObjectBase::TestObjectBase;
    int GetClassID() const override { return 3001; }
    DECLARE_OBJECT_SERIALIZE()

    LazyPtr<Object> m_GameObject;
    std::string m_Name;
    std::vector<float> m_Vertices;
    PPtr<Object> m_Material;
};

// The game object link is left out of in-memory copies, so such a copy cannot change which game
// object the destination belongs to. The stored form and the type tree differ between the modes
// for the same reason.
template <class TransferFunction> void MeshDouble::Transfer(TransferFunction& transfer)
{
    Object::Transfer(transfer);
    if (!transfer.IsInMemoryCopy())
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHierarchyReference | kMetaNoUndo | kMetaHidden);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_Material, "m_Material");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshDouble)

class SerializedMaterialDouble : public TestObjectBase
{
public:
    using TestObjectBase::TestObjectBase;
    int GetClassID() const override { return 3002; }
    DECLARE_OBJECT_SERIALIZE()
    std::string m_Shader;
};

template <class TransferFunction> void SerializedMaterialDouble::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Shader, "m_Shader");
}
IMPLEMENT_OBJECT_SERIALIZE(SerializedMaterialDouble)

// A script component: one native class whose stored fields depend on the script it runs.
class ScriptDouble : public TestObjectBase
{
public:
    using TestObjectBase::TestObjectBase;
    int GetClassID() const override { return 114; }
    bool IsScriptObject() const override { return true; }
    DECLARE_OBJECT_SERIALIZE()
    bool m_HasSpeed = false;
    int32_t m_Lives = 0;
    float m_Speed = 0;
};

// m_HasSpeed steers the layout but is not stored, so it has to be set before reading: the stored
// form has 4 bytes without it and 8 with it. Two objects of class 114 can therefore have different
// layouts.
template <class TransferFunction> void ScriptDouble::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lives, "m_Lives");
    if (m_HasSpeed)
        transfer.Transfer(m_Speed, "m_Speed");
}
IMPLEMENT_OBJECT_SERIALIZE(ScriptDouble)

// Ten stored bytes, or twelve when m_Wide is set.
class TenBytes : public TestObjectBase
{
public:
    using TestObjectBase::TestObjectBase;
    int GetClassID() const override { return 3003; }
    DECLARE_OBJECT_SERIALIZE()
    bool m_Wide = false;
    int32_t a = 0, b = 0;
    uint8_t c = 0, d = 0;
    int16_t e = 0;
};

// 4 + 4 + 1 + 1 = 10 bytes, with no padding at the end. m_Wide is not stored either; reader and
// writer have to agree on it beforehand.
template <class TransferFunction> void TenBytes::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(a, "a");
    transfer.Transfer(b, "b");
    transfer.Transfer(c, "c");
    transfer.Transfer(d, "d");
    if (m_Wide)
        transfer.Transfer(e, "e");
}
IMPLEMENT_OBJECT_SERIALIZE(TenBytes)

// A game object with components and child links, all hierarchy references, and one asset reference.
class NodeDouble : public TestObjectBase
{
public:
    using TestObjectBase::TestObjectBase;
    int GetClassID() const override { return 3004; }
    DECLARE_OBJECT_SERIALIZE()
    std::vector<PPtr<Object>> m_Component;
    std::vector<PPtr<Object>> m_Children;
    PPtr<Object> m_Father;
    PPtr<Object> m_Material;
    int walks = 0;
};

// Only the two lists carry kMetaHierarchyReference; m_Father and m_Material do not, so collecting
// references does not follow them. walks counts the passes that remap references, not reads or
// writes.
template <class TransferFunction> void NodeDouble::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemappingReferences())
        ++walks;
    transfer.Transfer(m_Component, "m_Component", kMetaHierarchyReference | kMetaNoUndo | kMetaHidden);
    transfer.Transfer(m_Children, "m_Children", kMetaHierarchyReference | kMetaNoUndo | kMetaHidden);
    transfer.Transfer(m_Father, "m_Father");
    transfer.Transfer(m_Material, "m_Material");
}
IMPLEMENT_OBJECT_SERIALIZE(NodeDouble)

class ObjectSerialization : public testing::Test
{
protected:
    void SetUp() override { InitializeObjectRegistry(); }
    void TearDown() override
    {
        // The objects are destroyed while the registry still exists.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        CleanupObjectRegistry();
    }

    // Creates an object, gives it an instance ID so that references can name it, and records it
    // for TearDown. The reference returned is valid until then, and the caller must not delete the
    // object.
    template <class T> T& Make()
    {
        T* object = static_cast<T*>(ProduceObjectOfClass<T>(kMemBaseObject, kCreateObjectDefault));
        Object::AllocateInstanceID(object);
        m_Objects.push_back(object);
        return *object;
    }

    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(ObjectSerialization, ByteArrayIsTrimmedToTheStoredForm)
{
    TenBytes& source = Make<TenBytes>();
    source.a = 1;
    source.b = -2;
    source.c = 3;
    source.d = 4;
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
    EXPECT_EQ(bytes.size(), 10u);
    // Capacity equal to size shows that no slack from writing is left.
    EXPECT_EQ(bytes.capacity(), 10u);

    TenBytes& copy = Make<TenBytes>();
    CapturedLog log;
    EXPECT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferNone));
    EXPECT_EQ(copy.b, -2);
    EXPECT_EQ(copy.d, 4);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ObjectSerialization, WritingReplacesTheArrayContentAcrossManyBlocks)
{
    MeshDouble& source = Make<MeshDouble>();
    source.m_Name = "wheel";
    for (int i = 0; i < 1000; ++i)
        source.m_Vertices.push_back(static_cast<float>(i) * 0.5f);
    ByteArray bytes;
    // Content from before the write; if writing appended, the size below would be one larger.
    bytes.push_back(0xAB);
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferInMemoryCopy));
    // The terms are the name's length, its five letters padded to 8, the vertex count, 1000 floats
    // of 4 bytes and the material reference: 4024 bytes. The game object link is absent in this
    // mode.
    EXPECT_EQ(bytes.size(), 4u + 8u + 4u + 4000u + 8u);
    MeshDouble& copy = Make<MeshDouble>();
    ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferInMemoryCopy));
    EXPECT_EQ(copy.m_Vertices, source.m_Vertices);
    EXPECT_EQ(copy.m_Name, "wheel");
}

// Writing again into an array that has memory reuses that memory and stores the same bytes; an array
// much larger than the stored form is trimmed.
TEST_F(ObjectSerialization, WritingAgainKeepsTheArraysMemory)
{
    MeshDouble& source = Make<MeshDouble>();
    source.m_Name = "wheel";
    for (int i = 0; i < 1000; ++i)
        source.m_Vertices.push_back(static_cast<float>(i) * 0.5f);
    ByteArray first;
    ASSERT_TRUE(WriteObjectToByteArray(source, first, kTransferNone));
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
    // The address is taken only after the second write, because the first starts from an empty
    // array and the memory may still change with the second. From the third write on, address and
    // capacity have to hold.
    const uint8_t* memory = bytes.data();
    const size_t capacity = bytes.capacity();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
        EXPECT_EQ(bytes.data(), memory);
        EXPECT_EQ(bytes.capacity(), capacity);
        ASSERT_EQ(bytes.size(), first.size());
        EXPECT_EQ(std::memcmp(bytes.data(), first.data(), first.size()), 0);
    }

    // The array has memory for more than 4000 bytes at this point, so a ten-byte object has to
    // bring the capacity down instead of reusing it.
    TenBytes& small = Make<TenBytes>();
    small.b = -2;
    ASSERT_TRUE(WriteObjectToByteArray(small, bytes, kTransferNone));
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes.capacity(), 10u);
    TenBytes& copy = Make<TenBytes>();
    EXPECT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferNone));
    EXPECT_EQ(copy.b, -2);
}

TEST_F(ObjectSerialization, ReadingPastTheArrayIsReported)
{
    TenBytes& source = Make<TenBytes>();
    ByteArray bytes;
    WriteObjectToByteArray(source, bytes, kTransferNone);
    TenBytes& wide = Make<TenBytes>();
    wide.m_Wide = true;
    // Preset so that the zero below must come from the failed read. The field would take bytes 10
    // and 11, hence the message compares an end of 12 with the 10 bytes available.
    wide.e = 5;
    CapturedLog log;
    EXPECT_FALSE(ReadObjectFromByteArray(wide, bytes, kTransferNone));
    EXPECT_EQ(wide.e, 0);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{CorruptionMessage("MemoryStream", 12, ">", 10),
                                                        "Error while reading serialized data."}));
}

TEST_F(ObjectSerialization, CopySerializedCopiesStateButNotGameObjectLinks)
{
    MeshDouble& source = Make<MeshDouble>();
    MeshDouble& destination = Make<MeshDouble>();
    SerializedMaterialDouble& material = Make<SerializedMaterialDouble>();
    source.m_Name = "body";
    source.m_Vertices = {1, 2, 3};
    source.m_Material = PPtr<Object>::FromInstanceID(material.GetInstanceID());
    // The two links only have to differ: the raw IDs show afterwards which one the destination
    // holds, and no object needs to stand behind them.
    source.m_GameObject = LazyPtr<Object>::FromInstanceID(-500);
    destination.m_GameObject = LazyPtr<Object>::FromInstanceID(-600);

    CapturedLog log;
    EXPECT_TRUE(CopySerialized(source, destination));
    EXPECT_EQ(destination.m_Name, "body");
    EXPECT_EQ(destination.m_Vertices, source.m_Vertices);
    EXPECT_EQ(destination.m_Material.GetInstanceID(), material.GetInstanceID());
    EXPECT_EQ(destination.m_GameObject.GetInstanceID(), -600);
    // The destination's OnAfterLoad runs as part of a successful copy.
    EXPECT_EQ(destination.lastAwakeMode, 4);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ObjectSerialization, CopySerializedRefusesMismatchedTypes)
{
    MeshDouble& mesh = Make<MeshDouble>();
    SerializedMaterialDouble& material = Make<SerializedMaterialDouble>();
    ScriptDouble& oneScript = Make<ScriptDouble>();
    ScriptDouble& otherScript = Make<ScriptDouble>();
    mesh.m_Name = "mesh";
    material.m_Shader = "Diffuse";
    oneScript.m_Lives = 3;
    // Makes the stored fields differ although both scripts report class ID 114, so a check of
    // class IDs alone would let this pair through.
    oneScript.m_HasSpeed = true;
    oneScript.m_Speed = 2.5f;
    otherScript.m_Lives = 1;

    struct Case
    {
        const char* what;
        Object* source;
        // Typed as the test base, not Object, because lastAwakeMode is read from it after the
        // call.
        TestObjectBase* destination;
    };
    const Case cases[] = {
        {"mesh into material", &mesh, &material},
        {"material into mesh", &material, &mesh},
        {"scripts with different fields", &oneScript, &otherScript},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        EXPECT_FALSE(CopySerialized(*c.source, *c.destination)) << c.what;
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Source and Destination Types do not match"})
            << c.what;
        EXPECT_EQ(c.destination->lastAwakeMode, -1) << c.what;
    }
    // A refusal has to come before anything is written, so the destinations still hold the values
    // set above.
    EXPECT_EQ(material.m_Shader, "Diffuse");
    EXPECT_EQ(mesh.m_Name, "mesh");
    EXPECT_EQ(otherScript.m_Lives, 1);

    // The same script on both sides copies.
    otherScript.m_HasSpeed = true;
    EXPECT_TRUE(CopySerialized(oneScript, otherScript));
    EXPECT_EQ(otherScript.m_Lives, 3);
    EXPECT_EQ(otherScript.m_Speed, 2.5f);
}

TEST_F(ObjectSerialization, TypeTreeOfAnObjectHasTheBaseRootAndByteOffsets)
{
    MeshDouble& mesh = Make<MeshDouble>();
    TypeTreeNode root;
    GenerateTypeTree(mesh, root, kTransferNone);
    EXPECT_EQ(root.m_Name, "Base");
    // The nodes are the game object link, the name, the vertices and the material, in the order of
    // MeshDouble::Transfer; the base class adds none here.
    ASSERT_EQ(root.m_Children.size(), 4u);
    EXPECT_EQ(root.m_Children.front().m_Name, "m_GameObject");
    EXPECT_EQ(root.m_Children.front().m_MetaFlag, 0x10041u);
    EXPECT_EQ(root.m_Children.front().m_Type, "PPtr<Object>");
    EXPECT_EQ(root.m_Children.front().m_ByteSize, 8);
    TypeTreeNode copyTree;
    GenerateTypeTree(mesh, copyTree, kTransferInMemoryCopy);
    // One node fewer, since the transfer skips m_GameObject for in-memory copies.
    EXPECT_EQ(copyTree.m_Children.size(), 3u);
}

TEST_F(ObjectSerialization, CollectingFollowsOnlyHierarchyReferences)
{
    NodeDouble& root = Make<NodeDouble>();
    NodeDouble& childA = Make<NodeDouble>();
    NodeDouble& childB = Make<NodeDouble>();
    NodeDouble& component = Make<NodeDouble>();
    NodeDouble& asset = Make<NodeDouble>();
    NodeDouble& outside = Make<NodeDouble>();
    auto ref = [](Object& o) { return PPtr<Object>::FromInstanceID(o.GetInstanceID()); };
    root.m_Children = {ref(childA), ref(childB)};
    root.m_Material = ref(asset);
    root.m_Father = ref(outside);
    childA.m_Father = ref(root);
    childA.m_Component = {ref(component)};
    childB.m_Father = ref(root);
    component.m_Component = {ref(childA)}; // a component's link back to its game object

    InstanceIDSet ids;
    // The walk goes from root to both children and through childA to the component, whose link
    // leads back to childA. An ID already in the set is not walked again; without that rule this
    // cycle would not end.
    CollectObjectReferences(root, ids);
    EXPECT_EQ(ids, (InstanceIDSet{root.GetInstanceID(), childA.GetInstanceID(), childB.GetInstanceID(),
                                  component.GetInstanceID()}));
    EXPECT_EQ(root.walks, 1);
    EXPECT_EQ(childA.walks, 1);
    // Neither object is entered, although both exist and root refers to them: m_Material and
    // m_Father are not hierarchy references.
    EXPECT_EQ(asset.walks, 0);
    EXPECT_EQ(outside.walks, 0);

    // Collecting again walks nothing twice.
    CollectObjectReferences(root, ids);
    // The set still holds root's ID from the first call, so the second one stops there.
    EXPECT_EQ(root.walks, 1);
    EXPECT_EQ(ids.size(), 4u);
}

namespace
{
// Notes each ID it is asked to load and returns null, as if the object could not be found, so a
// test sees which references caused a load.
class CountingPersistentManager : public TablePersistentManager
{
public:
    Object* ReadObject(int instanceID) override
    {
        reads.push_back(instanceID);
        return nullptr;
    }
    std::vector<int> reads;
};
} // namespace

TEST_F(ObjectSerialization, OnlyHierarchyReferencesLoadObjects)
{
    // The test does not pass the manager on; constructing it is enough for the load requests below
    // to reach it.
    CountingPersistentManager manager;
    NodeDouble& root = Make<NodeDouble>();
    root.m_Component = {PPtr<Object>::FromInstanceID(20)};
    root.m_Material = PPtr<Object>::FromInstanceID(22);
    InstanceIDSet ids;
    CollectObjectReferences(root, ids);
    // ID 20 is in a hierarchy list, so a load is tried; ID 22 in m_Material is not asked for. As
    // the load returned null, 20 stays out of the collected set.
    EXPECT_EQ(manager.reads, std::vector<int>{20});
    EXPECT_EQ(ids, InstanceIDSet{root.GetInstanceID()});
}
