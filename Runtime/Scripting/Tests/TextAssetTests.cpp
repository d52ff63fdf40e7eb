/*
 * Checks how a text asset keeps its content through storage and how that content reaches scripts.
 * Assets are written to their stored bytes and read back into a second object, then converted to a
 * managed string or byte array. The type tree and cut-off input are checked as well, since both
 * depend on the same field order: name, script, path.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/Tests/ScriptClassesTestSupport.h"

using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

namespace stest
{
namespace
{
class TextAssetTest : public ScriptClassesTest
{
};

// Takes an explicit size so that zero bytes inside the data are kept.
EngineString Bytes(const char* data, size_t size)
{
    return EngineString(data, size);
}

TEST_F(TextAssetTest, RegisteredUnderItsNameAndBaseAndEmptyOnCreation)
{
    EXPECT_EQ(Object::ClassIDToString(ClassID::TextAsset), "TextAsset");
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::TextAsset, ClassID::NamedObject));
    TextAsset* asset = Make<TextAsset>();
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetClassID(), 49);
    EXPECT_TRUE(asset->GetScript().empty());
    EXPECT_TRUE(asset->GetPathName().empty());
}

TEST_F(TextAssetTest, ContentOfFiveBytesIsPaddedBeforeThePath)
{
    TextAsset* asset = Make<TextAsset>();
    asset->SetName("ab");
    EXPECT_TRUE(asset->SetScript(EngineString("Lap 1")));
    asset->SetPathName("t.txt");
    // Each string is a four-byte little-endian length, its characters, then zeros up to a multiple
    // of four. "ab" takes 4 + 2 + 2 = 8 bytes, "Lap 1" and "t.txt" take 4 + 5 + 3 = 12 each, 32 in
    // all.
    const std::vector<uint8_t> expected = {2, 0,   0,   0,   'a', 'b', 0,   0, 5, 0, 0,
                                           0, 'L', 'a', 'p', ' ', '1', 0,   0, 0, 5, 0,
                                           0, 0,   't', '.', 't', 'x', 't', 0, 0, 0};
    EXPECT_EQ(WriteStoredForm(*asset), expected);

    TextAsset* copy = Make<TextAsset>();
    EXPECT_EQ(ReadStoredForm(*copy, expected), expected.size());
    EXPECT_STREQ(copy->GetName(), "ab");
    EXPECT_EQ(copy->GetScript(), "Lap 1");
    EXPECT_EQ(copy->GetPathName(), "t.txt");
}

TEST_F(TextAssetTest, EmbeddedZeroBytesSurviveAndEndOnlyTheString)
{
    const char raw[] = {'a', 'b', 0, 'c', 0};
    TextAsset* asset = Make<TextAsset>();
    asset->SetScript(Bytes(raw, sizeof(raw)), true);
    TextAsset* copy = Make<TextAsset>();
    ReadStoredForm(*copy, WriteStoredForm(*asset));
    ASSERT_EQ(copy->GetScript().size(), sizeof(raw));
    EXPECT_EQ(std::memcmp(copy->GetScript().data(), raw, sizeof(raw)), 0);

    // The string form stops at the first zero, while the byte array below must carry all five
    // bytes.
    EXPECT_EQ(ScriptingStringToUtf8(TextAssetContentAsString(*copy)), "ab");

    // The byte array is created from this class, so it has to be set before the conversion.
    GetScriptManagerRecord().commonClasses.byte =
        ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Byte");
    ScriptingArrayPtr bytes = TextAssetContentAsBytes(*copy);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(ScriptingArrayGetLength(bytes), sizeof(raw));
    EXPECT_EQ(std::memcmp(ScriptingArrayElementAddress(bytes, 0, 1), raw, sizeof(raw)), 0);

    TextAsset* empty = Make<TextAsset>();
    // Empty content gives an array of length zero, not null.
    ScriptingArrayPtr none = TextAssetContentAsBytes(*empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(none), 0u);
    EXPECT_EQ(ScriptingStringToUtf8(TextAssetContentAsString(*empty)), "");
}

// Nothing sets commonClasses.byte in this test, and the conversion answers null instead of an
// array.
TEST_F(TextAssetTest, BytesNeedTheByteClass)
{
    TextAsset* asset = Make<TextAsset>();
    asset->SetScript(EngineString("x"));
    EXPECT_EQ(TextAssetContentAsBytes(*asset), nullptr);
}

TEST_F(TextAssetTest, ClassNameIsOneSharedEmptyString)
{
    TextAsset* first = Make<TextAsset>();
    TextAsset* second = Make<TextAsset>();
    EXPECT_TRUE(first->GetScriptClassName().empty());
    // Compares addresses, not text: both assets must return a reference to the same string.
    EXPECT_EQ(&first->GetScriptClassName(), &second->GetScriptClassName());
}

TEST_F(TextAssetTest, TypeTreeHasTwoHiddenAlignedStrings)
{
    TextAsset* asset = Make<TextAsset>();
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone, asset, sizeof(TextAsset));
    asset->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Type, "TextAsset");
    // Has to stop the test on a mismatch, because the loop below indexes the three names by child
    // position.
    ASSERT_EQ(root.m_Children.size(), 3u);
    const char* names[] = {"m_Name", "m_Script", "m_PathName"};
    int i = 0;
    for (const TypeTreeNode& field : root.m_Children)
    {
        EXPECT_EQ(field.m_Name, names[i]);
        EXPECT_EQ(field.m_Type, "string");
        EXPECT_EQ(field.m_MetaFlag & 0x1u, 0x1u);
        ASSERT_EQ(field.m_Children.size(), 1u);
        // The alignment flag sits on the string's single child, not on the string node itself.
        EXPECT_NE(field.m_Children.front().m_MetaFlag & kMetaAlignBytes, 0u) << names[i];
        const TypeTreeNode* data = FindTypeTreeNodeByPath(field, "Array.data");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_Type, "char");
        ++i;
    }
}

TEST_F(TextAssetTest, TruncatedDataIsReportedAndReadsNothingMore)
{
    TextAsset* asset = Make<TextAsset>();
    asset->SetScript(EngineString("Lap 1"));
    asset->SetPathName("t.txt");
    std::vector<uint8_t> bytes = WriteStoredForm(*asset);
    // The unset name takes 4 bytes and the script's length another 4, so the five content bytes
    // would end at 13. Only two of them remain within 10.
    bytes.resize(10);

    TextAsset* copy = Make<TextAsset>();
    // A value set beforehand shows that a failed read clears the path and does not leave the old
    // one.
    copy->SetPathName("kept");
    serialize_test::CapturedLog log;
    ReadStoredForm(*copy, bytes);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], serialize_test::CorruptionMessage("test.bytes", 13, ">", 10));
    // Nothing half-read is kept: the content's bytes lie past the end.
    EXPECT_TRUE(copy->GetScript().empty());
    EXPECT_TRUE(copy->GetPathName().empty());
}
} // namespace
} // namespace stest
