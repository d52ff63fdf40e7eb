/*
 * Stresses CommandRingBuffer with one writing and one reading thread, over ring sizes from 64
 * bytes to 1 MiB. MoveRecords runs both threads: the writer sends a header that tells the reader
 * how to fetch the payload that follows, and a header of kind 99 ends the stream. Each side keeps
 * its own byte sum and wait time in a shared Result, which is read once both threads are joined.
 * The other two tests cover the extremes, values as large as the ring and a payload far larger
 * than it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

// A writer and a reader thread move many randomly sized records through one ring and check every byte.
// A watchdog turns a stall (both sides asleep) into a failure instead of a hang.

namespace
{
enum RecordKind : uint32_t
{
    kValue = 0,
    kBulk = 1
};

struct RecordHeader
{
    uint32_t kind;      // RecordKind
    uint32_t alignment; // 1, 4 or 8 for values
    uint32_t size;      // payload bytes
    // Must equal the reader's own record count, so a lost, repeated or reordered record shows at
    // its header.
    uint32_t index;
};

// The payload byte i of record n; both threads compute it.
uint8_t PayloadByte(uint32_t n, uint32_t i)
{
    uint32_t x = n * 2654435761u + i * 40503u + 0x9E37u;
    x ^= x >> 13;
    // The multiplication binds before the shift, so this is the top byte of the 32-bit product;
    // the unsigned overflow here and above wraps by definition.
    return uint8_t(x * 0x5bd1e995u >> 24);
}

struct Pacing
{
    int writerPauseEvery; // 0: never
    int readerPauseEvery;
    int pauseMicroseconds;
};

// No field needs a lock: records is set before the threads start, writerSum and writerWait belong
// to the writer thread, the rest to the reader thread, and the caller sees them after both joins.
struct Result
{
    uint32_t records = 0;
    uint64_t writerSum = 0;
    uint64_t readerSum = 0;
    uint32_t mismatches = 0;
    double writerWait = 0.0;
    double readerWait = 0.0;
};

// Aborts the process if it is still alive after the given seconds. A failed expectation would not
// do, since the test would stay blocked joining its threads.
class Watchdog
{
public:
    explicit Watchdog(const char* what, int seconds)
        : m_What(what), m_Thread([this, seconds] { Run(seconds); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = true;
        }
        m_Condition.notify_all();
        m_Thread.join();
    }

private:
    void Run(int seconds)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The predicate ignores spurious wakeups and returns at once if the destructor ran before
        // the wait began; false means the time ran out with m_Done still unset.
        if (!m_Condition.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Done; }))
        {
            std::fprintf(stderr, "ring stalled: %s\n", m_What.c_str());
            std::abort();
        }
    }
    std::string m_What;
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Done = false;
    // Declared last because members are constructed in this order: Run uses the mutex, the
    // condition and m_Done as soon as the thread starts.
    std::thread m_Thread;
};

Result MoveRecords(CommandRingBuffer& rb, uint32_t recordCount, uint32_t seed, Pacing pacing)
{
    // For a 64-byte ring both limits below come to 64 / 2 - 24 = 8 bytes; a first bulk chunk then
    // holds 16 header bytes, a 4-byte length word and 8 data bytes, 28 in total, within the half
    // of 32.
    const uint32_t size = rb.GetBufferSize();
    // A record stays held by the reader until it is read whole: keep it within half the ring.
    const uint32_t maxValue = size / 2 > 24 ? std::min<uint32_t>(size / 2 - 24, 600) : 0;
    // The first chunk is held together with the record header and the length word.
    const uint32_t chunk = std::min<uint32_t>(4096, (size / 2 - 24) & ~3u);
    Result result;
    result.records = recordCount;

    std::thread writer(
        [&]
        {
            // Only the writer needs the generator, as the header carries kind, alignment and size
            // to the reader; a fixed seed repeats the same records on every run.
            std::mt19937 rng(seed);
            std::vector<uint8_t> payload;
            for (uint32_t n = 0; n < recordCount; ++n)
            {
                RecordHeader header{};
                header.index = n;
                header.kind = (rng() % 8 == 0) ? kBulk : kValue;
                if (header.kind == kValue)
                {
                    static const uint32_t kAlignments[] = {1, 4, 8};
                    header.alignment = kAlignments[rng() % 3];
                    header.size = maxValue > 0 ? rng() % (maxValue + 1) : 0;
                }
                else
                {
                    header.alignment = 4;
                    header.size = rng() % (3 * chunk + 7);
                }
                payload.resize(header.size);
                for (uint32_t i = 0; i < header.size; ++i)
                {
                    payload[i] = PayloadByte(n, i);
                    result.writerSum += payload[i];
                }
                rb.WriteValue(header);
                if (header.kind == kValue)
                {
                    // Claimed even for zero bytes, as the reader does too, so both sides make the
                    // same sequence of claims; only the copy is skipped, because an empty vector
                    // may give memcpy a null pointer.
                    uint8_t* dst = rb.ClaimWrite(header.size, header.alignment);
                    if (header.size > 0)
                        std::memcpy(dst, payload.data(), header.size);
                }
                else
                {
                    rb.WriteBulkData(payload.data(), header.size, 4, chunk);
                }
                // Records left unsubmitted still reach the reader: the writer shows them before it waits.
                if (rng() % 2 == 0)
                    rb.SubmitWriteData();
                if (pacing.writerPauseEvery > 0 && n % pacing.writerPauseEvery == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(pacing.pauseMicroseconds));
            }
            rb.WriteValue(RecordHeader{99, 0, 0, recordCount});
            // Nothing is written after the end header, so no later wait would publish it; without
            // this call the reader could sleep for good.
            rb.SubmitWriteData();
            result.writerWait = rb.GetWriterWaitTime();
        });

    std::thread reader(
        [&]
        {
            std::vector<uint8_t> payload;
            for (uint32_t n = 0;; ++n)
            {
                const RecordHeader header = rb.ReadValue<RecordHeader>();
                if (header.kind == 99)
                {
                    if (n != recordCount)
                        ++result.mismatches;
                    rb.ReleaseReadData();
                    break;
                }
                // The largest payload sent is 3 * 4096 + 6 = 12294 bytes, so a size above 1 MiB
                // means a damaged header; stopping here avoids a huge allocation.
                if (header.index != n || header.size > (1u << 20))
                {
                    ++result.mismatches;
                    break;
                }
                payload.assign(header.size, 0);
                if (header.kind == kValue)
                {
                    const uint8_t* src = rb.ClaimRead(header.size, header.alignment);
                    if (header.size > 0)
                        std::memcpy(payload.data(), src, header.size);
                }
                else
                {
                    rb.ReadBulkData(payload.data(), header.size, 4, chunk);
                }
                // Frees header and payload together. Both have been copied out by now, so the
                // check and the pause below do not hold ring space.
                rb.ReleaseReadData();
                for (uint32_t i = 0; i < header.size; ++i)
                {
                    result.readerSum += payload[i];
                    if (payload[i] != PayloadByte(n, i))
                        ++result.mismatches;
                }
                if (pacing.readerPauseEvery > 0 && n % pacing.readerPauseEvery == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(pacing.pauseMicroseconds));
            }
            result.readerWait = rb.GetReaderWaitTime();
        });
    writer.join();
    reader.join();
    return result;
}

struct RingCase
{
    const char* name;
    uint32_t size;
    bool inMemory;
};

const RingCase kRings[] = {
    {"64", 64, false},
    {"99", 99, false},
    {"256 in memory", 256, true},
    {"4 KiB", 4096, false},
    {"20 KiB in memory", 20480, true},
    {"1 MiB", 1u << 20, false},
};

const Pacing kPacings[] = {
    {0, 0, 0},    // free running
    {0, 16, 200}, // slow reader: the writer waits for space
    {16, 0, 200}, // slow writer: the reader waits for data
    {7, 5, 50},   // both pause now and then
};

// Returns void because ASSERT_TRUE leaves the function with a plain return. The memory block is
// enlarged by kInMemoryHeaderSize, which leaves c.size bytes for records.
void SetUpRing(CommandRingBuffer& rb, const RingCase& c, std::vector<uint8_t>& memory)
{
    if (c.inMemory)
    {
        memory.assign(c.size + CommandRingBuffer::kInMemoryHeaderSize, 0);
        ASSERT_TRUE(
            rb.CreateInMemory(CommandRingBuffer::kModeInMemory, uint32_t(memory.size()), memory.data()));
    }
    else
    {
        rb.Create(CommandRingBuffer::kModeThreaded, c.size);
    }
}
} // namespace

TEST(CommandRingThreads, RandomRecordsArriveWholeInEveryModeAndPacing)
{
    uint32_t seed = 1;
    for (const RingCase& ring : kRings)
    {
        for (size_t p = 0; p < std::size(kPacings); ++p)
        {
            const Pacing& pacing = kPacings[p];
            const std::string what = std::string(ring.name) + " pacing " + std::to_string(p);
            // Declared before the ring and so destroyed after it: the time limit covers the ring's
            // destruction as well as the run.
            Watchdog watchdog(what.c_str(), 120);
            std::vector<uint8_t> memory; // outlives the ring, which zeroes its records on destruction
            CommandRingBuffer rb;
            SetUpRing(rb, ring, memory);
            const uint32_t records = pacing.pauseMicroseconds > 0 ? 600 : 4000;
            const Result r = MoveRecords(rb, records, seed++, pacing);
            EXPECT_EQ(r.mismatches, 0u) << what;
            EXPECT_EQ(r.readerSum, r.writerSum) << what;
            EXPECT_FALSE(rb.IsWriterSleeping()) << what;
            EXPECT_FALSE(rb.IsReaderSleeping()) << what;
            EXPECT_FALSE(rb.GetWriterSemaphore()->TryWaitForSignal())
                << what << ": every post matched a sleep";
            EXPECT_FALSE(rb.GetReaderSemaphore()->TryWaitForSignal()) << what;
            if (ring.size == 64 && p == 1)
            {
                EXPECT_GT(r.writerWait, 0.0) << "a slow reader makes the writer wait, and it is counted";
            }
            if (ring.size == 64 && p == 2)
            {
                EXPECT_GT(r.readerWait, 0.0) << "a slow writer makes the reader wait, and it is counted";
            }
        }
    }
}

TEST(CommandRingThreads, ValuesOfTheWholeRingPassFromAnyPosition)
{
    // Every other value fills the ring exactly; the small ones between move where it must start.
    Watchdog watchdog("whole-ring values", 60);
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 64);
    const int kValues = 3000;
    std::atomic<int> bad{0};
    std::thread writer(
        [&]
        {
            for (int n = 0; n < kValues; ++n)
            {
                // Both threads compute the same length from n: 64, 8, 64, 16, 64, 24, 64, 4 for n
                // = 0 to 7. The second 64-byte value therefore comes after 72 bytes, 8 more than
                // one lap of the ring.
                const uint32_t bytes = n % 2 == 0 ? 64u : uint32_t(4 * (1 + n % 7));
                uint8_t* dst = rb.ClaimWrite(bytes, 4);
                std::memset(dst, n & 0xFF, bytes);
                rb.SubmitWriteData();
            }
        });
    std::thread reader(
        [&]
        {
            for (int n = 0; n < kValues; ++n)
            {
                const uint32_t bytes = n % 2 == 0 ? 64u : uint32_t(4 * (1 + n % 7));
                const uint8_t* src = rb.ClaimRead(bytes, 4);
                for (uint32_t i = 0; i < bytes; ++i)
                    if (src[i] != (n & 0xFF))
                        bad.fetch_add(1);
                rb.ReleaseReadData();
                if (n % 100 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    writer.join();
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(CommandRingThreads, APayloadLargerThanTheRingStreamsThroughIt)
{
    Watchdog watchdog("bulk through a small ring", 60);
    CommandRingBuffer rb;
    rb.Create(CommandRingBuffer::kModeThreaded, 16384);
    // 3 MiB is 768 chunks of 4096 bytes through a ring that has room for at most four, so the
    // writer cannot finish before the reader starts.
    std::vector<uint8_t> data(3u << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = PayloadByte(7, uint32_t(i));
    std::vector<uint8_t> out(data.size());
    // No submit follows, so WriteBulkData has to publish its last chunk itself, or the reader
    // would wait without end.
    std::thread writer([&] { EXPECT_TRUE(rb.WriteBulkData(data.data(), uint32_t(data.size()), 4, 4096)); });
    std::thread reader([&] { EXPECT_TRUE(rb.ReadBulkData(out.data(), uint32_t(out.size()), 4, 4096)); });
    writer.join();
    reader.join();
    EXPECT_EQ(out, data);
}
