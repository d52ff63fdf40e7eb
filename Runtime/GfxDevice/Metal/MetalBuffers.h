#pragma once

// Vertex and index storage of the Metal device. Mesh geometry lives in MetalVBO objects; generated
// geometry (immediate mode, GUI, particles) streams through the device's one DynamicMetalVBO. Memory the
// CPU writes every frame comes from frame rings of three chunks (chunk f mod 3 for frame f): a chunk is
// written from its start again only when the GPU has completed the frame that last used it, otherwise it
// gets a fresh buffer. A process-wide ring of the same kind holds index data made per draw (quads turned
// into triangles, caller-supplied index lists).

#include <cstdint>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/GfxDevice/VBO.h"

class GfxDeviceMetal;
class VertexChannelBindings;

struct MetalRingChunk
{
    MetalBuffer buffer;
    uint64_t capacity = 0; // 0 forces a new buffer at the next reservation
    uint64_t used = 0;     // bytes handed out in the current frame
    int32_t frame = -1;    // frame that last selected the chunk
};

struct MetalFrameRing
{
    MetalRingChunk chunks[3];
    MetalRingChunk* current = &chunks[0];
};

// Buffer utilities.
MetalBuffer NewMetalBuffer(const void* data, uint64_t length);
void* MetalBufferContents(const MetalBuffer& buffer, uint64_t offset);
// Keeps the buffer (data copied in) when its length matches and forceNew is clear; else a new buffer.
MetalBuffer UpdateMetalBuffer(const MetalBuffer& buffer, bool forceNew, const void* data, uint64_t length,
                              uint64_t* outLength);
// Room for size more bytes (rounded up to 64) behind the chunk's used bytes; a new buffer when it lacks it.
void EnsureRingChunkCapacity(MetalRingChunk& chunk, uint64_t size);
// Frame start of a ring: the frame's chunk, emptied; marked for a new buffer while the GPU may still read it.
void SelectRingChunk(MetalFrameRing& ring, int frameIndex);

// The shared index ring.
void SelectSharedIndexChunk(int frameIndex);
// Write pointer for count 16-bit indices (128000 bytes are reserved above 64000 indices: callers split
// larger draws); outBytes the bytes reserved. The caller advances the chunk's used bytes.
uint16_t* AllocateSharedIndices(uint32_t count, uint32_t& outBytes);
MetalRingChunk& GetSharedIndexChunk();
void ReleaseSharedIndexRing();

enum
{
    kMetalMaxSharedIndices = 64000,
    kMetalQuadIndexBufferBytes = 196560,
    kMetalQuadIndexBufferQuads = 16380
};

class MetalVBO : public VBO
{
public:
    explicit MetalVBO(GfxDeviceMetal& device);
    ~MetalVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t vertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return false; }
    int32_t GetRuntimeMemorySize() const override;

    int GetCurrentSet() const { return m_CurrentSet; }
    int GetCopySetCount() const { return m_CopySets; }
    const MetalBuffer& GetVertexBuffer(int set, int stream) const { return m_VertexBuffers[set][stream]; }
    const MetalBuffer& GetIndexBuffer() const { return m_IndexBuffer; }
    uint32_t GetStrideMask() const { return m_StrideMask; }

private:
    bool BindForDraw(const VertexChannelBindings& bindings);
    bool HasDynamicStreamWithChannels() const;
    void AdvanceCopySet();
    void SubmitShared(int topology, uint32_t indexBytes, uint64_t offset);

    GfxDeviceMetal& m_Device;
    MetalBuffer m_VertexBuffers[3][kMaxVertexStreams];
    MetalBuffer m_IndexBuffer;
    ChannelInfo m_Channels[kVertexChannelCount] = {};
    uint64_t m_IndexBytes = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_StrideMask = 0;
    int m_CurrentSet = 0;
    int m_CopySets = 1;
    // Frame that last drew from each copy set, and whether the current set was drawn since it was chosen:
    // a map after a draw moves every stream on to the next set together.
    int32_t m_SetFrames[3] = {-1, -1, -1};
    bool m_CurrentSetDrawn = false;
};

class DynamicMetalVBO : public DynamicVBO
{
public:
    DynamicMetalVBO(GfxDeviceMetal& device, uint32_t vertexChunkBytes, uint32_t indexChunkBytes);
    ~DynamicMetalVBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(uint32_t shaderChannelMask) override;

    void BeginFrame(int frameIndex);
    // topology: 0 triangles, 1 strip, 2 quads, 3 lines; vertices are ImmediateVertexMetal records.
    void DrawImmediate(int topology, int texCoordCount, const VertexChannelBindings& bindings, uint32_t count,
                       const void* vertices);
    void BuildQuadIndexBuffer();

    const MetalFrameRing& GetVertexRing() const { return m_VertexRing; }
    const MetalFrameRing& GetIndexRing() const { return m_IndexRing; }
    const MetalBuffer& GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

private:
    GfxDeviceMetal& m_Device;
    MetalFrameRing m_VertexRing;
    MetalFrameRing m_IndexRing;
    uint32_t m_VertexOffset = 0;
    uint32_t m_IndexOffset = 0;
    MetalBuffer m_QuadIndexBuffer;
};
