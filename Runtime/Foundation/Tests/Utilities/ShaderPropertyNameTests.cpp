/*
 * Checks two layers of shader name lookup: fixed tables that map a built-in name to an index
 * within its table, and a registry that turns names into integer IDs. A built-in name's ID is a
 * tag in the top two bits plus its table index, while other names draw numbers below 0x40000000
 * from a running counter. The registry is shared static state, so tests compare the IDs of
 * ordinary names with each other instead of with fixed numbers. One test empties the registry, so
 * no test may rely on an ID that another obtained.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"

#include <cstring>
#include <string>

TEST(BuiltinShaderParamNames, VectorAliasesShareTheIndexOfTheirName)
{
    int index = -1;
    // Both spellings lead to index 10, but the reverse lookup returns only one of them, so an
    // alias does not survive a round trip through its index.
    ASSERT_TRUE(FindBuiltinVector("glstate_light2_position", index));
    EXPECT_EQ(index, 10);
    ASSERT_TRUE(FindBuiltinVector("kavra_LightPosition2", index));
    EXPECT_EQ(index, 10);
    EXPECT_STREQ(GetBuiltinVectorName(10), "kavra_LightPosition2");
    ASSERT_TRUE(FindBuiltinVector("_glesFogParams", index));
    EXPECT_EQ(index, kBuiltinVectorCount - 1);
}

TEST(BuiltinShaderParamNames, MatrixAliases)
{
    int index = -1;
    // The name without a digit and the one ending in 0 share index 5. Later digits count up from
    // there, so 3 gives 5 + 3 = 8.
    ASSERT_TRUE(FindBuiltinMatrix("kavra_World2Shadow", index));
    EXPECT_EQ(index, 5);
    ASSERT_TRUE(FindBuiltinMatrix("kavra_World2Shadow0", index));
    EXPECT_EQ(index, 5);
    ASSERT_TRUE(FindBuiltinMatrix("kavra_World2Shadow3", index));
    EXPECT_EQ(index, 8);
    EXPECT_STREQ(GetBuiltinMatrixName(5), "_World2Shadow");
}

TEST(BuiltinShaderParamNames, TexturesAreCaseSensitive)
{
    int index = -1;
    ASSERT_TRUE(FindBuiltinTexture("white", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(FindBuiltinTexture("White", index));
    EXPECT_FALSE(FindBuiltinVector("White", index));
    EXPECT_FALSE(FindBuiltinMatrix("White", index));
    // "gray" and "grey" are separate entries with indices 3 and 4, unlike the vector aliases,
    // which share one index.
    const char* firstFive[] = {"white", "black", "red", "gray", "grey"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(GetBuiltinTextureName(i), firstFive[i]);
}

TEST(BuiltinShaderParamNames, PerDrawMatricesAreNotBuiltinMatrices)
{
    int index = -1;
    // The per-draw tables number their entries from 0 on their own, so an index means something
    // only together with the table it came from.
    EXPECT_FALSE(FindBuiltinMatrix("glstate_matrix_mvp", index));
    ASSERT_TRUE(FindBuiltinPerDrawMatrix("glstate_matrix_mvp", index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(FindBuiltinPerDrawMatrix("_glesNormalMatrix", index));
    EXPECT_EQ(index, 14);
    ASSERT_TRUE(FindBuiltinPerDrawVector("kavra_Scale", index));
    EXPECT_EQ(index, 0);
}

TEST(BuiltinShaderParamNames, EveryListedNameFindsItsOwnIndex)
{
    for (int i = 0; i < kBuiltinVectorCount; ++i)
    {
        // Reset for each name, so a failed lookup cannot pass on the index left by the one before.
        // A name listed twice in a table would fail here, as it can find only one of its two
        // indices.
        int index = -1;
        EXPECT_TRUE(FindBuiltinVector(GetBuiltinVectorName(i), index)) << i;
        EXPECT_EQ(index, i) << GetBuiltinVectorName(i);
    }
    for (int i = 0; i < kBuiltinMatrixCount; ++i)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinMatrix(GetBuiltinMatrixName(i), index)) << i;
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kBuiltinTextureCount; ++i)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinTexture(GetBuiltinTextureName(i), index)) << i;
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kBuiltinPerDrawMatrixCount; ++i)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinPerDrawMatrix(GetBuiltinPerDrawMatrixName(i), index)) << i;
        EXPECT_EQ(index, i);
    }
}

TEST(ShaderPropertyName, HashIsTheLow28BitsOfTheCRC)
{
    EXPECT_EQ(ComputeShaderPropertyNameHash("_MainTex"), 0x0D6A83C9u);
    // 0xCBF43926 is the standard CRC-32 check value for this text; the mask clears its top four
    // bits and leaves 0x0BF43926.
    EXPECT_EQ(ComputeShaderPropertyNameHash("123456789"), 0xCBF43926u & 0x0FFFFFFFu);
}

TEST(ShaderPropertyName, SameNameSameIDDifferentNamesDifferentIDs)
{
    ShaderPropertyNameID first = ShaderPropertyName::Init("_TestColorA");
    ShaderPropertyNameID second = ShaderPropertyName::Init("_TestColorB");
    // An ordinary ID keeps the two tag bits clear, which is what tells it apart from a built-in
    // one.
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 0x40000000);
    EXPECT_NE(first, second);
    // Holds only while both names are new at this point and nothing else registers a name between
    // the two calls.
    EXPECT_EQ(second, first + 1);

    ShaderPropertyNameID again = -1;
    ShaderPropertyName::Init(again, "_TestColorA");
    EXPECT_EQ(again, first);
    EXPECT_STREQ(ShaderPropertyName::GetName(first), "_TestColorA");
    EXPECT_STREQ(ShaderPropertyName::GetName(second), "_TestColorB");
}

TEST(ShaderPropertyName, BuiltinNamesGetTaggedIDs)
{
    ShaderPropertyNameID white = ShaderPropertyName::Init("white");
    // White is texture 0, so only the tag remains. The tag reaches the sign bit, hence the
    // comparison as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(white), 0xC0000000u);
    EXPECT_STREQ(ShaderPropertyName::GetName(white), "white");

    ShaderPropertyNameID light = ShaderPropertyName::Init("glstate_light2_position");
    EXPECT_EQ(static_cast<uint32_t>(light), 0x40000000u | 10u);
    // The ID stores just the table and index, so the name that comes back is the listed spelling,
    // not the alias that was passed in.
    EXPECT_STREQ(ShaderPropertyName::GetName(light), "kavra_LightPosition2");

    ShaderPropertyNameID shadow = ShaderPropertyName::Init("kavra_World2Shadow1");
    EXPECT_EQ(static_cast<uint32_t>(shadow), 0x80000000u | 6u);
    EXPECT_STREQ(ShaderPropertyName::GetName(shadow), "_World2Shadow1");

    // Case matters: "White" is an ordinary name.
    EXPECT_LT(ShaderPropertyName::Init("White"), 0x40000000);
}

TEST(ShaderPropertyName, UnknownIDsAreNotInitialised)
{
    // As bits, -1 carries the same tag as a texture ID, yet it must not be taken for one. The next
    // two are an ordinary number not handed out and a texture index past the end of its table.
    EXPECT_STREQ(ShaderPropertyName::GetName(-1), "<noninit>");
    EXPECT_STREQ(ShaderPropertyName::GetName(0x3FFFFFF0), "<noninit>");
    EXPECT_STREQ(ShaderPropertyName::GetName(static_cast<ShaderPropertyNameID>(0xC0000000u | 500u)),
                 "<noninit>");
    EXPECT_EQ(ShaderPropertyName::Init(nullptr), -1);
}

TEST(ShaderPropertyName, FindByNameHash)
{
    ShaderPropertyNameID id = ShaderPropertyName::Init("_TestHashed");
    // A start value that is neither the ID nor -1 shows that the lookup writes its result.
    ShaderPropertyNameID found = 123;
    FindShaderPropertyByNameHash(found, ComputeShaderPropertyNameHash("_TestHashed"));
    EXPECT_EQ(found, id);
    ShaderPropertyName::FindByNameHash(found, ComputeShaderPropertyNameHash("_NeverRegisteredName"));
    // A miss overwrites the earlier result with -1 instead of leaving the old ID in place.
    EXPECT_EQ(found, -1);
}

TEST(ShaderPropertyName, CleanupKeepsTheCounterRunning)
{
    ShaderPropertyNameID before = ShaderPropertyName::Init("_TestBeforeCleanup");
    ShaderPropertyName::Cleanup();
    EXPECT_STREQ(ShaderPropertyName::GetName(before), "<noninit>");
    ShaderPropertyNameID after = ShaderPropertyName::Init("_TestAfterCleanup");
    EXPECT_GT(after, before);
    // Re-registered names get new IDs; the old ID is never reused for another name.
    EXPECT_NE(ShaderPropertyName::Init("_TestBeforeCleanup"), before);
}
