#pragma once

// A VBO that keeps a CPU copy of a mesh's vertex streams: the base of the ES 2.0 buffer (which uploads
// the copy or draws straight from it) and of the threaded device's front buffer (which ships the copy to
// the worker when a mapped stream is released). The selected streams lie in one block, each starting on
// a 16-byte boundary; the block has 16 spare bytes at its end and lives under the VertexData label.

#include <cstdint>

#include "Runtime/GfxDevice/VBO.h"

class BufferedVBO : public VBO
{
public:
    explicit BufferedVBO(GfxDevice* device = nullptr) : VBO(device) {}
    ~BufferedVBO() override;

    // Copies every stream with channels (any access mode) into the block.
    void BufferAllStreams(const VertexBufferData& data);
    // Copies only the streams whose access mode is not 0 (the ones that can be mapped).
    void BufferMappableStreams(const VertexBufferData& data);
    // Frees the block (nothing when there is none).
    void UnbufferData();

    // The block, null when there is none.
    uint8_t* GetBlock() const { return m_Block; }
    // Block + the stream's offset in the block. [Limit: stream < 4]
    uint8_t* GetStreamData(unsigned stream) const { return m_Block + m_BufferedStreams[stream].offset; }
    // Null and stride 0 for an absent channel (dimension 0).
    uint8_t* GetChannelDataAndStride(unsigned channel, uint32_t& outStride) const;
    void GetChannelDataAndStrides(uint8_t* outPointers[kVertexChannelCount],
                                  uint32_t outStrides[kVertexChannelCount]) const;
    // Byte offsets from the block's start (for drawing from a device buffer that holds the block); absent
    // channels are not told apart.
    void GetChannelOffsetsAndStrides(uintptr_t outOffsets[kVertexChannelCount],
                                     uint32_t outStrides[kVertexChannelCount]) const;

    const ChannelInfo& GetChannel(unsigned channel) const { return m_Channels[channel]; }
    const StreamInfo& GetBufferedStream(unsigned stream) const { return m_BufferedStreams[stream]; }
    // Bytes of the block in use (without the 16 spare ones).
    uint32_t GetUsedSize() const { return m_UsedSize; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    // The allocated size, 0 without a block.
    uint64_t GetBlockSize() const { return m_BlockSize; }

    // False when the stream's access mode is 0 or there is no block (the output is left as it was);
    // otherwise the stream's place in the block, and the stream is marked mapped.
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    void UnloadSourceVertices() override { UnbufferData(); }
    // The block size (its low 32 bits).
    virtual uint32_t GetMemorySize() const { return uint32_t(m_BlockSize); }

protected:
    void BufferStreams(const VertexBufferData& data, bool mappableOnly);

    ChannelInfo m_Channels[kVertexChannelCount] = {};
    StreamInfo m_BufferedStreams[kMaxVertexStreams] = {};
    uint8_t* m_Block = nullptr;
    uint32_t m_UsedSize = 0;
    uint32_t m_VertexCount = 0;
    uint64_t m_BlockSize = 0;
};
