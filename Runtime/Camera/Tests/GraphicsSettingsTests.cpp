/*
 * Checks how a settings object keeps its list of always-included shader references when it is
 * written to bytes, put through a serialized file, described as a type tree and remapped. The
 * fixture starts the object model and creates one settings object per test, and the tests fill its
 * list from plain instance IDs. No shader is ever created, so the comparisons are made on IDs and
 * their order. Expected bytes are built by hand and compared with the stored form, which pins the
 * layout itself as well as the round trip.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

namespace
{
class GraphicsSettingsTest : public ::testing::Test
{
protected:
    // The classes have to be registered and their callbacks run before CreateByClassID can make
    // the object. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterCameraClasses();
        RunClassRegisterCallbacks();
        settings = static_cast<GraphicsSettings*>(
            Object::CreateByClassID(ClassID::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(settings, nullptr);
    }
    // Leaves the settings pointer alone, because the serialized file test has already destroyed
    // that object itself.
    void TearDown() override { objectmodeltest::StopObjectModel(); }

    // Keeps the order given and lets 0 through as a null reference, which the remap test relies
    // on.
    static GraphicsSettings::ShaderList References(std::initializer_list<int> instanceIDs)
    {
        GraphicsSettings::ShaderList list;
        for (int id : instanceIDs)
            list.push_back(PPtr<Shader>::FromInstanceID(id));
        return list;
    }
    static std::vector<int> InstanceIDs(const GraphicsSettings::ShaderList& list)
    {
        std::vector<int> ids;
        for (const PPtr<Shader>& shader : list)
            ids.push_back(shader.GetInstanceID());
        return ids;
    }

    GraphicsSettings* settings = nullptr;
};

// Appends the value as four bytes, lowest first: 3 gives 3, 0, 0, 0. The cast to unsigned keeps
// the shift well defined for negative values.
void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(uint32_t(value) >> shift));
}

TEST_F(GraphicsSettingsTest, RegisteredAsAConcreteGlobalManagerWithAnEmptyList)
{
    EXPECT_EQ(Object::ClassIDToString(ClassID::GraphicsSettings), "GraphicsSettings");
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::GraphicsSettings, ClassID::GlobalGameManager));
    EXPECT_EQ(settings->GetClassID(), 30);
    EXPECT_STREQ(settings->GetName(), "GraphicsSettings");
    EXPECT_TRUE(settings->GetAlwaysIncludedShaders().empty());
    settings->SetAlwaysIncludedShaders(References({4}));
    // Reset must leave the list as it was: the one reference set just before is still there.
    settings->Reset();
    EXPECT_EQ(InstanceIDs(settings->GetAlwaysIncludedShaders()), std::vector<int>{4});
}

TEST_F(GraphicsSettingsTest, AnEmptyListIsTheCountAlone)
{
    // The four bytes are a 32-bit count of zero; no name or other field is stored with it.
    EXPECT_EQ(WriteStoredForm(*settings), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// Without file-local conversion a reference is stored as (instance ID, 0).
TEST_F(GraphicsSettingsTest, ThreeReferencesAreStoredAndReadBackInOrder)
{
    settings->SetAlwaysIncludedShaders(References({30, 10, 20}));
    std::vector<uint8_t> expected;
    AppendInt(expected, 3);
    for (int id : {30, 10, 20})
    {
        AppendInt(expected, id);
        AppendInt(expected, 0);
    }
    // 28 bytes in all: 4 for the count and 8 for each of the three references.
    EXPECT_EQ(WriteStoredForm(*settings), expected);

    // A longer list with other IDs goes in first, so a read that appended or left old elements
    // behind would fail the comparison.
    settings->SetAlwaysIncludedShaders(References({2, 4, 6, 8, 12}));
    EXPECT_EQ(ReadStoredForm(*settings, expected), expected.size());
    EXPECT_EQ(InstanceIDs(settings->GetAlwaysIncludedShaders()), (std::vector<int>{30, 10, 20}));

    EXPECT_EQ(ReadStoredForm(*settings, {0, 0, 0, 0}), 4u);
    EXPECT_TRUE(settings->GetAlwaysIncludedShaders().empty());
}

// In a file the references are (file ID, path ID) rows into its external files; read back they are the
// persistent manager's IDs for those places, in the stored order, and nothing is loaded for them.
TEST_F(GraphicsSettingsTest, ReferencesIntoTheBuiltinFileSurviveASerializedFile)
{
    TemporaryFolder folder;
    const char* const builtin = "library/kavra default resources";
    const int32_t pathIDs[] = {66, 17, 61};
    // These IDs only serve as keys: the loop below maps -100, -102 and -104 to path IDs 66, 17 and
    // 61. The path IDs are out of numeric order, so a sorted result would be noticed.
    settings->SetAlwaysIncludedShaders(References({-100, -102, -104}));
    SerializedFileWriter writer;
    writer.AddExternal(builtin);
    for (int i = 0; i < 3; ++i)
        writer.MapReference(-100 - 2 * i, FileAndPathID{1, pathIDs[i]});
    // The 1 is the path ID under which the object is looked up again after loading.
    writer.AddObject(1, *settings);
    ASSERT_TRUE(writer.WriteToFile((folder / "settings").c_str()));
    DestroySingleObject(settings);

    PersistentManager& persistentManager = CreatePersistentManager();
    ScopedLogCapture log;
    auto* loaded = static_cast<GraphicsSettings*>(
        DereferenceInstanceID(persistentManager.InstanceIDForPathAndPathID("settings", 1)));
    ASSERT_NE(loaded, nullptr) << log.All();
    std::vector<int> expected;
    for (int32_t pathID : pathIDs)
        expected.push_back(persistentManager.InstanceIDForPathAndPathID(builtin, pathID));
    EXPECT_EQ(InstanceIDs(loaded->GetAlwaysIncludedShaders()), expected);
    // A reference gets its instance ID without its target being loaded, so looking up that ID
    // finds no object.
    for (int instanceID : expected)
        EXPECT_EQ(Object::LookupInstanceID(instanceID), nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    DestroySingleObject(loaded);
    ReleasePersistentManager();
}

TEST_F(GraphicsSettingsTest, TruncatedDataGetsTheReadersReport)
{
    std::vector<uint8_t> bytes;
    AppendInt(bytes, 3);
    AppendInt(bytes, 30);
    AppendInt(bytes, 0);
    AppendInt(bytes, 10); // the second reference stops after its file ID

    serialize_test::CapturedLog log;
    ReadStoredForm(*settings, bytes);
    ASSERT_EQ(log.Messages().size(), 1u);
    // The count of 3 asks for 4 + 3 * 8 = 28 bytes, but only four integers, 16 bytes, are there.
    EXPECT_EQ(log.Messages()[0], serialize_test::CorruptionMessage("test.bytes", 28, ">", 16));
    // No reference is made up from bytes past the end.
    for (const PPtr<Shader>& shader : settings->GetAlwaysIncludedShaders())
        EXPECT_NE(shader.GetInstanceID(), 10);
}

TEST_F(GraphicsSettingsTest, TypeTreeListsTheShaderReferencesAtVersionTwo)
{
    // The tree is generated from the live object, whose list is empty here, so the element's
    // description can't depend on stored elements.
    TypeTreeNode root;
    GenerateTypeTree(*settings, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "GraphicsSettings");
    EXPECT_EQ(root.m_Version, 2);
    // A further serialized field would add a child here and fail the test.
    ASSERT_EQ(root.m_Children.size(), 1u);
    const TypeTreeNode* list = FindTypeTreeNodeByPath(root, "m_AlwaysIncludedShaders");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_Type, "vector");
    const TypeTreeNode* element = FindTypeTreeNodeByPath(root, "m_AlwaysIncludedShaders.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "PPtr<Shader>");
    const char* fields[][2] = {{"m_FileID", "int"}, {"m_PathID", "int"}};
    // Must stop the test on a mismatch, since the loop below indexes the two-row table once per
    // child.
    ASSERT_EQ(element->m_Children.size(), 2u);
    int i = 0;
    for (const TypeTreeNode& field : element->m_Children)
    {
        EXPECT_EQ(field.m_Name, fields[i][0]);
        EXPECT_EQ(field.m_Type, fields[i][1]);
        ++i;
    }
}

// Records each ID it is handed and returns it raised by 1000, so a test can tell both that an
// element was visited and that the answer was written back.
class CountingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int> seen;
};

TEST_F(GraphicsSettingsTest, TheReferencePassVisitsEveryElement)
{
    // The null reference in the middle must be visited like the others: 0 is handed to the functor
    // and comes back as 1000.
    settings->SetAlwaysIncludedShaders(References({30, 0, 20}));
    CountingRemap remap;
    RemapPPtrTransfer transfer(kTransferNone, true);
    transfer.SetGenerateIDFunctor(&remap);
    settings->VirtualTransferRemapPPtrs(transfer);
    EXPECT_EQ(remap.seen, (std::vector<int>{30, 0, 20}));
    EXPECT_EQ(InstanceIDs(settings->GetAlwaysIncludedShaders()), (std::vector<int>{1030, 1000, 1020}));
}
} // namespace
