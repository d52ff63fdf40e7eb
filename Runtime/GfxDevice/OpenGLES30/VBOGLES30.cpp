/*
 * Draws meshes on OpenGL ES 3.0 from buffers borrowed from a shared pool, in two forms. GLES3VBO
 * keeps a mesh: each vertex stream has a ring of three buffers plus a CPU copy, so a stream can be
 * rewritten while the GPU reads an earlier buffer, and refilled after the context is lost.
 * DynamicGLES3VBO lends out one short-lived chunk at a time: GetChunk gives the caller memory,
 * ReleaseChunk ends the writing and DrawChunk draws, in that order. Both describe their vertices
 * in a VertexAttributeLayoutGLES30, apply it after the device's BeforeDrawCall, and tell the
 * device to forget its buffer bindings after binding index buffers directly. The pool may refuse a
 * buffer, so a null result is handled at each place that asks.
 */
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VertexLayoutGLES30.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Invalidate drops the old contents and unsynchronized means the driver does not wait for the GPU.
// Whoever maps with these flags must therefore pick a buffer that is not being read and write
// every byte that will be drawn.
constexpr GLbitfield kStreamMapAccess = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
// With explicit flushing, only the ranges that are flushed before the unmap are sure to reach the
// buffer. ReleaseChunk does that for the part of the chunk the caller really filled.
constexpr GLbitfield kChunkMapAccess =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
// In bytes. GetChunk compares the rounded size with it and ReleaseChunk the exact size, so 1000
// bytes (rounded to 1024) are mapped when mapping is allowed, yet stay in client memory when they
// were written to the CPU copy.
constexpr int32_t kChunkBufferThreshold = 1024;

BufferManagerGLES30& Pool()
{
    return GetBufferManagerGLES30();
}

// Takes the pointer by reference so the holder's slot becomes null together with the release; the
// code here reads a null slot as "nothing held".
void ReleaseBuffer(DataBufferGLES30*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

// A held buffer takes new storage of size bytes only when it is not being read and the pool would hand
// that size out; otherwise it goes back and the caller asks the pool again (which may refuse).
void ReleaseUnlessReusable(DataBufferGLES30*& buffer, int64_t size)
{
    if (buffer != nullptr && (buffer->IsInUse() || size > int64_t(Pool().GetMaxBufferSize())))
        ReleaseBuffer(buffer);
}

// Rounds up to a multiple of 64: 0 stays 0, 64 stays 64 and 65 becomes 128. The sum is done in 64
// bits and then narrowed, so callers must keep sizes within 32 bits; GetChunk's limits do that for
// chunks.
uint32_t RoundUp64(uint64_t bytes)
{
    return uint32_t((bytes + 63u) & ~uint64_t(63u));
}

// When true, non-empty chunks below kChunkBufferThreshold are mapped too, provided mapping is
// allowed at all.
bool UpdateByMapping()
{
    return GetGraphicsCaps().transformFeedbackFlags[1];
}

constexpr GLenum kTopologyPrimitives[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                                           GL_LINES,     GL_LINE_STRIP,     GL_POINTS};

// Used for draw statistics only. Twelve indices count as 4 triangles in a list, 10 in a strip, 6
// as quads (two triangles for each four indices), 6 separate lines or 11 joined ones.
int PrimitiveCount(int topology, int c)
{
    switch (topology)
    {
    case 0: return c / 3;
    case 1: return c - 2;
    case 2: return (c / 4) * 2;
    case 3: return c / 2;
    case 4: return c - 1;
    case 5: return c;
    default: return 0;
    }
}

// Index list that draws consecutive groups of four vertices as two triangles each. Quad 1 gives 5,
// 6, 4 and 6, 7, 4: both triangles keep the quad's winding and end on its first vertex. The 16-bit
// values hold because a chunk has at most 65536 vertices, so the last quad, number 16383, ends at
// index 65535.
std::vector<uint16_t> QuadList(uint32_t quads)
{
    std::vector<uint16_t> list(size_t(quads) * 6);
    for (uint32_t k = 0; k < quads; ++k)
    {
        uint16_t* out = &list[size_t(k) * 6];
        const uint16_t b = uint16_t(4 * k);
        out[0] = uint16_t(b + 1);
        out[1] = uint16_t(b + 2);
        out[2] = b;
        out[3] = uint16_t(b + 2);
        out[4] = uint16_t(b + 3);
        out[5] = b;
    }
    return list;
}

// Fills location i from a channel description.
void SetLocation(VertexAttributeLayoutGLES30& layout, int location, GLuint buffer, uint64_t pointer, int format,
                 int dimension, uint32_t stride)
{
    // The location is also the bit number in the enabled mask, so it must stay below 32.
    layout.enabledMask |= 1u << location;
    layout.buffers[location] = buffer;
    // A byte offset when buffer is a real name, but an address in client memory when buffer is 0,
    // as DrawChunk uses it for small chunks.
    layout.attributes[location].pointer = pointer;
    layout.attributes[location].format = uint8_t(format);
    // Format 2 is stored with four components whatever dimension the channel reports.
    layout.attributes[location].dimension = uint8_t(format == 2 ? 4 : dimension);
    layout.attributes[location].stride = uint16_t(stride);
}

// Texture-generation units read the position or normal channel through their texture-coordinate
// location.
template <class Feed> void AddTexGenCopies(const GfxDeviceGLES30& device, uint32_t channels, Feed feed)
{
    // At most eight units are looked at, so the copies go to locations 3 to 10. Callers run this
    // after the ordinary channels: a generated unit replaces the texture coordinate already set at
    // its location, and a unit that needs both position and normal ends up with the normal.
    const int units = std::min(GetGraphicsCaps().maxTexImageUnits, 8);
    if ((channels & 1u) != 0 && device.IsPositionRequiredForTexGenAny())
        for (int unit = 0; unit < units; ++unit)
            if (device.IsPositionRequiredForTexGen(unit))
                feed(3 + unit, 0);
    if ((channels & 2u) != 0 && device.IsNormalRequiredForTexGenAny())
        for (int unit = 0; unit < units; ++unit)
            if (device.IsNormalRequiredForTexGen(unit))
                feed(3 + unit, 1);
}
} // namespace

// Decides between writing into mapped buffers and writing into CPU memory. MapVertexStream and
// UnmapVertexStream each ask separately, so the answer must not change between the two calls.
bool IsBufferMappingAllowedGLES30()
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    return caps.transformFeedbackFlags[0] && !caps.transformFeedbackFlags[4];
}

// ---- GLES3VBO

GLES3VBO::GLES3VBO(GfxDeviceGLES30* device) : m_Device(device) {}

GLES3VBO::~GLES3VBO()
{
    ReleaseBuffers();
}

// The mode is read when a buffer is acquired; a buffer already held keeps the kind it was acquired
// with.
int GLES3VBO::StreamKind(unsigned stream) const
{
    return m_StreamModes[stream] == kVertexStreamModeDynamic ? kDataBufferVertexDynamic : kDataBufferVertexStatic;
}

// Channel masks and strides are left as they were, which is why later users of a stream also test
// its current buffer for null.
void GLES3VBO::ReleaseBuffers()
{
    ReleaseBuffer(m_IndexBuffer);
    for (Stream& stream : m_Records)
    {
        for (DataBufferGLES30*& buffer : stream.buffers)
            ReleaseBuffer(buffer);
        if (stream.copy != nullptr)
            FreeLabeled(stream.copy, kMemVertexData);
        stream.copy = nullptr;
    }
}

// Replaces the contents of all streams. The old buffers and copies go first, then each described
// stream gets a buffer in its current slot and a CPU copy of the same bytes. The copy is what the
// caller writes into when mapping is not allowed and what Recreate refills from.
void GLES3VBO::UpdateVertexData(const VertexBufferData& data)
{
    for (Stream& stream : m_Records)
    {
        for (DataBufferGLES30*& buffer : stream.buffers)
            ReleaseBuffer(buffer);
        if (stream.copy != nullptr)
            FreeLabeled(stream.copy, kMemVertexData);
        stream.copy = nullptr;
        // Cleared before anything is loaded, so a stream that is absent, too large or refused
        // below reads as empty and not with its former layout.
        stream.channelMask = 0;
        stream.stride = 0;
    }
    for (unsigned i = 0; i < kMaxVertexStreams; ++i)
    {
        const StreamInfo& info = data.streams[i];
        if (info.channelMask == 0)
            continue;
        Stream& stream = m_Records[i];
        // Multiplied in 64 bits because the product can pass the signed 32-bit sizes used for
        // buffers: 200,000,000 vertices of 12 bytes are 2,400,000,000 bytes, above the limit of
        // 2,147,483,647. Streams that pass this test can be measured again later as vertex count
        // times stride without overflow.
        const uint64_t size64 = uint64_t(data.vertexCount) * info.stride;
        if (size64 > uint64_t(INT32_MAX))
        {
            ErrorString(FormatString("Vertex stream %u of %llu bytes is too large: not uploaded", i,
                                     static_cast<unsigned long long>(size64)));
            continue;
        }
        const int32_t size = int32_t(size64);
        const uint8_t* source = data.data != nullptr ? data.data + info.offset : nullptr;
        // A dataSize of 0 means the size is not known and switches the test off. Otherwise 100
        // vertices of 32 bytes at offset 64 need 3264 bytes, and data of 3200 bytes fails.
        if (source != nullptr && data.dataSize != 0 && uint64_t(info.offset) + size64 > data.dataSize)
        {
            // Shorter data than the vertex count says: storage without contents rather than a read past it.
            ErrorString(FormatString("Vertex stream %u needs %d bytes at %u but the data holds %u", i, size,
                                     info.offset, data.dataSize));
            source = nullptr;
        }
        // The ring position is not reset, so the new data goes into whichever slot draws currently
        // read.
        DataBufferGLES30*& slot = stream.buffers[stream.current];
        slot = Pool().AcquireBuffer(size, StreamKind(i));
        if (slot == nullptr)
            continue; // refused by the pool (reported there): the stream stays empty
        slot->AllocateWithData(size, source);
        stream.channelMask = info.channelMask;
        stream.stride = info.stride;
        // At least one byte is requested, so a stream of zero vertices still asks for a real
        // block.
        stream.copy = static_cast<uint8_t*>(AllocateLabeled(size_t(std::max(size, 1)), 16, kMemVertexData,
                                                            kAllocateOptionNone, __FILE__, __LINE__));
        if (source != nullptr)
            std::memcpy(stream.copy, source, size_t(size));
        else
            std::memset(stream.copy, 0, size_t(size));
    }
    m_VertexCount = data.vertexCount;
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    std::memcpy(m_Streams, data.streams, sizeof(data.streams));
}

// Stores the indices twice: in a GL buffer for drawing and in m_Indices, which DrawVBO uses for
// its range check and for splitting quads, and Recreate for refilling.
void GLES3VBO::UpdateIndexData(const IndexBufferData& data)
{
    // Null data or a negative count is taken as an empty index list.
    const int32_t count = data.indices != nullptr ? std::max(data.count, 0) : 0;
    const int64_t size = int64_t(count) * 2;
    ReleaseUnlessReusable(m_IndexBuffer, size);
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = Pool().AcquireBuffer(size, m_IndicesDynamic ? kDataBufferIndexDynamic : kDataBufferIndexStatic);
    if (m_IndexBuffer == nullptr)
    {
        // Refused by the pool: no indices are kept, so every draw of this VBO is refused.
        m_Indices.clear();
        return;
    }
    m_IndexBuffer->AllocateWithData(int32_t(size), data.indices);
    m_Indices.assign(size_t(count), 0);
    if (data.indices != nullptr && count > 0)
        std::memcpy(m_Indices.data(), data.indices, size_t(size));
}

// Lends the caller memory for a whole stream until UnmapVertexStream. The old vertices are not
// carried into a mapped buffer, so the caller has to write all of them. On false nothing is lent
// and outData is left untouched.
bool GLES3VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_Records[stream].channelMask == 0 ||
        m_Records[stream].buffers[m_Records[stream].current] == nullptr)
    {
        ErrorString(FormatString("Vertex stream %u has no vertex data to map", stream));
        return false;
    }
    Stream& record = m_Records[stream];
    const int32_t size = int32_t(uint64_t(m_VertexCount) * record.stride);
    // The GPU may still be reading the current buffer, and the mapping does not wait for it, so
    // writing moves on to the next of the three slots. From slot 2 the next one is slot 0.
    if (record.buffers[record.current]->IsInUse())
    {
        const int next = (record.current + 1) % 3;
        DataBufferGLES30*& slot = record.buffers[next];
        // A filled slot may itself still be read by the GPU (mapped twice in one frame): it goes back to
        // the pool and a free buffer takes its place.
        if (slot != nullptr && slot->IsInUse())
            ReleaseBuffer(slot);
        if (slot == nullptr)
            slot = Pool().AcquireBuffer(size, StreamKind(stream));
        if (slot == nullptr)
            return false; // refused by the pool (reported there); draws keep reading the current slot
        // Advanced only once the next slot holds a buffer, so a refusal leaves the stream drawable
        // with its former vertices.
        record.current = next;
    }
    // Without mapping the caller writes into the CPU copy, and the upload happens in
    // UnmapVertexStream.
    uint8_t* pointer = record.copy;
    if (IsBufferMappingAllowedGLES30())
        pointer = static_cast<uint8_t*>(record.buffers[record.current]->Map(0, size, kStreamMapAccess));
    outData.buffer = pointer;
    outData.channelMask = record.channelMask;
    outData.stride = record.stride;
    outData.vertexCount = m_VertexCount;
    m_StreamMapped[stream] = 1;
    return true;
}

// Does nothing for a stream that was not mapped, so a stray or repeated call is harmless.
void GLES3VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_StreamMapped[stream] == 0)
        return;
    Stream& record = m_Records[stream];
    DataBufferGLES30* buffer = record.buffers[record.current];
    if (buffer != nullptr)
    {
        if (IsBufferMappingAllowedGLES30())
            buffer->Unmap();
        else
            buffer->AllocateWithData(int32_t(uint64_t(m_VertexCount) * record.stride), record.copy);
    }
    m_StreamMapped[stream] = 0;
}

// Goes through the shader locations, finds the input each one reads and the mesh channel bound to
// that input, and points the location at the channel's place in its stream. Locations whose input
// is not targeted, or whose channel has no buffer behind it, stay disabled.
void GLES3VBO::BuildVertexLayout(const VertexChannelBindings& channels, VertexAttributeLayoutGLES30& layout) const
{
    // A stream without a current buffer (its storage was refused) feeds nothing: a name of 0 would make
    // its offsets client pointers.
    uint32_t vboChannels = 0;
    for (const Stream& stream : m_Records)
        if (stream.buffers[stream.current] != nullptr)
            vboChannels |= stream.channelMask;
    const auto feed = [&](int location, int channel) {
        const ChannelInfo& info = m_Channels[channel];
        // The mask keeps the stream number within 0 to 3, whatever the channel table holds.
        const Stream& stream = m_Records[info.stream & 3];
        const DataBufferGLES30* buffer = stream.buffers[stream.current];
        SetLocation(layout, location, buffer != nullptr ? buffer->GetName() : 0, info.offset, info.format,
                    info.dimension, stream.stride);
    };
    const uint32_t inputs = channels.GetTargetMask();
    for (int location = 0; location < kVertexLocationsGLES30; ++location)
    {
        const int input = GetVertexLocationInputGLES30(location);
        if ((inputs & (1u << input)) == 0)
            continue;
        const int source = channels.GetSourceForTarget(input);
        if (source >= 0 && source < kVertexChannelCount && (vboChannels & (1u << source)) != 0)
            feed(location, source);
    }
    // Given the channels the mesh has, not those the shader binds, since generated coordinates can
    // need a position or normal that no ordinary input reads.
    AddTexGenCopies(*m_Device, vboChannels, feed);
}

// Common end of DrawVBO and DrawCustomIndexed. The index buffer is only borrowed: its release
// stays with the caller. A null buffer or a topology outside 0 to 5 draws nothing.
void GLES3VBO::DrawIndexed(DataBufferGLES30* indexBuffer, const VertexChannelBindings& channels, int topology,
                           uint32_t indexCount, uint32_t firstIndexByte, uint32_t vertexCount)
{
    if (indexBuffer == nullptr || topology < 0 || topology > 5)
        return;
    // Colours count as present only when colour input 2 is fed by the colour channel 2 itself, not
    // when another channel is redirected to it.
    m_Device->SetMeshHasVertexColors(channels.GetSourceForTarget(2) == 2);
    m_Device->SetDrawPrimitiveType(topology);
    m_Device->BeforeDrawCall(false);
    VertexAttributeLayoutGLES30 layout;
    BuildVertexLayout(channels, layout);
    ApplyVertexAttributeLayoutGLES30(layout);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetName());
    // Times the glDrawElements call on the CPU; the GPU's own work may finish much later.
    const uint64_t start = GetMonotonicNanoseconds();
    // With an element buffer bound, the last argument is a byte offset into it and not an address.
    glDrawElements(kTopologyPrimitives[topology], GLsizei(indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(uintptr_t(firstIndexByte)));
    const uint64_t elapsed = GetMonotonicNanoseconds() - start;
    m_Device->AddDrawStats(PrimitiveCount(topology, int(indexCount)), int(vertexCount), elapsed);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The element binding was changed by direct GL calls, so what the device remembers about
    // bindings no longer holds.
    m_Device->ForgetBufferBindings();
    // The draw is noted on the current buffer of every stream that has one, even if this layout
    // read nothing from it.
    for (Stream& stream : m_Records)
        if (stream.buffers[stream.current] != nullptr)
            stream.buffers[stream.current]->RecordRender();
    indexBuffer->RecordRender();
}

void GLES3VBO::DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       int topology, uint32_t, uint32_t vertexCount)
{
    // Compares index positions in 64 bits so the sum cannot wrap. Byte 12 is index 6, so a draw of
    // 30 indices from there needs at least 36 stored ones.
    if (uint64_t(firstIndexByte) / 2 + indexCount > m_Indices.size())
    {
        ErrorString(FormatString("Draw of %u indices at byte %u is past the %zu stored indices", indexCount,
                                 firstIndexByte, m_Indices.size()));
        return;
    }
    // ES has no quad primitive, so topology 2 is turned into triangles below; the others are drawn
    // straight from the stored index buffer.
    if (topology != 2)
    {
        DrawIndexed(m_IndexBuffer, channels, topology, indexCount, firstIndexByte, vertexCount);
        return;
    }
    // Leftover indices are dropped: 10 indices make 2 quads. Fewer than four draw nothing.
    const uint32_t quads = indexCount / 4;
    if (quads == 0)
        return;
    std::vector<uint16_t> list(size_t(quads) * 6);
    const uint16_t* source = m_Indices.data() + firstIndexByte / 2;
    for (uint32_t q = 0; q < quads; ++q)
    {
        // The quad 4, 5, 6, 7 becomes the triangles 4, 5, 6 and 4, 6, 7, which share the diagonal
        // and keep the winding.
        const uint16_t* in = source + 4 * q;
        uint16_t* out = &list[size_t(q) * 6];
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
    }
    // Twelve bytes for each quad: six indices of two bytes.
    DataBufferGLES30* buffer = Pool().AcquireBuffer(int64_t(12) * quads, kDataBufferIndexDynamic);
    if (buffer == nullptr)
        return;
    buffer->AllocateWithData(int32_t(12 * quads), list.data());
    // Drawn as topology 0 from offset 0, because the temporary list holds only this draw's
    // triangles. DrawIndexed notes the draw on the buffer before it is released below.
    DrawIndexed(buffer, channels, 0, 6 * quads, 0, vertexCount);
    buffer->Release();
}

// Draws the stored vertices with indices supplied for this one call, through a temporary index
// buffer. The indices count from the first stored vertex; vertexRangeBegin is not added to them.
void GLES3VBO::DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices,
                                 uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                                 uint32_t vertexRangeEnd, uint32_t)
{
    if (indices == nullptr || indexCount == 0)
        return;
    // The end is exclusive, so it may equal the vertex count. The range's length is reported as
    // the vertex count in the statistics.
    if (vertexRangeEnd < vertexRangeBegin || vertexRangeEnd > m_VertexCount)
    {
        ErrorString(FormatString("Vertex range %u-%u is outside the %u stored vertices", vertexRangeBegin,
                                 vertexRangeEnd, m_VertexCount));
        return;
    }
    DataBufferGLES30* buffer = Pool().AcquireBuffer(int64_t(2) * indexCount, kDataBufferIndexDynamic);
    if (buffer == nullptr)
        return;
    buffer->AllocateWithData(int32_t(2 * indexCount), indices);
    DrawIndexed(buffer, channels, topology, indexCount, 0, vertexRangeEnd - vertexRangeBegin);
    buffer->Release();
}

// Rebuilds the buffers after the GL context was lost, from the CPU copies of indices and vertices.
void GLES3VBO::Recreate()
{
    if (m_IndexBuffer != nullptr)
    {
        // The name belonged to the lost context, so it is dropped first, and the object is deleted
        // and not released, which keeps it from returning to the pool.
        m_IndexBuffer->ForgetName();
        delete m_IndexBuffer;
        m_IndexBuffer =
            Pool().AcquireBuffer(int64_t(m_Indices.size()) * 2,
                                 m_IndicesDynamic ? kDataBufferIndexDynamic : kDataBufferIndexStatic);
        if (m_IndexBuffer != nullptr)
            m_IndexBuffer->AllocateWithData(int32_t(m_Indices.size() * 2), m_Indices.data());
        else
            m_Indices.clear();
    }
    for (unsigned i = 0; i < kMaxVertexStreams; ++i)
    {
        Stream& stream = m_Records[i];
        for (DataBufferGLES30*& buffer : stream.buffers)
        {
            if (buffer != nullptr)
            {
                buffer->ForgetName();
                delete buffer;
            }
            buffer = nullptr;
        }
        // Only slot 0 is refilled; MapVertexStream acquires buffers for the other two when the
        // ring reaches them.
        stream.current = 0;
        const int32_t size = int32_t(uint64_t(m_VertexCount) * stream.stride);
        // A stream that was never filled has no stride or no copy and stays without a buffer.
        if (size > 0 && stream.copy != nullptr)
        {
            stream.buffers[0] = Pool().AcquireBuffer(size, StreamKind(i));
            if (stream.buffers[0] != nullptr)
                stream.buffers[0]->AllocateWithData(size, stream.copy);
        }
    }
}

// Counts all three ring slots of each stream, not only the current one. The CPU copies are not
// included.
int32_t GLES3VBO::GetRuntimeMemorySize() const
{
    int32_t total = m_IndexBuffer != nullptr ? m_IndexBuffer->GetSize() : 0;
    for (const Stream& stream : m_Records)
        for (const DataBufferGLES30* buffer : stream.buffers)
            if (buffer != nullptr)
                total += buffer->GetSize();
    return total;
}

// Gives the name of the buffer that transform feedback writes stream 0 into, or 0 when there is
// none. Later draws read the same buffer, since it is the stream's current one.
GLuint GLES3VBO::GetStreamOutputBuffer()
{
    Stream& stream = m_Records[0];
    DataBufferGLES30*& current = stream.buffers[stream.current];
    if (current == nullptr || stream.channelMask == 0)
        return 0;
    const int32_t size = int32_t(uint64_t(m_VertexCount) * stream.stride);
    // The first use swaps the stream's buffer for one of the transform feedback kind. Its old
    // vertices are not copied across, so the output has to supply them.
    if (current->GetBinding() != kDataBufferTransformFeedback)
    {
        // On a refusal (reported by the pool) the stream keeps the buffer it draws from.
        DataBufferGLES30* output = Pool().AcquireBuffer(size, kDataBufferTransformFeedback);
        if (output == nullptr)
            return 0;
        ReleaseBuffer(current);
        current = output;
        current->EnsureAllocated(size);
    }
    // Same ring as in MapVertexStream, so output does not land in a buffer still being read. A
    // next slot left over from ordinary vertex data has the wrong kind and is replaced as well.
    if (current->IsInUse())
    {
        const int next = (stream.current + 1) % 3;
        DataBufferGLES30*& slot = stream.buffers[next];
        if (slot != nullptr && (slot->GetBinding() != kDataBufferTransformFeedback || slot->IsInUse()))
            ReleaseBuffer(slot);
        if (slot == nullptr)
        {
            slot = Pool().AcquireBuffer(size, kDataBufferTransformFeedback);
            if (slot == nullptr)
                return 0;
            slot->EnsureAllocated(size);
        }
        stream.current = next;
    }
    DataBufferGLES30* buffer = stream.buffers[stream.current];
    buffer->RecordUpdate();
    return buffer->GetName();
}

// ---- DynamicGLES3VBO

DynamicGLES3VBO::DynamicGLES3VBO(GfxDeviceGLES30* device) : m_Device(device) {}

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    DropChunk();
    ReleaseBuffer(m_QuadIndexBuffer);
}

// Ends the current chunk, drawn or not. Mapped buffers are unmapped before they are released, so
// none goes back while still mapped. Clearing the vectors keeps their capacity, which spares the
// next chunk an allocation.
void DynamicGLES3VBO::DropChunk()
{
    if (m_VertexMapped && m_VertexBuffer != nullptr)
        m_VertexBuffer->Unmap();
    if (m_IndexMapped && m_IndexBuffer != nullptr)
        m_IndexBuffer->Unmap();
    m_VertexMapped = m_IndexMapped = false;
    ReleaseBuffer(m_VertexBuffer);
    ReleaseBuffer(m_IndexBuffer);
    m_VertexCount = m_IndexCount = 0;
    m_CpuVertices.clear();
    m_CpuIndices.clear();
}

// Opens a new chunk and discards the previous one. Vertices and indices each go into a mapped
// buffer or into CPU memory, chosen independently. On false the output pointers are not written
// and no chunk is open.
bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                               void** outVertices, void** outIndices)
{
    DropChunk();
    // 65536 vertices are as many as 16-bit indices can address, and the index limit amounts to 32
    // MiB, so the byte sizes below stay within 32 bits.
    if (maxVertices > 65536 || maxIndices > 0x1000000)
    {
        ErrorString(FormatString("Dynamic chunk of %u vertices and %u indices is too large", maxVertices, maxIndices));
        return false;
    }
    // Vertices are interleaved with the chunk's channels in ascending order; DrawChunk adds up the
    // same sizes in the same order to find each offset.
    int32_t stride = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if ((channelMask & (1u << channel)) != 0)
            stride += GetDefaultVertexChannelSize(channel);
    const uint32_t vertexBytes = RoundUp64(uint64_t(stride) * maxVertices);
    const uint32_t indexBytes = RoundUp64(uint64_t(2) * maxIndices);
    bool mapVertices = false;
    bool mapIndices = false;
    if (IsBufferMappingAllowedGLES30())
    {
        // Small chunks go to CPU memory unless UpdateByMapping asks otherwise. Empty ones are not
        // mapped, since GL rejects a mapping of length 0.
        mapVertices = vertexBytes != 0 && (vertexBytes >= uint32_t(kChunkBufferThreshold) || UpdateByMapping());
        mapIndices = indexBytes != 0 && (indexBytes >= uint32_t(kChunkBufferThreshold) || UpdateByMapping());
    }
    void* vertices = nullptr;
    void* indices = nullptr;
    if (mapVertices)
    {
        m_VertexBuffer = Pool().AcquireBuffer(vertexBytes, kDataBufferVertexDynamic);
        if (m_VertexBuffer == nullptr)
            return false; // refused by the pool (reported there)
        vertices = m_VertexBuffer->Map(0, int32_t(vertexBytes), kChunkMapAccess);
        // Stays false when the mapping failed, so DropChunk does not unmap a buffer that was not
        // mapped.
        m_VertexMapped = vertices != nullptr;
    }
    else
    {
        if (m_CpuVertices.size() < vertexBytes)
            m_CpuVertices.resize(vertexBytes);
        vertices = vertexBytes != 0 ? m_CpuVertices.data() : nullptr;
    }
    if (mapIndices)
    {
        m_IndexBuffer = Pool().AcquireBuffer(indexBytes, kDataBufferIndexDynamic);
        if (m_IndexBuffer == nullptr)
        {
            DropChunk(); // refused by the pool (reported there); the vertex mapping goes with it
            return false;
        }
        indices = m_IndexBuffer->Map(0, int32_t(indexBytes), kChunkMapAccess);
        m_IndexMapped = indices != nullptr;
    }
    else
    {
        // Sized in 16-bit elements, hence half the byte count.
        if (m_CpuIndices.size() < indexBytes / 2)
            m_CpuIndices.resize(indexBytes / 2);
        indices = indexBytes != 0 ? m_CpuIndices.data() : nullptr;
    }
    // A mapping the driver refused lends nothing: the caller draws nothing rather than writing through null.
    if ((vertexBytes != 0 && vertices == nullptr) || (indexBytes != 0 && indices == nullptr))
    {
        DropChunk();
        return false;
    }
    if (outVertices != nullptr)
        *outVertices = vertices;
    if (outIndices != nullptr)
        *outIndices = indices;
    m_Kind = renderMode;
    m_ChannelMask = channelMask;
    m_Stride = stride;
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    return true;
}

// Ends the writing with the counts really used, which may be lower than those asked for. Mapped
// data is flushed and unmapped; CPU data is uploaded when large enough and otherwise left for
// DrawChunk to read from client memory.
void DynamicGLES3VBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    if (actualVertices > m_MaxVertices || actualIndices > m_MaxIndices)
    {
        ErrorString(FormatString("Dynamic chunk released with %u vertices and %u indices; it holds at most %u and %u",
                                 actualVertices, actualIndices, m_MaxVertices, m_MaxIndices));
        // Larger counts are cut to what GetChunk reserved, so neither the flush nor the draw goes
        // beyond the lent memory.
        actualVertices = std::min(actualVertices, m_MaxVertices);
        actualIndices = std::min(actualIndices, m_MaxIndices);
    }
    const uint64_t vertexBytes = uint64_t(m_Stride) * actualVertices;
    const int32_t vertexLength = int32_t(RoundUp64(vertexBytes));
    if (m_VertexBuffer != nullptr)
    {
        if (m_VertexMapped)
        {
            if (vertexLength > 0)
                m_VertexBuffer->FlushMappedRange(0, std::min(vertexLength, m_VertexBuffer->GetSize()));
            // Done even when there was nothing to flush, because GL refuses to draw from a buffer
            // that is still mapped.
            m_VertexBuffer->Unmap();
            m_VertexMapped = false;
        }
    }
    else if (vertexBytes >= uint64_t(kChunkBufferThreshold))
    {
        // Refused by the pool (reported there), the vertices are drawn from client memory.
        m_VertexBuffer = Pool().AcquireBuffer(vertexLength, kDataBufferVertexDynamic);
        // The upload reads the rounded length, so the copy must be at least that long: 50 vertices
        // of 24 bytes are 1200 bytes but 1216 are uploaded.
        m_CpuVertices.resize(std::max(m_CpuVertices.size(), size_t(vertexLength)));
        if (m_VertexBuffer != nullptr)
            m_VertexBuffer->Upload(0, vertexLength, m_CpuVertices.data());
    }
    const uint64_t indexBytes = uint64_t(2) * actualIndices;
    const int32_t indexLength = int32_t(RoundUp64(indexBytes));
    if (m_IndexBuffer != nullptr)
    {
        if (m_IndexMapped)
        {
            if (indexLength > 0)
                m_IndexBuffer->FlushMappedRange(0, std::min(indexLength, m_IndexBuffer->GetSize()));
            m_IndexBuffer->Unmap();
            m_IndexMapped = false;
        }
    }
    else if (indexBytes >= uint64_t(kChunkBufferThreshold))
    {
        m_IndexBuffer = Pool().AcquireBuffer(indexLength, kDataBufferIndexDynamic);
        m_CpuIndices.resize(std::max(m_CpuIndices.size(), size_t(indexLength / 2)));
        if (m_IndexBuffer != nullptr)
            m_IndexBuffer->Upload(0, indexLength, m_CpuIndices.data());
    }
    m_VertexCount = int32_t(actualVertices);
    m_IndexCount = int32_t(actualIndices);
}

// Returns an index buffer covering at least vertices / 4 quads, kept from draw to draw. A longer
// list begins with the same indices as a shorter one, so a larger buffer serves smaller draws and
// is rebuilt only to grow. The VBO keeps ownership: the caller must not release it.
DataBufferGLES30* DynamicGLES3VBO::QuadIndexBuffer(uint32_t vertices)
{
    const uint32_t quads = vertices / 4;
    // For 10 vertices this is 2 quads and 24 bytes; the two spare vertices are left out.
    const int32_t bytes = int32_t(12 * quads);
    if (m_QuadIndexBuffer != nullptr && m_QuadIndexBuffer->IsAllocated() && m_QuadIndexBuffer->GetSize() >= bytes)
        return m_QuadIndexBuffer;
    const std::vector<uint16_t> list = QuadList(quads);
    ReleaseUnlessReusable(m_QuadIndexBuffer, bytes);
    if (m_QuadIndexBuffer == nullptr)
        m_QuadIndexBuffer = Pool().AcquireBuffer(bytes, kDataBufferIndexStatic);
    if (m_QuadIndexBuffer == nullptr)
        return nullptr; // refused by the pool (reported there)
    m_QuadIndexBuffer->AllocateWithData(bytes, list.data());
    return m_QuadIndexBuffer;
}

// Draws the chunk as filled at the last ReleaseChunk; the chunk stays open to further draws until
// it is dropped. A mask of 0 means the shader takes every channel the chunk has.
void DynamicGLES3VBO::DrawChunk(uint32_t shaderChannelMask)
{
    if (m_VertexCount == 0)
        return;
    const uint32_t channels = shaderChannelMask != 0 ? (m_ChannelMask & shaderChannelMask) : m_ChannelMask;
    VertexAttributeLayoutGLES30 layout;
    const GLuint buffer = m_VertexBuffer != nullptr ? m_VertexBuffer->GetName() : 0;
    // Without a buffer the layout carries buffer name 0, so each attribute needs a real address:
    // the start of the CPU vertices plus the channel's offset.
    const uint64_t base = m_VertexBuffer != nullptr ? 0 : uint64_t(uintptr_t(m_CpuVertices.data()));
    uint32_t offsets[kVertexChannelCount] = {};
    uint32_t offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if ((m_ChannelMask & (1u << channel)) != 0)
        {
            offsets[channel] = offset;
            offset += uint32_t(GetDefaultVertexChannelSize(channel));
        }
    const auto feed = [&](int location, int channel) {
        SetLocation(layout, location, buffer, base + offsets[channel], GetDefaultVertexChannelFormat(channel),
                    GetDefaultVertexChannelDimension(channel), uint32_t(m_Stride));
    };
    // Each channel feeds its standard input: position 1, normal 3, colour 2, UV0 5, UV1 6, tangent 7.
    constexpr int kStandardLocation[kVertexChannelCount] = {0, 2, 1, 3, 4, 5};
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if ((channels & (1u << channel)) != 0)
            feed(kStandardLocation[channel], channel);
    // Uses the chunk's full mask, so a position or normal the shader mask leaves out can still
    // feed generated coordinates.
    AddTexGenCopies(*m_Device, m_ChannelMask, feed);

    // The device is told the primitive that is really submitted: quads (kind 2) count as triangles
    // because they are drawn through a triangle index list.
    switch (m_Kind)
    {
    case 1:
    case 3: m_Device->SetDrawPrimitiveType(1); break;
    case 4: m_Device->SetDrawPrimitiveType(3); break;
    case 5: m_Device->SetDrawPrimitiveType(5); break;
    case 0:
    case 2:
    case 6: m_Device->SetDrawPrimitiveType(0); break;
    default: break;
    }
    m_Device->SetMeshHasVertexColors((channels & 4u) != 0);
    m_Device->BeforeDrawCall(false);
    ApplyVertexAttributeLayoutGLES30(layout);

    const void* indices = nullptr;
    const bool indexBuffer = m_IndexBuffer != nullptr;
    if (indexBuffer)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer->GetName());
    else
    {
        // With no element buffer bound, GL takes the index argument as an address, so small index
        // lists are read from CPU memory.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        indices = m_CpuIndices.empty() ? nullptr : m_CpuIndices.data();
    }
    const int v = m_VertexCount;
    const int i = m_IndexCount;
    int primitives = 0;
    // Kinds 1 and 2 are drawn from the vertex count alone and ignore the chunk's indices; the
    // others use the index count.
    switch (m_Kind)
    {
    case 0:
    case 6:
        glDrawElements(GL_TRIANGLES, i, GL_UNSIGNED_SHORT, indices);
        primitives = i / 3;
        break;
    case 1:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, v);
        primitives = v - 2;
        break;
    case 2:
    {
        DataBufferGLES30* quads = QuadIndexBuffer(uint32_t(v));
        // Leaves only the switch, so the bindings are still restored below and the draw counts no
        // primitives.
        if (quads == nullptr)
            break;
        // Bound after QuadIndexBuffer returns, as filling that buffer may change the binding. It
        // replaces the chunk's own element binding, and the null argument then means offset 0.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads->GetName());
        glDrawElements(GL_TRIANGLES, (v / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        quads->RecordRender();
        primitives = v / 2;
        break;
    }
    case 3:
        glDrawElements(GL_TRIANGLE_STRIP, i, GL_UNSIGNED_SHORT, indices);
        // A strip needs three indices for its first triangle, so shorter ones count as none
        // instead of going negative.
        primitives = i >= 3 ? i - 2 : 0;
        break;
    case 4:
        glDrawElements(GL_LINES, i, GL_UNSIGNED_SHORT, indices);
        primitives = i;
        break;
    case 5:
        glDrawElements(GL_POINTS, i, GL_UNSIGNED_SHORT, indices);
        primitives = 2 * i;
        break;
    default:
        break;
    }
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->RecordRender();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->RecordRender();
    if (indexBuffer)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_Device->ForgetBufferBindings();
    // The time is passed as 0 because this path does not measure its GL calls.
    m_Device->AddDrawStats(primitives, v, 0);
}

// Nothing is refilled here: the chunk's contents are dropped, and the quad list is built again
// when a quad chunk next needs it.
void DynamicGLES3VBO::Recreate()
{
    // The context is gone: the held names are invalid and are dropped without GL calls.
    for (DataBufferGLES30** held : {&m_VertexBuffer, &m_IndexBuffer, &m_QuadIndexBuffer})
    {
        if (*held != nullptr)
        {
            (*held)->ForgetName();
            delete *held;
        }
        *held = nullptr;
    }
    // With the flags cleared, the next DropChunk does not try to unmap; with the counts at 0,
    // DrawChunk draws nothing until a new chunk has been filled and released.
    m_VertexMapped = m_IndexMapped = false;
    m_VertexCount = m_IndexCount = 0;
    m_CpuVertices.clear();
    m_CpuIndices.clear();
}
