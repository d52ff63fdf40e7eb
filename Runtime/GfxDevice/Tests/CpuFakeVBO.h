/*
 * Stands in for a real vertex buffer: updates copy the caller's vertices and indices into vectors,
 * draws are appended to a list in call order, and mapping hands out the stored bytes directly. The
 * public members let a test inspect what arrived or make mapping fail. Stream layout and mapped
 * flags live in the base class's arrays, which an update and the mapping calls keep current.
 */
#pragma once

// A VBO that keeps its streams and indices in CPU memory and records its draws, for the device tests.

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/VBO.h"

class CpuFakeVBO : public VBO
{
public:
    struct Draw
    {
        bool custom = false;
        std::vector<uint16_t> indices; // the caller's indices of a custom draw
        uint32_t firstIndexByte = 0;
        uint32_t indexCount = 0;
        int topology = -1;
        uint32_t first = 0;
        uint32_t end = 0;
        uint32_t vertexCount = 0;
    };

    std::vector<uint8_t> streamBytes[kMaxVertexStreams];
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    std::vector<Draw> draws;
    // Clearing this makes MapVertexStream fail for every stream, so a test can take the caller's
    // failure path.
    bool mappable = true;

    void UpdateVertexData(const VertexBufferData& data) override
    {
        vertexCount = data.vertexCount;
        for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        {
            m_Streams[s] = data.streams[s];
            // A stream without channels takes no bytes, whatever its stride says.
            const size_t size = data.streams[s].channelMask != 0 ? size_t(data.vertexCount) * data.streams[s].stride : 0;
            streamBytes[s].assign(size, 0);
            // Null data leaves the streams at full size and zeroed. Otherwise the caller's block
            // must hold size bytes from the stream's offset on.
            if (data.data != nullptr && size != 0)
                std::memcpy(streamBytes[s].data(), data.data + data.streams[s].offset, size);
        }
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        // Null indices give an empty range and clear the list, without adding count to a null
        // pointer.
        indices.assign(data.indices, data.indices == nullptr ? data.indices : data.indices + data.count);
    }
    void DrawVBO(const VertexChannelBindings&, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t count) override
    {
        Draw d;
        d.firstIndexByte = firstIndexByte;
        d.indexCount = indexCount;
        d.topology = topology;
        d.first = firstVertex;
        d.vertexCount = count;
        draws.push_back(d);
    }
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t* idx, uint32_t indexCount, int topology,
                           uint32_t begin, uint32_t end, uint32_t count) override
    {
        Draw d;
        d.custom = true;
        // Copied, so the record stays valid after the caller reuses its index array.
        d.indices.assign(idx, idx + indexCount);
        d.indexCount = indexCount;
        d.topology = topology;
        d.first = begin;
        d.end = end;
        d.vertexCount = count;
        draws.push_back(d);
    }
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override
    {
        // A refused mapping leaves out and the mapped flag as they were.
        if (!mappable || stream >= kMaxVertexStreams || m_Streams[stream].channelMask == 0)
            return false;
        // This points into the vector itself, so writes land in streamBytes at once; a later
        // UpdateVertexData may move the storage.
        out.buffer = streamBytes[stream].data();
        out.channelMask = m_Streams[stream].channelMask;
        out.stride = m_Streams[stream].stride;
        out.vertexCount = vertexCount;
        m_StreamMapped[stream] = 1;
        return true;
    }
    void UnmapVertexStream(unsigned stream) override
    {
        if (stream < kMaxVertexStreams)
            m_StreamMapped[stream] = 0;
    }
    bool IsVertexBufferLost() const override { return false; }
    int32_t GetRuntimeMemorySize() const override
    {
        size_t n = indices.size() * 2;
        for (const std::vector<uint8_t>& s : streamBytes)
            n += s.size();
        return int32_t(n);
    }
};
