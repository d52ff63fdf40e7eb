/*
 * Checks a table that maps a class and a current field name to the field's former names, both as
 * the engine-wide instance, which has to be created before lookups and destroyed after them, and
 * as a local table that copies its keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Foundation/Serialize/FieldNameConversion.h"

namespace
{
// Flattens a lookup result for comparison; null becomes an empty vector, so a failed lookup also
// fails a comparison with expected names.
std::vector<std::string> Names(const FieldNameConversionTable::FormerNames* names)
{
    std::vector<std::string> out;
    if (names != nullptr)
        for (const char* n : *names)
            out.push_back(n);
    return out;
}
} // namespace

TEST(FieldNameConversion, EngineTableIsFilledAtStartUp)
{
    CreateFieldNameConversionTable();
    FieldNameConversionTable* table = GetFieldNameConversionTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetFieldCount(), 23u);
    EXPECT_EQ(Names(table->Find("MeshFilter", "m_Mesh")), std::vector<std::string>{"m_LodMesh"});
    EXPECT_EQ(Names(table->Find("SkinnedMeshRenderer", "m_Mesh")), std::vector<std::string>{"m_LodMesh"});
    EXPECT_EQ(Names(table->Find("Camera", "orthographic")), std::vector<std::string>{"is ortho graphic"});
    EXPECT_EQ(table->Find("Camera", "m_Mesh"), nullptr);
    RegisterFieldNameConversion("Camera", "ortho", "orthographic");
    EXPECT_EQ(Names(table->Find("Camera", "orthographic")),
              (std::vector<std::string>{"is ortho graphic", "ortho"}));
    DestroyFieldNameConversionTable();
    EXPECT_EQ(GetFieldNameConversionTable(), nullptr);
    RegisterFieldNameConversion("Camera", "x", "y"); // no table: ignored
}

TEST(FieldNameConversion, KeysCompareByTextAndCopiedDuplicatesAreFreed)
{
    FieldNameConversionTable table(true);
    std::string className = "Light";
    std::string former = "m_Colour";
    table.Add(className.c_str(), former.c_str(), "m_Color");
    former = "m_Tint";
    table.Add("Light", former.c_str(), "m_Color");
    table.Add("Light", "m_Tint", "m_Color");
    // Changes the buffer the table was given: stored pointers instead of copies would now show
    // this text under m_Color.
    former = "overwritten";
    EXPECT_EQ(table.GetFieldCount(), 1u);
    EXPECT_EQ(Names(table.Find("Light", "m_Color")), (std::vector<std::string>{"m_Colour", "m_Tint"}));
}
