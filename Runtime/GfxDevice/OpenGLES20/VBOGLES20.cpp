/*
 * Draws meshes and short-lived geometry on OpenGL ES 2.0, from buffer objects or straight from
 * client memory. GLES2VBO keeps mesh data in a CPU block and an index vector, decides at each
 * upload whether a GL buffer backs them, and sends both kinds of draw through DrawBuffered.
 * DynamicGLES2VBO serves transient geometry in strict order: GetChunk, ReleaseChunk, DrawChunk, or
 * BeginDynamicWrite followed by CommitDynamicWrite. Its buffer memory comes from BufferRingGLES2,
 * which moves to another buffer on each unmapped write. After a lost context the Recreate methods
 * forget the old names without deleting them and build new buffers.
 */
#include "Runtime/GfxDevice/OpenGLES20/VBOGLES20.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES20/VertexAttributesGLES.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Tracked-allocation keys of buffer objects: the name with the two top bits of 32 set.
uint64_t BufferKey(GLuint name)
{
    // Registering and unregistering must both use this key, or the tracked entry is not found
    // again. Name 5 becomes 0xC0000005.
    return uint64_t(name) | 0xC0000000u;
}

// GLES 2.0 has no quad mode, so DrawVBO turns quads into triangle indices before the topology gets
// here. Values without a case are drawn as triangle lists.
GLenum DrawMode(int topology)
{
    switch (topology)
    {
    case 1: return GL_TRIANGLE_STRIP;
    case 3: return GL_LINES;
    case 4: return GL_LINE_STRIP;
    case 5: return GL_POINTS;
    default: return GL_TRIANGLES;
    }
}

uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    // With a multiple of 1024, 1025 gives 2048, while 1024 and 0 stay as they are. The multiple
    // must not be zero, and value + multiple - 1 has to fit in 32 bits.
    return (value + multiple - 1) / multiple * multiple;
}

bool ClientArraysAllowed()
{
    return GetGfxThreadingMode() != 1;
}

// Quad q of a quad index list: 4q+1, 4q+2, 4q, 4q+2, 4q+3, 4q.
std::vector<uint16_t> MakeQuadIndices(int quads)
{
    std::vector<uint16_t> indices(size_t(quads) * 6);
    for (int q = 0; q < quads; ++q)
    {
        uint16_t* out = &indices[size_t(q) * 6];
        // The cast holds up to 16384 quads, where 4q+3 reaches 65535. For the 16380 quads used
        // here the last base is 65516 and the highest index 65519.
        const uint16_t base = uint16_t(q * 4);
        // Both triangles share the diagonal from corner 0 to corner 2. Quad 1 yields 5, 6, 4 and
        // 6, 7, 4.
        out[0] = uint16_t(base + 1);
        out[1] = uint16_t(base + 2);
        out[2] = base;
        out[3] = uint16_t(base + 2);
        out[4] = uint16_t(base + 3);
        out[5] = base;
    }
    return indices;
}

// The channel arrays of a vertex layout; channels of a format GL cannot read are reported and left out.
void FillChannelArrays(const ChannelInfo (&channels)[kVertexChannelCount], const StreamInfo (&streams)[kMaxVertexStreams],
                       const uint8_t* base, bool clientMemory, VertexChannelArraysGLES& arrays, uint32_t& missing)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& info = channels[c];
        // An absent channel is cleared but not added to the missing mask here. The caller has
        // already worked out which requested channels no stream supplies.
        if (info.dimension == 0)
        {
            arrays.pointers[c] = nullptr;
            arrays.components[c] = 0;
            arrays.types[c] = 0;
            continue;
        }
        const StreamInfo& stream = streams[info.stream & 3u];
        // The channel offset counts from the start of its stream, so a stream at 1024 with a
        // channel at 12 gives 1036. With a buffer object bound GL takes the pointer argument as
        // such a byte offset; without one it must be a real address, hence the added base.
        const uintptr_t offset = uintptr_t(stream.offset) + info.offset;
        arrays.pointers[c] = clientMemory ? static_cast<const void*>(base + offset) : reinterpret_cast<const void*>(offset);
        arrays.strides[c] = GLsizei(stream.stride);
        arrays.types[c] = GetVertexChannelTypeGLES(info.format);
        // Format 2 is passed to GL as four components, whatever dimension the layout stores.
        arrays.components[c] = info.format == 2 ? 4 : info.dimension;
        if (arrays.types[c] == 0)
        {
            ErrorString("Vertex channel has invalid type for GLES");
            // The channel joins the missing mask that goes to SetupVertexAttributesGLES with the
            // arrays; channel 2 sets bit 0x4.
            missing |= 1u << c;
        }
    }
}
} // namespace

// ---- GLES2VBO

GLES2VBO::GLES2VBO(GfxDeviceGLES20* device) : BufferedVBO(device), m_Device(device) {}

GLES2VBO::~GLES2VBO()
{
    ReleaseBuffers();
}

// Client memory is chosen only when all the conditions hold together: a dynamic stream, a
// threading mode that allows it, the capability, the dynamic buffer flag off, and at most 1024
// bytes. A dynamic mesh of 1024 bytes can stay in client memory, one of 1025 gets a buffer.
bool GLES2VBO::DecideVertexBufferObject() const
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    return !(HasStreamWithMode(kVertexStreamModeDynamic) && ClientArraysAllowed() && caps.useClientSideVertexArrays &&
             !caps.dynamicBufferFlag && m_DataSize <= 1024);
}

// The limit of 512 indices equals 1024 bytes. This choice is independent of the vertex one, so a
// draw may combine a vertex buffer with client indices or the reverse.
bool GLES2VBO::DecideIndexBufferObject() const
{
    return !(m_IndicesDynamic && ClientArraysAllowed() && GetGraphicsCaps().useClientSideIndexArrays &&
             m_Indices.size() <= 512);
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& data)
{
    // The old size has to be read before the new data is buffered. Growth forces new storage,
    // because glBufferSubData cannot enlarge a buffer; shrinking from 4096 to 2048 bytes merely
    // overwrites the front of the old storage.
    const uint32_t oldSize = m_DataSize;
    BufferAllStreams(data);
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
    m_DataSize = GetUsedSize();
    m_HasVertexData = true;
    UploadVertices(m_DataSize > oldSize);
}

void GLES2VBO::UploadVertices(bool recreate)
{
    const bool dynamic = HasStreamWithMode(kVertexStreamModeDynamic);
    if (m_VertexBuffers[0] == 0)
    {
        glGenBuffers(dynamic ? 3 : 1, m_VertexBuffers);
        recreate = true;
    }
    else if (dynamic && m_VertexBuffers[1] == 0)
    {
        // A mesh that turns dynamic keeps its first buffer and gains two. The new names have no
        // storage yet, so all three are allocated again.
        glGenBuffers(2, m_VertexBuffers + 1);
        recreate = true;
    }
    else if (!dynamic && m_VertexBuffers[1] != 0)
    {
        // A mesh that is no longer dynamic gives its two spare buffers back. The device must
        // forget the names before they are deleted, since GL may hand the same name to a later
        // buffer.
        for (int i = 1; i < 3; ++i)
        {
            UnregisterTrackedAllocation(BufferKey(m_VertexBuffers[i]), "", __LINE__);
            m_Device->ForgetBufferBinding(m_VertexBuffers[i]);
        }
        glDeleteBuffers(2, m_VertexBuffers + 1);
        m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_UsesVertexBuffer = DecideVertexBufferObject();
    if (m_UsesVertexBuffer)
    {
        // All three buffers of a dynamic mesh receive the same contents, so whichever one
        // m_CurrentBuffer selects is complete.
        const int count = dynamic ? 3 : 1;
        GfxDeviceStats& stats = m_Device->GetFrameStats();
        for (int i = 0; i < count; ++i)
        {
            m_Device->BindBuffersGLES(m_VertexBuffers[i], -1);
            if (recreate)
            {
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), GetBlock(), m_VertexUsage);
                RegisterTrackedAllocation(BufferKey(m_VertexBuffers[i]), m_DataSize, this, "", __LINE__);
            }
            else if (GetGraphicsCaps().bufferUpdateFlag)
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), GetBlock(), m_VertexUsage);
            else
                glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_DataSize), GetBlock());
            // Each copy is counted: 2000 bytes of a dynamic mesh add three uploads and 6000 bytes
            // to the frame statistics.
            stats.vertexBufferUploads += 1;
            stats.vertexBufferUploadBytes += int32_t(m_DataSize);
        }
        // The CPU copy stays only while some stream is dynamic or has mode 1. Once it is released,
        // Recreate has no vertices to upload, and draws after a context loss are refused until
        // UpdateVertexData runs again.
        if (!HasStreamWithMode(kVertexStreamModeDynamic) && !HasStreamWithMode(1))
            UnbufferData();
    }
    // Nothing stays bound to the vertex target, because GL would otherwise read a later client
    // address as an offset into this buffer.
    m_Device->BindBuffersGLES(0, -1);
    m_CurrentBuffer = 0;
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& data)
{
    // The indices are copied and kept even when a GL buffer also holds them: DrawVBO checks ranges
    // and converts quads from this copy, and Recreate uploads it again. Null or empty input clears
    // it, after which a draw with a nonzero count is refused.
    if (data.indices != nullptr && data.count > 0)
        m_Indices.assign(data.indices, data.indices + data.count);
    else
        m_Indices.clear();
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    UploadIndices();
}

void GLES2VBO::UploadIndices()
{
    m_UsesIndexBuffer = DecideIndexBufferObject();
    if (m_UsesIndexBuffer)
    {
        if (m_IndexBuffer == 0)
            glGenBuffers(1, &m_IndexBuffer);
        const uint32_t bytes = uint32_t(m_Indices.size() * 2);
        m_Device->BindBuffersGLES(-1, m_IndexBuffer);
        // The whole storage is replaced each time, so growing and shrinking need no separate path.
        // An empty list passes null with a size of zero.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), m_Indices.empty() ? nullptr : m_Indices.data(),
                     m_IndexUsage);
        RegisterTrackedAllocation(BufferKey(m_IndexBuffer), bytes, this, "", __LINE__);
        GfxDeviceStats& stats = m_Device->GetFrameStats();
        stats.indexBufferUploads += 1;
        stats.indexBufferUploadBytes += int32_t(bytes);
        m_IndexBufferSize = bytes;
        // With an index buffer left bound, glDrawElements would take a client index pointer as an
        // offset into it.
        m_Device->BindBuffersGLES(-1, 0);
    }
    else if (m_IndexBuffer != 0)
    {
        // The list has become eligible for client memory, so the buffer from an earlier upload is
        // given up.
        UnregisterTrackedAllocation(BufferKey(m_IndexBuffer), "", __LINE__);
        m_Device->ForgetBufferBinding(m_IndexBuffer);
        glDeleteBuffers(1, &m_IndexBuffer);
        m_IndexBuffer = 0;
        m_IndexBufferSize = 0;
    }
}

void GLES2VBO::DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       int topology, uint32_t, uint32_t vertexCount)
{
    // Indices take two bytes, so byte 60 is index 30. The 64-bit type keeps first + indexCount
    // from wrapping: of 36 indices, 6 from index 30 are accepted and 7 are refused, as is an odd
    // byte offset.
    const uint64_t first = firstIndexByte / 2;
    if ((firstIndexByte & 1u) != 0 || first + indexCount > m_Indices.size() || !m_HasVertexData)
    {
        ErrorString(FormatString("Draw of indices %u..%u past the %u uploaded ones refused", unsigned(first),
                                 unsigned(first + indexCount), unsigned(m_Indices.size())));
        return;
    }
    // The source of the vertices decides what must exist: a buffer name when a buffer is in use,
    // otherwise the CPU block.
    if (m_UsesVertexBuffer ? m_VertexBuffers[m_CurrentBuffer] == 0 : GetBlock() == nullptr)
    {
        ErrorString("Draw of a buffer without vertex data refused");
        return;
    }
    const GLuint vertexBuffer = m_UsesVertexBuffer ? m_VertexBuffers[m_CurrentBuffer] : 0;
    if (topology == kPrimitiveQuads)
    {
        // Four indices make one quad and leftovers are dropped, so 10 indices give 2 quads and 12
        // triangle indices. The conversion runs on every draw and reads the CPU copy, not the GL
        // index buffer.
        const uint32_t quads = indexCount / 4;
        const uint16_t* source = m_Indices.data() + first;
        const bool client = GetGraphicsCaps().useClientSideIndexArrays && ClientArraysAllowed();
        if (client)
        {
            // The vector need only live until DrawBuffered returns, because GL reads client
            // indices during the glDrawElements call.
            std::vector<uint16_t> triangles(size_t(quads) * 6);
            QuadsToTriangleIndices(triangles.data(), triangles.size() * 2, source, int(quads));
            DrawBuffered(vertexBuffer, 0, channels, triangles.data(), quads * 6, kPrimitiveTriangles, vertexCount);
            return;
        }
        DynamicGLES2VBO& dynamic = m_Device->GetDynamicGLES2VBO();
        // Six indices of two bytes make 12 bytes per quad. The write is forced into a buffer
        // because client indices are ruled out on this path, even where client vertex arrays are
        // in use.
        void* write = dynamic.BeginDynamicWrite(GL_ELEMENT_ARRAY_BUFFER, quads * 12, true);
        if (write == nullptr)
            return;
        QuadsToTriangleIndices(static_cast<uint16_t*>(write), size_t(quads) * 12, source, int(quads));
        // The commit uploads the indices and yields the buffer name, so it must come before the
        // draw. The null index pointer that follows means offset 0 in that buffer.
        const GLuint buffer = dynamic.CommitDynamicWrite(quads * 12, true);
        DrawBuffered(vertexBuffer, buffer, channels, nullptr, quads * 6, kPrimitiveTriangles, vertexCount);
        return;
    }
    // The same start is a byte offset when the index buffer is bound and an address inside
    // m_Indices when it is not.
    if (m_UsesIndexBuffer)
        DrawBuffered(vertexBuffer, m_IndexBuffer, channels, reinterpret_cast<const void*>(uintptr_t(firstIndexByte)),
                     indexCount, topology, vertexCount);
    else
        DrawBuffered(vertexBuffer, 0, channels, m_Indices.data() + first, indexCount, topology, vertexCount);
}

// Draws the uploaded vertices with indices supplied by the caller. The end of the range is
// exclusive: with 100 vertices 0..100 is accepted and 0..101 refused. The range serves for this
// check alone and is not passed on to GL.
void GLES2VBO::DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                                 int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t vertexCount)
{
    if (indices == nullptr || vertexRangeBegin > vertexRangeEnd || vertexRangeEnd > GetVertexCount() || !m_HasVertexData)
    {
        ErrorString(FormatString("Draw of vertices %u..%u past the %u uploaded ones refused", vertexRangeBegin,
                                 vertexRangeEnd, GetVertexCount()));
        return;
    }
    if (m_UsesVertexBuffer ? m_VertexBuffers[m_CurrentBuffer] == 0 : GetBlock() == nullptr)
    {
        ErrorString("Draw of a buffer without vertex data refused");
        return;
    }
    const GLuint vertexBuffer = m_UsesVertexBuffer ? m_VertexBuffers[m_CurrentBuffer] : 0;
    // Without client indices the list is copied into a streaming buffer first. Otherwise GL reads
    // the caller's array directly, so it must stay valid until this method returns.
    if (!GetGraphicsCaps().useClientSideIndexArrays || !ClientArraysAllowed())
    {
        DynamicGLES2VBO& dynamic = m_Device->GetDynamicGLES2VBO();
        void* write = dynamic.BeginDynamicWrite(GL_ELEMENT_ARRAY_BUFFER, indexCount * 2, true);
        if (write == nullptr)
            return;
        std::memcpy(write, indices, size_t(indexCount) * 2);
        const GLuint buffer = dynamic.CommitDynamicWrite(indexCount * 2, true);
        DrawBuffered(vertexBuffer, buffer, channels, nullptr, indexCount, topology, vertexCount);
        return;
    }
    DrawBuffered(vertexBuffer, 0, channels, indices, indexCount, topology, vertexCount);
}

void GLES2VBO::DrawBuffered(GLuint vertexBuffer, GLuint indexBuffer, const VertexChannelBindings& channels,
                            const void* indexPointer, uint32_t indexCount, int topology, uint32_t vertexCount)
{
    // Requested sources that no stream carries count as missing: sources 0b111 against streams
    // 0b011 leave 0b100. FillChannelArrays may add channels whose format GL cannot read.
    uint32_t streamChannels = 0;
    for (const StreamInfo& stream : m_Streams)
        streamChannels |= stream.channelMask;
    uint32_t missing = channels.GetSourceMask() & ~streamChannels;
    m_Device->SetMeshHasVertexColors(channels.GetSourceForTarget(2) == kVertexChannelColor);
    // Buffer 0 means client memory. The binding, the clientMemory argument and arrays.arrayBuffer
    // must all follow the same vertexBuffer value, or addresses and offsets get mixed up.
    m_Device->BindBuffersGLES(int64_t(vertexBuffer), int64_t(indexBuffer));
    VertexChannelArraysGLES arrays;
    FillChannelArrays(m_Channels, m_BufferedStreams, GetBlock(), vertexBuffer == 0, arrays, missing);
    arrays.arrayBuffer = vertexBuffer;
    SetupVertexAttributesGLES(channels, arrays, missing);
    m_Device->SetDrawPrimitiveType(topology);
    m_Device->BeforeDrawCall(false);
    // The time covers the glDrawElements call on the CPU; the GPU may do the work later.
    const uint64_t start = GetMonotonicNanoseconds();
    glDrawElements(DrawMode(topology), GLsizei(indexCount), GL_UNSIGNED_SHORT, indexPointer);
    m_Device->AddDrawStats(GetPrimitiveCount(int(indexCount), topology), int(vertexCount),
                           GetMonotonicNanoseconds() - start);
}

// The old names must be dropped first, so that UploadVertices finds zeros and generates new ones.
// Vertices return only if the CPU block still exists, while indices return from m_Indices.
void GLES2VBO::Recreate()
{
    MarkBuffersLost();
    if (m_DataSize > 0 && GetBlock() != nullptr)
        UploadVertices(true);
    if (!m_Indices.empty())
        UploadIndices();
}

bool GLES2VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || !m_HasVertexData || m_BufferedStreams[stream].channelMask == 0)
        return false;
    // A dynamic mesh steps through its buffers 0, 1, 2, 0, so the caller writes to one that the
    // latest draw did not read and the driver need not wait for the GPU.
    if (HasStreamWithMode(kVertexStreamModeDynamic) && m_VertexBuffers[1] != 0)
        m_CurrentBuffer = (m_CurrentBuffer + 1) % 3;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const StreamInfo& info = m_BufferedStreams[stream];
    const uint32_t offset = info.offset;
    const uint32_t length = GetVertexCount() * info.stride;
    // True when the stream starts at 0 and spans all the data, for example 100 vertices of 32
    // bytes with m_DataSize at 3200.
    const bool whole = offset == 0 && length >= m_DataSize;
    // The base class hands out the CPU block when no buffer is in use or GL cannot map what is
    // needed. Plain mapBuffer covers a whole buffer, so without range mapping it is accepted only
    // for a stream that fills it.
    if (!m_UsesVertexBuffer || (!caps.hasMapBufferRange && !(whole && caps.hasMapBuffer)))
        return BufferedVBO::MapVertexStream(outData, stream);
    if (m_VertexBuffers[m_CurrentBuffer] == 0 || g_GLESEntryPoints == nullptr)
        return false;
    m_Device->BindBuffersGLES(m_VertexBuffers[m_CurrentBuffer], -1);
    void* mapped = nullptr;
    // Both invalidate flags let GL discard the old contents, so the caller has to write the
    // complete stream and must not read from the mapping.
    if (caps.hasMapBufferRange && g_GLESEntryPoints->mapBufferRange != nullptr)
        mapped = g_GLESEntryPoints->mapBufferRange(
            GL_ARRAY_BUFFER, offset, length,
            whole ? (GL_MAP_WRITE_BIT_EXT | GL_MAP_INVALIDATE_BUFFER_BIT_EXT)
                  : (GL_MAP_WRITE_BIT_EXT | GL_MAP_INVALIDATE_RANGE_BIT_EXT));
    else if (g_GLESEntryPoints->mapBuffer != nullptr)
        mapped = g_GLESEntryPoints->mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    if (mapped == nullptr)
        return false;
    // A range mapping already points at the stream, so the offset must not be added again.
    outData.buffer = static_cast<uint8_t*>(mapped) + (caps.hasMapBufferRange ? 0 : offset);
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = GetVertexCount();
    // The CPU block no longer matches what the caller writes into the mapping. Its absence also
    // tells UnmapVertexStream that GL memory was mapped and not the block.
    UnbufferData();
    m_StreamMapped[stream] = 1;
    m_MappedThroughMapBuffer = whole && caps.hasMapBuffer && !caps.hasMapBufferRange;
    return true;
}

void GLES2VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_StreamMapped[stream] = 0;
    // Without a buffer the next draw reads the CPU block directly, so there is nothing to upload.
    if (!m_UsesVertexBuffer)
        return;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // Unmapping and uploading act on the bound buffer, so the one chosen by MapVertexStream is
    // bound again.
    m_Device->BindBuffersGLES(m_VertexBuffers[m_CurrentBuffer], -1);
    // No CPU block means the stream was mapped through GL. If the block exists the caller wrote
    // there, and all of it is uploaded, not just this stream.
    if ((caps.hasMapBufferRange || m_MappedThroughMapBuffer) && g_GLESEntryPoints != nullptr &&
        g_GLESEntryPoints->unmapBuffer != nullptr && GetBlock() == nullptr)
        g_GLESEntryPoints->unmapBuffer(GL_ARRAY_BUFFER);
    else if (GetBlock() != nullptr)
    {
        if (caps.bufferUpdateFlag)
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), GetBlock(), m_VertexUsage);
        else
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_DataSize), GetBlock());
    }
    m_Device->BindBuffersGLES(0, -1);
    m_MappedThroughMapBuffer = false;
}

void GLES2VBO::MarkBuffersLost()
{
    // Must be read before the flags are reset at the end of the method.
    const bool drewFromClient = !m_UsesVertexBuffer;
    // The context took the buffers with it: their memory is no longer held.
    for (GLuint name : m_VertexBuffers)
        if (name != 0)
            UnregisterTrackedAllocation(BufferKey(name), "", __LINE__);
    if (m_IndexBuffer != 0)
        UnregisterTrackedAllocation(BufferKey(m_IndexBuffer), "", __LINE__);
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    m_IndexBuffer = 0;
    m_IndexBufferSize = 0;
    m_CurrentBuffer = 0;
    // Data drawn from client memory is dropped as well, so draws are refused until
    // UpdateVertexData supplies it again.
    if (drewFromClient)
    {
        UnbufferData();
        m_HasVertexData = false;
    }
    // With the flag set, the draw methods test the buffer name, which is now 0, and refuse until
    // an upload has made a new buffer.
    m_UsesVertexBuffer = true;
    m_UsesIndexBuffer = true;
}

// Also runs from the destructor, which may come after the device's: the device is looked up, not kept.
void GLES2VBO::ReleaseBuffers()
{
    GfxDeviceGLES20* device = GetRealGfxDeviceGLES20();
    // The two spare buffers are created and deleted together, so the second name tells whether
    // there are three. Names are zeroed as they go, which makes a repeated call harmless.
    const int count = m_VertexBuffers[1] != 0 ? 3 : 1;
    for (int i = 0; i < count; ++i)
        if (m_VertexBuffers[i] != 0)
        {
            UnregisterTrackedAllocation(BufferKey(m_VertexBuffers[i]), "", __LINE__);
            if (device != nullptr)
                device->ForgetBufferBinding(m_VertexBuffers[i]);
            glDeleteBuffers(1, &m_VertexBuffers[i]);
            m_VertexBuffers[i] = 0;
        }
    if (m_IndexBuffer != 0)
    {
        UnregisterTrackedAllocation(BufferKey(m_IndexBuffer), "", __LINE__);
        if (device != nullptr)
            device->ForgetBufferBinding(m_IndexBuffer);
        glDeleteBuffers(1, &m_IndexBuffer);
        m_IndexBuffer = 0;
    }
    if (device != nullptr)
        device->BindBuffersGLES(0, 0);
}

// ---- BufferRingGLES2

BufferRingGLES2::BufferRingGLES2(GLenum target, uint32_t size, int count, bool mapped)
    : m_Target(target), m_Buffers(size_t(count)), m_Sizes(size_t(count)), m_Mapped(mapped),
      m_InitialSize(RoundUp(size, 8))
{
    CreateBuffers();
}

BufferRingGLES2::~BufferRingGLES2()
{
    for (GLuint& name : m_Buffers)
        if (name != 0)
        {
            // Mapped rings never register their storage, so there is no entry to remove.
            if (!m_Mapped)
                UnregisterTrackedAllocation(BufferKey(name), "", __LINE__);
            if (GfxDeviceGLES20* device = GetRealGfxDeviceGLES20())
                device->ForgetBufferBinding(name);
        }
    // glDeleteBuffers ignores names that are 0.
    glDeleteBuffers(GLsizei(m_Buffers.size()), m_Buffers.data());
}

void BufferRingGLES2::CreateBuffers()
{
    const bool mapBuffer = m_Mapped && GetGraphicsCaps().hasMapBuffer;
    // Staging memory is needed whenever writes cannot be mapped. It also provides the zeroes that
    // first fill the unmapped buffers.
    if (!mapBuffer)
        m_Staging.assign(m_InitialSize, 0);
    std::fill(m_Sizes.begin(), m_Sizes.end(), m_InitialSize);
    glGenBuffers(GLsizei(m_Buffers.size()), m_Buffers.data());
    // A mapped ring gets its storage in BeginWrite, so only the unmapped ones are allocated and
    // tracked here.
    if (!m_Mapped)
        for (GLuint name : m_Buffers)
        {
            glBindBuffer(m_Target, name);
            glBufferData(m_Target, GLsizeiptr(m_InitialSize), m_Staging.data(), GL_STREAM_DRAW);
            RegisterTrackedAllocation(BufferKey(name), m_InitialSize, this, "", __LINE__);
        }
    glBindBuffer(m_Target, 0);
    // The binds above went directly to GL, so the device's record of bound buffers may be out of
    // date and is dropped.
    if (GfxDeviceGLES20* device = GetRealGfxDeviceGLES20())
        device->ForgetBufferBindings();
    // Writing starts at the first buffer, and -1 marks that none has been written yet.
    m_Next = 0;
    m_LastWritten = -1;
}

void BufferRingGLES2::Recreate()
{
    // The entries must go before CreateBuffers overwrites the names. The names are not deleted,
    // since they belonged to the lost context.
    if (!m_Mapped)
        for (GLuint name : m_Buffers)
            if (name != 0)
                UnregisterTrackedAllocation(BufferKey(name), "", __LINE__);
    CreateBuffers();
}

void* BufferRingGLES2::BeginWrite(uint32_t size)
{
    m_RequestedSize = size;
    const bool mapBuffer = GetGraphicsCaps().hasMapBuffer && g_GLESEntryPoints != nullptr &&
                           g_GLESEntryPoints->mapBuffer != nullptr;
    if (m_Mapped && mapBuffer)
    {
        // Allocating with null discards the old storage, so the driver can supply fresh memory
        // while earlier draws still read the previous contents.
        glBindBuffer(m_Target, m_Buffers[0]);
        glBufferData(m_Target, GLsizeiptr(size), nullptr, GL_STREAM_DRAW);
        return g_GLESEntryPoints->mapBuffer(m_Target, GL_WRITE_ONLY_OES);
    }
    // The staging memory grows when needed and is not shrunk here: a request for 9001 bytes makes
    // it 9008. Growth may move it, so a pointer from an earlier write must not be kept.
    if (m_Staging.size() < size)
        m_Staging.resize(RoundUp(size, 8));
    if (m_Mapped)
    {
        glBindBuffer(m_Target, m_Buffers[0]);
        glBufferData(m_Target, 0, nullptr, GL_STREAM_DRAW);
    }
    return m_Staging.data();
}

void BufferRingGLES2::EndWrite(uint32_t size)
{
    // Zero stands for the size given to BeginWrite. A larger size than that must not be passed,
    // because the staging memory is only certain to hold the requested amount.
    if (size == 0)
        size = m_RequestedSize;
    if (m_Mapped)
    {
        glBindBuffer(m_Target, m_Buffers[0]);
        if (GetGraphicsCaps().hasMapBuffer && g_GLESEntryPoints != nullptr && g_GLESEntryPoints->unmapBuffer != nullptr)
            g_GLESEntryPoints->unmapBuffer(m_Target);
        else
            glBufferData(m_Target, GLsizeiptr(size), m_Staging.data(), GL_STREAM_DRAW);
        m_Next = 0;
        m_LastWritten = 0;
    }
    else
    {
        // The index wraps at the end, so buffer 31 of 32 is followed by buffer 0. A buffer is
        // reused only after all the others have had a write, which gives the GPU time to finish
        // with it.
        m_LastWritten = m_Next;
        m_Next = (m_Next + 1) % int(m_Buffers.size());
        const size_t index = size_t(m_LastWritten);
        glBindBuffer(m_Target, m_Buffers[index]);
        // A write of 9216 bytes to a buffer of 8096 reallocates it and records 9216; a later one
        // of 4096 overwrites just the front. With the update flag set each write reallocates, so
        // the recorded size can also fall.
        if (m_Sizes[index] < size || GetGraphicsCaps().bufferUpdateFlag)
        {
            glBufferData(m_Target, GLsizeiptr(size), m_Staging.data(), GL_STREAM_DRAW);
            m_Sizes[index] = size;
        }
        else
            glBufferSubData(m_Target, 0, GLsizeiptr(size), m_Staging.data());
    }
    glBindBuffer(m_Target, 0);
    if (GfxDeviceGLES20* device = GetRealGfxDeviceGLES20())
        device->ForgetBufferBindings();
}

// ---- DynamicGLES2VBO

DynamicGLES2VBO::DynamicGLES2VBO()
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    m_ClientArrays = caps.useClientSideVertexArrays;
    // Client vertices and indices together need no buffers at all. If only vertices may come from
    // client memory, the rings are still built, because the indices go through them.
    if (caps.useClientSideVertexArrays)
    {
        m_ClientVertices.reserve(8096);
        if (caps.useClientSideIndexArrays)
        {
            m_ClientIndices.reserve(4096 / 2);
            return;
        }
    }
    // Streaming rings of buffer objects; the mapped single-buffer rings are not used on this device.
    m_RingVertexA = new BufferRingGLES2(GL_ARRAY_BUFFER, 8096, 32, false);
    m_RingIndexA = new BufferRingGLES2(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
    m_RingVertexB = new BufferRingGLES2(GL_ARRAY_BUFFER, 32768, 32, false);
    m_RingIndexB = new BufferRingGLES2(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false);
    m_CreatedBuffers += 32 + 16 + 32 + 32;
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    delete m_RingVertexA;
    delete m_RingIndexA;
    delete m_RingVertexB;
    delete m_RingIndexB;
    if (m_QuadIndexBuffer != 0)
    {
        UnregisterTrackedAllocation(BufferKey(m_QuadIndexBuffer), "", __LINE__);
        if (GfxDeviceGLES20* device = GetRealGfxDeviceGLES20())
            device->ForgetBufferBinding(m_QuadIndexBuffer);
        glDeleteBuffers(1, &m_QuadIndexBuffer);
    }
}

// Picks the larger ring b when the request exceeds twice a's next buffer, or when a's next buffer
// has grown to at least a quarter of b's. At the starting vertex sizes of 8096 and 32768, 15360
// bytes go to a and 16384 to b. At the index sizes of 4096 and 16384 the second condition already
// holds, so b is taken for every size.
BufferRingGLES2* DynamicGLES2VBO::ChooseRing(BufferRingGLES2* a, BufferRingGLES2* b, uint32_t size) const
{
    if (b == nullptr)
        return a;
    const uint64_t sizeA = a->GetNextAllocatedSize();
    if (2 * sizeA < size || 2 * sizeA >= b->GetNextAllocatedSize() / 2)
        return b;
    return a;
}

bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                               void** outVertices, void** outIndices)
{
    // The outputs are cleared before the checks, so a refused request leaves no stale pointers
    // with the caller.
    if (outVertices != nullptr)
        *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    // One chunk at a time, within what 16-bit indices can address.
    if (m_Locked || outVertices == nullptr || maxVertices > 65536u || maxIndices > (1u << 24))
        return false;
    // Held until ReleaseChunk, or given back below if a ring cannot supply memory.
    m_Locked = true;
    m_ChannelMask = channelMask;
    // Mode 6 is handled as mode 0, an indexed triangle list.
    m_RenderMode = renderMode == 6 ? 0 : renderMode;
    m_Stride = GetDefaultVertexStride(channelMask);
    m_Vertices = m_IndexCount = 0;
    m_ChunkVertexRing = m_ChunkIndexRing = nullptr;
    // Whole kilobytes are reserved: 100 vertices of 24 bytes need 2400 and get 3072. A count of
    // zero reserves room for 8 vertices.
    const uint32_t vertexBytes = RoundUp(m_Stride * (maxVertices != 0 ? maxVertices : 8), 1024);
    // The m_ClientArrays test matters after BeginDynamicWrite has created rings late: chunk
    // vertices then still go to client memory.
    if (m_RingVertexA == nullptr || m_ClientArrays)
    {
        if (m_ClientVertices.size() < vertexBytes)
        {
            // Clearing first spares the copy of old contents when the vector has to reallocate.
            m_ClientVertices.clear();
            m_ClientVertices.resize(vertexBytes);
        }
        *outVertices = m_ClientVertices.data();
    }
    else
    {
        m_ChunkVertexRing = ChooseRing(m_RingVertexA, m_RingVertexB, vertexBytes);
        *outVertices = m_ChunkVertexRing->BeginWrite(vertexBytes);
        if (*outVertices == nullptr)
        {
            m_Locked = false;
            return false;
        }
    }
    // Mode 1 draws its vertices in order and mode 2 uses the shared quad indices, so neither takes
    // indices from the caller and *outIndices stays null.
    if (maxIndices != 0 && m_RenderMode != 1 && m_RenderMode != 2)
    {
        const uint32_t indexBytes = RoundUp(maxIndices * 2, 1024);
        // Indices follow the existence of the ring and not m_ClientArrays, so a chunk can have
        // client vertices and buffered indices.
        if (m_RingIndexA == nullptr)
        {
            if (m_ClientIndices.size() * 2 < indexBytes)
            {
                m_ClientIndices.clear();
                m_ClientIndices.resize(indexBytes / 2);
            }
            if (outIndices != nullptr)
                *outIndices = m_ClientIndices.data();
        }
        else
        {
            m_ChunkIndexRing = ChooseRing(m_RingIndexA, m_RingIndexB, indexBytes);
            void* indices = m_ChunkIndexRing->BeginWrite(indexBytes);
            if (indices == nullptr)
            {
                m_Locked = false;
                return false;
            }
            if (outIndices != nullptr)
                *outIndices = indices;
        }
    }
    return true;
}

void DynamicGLES2VBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_Locked)
        return;
    m_Locked = false;
    m_Vertices = actualVertices;
    m_IndexCount = actualIndices;
    // Only the part actually filled is uploaded, not the rounded size reserved by GetChunk.
    if (m_ChunkVertexRing != nullptr)
        m_ChunkVertexRing->EndWrite(actualVertices * m_Stride);
    if (m_ChunkIndexRing != nullptr)
        m_ChunkIndexRing->EndWrite(actualIndices * 2);
    const bool needsNoIndices = m_RenderMode == 1 || m_RenderMode == 2;
    // An empty chunk clears the channel mask, which makes DrawChunk return at once.
    if (actualVertices == 0 || (!needsNoIndices && actualIndices == 0))
    {
        m_ChannelMask = 0;
        return;
    }
    // For a ring the base is null, so the pointers below become byte offsets into its buffer.
    const uint8_t* base = m_ChunkVertexRing == nullptr ? m_ClientVertices.data() : nullptr;
    uint32_t offset = 0;
    // Channels are interleaved in ascending order without gaps for absent ones, and the caller
    // must have written them that way. If channels 0 and 2 are present and channel 0 takes 12
    // bytes, channel 2 starts at byte 12.
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((m_ChannelMask & (1u << c)) == 0)
        {
            m_ChannelPointers[c] = nullptr;
            continue;
        }
        m_ChannelPointers[c] = base + offset;
        offset += uint32_t(GetDefaultVertexChannelSize(c));
    }
}

GLuint DynamicGLES2VBO::GetQuadIndexBuffer()
{
    // Built on first use and then shared by all quad chunks: 16380 quads make 98280 indices, or
    // 196560 bytes.
    if (m_QuadIndexBuffer == 0)
    {
        const std::vector<uint16_t> indices = MakeQuadIndices(16380);
        glGenBuffers(1, &m_QuadIndexBuffer);
        ++m_CreatedBuffers;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        RegisterTrackedAllocation(BufferKey(m_QuadIndexBuffer), indices.size() * 2, this, "", __LINE__);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        if (GfxDeviceGLES20* device = GetRealGfxDeviceGLES20())
            device->ForgetBufferBindings();
    }
    return m_QuadIndexBuffer;
}

void DynamicGLES2VBO::DrawChunk(uint32_t shaderChannelMask)
{
    if (m_ChannelMask == 0 || m_Locked)
        return;
    GfxDeviceGLES20* device = GetRealGfxDeviceGLES20();
    if (device == nullptr)
        return;
    // The ring is asked for its latest buffer at draw time, so no other write to that ring may
    // come between ReleaseChunk and DrawChunk.
    const GLuint vertexBuffer = m_ChunkVertexRing != nullptr ? m_ChunkVertexRing->GetLastWritten() : 0;
    GLuint indexBuffer = 0;
    const void* indexPointer = nullptr;
    if (m_RenderMode == 2)
    {
        // 16380 quads are what the shared quad index buffer holds.
        if (m_Vertices / 4 > 16380)
        {
            ErrorString("Too many quads in one dynamic chunk");
            return;
        }
        indexBuffer = GetQuadIndexBuffer();
    }
    else if (m_ChunkIndexRing != nullptr)
        indexBuffer = m_ChunkIndexRing->GetLastWritten();
    else
        indexPointer = m_ClientIndices.data();
    // This has to follow GetQuadIndexBuffer, which leaves the index target unbound when it builds
    // its buffer.
    device->BindBuffersGLES(int64_t(vertexBuffer), int64_t(indexBuffer));
    const int primitive = m_RenderMode == 1 || m_RenderMode == 3 ? kPrimitiveTriangleStrip
                          : m_RenderMode == 4                    ? kPrimitiveLines
                          : m_RenderMode == 5                    ? kPrimitivePoints
                                                                 : kPrimitiveTriangles;
    device->SetDrawPrimitiveType(primitive);
    device->SetMeshHasVertexColors((m_ChannelMask & (1u << kVertexChannelColor)) != 0);

    VertexChannelBindings bindings;
    // Indexed by source channel: channel 0 feeds target 1, channel 1 target 3 and channel 2 target
    // 2.
    static const int kStandardTarget[kVertexChannelCount] = {1, 3, 2, 5, 6, 7};
    for (int c = 0; c < kVertexChannelCount; ++c)
        if ((shaderChannelMask & (1u << c)) != 0)
            bindings.Bind(c, kStandardTarget[c]);
    VertexChannelArraysGLES arrays;
    arrays.arrayBuffer = vertexBuffer;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        // The colour channel is one packed 32-bit value: GL reads it as four normalized bytes (a single
        // component would feed only red).
        const bool byteColor = GetDefaultVertexChannelFormat(c) == kVertexChannelFormatColor;
        arrays.pointers[c] = m_ChannelPointers[c];
        arrays.strides[c] = GLsizei(m_Stride);
        arrays.components[c] = byteColor ? 4 : GetDefaultVertexChannelDimension(c);
        arrays.types[c] = byteColor ? GL_UNSIGNED_BYTE : GL_FLOAT;
    }
    device->BeforeDrawCall(false);
    // Channels the shader wants but the chunk lacks are passed as missing: 0x0B wanted and 0x03
    // present leaves 0x08.
    SetupVertexAttributesGLES(bindings, arrays, shaderChannelMask & ~m_ChannelMask);

    const uint64_t start = GetMonotonicNanoseconds();
    int primitives = 0;
    switch (m_RenderMode)
    {
    case 1:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_Vertices));
        // A strip of n vertices has n - 2 triangles. Fewer than two vertices give a negative
        // number, which is clamped before it reaches the statistics.
        primitives = int(m_Vertices) - 2;
        break;
    case 2:
        // Each quad has 4 vertices and 6 indices, so 8 vertices draw 12 indices as 4 triangles.
        // The vertex count should be a multiple of 4.
        glDrawElements(GL_TRIANGLES, GLsizei(m_Vertices / 2 * 3), GL_UNSIGNED_SHORT, nullptr);
        primitives = int(m_Vertices / 2);
        break;
    case 3:
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(m_IndexCount), GL_UNSIGNED_SHORT, indexPointer);
        primitives = int(m_IndexCount) - 2;
        break;
    case 4:
        glDrawElements(GL_LINES, GLsizei(m_IndexCount), GL_UNSIGNED_SHORT, indexPointer);
        primitives = int(m_IndexCount / 2);
        break;
    case 5:
        glDrawElements(GL_POINTS, GLsizei(m_IndexCount), GL_UNSIGNED_SHORT, indexPointer);
        primitives = int(m_IndexCount);
        break;
    case 0:
        glDrawElements(GL_TRIANGLES, GLsizei(m_IndexCount), GL_UNSIGNED_SHORT, indexPointer);
        primitives = int(m_IndexCount / 3);
        break;
    default:
        return;
    }
    device->AddDrawStats(std::max(primitives, 0), int(m_Vertices), GetMonotonicNanoseconds() - start);
}

void DynamicGLES2VBO::Recreate()
{
    if (m_QuadIndexBuffer != 0)
        UnregisterTrackedAllocation(BufferKey(m_QuadIndexBuffer), "", __LINE__);
    // The name died with the context, so it is only cleared; GetQuadIndexBuffer builds a new
    // buffer at the next quad chunk.
    m_QuadIndexBuffer = 0;
    for (BufferRingGLES2* ring : {m_RingVertexA, m_RingIndexA, m_RingVertexB, m_RingIndexB})
        if (ring != nullptr)
        {
            ring->Recreate();
            m_CreatedBuffers += int(ring->GetBufferCount());
        }
}

void* DynamicGLES2VBO::BeginDynamicWrite(GLenum target, uint32_t size, bool forceBuffer)
{
    // Stays null on the client path, which is how CommitDynamicWrite knows that it has nothing to
    // upload.
    m_PendingRing = nullptr;
    // This memory is shared with GetChunk, so a chunk held in it must be drawn before another
    // client write begins.
    if (GetGraphicsCaps().useClientSideVertexArrays && !forceBuffer)
    {
        if (target == GL_ELEMENT_ARRAY_BUFFER)
        {
            // The size is in bytes and the vector holds 16-bit values, so an odd size is rounded
            // up: 7 bytes need 4 entries.
            if (m_ClientIndices.size() * 2 < size)
                m_ClientIndices.resize((size + 1) / 2);
            return m_ClientIndices.data();
        }
        if (m_ClientVertices.size() < size)
            m_ClientVertices.resize(size);
        return m_ClientVertices.data();
    }
    if (m_RingVertexA == nullptr)
    {
        // Client memory was chosen at construction: buffers are made now for a forced buffer write.
        m_RingVertexA = new BufferRingGLES2(GL_ARRAY_BUFFER, 8096, 32, false);
        m_RingIndexA = new BufferRingGLES2(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
        // 32 vertex and 16 index buffers. The larger rings stay null, so ChooseRing returns the
        // smaller one for every size.
        m_CreatedBuffers += 48;
    }
    if (m_RingIndexA == nullptr)
    {
        m_RingIndexA = new BufferRingGLES2(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
        m_RingIndexB = new BufferRingGLES2(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false);
        m_CreatedBuffers += 48;
    }
    m_PendingRing = target == GL_ELEMENT_ARRAY_BUFFER ? ChooseRing(m_RingIndexA, m_RingIndexB, size)
                                                      : ChooseRing(m_RingVertexA, m_RingVertexB, size);
    return m_PendingRing->BeginWrite(size);
}

GLuint DynamicGLES2VBO::CommitDynamicWrite(uint32_t size, bool forceBuffer)
{
    // forceBuffer must have the value given to BeginDynamicWrite. A result of 0 means that no
    // buffer holds the data.
    if ((GetGraphicsCaps().useClientSideVertexArrays && !forceBuffer) || m_PendingRing == nullptr)
        return 0;
    m_PendingRing->EndWrite(size);
    const GLuint name = m_PendingRing->GetLastWritten();
    // Cleared so that a second commit without a new write returns 0 and does not upload again.
    m_PendingRing = nullptr;
    return name;
}
