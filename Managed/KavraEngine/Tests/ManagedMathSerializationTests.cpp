/*
 * Sends the math value types through script-field serialization as members of one MathFields
 * object, checking the stored bytes, the values read back and the type names in the type tree. The
 * fixture fills the common-class table of the script manager record before each test and clears
 * the record afterwards. Both tests hand the serializer the class of MathFields, and it finds the
 * fields from there.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Managed/KavraEngine/Tests/ScriptFieldBytes.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

// The using-declarations of the managed types stay in this file: code after it may mean others by these names.
namespace mathserializationtest
{
namespace
{
using enginetest::MathFields;
using kavraengine::Bounds;
using kavraengine::Color;
using kavraengine::Color32;
using kavraengine::Rect;
using kavraengine::Vector2;
using kavraengine::Vector3;
using kavraengine::Vector4;

// The script-field serializer finds the value classes through the common-class table, as the player
// fills it from KavraEngine.dll.
class ManagedMathSerialization : public mathtest::ManagedMathTest
{
protected:
    void SetUp() override
    {
        ManagedMathTest::SetUp();
        // This is a reference into the shared record, so the assignments below take effect for the
        // serializer at once.
        CommonScriptingClasses& c = GetScriptManagerRecord().commonClasses;
        // Starting from an empty table keeps class pointers of an earlier test from lingering in
        // entries not set here.
        c = CommonScriptingClasses();
        c.systemObject = vantor::ClassOf<vantor::Object>();
        c.vector2 = vantor::ClassOf<Vector2>();
        c.vector3 = vantor::ClassOf<Vector3>();
        c.vector4 = vantor::ClassOf<Vector4>();
        c.rect = vantor::ClassOf<Rect>();
        c.bounds = vantor::ClassOf<Bounds>();
        c.color = vantor::ClassOf<Color>();
        c.color32 = vantor::ClassOf<Color32>();
    }
    // The record outlives the fixture, so its class pointers must not stay behind for later tests.
    void TearDown() override { ClearScriptManagerRecord(); }
};

TEST_F(ManagedMathSerialization, ValueClassFieldsRoundTripThroughTheStoredForm)
{
    MathFields* source = vantor::New<MathFields>();
    source->v2 = {1.0f, -2.0f};
    source->v3 = {3.0f, 4.0f, 5.0f};
    source->v4 = {6.0f, 7.0f, 8.0f, 9.0f};
    source->rect = {10.0f, 11.0f, 12.0f, 13.0f};
    source->bounds = Bounds::Make({14.0f, 15.0f, 16.0f}, {2.0f, 4.0f, 6.0f});
    source->color = Color::Yellow();
    source->c32 = {1, 2, 3, 4};

    ByteArray bytes;
    ASSERT_TRUE(enginetest::WriteScriptFields(source, vantor::ClassOf<MathFields>(), bytes));
    // Floats of every field in order, then the four bytes of the 32-bit colour.
    EXPECT_EQ(bytes.size(), size_t{8 + 12 + 16 + 16 + 24 + 16 + 4});
    // The third float already belongs to v3, so the value 3.0 shows that it follows v2 directly.
    // The copy avoids relying on the alignment of the byte buffer.
    float firstFloats[3];
    std::memcpy(firstFloats, bytes.data(), sizeof(firstFloats));
    EXPECT_EQ(firstFloats[1], -2.0f);
    EXPECT_EQ(firstFloats[2], 3.0f);

    MathFields* copy = vantor::New<MathFields>();
    // The reader must consume exactly what was written; a smaller or larger count would shift
    // whatever follows in a stream.
    EXPECT_EQ(enginetest::ReadScriptFields(copy, vantor::ClassOf<MathFields>(), bytes), bytes.size());
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(copy->v2), vantor::Box(source->v2)));
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(copy->v3), vantor::Box(source->v3)));
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(copy->v4), vantor::Box(source->v4)));
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(copy->rect), vantor::Box(source->rect)));
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(copy->bounds), vantor::Box(source->bounds)));
    EXPECT_TRUE(vantor::ObjectEquals(vantor::Box(copy->color), vantor::Box(source->color)));
    EXPECT_EQ(std::memcmp(&copy->c32, &source->c32, 4), 0);
}

TEST_F(ManagedMathSerialization, TypeTreeNamesTheEngineTypes)
{
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone);
    transfer.BeginNode("Base", "MathFields", nullptr, kMetaNone);
    // No instance is passed, because the tree describes the class and not its values. The
    // surrounding BeginNode and EndNode make the fields children of the root.
    TransferScriptInstance(nullptr, vantor::ClassOf<MathFields>(), nullptr, transfer);
    transfer.EndNode();
    std::vector<std::string> types;
    for (const TypeTreeNode& child : root.m_Children)
        types.emplace_back(child.m_Type.c_str());
    // Both colour classes are stored under the name ColorRGBA although one takes 16 bytes and the
    // other 4, so the name alone does not tell the layout.
    const std::vector<std::string> expected = {"Vector2f", "Vector3f",  "Vector4f", "Rectf",
                                               "AABB",     "ColorRGBA", "ColorRGBA"};
    EXPECT_EQ(types, expected);
}
} // namespace
} // namespace mathserializationtest
