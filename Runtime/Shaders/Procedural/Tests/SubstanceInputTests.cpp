// Storing values into graph inputs: enumerations, clamping with the minimum tested first, rounding toward
// zero after adding 0.5, texture inputs always changed, and the change flag.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"
#include "Runtime/Shaders/Procedural/SubstanceInput.h"

namespace
{
// The default bounds span the finite float range, and bounds matter only with kSubstanceInputClamp
// in the flags. The value is left as constructed, which the tests rely on being 0.
SubstanceInput Input(int internalType, unsigned flags = 0, float minimum = -3.4028235e38f,
                     float maximum = 3.4028235e38f)
{
    SubstanceInput input;
    input.internalType = internalType;
    input.flags = flags;
    input.minimum = minimum;
    input.maximum = maximum;
    return input;
}

SubstanceValue Value(float x, float y = 0, float z = 0, float w = 0)
{
    SubstanceValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    return value;
}

TEST(SubstanceInput, ComponentCounts)
{
    // Indexed by internal type. Types 0 to 3 have one to four components, as do 4, 8, 9 and 10 in
    // that order; 5, 6, 7 and 11 have none.
    const int expected[12] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4, 0};
    for (int type = 0; type < 12; ++type)
        EXPECT_EQ(SubstanceInputComponentCount(type), expected[type]) << type;
    // A type below the table must give 0 rather than be used as an index.
    EXPECT_EQ(SubstanceInputComponentCount(-1), 0);
    EXPECT_TRUE(IsIntegerSubstanceInput(4));
    EXPECT_TRUE(IsIntegerSubstanceInput(9));
    EXPECT_FALSE(IsIntegerSubstanceInput(3));
    EXPECT_FALSE(IsIntegerSubstanceInput(5));
}

TEST(SubstanceInput, RoundingAndClamping)
{
    struct Case
    {
        const char* name;
        SubstanceInput input;
        float given;
        // Expected first component. For integers 0.5 is added and the fraction dropped: 2.5
        // becomes 3.0 and stays 3, -2.5 becomes -2.0, and -2.7 becomes -2.2 and then -2.
        float stored;
    };
    // NaN is stored as 0 and 1e20 stops at the top of the int range. A fractional bound loses its
    // fraction instead of being rounded: 12 against 10.9 gives 10, not 11. The reversed range 5..2
    // shows the order of the tests: 3 is below the minimum and becomes 5 without then being cut to
    // 2, while 7 passes the minimum and is cut to 2.
    const Case cases[] = {
        {"int 2.5", Input(4), 2.5f, 3.0f},
        {"int -2.5", Input(4), -2.5f, -2.0f},
        {"int -2.7", Input(4), -2.7f, -2.0f},
        {"int NaN", Input(4), NAN, 0.0f},
        {"int beyond the range", Input(4), 1e20f, 2147483647.0f},
        {"clamped int 12.7 in 0..10", Input(4, kSubstanceInputClamp, 0, 10), 12.7f, 10.0f},
        {"clamped int -0.7 in 0..10", Input(4, kSubstanceInputClamp, 0, 10), -0.7f, 0.0f},
        {"clamped int, fractional bounds", Input(4, kSubstanceInputClamp, 0.9f, 10.9f), 12.0f, 10.0f},
        {"clamped float -1 in 0..10", Input(0, kSubstanceInputClamp, 0, 10), -1.0f, 0.0f},
        {"clamped float 3 in 5..2", Input(0, kSubstanceInputClamp, 5, 2), 3.0f, 5.0f},
        {"clamped float 7 in 5..2", Input(0, kSubstanceInputClamp, 5, 2), 7.0f, 2.0f},
        {"float unclamped", Input(0), 2.5f, 2.5f},
    };
    for (const Case& c : cases)
    {
        // Inputs start at 0: a stored 0 is no change.
        SubstanceInput input = c.input;
        // So the NaN row, the -0.7 row and the -1 row expect a false result and a clear flag,
        // although the value given was not 0.
        const bool changed = c.stored != 0.0f;
        EXPECT_EQ(ApplySubstanceInputValue(input, Value(c.given)), changed) << c.name;
        EXPECT_EQ(input.value.scalar[0], c.stored) << c.name;
        EXPECT_EQ((input.flags & kSubstanceInputChanged) != 0, changed) << c.name;
    }
}

TEST(SubstanceInput, OnlyTheTypesComponentsAreStored)
{
    SubstanceInput input = Input(9); // three ints
    // With 0.5 added the values are 1.9, 2.1 and -2.7, stored as 1, 2 and -2. The fourth, 9, lies
    // beyond the three components and is dropped.
    EXPECT_TRUE(ApplySubstanceInputValue(input, Value(1.4f, 1.6f, -3.2f, 9)));
    EXPECT_EQ(input.value.scalar[0], 1.0f);
    EXPECT_EQ(input.value.scalar[1], 2.0f);
    EXPECT_EQ(input.value.scalar[2], -2.0f);
    EXPECT_EQ(input.value.scalar[3], 0.0f);
    // The same value again: nothing changes and the flag is not set anew.
    input.flags = 0;
    // The comparison is between converted values, so 1.4 matches the stored 1. The fourth
    // component went from 9 to 7, which must not count as a change.
    EXPECT_FALSE(ApplySubstanceInputValue(input, Value(1.4f, 1.6f, -3.2f, 7)));
    EXPECT_EQ(input.flags, 0u);
    // An image input has no components: nothing stored, nothing changed.
    SubstanceInput image = Input(5);
    // Only internalType is set here. The test for texture inputs also sets type, and that is what
    // makes an input count as changed regardless of its value.
    EXPECT_FALSE(ApplySubstanceInputValue(image, Value(4)));
    EXPECT_EQ(image.value.scalar[0], 0.0f);
}

TEST(SubstanceInput, EnumerationsFallBackToTheFirstItem)
{
    // The bounds lie above every item on purpose: any clamping would turn the result into 100 or
    // more.
    SubstanceInput input = Input(4, kSubstanceInputClamp, 100, 200);
    input.type = kSubstanceEngineTypeEnumeration;
    input.enumValues = {{1, "one"}, {4, "four"}, {7, "seven"}};
    // The fraction is dropped before the lookup, without adding 0.5: 5.9 is looked up as 5, not 6.
    // As no item has that value, the first item's value, 1, is stored.
    EXPECT_TRUE(ApplySubstanceInputValue(input, Value(5.9f)));
    EXPECT_EQ(input.value.scalar[0], 1.0f); // 5 names no item; no clamping to 100..200
    EXPECT_TRUE(ApplySubstanceInputValue(input, Value(7.9f)));
    EXPECT_EQ(input.value.scalar[0], 7.9f); // 7 is an item: kept as given, not rounded
    // Without items the input is a plain number.
    SubstanceInput plain = Input(4);
    plain.type = kSubstanceEngineTypeEnumeration;
    EXPECT_TRUE(ApplySubstanceInputValue(plain, Value(5.9f)));
    // 5.9 + 0.5 = 6.4, stored as 6, by the ordinary integer rule and not the enumeration's.
    EXPECT_EQ(plain.value.scalar[0], 6.0f);
}

TEST(SubstanceInput, TextureInputsAreAlwaysChanged)
{
    SubstanceInput input = Input(5);
    input.type = kSubstanceEngineTypeTexture;
    SubstanceValue value;
    value.texture.SetInstanceID(42);
    EXPECT_TRUE(ApplySubstanceInputValue(input, value));
    EXPECT_EQ(input.value.texture.GetInstanceID(), 42);
    input.flags = 0;
    // Unlike with numbers, the return value doesn't tell a caller whether the texture differs from
    // the one before.
    EXPECT_TRUE(ApplySubstanceInputValue(input, value)); // the same texture still counts
    EXPECT_EQ(input.flags, unsigned(kSubstanceInputChanged));
}

TEST(SubstanceInput, FindComparesLengthAndBytes)
{
    // One name is the beginning of another, so a comparison that stops at the shorter length would
    // mix them up. The repeated "$time" shows that the first match wins. The result points into
    // the vector, so it holds only until the vector reallocates.
    std::vector<SubstanceInput> inputs(3);
    inputs[0].name = "$time";
    inputs[1].name = "$timescale";
    inputs[2].name = "$time";
    EXPECT_EQ(FindSubstanceInput(inputs, "$time"), &inputs[0]);
    EXPECT_EQ(FindSubstanceInput(inputs, "$timescale"), &inputs[1]);
    EXPECT_EQ(FindSubstanceInput(inputs, "$tim"), nullptr);
    // Empty and null names are both accepted and find nothing.
    EXPECT_EQ(FindSubstanceInput(inputs, ""), nullptr);
    EXPECT_EQ(FindSubstanceInput(inputs, nullptr), nullptr);
}
} // namespace

namespace
{
TEST(SubstanceInputStoredForm, RoundTripAndReadingFlags)
{
    SubstanceInput input;
    input.name = "$outputsize";
    input.label = "Size";
    input.group = "";
    input.type = 7;
    input.value = Value(9, 10, 0, 0);
    input.value.texture.SetInstanceID(0);
    input.internalType = 8;
    input.internalIndex = 3;
    input.internalIdentifier = 0xCAFE;
    // Set to a non-zero value so that the 0 found after reading proves it was not stored.
    input.linkedIdentifier = 77; // run time only
    input.componentLabels = {"X", "Y"};
    input.minimum = 4;
    input.maximum = 11;
    input.step = 1;
    // One flag that reading drops and one that it keeps, so both outcomes show up in the check on
    // read.flags.
    input.flags = kSubstanceInputAlwaysHint | kSubstanceInputClamp;
    input.alteredTexturesUID.Insert(300);
    input.alteredTexturesUID.Insert(100);
    input.enumValues = {{4, "16"}, {11, "2048"}};

    const std::vector<uint8_t> bytes = serialize_test::WriteToBytes(input);
    // "name": length 11, the bytes, one byte of padding.
    ASSERT_GE(bytes.size(), 16u);
    // The length takes four bytes, so the text starts at 4 and ends before 15, and the padding
    // byte completes the 16 that the assertion above requires.
    EXPECT_EQ(bytes[0], 11);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 15), "$outputsize");
    EXPECT_EQ(bytes.size() % 4, 0u);

    SubstanceInput read;
    EXPECT_EQ(serialize_test::ReadFromBytes(read, bytes), bytes.size());
    EXPECT_EQ(read.name, "$outputsize");
    EXPECT_EQ(read.label, "Size");
    EXPECT_EQ(read.type, 7);
    EXPECT_EQ(read.value.scalar[1], 10.0f);
    EXPECT_EQ(read.internalType, 8);
    EXPECT_EQ(read.internalIndex, 3u);
    EXPECT_EQ(read.internalIdentifier, 0xCAFEu);
    EXPECT_EQ(read.linkedIdentifier, 0u);
    EXPECT_EQ(read.componentLabels, input.componentLabels);
    EXPECT_EQ(read.maximum, 11.0f);
    EXPECT_EQ(read.alteredTexturesUID, input.alteredTexturesUID);
    EXPECT_TRUE(read.alteredTexturesUID.Contains(300));
    ASSERT_EQ(read.enumValues.size(), 2u);
    EXPECT_EQ(read.enumValues[1].text, "2048");
    // Reading sets "must send" and clears "always hint".
    EXPECT_EQ(read.flags, unsigned(kSubstanceInputMustSend | kSubstanceInputClamp));
    // Written again: the same bytes but for the flags read.
    input.flags = read.flags;
    // Comparing whole streams also covers the fields not checked one by one, such as group,
    // minimum and step. The linked identifiers differ, 77 against 0, and yet the bytes must agree.
    EXPECT_EQ(serialize_test::WriteToBytes(read), serialize_test::WriteToBytes(input));
}

TEST(SubstanceInputStoredForm, StoredSetsAreOrderedOnRead)
{
    // A stored set of 5 then 2 (out of order) reads as 2, 5.
    SubstanceInput pair;
    pair.alteredTexturesUID.Insert(2);
    pair.alteredTexturesUID.Insert(5);
    std::vector<uint8_t> bytes = serialize_test::WriteToBytes(pair);
    const uint32_t inOrder[3] = {2, 2, 5}; // count, values
    const uint32_t swapped[3] = {2, 5, 2};
    const uint8_t* from = reinterpret_cast<const uint8_t*>(inOrder);
    // Searching for the 12-byte pattern of count and values avoids a fixed offset, which would
    // shift whenever a field before the set changed. The pattern is in the byte order of the host.
    const auto at = std::search(bytes.begin(), bytes.end(), from, from + sizeof(inOrder));
    // Must stop the test if the pattern is missing, since the copy below writes through this
    // position.
    ASSERT_NE(at, bytes.end());
    // Only the two values trade places; the count and the total length stay the same, so the
    // stream is still well formed.
    std::memcpy(&*at, swapped, sizeof(swapped));
    SubstanceInput read;
    EXPECT_EQ(serialize_test::ReadFromBytes(read, bytes), bytes.size());
    // The other set was filled through Insert, so equality requires reading to restore the order
    // instead of keeping that of the stream.
    EXPECT_EQ(read.alteredTexturesUID, pair.alteredTexturesUID);
}

TEST(SubstanceInputStoredForm, TypeTreeNamesEveryField)
{
    SubstanceInput input;
    const TypeTreeNode root = serialize_test::BuildTypeTree(input);
    // Listed in stored order, since the loop below compares by position. The linked identifier is
    // absent because it is not stored.
    const char* names[] = {"name",
                           "label",
                           "group",
                           "type",
                           "value",
                           "internalType",
                           "internalIndex",
                           "internalIdentifier",
                           "componentLabels",
                           "minimum",
                           "maximum",
                           "step",
                           "flags",
                           "alteredTexturesUID",
                           "enumValues"};
    // Runs parallel to names: an added, removed or moved field needs the same edit in both arrays.
    const char* types[] = {"string", "string",       "string",       "int",    "SubstanceValue",
                           "int",    "unsigned int", "unsigned int", "vector", "float",
                           "float",  "float",        "unsigned int", "set",    "vector"};
    // Guards the indexing by i in the loop, which has no bounds check of its own.
    ASSERT_EQ(root.m_Children.size(), std::size(names));
    size_t i = 0;
    for (const TypeTreeNode& child : root.m_Children)
    {
        EXPECT_EQ(child.m_Name, names[i]);
        EXPECT_EQ(child.m_Type, types[i]) << names[i];
        ++i;
    }
    // The elements of a set are reached through an Array node, just like those of a vector.
    const TypeTreeNode* uid = FindTypeTreeNodeByPath(root, "alteredTexturesUID.Array.data");
    ASSERT_NE(uid, nullptr);
    EXPECT_EQ(uid->m_Type, "unsigned int");
    const TypeTreeNode* texture = FindTypeTreeNodeByPath(root, "value.texture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->m_Type, "PPtr<Texture2D>");
    // The scalars are not under an Array node: each index is part of a child's name, and 3 is the
    // last of the four.
    ASSERT_NE(FindTypeTreeNodeByPath(root, "value.scalar[3]"), nullptr);
    const TypeTreeNode* item = FindTypeTreeNodeByPath(root, "enumValues.Array.data");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_Type, "SubstanceEnumItem");
}
} // namespace
