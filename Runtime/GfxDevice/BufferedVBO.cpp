/*
 * Packs a mesh's vertex streams into one aligned CPU block and answers where each channel lies in
 * it. BufferStreams does the layout and the copying for both public entry points; the lookups and
 * MapVertexStream then read the stream table it leaves. Pointers handed out hold until
 * UnbufferData or until a BufferStreams call that changes the block size.
 */
#include "Runtime/GfxDevice/BufferedVBO.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"

BufferedVBO::~BufferedVBO()
{
    UnbufferData();
}

void BufferedVBO::BufferAllStreams(const VertexBufferData& data)
{
    BufferStreams(data, false);
}

void BufferedVBO::BufferMappableStreams(const VertexBufferData& data)
{
    BufferStreams(data, true);
}

// Lays the streams out first, then allocates, then copies. For 3 vertices of stride 12 a stream's
// 36 bytes are rounded up to 48, so the next stream starts at 48; a block holding this stream
// alone takes 64 bytes with the 16 spare ones.
void BufferedVBO::BufferStreams(const VertexBufferData& data, bool mappableOnly)
{
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    uint64_t length = 0;
    bool buffered[kMaxVertexStreams] = {};
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = data.streams[s];
        if (source.channelMask != 0 && (!mappableOnly || m_StreamModes[s] != 0))
        {
            m_BufferedStreams[s] = source;
            m_BufferedStreams[s].offset = uint32_t(length);
            length += (uint64_t(data.vertexCount) * source.stride + 15u) & ~uint64_t(15u);
            buffered[s] = true;
        }
        else
            m_BufferedStreams[s] = StreamInfo();
    }
    // Vertex data is 16-bit indexed: a block past 4 GB cannot come from a valid mesh.
    if (length > UINT32_MAX - 16u)
    {
        // Offsets narrowed to 32 bits in the loop above may have wrapped by now, so the whole
        // layout is cleared along with the block.
        UnbufferData();
        m_UsedSize = 0;
        m_VertexCount = 0;
        for (StreamInfo& stream : m_BufferedStreams)
            stream = StreamInfo();
        return;
    }
    // A block of the same size is reused. Without a block m_BlockSize is 0, which never equals
    // length + 16, so one is allocated even for zero streams.
    if (length + 16u != m_BlockSize)
    {
        UnbufferData();
        m_BlockSize = length + 16u;
        m_Block = static_cast<uint8_t*>(KAVRA_MALLOC_ALIGNED(kMemVertexData, size_t(m_BlockSize), 32));
    }
    m_UsedSize = uint32_t(length);
    m_VertexCount = data.vertexCount;
    // Null data still leaves a block laid out, its contents not written by this call.
    if (data.data == nullptr)
        return;
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        if (!buffered[s])
            continue;
        const uint64_t bytes = uint64_t(data.vertexCount) * data.streams[s].stride;
        const uint64_t from = data.streams[s].offset;
        // Streams the caller's block does not hold in full are left as they were, never read past it.
        if (from + bytes > data.dataSize)
            continue;
        std::memcpy(m_Block + m_BufferedStreams[s].offset, data.data + from, size_t(bytes));
    }
}

void BufferedVBO::UnbufferData()
{
    if (m_Block != nullptr)
        KAVRA_FREE(kMemVertexData, m_Block);
    m_Block = nullptr;
    m_BlockSize = 0;
}

uint8_t* BufferedVBO::GetChannelDataAndStride(unsigned channel, uint32_t& outStride) const
{
    const ChannelInfo& info = m_Channels[channel];
    if (info.dimension == 0 || m_Block == nullptr)
    {
        outStride = 0;
        return nullptr;
    }
    // The mask keeps the index within the four stream entries.
    const StreamInfo& stream = m_BufferedStreams[info.stream & 3u];
    outStride = stream.stride;
    return m_Block + stream.offset + info.offset;
}

void BufferedVBO::GetChannelDataAndStrides(uint8_t* outPointers[kVertexChannelCount],
                                           uint32_t outStrides[kVertexChannelCount]) const
{
    for (unsigned c = 0; c < kVertexChannelCount; ++c)
        outPointers[c] = GetChannelDataAndStride(c, outStrides[c]);
}

// Works without a block too, since it adds up offsets alone.
void BufferedVBO::GetChannelOffsetsAndStrides(uintptr_t outOffsets[kVertexChannelCount],
                                              uint32_t outStrides[kVertexChannelCount]) const
{
    for (unsigned c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        const StreamInfo& stream = m_BufferedStreams[info.stream & 3u];
        outOffsets[c] = uintptr_t(stream.offset) + info.offset;
        outStrides[c] = stream.stride;
    }
}

bool BufferedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == 0 || m_Block == nullptr)
        return false;
    const StreamInfo& info = m_BufferedStreams[stream];
    outData.buffer = m_Block + info.offset;
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = m_VertexCount;
    m_StreamMapped[stream] = 1;
    return true;
}

// An index out of range is ignored.
void BufferedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream < kMaxVertexStreams)
        m_StreamMapped[stream] = 0;
}
