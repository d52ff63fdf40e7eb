/*
 * Moves command data and remote replies through the ring buffer. Data blocks go inline, padded to
 * four bytes, or as bulk data, and writer and reader each work out which from the same length,
 * buffer size and recording flag. Remote replies run backwards: the asker claims blocks in its own
 * write stream, the answering side fills them in place, and an atomic word at the head of each
 * block passes it back. The command look-up is a plain table access.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "Runtime/Foundation/Log/LogAssert.h"

const GfxCommandDesc* GetGfxCommandDesc(int32_t code)
{
    if (code < kGfxCmdFirst || code > kGfxCmdLast)
        return nullptr;
    // Relies on the table holding its entries in code order, starting at kGfxCmdFirst with no
    // gaps.
    return &kGfxCommandTable[code - kGfxCmdFirst];
}

bool WriteGfxCommandData(CommandRingBuffer& queue, const void* data, uint32_t length, bool recording)
{
    // The reader must be given the same `length` and `recording`, or the two sides choose
    // different layouts and the stream loses step.
    if (GfxCommandDataUsesBulk(length, queue.GetBufferSize(), recording))
        return queue.WriteBulkData(data, length, kGfxBulkAlignment, kGfxBulkChunkSize);
    if (data == nullptr && length > 0)
    {
        ErrorFormat("GfxDevice: a %u-byte data block has no data", length);
        return false;
    }
    queue.SubmitWriteData();
    // Rounds up to a multiple of four: 5 bytes claim 8, and the last 3 are zeroed below so that no
    // old ring contents enter the stream.
    const uint32_t padded = (length + 3u) & ~3u;
    uint8_t* dst = queue.ClaimWrite(padded, 4);
    if (dst == nullptr)
        return false;
    // An empty block may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (length > 0)
        std::memcpy(dst, data, length);
    std::memset(dst + length, 0, padded - length);
    queue.SubmitWriteData();
    return true;
}

// Bulk data is copied into `scratch`, which must hold `length` bytes. Inline data is returned as a
// pointer into the ring with `scratch` unused, so it has to be consumed before that read is
// released. Null means the read failed.
const uint8_t* ReadGfxCommandData(CommandRingBuffer& queue, uint32_t length, bool recording, uint8_t* scratch)
{
    if (GfxCommandDataUsesBulk(length, queue.GetBufferSize(), recording))
        return queue.ReadBulkData(scratch, length, kGfxBulkAlignment, kGfxBulkChunkSize) ? scratch : nullptr;
    return queue.ClaimRead((length + 3u) & ~3u, 4);
}

namespace
{
// Four bytes for the word plus the block, rounded up to four: a block size of 10 would give 17 &
// ~3 = 16, enough for 4 + 10.
const uint32_t kRemoteBlockBytes = (uint32_t(kGfxRemoteReplyBlockSize) + 7u) & ~3u; // the word and the answer

// The word of a block is written by one side and watched by the other.
std::atomic_ref<int32_t> BlockWord(const uint8_t* block)
{
    // atomic_ref needs an aligned int, which the 4-byte alignment of both claims provides.
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(const_cast<uint8_t*>(block)));
}
} // namespace

bool ReadGfxRemoteReplyBlocks(CommandRingBuffer& queue, std::vector<uint8_t>& reply, void (*waitStep)(void*),
                              void* userData)
{
    if (!queue.WriteValue<int32_t>(kGfxRemoteReplyBlockSize))
        return false;
    for (;;)
    {
        uint8_t* block = queue.ClaimWrite(kRemoteBlockBytes, 4);
        if (block == nullptr)
            return false;
        // Must be stored before the submit. Otherwise the asker could take leftover ring bytes for
        // a count, or overwrite an answer already given.
        BlockWord(block).store(kGfxRemoteReplyPending);
        queue.SubmitWriteData();
        int32_t count;
        // Waits without a time limit; `waitStep` lets the caller do work between checks.
        while ((count = BlockWord(block).load()) == kGfxRemoteReplyPending)
        {
            if (waitStep != nullptr)
                waitStep(userData);
            else
                std::this_thread::yield();
        }
        // The bytes are copied out before the next claim, as later writes may reuse this part of
        // the ring.
        if (count > 0 && count <= kGfxRemoteReplyBlockSize)
            reply.insert(reply.end(), block + 4, block + 4 + count);
        // A short block ends the reply. One that fills exactly two blocks therefore needs a third
        // with count 0.
        if (count < kGfxRemoteReplyBlockSize)
            return true;
    }
}

bool AnswerGfxRemoteReplyBlocks(CommandRingBuffer& queue, const void* answer, uint32_t length)
{
    const int32_t limit = queue.ReadValue<int32_t>();
    // Both sides size their claims from the same constant, so a different block size could not be
    // followed.
    if (limit != kGfxRemoteReplyBlockSize)
    {
        ErrorFormat("GfxDevice: a remote reply asks for blocks of %d bytes", limit);
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(answer);
    for (uint32_t offset = 0;;)
    {
        const uint8_t* block = queue.ClaimRead(kRemoteBlockBytes, 4);
        if (block == nullptr)
            return false;
        // `count` never exceeds what is left, so `length - offset` cannot go below zero. At zero
        // the copy is skipped, and an empty answer may be null.
        const uint32_t count = std::min<uint32_t>(length - offset, uint32_t(kGfxRemoteReplyBlockSize));
        if (count > 0)
            std::memcpy(const_cast<uint8_t*>(block) + 4, bytes + offset, count);
        offset += count;
        // Release the block before the asker may claim the next one.
        queue.ReleaseReadData();
        // Stored after the bytes are in place, because the asker reads them as soon as the word
        // stops being pending. From here on the block must not be touched.
        BlockWord(block).store(int32_t(count));
        if (count < uint32_t(kGfxRemoteReplyBlockSize))
            return true;
    }
}
