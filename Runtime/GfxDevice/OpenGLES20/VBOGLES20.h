#pragma once

// The two buffer kinds of the ES 2.0 device. GLES2VBO holds one mesh: buffer objects, or for small
// dynamic meshes (and when client arrays are allowed) its CPU copy drawn as client arrays. DynamicGLES2VBO
// is the device's one streaming buffer for geometry made every frame (chunks: get, fill, release, draw),
// in client memory when client arrays are allowed, else in rings of buffer objects that are reused in
// turn. GL context thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/BufferedVBO.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

class GfxDeviceGLES20;

class GLES2VBO : public BufferedVBO
{
public:
    explicit GLES2VBO(GfxDeviceGLES20* device);
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    // A range past the uploaded indices is refused with an error and no GL call.
    void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 int topology, uint32_t firstVertex, uint32_t vertexCount) override;
    // A vertex range past the uploaded vertices is refused with an error and no GL call.
    void DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                           int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t vertexCount) override;
    void Recreate() override;
    // False for a stream that was never uploaded (or whose copy is gone without a buffer object).
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return m_UsesVertexBuffer && m_VertexBuffers[m_CurrentBuffer] == 0; }
    bool IsIndexBufferLost() const override { return m_UsesIndexBuffer && m_IndexBuffer == 0; }
    bool IsUsingSourceVertices() const override { return m_VertexBuffers[0] == 0; }
    bool IsUsingSourceIndices() const override { return m_IndexBuffer == 0; }
    int32_t GetRuntimeMemorySize() const override { return 0; }
    void MarkBuffersLost() override;
    // Deletes the buffer objects (unregistering them) and unbinds both targets.
    virtual void ReleaseBuffers();

    // For tests: the buffer names and where draws read from.
    GLuint GetVertexBufferName(int index) const { return m_VertexBuffers[index]; }
    GLuint GetIndexBufferName() const { return m_IndexBuffer; }
    bool UsesVertexBufferObject() const { return m_UsesVertexBuffer; }
    bool UsesIndexBufferObject() const { return m_UsesIndexBuffer; }
    int GetCurrentBufferIndex() const { return m_CurrentBuffer; }

private:
    void UploadVertices(bool recreate);
    void UploadIndices();
    bool DecideVertexBufferObject() const;
    bool DecideIndexBufferObject() const;
    void DrawBuffered(GLuint vertexBuffer, GLuint indexBuffer, const VertexChannelBindings& channels,
                      const void* indexPointer, uint32_t indexCount, int topology, uint32_t vertexCount);

    GfxDeviceGLES20* m_Device;
    // A copy of the mesh's indices: client-array draws and quad conversion read it.
    std::vector<uint16_t> m_Indices;
    GLuint m_VertexBuffers[3] = {};
    int m_CurrentBuffer = 0;
    GLuint m_IndexBuffer = 0;
    uint32_t m_IndexBufferSize = 0;
    GLenum m_VertexUsage = GL_STATIC_DRAW;
    GLenum m_IndexUsage = GL_STATIC_DRAW;
    bool m_UsesVertexBuffer = true;
    bool m_UsesIndexBuffer = true;
    bool m_MappedThroughMapBuffer = false;
    // Vertex data was given since construction (or the last loss).
    bool m_HasVertexData = false;
    uint32_t m_DataSize = 0;
};

// A ring of same-target buffer objects written in turn, with CPU staging memory.
class BufferRingGLES2
{
public:
    BufferRingGLES2(GLenum target, uint32_t size, int count, bool mapped);
    ~BufferRingGLES2();
    BufferRingGLES2(const BufferRingGLES2&) = delete;
    BufferRingGLES2& operator=(const BufferRingGLES2&) = delete;

    // Memory to write size bytes into; null when a mapping failed.
    void* BeginWrite(uint32_t size);
    // Uploads size bytes (0: the size given to BeginWrite) into the next buffer.
    void EndWrite(uint32_t size);
    // The buffer written last (0 before the first write).
    GLuint GetLastWritten() const { return m_LastWritten >= 0 ? m_Buffers[size_t(m_LastWritten)] : 0; }
    uint32_t GetNextAllocatedSize() const { return m_Sizes[size_t(m_Next)]; }
    // After a context loss: new buffers with storage.
    void Recreate();
    size_t GetBufferCount() const { return m_Buffers.size(); }

private:
    void CreateBuffers();

    GLenum m_Target;
    std::vector<GLuint> m_Buffers;
    std::vector<uint32_t> m_Sizes;
    bool m_Mapped;
    int m_Next = 0;
    int m_LastWritten = -1;
    std::vector<uint8_t> m_Staging;
    uint32_t m_RequestedSize = 0;
    uint32_t m_InitialSize;
};

class DynamicGLES2VBO : public DynamicVBO
{
public:
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    // renderMode: 0 indexed triangles, 1 triangle strip, 2 quads, 3 indexed strip, 4 lines, 5 points; 6
    // (indexed triangles made from quads) is drawn as 0.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    // The chunk's channels feed their standard shader inputs; channels the mask asks for and the chunk
    // lacks are left out.
    void DrawChunk(uint32_t shaderChannelMask) override;
    void Recreate() override;

    // The device's own streaming writes (immediate mode, quad conversion): client memory when client arrays
    // are allowed and no buffer is forced, else a ring buffer. Commit answers the buffer name (0 for client
    // memory).
    void* BeginDynamicWrite(GLenum target, uint32_t size, bool forceBuffer);
    GLuint CommitDynamicWrite(uint32_t size, bool forceBuffer);

    bool UsesClientMemory() const { return m_ClientVertices.capacity() != 0 || m_RingVertexA == nullptr; }
    // GL buffer objects this buffer has made so far (rings and the quad index buffer).
    int GetCreatedBufferCount() const { return m_CreatedBuffers; }

private:
    BufferRingGLES2* ChooseRing(BufferRingGLES2* a, BufferRingGLES2* b, uint32_t size) const;
    GLuint GetQuadIndexBuffer();

    uint32_t m_ChannelMask = 0;
    int m_RenderMode = 0;
    uint32_t m_Stride = 0;
    uint32_t m_Vertices = 0;
    uint32_t m_IndexCount = 0;
    bool m_Locked = false;
    const uint8_t* m_ChannelPointers[kVertexChannelCount] = {};
    bool m_ClientArrays = false;
    std::vector<uint8_t> m_ClientVertices;
    std::vector<uint16_t> m_ClientIndices;
    BufferRingGLES2* m_RingVertexA = nullptr;
    BufferRingGLES2* m_RingIndexA = nullptr;
    BufferRingGLES2* m_RingVertexB = nullptr;
    BufferRingGLES2* m_RingIndexB = nullptr;
    BufferRingGLES2* m_ChunkVertexRing = nullptr;
    BufferRingGLES2* m_ChunkIndexRing = nullptr;
    BufferRingGLES2* m_PendingRing = nullptr;
    GLuint m_QuadIndexBuffer = 0;
    int m_CreatedBuffers = 0;
};
