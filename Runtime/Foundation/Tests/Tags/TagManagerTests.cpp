/*
 * Tests the tables that map tag and layer names to numbers, the list of sorting layers, and the
 * form in which TagManager stores all three. Names are registered and looked up through free
 * functions that work on shared tables, while the sorting layers are reached through the manager
 * object; writing collects both and reading puts them back. The fixture therefore builds the
 * tables and the manager anew for each test. Stored forms are checked against bytes that the
 * fixture's Stored helper assembles by hand.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Threads/Thread.h"

void RegisterAllClasses();

using namespace curvetest;

namespace
{
class TagManagerTest : public ::testing::Test
{
protected:
    // The order matters: classes are registered before CreateByClassID looks one up by its ID, and
    // the manager context exists before the new manager is entered into it. The defaults are
    // registered last, once tables and manager are in place.
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        InitializeTagTables();
        m_Manager = static_cast<TagManager*>(
            Object::CreateByClassID(ClassID::TagManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Manager);
        ResetDefaultTagsAndLayers();
    }

    // The object model goes down first, so the tag tables outlive the objects created on top of
    // them.
    void TearDown() override
    {
        objectmodeltest::StopObjectModel();
        CleanupTagTables();
    }

    std::vector<uint8_t> Write() { return objectmodeltest::WriteStoredForm(*m_Manager); }
    // Returns the number of bytes consumed, which a test can compare with the input size to see
    // that nothing was left over.
    uint64_t Read(const std::vector<uint8_t>& bytes)
    {
        return objectmodeltest::ReadStoredForm(*m_Manager, bytes);
    }

    static std::string Str(const EngineString& s) { return std::string(s.c_str()); }

    // Stored form of the given user tags, layer names 8..31 (missing ones empty) and sorting layers.
    static std::vector<uint8_t> Stored(const std::vector<std::string>& tags,
                                       const std::vector<std::string>& builtin,
                                       const std::vector<std::string>& user,
                                       const std::vector<SortingLayerEntry>& sorting)
    {
        std::vector<uint8_t> bytes;
        PutU32(bytes, uint32_t(tags.size()));
        for (const std::string& tag : tags)
            PutString(bytes, tag);
        // The layer names are stored without a count, so exactly 8 + 24 strings must be present;
        // one fewer would make the reader take the sorting layer count for a name.
        for (size_t i = 0; i < 8; ++i)
            PutString(bytes, i < builtin.size() ? builtin[i] : "");
        // Entry i belongs to layer 8 + i, so user[2] names layer 10.
        for (size_t i = 0; i < 24; ++i)
            PutString(bytes, i < user.size() ? user[i] : "");
        PutU32(bytes, uint32_t(sorting.size()));
        for (const SortingLayerEntry& entry : sorting)
        {
            PutString(bytes, entry.name.c_str());
            PutU32(bytes, entry.userID);
            PutU32(bytes, entry.uniqueID);
        }
        return bytes;
    }

    static SortingLayerEntry Entry(const char* name, uint32_t userID, uint32_t uniqueID)
    {
        SortingLayerEntry entry;
        entry.name = name;
        entry.userID = userID;
        entry.uniqueID = uniqueID;
        return entry;
    }

    // The position is the layer number; layers 3, 6 and 7 are built in but have no name.
    static std::vector<std::string> Builtin()
    {
        return {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    }

    // Also entered in the manager context by SetUp. The fixture never deletes it itself.
    TagManager* m_Manager = nullptr;
};
} // namespace

TEST_F(TagManagerTest, BuiltinTagsAndLayers)
{
    struct TagCase
    {
        uint32_t number;
        const char* name;
    } tags[] = {{0, "Untagged"},   {1, "Respawn"}, {2, "Finish"},         {3, "EditorOnly"}, {4, ""},
                {5, "MainCamera"}, {6, "Player"},  {7, "GameController"}, {8, ""},           {20000, ""}};
    for (const TagCase& c : tags)
    {
        EXPECT_EQ(Str(TagManager::TagToString(c.number)), c.name) << c.number;
        // Several numbers share the empty name, so it cannot be mapped back to one of them; only
        // real names are checked in both directions.
        if (c.name[0] != '\0')
        {
            EXPECT_EQ(StringToTag(c.name), int(c.number));
        }
    }
    // Lookup is case sensitive, and an unknown name gives -1 rather than 0, which is the valid
    // number of "Untagged".
    EXPECT_EQ(StringToTag("player"), -1);
    EXPECT_EQ(StringToTag("Nothing"), -1);

    const std::vector<std::string> builtin = Builtin();
    for (uint32_t layer = 0; layer < 8; ++layer)
    {
        EXPECT_EQ(Str(LayerToName(layer)), builtin[layer]) << layer;
        if (!builtin[layer].empty())
        {
            EXPECT_EQ(NameToLayer(builtin[layer].c_str()), int(layer));
        }
    }
    EXPECT_EQ(NameToLayer("Track"), -1);
    EXPECT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(Str(m_Manager->GetSortingLayers()[0].name), "Default");
}

TEST_F(TagManagerTest, LayerIndexOutOfBounds)
{
    ScopedLogCapture capture;
    EXPECT_TRUE(LayerToName(32).empty());
    EXPECT_TRUE(LayerToName(0xFFFFFFFFu).empty());
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_TRUE(HasMessage(capture, "Layer index out of bounds"));
    capture.Clear();
    // Layer 31 is the last valid index. It is unnamed, so the result is empty just as for 32, but
    // no message is logged.
    EXPECT_EQ(Str(LayerToName(31)), "");
    EXPECT_EQ(capture.Count(), 0u);
}

// Names and numbers are kept in two separate directions, and in each the first entry wins.
// Registering 9 as "Player" leaves the name at 6 but still gives 9 that name; registering 6 as
// "Driver" leaves 6 named "Player" but still makes "Driver" resolve to 6. Layers behave the same
// way.
TEST_F(TagManagerTest, DuplicateRegistrationsKeepTheFirstAndAreLogged)
{
    ScopedLogCapture capture;
    RegisterDefaultTag(9, "Player");
    EXPECT_TRUE(HasMessage(capture, "Default GameObject Tag: Player already registered"));
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(Str(TagManager::TagToString(9)), "Player");

    capture.Clear();
    RegisterDefaultTag(6, "Driver");
    EXPECT_TRUE(HasMessage(capture, "Default GameObject Tag for name: Driver already registered"));
    EXPECT_EQ(Str(TagManager::TagToString(6)), "Player");
    EXPECT_EQ(StringToTag("Driver"), 6);

    capture.Clear();
    RegisterDefaultTag(10, "");
    RegisterDefaultTag(11, "");
    EXPECT_EQ(capture.Count(), 0u); // repeated empty names are not reported

    RegisterDefaultLayer(9, "Water");
    EXPECT_TRUE(HasMessage(capture, "Default GameObject BitMask: Water already registered"));
    EXPECT_EQ(NameToLayer("Water"), 4);
    EXPECT_EQ(Str(LayerToName(9)), "Water");

    capture.Clear();
    RegisterDefaultLayer(0, "Ground");
    EXPECT_TRUE(HasMessage(capture, "Default GameObject BitMask for name: Ground already registered"));
    EXPECT_EQ(Str(LayerToName(0)), "Default");
}

// User tags are written as a list starting at number 20000. Layers 8 and 31 are the first and last
// user slots, so they show up as user[0] and user[23].
TEST_F(TagManagerTest, StoredFormByteForByte)
{
    RegisterDefaultTag(20000, "Car");
    RegisterDefaultTag(20001, "Wall");
    RegisterDefaultTag(30001, "Beyond"); // never written back
    RegisterDefaultLayer(8, "Track");
    RegisterDefaultLayer(31, "Overlay");
    m_Manager->GetSortingLayers().push_back(Entry("Front", 5, 77));

    std::vector<std::string> user(24);
    user[0] = "Track";
    user[23] = "Overlay";
    const std::vector<uint8_t> expected =
        Stored({"Car", "Wall", ""}, Builtin(), user, {Entry("Default", 0, 0), Entry("Front", 5, 77)});
    EXPECT_EQ(Write(), expected);
}

// Without user tags the list is a single empty string. An empty tag registered after "Car" does
// not add a second one: the list is "Car" and one empty name either way.
TEST_F(TagManagerTest, WrittenTagListEndsInOneEmptyName)
{
    EXPECT_EQ(Write(), Stored({""}, Builtin(), {}, {Entry("Default", 0, 0)}));
    RegisterDefaultTag(20000, "Car");
    RegisterDefaultTag(20001, "");
    EXPECT_EQ(Write(), Stored({"Car", ""}, Builtin(), {}, {Entry("Default", 0, 0)}));
}

// The position in the stored list gives the tag number, so "Wall" at position 1 becomes 20001. The
// four made-up built-in layer names are read past but not registered: layer 0 keeps "Default", and
// layer 3 stays unnamed despite "Three".
TEST_F(TagManagerTest, ReadRegistersUserNamesAndDropsBuiltinLayers)
{
    std::vector<std::string> user(24);
    user[2] = "Cars";
    const std::vector<uint8_t> bytes = Stored({"Car", "Wall", ""}, {"Hacked", "x", "y", "Three"}, user,
                                              {Entry("Back", 3, 30), Entry("Front", 4, 40)});
    EXPECT_EQ(Read(bytes), bytes.size());
    EXPECT_EQ(StringToTag("Car"), 20000);
    EXPECT_EQ(StringToTag("Wall"), 20001);
    EXPECT_EQ(Str(TagManager::TagToString(20001)), "Wall");
    EXPECT_EQ(StringToTag("Untagged"), 0);
    EXPECT_EQ(Str(LayerToName(0)), "Default");
    EXPECT_EQ(Str(LayerToName(3)), "");
    EXPECT_EQ(NameToLayer("Hacked"), -1);
    EXPECT_EQ(NameToLayer("Cars"), 10);

    // No "Default" entry was stored: one is put first.
    const SortingLayerArray& layers = m_Manager->GetSortingLayers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(Str(layers[0].name), "Default");
    EXPECT_EQ(Str(layers[2].name), "Front");
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);

    // Writing gives back the user data, with the built-in layer names of this engine.
    EXPECT_EQ(Write(), Stored({"Car", "Wall", ""}, Builtin(), user,
                              {Entry("Default", 0, 0), Entry("Back", 3, 30), Entry("Front", 4, 40)}));
}

// A sorting value is the position relative to "Default", not the array index. "Default" sits at
// index 2 here, so "Sky" at index 0 has the value -2 and the second "Front" at index 4 has the
// value 2.
TEST_F(TagManagerTest, SortingLayerLookups)
{
    std::vector<uint8_t> bytes = Stored({""}, Builtin(), {},
                                        {Entry("Sky", 7, 70), Entry("Back", 3, 30), Entry("Default", 0, 0),
                                         Entry("Front", 4, 40), Entry("Front", 9, 90)});
    Read(bytes);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 2);

    // The last two rows lie just outside the list, at index 5 and index -1, and give an empty name
    // and user ID 0.
    struct Case
    {
        int value;
        const char* name;
        uint32_t userID;
    } cases[] = {{-2, "Sky", 7},  {-1, "Back", 3}, {0, "Default", 0}, {1, "Front", 4},
                 {2, "Front", 9}, {3, "", 0},      {-3, "", 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Str(GetSortingLayerNameFromValue(c.value)), c.name) << c.value;
        EXPECT_EQ(GetSortingLayerUserIDFromValue(c.value), c.userID) << c.value;
    }
    // Two layers are called "Front"; the search by name stops at the first one.
    EXPECT_EQ(GetSortingLayerValueFromName("Front"), 1);
    EXPECT_EQ(GetSortingLayerValueFromName("Sky"), -2);
    // Names must match in full. An unknown name gives 0, the same value as "Default", so the
    // result alone does not tell the two apart.
    EXPECT_EQ(GetSortingLayerValueFromName("Fron"), 0);
    EXPECT_EQ(GetSortingLayerValueFromName(""), 0);
    EXPECT_EQ(m_Manager->SortingLayerIndexFromUniqueID(30), -1);
    // Despite its name the method returns the value relative to "Default": index 4 minus 2. An
    // unknown ID again gives 0.
    EXPECT_EQ(m_Manager->SortingLayerIndexFromUniqueID(90), 2);
    EXPECT_EQ(m_Manager->SortingLayerIndexFromUniqueID(0), 0);
    EXPECT_EQ(m_Manager->SortingLayerIndexFromUniqueID(12345), 0);
    EXPECT_EQ(GetSortingLayerUniqueIDFromUserID(9), 90u);
    EXPECT_EQ(GetSortingLayerUniqueIDFromUserID(8), 0u);
}

TEST_F(TagManagerTest, TypeTree)
{
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone);
    m_Manager->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Type, "TagManager");
    // One tag list, 8 built-in layers, 24 user layers and one sorting layer list. Layer n is
    // therefore child n + 1, which gives the indices used below.
    ASSERT_EQ(root.m_Children.size(), 34u);
    const TypeTreeNode& tags = Child(root, 0);
    EXPECT_EQ(tags.m_Name, "tags");
    EXPECT_EQ(tags.m_Type, "vector");
    // The strings inside the list are padded, which sets kMetaAnyChildAligned on this node; it is
    // masked out so that only the list's own flag is compared.
    EXPECT_EQ(tags.m_MetaFlag & ~uint32_t(kMetaAnyChildAligned), 0x800u);
    const TypeTreeNode* tagData = FindTypeTreeNodeByPath(root, "tags.Array.data");
    ASSERT_NE(tagData, nullptr);
    EXPECT_EQ(tagData->m_Type, "string");
    EXPECT_NE(FindTypeTreeNodeByPath(root, "tags.Array.data.Array.data"), nullptr);

    EXPECT_EQ(Child(root, 1).m_Name, "Builtin Layer 0");
    EXPECT_EQ(Child(root, 1).m_Type, "string");
    // The mask keeps the low byte, so the alignment bits in the higher bytes do not matter.
    // Built-in layers carry 0x10 there, user layers nothing.
    EXPECT_EQ(Child(root, 1).m_MetaFlag & 0xFFu, 0x10u);
    EXPECT_EQ(Child(root, 8).m_Name, "Builtin Layer 7");
    EXPECT_EQ(Child(root, 9).m_Name, "User Layer 8");
    EXPECT_EQ(Child(root, 9).m_MetaFlag & 0xFFu, 0u);
    EXPECT_EQ(Child(root, 32).m_Name, "User Layer 31");

    const TypeTreeNode& sorting = Child(root, 33);
    EXPECT_EQ(sorting.m_Name, "m_SortingLayers");
    const TypeTreeNode* entry = FindTypeTreeNodeByPath(root, "m_SortingLayers.Array.data");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Type, "SortingLayerEntry");
    ASSERT_EQ(entry->m_Children.size(), 3u);
    EXPECT_EQ(Child(*entry, 0).m_Name, "name");
    EXPECT_EQ(Child(*entry, 0).m_Type, "string");
    EXPECT_EQ(Child(*entry, 1).m_Type, "unsigned int");
    EXPECT_EQ(Child(*entry, 2).m_Name, "uniqueID");
    EXPECT_EQ(Child(*entry, 2).m_ByteSize, 4);
}

// With a resource image attached, the tag list is stored as a placeholder of two 32-bit numbers, a
// size and an offset, instead of a count and strings. The test checks that the reader steps over
// exactly those eight bytes, registers no tag from them, and reads the remaining fields from the
// right place.
TEST_F(TagManagerTest, StringListInAResourceImageKeepsItsContents)
{
    TemporaryFolder folder;
    {
        // The surrounding braces close the stream, so the file is complete on disk before the
        // image is loaded.
        std::ofstream out(folder / "tags.resS", std::ios::binary);
        out << "Car\0Wall";
    }
    ResourceImage image(EngineString((folder / "tags.resS").c_str()), false);
    ASSERT_TRUE(image.IsLoaded());

    std::vector<uint8_t> bytes;
    PutU32(bytes, 3); // placeholder: 3 bytes at offset 0
    PutU32(bytes, 0);
    const std::vector<uint8_t> rest = Stored({}, Builtin(), {"Track"}, {Entry("Back", 3, 30)});
    // Leaves out the first four bytes, the zero tag count, because the placeholder stands in its
    // place.
    bytes.insert(bytes.end(), rest.begin() + 4, rest.end());

    ScopedLogCapture capture;
    serialize_test::VectorCacheReader cache(bytes, 64);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, bytes.size(), kTransferNone);
    // Has to come before the read, since the tag list that needs the image is the first field.
    transfer.RequestResourceImage(&image);
    m_Manager->VirtualTransferRead(transfer);
    EXPECT_EQ(transfer.EndTransfer(), bytes.size());
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
    EXPECT_EQ(StringToTag("Car"), -1);
    EXPECT_EQ(NameToLayer("Track"), 8);
    // The stored "Back" plus the "Default" entry that reading puts in front when none was stored.
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 2u);
    EXPECT_EQ(Str(m_Manager->GetSortingLayers()[1].name), "Back");
}
