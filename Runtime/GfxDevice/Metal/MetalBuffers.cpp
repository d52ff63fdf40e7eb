/*
 * Holds the vertex and index memory behind Metal draws. MetalVBO keeps uploaded meshes, with three
 * rotating copies when a stream is dynamic, while DynamicMetalVBO writes short-lived vertices and
 * indices into its own per-frame rings. Converted quads and caller-supplied indices go through one
 * index ring that the MetalVBO objects share. A ring has three chunks, one picked per frame index,
 * and must be selected for the frame before it is allocated from. Draws bind their streams first,
 * then call PrepareDraw, and encode only if it succeeds.
 */
#include "Runtime/GfxDevice/Metal/MetalBuffers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalFrame.h"

namespace
{
// File-wide state: the MetalVBO draws of a frame append to the same chunk, so its used mark moves
// with each submitted part.
MetalFrameRing s_SharedIndexRing;

// Gives 0 for 0, 64 for 1 to 64 and 128 for 65. Chunks start at 0 and advance by such sizes, so
// each offset handed out is a multiple of 64.
uint64_t RoundUp64(uint64_t bytes)
{
    return (bytes + 63u) & ~uint64_t(63u);
}

// Topology 2, quads, has no Metal primitive and falls to Triangle here; the draw methods turn
// quads into triangle lists first and submit them as topology 0.
MetalPrimitiveType PrimitiveForTopology(int topology)
{
    switch (topology)
    {
    case 1:
        return MetalPrimitiveType::TriangleStrip;
    case 3:
        return MetalPrimitiveType::Line;
    case 4:
        return MetalPrimitiveType::LineStrip;
    case 5:
        return MetalPrimitiveType::Point;
    default:
        return MetalPrimitiveType::Triangle;
    }
}

// Indices per part when a draw is split so that each part fits one shared allocation, and how many
// indices consecutive parts share (strips continue from the previous part; an even start keeps the
// strip's winding).
void SplitRule(int topology, uint32_t& partIndices, uint32_t& overlap)
{
    switch (topology)
    {
    case 0:
        // 63999 is 3 * 21333, so no triangle is cut in two at a part's end.
        partIndices = 63999;
        overlap = 0;
        break;
    case 1:
        // The next part starts 63996 indices on, an even step. For a strip of 100000, the parts
        // begin at 0 and 63996, and the second repeats the last two indices of the first.
        partIndices = 63998;
        overlap = 2;
        break;
    case 4:
        // The shared index lets the second part begin at 63999, so the segment from there to index
        // 64000 is drawn too.
        partIndices = 64000;
        overlap = 1;
        break;
    default:
        // An even size keeps the index pairs of a line list together; points can be cut anywhere.
        partIndices = 64000;
        overlap = 0;
        break;
    }
}
} // namespace

// With data the new buffer starts as a copy of it, so the source need not outlive the call.
// Without data only the length counts and the caller fills the buffer later.
MetalBuffer NewMetalBuffer(const void* data, uint64_t length)
{
    MetalDevice device = MetalGetFrameDevice();
    return data != nullptr ? device.newBufferWithBytes(data, length, kMetalResourceOptionsDefault)
                           : device.newBufferWithLength(length, kMetalResourceOptionsDefault);
}

void* MetalBufferContents(const MetalBuffer& buffer, uint64_t offset)
{
    uint8_t* contents = static_cast<uint8_t*>(buffer.contents());
    return contents != nullptr ? contents + offset : nullptr;
}

// A buffer of exactly the wanted length is kept and overwritten in place; another length, an empty
// handle or forceNew gives a new one. The caller must store the result, as it may be a different
// buffer. Null data on a kept buffer leaves its contents alone.
MetalBuffer UpdateMetalBuffer(const MetalBuffer& buffer, bool forceNew, const void* data, uint64_t length,
                              uint64_t* outLength)
{
    MetalBuffer result;
    if (buffer && buffer.length() == length && !forceNew)
    {
        result = buffer;
        if (data != nullptr && result.contents() != nullptr)
            std::memcpy(result.contents(), data, size_t(length));
    }
    else
        result = NewMetalBuffer(data, length);
    if (outLength != nullptr)
        *outLength = result.length();
    return result;
}

// Makes room for size more bytes after the used mark. With 128 used and 100 wanted, 256 are
// required; a smaller chunk gets a new 256-byte buffer and used goes back to 0. Nothing is copied
// over, so callers must read used and the buffer after this call, not before.
void EnsureRingChunkCapacity(MetalRingChunk& chunk, uint64_t size)
{
    const uint64_t required = RoundUp64(size) + chunk.used;
    if (chunk.capacity >= required && chunk.buffer)
        return;
    chunk.buffer = NewMetalBuffer(nullptr, required);
    chunk.capacity = required;
    chunk.used = 0;
}

void SelectRingChunk(MetalFrameRing& ring, int frameIndex)
{
    // The unsigned cast keeps the remainder in 0 to 2 even for a negative index. Frame 7 takes
    // chunk 1, last used by frame 4 when indices run in sequence.
    MetalRingChunk& chunk = ring.chunks[uint32_t(frameIndex) % 3u];
    // If the GPU has not finished the chunk's earlier frame, its memory must not be overwritten.
    // Zero capacity makes the next allocation replace the buffer; otherwise the old one is filled
    // again from the start.
    if (chunk.frame != -1 && MetalIsFrameInFlight(chunk.frame))
        chunk.capacity = 0;
    chunk.frame = frameIndex;
    chunk.used = 0;
    ring.current = &chunk;
}

void SelectSharedIndexChunk(int frameIndex)
{
    SelectRingChunk(s_SharedIndexRing, frameIndex);
}

MetalRingChunk& GetSharedIndexChunk()
{
    return *s_SharedIndexRing.current;
}

// Returns where to write but does not reserve the space: the caller fills it, reads the chunk's
// used mark as the draw offset and then advances it. One call yields at most 128000 bytes, so
// larger draws must come in parts, and outBytes tells how much was granted.
uint16_t* AllocateSharedIndices(uint32_t count, uint32_t& outBytes)
{
    const uint32_t bytes = count > uint32_t(kMetalMaxSharedIndices) ? 128000u : 2u * count;
    MetalRingChunk& chunk = *s_SharedIndexRing.current;
    if (!chunk.buffer)
    {
        // A chunk without a buffer starts with at least 131072 bytes, enough for one allocation of
        // the largest size, so small first draws do not force it to grow at once.
        const uint64_t size = std::max<uint64_t>(bytes, 131072u);
        chunk.buffer = NewMetalBuffer(nullptr, size);
        chunk.capacity = size;
        chunk.used = 0;
    }
    EnsureRingChunkCapacity(chunk, bytes);
    outBytes = bytes;
    return static_cast<uint16_t*>(MetalBufferContents(chunk.buffer, chunk.used));
}

void ReleaseSharedIndexRing()
{
    for (MetalRingChunk& chunk : s_SharedIndexRing.chunks)
        chunk = MetalRingChunk();
    // The current pointer stays valid after the release; the next allocation finds no buffer there
    // and makes one.
    s_SharedIndexRing.current = &s_SharedIndexRing.chunks[0];
}

// MetalVBO.

MetalVBO::MetalVBO(GfxDeviceMetal& device) : m_Device(device) {}

MetalVBO::~MetalVBO() = default;

bool MetalVBO::HasDynamicStreamWithChannels() const
{
    for (unsigned j = 0; j < kMaxVertexStreams; ++j)
        if (m_StreamModes[j] == kVertexStreamModeDynamic && m_Streams[j].channelMask != 0)
            return true;
    return false;
}

void MetalVBO::UpdateVertexData(const VertexBufferData& data)
{
    m_StrideMask = 0;
    bool dynamic = false;
    for (unsigned j = 0; j < kMaxVertexStreams; ++j)
        dynamic = dynamic || (m_StreamModes[j] == kVertexStreamModeDynamic && data.streams[j].channelMask != 0);
    // Three sets let the CPU write one while the GPU reads another. The test uses the incoming
    // streams because m_Streams still describes the previous upload at this point.
    m_CopySets = dynamic ? 3 : 1;
    for (unsigned j = 0; j < kMaxVertexStreams; ++j)
    {
        m_Streams[j] = data.streams[j];
        const uint64_t size = uint64_t(data.vertexCount) * data.streams[j].stride;
        if (size > 0)
        {
            // A stream shorter than the vertex count is copied as far as it goes; the rest stays zero.
            const uint64_t offset = data.streams[j].offset;
            // The offset is compared before the subtraction, which would otherwise wrap around as
            // unsigned. For 100 vertices of stride 24 and 2000 bytes from the offset on, 2000 of
            // 2400 are available; null data gives 0.
            const uint64_t available =
                data.data != nullptr && offset < data.dataSize ? std::min<uint64_t>(size, data.dataSize - offset) : 0;
            if (available < size)
                ErrorString(FormatString("metal: vertex stream %u holds %llu of the %llu bytes of %u vertices", j,
                                         static_cast<unsigned long long>(available),
                                         static_cast<unsigned long long>(size), data.vertexCount));
            for (int set = 0; set < m_CopySets; ++set)
            {
                if (available == size)
                    m_VertexBuffers[set][j] = UpdateMetalBuffer(m_VertexBuffers[set][j], false,
                                                                data.data + offset, size, nullptr);
                else
                {
                    // UpdateMetalBuffer would read the full size from the source, past its end, so
                    // a short stream gets a fresh buffer and a copy of the available part only.
                    MetalBuffer buffer = NewMetalBuffer(nullptr, size);
                    if (available > 0 && buffer.contents() != nullptr)
                        std::memcpy(buffer.contents(), data.data + offset, size_t(available));
                    m_VertexBuffers[set][j] = buffer;
                }
            }
            // Packs one stride per byte for the vertex descriptor lookup: strides 24 and 16 in
            // streams 0 and 1 give 0x1018.
            m_StrideMask |= (data.streams[j].stride & 0xFFu) << (8 * j);
        }
        else
            for (int set = 0; set < m_CopySets; ++set)
                m_VertexBuffers[set][j] = MetalBuffer();
        // Clears copies left from an earlier upload that used three sets.
        for (int set = m_CopySets; set < 3; ++set)
            m_VertexBuffers[set][j] = MetalBuffer();
    }
    std::copy(std::begin(data.channels), std::end(data.channels), std::begin(m_Channels));
    m_VertexCount = data.vertexCount;
    // Mapping starts over at set 0 and writes there until a draw has used it; -1 marks a set that
    // no draw has recorded a frame for.
    m_CurrentSet = 0;
    m_CurrentSetDrawn = false;
    std::fill(std::begin(m_SetFrames), std::end(m_SetFrames), -1);
}

void MetalVBO::UpdateIndexData(const IndexBufferData& data)
{
    // Indices are 16 bits wide. m_IndexBytes takes the buffer's length, which DrawVBO checks its
    // ranges against.
    if (data.indices != nullptr && data.count > 0)
        m_IndexBuffer =
            UpdateMetalBuffer(m_IndexBuffer, false, data.indices, uint64_t(data.count) * 2u, &m_IndexBytes);
    else
        m_IndexBuffer = MetalBuffer();
}

// Moves on to the next of the three sets, in the order 0, 1, 2, 0, and brings it up to date from
// the set just left. This covers every stream that has a buffer, since a draw binds its streams
// from a single set.
void MetalVBO::AdvanceCopySet()
{
    const int previous = m_CurrentSet;
    m_CurrentSet = (m_CurrentSet + 1) % 3;
    m_CurrentSetDrawn = false;
    // Must be known before the copy below, which would otherwise write into memory that an
    // unfinished frame still reads.
    const bool inFlight = m_SetFrames[m_CurrentSet] != -1 && MetalIsFrameInFlight(m_SetFrames[m_CurrentSet]);
    for (unsigned j = 0; j < kMaxVertexStreams; ++j)
    {
        const MetalBuffer& from = m_VertexBuffers[previous][j];
        MetalBuffer& to = m_VertexBuffers[m_CurrentSet][j];
        if (!from)
            continue;
        // The GPU may still read this set: the stream goes on in a fresh buffer.
        if (inFlight || !to || to.length() != from.length())
            to = NewMetalBuffer(nullptr, from.length());
        // Streams the caller does not write this time keep their latest contents.
        if (to.contents() != nullptr && from.contents() != nullptr)
            std::memcpy(to.contents(), from.contents(), size_t(from.length()));
    }
}

// Hands out the buffer's own memory, so writes need no upload step and unmapping only clears the
// flag. A stream without a buffer, or an index out of range, returns false and leaves outData
// untouched.
bool MetalVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    // m_CopySets reflects the stream modes at the last upload, the other test those of now. Both
    // must agree, because with a single filled set the others have no buffers to move to.
    if (HasDynamicStreamWithChannels() && m_CopySets == 3)
    {
        // Only the first map after a draw changes sets. Mapping streams 0 and 1 one after the
        // other therefore writes both into the same set.
        if (m_CurrentSetDrawn)
            AdvanceCopySet();
    }
    else
        m_CurrentSet = 0;
    const MetalBuffer& buffer = m_VertexBuffers[m_CurrentSet][stream];
    if (!buffer)
    {
        PrintfConsole("metal: attempt to map null vertex buffer\n");
        return false;
    }
    outData.buffer = static_cast<uint8_t*>(buffer.contents());
    outData.channelMask = m_Streams[stream].channelMask;
    outData.stride = m_Streams[stream].stride;
    outData.vertexCount = m_VertexCount;
    m_StreamMapped[stream] = 1;
    return true;
}

void MetalVBO::UnmapVertexStream(unsigned stream)
{
    if (stream < kMaxVertexStreams)
        m_StreamMapped[stream] = 0;
}

// Counts one copy of the vertices, also when three sets exist: 100 vertices with strides 24 and 16
// and 600 index bytes give 4600.
int32_t MetalVBO::GetRuntimeMemorySize() const
{
    uint64_t strides = 0;
    for (const StreamInfo& s : m_Streams)
        strides += s.stride;
    return int32_t(m_IndexBytes + strides * m_VertexCount);
}

// Binds the current set's streams and, where the layout needs it, the default colour, then lets
// the device prepare the rest. On false the caller must not encode a draw.
bool MetalVBO::BindForDraw(const VertexChannelBindings& bindings)
{
    for (unsigned j = 0; j < kMaxVertexStreams; ++j)
        if (m_VertexBuffers[m_CurrentSet][j])
            m_Device.SetVertexStream(m_VertexBuffers[m_CurrentSet][j], 0, int(j));
    const MetalVertexDescriptorEntry& entry = m_Device.GetVertexDescriptorForChannels(bindings, m_Channels, m_StrideMask);
    if (entry.usesDefaultColor)
        m_Device.BindDefaultColorStream();
    if (!m_Device.PrepareDraw(&entry, bindings))
        return false;
    // Recorded only once the draw is going ahead. The frame tells AdvanceCopySet whether the GPU
    // may still read this set, and the flag makes the next map leave it.
    m_SetFrames[m_CurrentSet] = m_Device.GetFrameIndex();
    m_CurrentSetDrawn = true;
    return true;
}

// Draws from the buffer the shared chunk holds now, so it must run before the next
// AllocateSharedIndices, which may replace that buffer. The offset is passed in because the used
// mark has already moved past the data.
void MetalVBO::SubmitShared(int topology, uint32_t indexBytes, uint64_t offset)
{
    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    encoder.drawIndexedPrimitives(PrimitiveForTopology(topology), indexBytes / 2, MetalIndexType::UInt16,
                                  GetSharedIndexChunk().buffer, offset);
}

void MetalVBO::DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       int topology, uint32_t, uint32_t vertexCount)
{
    if (m_IndexBytes == 0)
        return;
    if (!m_VertexBuffers[m_CurrentSet][0] || !m_IndexBuffer)
    {
        PrintfConsole("metal: VB or IB is null\n");
        return;
    }
    // An odd start would fall inside a 16-bit index. The sum is made in 64 bits so that large
    // values cannot wrap and pass: 12 indices from byte 24 need a buffer of at least 48 bytes.
    if ((firstIndexByte & 1u) != 0 || uint64_t(firstIndexByte) + uint64_t(indexCount) * 2u > m_IndexBytes)
    {
        ErrorString(FormatString("metal: indices %u bytes from %u do not lie in the %llu-byte index buffer",
                                 indexCount * 2u, firstIndexByte, static_cast<unsigned long long>(m_IndexBytes)));
        return;
    }
    if (!BindForDraw(channels))
        return;
    if (topology == 2)
    {
        // At most as many quads per part as one shared allocation takes.
        constexpr uint32_t kQuadsPerPart = uint32_t(kMetalMaxSharedIndices) / 6u;
        // Each quad turns 4 indices into 6. Ten indices make 2 quads, hence 12 indices or 24
        // bytes, which take 64 in the chunk; the last two indices are dropped.
        const uint32_t quads = indexCount / 4u;
        const uint16_t* source =
            static_cast<const uint16_t*>(MetalBufferContents(m_IndexBuffer, firstIndexByte));
        for (uint32_t done = 0; done < quads && source != nullptr;)
        {
            const uint32_t part = std::min(quads - done, kQuadsPerPart);
            uint32_t bytes = 0;
            uint16_t* out = AllocateSharedIndices(6u * part, bytes);
            if (out == nullptr)
                break;
            const uint16_t* end = QuadsToTriangleIndices(out, bytes, source + 4u * done, int(part));
            const uint32_t written = uint32_t(end - out) * 2u;
            MetalRingChunk& chunk = GetSharedIndexChunk();
            // Read after the allocation, since growing the chunk sets used back to 0.
            const uint64_t offset = chunk.used;
            chunk.used += RoundUp64(written);
            SubmitShared(0, written, offset);
            done += part;
        }
    }
    else
        MetalGetRenderEncoder().drawIndexedPrimitives(PrimitiveForTopology(topology), indexCount,
                                                      MetalIndexType::UInt16, m_IndexBuffer, firstIndexByte);
    const int primitives = GetPrimitiveCount(int(indexCount), topology);
    m_Device.GetFrameStats().AddDraw(primitives, int(vertexCount));
}

// Draws the mesh with indices from the caller's memory. They are copied into the shared ring part
// by part, so the array is needed only during the call.
void MetalVBO::DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                                 int topology, uint32_t, uint32_t, uint32_t vertexCount)
{
    if (!m_VertexBuffers[m_CurrentSet][0])
    {
        PrintfConsole("metal: VB is null\n");
        return;
    }
    if (indices == nullptr || indexCount == 0)
        return;
    if (topology == 2)
    {
        // Quads are drawn as triangles: converted here like the index buffer's quads.
        std::vector<uint16_t> triangles(size_t(indexCount / 4u) * 6u);
        QuadsToTriangleIndices(triangles.data(), triangles.size() * 2u, indices, int(indexCount / 4u));
        if (!BindForDraw(channels))
            return;
        // The converted quads are a plain triangle list, so the rule for topology 0 applies and
        // parts need no overlap.
        uint32_t partIndices = 0, overlap = 0;
        SplitRule(0, partIndices, overlap);
        for (size_t done = 0; done < triangles.size(); done += partIndices)
        {
            const uint32_t part = uint32_t(std::min<size_t>(triangles.size() - done, partIndices));
            uint32_t bytes = 0;
            uint16_t* out = AllocateSharedIndices(part, bytes);
            if (out == nullptr)
                break;
            std::memcpy(out, triangles.data() + done, size_t(part) * 2u);
            MetalRingChunk& chunk = GetSharedIndexChunk();
            const uint64_t offset = chunk.used;
            chunk.used += RoundUp64(uint64_t(part) * 2u);
            SubmitShared(0, part * 2u, offset);
        }
        m_Device.GetFrameStats().AddDraw(GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
        return;
    }
    if (!BindForDraw(channels))
        return;
    uint32_t partIndices = 0, overlap = 0;
    SplitRule(topology, partIndices, overlap);
    for (uint32_t start = 0; start < indexCount;)
    {
        const uint32_t part = std::min(indexCount - start, partIndices);
        uint32_t bytes = 0;
        uint16_t* out = AllocateSharedIndices(part, bytes);
        if (out == nullptr)
            break;
        std::memcpy(out, indices + start, size_t(part) * 2u);
        MetalRingChunk& chunk = GetSharedIndexChunk();
        const uint64_t offset = chunk.used;
        chunk.used += RoundUp64(uint64_t(part) * 2u);
        SubmitShared(topology, part * 2u, offset);
        // Must come before the step below. A strip of exactly 63998 indices would otherwise go on
        // at 63996 with a part of 2, step by 2 - 2 = 0 and never end.
        if (start + part >= indexCount)
            break;
        start += part - overlap;
    }
    m_Device.GetFrameStats().AddDraw(GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
}

// DynamicMetalVBO.

DynamicMetalVBO::DynamicMetalVBO(GfxDeviceMetal& device, uint32_t vertexChunkBytes, uint32_t indexChunkBytes)
    : m_Device(device)
{
    for (int i = 0; i < 3; ++i)
    {
        m_VertexRing.chunks[i].buffer = NewMetalBuffer(nullptr, vertexChunkBytes);
        m_VertexRing.chunks[i].capacity = vertexChunkBytes;
        m_IndexRing.chunks[i].buffer = NewMetalBuffer(nullptr, indexChunkBytes);
        m_IndexRing.chunks[i].capacity = indexChunkBytes;
    }
    // Selects the current chunks, which GetChunk and DrawImmediate dereference, so the object can
    // be used before the next frame begins.
    BeginFrame(device.GetFrameIndex());
}

DynamicMetalVBO::~DynamicMetalVBO() = default;

void DynamicMetalVBO::BeginFrame(int frameIndex)
{
    SelectRingChunk(m_VertexRing, frameIndex);
    SelectRingChunk(m_IndexRing, frameIndex);
}

// Lends space at the used marks for the caller to fill. The marks move only in ReleaseChunk, so
// each loan must be released before the next one or before DrawImmediate, which would write to the
// same place. The order is GetChunk, fill, ReleaseChunk, DrawChunk.
bool DynamicMetalVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                               void** outVertices, void** outIndices)
{
    m_LendsChunk = true;
    m_LastChunkChannels = channelMask;
    m_LastRenderMode = renderMode;
    // Vertices are interleaved in a single stream, so the stride is the sum of the default sizes
    // of the channels in the mask.
    uint32_t stride = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if ((channelMask & (1u << channel)) != 0)
            stride += uint32_t(GetDefaultVertexChannelSize(channel));
    m_LastChunkStride = stride;
    MetalRingChunk& vertices = *m_VertexRing.current;
    EnsureRingChunkCapacity(vertices, uint64_t(stride) * (maxVertices != 0 ? maxVertices : 8u));
    if (outVertices != nullptr)
        *outVertices = MetalBufferContents(vertices.buffer, vertices.used);
    // Taken after the capacity check, which may have started a new buffer at 0; DrawChunk needs
    // the offset once the mark has moved on.
    m_VertexOffset = uint32_t(vertices.used);
    // Modes 1 and 2, strips and quads, draw without indices from the caller, so outIndices is left
    // as it was.
    if (maxIndices != 0 && renderMode != 1 && renderMode != 2)
    {
        MetalRingChunk& indices = *m_IndexRing.current;
        EnsureRingChunkCapacity(indices, 2u * uint64_t(maxIndices));
        if (outIndices != nullptr)
            *outIndices = MetalBufferContents(indices.buffer, indices.used);
        m_IndexOffset = uint32_t(indices.used);
    }
    return true;
}

// Keeps only what was really written: 10 vertices of stride 24 are 240 bytes and advance the mark
// by 256, however many were asked for.
void DynamicMetalVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_LendsChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    // An empty loan, or an indexed mode without indices, takes no space. Clearing the channel mask
    // turns the following DrawChunk into a no-op.
    if (actualVertices > 0 && (m_LastRenderMode == 1 || m_LastRenderMode == 2 || actualIndices > 0))
    {
        m_VertexRing.current->used += RoundUp64(uint64_t(actualVertices) * m_LastChunkStride);
        m_IndexRing.current->used += RoundUp64(2u * uint64_t(actualIndices));
    }
    else
        m_LastChunkChannels = 0;
}

// Draws the last released chunk. The stored offsets are paired with the buffers the rings hold
// now, so no other allocation from these rings may come between GetChunk and this draw.
void DynamicMetalVBO::DrawChunk(uint32_t)
{
    if (m_LastChunkChannels == 0)
        return;
    m_Device.SetVertexStream(m_VertexRing.current->buffer, m_VertexOffset, 0);
    const MetalVertexDescriptorEntry& entry =
        m_Device.GetVertexDescriptorForDefaultChannels(m_Device.GetChannelBindings(), m_LastChunkChannels);
    if (entry.usesDefaultColor)
        m_Device.BindDefaultColorStream();
    if (!m_Device.PrepareDraw(&entry, m_Device.GetChannelBindings()))
        return;
    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    const MetalBuffer& indexBuffer = m_IndexRing.current->buffer;
    const uint32_t vertices = m_LastChunkVertices;
    const uint32_t indices = m_LastChunkIndices;
    int primitives = 0;
    // These mode numbers are not the topology numbers of PrimitiveForTopology: 3 is an indexed
    // triangle strip here but a line list there, and 4 is a line list here but a line strip there.
    switch (m_LastRenderMode)
    {
    case 1:
        encoder.drawPrimitives(MetalPrimitiveType::TriangleStrip, 0, vertices);
        primitives = vertices >= 2 ? int(vertices) - 2 : 0;
        break;
    case 2:
    {
        if (!m_QuadIndexBuffer)
            BuildQuadIndexBuffer();
        // The minimum keeps the draw inside the fixed index buffer. Ten vertices give 2 quads,
        // drawn as 12 indices and counted as 4 triangles.
        const uint32_t quads = std::min(vertices / 4u, uint32_t(kMetalQuadIndexBufferQuads));
        encoder.drawIndexedPrimitives(MetalPrimitiveType::Triangle, quads * 6u, MetalIndexType::UInt16,
                                      m_QuadIndexBuffer, 0);
        primitives = int(quads * 2u);
        break;
    }
    case 3:
        encoder.drawIndexedPrimitives(MetalPrimitiveType::TriangleStrip, indices, MetalIndexType::UInt16, indexBuffer,
                                      m_IndexOffset);
        primitives = indices >= 2 ? int(indices) - 2 : 0;
        break;
    case 4:
        encoder.drawIndexedPrimitives(MetalPrimitiveType::Line, indices, MetalIndexType::UInt16, indexBuffer,
                                      m_IndexOffset);
        primitives = int(indices / 2u);
        break;
    case 5:
        encoder.drawIndexedPrimitives(MetalPrimitiveType::Point, indices, MetalIndexType::UInt16, indexBuffer,
                                      m_IndexOffset);
        primitives = int(indices);
        break;
    default:
        encoder.drawIndexedPrimitives(MetalPrimitiveType::Triangle, indices, MetalIndexType::UInt16, indexBuffer,
                                      m_IndexOffset);
        primitives = m_LastRenderMode == 0 || m_LastRenderMode == 6 ? int(indices / 3u) : 0;
        break;
    }
    m_Device.GetFrameStats().AddDraw(primitives, int(vertices));
}

// Copies the caller's vertices into the vertex ring, advances the mark at once and draws from
// there. Three vertices are 228 bytes and take 256. The space stays used even if PrepareDraw then
// refuses the draw.
void DynamicMetalVBO::DrawImmediate(int topology, int texCoordCount, const VertexChannelBindings& bindings,
                                    uint32_t count, const void* vertices)
{
    // The size of ImmediateVertexMetal, which the vertices must be laid out as.
    constexpr uint32_t kStride = 76;
    if (count == 0 || vertices == nullptr)
        return;
    MetalRingChunk& chunk = *m_VertexRing.current;
    const uint64_t size = uint64_t(count) * kStride;
    EnsureRingChunkCapacity(chunk, size);
    const uint64_t offset = chunk.used;
    void* out = MetalBufferContents(chunk.buffer, offset);
    if (out == nullptr)
        return;
    std::memcpy(out, vertices, size_t(size));
    chunk.used += RoundUp64(size);
    m_Device.SetVertexStream(chunk.buffer, offset, 0);
    // The layout depends on the texture coordinate count, the bound sources and the inputs of the
    // generated program, so the lookup uses the same bindings as PrepareDraw below.
    const MetalVertexDescriptorEntry& entry =
        m_Device.GetImmediateVertexDescriptor(texCoordCount, bindings.GetSourceMask(),
                                              m_Device.GetFixedFunctionInputs(bindings));
    if (entry.usesDefaultColor)
        m_Device.BindDefaultColorStream();
    if (!m_Device.PrepareDraw(&entry, bindings))
        return;
    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    int primitives = 0;
    switch (topology)
    {
    case 0:
        encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, count);
        primitives = int(count / 3u);
        break;
    case 1:
        encoder.drawPrimitives(MetalPrimitiveType::TriangleStrip, 0, count);
        primitives = count >= 2 ? int(count) - 2 : 0;
        break;
    case 2:
    {
        if (!m_QuadIndexBuffer)
            BuildQuadIndexBuffer();
        const uint32_t quads = std::min(count / 4u, uint32_t(kMetalQuadIndexBufferQuads));
        encoder.drawIndexedPrimitives(MetalPrimitiveType::Triangle, quads * 6u, MetalIndexType::UInt16,
                                      m_QuadIndexBuffer, 0);
        primitives = int(quads * 2u);
        break;
    }
    case 3:
        encoder.drawPrimitives(MetalPrimitiveType::Line, 0, count);
        primitives = int(count / 2u);
        break;
    default:
        break;
    }
    m_Device.GetFrameStats().AddDraw(primitives, int(count));
}

// Built on first use and then shared by quad chunks and immediate quads. The indices count from
// vertex 0 and fit any draw, because the vertex stream offset already points at its first vertex.
void DynamicMetalVBO::BuildQuadIndexBuffer()
{
    std::vector<uint16_t> indices(kMetalQuadIndexBufferBytes / 2);
    for (uint32_t k = 0; k < uint32_t(kMetalQuadIndexBufferQuads); ++k)
    {
        // Quad 1 starts at vertex 4 and becomes the triangles 5, 6, 4 and 6, 7, 4. With 16-bit
        // indices the table can serve at most 16384 quads, and each takes 12 bytes of the buffer.
        const uint16_t v = uint16_t(4u * k);
        uint16_t* q = indices.data() + 6u * k;
        q[0] = uint16_t(v + 1);
        q[1] = uint16_t(v + 2);
        q[2] = v;
        q[3] = uint16_t(v + 2);
        q[4] = uint16_t(v + 3);
        q[5] = v;
    }
    m_QuadIndexBuffer = UpdateMetalBuffer(m_QuadIndexBuffer, false, indices.data(), kMetalQuadIndexBufferBytes, nullptr);
}
