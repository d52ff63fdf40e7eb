#pragma once

// Per-draw shader constants of the Metal device: one block per draw, sub-allocated from a ring of four
// 512 KiB buffers. A block holds one sub-block per program stage (1 vertex, 2 fragment; stages 0..5 exist),
// its size rounded up to 64 bytes; blocks follow each other in the current buffer. Every frame starts in
// the next buffer of the ring, and a buffer whose last frame the GPU has not completed is replaced, never
// written again.
//
// Used on the encoding thread, except FrameCompleted, which the command buffer's completion (another
// thread) calls: the completed index is published with release and read with acquire.

#include <atomic>
#include <cstdint>

#include "Platform/MetalShim/MetalShim.h"

class MetalConstantBufferRing
{
public:
    static constexpr int32_t kBufferBytes = 0x80000;
    static constexpr int kBufferCount = 4;
    static constexpr int kStageCount = 6;

    MetalConstantBufferRing() { Release(); }
    MetalConstantBufferRing(const MetalConstantBufferRing&) = delete;
    MetalConstantBufferRing& operator=(const MetalConstantBufferRing&) = delete;

    // The device buffers are made on (null: none are made; contents stay null).
    void SetDevice(const MetalDevice& device) { m_Device = device; }

    // Frame start: the next buffer of the ring, an empty layout at its start.
    void BeginFrame(int32_t frameIndex);
    // Any thread: the GPU finished frameIndex (never moves backwards).
    void FrameCompleted(int32_t frameIndex);
    int32_t GetCompletedFrame() const { return m_CompletedFrame.load(std::memory_order_acquire); }

    // Layout of a new block: EndBlock, Reserve per stage, FinishLayout. False (nothing reserved, an error
    // logged) when the block would no longer fit in one buffer.
    bool Reserve(int stage, int32_t bytes);
    // Rounds the block to 64 bytes and moves to the next buffer when it does not fit behind the last one.
    void FinishLayout();
    void EndBlock();
    // Starts the next block as a copy of the current one (layout and values); the current block stays as
    // the GPU will read it.
    void CopyBlockForward();
    // Stage 1: vertex buffer index 0; any other stage: fragment buffer index 0.
    void Bind(int stage, MetalRenderCommandEncoder& encoder) const;
    void Release();

    // Where a stage's constants of the current block are written; null without a buffer or for a stage
    // outside 0..5.
    uint8_t* GetStageData(int stage) const;
    int32_t GetBlockOffset() const { return m_BlockOffset; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetStageOffset(int stage) const { return stage >= 0 && stage < kStageCount ? m_StageOffsets[stage] : 0; }
    int GetCurrentIndex() const { return m_Current; }
    const MetalBuffer& GetCurrentBuffer() const { return m_Buffers[m_Current]; }
    const MetalBuffer& GetBuffer(int index) const { return m_Buffers[index & (kBufferCount - 1)]; }
    // Bytes CopyBlockForward has copied since the ring was made (benchmarks report it per draw).
    uint64_t GetCopiedBytes() const { return m_CopiedBytes; }

private:
    void NextBuffer();

    MetalDevice m_Device;
    int32_t m_BlockOffset = 0;
    int32_t m_StageOffsets[kStageCount] = {};
    int32_t m_BlockSize = 0;
    MetalBuffer m_Buffers[kBufferCount];
    uint8_t* m_Contents = nullptr;
    int32_t m_Current = 0;
    int32_t m_Frame = 0;
    std::atomic<int32_t> m_CompletedFrame{0};
    int32_t m_LastUsed[kBufferCount] = {};
    uint64_t m_CopiedBytes = 0;
};
