#pragma once

// The device-side vertex and index storage of one mesh (or of one skinned renderer's output). Each back
// end derives its own buffers; the device keeps every live VBO in its list so that it can rebuild or
// forget them when the graphics context is lost.
//
// Calling order the back ends rely on: SetVertexStreamMode and SetIndicesDynamic before the first
// UpdateVertexData / UpdateIndexData (the buffer kind is chosen at upload); MapVertexStream and
// UnmapVertexStream in pairs on one stream, after UpdateVertexData; draws only with vertex data present.

#include <cstdint>

#include "Runtime/Foundation/GfxSupport/VertexChannels.h"

class GfxDevice;
class VertexChannelBindings;

// Where one vertex channel lives: its stream (0..3), its byte offset inside a vertex of that stream, its
// format (0 float, 1 half float, 2 colour (four bytes), 3 byte) and its component count.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
};
static_assert(sizeof(ChannelInfo) == 4, "ChannelInfo is four bytes");

// Argument of UpdateVertexData, filled by the mesh code: all streams lie one after another in one block
// at their offsets. data may be null to allocate storage without contents.
struct VertexBufferData
{
    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;    // bytes
    uint32_t vertexCount = 0;
};

// Argument of UpdateIndexData: 16-bit indices (null for none).
struct IndexBufferData
{
    const uint16_t* indices = nullptr;
    int32_t count = 0;
    uint32_t topologyMask = 0; // bit 1 << topology for every sub-mesh's topology; not read by the back ends
};

// Result of MapVertexStream: the caller writes vertexCount * stride bytes at buffer.
struct VertexStreamData
{
    uint8_t* buffer = nullptr;
    uint32_t channelMask = 0;
    uint32_t stride = 0;      // bytes
    uint32_t vertexCount = 0;
};

// Stream mode that asks for a dynamic stream; every other value is static.
enum
{
    kVertexStreamModeDynamic = 2
};

// A link of a circular doubly linked list; the device's list head is a bare link. Both null while the
// element is in no list.
struct VBOListElement
{
    VBOListElement* prev = nullptr;
    VBOListElement* next = nullptr;

    bool IsInList() const { return prev != nullptr; }
    // Takes the element out of its list (nothing when it is in none) and clears both links.
    void RemoveFromList()
    {
        if (prev == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = nullptr;
        next = nullptr;
    }
};

// Draw topologies: 0 triangles, 1 triangle strip, 2 quads (two triangles per four vertices), 3 lines,
// 4 line strip, 5 points.
class VBO : public VBOListElement
{
public:
    VBO() = default;
    explicit VBO(GfxDevice*) {}
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;
    // Unlinks itself from the device's list when it is in one.
    virtual ~VBO() { RemoveFromList(); }

    // Replace all vertex streams.
    virtual void UpdateVertexData(const VertexBufferData& data) = 0;
    // Replace the index data.
    virtual void UpdateIndexData(const IndexBufferData& data) = 0;
    // Draw indexCount stored indices starting firstIndexByte bytes into the index data.
    virtual void DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                         int topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    // Draw the stored vertices with caller-supplied indices in [vertexRangeBegin, vertexRangeEnd).
    virtual void DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices,
                                   uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                                   uint32_t vertexRangeEnd, uint32_t vertexCount) = 0;
    // Rebuild the API objects after a context loss from what the VBO still holds.
    virtual void Recreate() {}
    // Lend stream `stream` for writing; false when it cannot be mapped.
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const
    {
        return stream < kMaxVertexStreams && m_StreamMapped[stream] != 0;
    }
    // Whether the vertex data must be given again (after a context loss).
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    // Whether draws read vertices (indices) from a CPU copy rather than a buffer object.
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    // Drop the CPU copy of the vertex data.
    virtual void UnloadSourceVertices() {}
    // When set, a VBO that would keep a CPU copy of its vertex data drops it after upload.
    virtual void SetDiscardSourceVertices(bool) {}
    virtual void SetVertexStreamMode(unsigned stream, int mode)
    {
        if (stream < kMaxVertexStreams)
            m_StreamModes[stream] = uint8_t(mode);
    }
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    // Bytes of GPU memory held.
    virtual int32_t GetRuntimeMemorySize() const = 0;
    // The context lost the buffer objects: forget them and report the data as lost.
    virtual void MarkBuffersLost() {}
    // The mesh code fills this VBO with its own data instead of marking stream 0 dynamic.
    virtual void UseAsStreamOutput() {}

    // A byte the mesh gives its buffer once, at creation; the back ends do not read it.
    void SetMeshFlag(uint8_t flag) { m_MeshFlag = flag; }
    uint8_t GetMeshFlag() const { return m_MeshFlag; }

    bool HasStreamWithMode(uint8_t mode) const { return ::HasStreamWithMode(m_Streams, m_StreamModes, mode); }
    uint8_t GetStreamMode(unsigned stream) const { return stream < kMaxVertexStreams ? m_StreamModes[stream] : 0; }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }
    const StreamInfo& GetStream(unsigned stream) const { return m_Streams[stream]; }

protected:
    // Subclasses that keep the source stream layout copy it here.
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint8_t m_StreamModes[kMaxVertexStreams] = {};
    // Set by a successful MapVertexStream, cleared by UnmapVertexStream.
    uint8_t m_StreamMapped[kMaxVertexStreams] = {};
    bool m_IndicesDynamic = false;
    uint8_t m_MeshFlag = 0;
};
