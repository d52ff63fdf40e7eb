#pragma once

#include <cstddef>
#include <cstdint>

// The engine's six vertex channels; a channel mask has bit i set for channel i.
enum VertexChannel
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelColor = 2,
    kVertexChannelUV0 = 3,
    kVertexChannelUV1 = 4,
    kVertexChannelTangent = 5,
    kVertexChannelCount = 6
};

enum VertexChannelFormat
{
    kVertexChannelFormatFloat = 0, // 32-bit float components
    kVertexChannelFormatColor = 2  // one 32-bit word of four bytes
};

enum
{
    kMaxVertexStreams = 4
};

// One vertex stream of a vertex data block or device buffer. A stream is used
// when its channel mask is non-zero. The record is the stored one, field for
// field: a stride of at most 255 bytes (six channels of at most 16 bytes fit),
// then an instancing divider operation and frequency that the engine carries
// and stores but never interprets (the layout computation sets them to 0).
struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;   // bytes from the start of the data block
    uint8_t stride = 0;    // bytes per vertex
    uint8_t dividerOp = 0;
    uint16_t frequency = 0;
};
static_assert(sizeof(StreamInfo) == 12, "StreamInfo is the 12-byte stored record");

// Channels are 0 to 5; other values are programmer errors.
int GetDefaultVertexChannelSize(int channel);      // bytes
int GetDefaultVertexChannelFormat(int channel);    // VertexChannelFormat
int GetDefaultVertexChannelDimension(int channel); // components

// Default layout: channels packed in channel order without padding.
uint32_t GetDefaultVertexStride(uint32_t channelMask);                     // bytes
uint32_t GetDefaultVertexChannelOffset(uint32_t channelMask, int channel); // bytes

// What the device back ends' vertex buffers share: four streams, each with a
// one-byte stream mode. True when a used stream has that mode.
bool HasStreamWithMode(const StreamInfo (&streams)[kMaxVertexStreams],
                       const uint8_t (&modes)[kMaxVertexStreams], uint8_t mode);

// The parts of a mesh's vertex data that a stream copy reads; the mesh code
// fills it from its own vertex data record. `data` is null when the mesh has
// no vertex data.
struct VertexStreamSource
{
    const StreamInfo* streams = nullptr; // kMaxVertexStreams entries
    const uint8_t* data = nullptr;
    uint32_t vertexCount = 0;
};

// Copies vertexCount * stride bytes of one stream, from its offset in the
// data block, to dest. Copies nothing without a data block or with stride 0.
// [Limit: streamIndex < kMaxVertexStreams]
void CopyVertexStream(const VertexStreamSource& source, void* dest, int streamIndex);

// Expands quads (a, b, c, d) into triangles a, b, c, a, c, d. Writes
// min(destSizeBytes / 12, quadCount) quads and returns the end of what was
// written (dest itself when nothing fits or quadCount <= 0).
uint16_t* QuadsToTriangleIndices(uint16_t* dest, size_t destSizeBytes, const uint16_t* quadIndices,
                                 int quadCount);

// Base of every back end's buffer for geometry generated each frame.
// Usage: GetChunk, fill at most the requested counts, ReleaseChunk with what
// was written, DrawChunk.
class DynamicVBO
{
public:
    DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;
    virtual ~DynamicVBO() {}

    // Lends a chunk for at most maxVertices vertices of the default layout of
    // channelMask and maxIndices 16-bit indices. False when it cannot.
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                          void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    // Draws the last released chunk with the caller's channel layout.
    virtual void DrawChunk(uint32_t shaderChannelMask) = 0;
    // Rebuilds device buffers after a device reset.
    virtual void Recreate() {}

protected:
    uint32_t m_LastChunkChannels = 0;
    uint32_t m_LastChunkStride = 0;
    uint32_t m_LastChunkVertices = 0;
    uint32_t m_LastChunkIndices = 0;
    int m_LastRenderMode = 0;
    bool m_LendsChunk = false;
};
