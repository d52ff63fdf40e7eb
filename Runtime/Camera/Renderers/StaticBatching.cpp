/*
 * Joins several source meshes into one mesh with 16-bit indices, in two passes: vertices first,
 * then triangles. The vertex pass sums the sources' sizes and channels, lays out one buffer, fills
 * it source by source in list order and joins the skins when a source has one. The index pass
 * shifts each sub-mesh's indices to where its source's vertices start, by a running sum or by an
 * offset the caller gives. Both passes skip entries by the same validity test, which is what keeps
 * running vertex and bone offsets in step. The two script-facing functions at the end turn records
 * into entries and must run in that order, since the second writes into the mesh the first
 * returned.
 */
#include "Runtime/Camera/Renderers/StaticBatching.h"

#include <algorithm>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
constexpr uint32_t Bit(int channel)
{
    return 1u << channel;
}

// Optional channels a combined mesh may carry. Position is absent because MergeMeshVertices adds
// it unconditionally; a source channel outside this mask is dropped.
constexpr uint32_t kCombinedChannels = Bit(kVertexChannelNormal) | Bit(kVertexChannelTangent) |
                                       Bit(kVertexChannelUV0) | Bit(kVertexChannelUV1) |
                                       Bit(kVertexChannelColor);

// Exact comparison is enough: a value that is merely close to the default goes through the
// ordinary scale and offset arithmetic and gives nearly the same UVs.
bool IsDefaultScaleOffset(const Vector4f& scaleOffset)
{
    return scaleOffset.x == 1.0f && scaleOffset.y == 1.0f && scaleOffset.z == 0.0f && scaleOffset.w == 0.0f;
}

// Needs both weights and bind poses. One such source is enough for MergeMeshVertices to build a
// skin for the whole combined mesh.
bool IsSkinned(const Mesh& mesh)
{
    return !mesh.GetSkin().empty() && !mesh.GetBindposes().empty();
}

// A source's vertices at full precision: the mesh's own block when every channel is a plain float (or
// colour) channel, else a converted copy, so that compressed sources combine like any other.
class FullPrecisionVertices
{
public:
    // Keeps a pointer into the mesh or into its own m_Copy, so the mesh must outlive this object,
    // and the object must not be copied: the copy would still point at the first one's data.
    explicit FullPrecisionVertices(const Mesh& mesh)
    {
        const VertexData& data = mesh.GetVertexData();
        const VertexChannelsLayout& full = GetStandardChannelsLayout(0);
        if (data.ConformsToFormats(full))
            m_Data = &data;
        else
        {
            // The mesh's block is const, so the conversion to the standard formats works on a
            // private copy and the source stays as it was.
            m_Copy.CopyFrom(data);
            m_Copy.Resize(data.GetVertexCount(), data.GetChannelMask(), kVertexStreamsSingle, full);
            m_Data = &m_Copy;
        }
    }
    const VertexData& Get() const { return *m_Data; }

private:
    const VertexData* m_Data = nullptr;
    VertexData m_Copy;
};

// How one source's normals and tangents reach world space.
struct NormalTransform
{
    Matrix3x3f matrix;
    // Tells TransformDirection that the matrix does not keep lengths, so each result has to be
    // renormalised.
    bool nonUniform = false;
};

// Non-uniform scale: the inverse transpose of the 3x3 part (renormalised per vector); otherwise the 3x3
// part divided by the uniform scale, a pure rotation.
NormalTransform MakeNormalTransform(const Matrix4x4f& transform)
{
    NormalTransform result;
    float uniformScale = 1.0f;
    const TransformScaleType type = ComputeTransformScaleType(transform, uniformScale, 1e-5f);
    if (type == kNonUniformScaleTransform)
    {
        // A singular transform has no inverse: its normals become zero.
        Matrix4x4f inverse;
        // Example: scale (2, 1, 1) gives the diagonal (0.5, 1, 1). The normal (0.707, 0.707, 0)
        // becomes (0.354, 0.707, 0), then (0.447, 0.894, 0) once TransformDirection renormalises
        // it.
        InvertMatrix3DAffine(transform, inverse);
        result.matrix.FromMatrix4x4(inverse);
        result.matrix.Transpose();
        result.nonUniform = true;
    }
    else
    {
        result.matrix.FromMatrix4x4(transform);
        // Dividing once here spares a square root per vector: with a uniform scale of 2 each
        // element is halved, and unit vectors stay unit length.
        const float inverseScale = 1.0f / uniformScale;
        for (float& element : result.matrix.m_Data)
            element *= inverseScale;
    }
    return result;
}

Vector3f TransformDirection(const NormalTransform& normalTransform, const Vector3f& v)
{
    const Vector3f n = normalTransform.matrix.MultiplyVector3(v);
    if (!normalTransform.nonUniform)
        return n;
    // The threshold avoids a division by zero or by a tiny length; such a vector comes out as
    // zero.
    const float length = Magnitude(n);
    return length > 0.00001f ? n / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Determinant of the upper 3x3 part, expanded along the first row. Only its sign is used: negative
// means that the transform mirrors.
float Determinant3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

void LogTooManyVertices(uint64_t vertexCount)
{
    LogEngineMessage(FormatString("Static batching: the combined mesh would have %llu vertices, more than the "
                                  "%u that 16-bit indices reach; nothing was combined.",
                                  static_cast<unsigned long long>(vertexCount), kMaxCombinedMeshVertices),
                     0, "", __LINE__, kLogError, 0);
}

// Writes one source into the slots first to first + count - 1 of outData. The caller must have
// sized outData for them and created each channel named in channels. The combined mesh has one
// layout for every source, so a channel this source lacks is filled with a default rather than
// left unwritten.
void FillSourceVertices(const MeshCombineEntry& entry, const VertexData& in, VertexData& outData, uint32_t channels,
                        uint32_t first, bool transform)
{
    const uint32_t count = in.GetVertexCount();
    const Matrix4x4f& matrix = entry.transform;

    ChannelView<Vector3f> positions = outData.GetVector3fChannel(kVertexChannelPosition);
    if (in.HasChannel(kVertexChannelPosition))
    {
        ChannelView<Vector3f> source = in.GetVector3fChannel(kVertexChannelPosition);
        for (uint32_t i = 0; i < count; ++i)
            positions[first + i] = transform ? matrix.MultiplyPoint3(source[i]) : source[i];
    }
    else
        for (uint32_t i = 0; i < count; ++i)
            positions[first + i] = Vector3f(0.0f, 0.0f, 0.0f);

    // Computed once per source, and only under the conditions in which the normal and tangent
    // loops below read it.
    NormalTransform normalTransform;
    if (transform && (channels & (Bit(kVertexChannelNormal) | Bit(kVertexChannelTangent))) != 0)
        normalTransform = MakeNormalTransform(matrix);

    if ((channels & Bit(kVertexChannelNormal)) != 0)
    {
        ChannelView<Vector3f> normals = outData.GetVector3fChannel(kVertexChannelNormal);
        if (in.HasChannel(kVertexChannelNormal))
        {
            ChannelView<Vector3f> source = in.GetVector3fChannel(kVertexChannelNormal);
            for (uint32_t i = 0; i < count; ++i)
                normals[first + i] = transform ? TransformDirection(normalTransform, source[i]) : source[i];
        }
        else
            for (uint32_t i = 0; i < count; ++i)
                normals[first + i] = Vector3f(0.0f, 1.0f, 0.0f);
    }

    if ((channels & Bit(kVertexChannelTangent)) != 0)
    {
        ChannelView<Vector4f> tangents = outData.GetVector4fChannel(kVertexChannelTangent);
        if (in.HasChannel(kVertexChannelTangent))
        {
            ChannelView<Vector4f> source = in.GetVector4fChannel(kVertexChannelTangent);
            for (uint32_t i = 0; i < count; ++i)
            {
                const Vector4f t = source[i];
                if (!transform)
                {
                    tangents[first + i] = t;
                    continue;
                }
                const Vector3f xyz = TransformDirection(normalTransform, Vector3f(t.x, t.y, t.z));
                tangents[first + i] = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
            }
        }
        else
            for (uint32_t i = 0; i < count; ++i)
                tangents[first + i] = Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
    }

    if ((channels & Bit(kVertexChannelUV0)) != 0)
    {
        ChannelView<Vector2f> uvs = outData.GetVector2fChannel(kVertexChannelUV0);
        if (in.HasChannel(kVertexChannelUV0))
        {
            ChannelView<Vector2f> source = in.GetVector2fChannel(kVertexChannelUV0);
            for (uint32_t i = 0; i < count; ++i)
                uvs[first + i] = source[i];
        }
        else
            for (uint32_t i = 0; i < count; ++i)
                uvs[first + i] = Vector2f(0.0f, 0.0f);
    }

    if ((channels & Bit(kVertexChannelUV1)) != 0)
    {
        // The lightmap UVs: the source's own, else its UV0, placed in the lightmap by the scale-offset.
        ChannelView<Vector2f> uvs = outData.GetVector2fChannel(kVertexChannelUV1);
        const int from = in.HasChannel(kVertexChannelUV1)   ? kVertexChannelUV1
                         : in.HasChannel(kVertexChannelUV0) ? kVertexChannelUV0
                                                            : -1;
        const Vector4f& so = entry.lightmapScaleOffset;
        // Example: scale-offset (0.5, 0.5, 0.25, 0) moves uv (1, 1) to (0.75, 0.5). The default
        // value skips the arithmetic and copies the UVs exactly.
        const bool place = !IsDefaultScaleOffset(so);
        if (from >= 0)
        {
            ChannelView<Vector2f> source = in.GetVector2fChannel(from);
            for (uint32_t i = 0; i < count; ++i)
            {
                const Vector2f uv = source[i];
                uvs[first + i] = place ? Vector2f(uv.x * so.x + so.z, uv.y * so.y + so.w) : uv;
            }
        }
        else
            for (uint32_t i = 0; i < count; ++i)
                uvs[first + i] = Vector2f(0.0f, 0.0f);
    }

    if ((channels & Bit(kVertexChannelColor)) != 0)
    {
        ChannelView<ColorRGBA32> colours = outData.GetColorChannel();
        if (in.HasChannel(kVertexChannelColor))
        {
            ChannelView<ColorRGBA32> source = in.GetColorChannel();
            for (uint32_t i = 0; i < count; ++i)
                colours[first + i] = source[i];
        }
        else
            for (uint32_t i = 0; i < count; ++i)
                colours[first + i] = ColorRGBA32(255, 255, 255, 255);
    }
}

// Skin weights with bone indices moved past the earlier sources' bones, bind poses and bone-name hashes
// one source after another.
void MergeSkins(const std::vector<MeshCombineEntry>& instances, Mesh& out, uint32_t vertexCount, size_t boneCount)
{
    std::vector<BoneInfluence> skin(vertexCount);
    std::vector<Matrix4x4f> bindPoses(boneCount, Matrix4x4f::Identity());
    std::vector<uint32_t> hashes(boneCount, 0u);
    uint32_t vertexOffset = 0;
    size_t boneOffset = 0;
    const Mesh* first = nullptr;
    for (const MeshCombineEntry& entry : instances)
    {
        if (!IsValidCombineEntry(entry))
            continue;
        const Mesh& mesh = *entry.mesh;
        if (first == nullptr)
            first = &mesh;
        const uint32_t count = mesh.GetVertexCount();
        const DynamicArray<BoneInfluence>& sourceSkin = mesh.GetSkin();
        // The mesh keeps its skin as long as its vertices; a shorter one leaves the rest unweighted.
        const size_t weighted = std::min<size_t>(sourceSkin.size(), count);
        for (size_t i = 0; i < weighted; ++i)
        {
            BoneInfluence influence = sourceSkin[i];
            // Example: after a first source with 20 bind poses, bone 3 of the second source
            // becomes bone 23.
            for (int32_t& bone : influence.boneIndex)
                bone += int32_t(boneOffset);
            skin[vertexOffset + i] = influence;
        }
        const DynamicArray<Matrix4x4f>& poses = mesh.GetBindposes();
        std::copy(poses.begin(), poses.end(), bindPoses.begin() + std::ptrdiff_t(boneOffset));
        const DynamicArray<uint32_t>& sourceHashes = mesh.GetBoneNameHashes();
        // Hashes are matched to bones by position, so a list of another length is not copied and
        // this source's bones keep hash 0.
        if (sourceHashes.size() == poses.size())
            std::copy(sourceHashes.begin(), sourceHashes.end(), hashes.begin() + std::ptrdiff_t(boneOffset));
        boneOffset += poses.size();
        vertexOffset += count;
    }
    out.SetBoneWeights(skin.data(), skin.size());
    out.SetBindposes(bindPoses.data(), bindPoses.size());
    out.SetBoneNameHashes(hashes.data(), hashes.size());
    // A mesh has room for one root bone hash; the first valid source supplies it.
    out.SetRootBoneNameHash(first != nullptr ? first->GetRootBoneNameHash() : 0u);
}
} // namespace

// Null is tested before the mesh is read, and a negative index before the cast to size_t, which
// would turn -1 into a huge number. The sub-mesh index counts in the vertex pass too: an entry
// that fails on it adds no vertices.
bool IsValidCombineEntry(const MeshCombineEntry& entry)
{
    return entry.mesh != nullptr && entry.mesh->HasVertexData() && entry.subMeshIndex >= 0 &&
           size_t(entry.subMeshIndex) < entry.mesh->GetSubMeshCount();
}

// Refusal comes before out is touched. After that out is cleared before the sources are read, so
// it must not be one of them. A mesh listed twice is copied twice, and a list with no valid entry
// gives an empty mesh and true.
bool MergeMeshVertices(const std::vector<MeshCombineEntry>& instances, const char* name, Mesh& out, bool transform)
{
    // 64 bits wide, so that the sum of 32-bit counts cannot wrap and slip under the limit.
    uint64_t vertexCount = 0;
    uint32_t channels = Bit(kVertexChannelPosition);
    bool skinned = false;
    size_t boneCount = 0;
    for (const MeshCombineEntry& entry : instances)
    {
        if (!IsValidCombineEntry(entry))
            continue;
        const Mesh& mesh = *entry.mesh;
        vertexCount += mesh.GetVertexCount();
        channels |= mesh.GetAvailableChannels() & kCombinedChannels;
        // A placed source needs its own lightmap UVs even if no source has a UV1 channel;
        // FillSourceVertices then derives them from UV0.
        if (!IsDefaultScaleOffset(entry.lightmapScaleOffset))
            channels |= Bit(kVertexChannelUV1);
        skinned |= IsSkinned(mesh);
        boneCount += mesh.GetBindposes().size();
    }
    // 16-bit indices reach no further: a bigger group is refused whole rather than wrapped.
    if (vertexCount > kMaxCombinedMeshVertices)
    {
        LogTooManyVertices(vertexCount);
        return false;
    }

    out.Clear(true);
    out.ResizeVertices(uint32_t(vertexCount), channels, out.GetStreamsLayout(), GetStandardChannelsLayout(0));
    out.SetName(name != nullptr ? name : "");
    VertexData& outData = out.GetVertexDataForWriting();
    if (outData.GetDataPtr() != nullptr)
    {
        uint32_t first = 0;
        for (const MeshCombineEntry& entry : instances)
        {
            if (!IsValidCombineEntry(entry))
                continue;
            const FullPrecisionVertices source(*entry.mesh);
            FillSourceVertices(entry, source.Get(), outData, channels, first, transform);
            first += source.Get().GetVertexCount();
        }
    }
    if (skinned)
        MergeSkins(instances, out, uint32_t(vertexCount), boneCount);
    // The vertices were written straight into the buffer, so the mesh has to be told that its
    // channels changed. The bounds come last because they depend on the finished positions.
    out.SetChannelsDirty(out.GetAvailableChannels(), true);
    out.RecalculateBounds();
    return true;
}

// Appends one sub-mesh's shifted indices to out and returns how many, 0 for an empty sub-mesh, or
// -1 with out unchanged when the indices do not fit. The entry must have passed
// IsValidCombineEntry, as its mesh is read unchecked.
int AppendInstanceIndices(std::vector<uint32_t>& scratch, const MeshCombineEntry& entry, bool useVertexOffset,
                          uint32_t& runningVertexOffset, std::vector<uint16_t>& out)
{
    const Mesh& mesh = *entry.mesh;
    mesh.GetSubMeshTriangles(scratch, entry.subMeshIndex);
    const int64_t base = useVertexOffset ? int64_t(entry.vertexOffset) : int64_t(runningVertexOffset);
    // Advanced before the early returns and by the whole mesh, because the vertex pass copies the
    // whole mesh for each entry, even when this sub-mesh is empty. After sources of 100 and 50
    // vertices, the third starts at 150.
    runningVertexOffset += mesh.GetVertexCount();
    if (scratch.empty())
        return 0;
    // The highest index decides for the whole sub-mesh, before narrowing to 16 bits; the 64-bit
    // sum cannot itself wrap.
    const uint32_t highest = *std::max_element(scratch.begin(), scratch.end());
    if (base < 0 || base + int64_t(highest) > int64_t(kMaxCombinedMeshVertices))
        return -1;
    const size_t start = out.size();
    out.resize(start + scratch.size());
    // A mirroring transform turns every triangle over; the reversed order turns it back.
    if (Determinant3x3(entry.transform) >= 0.0f)
        for (size_t i = 0; i < scratch.size(); ++i)
            out[start + i] = uint16_t(base + scratch[i]);
    else
        for (size_t i = 0; i < scratch.size(); ++i)
            out[start + i] = uint16_t(base + scratch[scratch.size() - 1 - i]);
    return int(scratch.size());
}

bool MergeMeshIndices(const std::vector<MeshCombineEntry>& instances, Mesh& out, bool merge, bool useVertexOffsets)
{
    // Every source's indices first, so that a refused one leaves out as it was.
    std::vector<uint32_t> scratch;
    std::vector<uint16_t> indices;
    // One extra element closes the last range, so source j owns starts[j] up to starts[j + 1].
    // With 6 indices, a skipped entry and 3 indices, starts is 0, 6, 6, 9 and the counts are 6, 0,
    // 3.
    std::vector<size_t> starts(instances.size() + 1, 0);
    uint32_t runningOffset = 0;
    for (size_t j = 0; j < instances.size(); ++j)
    {
        starts[j] = indices.size();
        if (!IsValidCombineEntry(instances[j]))
            continue;
        if (AppendInstanceIndices(scratch, instances[j], useVertexOffsets, runningOffset, indices) < 0)
        {
            const MeshCombineEntry& entry = instances[j];
            // Used for the message only: where this source's vertices would end, with a negative
            // offset counted as 0.
            const uint64_t reach = uint64_t(std::max(entry.vertexOffset, 0)) + entry.mesh->GetVertexCount();
            LogTooManyVertices(useVertexOffsets ? reach : uint64_t(runningOffset));
            return false;
        }
    }
    starts[instances.size()] = indices.size();

    if (merge)
    {
        out.SetSubMeshCount(1, false);
        return out.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0x01);
    }
    // Skipped entries get an empty sub-mesh as well, so sub-mesh j still belongs to instances[j].
    out.SetSubMeshCount(instances.size(), false);
    bool allSet = true;
    for (size_t j = 0; j < instances.size(); ++j)
    {
        const uint32_t count = uint32_t(starts[j + 1] - starts[j]);
        // An empty range passes null, since its start may equal indices.size() and must not be
        // subscripted. One failure does not stop the remaining sub-meshes from being set.
        allSet &= out.SetIndices(count != 0 ? &indices[starts[j]] : nullptr, count, int(j), kPrimitiveTriangles,
                                 0x01);
    }
    return allSet;
}

// Returns a new mesh that the caller takes over, or null when creation fails or the sources are
// too large. Null records count as an empty list, which yields an empty mesh and not null.
Mesh* CombineStaticBatchVertices(const ScriptingMeshInstance* records, size_t count, const char* name)
{
    std::vector<MeshCombineEntry> instances(records != nullptr ? count : 0);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        instances[i].mesh = PPtr<Mesh>::Dereference(records[i].meshInstanceID);
        instances[i].transform = records[i].transform;
        instances[i].lightmapScaleOffset = records[i].lightmapScaleOffset;
    }
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemGeometry, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    if (!MergeMeshVertices(instances, name, *mesh, true))
    {
        // The new object has not been handed to anyone yet, so it is destroyed here or it would
        // leak.
        DestroySingleObject(mesh);
        return nullptr;
    }
    return mesh;
}

// Each record's vertexOffset must be where its source begins in combined; sources skipped by the
// vertex pass take up no room there. Sub-meshes stay separate, one per record.
bool CombineStaticBatchIndices(const ScriptingSubMeshInstance* records, size_t count, Mesh& combined)
{
    std::vector<MeshCombineEntry> instances(records != nullptr ? count : 0);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        instances[i].mesh = PPtr<Mesh>::Dereference(records[i].meshInstanceID);
        instances[i].subMeshIndex = records[i].subMeshIndex;
        instances[i].transform = records[i].transform;
        // The lightmap scale-offset is not filled in, because the index pass does not read it.
        instances[i].vertexOffset = records[i].vertexOffset;
    }
    if (!MergeMeshIndices(instances, combined, false, true))
        return false;
    // Reached only on success: after a failure the flags keep their values and the after-load step
    // does not run. The flags are set first so that they are in place when OnAfterLoad runs.
    combined.SetIsReadable(false);
    combined.SetKeepIndices(true);
    combined.OnAfterLoad(0);
    return true;
}
