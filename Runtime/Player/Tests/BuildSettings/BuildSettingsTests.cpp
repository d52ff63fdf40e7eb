/*
 * Checks the level list, version and stored form of BuildSettings on an instance installed in the
 * manager context. The fixture starts the object model for each test, and its Write and Read
 * helpers work on whatever m_Settings points to. Level tests go through SetLevels and then compare
 * the file names, display names and indices derived from the paths. The stored-form tests compare
 * hand-built bytes, feed in data that ends too early and check the type tree.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Player/Settings/BuildSettings.h"

void RegisterAllClasses();

using namespace curvetest;

namespace
{
class BuildSettingsTest : public ::testing::Test
{
protected:
    // The classes and their callbacks have to be registered before CreateByClassID can make the
    // object by its ID. Entering it in the manager context is what lets GetBuildSettings find it.
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        BuildSettings::AddClassCallbacks();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        m_Settings = static_cast<BuildSettings*>(
            Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_Settings);
    }

    void TearDown() override { objectmodeltest::StopObjectModel(); }

    std::vector<uint8_t> Write() { return objectmodeltest::WriteStoredForm(*m_Settings); }

    // Calls OnAfterLoad after the read, so the tests see the settings as they are once loading is
    // complete. The returned position is where the stored data ended.
    uint64_t Read(const std::vector<uint8_t>& bytes)
    {
        uint64_t end = objectmodeltest::ReadStoredForm(*m_Settings, bytes);
        m_Settings->OnAfterLoad(0);
        return end;
    }

    void SetLevels(std::initializer_list<const char*> paths)
    {
        DynamicArray<EngineString> levels;
        for (const char* path : paths)
            levels.push_back(EngineString(path));
        m_Settings->SetLevels(levels);
    }

    static std::string Str(const EngineString& s) { return std::string(s.c_str()); }

    BuildSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(BuildSettingsTest, Defaults)
{
    EXPECT_TRUE(m_Settings->enableDynamicBatching);
    EXPECT_TRUE(m_Settings->isDebugBuild);
    EXPECT_TRUE(m_Settings->usesOnMouseEvents);
    EXPECT_FALSE(m_Settings->hasOculusPlugin);
    EXPECT_EQ(Str(m_Settings->GetVersion()), "1.6.0");
    EXPECT_EQ(m_Settings->GetVersionNumber(), VersionStringToNumber("1.6.0"));
    // Guards the comparison above, which would also hold if the version failed to parse and both
    // sides were 0.
    EXPECT_NE(m_Settings->GetVersionNumber(), 0u);
    EXPECT_EQ(&GetBuildSettings(), m_Settings);
}

// The first level lives in "mainData" and level n after it in "level" followed by n - 1, so index
// 2 gives "level1". An index outside the list gives empty strings. The level name is the path
// without folder and extension.
TEST_F(BuildSettingsTest, LevelFileNamesAndNames)
{
    SetLevels({"Assets/Menu.scene", "Assets/Race.scene", "Assets/Garage.scene"});
    struct Case
    {
        int index;
        const char* fileName;
        const char* levelName;
    } cases[] = {
        {0, "mainData", "Menu"}, {1, "level0", "Race"}, {2, "level1", "Garage"}, {3, "", ""}, {-1, "", ""}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Str(m_Settings->GetLevelFileName(c.index)), c.fileName) << c.index;
        EXPECT_EQ(Str(m_Settings->GetLevelName(c.index)), c.levelName) << c.index;
    }
    // The lookup ignores case but wants the bare name: with an extension or a folder it finds
    // nothing and returns -1, as it does for null.
    EXPECT_EQ(m_Settings->GetLevelIndexByName("race"), 1);
    EXPECT_EQ(m_Settings->GetLevelIndexByName("GARAGE"), 2);
    EXPECT_EQ(m_Settings->GetLevelIndexByName("Race.scene"), -1);
    EXPECT_EQ(m_Settings->GetLevelIndexByName("Assets/Race"), -1);
    EXPECT_EQ(m_Settings->GetLevelIndexByName(nullptr), -1);
}

// An empty list is replaced by one level with an empty path, so index 0 stays valid and still maps
// to "mainData".
TEST_F(BuildSettingsTest, NoLevelsGivesOneUnnamedLevel)
{
    SetLevels({});
    EXPECT_EQ(m_Settings->GetLevelCount(), 1);
    EXPECT_EQ(Str(m_Settings->GetLevelPath(0)), "");
    EXPECT_EQ(Str(m_Settings->GetLevelFileName(0)), "mainData");
    EXPECT_EQ(Str(m_Settings->GetLevelName(0)), "");
}

// Only the last extension is cut off, so "Night.track.scene" becomes "Night.track". A path with
// neither folder nor dot is used whole.
TEST_F(BuildSettingsTest, PathWithoutFolder)
{
    SetLevels({"Track.scene", "Night.track.scene", "Plain"});
    EXPECT_EQ(Str(m_Settings->GetLevelName(0)), "Track");
    EXPECT_EQ(Str(m_Settings->GetLevelName(1)), "Night.track");
    EXPECT_EQ(Str(m_Settings->GetLevelName(2)), "Plain");
    EXPECT_EQ(m_Settings->GetLevelIndexByName("plain"), 2);
}

TEST_F(BuildSettingsTest, StoredFormByteForByte)
{
    SetLevels({"A/Menu.scene", "Race"});
    m_Settings->isDebugBuild = false;
    m_Settings->hasOculusPlugin = true;
    m_Settings->SetVersion("4.7.2f1");
    m_Settings->m_AuthToken = "tok";
    m_Settings->runtimeClassHashes.push_back(ClassHashPair{141, 0xDEADBEEFu});
    // The pairs keep the order in which they were added, with -3 after 141, although the type tree
    // calls the field a map. A sorted container would change the stored bytes.
    m_Settings->runtimeClassHashes.push_back(ClassHashPair{-3, 7u});

    std::vector<uint8_t> expected;
    PutU32(expected, 2);
    PutString(expected, "A/Menu.scene");
    PutString(expected, "Race");
    // One byte for each flag, in the order batching, debug build, mouse events, Oculus plugin.
    // Together they fill four bytes, so no padding comes before the version string.
    expected.insert(expected.end(), {1, 0, 1, 1});
    PutString(expected, "4.7.2f1");
    PutString(expected, "tok");
    PutU32(expected, 2);
    PutU32(expected, 141);
    PutU32(expected, 0xDEADBEEFu);
    PutU32(expected, uint32_t(-3));
    PutU32(expected, 7);
    const std::vector<uint8_t> bytes = Write();
    EXPECT_EQ(bytes, expected);

    BuildSettings* copy = static_cast<BuildSettings*>(
        Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    // Read and Write work on m_Settings, so the swap makes the new object the one under test. The
    // manager context still points to the first object, so GetBuildSettings would not return the
    // copy here.
    std::swap(copy, m_Settings);
    EXPECT_EQ(Read(bytes), bytes.size());
    EXPECT_EQ(Str(m_Settings->GetVersion()), "4.7.2f1");
    EXPECT_EQ(m_Settings->GetVersionNumber(), VersionStringToNumber("4.7.2f1"));
    EXPECT_FALSE(m_Settings->isDebugBuild);
    EXPECT_TRUE(m_Settings->hasOculusPlugin);
    EXPECT_EQ(Str(m_Settings->GetLevelFileName(1)), "level0");
    ASSERT_EQ(m_Settings->runtimeClassHashes.size(), 2u);
    EXPECT_EQ(m_Settings->runtimeClassHashes[1].first, -3);
    EXPECT_EQ(Write(), bytes);
}

// The data holds a level count of 1000000 and nothing else. The read must still end in a usable
// state: the single unnamed level of an empty list, and at least one logged message.
TEST_F(BuildSettingsTest, TruncatedDataReadsDefinedValues)
{
    ScopedLogCapture capture;
    std::vector<uint8_t> bytes;
    PutU32(bytes, 1000000); // far more levels than bytes
    Read(bytes);
    EXPECT_EQ(m_Settings->GetLevelCount(), 1);
    EXPECT_EQ(Str(m_Settings->GetLevelFileName(0)), "mainData");
    EXPECT_GE(capture.Count(), 1u);
}

TEST_F(BuildSettingsTest, TypeTree)
{
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone);
    m_Settings->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Name, "Base");
    EXPECT_EQ(root.m_Type, "BuildSettings");
    EXPECT_EQ(root.m_Version, 2);
    const char* names[] = {
        "levels",    "enableDynamicBatching", "isDebugBuild",      "usesOnMouseEvents", "hasOculusPlugin",
        "m_Version", "m_AuthToken",           "runtimeClassHashes"};
    const char* types[] = {"vector", "bool", "bool", "bool", "bool", "string", "string", "map"};
    ASSERT_EQ(root.m_Children.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(Child(root, i).m_Name, names[i]);
        EXPECT_EQ(Child(root, i).m_Type, types[i]);
    }
    EXPECT_EQ(Child(root, 1).m_ByteSize, 1);
    // The alignment flag sits on the last of the four bools alone. On an earlier one it would pad
    // between the flags and break the four-byte block.
    EXPECT_EQ(Child(root, 3).m_MetaFlag & kMetaAlignBytes, 0u);
    EXPECT_NE(Child(root, 4).m_MetaFlag & kMetaAlignBytes, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "levels.Array.data")->m_Type, "string");
    const TypeTreeNode* pair = FindTypeTreeNodeByPath(root, "runtimeClassHashes.Array.data");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->m_Type, "pair");
    EXPECT_EQ(Child(*pair, 0).m_Name, "first");
    EXPECT_EQ(Child(*pair, 0).m_Type, "int");
    EXPECT_EQ(Child(*pair, 1).m_Name, "second");
    EXPECT_EQ(Child(*pair, 1).m_Type, "unsigned int");
    EXPECT_EQ(Child(*pair, 1).m_ByteSize, 4);
}
