/*
 * Feeds damaged or cut-off bytes to the binary read transfer and checks that it stops with a
 * single corruption message and leaves the object in a known state. Valid bytes are written first,
 * then patched, cut or extended, and read back through a cache of small blocks. A count is checked
 * against the bytes left in the object's range before its target is resized, so an inflated count
 * empties the target. After the first fault further fields read as zero, and the end position
 * stays where the failing read began.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace serialize_test;

namespace
{
std::vector<uint8_t> SmallBytes()
{
    SmallClass s;
    s.m_Enabled = true;
    s.m_Count = 77;
    // The length takes 8 to 12 and the three characters end at 15, so one padding byte follows
    // before the values' count at 16.
    s.m_Name = "abc";
    s.m_Values = {7, -1};
    s.m_Target.instanceID = -12;
    return WriteToBytes(s); // 36 bytes: flag 0-4, count 4-8, name 8-16, values 16-28, target 28-36
}

// Overwrites four bytes in place. The caller must keep at + 4 within the vector, as nothing is
// checked here.
void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

struct SmallReadOutcome
{
    SmallClass object;
    uint64_t end;
    std::vector<std::string> messages;
};

// Reads [0, rangeSize) of the bytes, with the object's fields preset to non-zero values.
SmallReadOutcome ReadSmall(const std::vector<uint8_t>& bytes, uint64_t rangeSize)
{
    SmallReadOutcome outcome;
    outcome.object.m_Name = "old";
    outcome.object.m_Values = {1, 2, 3};
    outcome.object.m_Target.instanceID = -99;
    // Capture starts before the transfer and the messages are copied after EndTransfer, so a
    // message from any stage of the read is included.
    CapturedLog log;
    VectorCacheReader cache(bytes, 16);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(cache, 0, rangeSize, kTransferNone);
    transfer.TransferRoot(outcome.object, "SmallClass");
    outcome.end = transfer.EndTransfer();
    outcome.messages = log.Messages();
    return outcome;
}
} // namespace

TEST(CorruptStoredData, BadCountsAndTruncationFailWithTheCorruptionMessage)
{
    struct Case
    {
        const char* what;
        size_t patchAt;
        int32_t patchValue;
        size_t fileSize; // bytes kept of the 36 (plus padding beyond 36 when larger)
        uint64_t rangeSize;
        std::string message;
        uint64_t end;
        size_t valuesLeft;
        std::string nameLeft;
    };
    // Counts are checked as unsigned, so -1 gives 20 + 0xFFFFFFFF * 4. A count of 5 needs 20 + 20
    // = 40 bytes. A count of 3 ends at 32 and passes, taking the reference's first four bytes as
    // its third value; the reference then reads 32 to 36 and fails at 36, wanting 40. In the file
    // cut to 30 bytes, the reference fails at 28, wanting 32.
    const Case cases[] = {
        {"huge vector count", 16, 0x7FFFFFFF, 36, 36,
         CorruptionMessage("test.bytes", 20 + 0x7FFFFFFFull * 4, ">", 36), 20, 0, "abc"},
        {"negative vector count", 16, -1, 36, 36,
         CorruptionMessage("test.bytes", 20 + 0xFFFFFFFFull * 4, ">", 36), 20, 0, "abc"},
        {"count one element too many", 16, 5, 36, 36, CorruptionMessage("test.bytes", 40, ">", 36), 20, 0,
         "abc"},
        {"count inside the range, reference cut", 16, 3, 36, 36, CorruptionMessage("test.bytes", 40, ">", 36),
         36, 3, "abc"},
        {"huge string length", 8, 1000, 36, 36, CorruptionMessage("test.bytes", 1012, ">", 36), 12, 0, ""},
        {"negative string length", 8, -5, 36, 36,
         CorruptionMessage("test.bytes", 12 + 0xFFFFFFFBull, ">", 36), 12, 0, ""},
        {"truncated file", 0, 0, 30, 30, CorruptionMessage("test.bytes", 32, ">", 30), 28, 2, "abc"},
        {"object range shorter than the file", 16, 5, 100, 36, CorruptionMessage("test.bytes", 40, ">", 36),
         20, 0, "abc"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = SmallBytes();
        // An offset of 0 means no patch, so this table cannot damage the first field.
        if (c.patchAt != 0)
            PutInt(bytes, c.patchAt, c.patchValue);
        // Shortens the file or pads it with non-zero bytes, so that reading beyond the range would
        // not look like zeros.
        bytes.resize(c.fileSize, 0xEE);
        SmallReadOutcome outcome = ReadSmall(bytes, c.rangeSize);
        EXPECT_EQ(outcome.messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(outcome.end, c.end) << c.what;
        EXPECT_EQ(outcome.object.m_Values.size(), c.valuesLeft) << c.what;
        EXPECT_EQ(outcome.object.m_Name, c.nameLeft) << c.what;
        // Everything read after the fault is zero, the reference included.
        EXPECT_EQ(outcome.object.m_Target.instanceID, 0) << c.what;
    }
}

namespace
{
struct Names
{
    std::vector<std::string> m_Names;
    int32_t m_After = 0;
    static const char* GetTypeString() { return "Names"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_After, "m_After");
    }
};
} // namespace

TEST(CorruptStoredData, ElementCountsAreCheckedAgainstTheSmallestElement)
{
    // 3 strings need at least 12 bytes; only 8 follow the count.
    std::vector<uint8_t> bytes = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CapturedLog log;
    Names names;
    // The end is 4, just after the count, because the check refuses it before a string is read.
    EXPECT_EQ(ReadFromBytes(names, bytes), 4u);
    EXPECT_TRUE(names.m_Names.empty());
    // Each string needs at least its four-byte length, so the reported end is 4 + 3 * 4 = 16
    // against 12 bytes.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{CorruptionMessage("test.bytes", 16, ">", 12)});
}

namespace
{
struct DataBlob
{
    std::vector<uint8_t> m_Data;
    static const char* GetTypeString() { return "Blob"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t size = 0;
        transfer.TransferTypelessDataSize(size, "m_Data", kMetaNone);
        // The size must have been checked by now: the test below stores 0x40000000, which would
        // allocate 1 GiB here if it were not brought down to 0.
        m_Data.resize(static_cast<size_t>(size));
        transfer.TransferTypelessDataBytes(size, m_Data.data());
    }
};
} // namespace

TEST(CorruptStoredData, InflatedTypelessSizeReadsNothing)
{
    // The first four bytes are the size 0x40000000, lowest byte first, with only four bytes of
    // data behind it.
    std::vector<uint8_t> bytes = {0x00, 0x00, 0x00, 0x40, 1, 2, 3, 4};
    CapturedLog log;
    DataBlob blob;
    ReadFromBytes(blob, bytes);
    EXPECT_TRUE(blob.m_Data.empty());
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{CorruptionMessage("test.bytes", 4 + 0x40000000ull, ">", 8)});
}
