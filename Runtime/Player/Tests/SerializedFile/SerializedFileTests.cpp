/*
 * Checks how a SerializedFile opens, lists and reads its objects, from bytes made by
 * SerializedFileWriter or built by hand where a test needs exact control of a field. A typical
 * test builds the bytes, calls Open, which replaces the fixture's file, and then queries the
 * tables or calls ReadObject with a path ID and the instance ID the object is to get. The captured
 * log is shared by the steps of a test, so it is cleared before a step whose messages are
 * compared. Most faults in the header are refused silently, while faults in the metadata leave
 * messages.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace serializedfile_test;
using serialize_test::VectorCacheReader;

namespace
{
// Follows the specific message when a fault has one of its own, and stands alone for faults of
// order, size and count.
const char* const kCorrupted = "Failed to read file 'test.bytes' because it is corrupted.";

// `file` stays set after a failed Open, so a test can still check that a refused file lists
// nothing. Being members, `file` and `log` outlive TearDown, which destroys the registry's objects
// first.
class SerializedFileTest : public RegistryTest
{
protected:
    // Opens the bytes as a file named "test.bytes"; the log is captured.
    bool Open(const std::vector<uint8_t>& bytes, int32_t options = 0, uint64_t blockSize = 256)
    {
        // A new SerializedFile for each call, so no rows, options or resolver carry over when a
        // test opens several byte vectors in turn.
        file = std::make_unique<SerializedFile>();
        return file->InitFromCache(new VectorCacheReader(bytes, blockSize), 0, options);
    }

    // Creates the source object for a writer. It is left to the registry, and DestroyAllObjects
    // removes it in TearDown; `m_Other` stays null unless the test sets it.
    StoredThing* MakeThing(int32_t value, const char* name, std::vector<int32_t> list = {})
    {
        StoredThing* thing = Create<StoredThing>();
        thing->m_Value = value;
        thing->m_Name = name;
        thing->m_List = std::move(list);
        return thing;
    }

    std::unique_ptr<SerializedFile> file;
    CapturedLog log;
};

TEST_F(SerializedFileTest, HandMadeMinimalFileOpens)
{
    // The metadata takes 29 bytes: 8 for the version text with its end, five 4-byte numbers and
    // one empty text. With the 20-byte header the file has 49 bytes, and its data offset equals
    // its size, which must be accepted.
    ASSERT_TRUE(Open(MakeVersion9File(EmptyMetadata(), {})));
    EXPECT_EQ(file->GetObjects().size(), 0u);
    EXPECT_EQ(file->GetExternals().size(), 0u);
    EXPECT_EQ(file->GetBuildTarget(), 9);
    EXPECT_EQ(file->GetEngineVersion(), "4.7.2f1");
    // Open passed options 0, so this bit is added by opening the file.
    EXPECT_EQ(file->GetOptions(), 0x100);
    EXPECT_EQ(file->GetHighestPathID(), 0);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(SerializedFileTest, HandMadeFileWithOneObjectAndOneExternal)
{
    // One StoredThing at path ID 7: value 42, name "ab", empty list, null reference.
    ByteBuilder data;
    // The zero that ends "ab" and the one from Zeros(1) together pad the 2-byte name to a multiple
    // of 4. The row thus has 24 bytes: 4 value, 4 length, 4 name, 4 list count and 8 for the
    // reference.
    data.Little<int32_t>(42)
        .Little<int32_t>(2)
        .Text("ab")
        .Zeros(1)
        .Little<int32_t>(0)
        .Little<int32_t>(0)
        .Little<int32_t>(0);
    ByteBuilder metadata;
    // After the version text come the build target, the type tree count, the flag for 8-byte path
    // IDs and the object count.
    metadata.Text("4.7.2f1").Little<int32_t>(9).Little<int32_t>(0).Little<int32_t>(0).Little<int32_t>(1);
    // The row's start is 0 because version 9 counts it from the data offset, not from the start of
    // the file.
    metadata.Little<int32_t>(7)
        .Little<uint32_t>(0)
        .Little<uint32_t>(uint32_t(data.bytes.size()))
        .Little<int32_t>(10);
    metadata.Little<uint16_t>(10).Little<uint16_t>(0);
    // One external: an empty text, four GUID words, the type and the path. The empty text after
    // the path closes the metadata and is no part of the row.
    metadata.Little<int32_t>(1)
        .Text("")
        .Little<uint32_t>(1)
        .Little<uint32_t>(2)
        .Little<uint32_t>(3)
        .Little<uint32_t>(4);
    metadata.Little<int32_t>(3).Text("sharedassets0.assets").Text("");
    // Header and metadata end at byte 111, so 17 zero bytes fill the gap up to 128. This shows
    // that the data is found through the header's offset, not by where the metadata ends.
    ASSERT_TRUE(Open(MakeVersion9File(metadata.bytes, data.bytes, 128)));

    ASSERT_EQ(file->GetObjects().size(), 1u);
    // The table holds the absolute position: data offset 128 plus the stored start 0.
    EXPECT_EQ(file->GetObjects()[0].byteStart, 128u);
    ASSERT_EQ(file->GetExternals().size(), 1u);
    EXPECT_EQ(file->GetExternals()[0].pathName, "sharedassets0.assets");
    EXPECT_EQ(file->GetExternals()[0].type, 3);
    EXPECT_EQ(file->GetExternals()[0].guid[3], 4u);

    Object* object = nullptr;
    // `object` goes in as null, which asks ReadObject to create one under instance ID 1000. The
    // `true` marks it as persistent; the round trip test passes false and checks the opposite.
    ASSERT_TRUE(file->ReadObject(7, 1000, kCreateObjectDefault, true, object));
    StoredThing* thing = dynamic_cast<StoredThing*>(object);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->GetInstanceID(), 1000);
    EXPECT_TRUE(thing->IsPersistent());
    EXPECT_EQ(thing->m_Value, 42);
    EXPECT_EQ(thing->m_Name, "ab");
    EXPECT_EQ(Object::LookupInstanceID(1000), thing);
    EXPECT_EQ(log.Count(), 0u);
}

// Header faults refuse the file without a message.
TEST_F(SerializedFileTest, HeaderFaultsAreRefusedSilently)
{
    // A file that opens, as the first test shows, so each case below is refused for its one
    // change.
    std::vector<uint8_t> good = MakeVersion9File(EmptyMetadata(), {});
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // One byte short of the 20-byte header.
    cases.push_back({"19 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 19)});
    // Returns a copy of the good file with one header field replaced, high byte first as the
    // header stores it: value 10 at offset 8 becomes 00 00 00 0A. The fields lie at 0 (metadata
    // size), 4 (file size), 8 (version) and 12 (data offset).
    auto patched = [&](size_t at, uint32_t value)
    {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
        return bytes;
    };
    cases.push_back({"metadata size all ones", patched(0, 0xFFFFFFFFu)});
    // Claims 50 bytes for a file of 49.
    cases.push_back({"file size past the end", patched(4, uint32_t(good.size() + 1))});
    cases.push_back({"version 1", patched(8, 1)});
    cases.push_back({"version 10", patched(8, 10)});
    // An offset equal to the file size is valid, as in the good file; one more is not.
    cases.push_back({"data offset past the file size", patched(12, uint32_t(good.size() + 1))});
    std::vector<uint8_t> badOrder = good;
    // Byte 16 holds the byte order. 0 opens and 1 is refused with a message of its own, so 2 is
    // the first value that is refused silently.
    badOrder[16] = 2;
    cases.push_back({"byte order 2", badOrder});
    ByteBuilder oldZero;
    // Exactly 20 bytes with a matching file size, so the header is complete and the zero metadata
    // size is what gets it refused.
    oldZero.BigEndian32(0).BigEndian32(20).BigEndian32(6).BigEndian32(0).Zeros(4);
    cases.push_back({"version 6 with metadata size 0", oldZero.bytes});

    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(Open(c.bytes)) << c.what;
        EXPECT_EQ(log.Count(), 0u) << c.what;
    }
}

// Metadata faults refuse the file with their messages.
TEST_F(SerializedFileTest, MetadataFaultsAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char* what;
        std::function<void(SerializedFileWriter&)> setUp;
        std::vector<std::string> messages;
    };
    // The 5 near the end is the build target that the first case below sets.
    const std::string buildTarget = "The file can not be loaded because it was created for another build "
                                    "target that is not compatible with "
                                    "this platform.\nPlease make sure to build asset bundles using the build "
                                    "target platform that it is used "
                                    "by.\nFile's Build target is: 5\n";
    // Each set-up changes a writer that already holds a row with path ID 2. Adding path ID 1 gives
    // the rows 2, 1 and adding 2 again gives 2, 2; both are refused, so path IDs must strictly
    // ascend. In the line feed case the text before the line feed matches the expected version,
    // yet the file is refused and the message shows the full text.
    std::vector<Case> cases = {
        {"other build target",
         [](SerializedFileWriter& w) { w.GetLayout().buildTarget = 5; },
         {buildTarget, kCorrupted}},
        {"type trees",
         [](SerializedFileWriter& w) { w.GetLayout().typeTreeCount = 2; },
         {"Serialized file contains 2 typetrees but the target can't read them.", kCorrupted}},
        {"other engine version",
         [](SerializedFileWriter& w) { w.GetLayout().engineVersion = "4.7.2f2"; },
         {"Invalid serialized file version. File: \"test.bytes\". Expected version: 4.7.2f1. Actual version: "
          "4.7.2f2.",
          kCorrupted}},
        {"version text after a line feed is not 1",
         [](SerializedFileWriter& w) { w.GetLayout().engineVersion = "4.7.2f1\n2"; },
         {"Invalid serialized file version. File: \"test.bytes\". Expected version: 4.7.2f1. Actual version: "
          "4.7.2f1\n2.",
          kCorrupted}},
        {"rows out of order",
         [](SerializedFileWriter& w)
         { w.AddRawObject(1, StoredThing::kClassID, std::vector<uint8_t>(16, 0)); },
         {kCorrupted}},
        {"equal path IDs",
         [](SerializedFileWriter& w)
         { w.AddRawObject(2, StoredThing::kClassID, std::vector<uint8_t>(16, 0)); },
         {kCorrupted}},
        {"8-byte path ID with a high half",
         [](SerializedFileWriter& w)
         {
             // With a high half of 1, path ID 2 is stored as 0x100000002, which does not fit the
             // 32-bit path IDs of the table.
             w.GetLayout().bigPathIDs = true;
             w.GetLayout().pathIDHighBits = 1;
         },
         {kCorrupted}},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer;
        // This row is needed by the version cases: a file that lists no objects opens whatever its
        // version text. Its 16 zero bytes are never transferred, as no case gets as far as reading
        // an object.
        writer.AddRawObject(2, StoredThing::kClassID, std::vector<uint8_t>(16, 0));
        c.setUp(writer);
        log.Clear();
        EXPECT_FALSE(Open(writer.WriteToBytes())) << c.what;
        // Compares the whole list, so the order of the messages and the absence of further ones
        // are checked too.
        EXPECT_EQ(log.Messages(), c.messages) << c.what;
        // Holds also where the first row was valid and the fault came with the second.
        EXPECT_EQ(file->GetObjects().size(), 0u) << c.what;
    }
}

TEST_F(SerializedFileTest, BigEndianFileIsRefusedWithAMessage)
{
    // The 0 places the data right after the metadata and the 1 is the byte-order byte. Here the
    // general corruption message does not follow.
    EXPECT_FALSE(Open(MakeVersion9File(EmptyMetadata(), {}, 0, 1)));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Failed to read file 'test.bytes' because it is stored in "
                                       "big-endian byte order, which this platform can not read."});
}

// Hand-made faults the writer cannot produce: sizes and counts that do not fit.
TEST_F(SerializedFileTest, SizesAndCountsThatDoNotFitAreCorrupt)
{
    // Builds metadata with a single row, whatever `count` claims, so a count other than 1
    // disagrees with the bytes that follow.
    auto withRow = [](uint32_t start, uint32_t size, int32_t count = 1)
    {
        ByteBuilder metadata;
        metadata.Text("4.7.2f1").Little<int32_t>(9).Little<int32_t>(0).Little<int32_t>(0).Little<int32_t>(
            count);
        metadata.Little<int32_t>(1).Little<uint32_t>(start).Little<uint32_t>(size).Little<int32_t>(10);
        metadata.Little<uint16_t>(10).Little<uint16_t>(0).Little<int32_t>(0).Text("");
        return metadata.bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The row limit for these cases: start plus size may reach 64 but not pass it.
    const std::vector<uint8_t> data(64, 0);
    // The data offset of MakeVersion9File is 20 + metadata size; the row's start is added to it.
    const uint32_t dataEnd = uint32_t(data.size());
    // The wrapping case adds up to 0x10 in 32 bits (0xFFFFFFF0 + 0x20), which would look like a
    // fit within 64 bytes, so the check must not rely on a wrapped sum. The row at start 64 with
    // size 1 ends at 65, one too far.
    std::vector<Case> cases = {
        {"row one byte past the object limit", MakeVersion9File(withRow(0, dataEnd + 1), data)},
        {"row start past the object limit", MakeVersion9File(withRow(dataEnd, 1), data)},
        {"negative size", MakeVersion9File(withRow(0, 0x80000000u), data)},
        {"negative start", MakeVersion9File(withRow(0x80000000u, 4), data)},
        {"start wrapping 32 bits", MakeVersion9File(withRow(0xFFFFFFF0u, 0x20), data)},
        {"huge object count", MakeVersion9File(withRow(0, 4, 0x10000000), data)},
        {"negative object count", MakeVersion9File(withRow(0, 4, -1), data)},
    };
    // Metadata that claims more bytes than the file holds after the header.
    std::vector<uint8_t> pastEnd = MakeVersion9File(EmptyMetadata(), {});
    // Byte 3 is the low byte of the metadata size. Raising 29 to 30 makes the metadata end at 50
    // in a 49-byte file. Unlike a size of all ones, this is reported as corrupt.
    pastEnd[3] = uint8_t(pastEnd[3] + 1);
    cases.push_back({"metadata past the end", pastEnd});
    // Metadata cut in the middle of the row.
    std::vector<uint8_t> cut = withRow(0, 4);
    // Leaves 39 of 49 bytes, which ends inside the row's 32-bit class field (bytes 36 to 39).
    // MakeVersion9File takes its sizes from the shortened vector, so the header is consistent and
    // the fault shows up while the row is parsed.
    cut.resize(cut.size() - 10);
    cases.push_back({"truncated metadata", MakeVersion9File(cut, data)});
    // A huge external count.
    ByteBuilder externals;
    externals.Text("4.7.2f1").Little<int32_t>(9).Little<int32_t>(0).Little<int32_t>(0).Little<int32_t>(0);
    // After this count one byte is left, so the count cannot be met by the bytes that remain.
    externals.Little<int32_t>(0x7FFFFFFF).Text("");
    cases.push_back({"huge external count", MakeVersion9File(externals.bytes, {})});
    // Version 9 with no metadata is reported as corrupt, whereas version 6 with a metadata size of
    // 0 is refused silently.
    cases.push_back({"empty metadata block", MakeVersion9File({}, {})});

    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(Open(c.bytes)) << c.what;
        EXPECT_EQ(log.Messages(), std::vector<std::string>{kCorrupted}) << c.what;
    }

    // The row that ends exactly at the limit is fine.
    log.Clear();
    // 0 + 64 equals the limit, so the end of a row is exclusive.
    EXPECT_TRUE(Open(MakeVersion9File(withRow(0, dataEnd), data)));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(SerializedFileTest, EightBytePathIDsWithoutHighHalfAreRead)
{
    SerializedFileWriter writer;
    // The layout still writes 8 bytes per path ID, but with the high half left 0 the low half is
    // the path ID, so 5 and 9 come back unchanged.
    writer.GetLayout().bigPathIDs = true;
    writer.AddRawObject(5, StoredThing::kClassID, std::vector<uint8_t>(16, 0));
    writer.AddRawObject(9, StoredThing::kClassID, std::vector<uint8_t>(16, 0));
    ASSERT_TRUE(Open(writer.WriteToBytes()));
    ASSERT_EQ(file->GetObjects().size(), 2u);
    EXPECT_EQ(file->GetObjects()[0].pathID, 5);
    EXPECT_EQ(file->GetHighestPathID(), 9);
}

TEST_F(SerializedFileTest, OlderVersionsPlaceMetadataAtTheEnd)
{
    // Version 6: no engine version text, so a file listing objects fails the version check.
    SerializedFileWriter empty6(SerializedFileWriter::Layout{.version = 6});
    // Opens despite the missing version text because it lists no objects; the next file differs in
    // listing one.
    EXPECT_TRUE(Open(empty6.WriteToBytes()));
    // The value reported when the file stores no build target.
    EXPECT_EQ(file->GetBuildTarget(), -2);

    SerializedFileWriter listed6(SerializedFileWriter::Layout{.version = 6});
    StoredThing* thing = MakeThing(5, "six");
    listed6.AddObject(3, *thing);
    std::vector<uint8_t> bytes = listed6.WriteToBytes();
    log.Clear();
    EXPECT_FALSE(Open(bytes));
    // The actual version is the empty text between the colon and the full stop.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Invalid serialized file version. File: \"test.bytes\". "
                                        "Expected version: 4.7.2f1. Actual version: .",
                                        kCorrupted}));

    // As a built-in resource file it opens; the start is taken as is.
    log.Clear();
    // The same bytes that were just refused: the option alone makes the difference.
    ASSERT_TRUE(Open(bytes, kSerializedFileBuiltinResources));
    EXPECT_EQ(file->GetObjects()[0].byteStart, listed6.GetPlacements()[0].start);
    Object* object = nullptr;
    ASSERT_TRUE(file->ReadObject(3, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(static_cast<StoredThing*>(object)->m_Name, "six");
    EXPECT_EQ(object->GetHideFlags(), 0xF);
    EXPECT_EQ(log.Count(), 0u);

    // Version 7 carries the version text but no build target.
    SerializedFileWriter listed7(SerializedFileWriter::Layout{.version = 7});
    // `thing` can be written again, as adding it to a writer leaves the object usable. The file
    // opens without the built-in option because its version text matches.
    listed7.AddObject(3, *thing);
    EXPECT_TRUE(Open(listed7.WriteToBytes()));
    EXPECT_EQ(file->GetBuildTarget(), -2);
    EXPECT_EQ(file->GetObjects().size(), 1u);

    // Versions below 5: external rows are bare paths.
    SerializedFileWriter old4(SerializedFileWriter::Layout{.version = 4});
    old4.AddExternal("other.assets");
    ASSERT_TRUE(Open(old4.WriteToBytes()));
    ASSERT_EQ(file->GetExternals().size(), 1u);
    EXPECT_EQ(file->GetExternals()[0].pathName, "other.assets");
}

TEST_F(SerializedFileTest, FileListingNoObjectsOpensWhateverItsVersionText)
{
    // No row depends on the layout of an engine version, and this text does not produce even a
    // message.
    EXPECT_TRUE(Open(MakeVersion9File(EmptyMetadata("3.5.0f1"), {})));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(SerializedFileTest, BuiltinOptionSkipsTheVersionCheckAndHidesObjects)
{
    // This version text is refused in the metadata fault test, so opening here shows that the
    // option skips the check.
    SerializedFileWriter writer(SerializedFileWriter::Layout{.engineVersion = "4.7.2f2"});
    StoredThing* thing = MakeThing(1, "builtin");
    writer.AddObject(2, *thing);
    ASSERT_TRUE(Open(writer.WriteToBytes(), kSerializedFileBuiltinResources));
    Object* object = nullptr;
    ASSERT_TRUE(file->ReadObject(2, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(object->GetHideFlags(), kHideInHierarchy | kHideInInspector | kDontSave | kNotEditable);
}

TEST_F(SerializedFileTest, WriterRoundTripOfSeveralObjects)
{
    // Maps instance IDs to pairs of file and path ID for the object model; reading a reference
    // looks up the instance ID for the stored pair.
    serialize_test::TablePersistentManager references;
    StoredThing* a = MakeThing(1, "first", {1, 2, 3});
    StoredThing* b = MakeThing(-7, "second with a longer name", {});
    StoredThing* c = MakeThing(99, "", std::vector<int32_t>(300, 5));
    a->m_Other = b;
    SerializedFileWriter writer;
    writer.AddObject(1, *a);
    writer.AddObject(2, *b);
    writer.AddObject(40, *c);
    // Blocks of 12 bytes spread every object over several blocks.
    ASSERT_TRUE(Open(writer.WriteToBytes(), 0, 12));
    // The highest path ID, not the number of rows, which is 3.
    EXPECT_EQ(file->GetHighestPathID(), 40);

    // `b` was added under path ID 2, so the reference in `a` is stored as file 0, path 2. 5000 is
    // the ID of no object read here, which shows that the answer comes from this table.
    references.toPair[5000] = FileAndPathID{0, 2};
    Object* readA = nullptr;
    Object* readC = nullptr;
    ASSERT_TRUE(file->ReadObject(1, 4000, kCreateObjectDefault, true, readA))
        << testing::PrintToString(log.Messages());
    // Read as not persistent, in contrast to the first object. The 300 list items take 1200 bytes,
    // so this read crosses many of the 12-byte blocks.
    ASSERT_TRUE(file->ReadObject(40, 4002, kCreateObjectDefault, false, readC));
    StoredThing* thingA = static_cast<StoredThing*>(readA);
    StoredThing* thingC = static_cast<StoredThing*>(readC);
    EXPECT_EQ(thingA->m_Name, "first");
    EXPECT_EQ(thingA->m_List, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(thingA->m_Other.GetInstanceID(), 5000);
    EXPECT_EQ(thingC->m_List.size(), 300u);
    EXPECT_FALSE(thingC->IsPersistent());
    EXPECT_EQ(log.Count(), 0u);
}

// A file's reference resolver answers for every reference its objects read, through the kept reader and
// through the reader of a read made from inside another one, also when it is set after the first read;
// without one the object model's service answers. A reference whose path ID is 0 asks neither.
TEST_F(SerializedFileTest, ReferencesResolveThroughTheFilesResolverWhenItHasOne)
{
    serialize_test::TablePersistentManager service;
    // The service answers 7000 for the pair {3, 9}, while the file's resolver below answers 6018
    // for it, so each result tells who was asked.
    service.toPair[7000] = FileAndPathID{3, 9};
    StoredThing* target = MakeThing(0, "target");
    StoredThing* a = MakeThing(1, "a");
    StoredThing* b = MakeThing(2, "b");
    StoredThing* none = MakeThing(3, "none");
    a->m_Other = target;
    b->m_Other = target;
    SerializedFileWriter writer;
    // `target` is not in the file, so the writer must be told which pair to store for references
    // to it.
    writer.MapReference(target->GetInstanceID(), FileAndPathID{3, 9});
    writer.AddObject(1, *a);
    writer.AddObject(2, *b);
    writer.AddObject(3, *none);
    ByteBuilder greedyBytes;
    // One int32 is the whole row: with `s_Greedy` off, GreedyThing reads `m_A` and nothing more.
    greedyBytes.Little<int32_t>(5);
    writer.AddRawObject(4, GreedyThing::kClassID, greedyBytes.bytes);
    ASSERT_TRUE(Open(writer.WriteToBytes()));

    std::vector<std::pair<int32_t, int32_t>> asked;
    // The lambda captures nothing and gets its state through `context`, the address passed with it
    // in FileReferenceResolver.
    auto resolve = [](void* context, const FileAndPathID& reference) -> int32_t
    {
        static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->push_back(
            {reference.fileID, reference.pathID});
        // For {3, 9} this gives 2 * (3 * 1000 + 9) = 6018.
        return 2 * (reference.fileID * 1000 + reference.pathID);
    };
    int32_t nextID = 200000;
    // Reads a StoredThing under a fresh instance ID and returns the instance ID of its reference,
    // or -1 when no object came back. The cast limits it to path IDs 1 to 3.
    auto readOther = [&](int pathID)
    {
        Object* object = nullptr;
        EXPECT_TRUE(file->ReadObject(pathID, nextID += 2, kCreateObjectDefault, true, object));
        return object != nullptr ? static_cast<StoredThing*>(object)->m_Other.GetInstanceID() : -1;
    };

    EXPECT_EQ(readOther(1), 7000);
    // Set after a read has already taken place, so the reader the file keeps must pick it up.
    // `asked` is a local that the file outlives; the resolver is taken out again below.
    file->SetReferenceResolver(FileReferenceResolver{resolve, &asked});
    EXPECT_EQ(readOther(2), 6018);
    // A null reference stays 0 and adds no entry to `asked`.
    EXPECT_EQ(readOther(3), 0);
    // Stays -1 if the nested read does not run.
    int32_t inner = -1;
    GreedyThing::s_AfterA = [&]
    {
        GreedyThing::s_AfterA = nullptr;
        inner = readOther(1);
    };
    Object* greedy = nullptr;
    ASSERT_TRUE(file->ReadObject(4, nextID += 2, kCreateObjectDefault, true, greedy));
    EXPECT_EQ(inner, 6018);
    // One entry for the read of path ID 2 and one for the nested read of 1. The first read came
    // before the resolver was set and the null reference did not ask it.
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{3, 9}, {3, 9}}));

    // An empty resolver hands references back to the service, hence 7000 again and no new entry in
    // `asked`.
    file->SetReferenceResolver(FileReferenceResolver{});
    EXPECT_EQ(readOther(2), 7000);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(log.Count(), 0u) << testing::PrintToString(log.Messages());
}

TEST_F(SerializedFileTest, ObjectReadingLessThanItsRowIsKeptWithAnError)
{
    GreedyThing* greedy = Create<GreedyThing>();
    greedy->m_A = 3;
    SerializedFileWriter writer;
    ByteBuilder bytes;
    // A row of 8 bytes for a class that reads 4 while `s_Greedy` is off.
    bytes.Little<int32_t>(3).Little<int32_t>(0);
    writer.AddRawObject(1, GreedyThing::kClassID, bytes.bytes);
    ASSERT_TRUE(Open(writer.WriteToBytes()));

    Object* object = nullptr;
    // Reading too little still counts as success: the object is returned with the fields it read
    // and stays registered.
    ASSERT_TRUE(file->ReadObject(1, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(static_cast<GreedyThing*>(object)->m_A, 3);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Mismatched serialization in the builtin class 'GreedyThing'. "
                                       "(Read 4 bytes but expected 8 bytes)"});
    // Logged with mode 1 (an error), not as a warning.
    EXPECT_EQ(log.Levels(), std::vector<int>{0});
    EXPECT_EQ(Object::LookupInstanceID(1000), object);
}

TEST_F(SerializedFileTest, ObjectReadingMoreThanItsRowFailsAndIsNotKept)
{
    // From here GreedyThing reads 8 bytes, while both rows below hold 4.
    GreedyThing::s_Greedy = true;
    SerializedFileWriter writer;
    ByteBuilder first;
    first.Little<int32_t>(3);
    writer.AddRawObject(1, GreedyThing::kClassID, first.bytes);
    writer.AddRawObject(2, GreedyThing::kClassID, first.bytes);
    ASSERT_TRUE(Open(writer.WriteToBytes()));

    Object* object = nullptr;
    // The object was created for this read, so on failure it is destroyed again: the pointer stays
    // null and the ID is free.
    EXPECT_FALSE(file->ReadObject(1, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Object::LookupInstanceID(1000), nullptr);
    EXPECT_EQ(log.Count(), 1u);

    // An object read over in place stays the caller's.
    GreedyThing* existing = Create<GreedyThing>();
    // A pointer that is not null asks ReadObject to read into that object. Since the caller made
    // it, the failed read must neither destroy nor unregister it.
    Object* given = existing;
    log.Clear();
    EXPECT_FALSE(file->ReadObject(2, existing->GetInstanceID(), kCreateObjectDefault, true, given));
    EXPECT_EQ(given, existing);
    EXPECT_EQ(Object::LookupInstanceID(existing->GetInstanceID()), existing);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(SerializedFileTest, ScriptBehaviourLayoutMismatchHasItsOwnMessage)
{
    SerializedFileWriter writer;
    // The double for this class transfers no fields of its own, so 0 of the 12 bytes are read.
    writer.AddRawObject(1, ClassID::ScriptBehaviour, std::vector<uint8_t>(12, 0));
    ASSERT_TRUE(Open(writer.WriteToBytes()));
    Object* object = nullptr;
    // As with other classes, a row that is not read to its end does not fail the read.
    ASSERT_TRUE(file->ReadObject(1, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{
                  "A script behaviour has a different serialization layout when loading. (Read 0 "
                  "bytes but expected 12 bytes)\nDid you #ifdef KAVRA_EDITOR a section of your "
                  "serialized properties in any of your scripts?"});
    EXPECT_EQ(log.Levels(), std::vector<int>{0});
}

// The file reads its objects one after another through one reader that keeps its block: every order,
// objects spread over many blocks or sharing one, a read from inside another object's transfer and a
// read after an object that overran its row all give the stored fields, as a fresh reader does.
TEST_F(SerializedFileTest, ObjectsReadInAnyOrderOrFromInsideAnotherReadGiveTheirStoredFields)
{
    constexpr int kThings = 30;
    SerializedFileWriter writer;
    for (int i = 1; i <= kThings; ++i)
    {
        // The fields follow from the path ID, so a read can be checked without keeping the source.
        // For 3 they are the value 33, the name "dd" (21 % 19 = 2 letters) and three items of -3.
        // Name and list lengths vary, including empty ones, so rows start at differing places
        // within a block.
        StoredThing* thing = MakeThing(i * 11, std::string(size_t(i * 7 % 19), char('a' + i % 26)).c_str(),
                                       std::vector<int32_t>(size_t(i % 7), -i));
        writer.AddObject(i, *thing);
    }
    ByteBuilder greedyBytes;
    greedyBytes.Little<int32_t>(5);
    // Two equal rows: the first is read with another read nested in it, the second is made to
    // overrun.
    writer.AddRawObject(kThings + 1, GreedyThing::kClassID, greedyBytes.bytes);
    writer.AddRawObject(kThings + 2, GreedyThing::kClassID, greedyBytes.bytes);
    const std::vector<uint8_t> bytes = writer.WriteToBytes();

    int32_t nextID = 100000;
    // Each call uses a new instance ID, so objects from earlier reads stay registered beside it.
    // The ASSERT_TRUE leaves just this lambda; the test goes on with the next read.
    auto readThing = [&](int pathID) {
        SCOPED_TRACE(pathID);
        Object* object = nullptr;
        ASSERT_TRUE(file->ReadObject(pathID, nextID += 2, kCreateObjectDefault, true, object));
        StoredThing* thing = static_cast<StoredThing*>(object);
        EXPECT_EQ(thing->m_Value, pathID * 11);
        EXPECT_EQ(thing->m_Name, std::string(size_t(pathID * 7 % 19), char('a' + pathID % 26)));
        EXPECT_EQ(thing->m_List, std::vector<int32_t>(size_t(pathID % 7), -pathID));
    };
    std::vector<int> orders[3];
    for (int i = 1; i <= kThings; ++i)
    {
        // Ascending, descending and scattered. 13 and 30 share no factor, so the last order also
        // visits each path ID once: 14, 27, 10 and so on, ending with 1.
        orders[0].push_back(i);
        orders[1].push_back(kThings + 1 - i);
        orders[2].push_back(1 + (i * 13) % kThings);
    }
    // A StoredThing takes at least 20 bytes, so with blocks of 12 each one spans several blocks,
    // while large blocks hold many rows at once.
    for (uint64_t blockSize : {12u, 64u, 256u, 8192u})
    {
        SCOPED_TRACE(blockSize);
        // Opened anew for each block size, so the kept reader does not start with a block from the
        // round before.
        ASSERT_TRUE(Open(bytes, 0, blockSize));
        for (const std::vector<int>& order : orders)
            for (int pathID : order)
                readThing(pathID);

        // Objects read from inside the greedy object's transfer, between its two fields.
        GreedyThing::s_AfterA = [&] {
            GreedyThing::s_AfterA = nullptr;
            readThing(kThings);
            readThing(1);
        };
        Object* greedy = nullptr;
        ASSERT_TRUE(file->ReadObject(kThings + 1, nextID += 2, kCreateObjectDefault, true, greedy));
        // The outer read must still have its own field after the nested reads have moved the
        // reader elsewhere.
        EXPECT_EQ(static_cast<GreedyThing*>(greedy)->m_A, 5);
        readThing(2);

        // An object that reads past its row fails; the next ones read as before.
        GreedyThing::s_Greedy = true;
        Object* overrun = nullptr;
        EXPECT_FALSE(file->ReadObject(kThings + 2, nextID += 2, kCreateObjectDefault, true, overrun));
        // Must be off before the next round, where the row at kThings + 1 is read as a 4-byte
        // object and would otherwise overrun as well.
        GreedyThing::s_Greedy = false;
        // The overrun accounts for the single message, so the reads before it in this round logged
        // nothing.
        EXPECT_EQ(log.Count(), 1u);
        log.Clear();
        readThing(kThings);
        readThing(3);
        EXPECT_EQ(log.Count(), 0u) << testing::PrintToString(log.Messages());
    }
}

TEST_F(SerializedFileTest, UnknownClassCannotBeProduced)
{
    SerializedFileWriter writer;
    // No class is registered under 77, so the row is listed but no object can be made from it.
    writer.AddRawObject(1, 77, std::vector<uint8_t>(4, 0));
    writer.AddRawObject(2, 1012, std::vector<uint8_t>(4, 0));
    ASSERT_TRUE(Open(writer.WriteToBytes()));
    // The row added with class ID 1012 is listed under 1011, by the class query and by its type ID
    // alike.
    EXPECT_EQ(file->GetClassID(2), 1011);
    EXPECT_EQ(file->GetObjects()[1].typeID, 1011);
    Object* object = nullptr;
    EXPECT_FALSE(file->ReadObject(1, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Could not produce class with ID 77"});
    std::vector<int32_t> loadable;
    file->GetAllLoadableObjects(loadable);
    // Rows whose class cannot be produced are left out, although the file still lists them.
    EXPECT_TRUE(loadable.empty());
}

TEST_F(SerializedFileTest, DestroyedMarksAndLoadableObjects)
{
    SerializedFileWriter writer;
    writer.AddRawObject(2, StoredThing::kClassID, std::vector<uint8_t>(16, 0));
    // The last argument stores the row as destroyed already.
    writer.AddRawObject(4, StoredThing::kClassID, std::vector<uint8_t>(16, 0), -1, true);
    writer.AddRawObject(6, ClassID::Object, std::vector<uint8_t>(4, 0));
    writer.AddRawObject(8, StoredThing::kClassID, std::vector<uint8_t>(16, 0));
    ASSERT_TRUE(Open(writer.WriteToBytes()));

    std::vector<int32_t> loadable;
    file->GetAllLoadableObjects(loadable);
    // 4 is missing because it is marked destroyed, and 6 because its class, the plain Object, is
    // not one that can be loaded.
    EXPECT_EQ(loadable, (std::vector<int32_t>{2, 8}));
    EXPECT_FALSE(file->IsAvailable(4));
    Object* object = nullptr;
    EXPECT_FALSE(file->ReadObject(4, 1000, kCreateObjectDefault, true, object));
    // A path ID that is not listed fails in the same way as a destroyed one, without creating an
    // object.
    EXPECT_FALSE(file->ReadObject(3, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(object, nullptr);

    EXPECT_FALSE(file->IsDirty());
    // Returns true for a row the file already listed. The row stays in the table and is just no
    // longer available.
    EXPECT_TRUE(file->MarkObjectDestroyed(2));
    EXPECT_TRUE(file->IsDirty());
    EXPECT_FALSE(file->IsAvailable(2));
    // 5 is not listed, so the result is false, yet a destroyed row is inserted for it at its
    // sorted place, as the order below shows.
    EXPECT_FALSE(file->MarkObjectDestroyed(5));
    EXPECT_FALSE(file->IsAvailable(5));
    std::vector<int32_t> order;
    for (const SerializedObjectEntry& entry : file->GetObjects())
        order.push_back(entry.pathID);
    EXPECT_EQ(order, (std::vector<int32_t>{2, 4, 5, 6, 8}));
    EXPECT_EQ(file->GetHighestPathID(), 8);
    EXPECT_FALSE(file->MarkObjectDestroyed(100));
    // The mark for 100 adds a row at the end, so marking an unlisted path ID can raise the highest
    // one.
    EXPECT_EQ(file->GetHighestPathID(), 100);
}

// A row is looked up by the place its path ID gives before any search: whatever the numbering, every
// query answers as a scan of the table would, and one that is not listed finds nothing.
TEST_F(SerializedFileTest, RowLookUpAnswersAsAScanForAnyNumbering)
{
    struct Layout
    {
        const char* name;
        std::vector<int32_t> pathIDs;
        // Unlisted rows inserted afterwards by destroyed marks.
        std::vector<int32_t> marks;
    };
    // The layouts cover places that can be computed from the path ID and ones that cannot. In
    // "extremes" the distance from first to last is 2^32 - 1, more than a signed 32-bit number
    // holds. In "marks shift the rows" the marks 0 and -2 go in front, so path ID 1 moves from
    // index 0 to index 2. The mark 3 turns 1, 2, 4, 5 into an unbroken run.
    const std::vector<Layout> layouts = {
        {"one to eight", {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"from zero", {0, 1, 2, 3}, {}},
        {"from twelve", {12, 13, 14, 15, 16}, {}},
        {"gaps", {1, 2, 3, 10, 11, 40}, {}},
        {"negative", {-5, -3, -1, 0, 2}, {}},
        {"extremes", {INT32_MIN, -1, 1, INT32_MAX}, {}},
        {"single", {7}, {}},
        {"marks shift the rows", {1, 2, 3, 4, 5}, {0, -2, 9}},
        {"a mark fills a gap", {1, 2, 4, 5}, {3}},
    };
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        SerializedFileWriter writer;
        // Each row its own class ID, so that a wrong row shows.
        for (size_t i = 0; i < layout.pathIDs.size(); ++i)
            writer.AddRawObject(layout.pathIDs[i], int(200 + i), std::vector<uint8_t>(4, 0));
        ASSERT_TRUE(Open(writer.WriteToBytes()));
        for (int32_t mark : layout.marks)
            EXPECT_FALSE(file->MarkObjectDestroyed(mark));

        // Both ends of the range and the values around 0 are asked in each layout, listed or not.
        std::vector<int32_t> probes = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
        // Adds each listed path ID and its neighbours up to 2 away. The loop counts in 64 bits
        // because INT32_MIN - 2 and INT32_MAX + 2 do not fit in 32; values out of range are
        // dropped.
        for (const SerializedObjectEntry& entry : file->GetObjects())
            for (int64_t near = int64_t(entry.pathID) - 2; near <= int64_t(entry.pathID) + 2; ++near)
                if (near >= INT32_MIN && near <= INT32_MAX)
                    probes.push_back(int32_t(near));
        for (int32_t pathID : probes)
        {
            // What the queries must give for a path ID the scan does not find: class -1 and not
            // available.
            int expectedClass = -1;
            bool expectedAvailable = false;
            for (const SerializedObjectEntry& entry : file->GetObjects())
            {
                if (entry.pathID == pathID)
                {
                    expectedClass = int(entry.classID);
                    expectedAvailable = entry.destroyed == 0;
                }
            }
            EXPECT_EQ(file->GetClassID(pathID), expectedClass) << pathID;
            EXPECT_EQ(file->IsAvailable(pathID), expectedAvailable) << pathID;
        }
    }
}

TEST_F(SerializedFileTest, OpensFromMemoryBlocksAtAnOffset)
{
    StoredThing* thing = MakeThing(12, "in memory");
    SerializedFileWriter writer;
    writer.AddObject(3, *thing);
    // 100 filler bytes before the file; a reader that ignored the offset would take them for the
    // header.
    std::vector<uint8_t> content(100, 0xEE);
    std::vector<uint8_t> fileBytes = writer.WriteToBytes();
    content.insert(content.end(), fileBytes.begin(), fileBytes.end());
    content.resize(102400, 0);
    // Points into `content`, so the vector must have its final size before this line; growing it
    // later could move the bytes.
    uint8_t* blocks[1] = {content.data()};

    file = std::make_unique<SerializedFile>();
    // The second argument is the end of the file counted from the start of the blocks, so it
    // includes the 100 filler bytes and leaves out the zeros after the file. The third is where
    // the file begins.
    ASSERT_TRUE(file->InitFromMemoryBlocks(blocks, 100 + fileBytes.size(), 100, 0));
    EXPECT_TRUE(file->IsFromMemory());
    Object* object = nullptr;
    ASSERT_TRUE(file->ReadObject(3, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(static_cast<StoredThing*>(object)->m_Name, "in memory");
}
} // namespace

namespace
{
// Version 8 by hand: objects right after the header, then the byte-order byte and the metadata.
TEST_F(SerializedFileTest, HandMadeVersion8FileWithMetadataAtTheEnd)
{
    ByteBuilder metadata;
    metadata.Text("4.7.2f1").Little<int32_t>(9).Little<int32_t>(0).Little<int32_t>(0).Little<int32_t>(1);
    // The start is 20, the absolute position right after the header; the header's data offset is 0
    // in this layout.
    metadata.Little<int32_t>(3).Little<uint32_t>(20).Little<uint32_t>(4).Little<int32_t>(14);
    metadata.Little<uint16_t>(GreedyThing::kClassID).Little<uint16_t>(0);
    metadata.Little<int32_t>(1)
        .Text("")
        .Zeros(16)
        .Little<int32_t>(0)
        .Text("library/kavra default resources")
        .Text("");
    // The extra byte is the byte-order byte, which here stands in front of the metadata and counts
    // as part of it.
    const uint32_t metadataSize = uint32_t(metadata.bytes.size() + 1);
    ByteBuilder bytes;
    // The file size is 20 bytes of header, 4 of object data and the metadata. The four zeros fill
    // the header up to 20 bytes.
    bytes.BigEndian32(metadataSize).BigEndian32(24 + metadataSize).BigEndian32(8).BigEndian32(0).Zeros(4);
    bytes.Little<int32_t>(-77);
    bytes.bytes.push_back(0);
    bytes.Bytes(metadata.bytes);
    ASSERT_TRUE(Open(bytes.bytes));
    EXPECT_EQ(file->GetBuildTarget(), 9);
    ASSERT_EQ(file->GetExternals().size(), 1u);
    EXPECT_EQ(file->GetExternals()[0].pathName, "library/kavra default resources");
    Object* object = nullptr;
    ASSERT_TRUE(file->ReadObject(3, 1000, kCreateObjectDefault, true, object));
    EXPECT_EQ(static_cast<GreedyThing*>(object)->m_A, -77);
    EXPECT_EQ(log.Count(), 0u);

    // The same object one byte past the object limit (which ends where the metadata starts).
    std::vector<uint8_t> longer = bytes.bytes;
    // header, object, byte order, version text, build target, type trees, big IDs, count, path ID, start
    longer[20 + 4 + 1 + 8 + 4 + 4 + 4 + 4 + 4 + 4] = 5;
    // The patched index is 57, the low byte of the row's size, just after the start field. The
    // size goes from 4 to 5, so the object would end at 25 while the metadata begins at 24.
    log.Clear();
    EXPECT_FALSE(Open(longer));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{kCorrupted});
}
} // namespace
