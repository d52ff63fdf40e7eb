/*
 * Checks how CommandRingBuffer sets up and tears down its storage, position records and
 * synchronisation objects. A stream either allocates its own buffer through Create or runs over
 * caller memory through CreateInMemory and InitFixed. Each way of setting up leaves its own
 * starting values in the reader and writer records, and Destroy must bring the object back to the
 * same idle state as construction. Passing commands between threads is not exercised here.
 */
#include "Runtime/Foundation/GfxSupport/CommandRingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"

namespace
{
// Describes the state shared by a new, a destroyed and a refused stream. The mode alone can't
// identify it, because InitFixed also reports kModeFixed; the null buffer and records do.
void ExpectIdle(const CommandRingBuffer& rb)
{
    EXPECT_EQ(rb.GetMode(), CommandRingBuffer::kModeFixed);
    EXPECT_EQ(rb.GetBuffer(), nullptr);
    EXPECT_EQ(rb.GetBufferSize(), 0u);
    EXPECT_EQ(rb.GetGrowthStep(), 8192u);
    EXPECT_EQ(rb.GetReader(), nullptr);
    EXPECT_EQ(rb.GetWriter(), nullptr);
    EXPECT_EQ(rb.GetMutex(), nullptr);
    EXPECT_EQ(rb.GetWriterSemaphore(), nullptr);
    EXPECT_EQ(rb.GetReaderSemaphore(), nullptr);
}
} // namespace

TEST(CommandRingBuffer, ConstructedIdle)
{
    CommandRingBuffer rb;
    ExpectIdle(rb);
    EXPECT_EQ(rb.GetWriterWaitTime(), 0.0);
    EXPECT_EQ(rb.GetReaderWaitTime(), 0.0);
}

TEST(CommandRingBuffer, CreateModes)
{
    struct Case
    {
        CommandRingBuffer::Mode mode;
        uint32_t size;
        bool synchronised;
    };
    // Size 0 is a valid request: the records, and in threaded mode the mutex and semaphores, still
    // exist, but there is no data buffer.
    const Case cases[] = {{CommandRingBuffer::kModeThreaded, 4096, true},
                          {CommandRingBuffer::kModeGrowable, 1000, false},
                          {CommandRingBuffer::kModeGrowable, 0, false},
                          {CommandRingBuffer::kModeThreaded, 0, true}};
    for (const Case& c : cases)
    {
        CommandRingBuffer rb;
        rb.Create(c.mode, c.size);
        EXPECT_EQ(rb.GetMode(), c.mode);
        EXPECT_EQ(rb.GetBufferSize(), c.size);
        EXPECT_EQ(rb.GetBuffer() != nullptr, c.size > 0);
        if (rb.GetBuffer() != nullptr)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(rb.GetBuffer()) % 16, 0u);
            std::memset(rb.GetBuffer(), 0x5A, c.size); // the whole size is usable
        }
        // These stop the test on failure because the records are dereferenced below.
        ASSERT_NE(rb.GetReader(), nullptr);
        ASSERT_NE(rb.GetWriter(), nullptr);
        // Reader record first, writer second, never on one cache line (nor on a pair of lines fetched
        // together): each side writes its own record on every claim.
        const uintptr_t reader = reinterpret_cast<uintptr_t>(rb.GetReader());
        const uintptr_t writer = reinterpret_cast<uintptr_t>(rb.GetWriter());
        EXPECT_GE(writer, reader + sizeof(CommandRingBufferPosition) + 128) << "reader record first, writer second";
        EXPECT_EQ(rb.GetReader()->position, 0u);
        // A new stream has nothing to read and its whole size free to write, so the two available
        // counts start at opposite ends.
        EXPECT_EQ(rb.GetReader()->available, 0u);
        EXPECT_EQ(rb.GetWriter()->position, 0u);
        EXPECT_EQ(rb.GetWriter()->available, c.size);
        EXPECT_EQ(rb.GetMutex() != nullptr, c.synchronised);
        EXPECT_EQ(rb.GetWriterSemaphore() != nullptr, c.synchronised);
        EXPECT_EQ(rb.GetReaderSemaphore() != nullptr, c.synchronised);
        rb.Destroy();
        ExpectIdle(rb);
    }
}

TEST(CommandRingBuffer, InMemoryLayout)
{
    // The 1064 bytes are two 20-byte records plus 1024 bytes of data. Filling with 0xFF makes it
    // visible which bytes creation clears and which it leaves alone.
    std::vector<uint8_t> memory(1064, 0xFF);
    CommandRingBuffer rb;
    ASSERT_TRUE(rb.CreateInMemory(CommandRingBuffer::kModeInMemory, 1064, memory.data()));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(rb.GetReader()), memory.data());
    // In caller memory the records are packed back to back, without the 128-byte gap that Create
    // keeps between them.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(rb.GetWriter()), memory.data() + 20);
    EXPECT_EQ(rb.GetBuffer(), memory.data() + 40);
    EXPECT_EQ(rb.GetBufferSize(), 1024u);
    EXPECT_NE(rb.GetMutex(), nullptr) << "a circular stream in caller memory can wait like an owned one";
    EXPECT_NE(rb.GetReaderSemaphore(), nullptr);

    // Reader record zeroed; writer record zeroed except its available space.
    uint32_t words[10];
    // Ten 32-bit words cover both records. The writer's record starts at word 5, so word 6, four
    // bytes into it, is its available count.
    std::memcpy(words, memory.data(), sizeof(words));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(words[i], i == 6 ? 1024u : 0u) << "word " << i;
    EXPECT_EQ(memory[40], 0xFF) << "the data area is left as it was";

    rb.Destroy();
    ExpectIdle(rb);
    // Destroy clears both records inside the caller's block, so that memory must still be alive
    // when Destroy runs.
    std::memcpy(words, memory.data(), sizeof(words));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(words[i], 0u) << "word " << i;
}

TEST(CommandRingBuffer, InMemoryThreadedKeepsCallerMemory)
{
    std::vector<uint8_t> memory(200);
    CommandRingBuffer rb;
    ASSERT_TRUE(rb.CreateInMemory(CommandRingBuffer::kModeThreaded, 200, memory.data()));
    EXPECT_NE(rb.GetMutex(), nullptr);
    // Ownership depends on how the stream was created, not on its mode: a threaded stream made by
    // Create allocates its buffer, while this one only borrows it.
    EXPECT_FALSE(rb.OwnsBuffer());
    rb.Destroy(); // must not free the caller's memory (the sanitizer would catch it)
    ExpectIdle(rb);
}

TEST(CommandRingBuffer, InMemoryBelowRecordSizeIsRefused)
{
    struct Case
    {
        uint32_t size;
        bool withMemory;
    };
    // 39 is one byte short of the two records, and the last case has enough bytes but a null
    // pointer. Both kinds of refusal log the same message with the requested size.
    const Case cases[] = {{39, true}, {0, true}, {100, false}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> memory(64, 0xEE);
        CommandRingBuffer rb;
        // The capture must be in place before the call, since the refusal is logged during it.
        ScopedLogCapture log;
        EXPECT_FALSE(rb.CreateInMemory(CommandRingBuffer::kModeInMemory, c.size,
                                       c.withMemory ? memory.data() : nullptr));
        ExpectIdle(rb);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_NE(log.All().find("CommandRingBuffer: " + std::to_string(c.size) +
                                 " bytes of memory cannot hold the stream's 40-byte position records\n"),
                  std::string::npos)
            << log.All();
        EXPECT_EQ(memory[0], 0xEE) << "nothing written";
    }
    // Exactly 40 bytes is the smallest accepted size: the records fit and the data area is empty.
    std::vector<uint8_t> exact(40);
    CommandRingBuffer rb;
    EXPECT_TRUE(rb.CreateInMemory(CommandRingBuffer::kModeInMemory, 40, exact.data()));
    EXPECT_EQ(rb.GetBufferSize(), 0u);
    EXPECT_EQ(rb.GetWriter()->available, 0u);
}

TEST(CommandRingBuffer, InitFixedOverCallerMemory)
{
    std::vector<uint8_t> memory(512);
    CommandRingBuffer rb;
    rb.InitFixed(memory.data(), 512);
    EXPECT_EQ(rb.GetMode(), CommandRingBuffer::kModeFixed);
    // No records are placed in the caller's memory here, so data starts at its first byte and all
    // 512 bytes are usable, unlike CreateInMemory, which gives up 40.
    EXPECT_EQ(rb.GetBuffer(), memory.data());
    EXPECT_EQ(rb.GetWriter()->available, 512u);
    EXPECT_EQ(rb.GetReader()->available, 512u) << "a replay reads the whole content without waiting";
    EXPECT_EQ(rb.GetMutex(), nullptr);
    rb.Destroy();
    ExpectIdle(rb);
}

TEST(CommandRingBuffer, DestroyTwiceAndRecreate)
{
    CommandRingBuffer rb;
    // Destroying a stream that was never created must be harmless.
    rb.Destroy();
    ExpectIdle(rb);
    rb.Create(CommandRingBuffer::kModeThreaded, 256);
    rb.Create(CommandRingBuffer::kModeGrowable, 128); // the first buffer and semaphores are released
    // Growable mode has no mutex, so a non-null pointer here would be left over from the threaded
    // stream that the second Create replaced.
    EXPECT_EQ(rb.GetMutex(), nullptr);
    EXPECT_EQ(rb.GetBufferSize(), 128u);
    rb.Destroy();
    rb.Destroy();
    ExpectIdle(rb);
}
