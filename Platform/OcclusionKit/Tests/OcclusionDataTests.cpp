// Loading: the round trip of the writer's bytes and the refusal of every corrupted field.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/OcclusionKit/OcclusionDataFormat.h"
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Platform/OcclusionKit/OcclusionSampleScenes.h"

namespace
{
using Bytes = std::vector<uint8_t>;
using namespace occlusion;

// The writer leaves the reason null when it succeeds. A refusal would return no bytes, and the
// expectation here makes it show up as a writer failure and not only as a load failure in the
// calling test.
Bytes TwoRoomBytes()
{
    const char* reason = nullptr;
    Bytes bytes = BuildOcclusionData(samples::TwoRooms(false), &reason);
    EXPECT_EQ(reason, nullptr);
    return bytes;
}

// Overwrites four bytes in the machine's own byte order. memcpy is used because a byte vector's
// contents may not be read or written through a uint32_t pointer. The caller keeps at + 4 within
// the block; nothing checks it here.
void PutU32(Bytes& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

void PutF32(Bytes& bytes, size_t at, float value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Lets a test flip one bit of a word and keep the others, or check that an offset points where it
// expects before editing there.
uint32_t GetU32(const Bytes& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Offsets inside the two-room block: 8 objects, 1 gate, 8 cells of 1 word, and 8 gate entries.
constexpr size_t kObjects = format::kHeaderSize;
// Each start is the previous start plus the size of the previous section, so these constants also
// give the order of the sections. They hold for this scene only: a second gate moves everything
// from the direct sets on by one record, and more than 32 cells would need more words per set.
constexpr size_t kGates = kObjects + 8 * format::kRecordSize;
constexpr size_t kDirect = kGates + 1 * format::kRecordSize;
constexpr size_t kOffsets = kDirect + 8 * 4;
// There is one offset more than there are cells: cell c owns the entries from offset c up to
// offset c + 1, and the ninth offset is the total. With one entry per cell the offsets here run
// from 0 to 8.
constexpr size_t kEntries = kOffsets + 9 * 4;

TEST(OcclusionData, RoundTripKeepsEveryCountIndexAndByte)
{
    const Bytes bytes = TwoRoomBytes();
    // Each of the eight entries takes 8 bytes, a gate number and one word of cell bits, and
    // nothing follows them.
    ASSERT_EQ(bytes.size(), kEntries + 8 * 8);
    Data* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(IsDeprecated(data));
    EXPECT_EQ(GetDataSize(data), bytes.size());
    EXPECT_EQ(std::memcmp(GetDataBytes(data), bytes.data(), bytes.size()), 0);
    ASSERT_EQ(GetObjectCount(data), samples::kTwoRoomsObjects);
    for (int i = 0; i < samples::kTwoRoomsObjects; ++i)
        EXPECT_EQ(GetObjectUserIndex(data, i), 10 + i);
    // -1 cannot be mistaken for a stored user index, because the loader refuses negative ones.
    EXPECT_EQ(GetObjectUserIndex(data, -1), -1);
    EXPECT_EQ(GetObjectUserIndex(data, 8), -1);
    ASSERT_EQ(GetGateCount(data), 1);
    EXPECT_EQ(GetGateUserIndex(data, 0), 100);
    EXPECT_EQ(GetGateUserIndex(data, 1), -1);
    EXPECT_EQ(GetGateStateBytes(data), 4);
    // The second list is the list of cells, so its count is 4 x 1 x 2 = 8. It equals the object
    // count only because this scene has one object per cell.
    EXPECT_EQ(GetSecondObjectCount(data), 8);
    uint32_t cells[3];
    Box volume;
    ASSERT_TRUE(GetGrid(data, cells, volume));
    EXPECT_EQ(cells[0], 4u);
    EXPECT_EQ(cells[2], 2u);
    EXPECT_EQ(volume.max[0], 8.0f);

    Free(data);
    // Free takes the pointer by reference and clears it, so the accessors below run on null and
    // answer zero.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(GetDataSize(data), 0u);
    EXPECT_EQ(GetObjectCount(data), 0);
    EXPECT_EQ(GetGateStateBytes(data), 0);
    Free(data); // freeing null is allowed
}

// Gate states are one bit per gate in 32-bit words, so the size is the gate count divided by 32,
// rounded up, times 4: 33 gates need 2 words, 8 bytes. 4096 is the largest gate count the loader
// takes.
TEST(OcclusionData, GateStateBytesRoundUpToWholeWords)
{
    for (const auto& [gates, expected] : std::vector<std::pair<int, int>>{{0, 0}, {1, 4}, {32, 4}, {33, 8}, {4096, 512}})
    {
        Description scene = samples::TwoRooms(false);
        // The entries name gate 0, which does not exist in the row with no gates; the writer would
        // refuse the description for that before the size could be tested.
        scene.gateCells.clear();
        scene.gates.assign(size_t(gates), scene.gates.front());
        const Bytes bytes = BuildOcclusionData(scene);
        Data* data = LoadOcclusionData(bytes.data(), bytes.size());
        ASSERT_NE(data, nullptr) << gates;
        EXPECT_EQ(GetGateStateBytes(data), expected) << gates;
        Free(data);
    }
}

TEST(OcclusionData, TheLoadedBytesAreACopy)
{
    Bytes bytes = TwoRoomBytes();
    Data* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    const Bytes original = bytes;
    // The caller's buffer is overwritten while the data is in use. If the loader had kept a
    // pointer into it, the comparison and the user index of object 3 would both come out wrong.
    std::fill(bytes.begin(), bytes.end(), 0xEE);
    EXPECT_EQ(std::memcmp(GetDataBytes(data), original.data(), original.size()), 0);
    EXPECT_EQ(GetObjectUserIndex(data, 3), 13);
    Free(data);
}

TEST(OcclusionData, AnOlderFormatLoadsAsDeprecatedWithNothingInIt)
{
    Bytes bytes = TwoRoomBytes();
    // Only the version changes; the counts in the header still say 8 objects and 1 gate. That the
    // accessors answer 0 shows that a deprecated block is recognised by its version before those
    // fields are used.
    PutU32(bytes, format::kVersionOffset, format::kDeprecatedVersion);
    bytes.resize(100); // the older body is not read
    Data* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(IsDeprecated(data));
    // The size is still that of the bytes handed in, although nothing in them can be queried.
    EXPECT_EQ(GetDataSize(data), 100u);
    EXPECT_EQ(GetObjectCount(data), 0);
    EXPECT_EQ(GetGateCount(data), 0);
    EXPECT_EQ(GetSecondObjectCount(data), 0);

    // A query on it answers "outside the volume", so a caller that kept it still falls back to the frustum.
    alignas(std::max_align_t) unsigned char block[512];
    ASSERT_LE(GetQueryBlockSize(), sizeof(block));
    Query* query = CreateQuery(block, sizeof(block), data);
    ASSERT_NE(query, nullptr);
    int storage[8];
    IndexList objects(storage, 8);
    Buffer buffer;
    Visibility visibility(&objects, &buffer);
    const float position[3] = {1, 1, 1};
    const Frustum frustum(nullptr, 0, nullptr, position);
    // The position (1, 1, 1) lies inside the two-room volume, so this answer comes from the data
    // being deprecated and not from where the camera stands.
    EXPECT_EQ(query->QueryPortalVisibility(frustum, visibility, kQueryFrustumCull), kQueryOutsideVolume);
    DestroyQuery(query);
    Free(data);
}

// One row of the table below: apply edits a fresh copy of the valid block, name identifies the row
// in a failure message, and reason is the exact text expected from the loader.
struct Corruption
{
    const char* name;
    std::function<void(Bytes&)> apply;
    const char* reason;
};

const float kDataNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// These are compared character by character with the loader's messages, so a rewording there has
// to be repeated here. Several rows share a message, which is why the names of the rows matter
// when one fails.
const char* const kLength = "occlusion data has a wrong total length";
const char* const kGrid = "occlusion data has a grid of 0 or more than 65536 cells";
const char* const kVolume = "occlusion data has an empty or non-finite view volume";
const char* const kObject = "occlusion data has an object with a bad box or user index";
const char* const kGate = "occlusion data has a gate with a bad box or user index";
const char* const kBits = "occlusion data has a cell set with bits beyond the cell count";
const char* const kOffsetsBad = "occlusion data has bad gate entry offsets";
const char* const kEntryBad = "occlusion data has a gate entry naming no gate or out of order";

// Each row starts from a block that loads and spoils it in one respect. Checking the message as
// well as the null result shows that the intended check refused it and not some other check that
// happened to run earlier.
TEST(OcclusionData, EveryCorruptedFieldIsRefused)
{
    // In a record the box minimum is at byte 0, the maximum at 12 and the user index at 24, so
    // kObjects + 3 * kRecordSize + 12 is the maximum x of object 3. Cell sets and offsets are 4
    // bytes each: kOffsets + 32 is the ninth offset, which must be 8. Entries are 8 bytes:
    // kEntries + 3 * 8 is the gate number of entry 3, and kEntries + 4 the cell bits of entry 0.
    const std::vector<Corruption> rows = {
        {"empty", [](Bytes& b) { b.clear(); }, "occlusion data is shorter than its header"},
        {"one byte", [](Bytes& b) { b.resize(1); }, "occlusion data is shorter than its header"},
        {"header cut", [](Bytes& b) { b.resize(format::kHeaderSize - 1); }, "occlusion data is shorter than its header"},
        {"magic", [](Bytes& b) { b[0] = 'X'; }, "occlusion data has a wrong signature"},
        {"magic last byte", [](Bytes& b) { b[3] = 'l'; }, "occlusion data has a wrong signature"},
        {"version 0", [](Bytes& b) { PutU32(b, format::kVersionOffset, 0); }, "occlusion data has an unknown format version"},
        {"version 3", [](Bytes& b) { PutU32(b, format::kVersionOffset, 3); }, "occlusion data has an unknown format version"},
        {"flags", [](Bytes& b) { PutU32(b, format::kFlagsOffset, 2); }, "occlusion data has unknown flags"},
        {"reserved", [](Bytes& b) { PutU32(b, format::kReservedOffset, 1); }, "occlusion data has a non-zero reserved field"},
        {"0 cells along x", [](Bytes& b) { PutU32(b, format::kCellsOffset, 0); }, kGrid},
        {"0 cells along z", [](Bytes& b) { PutU32(b, format::kCellsOffset + 8, 0); }, kGrid},
        {"65537 cells",
         [](Bytes& b) {
             // 65537 x 1 x 1 is one cell above the limit. The other two sizes are set to 1 so that
             // the product is exactly that.
             PutU32(b, format::kCellsOffset, 65537);
             PutU32(b, format::kCellsOffset + 4, 1);
             PutU32(b, format::kCellsOffset + 8, 1);
         },
         kGrid},
        {"cells wrapping to 0 in 32 bits",
         [](Bytes& b) {
             // 65536 x 65536 x 2 is 2^33, which is 0 in 32 bits. The next row gives 4 x 0x40000001
             // x 2 = 2^33 + 8, which is 8 in 32 bits, the true count of this block, so a 32-bit
             // product would accept it. The product has to be formed without wrapping.
             PutU32(b, format::kCellsOffset, 0x10000);
             PutU32(b, format::kCellsOffset + 4, 0x10000);
         },
         kGrid},
        {"cells wrapping to 8 in 32 bits",
         [](Bytes& b) { PutU32(b, format::kCellsOffset + 4, 0x40000001); }, kGrid},
        {"more cells, same length", [](Bytes& b) { PutU32(b, format::kCellsOffset, 8); }, kLength},
        {"volume min NaN", [](Bytes& b) { PutF32(b, format::kVolumeMinOffset, kDataNaN); }, kVolume},
        {"volume max infinite", [](Bytes& b) { PutF32(b, format::kVolumeMaxOffset + 4, kInfinity); }, kVolume},
        {"volume min > max", [](Bytes& b) { PutF32(b, format::kVolumeMinOffset + 8, 5.0f); }, kVolume},
        {"volume empty", [](Bytes& b) { PutF32(b, format::kVolumeMaxOffset, 0.0f); }, kVolume},
        {"volume extent overflows",
         [](Bytes& b) {
             // Both ends are finite and in order, but their difference, 6e38, is above the largest
             // float, about 3.4e38. The extent would be infinite, so checking the ends alone is
             // not enough.
             PutF32(b, format::kVolumeMinOffset, -3e38f);
             PutF32(b, format::kVolumeMaxOffset, 3e38f);
         },
         kVolume},
        {"one object more", [](Bytes& b) { PutU32(b, format::kObjectCountOffset, 9); }, kLength},
        {"one gate more", [](Bytes& b) { PutU32(b, format::kGateCountOffset, 2); }, kLength},
        {"one gate entry more", [](Bytes& b) { PutU32(b, format::kEntryCountOffset, 9); }, kLength},
        {"object count overflowing the length",
         [](Bytes& b) { PutU32(b, format::kObjectCountOffset, 0x09249249u + 8); }, "occlusion data has too many objects"},
        {"objects beyond 2^24", [](Bytes& b) { PutU32(b, format::kObjectCountOffset, (1u << 24) + 1); },
         "occlusion data has too many objects"},
        {"gates beyond 4096", [](Bytes& b) { PutU32(b, format::kGateCountOffset, 4097); }, "occlusion data has too many gates"},
        {"entry count overflowing 32 bits", [](Bytes& b) { PutU32(b, format::kEntryCountOffset, 0x80000000u); }, kLength},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, kLength},
        {"one byte long", [](Bytes& b) { b.push_back(0); }, kLength},
        {"object min NaN", [](Bytes& b) { PutF32(b, kObjects + 4, kDataNaN); }, kObject},
        {"object max infinite", [](Bytes& b) { PutF32(b, kObjects + 3 * format::kRecordSize + 12, -kInfinity); }, kObject},
        {"object min > max", [](Bytes& b) { PutF32(b, kObjects + 8, 100.0f); }, kObject},
        {"object user index -1", [](Bytes& b) { PutU32(b, kObjects + 7 * format::kRecordSize + 24, 0xFFFFFFFFu); }, kObject},
        {"gate min NaN", [](Bytes& b) { PutF32(b, kGates, kDataNaN); }, kGate},
        {"gate min > max", [](Bytes& b) { PutF32(b, kGates + 20, -1.0f); }, kGate},
        {"gate user index negative", [](Bytes& b) { PutU32(b, kGates + 24, 0x80000000u); }, kGate},
        {"direct set bit 8 of 8 cells", [](Bytes& b) { PutU32(b, kDirect + 12, GetU32(b, kDirect + 12) | 0x100u); }, kBits},
        {"direct set bit 31", [](Bytes& b) { PutU32(b, kDirect, GetU32(b, kDirect) | 0x80000000u); }, kBits},
        {"first entry offset", [](Bytes& b) { PutU32(b, kOffsets, 1); }, kOffsetsBad},
        {"last entry offset", [](Bytes& b) { PutU32(b, kOffsets + 32, 7); }, kOffsetsBad},
        {"offsets going back", [](Bytes& b) { PutU32(b, kOffsets + 8, 0); }, kOffsetsBad},
        {"offset beyond the entries", [](Bytes& b) { PutU32(b, kOffsets + 12, 50); }, kOffsetsBad},
        {"entry naming gate G", [](Bytes& b) { PutU32(b, kEntries + 3 * 8, 1); }, kEntryBad},
        {"entry naming gate 2^32-1", [](Bytes& b) { PutU32(b, kEntries, 0xFFFFFFFFu); }, kEntryBad},
        {"entry set bit beyond the cells", [](Bytes& b) { PutU32(b, kEntries + 4, 0x200u); }, kBits},
    };
    const Bytes good = TwoRoomBytes();
    for (const Corruption& row : rows)
    {
        // A new copy for each row, so that no edit carries over to the next one.
        Bytes bytes = good;
        row.apply(bytes);
        const char* reason = nullptr;
        Data* data = LoadOcclusionData(bytes.data(), bytes.size(), &reason);
        EXPECT_EQ(data, nullptr) << row.name;
        ASSERT_NE(reason, nullptr) << row.name;
        EXPECT_STREQ(reason, row.reason) << row.name;
        // Data is null here when the row passes, which Free accepts. If a spoiled block did load,
        // this releases it, since the expectation above does not end the test.
        Free(data);
    }
}

// The entries of one cell must name gates in strictly rising order. The first half of the test
// breaks the order, the second repeats a gate.
TEST(OcclusionData, GateEntriesOutOfOrderAreRefused)
{
    const Bytes good = BuildOcclusionData(samples::TwoDoors());
    Data* data = LoadOcclusionData(good.data(), good.size());
    ASSERT_NE(data, nullptr);
    Free(data);
    // Cell 0 has entries for gates 0 and 1 (one word each): swap their gate numbers.
    Bytes bytes = good;
    // The sum is done anew for this scene: 8 objects and 2 gates as records, 8 one-word direct
    // sets and 9 offsets. The two assertions below confirm that it lands on the gate numbers of
    // cell 0's entries.
    const size_t entries = format::kHeaderSize + (8 + 2) * format::kRecordSize + 8 * 4 + 9 * 4;
    ASSERT_EQ(GetU32(bytes, entries), 0u);
    ASSERT_EQ(GetU32(bytes, entries + 8), 1u);
    // Only the gate numbers change places; offsets and cell bits stay valid, so the order is the
    // one thing left to refuse.
    PutU32(bytes, entries, 1);
    PutU32(bytes, entries + 8, 0);
    const char* reason = nullptr;
    EXPECT_EQ(LoadOcclusionData(bytes.data(), bytes.size(), &reason), nullptr);
    EXPECT_STREQ(reason, kEntryBad);
    // The same gate twice.
    PutU32(bytes, entries, 1);
    // The numbers are now 1 and 1: not falling, but not rising either, and refused with the same
    // message.
    PutU32(bytes, entries + 8, 1);
    EXPECT_EQ(LoadOcclusionData(bytes.data(), bytes.size(), &reason), nullptr);
    EXPECT_STREQ(reason, kEntryBad);
}

TEST(OcclusionData, NullBytesAreRefused)
{
    const char* reason = nullptr;
    EXPECT_EQ(LoadOcclusionData(nullptr, 64, &reason), nullptr);
    EXPECT_STREQ(reason, "occlusion data has no bytes");
    // With a size of 0 the length message is given even though the pointer is null. An empty
    // vector may hand over just that, so it gets the same answer whatever its data() returns.
    EXPECT_EQ(LoadOcclusionData(nullptr, 0, &reason), nullptr);
    EXPECT_STREQ(reason, "occlusion data is shorter than its header");
}

// Only the size argument shrinks; the bytes themselves stay valid, so the loader must go by the
// size it is told. The cuts fall inside the header and inside each section after it.
TEST(OcclusionData, EveryCutShortCopyIsRefused)
{
    const Bytes good = TwoRoomBytes();
    for (size_t size = 0; size < good.size(); ++size)
    {
        Data* data = LoadOcclusionData(good.data(), size);
        EXPECT_EQ(data, nullptr) << size;
        Free(data);
    }
}

TEST(OcclusionData, AccessorsAnswerZeroForNull)
{
    // Null is what a refused load returns and what Free leaves behind, so callers may ask such a
    // pointer without a check of their own.
    const Data* none = nullptr;
    EXPECT_FALSE(IsDeprecated(none));
    EXPECT_EQ(GetDataBytes(none), nullptr);
    EXPECT_EQ(GetGateCount(none), 0);
    EXPECT_EQ(GetGateUserIndex(none, 0), -1);
    EXPECT_EQ(GetSecondObjectCount(none), 0);
    uint32_t cells[3];
    Box box;
    EXPECT_FALSE(GetGrid(none, cells, box));
    EXPECT_FALSE(GetObjectBox(none, 0, box));
}

TEST(OcclusionWriter, RefusesDescriptionsItCannotWrite)
{
    struct Row
    {
        const char* name;
        std::function<void(Description&)> apply;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"no cells", [](Description& d) { d.cells[1] = 0; }, "the grid has 0 or more than 65536 cells"},
        {"65537 cells",
         [](Description& d) {
             // Same limit as in the loader: 65537 x 1 x 1. The grid is reported first, although
             // the sets were written for the old grid.
             d.cells[0] = 65537;
             d.cells[1] = d.cells[2] = 1;
         },
         "the grid has 0 or more than 65536 cells"},
        {"empty volume", [](Description& d) { d.volume.max[2] = d.volume.min[2]; }, "the view volume is empty or not finite"},
        {"NaN object", [](Description& d) { d.objects[2].box.min[0] = kDataNaN; }, "an object or gate has a bad box or user index"},
        {"negative gate user index", [](Description& d) { d.gates[0].userIndex = -5; },
         "an object or gate has a bad box or user index"},
        {"cell out of range", [](Description& d) { d.directCells[0].push_back(8); },
         "a visibility set names a cell or gate out of range"},
        {"gate out of range", [](Description& d) { d.gateCells[1][0].gate = 1; },
         "a visibility set names a cell or gate out of range"},
        {"too many sets", [](Description& d) { d.directCells.resize(9); },
         "a visibility set names a cell or gate out of range"},
    };
    for (const Row& row : rows)
    {
        // The valid scene has cells 0 to 7 and gate 0 only, so cell 8, gate 1 and a ninth direct
        // set are each the first value out of range.
        Description scene = samples::TwoRooms(false);
        row.apply(scene);
        const char* reason = nullptr;
        EXPECT_TRUE(BuildOcclusionData(scene, &reason).empty()) << row.name;
        EXPECT_STREQ(reason, row.reason) << row.name;
    }
    Description baked = samples::TwoRooms(true);
    // Samples and occluders matter to the baker, so these two cases use the baked scene.
    baked.samplesPerAxis = 5;
    const char* reason = nullptr;
    EXPECT_TRUE(BuildOcclusionData(baked, &reason).empty());
    EXPECT_STREQ(reason, "samples per axis must be 1 to 4");
    // Back to an accepted value, so that the infinite occluder is the only thing left to refuse.
    baked.samplesPerAxis = 2;
    baked.occluders[0].max[1] = kInfinity;
    EXPECT_TRUE(BuildOcclusionData(baked, &reason).empty());
    EXPECT_STREQ(reason, "an occluder has a bad box");
}

TEST(OcclusionWriter, AGridOfManyWordsPerSetLoads)
{
    // 32 x 4 x 32 cells: 128 words per set, the last cell in the last bit.
    Description scene;
    scene.volume = Box{{0, 0, 0}, {64, 8, 64}};
    scene.cells[0] = 32;
    scene.cells[1] = 4;
    scene.cells[2] = 32;
    // Sets may be given for fewer cells than the grid has. Cells 2 and up get empty ones.
    scene.directCells.resize(2);
    // Cell 4095 is bit 31 of word 127, since 4095 = 127 x 32 + 31. A loader that took the last
    // word for partly used would wrongly refuse it as a bit beyond the cell count.
    scene.directCells[1] = {4095};
    const Bytes bytes = BuildOcclusionData(scene);
    // There are no objects, gates or entries, but the offsets are still written, one per cell plus
    // one.
    ASSERT_EQ(bytes.size(), format::kHeaderSize + 4096 * 128 * 4 + 4097 * 4);
    Data* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetSecondObjectCount(data), 4096);
    Free(data);
}
} // namespace
