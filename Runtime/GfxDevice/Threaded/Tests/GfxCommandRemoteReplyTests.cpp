/*
 * Runs the block protocol by which one side of a ring asks for data of unknown length and the
 * other fills it in. The asker writes a command code and reserves blocks in the ring, each a
 * 4-byte count followed by 0x4000 data bytes; the answerer writes into the claimed block and then
 * stores the count. A positive count below the block size is the last one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

// The asking side (a client in remote mode) and the answering side on two threads over one ring.

namespace
{
std::vector<uint8_t> Answer(uint32_t length)
{
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i * 29 + 5);
    return bytes;
}
} // namespace

TEST(GfxCommandRemoteReply, AnswersOfAnyLengthArriveWhole)
{
    const uint32_t lengths[] = {0, 100, 0x4000, 0x4000 + 5, 3 * 0x4000, 40000};
    // 16452 bytes hold one block of 0x4004 and little more, while 131072 hold seven; each ring is
    // kept for all the lengths, so bytes left over from one exchange would upset the next.
    for (uint32_t ringSize : {0x4004u * 1 + 64u, 1u << 17})
    {
        CommandRingBuffer ring;
        ring.Create(CommandRingBuffer::kModeThreaded, ringSize);
        for (uint32_t length : lengths)
        {
            const std::vector<uint8_t> answer = Answer(length);
            std::vector<uint8_t> reply;
            std::thread other(
                [&]
                {
                    EXPECT_EQ(ReadGfxCommandCode(ring), kGfxCmdReadRemoteCapabilities);
                    EXPECT_TRUE(AnswerGfxRemoteReplyBlocks(ring, answer.data(), length));
                });
            WriteGfxCommandCode(ring, kGfxCmdReadRemoteCapabilities);
            EXPECT_TRUE(ReadGfxRemoteReplyBlocks(ring, reply, nullptr, nullptr));
            other.join();
            EXPECT_EQ(reply, answer) << length << " bytes through a " << ringSize << "-byte ring";
        }
    }
}

TEST(GfxCommandRemoteReply, CountsOutsideTheBlockAppendNothing)
{
    // A count above the block asks for another block; 0 or below ends the exchange.
    CommandRingBuffer ring;
    ring.Create(CommandRingBuffer::kModeThreaded, 1 << 17);
    std::vector<uint8_t> reply;
    std::thread other(
        [&]
        {
            ring.ReadValue<int32_t>(); // the block length
            const int32_t counts[] = {0x5000, 7, 0x4000, -3};
            for (int i = 0; i < 4; ++i)
            {
                uint8_t* block = const_cast<uint8_t*>(ring.ClaimRead(0x4004, 4));
                std::memset(block + 4, 0xA0 + i, 0x4000);
                ring.ReleaseReadData();
                // Stored after the fill, so an asker that sees the count finds the bytes in place.
                std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(block)).store(counts[i]);
                if (i == 1)
                    break; // 7 < 0x4000 ends it
            }
        });
    EXPECT_TRUE(ReadGfxRemoteReplyBlocks(ring, reply, nullptr, nullptr));
    other.join();
    // Only the second block counts: 0x5000 exceeds 0x4000, so none of the 0xA0 bytes is taken,
    // then 7 bytes of 0xA1 are.
    EXPECT_EQ(reply, std::vector<uint8_t>(7, 0xA1));
}
