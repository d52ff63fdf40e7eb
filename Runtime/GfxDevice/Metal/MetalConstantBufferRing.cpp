/*
 * Hands out per-draw constant blocks by moving an offset forward through the current buffer.
 * NextBuffer is the one place that picks or replaces a buffer; BeginFrame reaches it at a frame
 * start, FinishLayout and CopyBlockForward when a block does not fit in the space left. Stage
 * offsets are relative to the block, so GetStageData and Bind both add them to the block offset
 * and refer to the same bytes.
 */
#include "Runtime/GfxDevice/Metal/MetalConstantBufferRing.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
int32_t RoundUp64(int32_t bytes)
{
    return (bytes + 63) & ~63;
}
} // namespace

void MetalConstantBufferRing::BeginFrame(int32_t frameIndex)
{
    m_Frame = frameIndex;
    NextBuffer();
    m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
}

void MetalConstantBufferRing::FrameCompleted(int32_t frameIndex)
{
    // A failed exchange reloads seen, so the loop ends with this index stored or with an equal or
    // later one found there: with 7 stored, a late call for 5 changes nothing.
    int32_t seen = m_CompletedFrame.load(std::memory_order_relaxed);
    while (frameIndex > seen &&
           !m_CompletedFrame.compare_exchange_weak(seen, frameIndex, std::memory_order_release,
                                                   std::memory_order_relaxed))
    {
    }
}

void MetalConstantBufferRing::NextBuffer()
{
    m_Current = (m_Current + 1) % kBufferCount;
    MetalBuffer& buffer = m_Buffers[m_Current];
    // The difference of frame indices: wrapping arithmetic, so it stays right across the counter's wrap.
    const int32_t ahead = int32_t(uint32_t(m_LastUsed[m_Current]) - uint32_t(GetCompletedFrame()));
    // A buffer last used in frame 9 while 7 is the latest completed frame gives 2 and is replaced;
    // one last used in frame 7 gives 0 and is written again from its start.
    if (!buffer || ahead > 0)
    {
        buffer = m_Device.newBufferWithLength(uint64_t(kBufferBytes), kMetalResourceOptionsDefault);
        char label[32];
        std::snprintf(label, sizeof(label), "ConstBuffer_%i", m_Frame);
        buffer.setLabel(label);
    }
    m_LastUsed[m_Current] = m_Frame;
    m_Contents = static_cast<uint8_t*>(buffer.contents());
    m_BlockOffset = 0;
}

bool MetalConstantBufferRing::Reserve(int stage, int32_t bytes)
{
    // Comparing against the space left, instead of adding bytes to the block size first, keeps a
    // huge request from overflowing.
    if (stage < 0 || stage >= kStageCount || bytes < 0 || bytes > kBufferBytes - RoundUp64(m_BlockSize))
    {
        ErrorString(FormatString("Metal: a constant block of %i more bytes does not fit in one %i-byte buffer",
                                 int(bytes), int(kBufferBytes)));
        return false;
    }
    // With 128 bytes for stage 1 and then 40 for stage 2, the stages start at 0 and 128, and
    // FinishLayout rounds the 168 up to 192.
    m_StageOffsets[stage] = m_BlockSize;
    m_BlockSize += bytes;
    return true;
}

void MetalConstantBufferRing::FinishLayout()
{
    m_BlockSize = RoundUp64(m_BlockSize);
    if (m_BlockOffset + m_BlockSize > kBufferBytes)
        NextBuffer();
}

void MetalConstantBufferRing::EndBlock()
{
    m_BlockOffset += m_BlockSize;
    m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
}

void MetalConstantBufferRing::CopyBlockForward()
{
    const int32_t n = m_BlockSize;
    if (n < 1)
        return;
    // Taken before the offset moves and before NextBuffer can replace m_Contents; afterwards both
    // describe the new block.
    const uint8_t* source = m_Contents != nullptr ? m_Contents + m_BlockOffset : nullptr;
    m_BlockOffset += n;
    MetalBuffer kept;
    uint8_t* destination = nullptr;
    if (m_BlockOffset + n > kBufferBytes)
    {
        kept = m_Buffers[m_Current];
        NextBuffer();
        destination = m_Contents;
    }
    else
        destination = m_Contents != nullptr ? m_Contents + m_BlockOffset : nullptr;
    if (source != nullptr && destination != nullptr)
    {
        std::memcpy(destination, source, size_t(n));
        m_CopiedBytes += uint64_t(n);
    }
}

void MetalConstantBufferRing::Bind(int stage, MetalRenderCommandEncoder& encoder) const
{
    if (stage == 1)
        encoder.setVertexBuffer(m_Buffers[m_Current], uint64_t(m_BlockOffset + m_StageOffsets[1]), 0);
    else
        encoder.setFragmentBuffer(m_Buffers[m_Current], uint64_t(m_BlockOffset + m_StageOffsets[2]), 0);
}

void MetalConstantBufferRing::Release()
{
    for (int i = 0; i < kBufferCount; ++i)
    {
        m_Buffers[i] = MetalBuffer();
        m_LastUsed[i] = 0;
    }
    m_Current = 0;
    m_Contents = nullptr;
    m_BlockOffset = 0;
    m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
}

uint8_t* MetalConstantBufferRing::GetStageData(int stage) const
{
    if (m_Contents == nullptr || stage < 0 || stage >= kStageCount)
        return nullptr;
    return m_Contents + m_BlockOffset + m_StageOffsets[stage];
}
