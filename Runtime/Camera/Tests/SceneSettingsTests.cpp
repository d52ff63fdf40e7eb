/*
 * Checks how scene settings, occlusion areas and occlusion portals are stored and read back.
 * Expected bytes are built by hand and compared with what the serializer writes, and the same
 * bytes are fed to the reader, so both directions are held to one layout. Occlusion data comes
 * from sample scenes baked by the kit, then is passed on whole, cut short or altered, with a log
 * capture to show which message results. The file test goes further: it writes settings to disk,
 * destroys them and loads them through the persistent manager, which must exist before any ID can
 * be looked up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/OcclusionKit/OcclusionDataFormat.h"
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Platform/OcclusionKit/OcclusionSampleScenes.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Tests/Support/CullingTestSupport.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using culltest::CullingTest;
using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;
using NameList = std::vector<std::string>;

namespace
{
// The stored form: the data block (count, bytes, padding to 4), then each list (count, then (ID, 0) pairs
// without file-local conversion). Sized once: growing it in steps trips the optimiser's bounds check.
std::vector<uint8_t> StoredForm(const std::vector<uint8_t>& data, const std::vector<int>& renderers,
                                const std::vector<int>& portals)
{
    // Rounds the length up to the next multiple of 4: 5 bytes take 8, 64 stay 64 and 0 stays 0.
    const size_t paddedData = (data.size() + 3) / 4 * 4;
    // The zero fill doubles as the padding. With no data and two empty lists the size is 4 + 0 + 4
    // + 0 + 4 = 12 bytes.
    std::vector<uint8_t> bytes(4 + paddedData + 4 + 8 * renderers.size() + 4 + 8 * portals.size(), 0);
    size_t at = 0;
    // Writes the four bytes of the value at the cursor and moves it on. Nothing is appended, so
    // the writes must add up to the size computed above.
    auto put = [&bytes, &at](int32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
        at += 4;
    };
    put(int32_t(data.size()));
    // An empty vector may return a null data(), which memcpy must not be given even for a length
    // of 0.
    if (!data.empty())
        std::memcpy(bytes.data() + at, data.data(), data.size());
    // Moves by the padded length and not by data.size(), so the list count that follows starts on
    // a multiple of 4.
    at += paddedData;
    // Renderers come before portals; swapping them would still give a block of the same length but
    // with the lists exchanged.
    for (const std::vector<int>* list : {&renderers, &portals})
    {
        put(int32_t(list->size()));
        for (int id : *list)
        {
            put(id);
            put(0);
        }
    }
    return bytes;
}

// Copies the loaded block out so that it can be compared as a vector. Settings without data give
// an empty vector instead of a copy from a null pointer.
std::vector<uint8_t> DataBytes(const SceneSettings& settings)
{
    const occlusion::Data* data = settings.GetOcclusionData();
    const uint8_t* bytes = occlusion::GetDataBytes(data);
    return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + occlusion::GetDataSize(data)) : std::vector<uint8_t>();
}

// Reduces the references to their instance IDs in list order, so a comparison also catches entries
// that were reordered or dropped.
std::vector<int> IDs(const SceneSettings::RendererList& list)
{
    std::vector<int> ids;
    for (const auto& entry : list)
        ids.push_back(entry.GetInstanceID());
    return ids;
}

class SceneSettingsTest : public CullingTest
{
protected:
    // Each call creates a further settings object through the class registry, the same route by
    // which a class ID becomes an object, so the static_cast depends on the class being registered
    // under that ID.
    SceneSettings& MakeSettings()
    {
        auto* settings = static_cast<SceneSettings*>(
            Object::CreateByClassID(ClassID::SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
        return *settings;
    }
};

TEST_F(SceneSettingsTest, RegisteredAsALevelManagerThatOwnsTheRendererScene)
{
    EXPECT_EQ(Object::ClassIDToString(ClassID::SceneSettings), "SceneSettings");
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::SceneSettings, ClassID::LevelGameManager));
    EXPECT_EQ(Object::ClassIDToString(ClassID::OcclusionPortal), "OcclusionPortal");
    EXPECT_EQ(Object::ClassIDToString(ClassID::OcclusionArea), "OcclusionArea");
    EXPECT_NE(GetRendererScenePtr(), nullptr);
    SceneSettings& settings = MakeSettings();
    // Fresh settings hold no data, which the empty stored form below depends on.
    EXPECT_EQ(settings.GetOcclusionData(), nullptr);
    // No data: the count alone and two empty lists.
    EXPECT_EQ(WriteStoredForm(settings), StoredForm({}, {}, {}));
}

TEST_F(SceneSettingsTest, TheDataBlockAndBothListsRoundTripByteForByte)
{
    // Kit data is a multiple of 4 bytes long; the padding after odd-length blocks is checked with the
    // refused blocks below.
    const std::vector<uint8_t> data = occlusion::BuildOcclusionData(occlusion::samples::TwoDoors());
    // With an empty block the comparisons below would still match and show nothing about the data.
    ASSERT_FALSE(data.empty());
    // The 0 between 30 and 12 must keep its place: a reader that skipped empty references or
    // sorted the list would fail the ID check below.
    const std::vector<uint8_t> stored = StoredForm(data, {30, 0, 12}, {44});
    SceneSettings& settings = MakeSettings();
    ScopedLogCapture log;
    // The return value is the number of bytes consumed, so equality means that the reader stopped
    // exactly at the end of the second list.
    EXPECT_EQ(ReadStoredForm(settings, stored), stored.size());
    EXPECT_EQ(log.Count(), 0u) << log.All();
    ASSERT_NE(settings.GetOcclusionData(), nullptr);
    EXPECT_EQ(occlusion::GetGateCount(settings.GetOcclusionData()), 2);
    // Reading may build a structure from the block, so the bytes are compared as well as the gate
    // count.
    EXPECT_EQ(DataBytes(settings), data);
    EXPECT_EQ(IDs(settings.GetPVSObjectsArray()), (std::vector<int>{30, 0, 12}));
    ASSERT_EQ(settings.GetPVSPortalsArray().size(), 1u);
    EXPECT_EQ(settings.GetPVSPortalsArray()[0].GetInstanceID(), 44);
    EXPECT_EQ(WriteStoredForm(settings), stored);

    // Read again over loaded data: the old block is replaced, an empty one leaves none.
    EXPECT_EQ(ReadStoredForm(settings, StoredForm({}, {}, {})), 12u);
    // The read just above consumes 12 bytes, the three zero counts, and must also drop the block
    // left by the first read.
    EXPECT_EQ(settings.GetOcclusionData(), nullptr);
    EXPECT_TRUE(settings.GetPVSObjectsArray().empty());
}

TEST_F(SceneSettingsTest, DeprecatedDataGivesTheRebakeWarningAndNoData)
{
    std::vector<uint8_t> data = occlusion::BuildOcclusionData(occlusion::samples::TwoRooms(false));
    // The version is overwritten below without a bounds check, so a block that is too small stops
    // the test here.
    ASSERT_GE(data.size(), 8u);
    const uint32_t deprecated = occlusion::format::kDeprecatedVersion;
    // Nothing but the version changes. The rest of the block is still what the kit built, so the
    // message below comes from the version alone.
    std::memcpy(data.data() + occlusion::format::kVersionOffset, &deprecated, 4);
    SceneSettings& settings = MakeSettings();
    ScopedLogCapture log;
    const std::vector<uint8_t> stored = StoredForm(data, {2}, {});
    EXPECT_EQ(ReadStoredForm(settings, stored), stored.size());
    // Comparing the complete list also fails on a second message, such as the general error for
    // data that cannot be loaded.
    EXPECT_EQ(culltest::Messages(log),
              NameList{"Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling "
                       "data."});
    EXPECT_EQ(settings.GetOcclusionData(), nullptr);
    // Refusing the block must not stop the read: the reference stored behind it still arrives.
    EXPECT_EQ(IDs(settings.GetPVSObjectsArray()), std::vector<int>{2});
}

// Data the kit refuses (cut short, corrupt, odd-sized): an error naming the scene settings, no data,
// the lists after it still read in place; the scene culls by frustum.
TEST_F(SceneSettingsTest, CorruptOrCutDataIsRefusedWithAnErrorAndTheListsStillRead)
{
    const std::vector<uint8_t> data = occlusion::BuildOcclusionData(occlusion::samples::TwoRooms(false));
    std::vector<uint8_t> corrupt = data;
    corrupt[0] = 'X';
    // Four ways to fail: the first 64 bytes of a good block, a good block with its first byte
    // changed, and two tiny blocks. Those of 5 and 1 bytes are padded to 8 and 4, which gives
    // stored forms of 44 and 40 bytes with the lists used below.
    const std::vector<std::vector<uint8_t>> blocks = {
        std::vector<uint8_t>(data.begin(), data.begin() + 64), corrupt, {1, 2, 3, 4, 5}, {7}};
    for (const std::vector<uint8_t>& block : blocks)
    {
        SceneSettings& settings = MakeSettings();
        ScopedLogCapture log;
        const std::vector<uint8_t> stored = StoredForm(block, {6, 8}, {10});
        // For the odd lengths this holds only if the reader skips the padding as well. Stopping
        // after 5 bytes instead of 8 would misplace the list counts.
        EXPECT_EQ(ReadStoredForm(settings, stored), stored.size()) << block.size();
        const NameList messages = culltest::Messages(log);
        ASSERT_EQ(messages.size(), 1u) << log.All();
        // rfind with start position 0 can match only at the beginning, so this tests the prefix.
        // The reason in the brackets differs between blocks and is left open.
        EXPECT_EQ(messages[0].rfind("SceneSettings: the occlusion culling data cannot be loaded (", 0), 0u)
            << messages[0];
        EXPECT_EQ(settings.GetOcclusionData(), nullptr);
        EXPECT_EQ(IDs(settings.GetPVSObjectsArray()), (std::vector<int>{6, 8}));
        EXPECT_EQ(settings.GetPVSPortalsArray().size(), 1u);
        // Every block gets new settings, so data or lists from the block before cannot satisfy the
        // checks.
        DestroySingleObject(&settings);
    }
}

TEST_F(SceneSettingsTest, TypeTreeListsTheBlockAndTheTwoReferenceLists)
{
    SceneSettings& settings = MakeSettings();
    TypeTreeNode root;
    GenerateTypeTree(settings, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "SceneSettings");
    // An assertion rather than an expectation, because the loop below indexes names, which has
    // three entries, once per child.
    ASSERT_EQ(root.m_Children.size(), 3u);
    const char* names[] = {"m_PVSData", "m_PVSObjectsArray", "m_PVSPortalsArray"};
    int i = 0;
    for (const TypeTreeNode& child : root.m_Children)
    {
        EXPECT_EQ(child.m_Name, names[i]);
        EXPECT_EQ(child.m_Type, "vector");
        ++i;
    }
    EXPECT_NE(root.m_Children.front().m_MetaFlag & 0x4000, 0);
    // The path goes through the vector's Array node to its data node, which describes one element.
    const TypeTreeNode* byte = FindTypeTreeNodeByPath(root, "m_PVSData.Array.data");
    ASSERT_NE(byte, nullptr);
    EXPECT_EQ(byte->m_Type, "UInt8");
    const TypeTreeNode* renderer = FindTypeTreeNodeByPath(root, "m_PVSObjectsArray.Array.data");
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->m_Type, "PPtr<Renderer>");
    const TypeTreeNode* portal = FindTypeTreeNodeByPath(root, "m_PVSPortalsArray.Array.data");
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->m_Type, "PPtr<OcclusionPortal>");
    // The two children match the (file ID, path ID) pair that a reference takes up in the stored
    // form.
    ASSERT_EQ(portal->m_Children.size(), 2u);
    EXPECT_EQ(portal->m_Children.front().m_Name, "m_FileID");
    EXPECT_EQ(portal->m_Children.back().m_Name, "m_PathID");
}

// In a file the references are (file ID, path ID) pairs: read back element by element they become the
// persistent manager's IDs for those places, and the block is the same bytes.
TEST_F(SceneSettingsTest, ASerializedFileKeepsTheBlockAndRemapsTheReferences)
{
    const std::vector<uint8_t> data = occlusion::BuildOcclusionData(occlusion::samples::TwoRooms(false));
    SceneSettings& settings = MakeSettings();
    ASSERT_TRUE(settings.SetOcclusionData(data.data(), data.size()));
    SceneSettings::RendererList renderers;
    // These IDs belong to no object in the test. They serve as keys that the writer maps to places
    // in the other file, so they must agree with the MapReference calls below.
    renderers.push_back(PPtr<Renderer>::FromInstanceID(-100));
    renderers.push_back(PPtr<Renderer>::FromInstanceID(-102));
    settings.SetPVSObjectsArray(renderers);
    SceneSettings::PortalList portals;
    portals.push_back(PPtr<OcclusionPortal>::FromInstanceID(-104));
    settings.SetPVSPortalsArray(portals);

    TemporaryFolder folder;
    const char* const other = "level7";
    SerializedFileWriter writer;
    // The first external file gets file ID 1, which the three mapped references use to point into
    // level7.
    writer.AddExternal(other);
    writer.MapReference(-100, FileAndPathID{1, 5});
    writer.MapReference(-102, FileAndPathID{1, 9});
    writer.MapReference(-104, FileAndPathID{1, 11});
    // The settings are stored under path ID 1, the number they are looked up by after the file is
    // written.
    writer.AddObject(1, settings);
    ASSERT_TRUE(writer.WriteToFile((folder / "scene").c_str()));
    // The original goes before the load, so the object compared below can only have come from the
    // file.
    DestroySingleObject(&settings);

    PersistentManager& persistentManager = CreatePersistentManager();
    ScopedLogCapture log;
    // Looking up the place gives an instance ID, and dereferencing that ID is what reads the
    // object from the file.
    auto* loaded = static_cast<SceneSettings*>(
        DereferenceInstanceID(persistentManager.InstanceIDForPathAndPathID("scene", 1)));
    ASSERT_NE(loaded, nullptr) << log.All();
    EXPECT_EQ(DataBytes(*loaded), data);
    // The expected IDs are asked of the manager, since it hands out the numbers. Path IDs 5 and 9
    // must come back in the order in which they were added.
    EXPECT_EQ(IDs(loaded->GetPVSObjectsArray()), (std::vector<int>{persistentManager.InstanceIDForPathAndPathID(other, 5),
                                                                    persistentManager.InstanceIDForPathAndPathID(other, 9)}));
    EXPECT_EQ(loaded->GetPVSPortalsArray()[0].GetInstanceID(), persistentManager.InstanceIDForPathAndPathID(other, 11));
    EXPECT_EQ(log.Count(), 0u) << log.All();
    // The loaded object is destroyed while the manager that loaded it still exists.
    DestroySingleObject(loaded);
    ReleasePersistentManager();
}

TEST_F(SceneSettingsTest, OcclusionAreaStoresItsThreeFieldsAtVersionTwo)
{
    GameObject* gameObject = CreateGameObjectWithHideFlags("Area", false, 0, "Transform", "OcclusionArea", nullptr);
    auto* area = static_cast<OcclusionArea*>(gameObject->FindComponentExactClass(ClassID::OcclusionArea));
    area->SetSize(Vector3f(4, 5, 6));
    area->SetCenter(Vector3f(1, 2, 3));
    area->SetIsViewVolume(false);
    const std::vector<uint8_t> bytes = WriteStoredForm(*area);
    // Two vectors of 12 bytes follow the first 8, and the flag takes 4 with its padding: 36 in
    // all. The flag byte is therefore at 8 + 12 + 12 = 32.
    ASSERT_EQ(bytes.size(), 8u + 12u + 12u + 4u);
    EXPECT_EQ(bytes[32], 0);
    // Resetting between writing and reading makes sure that the values checked at the end come
    // from the bytes and not from the setters above.
    area->Reset();
    EXPECT_EQ(area->GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(area->GetCenter(), Vector3f(0, 0, 0));
    EXPECT_TRUE(area->GetIsViewVolume());
    EXPECT_EQ(ReadStoredForm(*area, bytes), bytes.size());
    EXPECT_EQ(area->GetSize(), Vector3f(4, 5, 6));
    EXPECT_EQ(area->GetCenter(), Vector3f(1, 2, 3));
    EXPECT_FALSE(area->GetIsViewVolume());
    TypeTreeNode root;
    GenerateTypeTree(*area, root, kTransferNone);
    EXPECT_EQ(root.m_Version, 2);
}

TEST_F(SceneSettingsTest, OcclusionPortalDefaultsStoredFormAndOpenState)
{
    GameObject* gameObject = CreateGameObjectWithHideFlags("Door", false, 0, "Transform", "OcclusionPortal", nullptr);
    auto* portal = static_cast<OcclusionPortal*>(gameObject->FindComponentExactClass(ClassID::OcclusionPortal));
    EXPECT_TRUE(portal->GetOpen());
    EXPECT_EQ(portal->GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(portal->GetCenter(), Vector3f(0, 0, 0));
    // A portal that has not been given an index reports -1.
    EXPECT_EQ(portal->GetPortalIndex(), -1);
    portal->SetOpen(false);
    // Inactive game object: open whatever the flag says.
    EXPECT_TRUE(portal->IsOpen());
    // From here on the stored flag decides, so the portal closed above now reports closed.
    gameObject->Activate();
    EXPECT_FALSE(portal->IsOpen());

    const std::vector<uint8_t> bytes = WriteStoredForm(*portal);
    // In a portal the flag comes first, at offset 8, padded to 4 bytes and followed by the two
    // vectors.
    ASSERT_EQ(bytes.size(), 8u + 4u + 12u + 12u);
    EXPECT_EQ(bytes[8], 0);
    std::vector<uint8_t> open = bytes;
    // One byte is changed in a copy. The read must open the portal again through that byte, with
    // the game object still active.
    open[8] = 1;
    EXPECT_EQ(ReadStoredForm(*portal, open), open.size());
    EXPECT_TRUE(portal->IsOpen());
    TypeTreeNode root;
    GenerateTypeTree(*portal, root, kTransferNone);
    EXPECT_EQ(root.m_Version, 1);
}
} // namespace
