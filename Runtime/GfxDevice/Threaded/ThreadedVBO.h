#pragma once

// The threaded client's stand-ins for the real device's buffers. A ThreadedVBO stands for one real VBO
// kept in its cell (filled by the worker, or at once when the client was made without a worker thread):
// while the client serializes, each operation becomes a command for the worker; otherwise it goes to the
// real VBO. Mapping a stream while serializing lends the proxy's CPU copy of the stream, and unmapping it
// ships the copy to the worker. ThreadedDynamicVBO collects one streaming chunk on the main thread and
// ships it to the worker, which copies it into the real device's dynamic VBO and draws it there.
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/BufferedVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceClient;

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t vertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    // Refused (error, nothing sent) for a stream that is not mapped.
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    void SetDiscardSourceVertices(bool discard) override { m_DiscardSourceVertices = discard; }
    // Nothing when the value is the current one.
    void SetVertexStreamMode(unsigned stream, int mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    // The real VBO's answer; 0 while the worker has not made it.
    int32_t GetRuntimeMemorySize() const override;
    void MarkBuffersLost() override { m_VertexBufferLost = m_IndexBufferLost = true; }
    void UseAsStreamOutput() override;
    // The vertex data is lost when any stream is dynamic (mode 2).
    void MarkDynamicStreamsLost();
    // The client goes away before the proxy: the real VBO is deleted (by the worker when threaded) and the
    // proxy draws nothing from now on.
    void DetachFromClient();

    // The real VBO on the pass-through path (null while the worker has not made it).
    VBO* GetRealVBO() const { return Real(); }
    // The cell the worker keeps the real VBO in.
    void* GetCell() const { return m_Cell; }
    int32_t GetVertexDataSize() const { return m_VertexDataSize; }
    int32_t GetIndexDataSize() const { return m_IndexDataSize; }

private:
    bool Serializing() const;
    // The real VBO on the pass-through path: the one made directly, else the one in the cell.
    VBO* Real() const;

    GfxDeviceClient* m_Client = nullptr;
    void* m_Cell = nullptr;
    VBO* m_RealVBO = nullptr;
    int32_t m_VertexDataSize = 0;
    int32_t m_IndexDataSize = 0;
    bool m_DiscardSourceVertices = false;
    bool m_VertexBufferLost = false;
    bool m_IndexBufferLost = false;
};

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    // Lends the chunk's local arrays; nothing is sent. Always true.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode, void** outVertices,
                  void** outIndices) override;
    // Sends the chunk when there is something to draw (vertices, and indices when indices were asked for).
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    // Nothing unless the last released chunk was sent.
    void DrawChunk(uint32_t shaderChannelMask) override;

    bool IsReadyToDraw() const { return m_ReadyToDraw; }

private:
    GfxDeviceClient* m_Client = nullptr;
    DynamicArray<uint8_t> m_Vertices;
    DynamicArray<uint16_t> m_Indices;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    bool m_ReadyToDraw = false;
};
