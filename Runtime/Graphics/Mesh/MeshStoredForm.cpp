// The mesh's stored form, the check of what was read, and the after-load steps.

#include <cstring>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/ResourceImageRecords.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"

// The stored records of a vertex layout (external linkage: their traits are read only at compile time).
namespace meshstoredform
{
// A vertex channel as it is stored. Its four one-byte fields add up to the 4 bytes of
// kMinStoredSize, so a field added to Transfer needs that constant raised too.
struct StoredChannel
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

// A vertex stream as it is stored: 4 + 4 + 1 + 1 + 2 bytes give the 12 of kMinStoredSize.
// VertexData::Transfer initialises it by position, so the field order matters there as well.
struct StoredStream
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    uint8_t dividerOp = 0;
    uint16_t frequency = 0;

    static const char* GetTypeString() { return "StreamInfo"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(dividerOp, "dividerOp");
        transfer.Transfer(frequency, "frequency");
    }
};
} // namespace meshstoredform

namespace
{
using meshstoredform::StoredChannel;
using meshstoredform::StoredStream;

// Format and dimension have to match within the same layout; a format found in one layout and a
// dimension found in another do not add up to a match.
bool IsStandardChannelFormat(int channel, const ChannelInfo& info)
{
    for (int layout = 0; layout < 3; ++layout)
    {
        const ChannelFormat& f = GetStandardChannelsLayout(layout).channels[channel];
        if (f.format == info.format && f.dimension == info.dimension)
            return true;
    }
    return false;
}
} // namespace

template <class TransferFunction> void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    std::string text(name.c_str());
    transfer.Transfer(text, "name");
    if constexpr (TransferFunction::IsReading())
        name.Set(text.c_str(), kMemString);
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template <class TransferFunction> void BlendShapeData::Transfer(TransferFunction& transfer)
{
    TransferResourceImageRecords(transfer, vertices, "vertices");
    // The two flags of a shape are bools: copied through the reader so that no byte other than 0 or 1
    // ever becomes one.
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    TransferResourceImageRecords(transfer, fullWeights, "fullWeights");
}

// The order of the transfer calls is the stored layout, shared by writing, reading and type tree
// building. Reading rebuilds the stream layout before it takes the bytes, because the stored byte
// count is judged against that layout.
template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    std::vector<StoredChannel> channels;
    std::vector<StoredStream> streams;
    if constexpr (TransferFunction::IsWriting())
    {
        for (const ChannelInfo& c : m_Channels)
            channels.push_back({c.stream, c.offset, c.format, c.dimension});
        for (const StreamInfo& s : m_Streams)
            streams.push_back({s.channelMask, s.offset, s.stride, s.dividerOp, s.frequency});
    }
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    transfer.Transfer(channels, "m_Channels");
    transfer.Transfer(streams, "m_Streams");

    int32_t size = int32_t(m_Data != nullptr ? m_DataSize : 0);
    if constexpr (TransferFunction::IsReading())
    {
        // Offsets and strides are recomputed from the channel formats and the stream masks, never taken
        // from the file. Channel tables of another length keep the previous channel records; stream
        // tables of another length clear the streams.
        if (channels.size() == size_t(kVertexChannelCount))
            for (int c = 0; c < kVertexChannelCount; ++c)
                m_Channels[c] = {channels[size_t(c)].stream, channels[size_t(c)].offset, channels[size_t(c)].format,
                                 channels[size_t(c)].dimension};
        VertexStreamsLayout masks = {{0, 0, 0, 0}};
        uint32_t streamChannels = 0;
        if (streams.size() == size_t(kMaxVertexStreams))
            for (int s = 0; s < kMaxVertexStreams; ++s)
            {
                masks.channelMasks[s] = streams[size_t(s)].channelMask;
                streamChannels |= masks.channelMasks[s];
            }
        // Kept aside because Clear() below drops the count, and it has to be put back afterwards.
        const uint32_t storedCount = m_VertexCount;
        if (streamChannels != 0)
            ComputeLayout(streamChannels, storedCount, masks, GetChannelFormats());
        else
        {
            // Written before streams existed: every channel in stream 0, full precision.
            const VertexStreamsLayout single = {{0x3Fu, 0, 0, 0}};
            ComputeLayout(m_CurrentChannels, storedCount, single, GetStandardChannelsLayout(0));
        }
        // These two fields do not follow from formats or masks, so they are taken from the file,
        // after ComputeLayout has rebuilt the stream records.
        if (streams.size() == size_t(kMaxVertexStreams))
            for (int s = 0; s < kMaxVertexStreams; ++s)
            {
                m_Streams[s].dividerOp = streams[size_t(s)].dividerOp;
                m_Streams[s].frequency = streams[size_t(s)].frequency;
            }
        // The size the rebuilt layout needs must be read here, before the stored size replaces it.
        // A layout of 10 vertices at stride 32 needs 320 bytes: a stored size of 300 leads to the
        // drop below, while 400 is kept.
        const uint32_t layoutSize = m_DataSize;

        transfer.TransferTypelessDataSize(size, "m_DataSize", kMetaNone);
        Deallocate();
        // The stored size is kept when it holds the layout (it may carry more); a smaller one cannot.
        m_DataSize = uint32_t(size);
        if (size > 0)
            m_Data = AllocateData(size_t(size));
        transfer.TransferTypelessDataBytes(size, m_Data);
        if (uint32_t(size) < layoutSize || !IsLoadedLayoutValid())
        {
            // Dropped: no channels, streams or bytes; the vertex count stays so that the owner sees
            // vertices without data and reports it.
            Clear();
            m_VertexCount = storedCount;
        }
    }
    else
    {
        transfer.TransferTypelessDataSize(size, "m_DataSize", kMetaNone);
        transfer.TransferTypelessDataBytes(size, m_Data);
    }
}

template void VertexData::Transfer(BinaryWriteTransfer&);
template void VertexData::Transfer(BinaryReadTransfer&);
template void VertexData::Transfer(TypeTreeBuildTransfer&);

// Checks the channel and stream tables against each other and against the byte count, so that
// walking a channel by offset and stride stays inside the data. It reads m_Data and m_DataSize and
// so has to run after both are set. An empty layout without vertices passes.
bool VertexData::IsLoadedLayoutValid() const
{
    uint32_t present = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        if (info.dimension == 0)
            continue;
        present |= 1u << c;
        if (info.stream >= kMaxVertexStreams || !IsStandardChannelFormat(c, info))
            return false;
        const StreamInfo& stream = m_Streams[info.stream];
        const uint32_t size = uint32_t(GetVertexFormatSize(info.format)) * info.dimension;
        // The channel has to be claimed by its stream's mask and end within the stride: 12 bytes
        // at offset 12 need a stride of at least 24. Float16 channels may start on 2-byte offsets,
        // the other formats need 4.
        if ((stream.channelMask & (1u << c)) == 0 || info.offset + size > stream.stride || info.offset % 2 != 0 ||
            (info.format != kChannelFormatFloat16 && info.offset % 4 != 0))
            return false;
    }
    if (present != m_CurrentChannels)
        return false;
    uint32_t streamChannels = 0;
    for (const StreamInfo& stream : m_Streams)
    {
        if (stream.channelMask == 0)
            continue;
        // Refuses a stream that claims a channel already taken by an earlier stream, or one whose
        // dimension is 0.
        if ((stream.channelMask & streamChannels) != 0 || (stream.channelMask & ~present) != 0)
            return false;
        streamChannels |= stream.channelMask;
        // The end of the stream is computed in 64 bits since a 32-bit product can wrap: stride 32
        // with 134217728 vertices is 2^32, which would come out as 0 and pass.
        if (stream.stride == 0 || stream.stride % 4 != 0 || stream.offset % 4 != 0 ||
            uint64_t(stream.offset) + uint64_t(stream.stride) * m_VertexCount > m_DataSize)
            return false;
    }
    // A vertex count needs channels and bytes to describe the vertices.
    if (m_VertexCount != 0 && (present == 0 || m_Data == nullptr))
        return false;
    return streamChannels == present;
}

// The stored value of m_MeshCompression picks the branch on reading, so it has to be transferred
// before the test below. Both branches transfer the same fields in the same order, which keeps the
// layout independent of that choice. A reference remapping pass stops after the base class.
template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(8);
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    else
    {
        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        transfer.Transfer(m_Shapes, "m_Shapes");
        TransferResourceImageRecords(transfer, m_BindPose, "m_BindPose");
        TransferResourceImageRecords(transfer, m_BoneNameHashes, "m_BoneNameHashes");
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash");
        transfer.Transfer(m_MeshCompression, "m_MeshCompression");
        transfer.Transfer(m_StreamCompression, "m_StreamCompression");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_KeepVertices, "m_KeepVertices");
        transfer.Transfer(m_KeepIndices, "m_KeepIndices");
        transfer.Align();

        const bool raw = m_MeshCompression == 0 || transfer.IsInMemoryCopy() ||
                         TransferFunction::IsBuildingTypeTree();
        if (raw)
        {
            if constexpr (TransferFunction::IsReading())
            {
                ClearSkinCache();
                m_Skin.clear_dealloc();
            }
            transfer.Transfer(m_IndexBuffer, "m_IndexBuffer");
            transfer.Align();
            TransferResourceImageRecords(transfer, m_Skin, "m_Skin");
            transfer.Transfer(m_VertexData, "m_VertexData");
            transfer.Align();
            // Keeps the compressed field in its place when the raw arrays carry the data; on
            // reading, whatever it receives is discarded.
            CompressedMesh unused;
            transfer.Transfer(unused, "m_CompressedMesh");
        }
        else
        {
            // Empty temporaries take the place of the raw arrays: writing stores them empty, since
            // the data goes into the compressed mesh, and reading discards what they receive.
            IndexBufferArray indices(kMemTempAlloc);
            DynamicArray<BoneInfluence> skin(kMemTempAlloc);
            VertexData vertices;
            transfer.Transfer(indices, "m_IndexBuffer");
            transfer.Align();
            TransferResourceImageRecords(transfer, skin, "m_Skin");
            transfer.Transfer(vertices, "m_VertexData");
            transfer.Align();
            CompressedMesh compressed;
            if constexpr (TransferFunction::IsWriting())
                BuildCompressedMesh(compressed, *this, m_MeshCompression);
            transfer.Transfer(compressed, "m_CompressedMesh");
            if constexpr (TransferFunction::IsReading())
            {
                ClearSkinCache();
                ExpandCompressedMesh(compressed, *this);
            }
            skin.clear_dealloc();
            indices.clear_dealloc();
        }
        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");
        if constexpr (TransferFunction::IsReading())
        {
            // Runs last because it compares parts transferred at different points: sub-meshes and
            // shapes come early, the vertices and indices they refer to come later, possibly out
            // of the compressed form.
            ValidateLoadedData();
            vertexDataChanged = true;
            indexDataChanged = true;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)

bool Mesh::ValidateLoadedData()
{
    // Drops the parts that do not hold together and reports each drop. Vertices are settled first,
    // since the sub-mesh, skin and blend shape checks all use their count. The result is true when
    // nothing was dropped.
    bool clean = true;
    auto report = [&](const char* what) {
        ErrorFormat("Mesh '%s' holds inconsistent data: %s. That part of the mesh was dropped.", GetName(), what);
        clean = false;
    };

    // A count without bytes is what VertexData::Transfer leaves behind when it rejects a layout.
    if (m_VertexData.GetVertexCount() != 0 && m_VertexData.GetDataPtr() == nullptr)
    {
        report("the vertex data does not fit its bytes");
        m_VertexData.Clear();
    }
    // Vertices are counted by their positions wherever they go next (compression, bounds, drawing): vertices
    // without them are no mesh.
    if (m_VertexData.GetVertexCount() != 0 && (m_VertexData.GetChannelMask() & (1u << kVertexChannelPosition)) == 0)
    {
        report("the vertices have no positions");
        m_VertexData.Clear();
    }
    // Read after the two drops above, so it is 0 if either happened. A sub-mesh with indices, a
    // non-empty skin or a blend shape vertex then fails its own check as well.
    const uint32_t vertexCount = m_VertexData.GetVertexCount();

    // An odd byte count leaves a half index that no sub-mesh may reach.
    const uint16_t* indices = GetIndexData();
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
    {
        SubMesh& sm = m_SubMeshes[i];
        // The range test has to pass before the loop reads through the indices. A sub-mesh without
        // indices is accepted whatever its other fields say.
        bool bad = sm.indexCount != 0 && !IsSubMeshRangeInside(sm);
        // firstByte is a byte offset while the indices are 16 bits wide: firstByte 12 starts at
        // element 6.
        if (!bad)
            for (uint32_t k = 0; k < sm.indexCount; ++k)
                if (indices[sm.firstByte / 2 + k] >= vertexCount)
                {
                    bad = true;
                    break;
                }
        if (bad)
        {
            report("a sub-mesh reaches past the index buffer or names a vertex that does not exist");
            // The record is reset, not erased, so the sub-meshes after it keep their positions in
            // the array. Its bounds are carried over.
            const AABB bounds = sm.localAABB;
            sm = SubMesh();
            sm.localAABB = bounds;
        }
    }

    if (!m_Skin.empty())
    {
        // The skin needs exactly one record per vertex. All four bone indices are checked whatever
        // their weights, and with no bind poses any index fails.
        bool bad = m_Skin.size() != vertexCount;
        const int64_t boneCount = int64_t(m_BindPose.size());
        for (size_t v = 0; v < m_Skin.size() && !bad; ++v)
            for (int k = 0; k < 4; ++k)
                if (m_Skin[v].boneIndex[k] < 0 || m_Skin[v].boneIndex[k] >= boneCount)
                {
                    bad = true;
                    break;
                }
        if (bad)
        {
            report("the skin does not match the vertices or the bind poses");
            ClearSkinCache();
            m_Skin.clear_dealloc();
        }
    }

    const BlendShapeData& shapes = m_Shapes;
    bool shapesBad = false;
    for (const BlendShapeVertex& v : shapes.vertices)
        if (v.index >= vertexCount)
            shapesBad = true;
    // With 100 shape vertices, firstVertex 90 and vertexCount 20 end at 110 and fail. The 64-bit
    // sum keeps large values from wrapping to a small one.
    for (const MeshBlendShape& s : shapes.shapes)
        if (uint64_t(s.firstVertex) + s.vertexCount > shapes.vertices.size())
            shapesBad = true;
    // A channel's frames index both shapes and fullWeights, so frameIndex 2 with frameCount 3
    // needs 5 entries in each. The signs are tested before the unsigned casts, where 3 plus a
    // wrapped -1 would look like 2.
    for (const MeshBlendShapeChannel& c : shapes.channels)
        if (c.frameCount <= 0 || c.frameIndex < 0 || uint64_t(c.frameIndex) + uint64_t(c.frameCount) > shapes.shapes.size() ||
            uint64_t(c.frameIndex) + uint64_t(c.frameCount) > shapes.fullWeights.size())
            shapesBad = true;
    if (shapesBad)
    {
        report("a blend shape reaches past its vertices, shapes or weights");
        m_Shapes.Clear();
    }
    return clean;
}

// The usage flags passed on are the ones Mesh::Transfer reads near its end, so this belongs after
// the transfer.
void Mesh::OnAfterLoadThreaded()
{
    collisionCache.CookOnLoadingThread(*this, m_MeshUsageFlags);
}
