#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"

const GfxCommandDesc* GetGfxCommandDesc(int32_t code)
{
    if (code < kGfxCmdFirst || code > kGfxCmdLast)
        return nullptr;
    return &kGfxCommandTable[code - kGfxCmdFirst];
}

bool WriteGfxCommandData(CommandRingBuffer& queue, const void* data, uint32_t length, bool recording)
{
    if (GfxCommandDataUsesBulk(length, queue.GetBufferSize(), recording))
        return queue.WriteBulkData(data, length, kGfxBulkAlignment, kGfxBulkChunkSize);
    if (data == nullptr && length > 0)
    {
        ErrorFormat("GfxDevice: a %u-byte data block has no data", length);
        return false;
    }
    queue.SubmitWriteData();
    const uint32_t padded = (length + 3u) & ~3u;
    uint8_t* dst = queue.ClaimWrite(padded, 4);
    if (dst == nullptr)
        return false;
    if (length > 0)
        std::memcpy(dst, data, length);
    std::memset(dst + length, 0, padded - length);
    queue.SubmitWriteData();
    return true;
}

const uint8_t* ReadGfxCommandData(CommandRingBuffer& queue, uint32_t length, bool recording, uint8_t* scratch)
{
    if (GfxCommandDataUsesBulk(length, queue.GetBufferSize(), recording))
        return queue.ReadBulkData(scratch, length, kGfxBulkAlignment, kGfxBulkChunkSize) ? scratch : nullptr;
    return queue.ClaimRead((length + 3u) & ~3u, 4);
}
