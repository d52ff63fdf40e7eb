// Changes to a mesh's vertices, indices, bounds and whole state. Every writer waits on the CPU fence
// first and records what changed, so that the device buffer, collision data, skin caches and users
// learn of it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/NormalAccumulation.h"
#include "Runtime/Graphics/TriangleStrips.h"

namespace
{
void LogMeshError(const char* text, int instanceID = 0)
{
    LogEngineMessage(text, 0, "", __LINE__, kLogError, instanceID);
}

size_t ChannelElementSize(const ChannelInfo& channel)
{
    // Bytes one vertex uses in this channel, not the distance to the next vertex: three floats
    // take 12 bytes however wide the interleaved stride is.
    return size_t(GetVertexFormatSize(channel.format)) * channel.dimension;
}

bool IsFloatChannel(const VertexData& data, int channel)
{
    // The Vector3f and Vector4f views read the stored bytes as floats, so callers use this to
    // leave channels in other formats alone.
    return data.HasChannel(channel) && data.GetChannel(channel).format == kChannelFormatFloat;
}

// A plain reduction, so that the compiler can vectorise it. [Limit: count >= 1]
template <class T> uint32_t MaxIndex(const T* indices, uint32_t count)
{
    // Starting from 0 gives the right maximum for unsigned values, and makes an empty list return
    // 0.
    T highest = 0;
    for (uint32_t i = 0; i < count; ++i)
        highest = indices[i] > highest ? indices[i] : highest;
    return highest;
}

template <class T> uint32_t MinIndex(const T* indices, uint32_t count)
{
    // The first element is read before the loop, so an empty list must be turned away by the
    // caller, as RecalculateSubMeshVertexRange does.
    T lowest = indices[0];
    for (uint32_t i = 0; i < count; ++i)
        lowest = indices[i] < lowest ? indices[i] : lowest;
    return lowest;
}

Mesh* CreateMeshByCode()
{
    // Creation can fail; the null is passed on, and InstantiateForOwner tests for it before using
    // the mesh.
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh != nullptr)
        mesh->Reset();
    return mesh;
}
} // namespace

// Returns the channels that were added, so that a caller can fill them with InitVertexDefaults.
// The result is 0 when nothing had to be rebuilt or no channel is new. No change flag is set here;
// reporting the change is left to the caller.
uint32_t Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels, const VertexStreamsLayout& streams,
                              const VertexChannelsLayout& formats)
{
    const uint32_t oldChannels = m_VertexData.GetChannelMask();
    // A matching count and mask are not enough to skip the work: the stream split and the channel
    // formats must fit as well, or a layout change alone would go unnoticed.
    const bool rebuild = vertexCount != m_VertexData.GetVertexCount() || channels != oldChannels ||
                         !m_VertexData.ConformsToStreams(streams) || !m_VertexData.ConformsToFormats(formats);
    if (!rebuild)
        return 0;
    WaitOnCPUFence();
    m_VertexData.Resize(vertexCount, channels, streams, formats);
    // A skin holds one influence per vertex and has to follow the count. An empty skin means an
    // unskinned mesh and stays empty, so shrinking to zero vertices drops the skin and growing
    // again does not bring it back.
    if (!m_Skin.empty())
        m_Skin.resize(vertexCount);
    return m_VertexData.GetChannelMask() & ~oldChannels;
}

uint32_t Mesh::ResizeVerticesWithLayout(uint32_t vertexCount, uint32_t channels)
{
    // Takes the layout from the mesh's present state. Passing the current count and mask therefore
    // rebuilds the data only if the wanted layout has changed, which is how UploadAfterLoad uses
    // it.
    return ResizeVertices(vertexCount, channels, GetStreamsLayout(), GetVertexChannelsLayout());
}

// Writes white into colours, a copy of UV0 into UV1, and zeros into other channels. Channels that
// are in the mask but absent from the mesh are skipped.
void Mesh::InitVertexDefaults(uint32_t firstVertex, uint32_t count, uint32_t channels)
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (firstVertex >= vertexCount)
        return;
    // The return above keeps this subtraction from wrapping. With 100 vertices, a first vertex of
    // 90 and a count of 20, ten vertices are written.
    count = std::min(count, vertexCount - firstVertex);
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0)
            continue;
        uint8_t* p = m_VertexData.GetChannelPointer(c);
        if (p == nullptr)
            continue;
        const size_t stride = m_VertexData.GetChannelStride(c);
        const size_t size = ChannelElementSize(m_VertexData.GetChannel(c));
        // Each write below covers the element size and then steps by the stride, which leaves
        // neighbouring channels in an interleaved stream untouched.
        p += size_t(firstVertex) * stride;
        if (c == kVertexChannelColor)
        {
            const ColorRGBA32 white(255, 255, 255, 255);
            for (uint32_t i = 0; i < count; ++i, p += stride)
                std::memcpy(p, &white, std::min(size, sizeof(white)));
        }
        else if (c == kVertexChannelUV1 && m_VertexData.HasChannel(kVertexChannelUV0))
        {
            // UV0 comes just before UV1 in the channel order, so when both are being initialised
            // UV0 is already zeroed by now and UV1 copies those zeros. Without UV0 the zero fill
            // below handles UV1.
            const uint8_t* uv = m_VertexData.GetChannelPointer(kVertexChannelUV0) +
                                size_t(firstVertex) * m_VertexData.GetChannelStride(kVertexChannelUV0);
            const size_t uvStride = m_VertexData.GetChannelStride(kVertexChannelUV0);
            // The two sets may differ in element size. The smaller one limits the copy, and the
            // memset clears whatever it does not cover.
            const size_t copy =
                std::min(size, ChannelElementSize(m_VertexData.GetChannel(kVertexChannelUV0)));
            for (uint32_t i = 0; i < count; ++i, p += stride, uv += uvStride)
            {
                std::memset(p, 0, size);
                std::memcpy(p, uv, copy);
            }
        }
        else
        {
            for (uint32_t i = 0; i < count; ++i, p += stride)
                std::memset(p, 0, size);
        }
    }
}

void Mesh::SetChannelsDirty(uint32_t channels, bool indicesChanged)
{
    // The flags add up over several edits until RefreshDrawBuffer uploads the data and clears
    // them.
    vertexDataChanged |= channels != 0;
    indexDataChanged |= indicesChanged;
    ++dataChangeCount;
    // Collision shapes and bone bounds depend on where the triangles are, so a change to colours
    // or UVs alone keeps both caches.
    if ((channels & (1u << kVertexChannelPosition)) != 0 || indicesChanged)
    {
        collisionCache.MarkDirty();
        boneBoundsCache.clear_dealloc();
    }
    // Sent last, so that a user reacting to the message finds the flags and caches already
    // updated.
    NotifyObjectUsers(EngineMessages::kDidModifyMesh);
}

// The caller provides room for one element per vertex. If positions are missing or not stored as
// floats, nothing is written and no error is raised, so the buffer keeps its earlier content.
void Mesh::GetVertices(Vector3f* out) const
{
    if (!IsFloatChannel(m_VertexData, kVertexChannelPosition))
        return;
    ChannelView<Vector3f> it = m_VertexData.GetVector3fChannel(kVertexChannelPosition);
    for (Vector3f* end = m_VertexData.GetVector3fChannelEnd(kVertexChannelPosition); it != end; ++it)
        *out++ = *it;
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    // Writes nothing unless the colours are stored in the packed colour format; the output then
    // keeps what it held.
    if (!m_VertexData.HasChannel(kVertexChannelColor) ||
        m_VertexData.GetChannel(kVertexChannelColor).format != kChannelFormatColor)
        return;
    ChannelView<ColorRGBA32> it = m_VertexData.GetColorChannel(kVertexChannelColor);
    for (ColorRGBA32* end = m_VertexData.GetColorChannelEnd(kVertexChannelColor); it != end; ++it)
        *out++ = *it;
}

void Mesh::GetUv(int uvIndex, Vector2f* out) const
{
    if (uvIndex < 0 || uvIndex > 1)
        return;
    const int channel = kVertexChannelUV0 + uvIndex;
    if (!m_VertexData.HasChannel(channel))
        return;
    const uint8_t* p = m_VertexData.GetChannelPointer(channel);
    if (p == nullptr)
        return;
    const size_t stride = m_VertexData.GetChannelStride(channel);
    // Half floats are widened here, so the caller receives full floats for either storage format.
    const bool half = m_VertexData.GetChannel(channel).format == kChannelFormatFloat16;
    for (uint32_t i = 0; i < m_VertexData.GetVertexCount(); ++i, p += stride)
    {
        if (half)
        {
            uint16_t h[2];
            std::memcpy(h, p, sizeof(h));
            out[i] = Vector2f(HalfToFloat(h[0]), HalfToFloat(h[1]));
        }
        else
            std::memcpy(&out[i], p, sizeof(Vector2f));
    }
}

// Shrinking discards the indices of the dropped submeshes, and growing adds submeshes that start
// at the end of the index buffer. An equal count changes nothing.
void Mesh::SetSubMeshCount(size_t count, bool recalculateBounds)
{
    WaitOnCPUFence();
    const size_t current = m_SubMeshes.size();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < current)
    {
        // The cut relies on submeshes lying in the buffer in order. With starts at bytes 0, 60 and
        // 120, going down to two submeshes keeps 120 bytes. The minimum stops a stored offset past
        // the end from enlarging the buffer.
        const size_t cut = std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size());
        m_IndexBuffer.resize(cut);
        m_SubMeshes.resize(count);
    }
    else if (count > current)
    {
        SubMesh appended;
        appended.firstByte = uint32_t(m_IndexBuffer.size());
        m_SubMeshes.resize(count, appended);
        if (recalculateBounds)
        {
            ComputeLocalBounds();
            NotifyBoundsChanged();
        }
    }
}

// Of the topologies, only triangle lists have their count checked. With flag 0x08 the caller
// supplies just a size, so a null pointer is accepted and no index value is read.
bool Mesh::ValidateIndices(const void* indices, uint32_t count, int topology, int flags) const
{
    const bool sizeOnly = (flags & 0x08) != 0;
    if (indices == nullptr && count > 0 && !sizeOnly)
    {
        LogMeshError("failed setting triangles. triangles is NULL");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        LogMeshError(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!sizeOnly)
    {
        const uint32_t vertexCount = m_VertexData.GetVertexCount();
        // A zero count is accepted by itself: the highest index of an empty list is 0, which would
        // fail the comparison on a mesh without vertices.
        const bool inside =
            count == 0 ||
            ((flags & 0x01) != 0 ? MaxIndex(static_cast<const uint16_t*>(indices), count)
                                 : MaxIndex(static_cast<const uint32_t*>(indices), count)) < vertexCount;
        if (!inside)
        {
            LogMeshError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
            return false;
        }
    }
    return true;
}

// Flag 0x01 means 16-bit input instead of 32-bit, 0x04 marks the collision data as outdated, 0x08
// sets the size without copying values, 0x10 takes range and bounds from the whole mesh, and 0x20
// leaves the submesh bounds alone.
bool Mesh::SetIndices(const void* indices, uint32_t count, int subMesh, int topology, int flags)
{
    WaitOnCPUFence();
    if (subMesh < 0 || size_t(subMesh) >= m_SubMeshes.size())
    {
        LogMeshError("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // Checked before the first write, so a rejected call leaves the buffer and submeshes as they
    // were.
    if (!ValidateIndices(indices, count, topology, flags))
        return false;

    ReplaceSubMeshIndices(subMesh, indices, count, topology, flags);

    if ((flags & 0x10) != 0)
    {
        // Gives submesh 0 the full vertex range and the mesh's own box, which spares a scan over
        // the indices.
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = m_VertexData.GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        RecalculateSubMeshVertexRange(subMesh);
        if ((flags & 0x20) == 0)
        {
            ComputeSubMeshBounds(subMesh);
            NotifyBoundsChanged();
        }
    }
    if ((flags & 0x04) != 0)
        collisionCache.MarkDirty();
    // No vertex channel is named, so the next draw uploads the indices without sending the
    // vertices again on account of this call.
    SetChannelsDirty(0, true);
    return true;
}

// Lays the submeshes out back to back in one buffer, ready to be filled later. Counts of 6 and 3
// give starts at bytes 0 and 12 and a buffer of 18 bytes.
void Mesh::ReserveSubMeshIndices(const uint32_t* counts, size_t count, int topology)
{
    WaitOnCPUFence();
    m_SubMeshes.resize(count);
    size_t bytes = 0;
    for (size_t k = 0; k < count; ++k)
    {
        SubMesh& subMesh = m_SubMeshes[k];
        subMesh.firstByte = uint32_t(bytes);
        subMesh.indexCount = counts[k];
        subMesh.topology = topology;
        // No real indices exist yet, so the range stays empty until it is recalculated.
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        bytes += size_t(counts[k]) * 2;
    }
    m_IndexBuffer.resize(bytes);
    // Zeroed indices all name vertex 0 until they are overwritten.
    if (bytes != 0)
        std::memset(m_IndexBuffer.data(), 0, bytes);
    SetChannelsDirty(0, true);
}

bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, int subMesh, int topology)
{
    // Leaving out 0x01 is what marks the input as 32-bit.
    return SetIndices(indices, count, subMesh, topology, 0x04);
}

// Resizes one submesh's range inside the shared index buffer, shifts what follows and then copies
// the new indices in. The submesh number is not checked here; SetIndices does that first.
void Mesh::ReplaceSubMeshIndices(int subMesh, const void* indices, uint32_t count, int topology, int flags)
{
    SubMesh& target = m_SubMeshes[size_t(subMesh)];
    const size_t size = m_IndexBuffer.size();
    // A range that reaches past the buffer (stored data) is taken as ending at the buffer's end; an odd
    // start is taken down to the index it splits.
    const size_t start = std::min<size_t>(target.firstByte & ~1u, size & ~size_t(1));
    const size_t oldBytes = std::min<size_t>(size_t(target.indexCount) * 2, size - start);
    const size_t newBytes = size_t(count) * 2;
    if (newBytes > oldBytes)
    {
        const size_t grow = newBytes - oldBytes;
        // The buffer has to grow before the tail can move up, and the data pointer is taken
        // afterwards because growing may reallocate. In a 30-byte buffer, a range at 12 going from
        // 6 to 12 bytes moves the 12 tail bytes from 18 to 24 and zeroes 18 to 23.
        m_IndexBuffer.resize(size + grow);
        uint8_t* data = m_IndexBuffer.data();
        std::memmove(data + start + newBytes, data + start + oldBytes, size - start - oldBytes);
        std::memset(data + start + oldBytes, 0, grow);
    }
    else if (newBytes < oldBytes)
    {
        const size_t shrink = oldBytes - newBytes;
        uint8_t* data = m_IndexBuffer.data();
        // The tail must move down before the buffer is cut, or its end would be lost. What remains
        // of the old range is its last part, not its first, until the copy below overwrites it.
        std::memmove(data + start, data + start + shrink, size - start - shrink);
        m_IndexBuffer.resize(size - shrink);
    }
    target.firstByte = uint32_t(start);
    target.indexCount = count;
    target.topology = topology;
    // Each later start follows from its predecessor, so submeshes must stay contiguous and in
    // order. A target at byte 12 with 6 indices puts the next one at 24.
    for (size_t i = size_t(subMesh) + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2 * m_SubMeshes[i - 1].indexCount;

    // With a zero count the index pointer may be null, so it must not reach the copy.
    if ((flags & 0x08) != 0 || count == 0)
        return;
    uint16_t* out = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + start);
    if ((flags & 0x01) != 0)
        std::memcpy(out, indices, newBytes);
    else
    {
        const uint32_t* in = static_cast<const uint32_t*>(indices);
        for (uint32_t i = 0; i < count; ++i)
            out[i] = uint16_t(in[i]);
    }
}

// Finds the span of vertices the submesh draws from. Indices 7, 5, 9 give a first vertex of 5 and
// a count of 9 - 5 + 1 = 5; vertices 6 and 8 count although no index names them.
void Mesh::RecalculateSubMeshVertexRange(int subMesh)
{
    SubMesh& target = m_SubMeshes[size_t(subMesh)];
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    if (indices == nullptr || target.indexCount == 0)
    {
        target.firstVertex = 0;
        target.vertexCount = 0;
        return;
    }
    const uint32_t lowest = MinIndex(indices, target.indexCount);
    target.firstVertex = lowest;
    target.vertexCount = MaxIndex(indices, target.indexCount) - lowest + 1;
}

// Appends to the list without clearing it, which lets GetTriangles gather all submeshes through
// repeated calls. Missing index data adds nothing, while lines and points log an error.
void Mesh::AddSubMeshTriangles(std::vector<uint32_t>& out, int subMesh) const
{
    if (subMesh < 0 || size_t(subMesh) >= m_SubMeshes.size())
    {
        LogMeshError("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& source = m_SubMeshes[size_t(subMesh)];
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    switch (source.topology)
    {
    case kPrimitiveTriangles:
        if (indices != nullptr)
            out.insert(out.end(), indices, indices + source.indexCount);
        break;
    case kPrimitiveTriangleStrip:
        if (indices != nullptr)
            AppendStripAsTriangles(indices, source.indexCount, out);
        break;
    case kPrimitiveQuads:
        if (indices != nullptr)
            for (uint32_t q = 0; q + 4 <= source.indexCount; q += 4)
            {
                // Each quad is split along its a-c diagonal and both halves keep its winding, so 8
                // indices become 12.
                const uint16_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
                out.insert(out.end(), {a, b, c, a, c, d});
            }
        break;
    default:
        LogMeshError("Failed getting triangles. Submesh topology is lines or points.");
        break;
    }
}

void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        AddSubMeshTriangles(out, int(i));
}

void Mesh::GetSubMeshTriangles(std::vector<uint32_t>& out, int subMesh) const
{
    out.clear();
    AddSubMeshTriangles(out, subMesh);
}

// Rebuilds the mesh box from all vertices, whether or not an index uses them, and then the box of
// each submesh. It sends no notice itself; RecalculateBounds and SetSubMeshCount do that
// afterwards.
void Mesh::ComputeLocalBounds()
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    MinMaxBox box;
    if (IsFloatChannel(m_VertexData, kVertexChannelPosition) && m_VertexData.GetDataPtr() != nullptr)
    {
        ChannelView<Vector3f> positions = m_VertexData.GetVector3fChannel(kVertexChannelPosition);
        for (uint32_t i = 0; i < vertexCount; ++i)
            box.Encapsulate(positions[i]);
        // Each blend shape offset is added to its base vertex on its own, so the box covers single
        // shapes at full offset but not the sum of several. Offsets naming a vertex past the count
        // are skipped.
        for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
            if (shapeVertex.index < vertexCount)
                box.Encapsulate(positions[shapeVertex.index] + shapeVertex.vertex);
    }
    // An empty box has no meaningful centre or extent, so the default box stands in for it.
    if (vertexCount == 0 || box.IsEmpty())
        m_LocalAABB = AABB();
    else
        m_LocalAABB = AABB(box.GetCenter(), box.GetExtent());
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        ComputeSubMeshBounds(int(i));
}

// Covers the base positions that the submesh's indices name. Blend shape offsets are not included,
// unlike in the mesh box.
void Mesh::ComputeSubMeshBounds(int subMesh)
{
    SubMesh& target = m_SubMeshes[size_t(subMesh)];
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    // Reset first, so that the early return and a submesh without usable indices both end with the
    // default box instead of an old one.
    target.localAABB = AABB();
    if (indices == nullptr || !IsFloatChannel(m_VertexData, kVertexChannelPosition) ||
        m_VertexData.GetDataPtr() == nullptr)
        return;
    // Indices past the vertex count (the vertices shrank after the indices were set) are skipped. The
    // box is kept in scalars: a box in memory stalls every step on store forwarding.
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    const ChannelView<Vector3f> positions = m_VertexData.GetVector3fChannel(kVertexChannelPosition);
    const float inf = std::numeric_limits<float>::infinity();
    // Inverted infinities let the first vertex set both ends without a special case.
    float minX = inf, minY = inf, minZ = inf, maxX = -inf, maxY = -inf, maxZ = -inf;
    bool any = false;
    for (uint32_t i = 0; i < target.indexCount; ++i)
    {
        if (indices[i] >= vertexCount)
            continue;
        const Vector3f& p = positions[indices[i]];
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        minZ = std::min(minZ, p.z);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        maxZ = std::max(maxZ, p.z);
        any = true;
    }
    // With no vertex taken in, the limits are still infinite and their centre would be NaN.
    if (any)
    {
        const MinMaxBox box(Vector3f(minX, minY, minZ), Vector3f(maxX, maxY, maxZ));
        target.localAABB = AABB(box.GetCenter(), box.GetExtent());
    }
}

void Mesh::RecalculateBounds()
{
    ComputeLocalBounds();
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& aabb)
{
    // Replaces the mesh box alone. The submesh boxes keep their values, and the next
    // ComputeLocalBounds overwrites this one.
    m_LocalAABB = aabb;
    NotifyBoundsChanged();
}

// Leaves one default submesh and no vertices, indices, skin or blend shapes. The bounds and bind
// poses stay as they are. With keepChannels the vertex data keeps its channel set at zero
// vertices.
void Mesh::Clear(bool keepChannels)
{
    WaitOnCPUFence();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_IndexBuffer.clear_dealloc();
    // Read before the data goes, because the mask may be empty afterwards and SetChannelsDirty
    // needs the channels that were lost.
    const uint32_t channelsBefore = m_VertexData.GetChannelMask();
    if (m_VertexData.GetVertexCount() != 0)
    {
        if (keepChannels)
            ResizeVerticesWithLayout(0, channelsBefore);
        else
            m_VertexData.Clear();
    }
    m_Skin.clear_dealloc();
    ClearSkinCache();
    SetChannelsDirty(channelsBefore, true);
}

void Mesh::RecalculateNormals()
{
    // Meshes with stream compression are left alone, and no change is reported for them.
    if (m_StreamCompression != 0)
        return;
    WaitOnCPUFence();
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (vertexCount != 0)
    {
        // Adds the normal channel if the mesh has none, so there is somewhere to write the result.
        ResizeVerticesWithLayout(vertexCount, m_VertexData.GetChannelMask() | (1u << kVertexChannelNormal));
        std::vector<uint32_t> triangles;
        // Quads grow the most among fixed groups, from 4 indices to 6, hence the factor 3/2.
        // Strips can need more, and the vector then grows as usual.
        triangles.reserve(CountIndices() * 3 / 2 + 3);
        GetTriangles(triangles);
        // Triangles naming a vertex past the count (the vertices shrank after the indices were set) add
        // nothing.
        if (IsFloatChannel(m_VertexData, kVertexChannelPosition) &&
            IsFloatChannel(m_VertexData, kVertexChannelNormal) && m_VertexData.GetDataPtr() != nullptr)
            AccumulateVertexNormals(m_VertexData.GetVector3fChannel(kVertexChannelPosition), triangles.data(),
                                    vertexCount, triangles.size() / 3,
                                    m_VertexData.GetVector3fChannel(kVertexChannelNormal));
    }
    // The flag is set directly instead of through SetChannelsDirty because normals affect neither
    // collision shapes nor bone bounds, so those caches are kept.
    vertexDataChanged = true;
    NotifyObjectUsers(EngineMessages::kDidModifyMesh);
}

// Fills this mesh with the source's geometry, moved by the matrix. The source may be this mesh
// itself, in which case the vertices are transformed in place. Bind poses and blend shapes are not
// copied, unlike in CopyMeshData.
void Mesh::CopyWithMatrix(const Mesh& source, const Matrix4x4f& matrix)
{
    const VertexData& from = source.m_VertexData;
    const uint32_t vertexCount = from.GetVertexCount();
    const uint32_t sourceChannels = from.GetChannelMask();
    ResizeVerticesWithLayout(vertexCount, sourceChannels);
    WaitOnCPUFence();

    if (from.GetDataPtr() != nullptr && m_VertexData.GetDataPtr() != nullptr)
    {
        // This mesh follows its own layout, so its formats can differ from the source's; both
        // sides must hold floats for the typed views to fit.
        if (IsFloatChannel(from, kVertexChannelPosition) &&
            IsFloatChannel(m_VertexData, kVertexChannelPosition))
        {
            ChannelView<Vector3f> in = from.GetVector3fChannel(kVertexChannelPosition);
            ChannelView<Vector3f> out = m_VertexData.GetVector3fChannel(kVertexChannelPosition);
            for (uint32_t i = 0; i < vertexCount; ++i)
                out[i] = matrix.MultiplyPoint3(in[i]);
        }

        // A singular matrix has no inverse: its normals and tangents all become zero.
        Matrix3x3f normalMatrix;
        normalMatrix.FromMatrix4x4(matrix);
        // Directions need the inverse transpose to stay perpendicular to the surface under uneven
        // scale. Scaling x by 2 turns the normal (0.707, 0.707, 0) into (0.354, 0.707, 0), which
        // normalises to (0.447, 0.894, 0).
        normalMatrix.InvertTranspose();
        auto transformDirection = [&normalMatrix](const Vector3f& v)
        {
            const Vector3f n = normalMatrix.MultiplyVector3(v);
            const float length = Magnitude(n);
            // Very short results become zero instead of being divided by a length near zero.
            return length > 0.00001f ? n / length : Vector3f(0.0f, 0.0f, 0.0f);
        };
        if (IsFloatChannel(from, kVertexChannelNormal) && IsFloatChannel(m_VertexData, kVertexChannelNormal))
        {
            ChannelView<Vector3f> in = from.GetVector3fChannel(kVertexChannelNormal);
            ChannelView<Vector3f> out = m_VertexData.GetVector3fChannel(kVertexChannelNormal);
            for (uint32_t i = 0; i < vertexCount; ++i)
                out[i] = transformDirection(in[i]);
        }
        if (IsFloatChannel(from, kVertexChannelTangent) &&
            IsFloatChannel(m_VertexData, kVertexChannelTangent))
        {
            ChannelView<Vector4f> in = from.GetVector4fChannel(kVertexChannelTangent);
            ChannelView<Vector4f> out = m_VertexData.GetVector4fChannel(kVertexChannelTangent);
            for (uint32_t i = 0; i < vertexCount; ++i)
            {
                const Vector4f t = in[i];
                // The matrix applies to the direction alone; w is carried over unchanged.
                out[i] = Vector4f(transformDirection(Vector3f(t.x, t.y, t.z)), t.w);
            }
        }
        // Colours and UVs do not depend on the matrix, so they are copied as they are, limited to
        // channels that both meshes have.
        const uint32_t copied =
            sourceChannels & m_VertexData.GetChannelMask() &
            ((1u << kVertexChannelColor) | (1u << kVertexChannelUV0) | (1u << kVertexChannelUV1));
        // When a mesh is copied onto itself these channels are already in place.
        if (&source != this)
            CopyVertexChannels(vertexCount, copied, from.GetChannels(), from.GetStreams(), from.GetDataPtr(),
                               m_VertexData.GetChannels(), m_VertexData.GetStreams(),
                               m_VertexData.GetDataPtr());
    }

    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(sourceChannels, true);
    ClearSkinCache();
}

// Takes over the stored state, including the compression and readability settings. The name and
// ownerID are not copied; InstantiateForOwner sets both on the new mesh.
void Mesh::CopyMeshData(const Mesh& source)
{
    m_VertexData.CopyFrom(source.m_VertexData);
    m_MeshCompression = source.m_MeshCompression;
    m_StreamCompression = source.m_StreamCompression;
    m_IsReadable = source.m_IsReadable;
    m_KeepVertices = source.m_KeepVertices;
    m_KeepIndices = source.m_KeepIndices;
    m_MeshUsageFlags = source.m_MeshUsageFlags;
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_BindPose = source.m_BindPose;
    m_Shapes.vertices = source.m_Shapes.vertices;
    m_Shapes.shapes = source.m_Shapes.shapes;
    m_Shapes.channels = source.m_Shapes.channels;
    m_Shapes.fullWeights = source.m_Shapes.fullWeights;
    m_BoneNameHashes = source.m_BoneNameHashes;
    m_RootBoneNameHash = source.m_RootBoneNameHash;
    m_Skin = source.m_Skin;
    m_LocalAABB = source.m_LocalAABB;
    ClearSkinCache();
    // Reports all copied channels and the indices, so the device buffer is refreshed in full at
    // the next upload and the caches tied to the old geometry are dropped.
    SetChannelsDirty(m_VertexData.GetChannelMask(), true);
}

// Returns a mesh that belongs to the owner. One it already owns comes back as it is, one with
// vertex data is copied, an empty one is claimed directly, and null leads to a new mesh. The
// result is null if creation fails.
Mesh* Mesh::InstantiateForOwner(Mesh* mesh, Object* owner)
{
    const int id = owner != nullptr ? owner->GetInstanceID() : 0;
    // Repeated calls with the returned mesh end here, so they do not pile up copies.
    if (mesh != nullptr && mesh->ownerID == id)
        return mesh;
    // The message does not stop the call; the instance is still made.
    if (!IsInPlayMode())
        LogEngineMessage("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak "
                         "meshes. Please use MeshFilter.sharedMesh instead.",
                         0, "", __LINE__, kLogError, id);

    if (mesh != nullptr && mesh->HasVertexData())
    {
        Mesh* copy = CreateMeshByCode();
        if (copy == nullptr)
            return nullptr;
        // The copy of the stored state; the after-load step follows as for any copied object.
        copy->CopyMeshData(*mesh);
        // Runs after the copy, since it works on the data just taken over.
        copy->OnAfterLoad(4);
        // A mesh named Cube yields Cube Instance.
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->ownerID = id;
        return copy;
    }

    // An empty mesh has no geometry worth duplicating, so the very object passed in is renamed and
    // takes the owner's ID.
    Mesh* claimed = mesh != nullptr ? mesh : CreateMeshByCode();
    if (claimed == nullptr)
        return nullptr;
    claimed->SetName(owner != nullptr ? owner->GetName() : "");
    claimed->ownerID = id;
    claimed->OnAfterLoad(4);
    return claimed;
}
