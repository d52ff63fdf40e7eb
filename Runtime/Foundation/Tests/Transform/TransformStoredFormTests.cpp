/*
 * Pins the stored form of transforms and of the math types: the type tree that describes it, the
 * exact bytes, and the references found in it. Write and Read run a binary transfer over a byte
 * vector in memory, and ChildLines turns a level of a type tree into text that can be compared.
 * The transform tests run with and without the in-memory-copy flag, which drops the links to other
 * objects. The last test does the same for plain math fields, with attention to the order of
 * matrix elements.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Tests/Transform/TransformTestSupport.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace transformtest;
using serialize_test::VectorCacheReader;
using serialize_test::VectorCacheWriter;

// The expected flags below rest on this value as well: 0x200800 is this bit plus 0x800.
static_assert(kMetaValueStructure == 0x200000u, "the math headers name the value-structure flag by value");

namespace
{
// Objects go through their virtual transfer function and plain structs through TransferRoot. The
// choice must be made with if constexpr, since a struct such as MathFields has no
// VirtualTransferWrite to compile against.
template <class T> std::vector<uint8_t> Write(T& object, TransferInstructionFlags flags)
{
    VectorCacheWriter cache(16);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, flags);
    if constexpr (std::is_base_of_v<Object, T>)
        object.VirtualTransferWrite(transfer);
    else
        transfer.TransferRoot(object, "");
    transfer.EndTransfer();
    return cache.bytes;
}

// Returns what EndTransfer reports, which callers compare with the size of the input to show that
// it was read to the end. The flags must be those used for writing, because they decide which
// fields are present.
template <class T> uint64_t Read(T& object, const std::vector<uint8_t>& bytes, TransferInstructionFlags flags)
{
    VectorCacheReader cache(bytes, 16);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), flags);
    if constexpr (std::is_base_of_v<Object, T>)
        object.VirtualTransferRead(transfer);
    else
        transfer.TransferRoot(object, "");
    return transfer.EndTransfer();
}

// Copies the four bytes of the float as they lie in memory, so the expected data has the byte
// order of the machine running the test.
void PutFloat(std::vector<uint8_t>& bytes, float value)
{
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// Gives one line per direct child in the form "name type 0xflags"; deeper levels need a call of
// their own on the child node.
std::vector<std::string> ChildLines(const TypeTreeNode& node)
{
    std::vector<std::string> lines;
    for (const TypeTreeNode& child : node.m_Children)
    {
        char flags[16];
        std::snprintf(flags, sizeof(flags), "0x%X", child.m_MetaFlag);
        lines.push_back(std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str() + " " + flags);
    }
    return lines;
}

// Logs each reference it is asked about together with its meta flags, and replaces just the one ID
// equal to from. With both fields left at 0 it changes nothing.
class RemappingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        seen.emplace_back(instanceID, uint32_t(metaFlags));
        return instanceID == from ? to : instanceID;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
    int32_t from = 0;
    int32_t to = 0;
};

TEST_F(TransformTest, TypeTreeWithAndWithoutHierarchyLinks)
{
    GameObject& object = MakeObject("T");
    TypeTreeNode root;
    GenerateTypeTree(object.GetTransform(), root, kTransferNone);
    EXPECT_STREQ(root.m_Name.c_str(), "Base");
    EXPECT_STREQ(root.m_Type.c_str(), "Transform");
    EXPECT_EQ(ChildLines(root),
              (std::vector<std::string>{"m_GameObject PPtr<GameObject> 0x10041",
                                        "m_LocalRotation Quaternionf 0x200800",
                                        "m_LocalPosition Vector3f 0x200800", "m_LocalScale Vector3f 0x200800",
                                        "m_Children vector 0x10041", "m_Father PPtr<Transform> 0x10001"}));
    // Children carry the enclosing node's meta flags.
    EXPECT_EQ(ChildLines(*FindTypeTreeNodeByPath(root, "m_LocalRotation")),
              (std::vector<std::string>{"x float 0x200800", "y float 0x200800", "z float 0x200800",
                                        "w float 0x200800"}));
    // The elements of a vector are described two levels down, in the data node below Array.
    const TypeTreeNode* element = FindTypeTreeNodeByPath(root, "m_Children.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->m_Type.c_str(), "PPtr<Transform>");
    const TypeTreeNode* fileID = FindTypeTreeNodeByPath(root, "m_Father.m_FileID");
    ASSERT_NE(fileID, nullptr);
    EXPECT_STREQ(fileID->m_Type.c_str(), "int");

    TypeTreeNode copyRoot;
    // With the in-memory-copy flag the game object, the children and the father are left out, and
    // only the pose remains.
    GenerateTypeTree(object.GetTransform(), copyRoot, kTransferInMemoryCopy);
    EXPECT_EQ(ChildLines(copyRoot), (std::vector<std::string>{"m_LocalRotation Quaternionf 0x200800",
                                                              "m_LocalPosition Vector3f 0x200800",
                                                              "m_LocalScale Vector3f 0x200800"}));
}

TEST_F(TransformTest, BinaryFormRoundTripAndReferencePass)
{
    GameObject& parent = MakeObject("P");
    GameObject& child = MakeObject("C");
    GameObject& grandParent = MakeObject("G");
    Attach(parent, child);
    Attach(grandParent, parent);
    Transform& t = parent.GetTransform();
    t.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));

    // The expected layout is put together by hand: 8 bytes for the game object reference, 40 for
    // the ten floats of rotation, position and scale, 4 for the number of children, then 8 each
    // for the child and the father. A reference is an instance ID followed by a zero word.
    std::vector<uint8_t> expected;
    Put32(expected, parent.GetInstanceID());
    Put32(expected, 0);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f, 2.0f, 2.0f, 2.0f})
        PutFloat(expected, f);
    // Taken before the links are appended and without the leading 8 bytes, which leaves exactly
    // the 40 bytes of the pose.
    std::vector<uint8_t> poseOnly(expected.begin() + 8, expected.end());
    Put32(expected, 1);
    Put32(expected, child.GetTransform().GetInstanceID());
    Put32(expected, 0);
    Put32(expected, grandParent.GetTransform().GetInstanceID());
    Put32(expected, 0);

    std::vector<uint8_t> full = Write(t, kTransferNone);
    EXPECT_EQ(full, expected);
    EXPECT_EQ(Write(t, kTransferInMemoryCopy), poseOnly);

    auto* copy = static_cast<Transform*>(
        Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(Read(*copy, full, kTransferNone), full.size());
    EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1, 2, 3));
    // The scale type isn't part of the stored bytes; it has to follow from the scale (2, 2, 2)
    // that was read.
    EXPECT_EQ(copy->GetLocalScaleType(), kUniformScaleTransformType);
    ASSERT_EQ(copy->GetChildrenCount(), 1u);
    // Has to be checked before GetChild asks for the object: reading leaves just an ID in the
    // link.
    EXPECT_FALSE(copy->GetChildrenInternal()[0].IsResolved());
    EXPECT_EQ(&copy->GetChild(0), &child.GetTransform());
    EXPECT_EQ(copy->GetParent(), &grandParent.GetTransform());

    RemappingFunctor functor;
    functor.from = child.GetTransform().GetInstanceID();
    functor.to = 4242;
    RemapPPtrTransfer remap(kTransferNone, true);
    remap.SetGenerateIDFunctor(&functor);
    copy->VirtualTransferRemapPPtrs(remap);
    // The references are visited in stored order: game object, child, father.
    ASSERT_EQ(functor.seen.size(), 3u);
    EXPECT_EQ(functor.seen[1], std::make_pair(child.GetTransform().GetInstanceID(), 0x10041u));
    EXPECT_EQ(functor.seen[2], std::make_pair(grandParent.GetTransform().GetInstanceID(), 0x10001u));
    // An unresolved link keeps its ID with the lowest bit set, so 4242 is held as 4243.
    EXPECT_EQ(copy->GetChildrenInternal()[0].GetRawWord(), uintptr_t(4242 | 1));
    // The copy names relatives that don't name it back, and its child link now carries an ID made
    // up for this test. Both links are emptied so that nothing follows them later.
    copy->GetChildrenInternal().clear();
    copy->SetParentInternal(nullptr);
}

// A single Transfer template serves the type tree, the writer and the reader, so the order of its
// calls is also the order of the stored bytes. It passes no flags, which means those seen in the
// tree come from the field types themselves.
struct MathFields
{
    Matrix4x4f matrix;
    AABB bounds;
    ColorRGBAf colour;
    Vector4f vector;
    Quaternionf rotation;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(matrix, "m_Matrix");
        transfer.Transfer(bounds, "m_Bounds");
        transfer.Transfer(colour, "m_Color");
        transfer.Transfer(vector, "m_Vector");
        transfer.Transfer(rotation, "m_Rotation");
    }
};

TEST(MathStoredForm, TypeNamesAndRowOrderedMatrices)
{
    MathFields fields;
    // Each element holds its own index in memory, so a stored value tells where it came from.
    for (int i = 0; i < 16; ++i)
        fields.matrix[i] = float(i);
    fields.bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    fields.colour = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    fields.vector = Vector4f(7, 8, 9, 10);
    fields.rotation = Quaternionf(0, 1, 0, 0);

    TypeTreeNode root;
    TypeTreeBuildTransfer build(root, kTransferNone);
    build.TransferRoot(fields, "MathFields");
    EXPECT_EQ(ChildLines(root),
              (std::vector<std::string>{"m_Matrix Matrix4x4f 0x0", "m_Bounds AABB 0x0",
                                        "m_Color ColorRGBA 0x200000", "m_Vector Vector4f 0x200000",
                                        "m_Rotation Quaternionf 0x200000"}));
    std::vector<std::string> matrixNames;
    for (const TypeTreeNode& node : FindTypeTreeNodeByPath(root, "m_Matrix")->m_Children)
        matrixNames.push_back(node.m_Name.c_str());
    // The names run along the rows: e01 comes second, and e10 follows after the four elements of
    // row 0.
    EXPECT_EQ(matrixNames.front(), "e00");
    EXPECT_EQ(matrixNames[1], "e01");
    EXPECT_EQ(matrixNames[4], "e10");
    EXPECT_EQ(matrixNames.back(), "e33");
    EXPECT_EQ(ChildLines(*FindTypeTreeNodeByPath(root, "m_Bounds")),
              (std::vector<std::string>{"m_Center Vector3f 0x200000", "m_Extent Vector3f 0x200000"}));

    std::vector<uint8_t> bytes = Write(fields, kTransferNone);
    // In order: 16 matrix floats, the two vectors of the bounds, then four floats each for colour,
    // vector and rotation, 136 bytes in total.
    ASSERT_EQ(bytes.size(), size_t(64 + 24 + 16 + 16 + 16));
    float second;
    std::memcpy(&second, bytes.data() + 4, 4);
    // The second stored float is element 4 in memory, so a matrix lies column by column in memory
    // and is stored row by row.
    EXPECT_EQ(second, 4.0f); // row 0, column 1
    MathFields copy;
    EXPECT_EQ(Read(copy, bytes, kTransferNone), bytes.size());
    // Comparing the raw arrays shows that reading undoes the reordering done when writing.
    EXPECT_EQ(std::memcmp(copy.matrix.m_Data, fields.matrix.m_Data, sizeof(fields.matrix.m_Data)), 0);
    EXPECT_EQ(copy.bounds.GetExtent(), Vector3f(4, 5, 6));
    EXPECT_EQ(copy.colour, fields.colour);
    EXPECT_EQ(copy.vector, fields.vector);
    EXPECT_EQ(copy.rotation, fields.rotation);
}
} // namespace
