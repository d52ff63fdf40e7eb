#pragma once

// The two buffer kinds of the ES 3.0 device, both on pooled DataBufferGLES30 storage. GLES3VBO holds one
// mesh: per stream a triple buffer (a stream the GPU may still read is never written; the next slot is
// taken instead) and a CPU copy, and a copy of the indices for quads and for rebuilding after a context
// loss. DynamicGLES3VBO is the device's streaming buffer: a chunk of 1024 bytes or more lives in a mapped
// pooled buffer, a smaller one in CPU memory drawn as client arrays. GL context thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/VBO.h"

class DataBufferGLES30;
class GfxDeviceGLES30;
struct VertexAttributeLayoutGLES30;

// Streaming buffers may be written through mappings (the capability's streaming-map flag, not switched
// off).
bool IsBufferMappingAllowedGLES30();

class GLES3VBO : public VBO
{
public:
    explicit GLES3VBO(GfxDeviceGLES30* device);
    ~GLES3VBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    // A range past the stored indices is refused with an error and no GL call.
    void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 int topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t vertexCount) override;
    void Recreate() override;
    // False for a stream that holds no vertex data.
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return false; }
    bool IsUsingSourceVertices() const override { return false; }
    bool IsUsingSourceIndices() const override { return true; }
    int32_t GetRuntimeMemorySize() const override;
    virtual void ReleaseBuffers();

    // Stream 0's buffer as transform-feedback output (0 without vertex data).
    GLuint GetStreamOutputBuffer();

    // For tests.
    DataBufferGLES30* GetStreamBuffer(unsigned stream, int slot) const { return m_Records[stream].buffers[slot]; }
    int GetCurrentSlot(unsigned stream) const { return m_Records[stream].current; }
    DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }
    uint32_t GetVertexCount() const { return m_VertexCount; }

    // The layout of a draw with these bindings (locations, texture-generation copies).
    void BuildVertexLayout(const VertexChannelBindings& channels, VertexAttributeLayoutGLES30& layout) const;

private:
    struct Stream
    {
        uint32_t channelMask = 0;
        uint32_t stride = 0;
        int current = 0;
        DataBufferGLES30* buffers[3] = {};
        uint8_t* copy = nullptr;
    };
    int StreamKind(unsigned stream) const;
    void DrawIndexed(DataBufferGLES30* indexBuffer, const VertexChannelBindings& channels, int topology,
                     uint32_t indexCount, uint32_t firstIndexByte, uint32_t vertexCount);

    GfxDeviceGLES30* m_Device;
    Stream m_Records[kMaxVertexStreams];
    ChannelInfo m_Channels[kVertexChannelCount];
    uint32_t m_VertexCount = 0;
    std::vector<uint16_t> m_Indices;
    DataBufferGLES30* m_IndexBuffer = nullptr;
};

class DynamicGLES3VBO : public DynamicVBO
{
public:
    explicit DynamicGLES3VBO(GfxDeviceGLES30* device);
    ~DynamicGLES3VBO() override;

    // Kinds 0 indexed triangles, 1 strip, 2 quads, 3 indexed strip, 4 indexed lines, 5 indexed points,
    // 6 indexed triangles. False for more than 65536 vertices.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, void** outIndices) override;
    // Counts above the chunk's maxima are clamped to them with an error.
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    // The chunk's channels feed their standard inputs (restricted to the mask when it is not 0).
    void DrawChunk(uint32_t shaderChannelMask) override;
    void Recreate() override;

    // For tests.
    DataBufferGLES30* GetChunkVertexBuffer() const { return m_VertexBuffer; }
    DataBufferGLES30* GetChunkIndexBuffer() const { return m_IndexBuffer; }
    DataBufferGLES30* GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

private:
    void DropChunk();
    DataBufferGLES30* QuadIndexBuffer(uint32_t vertices);

    GfxDeviceGLES30* m_Device;
    std::vector<uint8_t> m_CpuVertices;
    std::vector<uint16_t> m_CpuIndices;
    DataBufferGLES30* m_VertexBuffer = nullptr;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    bool m_VertexMapped = false;
    bool m_IndexMapped = false;
    int m_Kind = 0;
    uint32_t m_ChannelMask = 0;
    int32_t m_Stride = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    int32_t m_VertexCount = 0;
    int32_t m_IndexCount = 0;
    DataBufferGLES30* m_QuadIndexBuffer = nullptr;
};
