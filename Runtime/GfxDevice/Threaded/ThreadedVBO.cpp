/*
 * Forwards vertex buffer work either as commands for the worker or straight to the real device's
 * objects. A ThreadedVBO names its real VBO by a cell, a pointer slot that the worker fills when
 * it runs the create command, so later commands can be written before the real object exists.
 * Methods choose the route anew at each call and keep sizes, stream modes and lost flags on the
 * client side. ThreadedDynamicVBO lends its own memory for a chunk; GetChunk, ReleaseChunk and
 * DrawChunk must be called in that order.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"

#include <atomic>
#include <cstring>

#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// The VBO in a cell; the worker stores it with a release store.
VBO* LoadCell(void* cell)
{
    // The acquire load pairs with that store: whoever sees the pointer also sees the VBO as the
    // worker had built it.
    return std::atomic_ref<VBO*>(*static_cast<VBO**>(cell)).load(std::memory_order_acquire);
}

template <int32_t Code, class T> void WriteCommand(CommandRingBuffer& queue, const T& item)
{
    // For commands made of a code and one item. Those with further items or bulk data are written
    // out by hand, because everything has to be in the queue before the submit.
    WriteGfxCommandCode(queue, Code);
    WriteGfxCommandItem<Code, 0>(queue, item);
    if constexpr ((GfxCommandInfo(Code).flags & kGfxCmdFlagSubmit) != 0)
        queue.SubmitWriteData();
}

void CopyChannels(uint8_t (&out)[sizeof(VertexChannelBindings)], const VertexChannelBindings& channels)
{
    // The array reference in the signature fixes the size of out, so a buffer of another size does
    // not compile and the copy covers exactly one VertexChannelBindings.
    std::memcpy(out, static_cast<const void*>(&channels), sizeof(out));
}
} // namespace

ThreadedVBO::ThreadedVBO(GfxDeviceClient& client) : m_Client(&client), m_Cell(AllocateVBOCell())
{
    // A threaded client only queues the creation; m_RealVBO is not set here and Real goes through
    // the cell. Otherwise the real VBO is made at once and stored both in m_RealVBO and in the
    // cell.
    if (client.IsThreaded())
    {
        if (CommandRingBuffer* queue = client.GetCurrentQueue())
            WriteCommand<kGfxCmdVBOCreate>(*queue, m_Cell);
        return;
    }
    if (GfxDevice* real = client.GetRealDevice())
        m_RealVBO = real->CreateVBO();
    *static_cast<VBO**>(m_Cell) = m_RealVBO;
}

ThreadedVBO::~ThreadedVBO()
{
    DetachFromClient();
}

void ThreadedVBO::DetachFromClient()
{
    // A second call does nothing, since the first clears m_Client; the destructor can therefore
    // follow an explicit detach. A detached object draws nothing.
    if (m_Client == nullptr)
        return;
    // The test is IsThreaded, as in the constructor, and not whether the client serializes right
    // now. The delete command comes after the commands already written to this queue, so those
    // still find the VBO through the cell.
    if (m_Client->IsThreaded() && m_Client->GetCurrentQueue() != nullptr)
    {
        // The worker deletes the real VBO and frees the cell; published by the next submit.
        CommandRingBuffer& queue = *m_Client->GetCurrentQueue();
        WriteGfxCommandCode(queue, kGfxCmdVBODelete);
        WriteGfxCommandItem<kGfxCmdVBODelete, 0>(queue, m_Cell);
    }
    else
    {
        if (m_RealVBO != nullptr && m_Client->GetRealDevice() != nullptr)
            m_Client->GetRealDevice()->DeleteVBO(m_RealVBO);
        FreeVBOCell(m_Cell);
    }
    m_Cell = nullptr;
    m_RealVBO = nullptr;
    m_Client = nullptr;
    RemoveFromList();
}

bool ThreadedVBO::Serializing() const
{
    return m_Client != nullptr && m_Client->IsSerializing() && m_Client->GetCurrentQueue() != nullptr;
}

VBO* ThreadedVBO::Real() const
{
    // Null means that there is no real VBO yet, for instance while its create command is still
    // waiting; callers then skip the work or return a default.
    if (m_RealVBO != nullptr)
        return m_RealVBO;
    return m_Cell != nullptr ? LoadCell(m_Cell) : nullptr;
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& data)
{
    if (Serializing())
    {
        CommandRingBuffer& queue = *m_Client->GetCurrentQueue();
        WriteGfxCommandCode(queue, kGfxCmdVBOUpdateVertexData);
        WriteGfxCommandItem<kGfxCmdVBOUpdateVertexData, 0>(queue, m_Cell);
        WriteGfxCommandItem<kGfxCmdVBOUpdateVertexData, 1>(queue, data);
        if (data.data != nullptr)
            m_Client->WriteBufferData(data.data, data.dataSize);
        // The copy that mapped streams lend.
        if (m_DiscardSourceVertices)
            UnbufferData();
        else
            BufferMappableStreams(data);
    }
    else if (VBO* real = Real())
        real->UpdateVertexData(data);
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        m_Streams[s] = data.streams[s];
    // Size and lost flag are updated on both routes, so the client can answer for them without
    // asking the worker.
    m_VertexDataSize = int32_t(data.dataSize);
    m_VertexBufferLost = false;
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& data)
{
    const int32_t count = data.count > 0 ? data.count : 0;
    if (Serializing())
    {
        CommandRingBuffer& queue = *m_Client->GetCurrentQueue();
        WriteGfxCommandCode(queue, kGfxCmdVBOUpdateIndexData);
        WriteGfxCommandItem<kGfxCmdVBOUpdateIndexData, 0>(queue, m_Cell);
        // The count sent has to match the payload: null indices give count 0 and 0 bytes, and a
        // negative count was already raised to 0. Six indices give 12 bytes, two for each 16-bit
        // index.
        WriteGfxCommandItem<kGfxCmdVBOUpdateIndexData, 1>(queue, int32_t(data.indices != nullptr ? count : 0));
        WriteGfxCommandItem<kGfxCmdVBOUpdateIndexData, 2>(queue, int32_t(data.topologyMask));
        m_Client->WriteBufferData(data.indices, data.indices != nullptr ? uint32_t(count) * 2u : 0u);
    }
    else if (VBO* real = Real())
        real->UpdateIndexData(data);
    m_IndexDataSize = count * 2;
    m_IndexBufferLost = false;
}

void ThreadedVBO::DrawVBO(const VertexChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                          int topology, uint32_t firstVertex, uint32_t vertexCount)
{
    if (m_Client == nullptr)
        return;
    // This runs before the draw is written, so that anything it adds to the queue is executed
    // ahead of the draw.
    m_Client->BeforeDrawCall(false);
    if (Serializing())
    {
        GfxCmdVBODraw draw{};
        draw.vboCell = m_Cell;
        CopyChannels(draw.channels, channels);
        draw.firstIndexByte = int32_t(firstIndexByte);
        draw.indexCount = int32_t(indexCount);
        draw.topology = topology;
        draw.firstVertex = int32_t(firstVertex);
        draw.vertexCount = int32_t(vertexCount);
        WriteCommand<kGfxCmdVBODraw>(*m_Client->GetCurrentQueue(), draw);
    }
    else if (VBO* real = Real())
        real->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
}

void ThreadedVBO::DrawCustomIndexed(const VertexChannelBindings& channels, const uint16_t* indices,
                                    uint32_t indexCount, int topology, uint32_t vertexRangeBegin,
                                    uint32_t vertexRangeEnd, uint32_t vertexCount)
{
    if (m_Client == nullptr)
        return;
    m_Client->BeforeDrawCall(false);
    if (Serializing())
    {
        // The stream route copies from the pointer and needs it to be valid. A null pointer with a
        // count of 0 passes and yields a draw with an empty payload.
        if (indices == nullptr && indexCount > 0)
        {
            ErrorString("GfxDevice: a custom-indexed draw without its indices is refused");
            return;
        }
        CommandRingBuffer& queue = *m_Client->GetCurrentQueue();
        GfxCmdVBODrawCustomIndexed draw{};
        draw.vboCell = m_Cell;
        CopyChannels(draw.channels, channels);
        draw.indexCount = int32_t(indexCount);
        draw.topology = topology;
        draw.vertexRangeBegin = int32_t(vertexRangeBegin);
        draw.vertexRangeEnd = int32_t(vertexRangeEnd);
        draw.drawnVertexCount = int32_t(vertexCount);
        WriteGfxCommandCode(queue, kGfxCmdVBODrawCustomIndexed);
        WriteGfxCommandItem<kGfxCmdVBODrawCustomIndexed, 0>(queue, draw);
        // The indices are copied into the stream, so the caller may reuse its array after the
        // return. Their size is not sent separately; it follows from draw.indexCount, with 300
        // indices taking 600 bytes.
        queue.WriteBulkData(indices, indexCount * 2u, kGfxBulkAlignment, kGfxBulkChunkSize);
        queue.SubmitWriteData();
    }
    else if (VBO* real = Real())
        real->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd,
                                vertexCount);
}

void ThreadedVBO::Recreate()
{
    if (Serializing())
        WriteCommand<kGfxCmdVBORecreate>(*m_Client->GetCurrentQueue(), m_Cell);
    else if (VBO* real = Real())
        real->Recreate();
}

bool ThreadedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    // While serializing, the base class lends its buffered copy, so mapping does not wait for the
    // worker. Unmapping picks the route again, so the client must not start or stop serializing
    // between the two calls.
    if (Serializing())
        return BufferedVBO::MapVertexStream(outData, stream);
    VBO* real = Real();
    const bool mapped = real != nullptr && real->MapVertexStream(outData, stream);
    m_StreamMapped[stream] = mapped ? 1 : 0;
    return mapped;
}

void ThreadedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    if (!IsVertexStreamMapped(stream))
    {
        // Without a successful map there is no copy to ship (or nothing the real VBO lent).
        ErrorString(FormatString("GfxDevice: vertex stream %u is not mapped; nothing to unmap", stream));
        return;
    }
    if (Serializing())
    {
        BufferedVBO::UnmapVertexStream(stream);
        // The whole stream is shipped, however little the caller changed: 100 vertices with a
        // stride of 32 give 3200 bytes. The size goes into the command item, ahead of the data.
        const uint32_t size = GetVertexCount() * GetBufferedStream(stream).stride;
        CommandRingBuffer& queue = *m_Client->GetCurrentQueue();
        WriteGfxCommandCode(queue, kGfxCmdVBOUnmapVertexStream);
        WriteGfxCommandItem<kGfxCmdVBOUnmapVertexStream, 0>(queue,
                                                           GfxCmdVBOStream{m_Cell, int32_t(stream), int32_t(size)});
        queue.WriteBulkData(GetStreamData(stream), size, kGfxBulkAlignment, kGfxBulkChunkSize);
        queue.SubmitWriteData();
    }
    else if (VBO* real = Real())
        real->UnmapVertexStream(stream);
    m_StreamMapped[stream] = 0;
}

bool ThreadedVBO::IsVertexBufferLost() const
{
    // Only m_RealVBO is asked, not the cell: a VBO made through the stream answers from the
    // client's flag, which MarkDynamicStreamsLost sets and UpdateVertexData clears.
    return m_RealVBO != nullptr ? m_RealVBO->IsVertexBufferLost() : m_VertexBufferLost;
}

bool ThreadedVBO::IsIndexBufferLost() const
{
    return m_RealVBO != nullptr ? m_RealVBO->IsIndexBufferLost() : m_IndexBufferLost;
}

void ThreadedVBO::SetVertexStreamMode(unsigned stream, int mode)
{
    // An unchanged mode costs no command. The stored mode is also what MarkDynamicStreamsLost
    // examines later.
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == uint8_t(mode))
        return;
    m_StreamModes[stream] = uint8_t(mode);
    if (Serializing())
        WriteCommand<kGfxCmdVBOSetVertexStreamMode>(*m_Client->GetCurrentQueue(),
                                                    GfxCmdVBOStream{m_Cell, int32_t(stream), mode});
    else if (VBO* real = Real())
        real->SetVertexStreamMode(stream, mode);
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    if (m_IndicesDynamic == dynamic)
        return;
    m_IndicesDynamic = dynamic;
    // The stream item is reused here: its stream field is 0 and its last field carries the flag as
    // 0 or 1.
    if (Serializing())
        WriteCommand<kGfxCmdVBOSetIndicesDynamic>(*m_Client->GetCurrentQueue(),
                                                  GfxCmdVBOStream{m_Cell, 0, int32_t(dynamic)});
    else if (VBO* real = Real())
        real->SetIndicesDynamic(dynamic);
}

int32_t ThreadedVBO::GetRuntimeMemorySize() const
{
    VBO* real = Real();
    return real != nullptr ? real->GetRuntimeMemorySize() : 0;
}

void ThreadedVBO::UseAsStreamOutput()
{
    if (Serializing())
        WriteCommand<kGfxCmdVBOUseAsStreamOutput>(*m_Client->GetCurrentQueue(), m_Cell);
    else if (VBO* real = Real())
        real->UseAsStreamOutput();
}

void ThreadedVBO::MarkDynamicStreamsLost()
{
    // One dynamic stream is enough to mark the vertex buffer as a whole as lost, since there is a
    // single flag for all streams.
    for (uint8_t mode : m_StreamModes)
        if (mode == kVertexStreamModeDynamic)
            m_VertexBufferLost = true;
}

// The streaming chunk.

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(&client), m_Vertices(kMemDynamicArray), m_Indices(kMemDynamicArray)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                                  void** outVertices, void** outIndices)
{
    m_LendsChunk = true;
    m_LastChunkChannels = channelMask;
    m_LastRenderMode = renderMode;
    uint32_t stride = 0;
    // The stride is the sum of the default sizes of the channels in the mask. Two channels of 12
    // and 4 bytes give 16, so 100 vertices need 1600 bytes.
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if ((channelMask & (1u << channel)) != 0)
            stride += uint32_t(GetDefaultVertexChannelSize(channel));
    m_LastChunkStride = stride;
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    // The memory is lent with undefined contents, which the caller has to fill. A later GetChunk
    // may reallocate it, so the lent pointers must not be kept beyond that.
    m_Vertices.resize_uninitialized(size_t(maxVertices) * stride);
    m_Indices.reserve(maxIndices);
    m_Indices.resize_uninitialized(maxIndices);
    if (outVertices != nullptr)
        *outVertices = m_Vertices.data();
    if (outIndices != nullptr)
        *outIndices = m_Indices.data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    // Readiness is cleared first, so each early return below leaves a chunk that DrawChunk
    // ignores.
    m_LendsChunk = false;
    m_ReadyToDraw = false;
    if (actualVertices == 0)
        return;
    // The counts later give the number of bytes copied from the lent arrays; a count above the
    // lent maximum would read past their end.
    if (actualVertices > m_MaxVertices || actualIndices > m_MaxIndices)
    {
        ErrorString(FormatString("GfxDevice: a chunk of %u vertices and %u indices was lent for %u and %u; "
                                 "nothing drawn",
                                 actualVertices, actualIndices, m_MaxVertices, m_MaxIndices));
        return;
    }
    // An indexed chunk without indices has nothing to draw.
    if (m_MaxIndices != 0 && actualIndices == 0)
        return;
    m_ReadyToDraw = true;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    if (!m_Client->IsSerializing() || m_Client->GetCurrentQueue() == nullptr)
    {
        // The main thread holds the context: straight into the real device's chunk.
        GfxDevice* real = m_Client->GetRealDevice();
        void* vertices = nullptr;
        void* indices = nullptr;
        DynamicVBO& dynamic = real->GetDynamicVBO();
        // The real chunk is requested with the counts actually used, not the lent maximum. If it
        // is refused, the chunk is marked not ready, so that DrawChunk does not draw an earlier
        // one.
        if (!dynamic.GetChunk(m_LastChunkChannels, actualVertices, actualIndices, m_LastRenderMode, &vertices,
                              actualIndices != 0 ? &indices : nullptr))
        {
            m_ReadyToDraw = false;
            return;
        }
        std::memcpy(vertices, m_Vertices.data(), size_t(actualVertices) * m_LastChunkStride);
        if (actualIndices != 0)
            std::memcpy(indices, m_Indices.data(), size_t(actualIndices) * 2);
        dynamic.ReleaseChunk(actualVertices, actualIndices);
        return;
    }
    CommandRingBuffer& queue = *m_Client->GetCurrentQueue();
    WriteGfxCommandCode(queue, kGfxCmdDynamicVBOReleaseChunk);
    WriteGfxCommandItem<kGfxCmdDynamicVBOReleaseChunk, 0>(
        queue, GfxCmdDynamicVBOReleaseChunk{m_LastChunkChannels, int32_t(m_LastChunkStride), int32_t(actualVertices),
                                            int32_t(actualIndices), m_LastRenderMode});
    // With 100 vertices of stride 16 and 150 indices, 1600 bytes are followed by 300. Without
    // indices the second block is absent, which the reader learns from the index count in the
    // item.
    queue.WriteBulkData(m_Vertices.data(), actualVertices * m_LastChunkStride, kGfxBulkAlignment, kGfxBulkChunkSize);
    if (actualIndices != 0)
        queue.WriteBulkData(m_Indices.data(), actualIndices * 2u, kGfxBulkAlignment, kGfxBulkChunkSize);
    queue.SubmitWriteData();
}

void ThreadedDynamicVBO::DrawChunk(uint32_t shaderChannelMask)
{
    if (!m_ReadyToDraw)
        return;
    m_Client->BeforeDrawCall(false);
    // This is the same test as in ReleaseChunk, as the draw has to go where the chunk's data went.
    if (!m_Client->IsSerializing() || m_Client->GetCurrentQueue() == nullptr)
    {
        if (GfxDevice* real = m_Client->GetRealDevice())
            real->GetDynamicVBO().DrawChunk(shaderChannelMask);
        return;
    }
    GfxCmdDynamicVBODrawChunk draw{};
    draw.channelMask = shaderChannelMask;
    WriteCommand<kGfxCmdDynamicVBODrawChunk>(*m_Client->GetCurrentQueue(), draw);
}
