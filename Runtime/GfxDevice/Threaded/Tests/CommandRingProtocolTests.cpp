#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

// One thread plays both sides; nothing here may wait.

namespace
{
struct Bytes16
{
    uint8_t b[16];
};
template <uint32_t N> struct Blob
{
    uint8_t b[N];
};

// The first line of every captured report.
std::vector<std::string> Lines(const ScopedLogCapture& log)
{
    std::vector<std::string> lines;
    for (const std::string& text : log.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

template <uint32_t N> Blob<N> Filled(uint8_t value)
{
    Blob<N> blob;
    std::memset(blob.b, value, N);
    return blob;
}
} // namespace

TEST(CommandRingProtocol, AnExactFitStaysAndOneByteMoreWrapsOnBothSides)
{
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 64);
    ASSERT_TRUE(rb.WriteValue(Filled<60>(1), 4));
    rb.SubmitWriteData();
    EXPECT_EQ(rb.ReadValue<Blob<60>>(4).b[59], 1);
    rb.ReleaseReadData();

    // 60 + 4 ends exactly at the size: no wrap.
    ASSERT_TRUE(rb.WriteValue<uint32_t>(0xABCD));
    EXPECT_EQ(rb.GetWriter()->position, 64u);
    EXPECT_EQ(rb.GetWriter()->lap, 0u);
    // One byte more than what is left (nothing) goes to offset 0 of the next lap.
    uint8_t* wrapped = rb.ClaimWrite(8, 4);
    ASSERT_EQ(wrapped, rb.GetBuffer());
    std::memset(wrapped, 7, 8);
    EXPECT_EQ(rb.GetWriter()->lap, 1u);
    EXPECT_EQ(rb.GetWriter()->available, 60u) << "one lap ahead: up to the reader's published position";
    rb.SubmitWriteData();
    EXPECT_EQ(rb.GetWriter()->publishedLap, 1u);

    EXPECT_EQ(rb.ReadValue<uint32_t>(), 0xABCDu);
    const uint8_t* read = rb.ClaimRead(8, 4);
    EXPECT_EQ(read, rb.GetBuffer()) << "the reader wraps at the same value";
    EXPECT_EQ(read[7], 7);
    EXPECT_EQ(rb.GetReader()->lap, 1u);
    rb.ReleaseReadData();
    EXPECT_FALSE(rb.IsWriterSleeping());
    EXPECT_FALSE(rb.IsReaderSleeping());
}

TEST(CommandRingProtocol, LapLimitsOfBothSides)
{
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 64);
    rb.WriteValue(Filled<40>(1), 4); // A
    rb.SubmitWriteData();
    rb.ReadValue<Blob<40>>(4);
    EXPECT_EQ(rb.GetReader()->available, 40u) << "same lap: up to the writer's published position";
    rb.ReleaseReadData();

    rb.WriteValue(Filled<16>(2), 4); // B at 40..56
    rb.WriteValue(Filled<16>(3), 4); // C does not fit the tail: next lap, 0..16
    EXPECT_EQ(rb.GetWriter()->lap, 1u);
    EXPECT_EQ(rb.GetWriter()->available, 40u);
    rb.SubmitWriteData();

    EXPECT_EQ(rb.ReadValue<Blob<16>>(4).b[0], 2);
    EXPECT_EQ(rb.GetReader()->available, 64u) << "the writer is a lap ahead: the rest of this lap is written";
    EXPECT_EQ(rb.ReadValue<Blob<16>>(4).b[0], 3);
    EXPECT_EQ(rb.GetReader()->lap, 1u);
    EXPECT_EQ(rb.GetReader()->available, 16u);
    rb.ReleaseReadData();
    EXPECT_EQ(rb.GetReader()->publishedLap, 1u);
}

TEST(CommandRingProtocol, AlignmentGapsAreSkippedByBothSides)
{
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 256);
    rb.WriteValue<uint32_t>(10017);
    rb.WriteValue(Bytes16{{1, 2, 3}});
    EXPECT_EQ(rb.GetWriter()->position, 20u) << "a 16-byte item of 32-bit fields follows a code at 4";
    rb.WriteValue<uint64_t>(0x1122334455667788ull);
    EXPECT_EQ(rb.GetWriter()->position, 32u) << "a 64-bit item skips a 4-byte gap";
    rb.WriteValue<uint8_t>(9);
    rb.WriteValue<uint32_t>(5);
    EXPECT_EQ(rb.GetWriter()->position, 40u);
    rb.SubmitWriteData();
    EXPECT_EQ(rb.ReadValue<uint32_t>(), 10017u);
    EXPECT_EQ(rb.ReadValue<Bytes16>().b[2], 3);
    EXPECT_EQ(rb.ReadValue<uint64_t>(), 0x1122334455667788ull);
    EXPECT_EQ(rb.ReadValue<uint8_t>(), 9);
    EXPECT_EQ(rb.ReadValue<uint32_t>(), 5u);
    EXPECT_EQ(rb.GetReader()->position, 40u);
}

TEST(CommandRingProtocol, GrowableRingsGrowToTheItemOrByTheStep)
{
    struct Case
    {
        uint32_t initial;
        uint32_t firstBytes; // written unaligned first
        uint32_t itemBytes;
        uint32_t itemAlignment;
        uint32_t grownTo;
    };
    const Case cases[] = {
        {0, 0, 20000, 4, 20000},
        {0, 0, 12, 4, 8192},
        {8192, 8192, 4, 4, 16384},
        // The item's start is rounded past the old size: the buffer must still reach its end.
        {8194, 8193, 16384, 8, 8200 + 16384},
    };
    for (const Case& c : cases)
    {
        CommandRingBuffer rb;
        rb.Create(CommandRingBuffer::kModeGrowable, c.initial);
        if (c.firstBytes > 0)
            std::memset(rb.ClaimWrite(c.firstBytes, 1), 1, c.firstBytes);
        uint8_t* item = rb.ClaimWrite(c.itemBytes, c.itemAlignment);
        ASSERT_NE(item, nullptr);
        std::memset(item, 2, c.itemBytes); // the sanitizer checks the whole item is inside the buffer
        EXPECT_EQ(rb.GetBufferSize(), c.grownTo) << c.itemBytes << " after " << c.firstBytes;
        EXPECT_EQ(rb.GetCurrentSize(), uint32_t(item - rb.GetBuffer()) + c.itemBytes)
            << "a growable ring's current size is what was written";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(rb.GetBuffer()) % 16, 0u);
    }
}

TEST(CommandRingProtocol, CurrentSizeResetAndReplay)
{
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 128);
    EXPECT_EQ(rb.GetCurrentSize(), 128u) << "a circular ring's current size is its capacity";

    CommandRingBuffer rec;
    rec.Create(CommandRingBuffer::kModeGrowable, 0);
    rec.WriteValue<uint32_t>(1);
    rec.WriteValue<uint64_t>(2);
    EXPECT_EQ(rec.GetCurrentSize(), 16u);
    rec.Reset();
    EXPECT_EQ(rec.GetCurrentSize(), 0u);
    EXPECT_EQ(rec.ClaimWrite(4, 4), rec.GetBuffer()) << "after Reset the first value is at offset 0";
    std::memcpy(rec.GetBuffer(), "\x2A\0\0\0", 4);
    rec.WriteValue<float>(1.5f);

    CommandRingBuffer replay;
    replay.InitFixed(rec.GetBuffer(), rec.GetCurrentSize());
    EXPECT_EQ(replay.ReadValue<uint32_t>(), 42u);
    EXPECT_EQ(replay.ReadValue<float>(), 1.5f);
    {
        ScopedLogCapture log;
        EXPECT_EQ(replay.ReadValue<uint32_t>(), 0u) << "reading past a replay's end gives nothing";
        EXPECT_EQ(Lines(log),
                  std::vector<std::string>{
                      "CommandRingBuffer: a 4-byte read at offset 8 passes the end of the 8-byte stream"});
    }
    {
        ScopedLogCapture log;
        uint8_t memory[8];
        CommandRingBuffer fixed;
        fixed.InitFixed(memory, 8);
        EXPECT_TRUE(fixed.WriteValue<uint64_t>(1));
        EXPECT_FALSE(fixed.WriteValue<uint32_t>(1));
        EXPECT_EQ(log.Count(), 1u) << "a fixed stream never writes past its end";
    }
}

TEST(CommandRingProtocol, BulkTransfers)
{
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 1 << 16);
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);

    ASSERT_TRUE(rb.WriteBulkData(data.data(), 0, 4, 4096));
    EXPECT_EQ(rb.GetWriter()->position, 4u) << "0 bytes: the length word alone";
    EXPECT_EQ(rb.GetWriter()->publishedPosition, 4u) << "and submitted";
    ASSERT_TRUE(rb.WriteBulkData(data.data(), 9999, 4, 4096));
    // length word, then 4096 + marker, 4096 + marker, 1807 padded to 1808 + marker
    EXPECT_EQ(rb.GetWriter()->position, 8u + 4100u + 4100u + 1812u);
    uint32_t marker;
    std::memcpy(&marker, rb.GetBuffer() + 8 + 4096, 4);
    EXPECT_EQ(marker, 1234u);
    ASSERT_TRUE(rb.WriteBulkData(data.data(), 5000, 4, 4096));
    rb.WriteValue<uint32_t>(77);
    rb.SubmitWriteData();

    ASSERT_TRUE(rb.ReadBulkData(nullptr, 0, 4, 4096));
    EXPECT_EQ(rb.GetReader()->position, 4u);
    std::vector<uint8_t> out(9999, 0);
    ASSERT_TRUE(rb.ReadBulkData(out.data(), 9999, 4, 4096));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
    ASSERT_TRUE(rb.ReadBulkData(nullptr, 5000, 4, 4096)) << "a null destination consumes without copying";
    EXPECT_EQ(rb.ReadValue<uint32_t>(), 77u);
}

TEST(CommandRingProtocol, RingsThatCannotHoldARequestRefuseIt)
{
    // Rings of 0, 39 and 40 bytes: values that can never fit are refused instead of waiting for ever.
    std::vector<uint8_t> memory(40);
    struct Case
    {
        const char* name;
        uint32_t size;
        bool inMemory;
    };
    const Case cases[] = {{"owned 0", 0, false}, {"owned 39", 39, false}, {"in memory 40", 40, true}};
    for (const Case& c : cases)
    {
        CommandRingBuffer rb;
        if (c.inMemory)
            ASSERT_TRUE(rb.CreateInMemory(CommandRingBuffer::kModeInMemory, c.size, memory.data()));
        else
            rb.Create(CommandRingBuffer::kModeThreaded, c.size);
        const uint32_t capacity = rb.GetBufferSize();
        ScopedLogCapture log;
        rb.ClaimWrite(0, 4); // a 0-byte value always fits: no report below
        rb.ClaimRead(0, 4);
        if (capacity > 0)
        {
            ASSERT_NE(rb.ClaimWrite(capacity, 1), nullptr) << c.name << ": a value of exactly the ring size";
            rb.SubmitWriteData();
            ASSERT_NE(rb.ClaimRead(capacity, 1), nullptr);
            rb.ReleaseReadData();
        }
        const uint32_t before = rb.GetWriter()->position;
        EXPECT_EQ(rb.ClaimWrite(capacity + 1, 1), nullptr) << c.name;
        EXPECT_EQ(rb.GetWriter()->position, before) << "a refused value moves nothing";
        EXPECT_EQ(rb.ClaimRead(capacity + 1, 1), nullptr) << c.name << ": the reader refuses the same value";
        EXPECT_EQ(Lines(log),
                  (std::vector<std::string>{
                      "CommandRingBuffer: a " + std::to_string(capacity + 1) +
                          "-byte write can never fit a " + std::to_string(capacity) + "-byte ring",
                      "CommandRingBuffer: a " + std::to_string(capacity + 1) + "-byte read can never fit a " +
                          std::to_string(capacity) + "-byte ring"}))
            << c.name;
    }
    {
        ScopedLogCapture log;
        CommandRingBuffer rb;
        EXPECT_FALSE(rb.CreateInMemory(CommandRingBuffer::kModeInMemory, 4096, nullptr));
        EXPECT_EQ(log.Count(), 1u) << "caller memory that is null";
        std::vector<uint8_t> odd(101);
        EXPECT_FALSE(rb.CreateInMemory(CommandRingBuffer::kModeInMemory, 100, odd.data() + 1));
        EXPECT_EQ(Lines(log).back(),
                  "CommandRingBuffer: the memory of a stream's position records must be 4-byte aligned");
        EXPECT_EQ(rb.GetBuffer(), nullptr);
    }
}

TEST(CommandRingProtocol, ABulkTransferTooLargeForTheRingIsRefusedOnBothSides)
{
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 64);
    std::vector<uint8_t> big(10 << 20, 1);
    ScopedLogCapture log;
    EXPECT_FALSE(rb.WriteBulkData(big.data(), uint32_t(big.size()), 4, 4096));
    EXPECT_EQ(rb.GetWriter()->position, 0u) << "nothing of a refused transfer is written";
    EXPECT_FALSE(rb.ReadBulkData(nullptr, uint32_t(big.size()), 4, 4096));
    EXPECT_EQ(rb.GetReader()->position, 0u);
    const std::string line =
        "CommandRingBuffer: a bulk transfer of 10485760 bytes in 4096-byte chunks cannot pass a 64-byte ring";
    EXPECT_EQ(Lines(log), (std::vector<std::string>{line, line}));
    // Chunks that fit half the ring pass, and 0 bytes always do.
    EXPECT_TRUE(rb.WriteBulkData(big.data(), 0, 4, 4096));
    EXPECT_TRUE(rb.WriteBulkData(big.data(), 20, 4, 4096));
    EXPECT_TRUE(rb.ReadBulkData(nullptr, 0, 4, 4096));
    std::vector<uint8_t> out(20);
    EXPECT_TRUE(rb.ReadBulkData(out.data(), 20, 4, 4096));
    EXPECT_EQ(out[19], 1);
    EXPECT_EQ(log.Count(), 2u);
}

TEST(CommandRingProtocol, AWakeWithNobodyAsleepPostsNothing)
{
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 64);
    rb.WakeReader();
    rb.WakeWriter();
    rb.SubmitWriteData();
    rb.ReleaseReadData();
    EXPECT_FALSE(rb.GetReaderSemaphore()->TryWaitForSignal());
    EXPECT_FALSE(rb.GetWriterSemaphore()->TryWaitForSignal());
}
