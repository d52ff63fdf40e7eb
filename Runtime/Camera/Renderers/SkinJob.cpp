/*
 * Deforms a mesh's vertices on the CPU, blend shapes first and bones second, and offers this to
 * the graphics device as a service. A job's poses and blend weights live in one block from
 * AllocateSkinJobBuffer. RunSkinJob reads them and writes outVertices but does not free the block;
 * that is left to FreeSkinJobBuffer, which the device reaches through ReleaseSkinMeshInfo. The
 * service is available to the device between InstallSkinningServices and RemoveSkinningServices.
 */
#include "Runtime/Camera/Renderers/SkinJob.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Math/SkinKernels.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

static_assert(sizeof(SkinMeshInfo) <= kSkinMeshRecordBytes, "the device keeps a skin record in its own slot");
static_assert(sizeof(SkinMeshInfo) <= kSkinMeshStreamRecordBytes, "a skin record travels whole to the device worker");

namespace
{
constexpr float kActiveWeight = 1e-4f;
constexpr size_t kJobAlignment = 64;

void AddDelta(uint8_t* vertex, const Vector3f& delta, float t)
{
    float v[3];
    // Copied through a local array because a vertex is raw bytes with no promise of float
    // alignment.
    std::memcpy(v, vertex, sizeof(v));
    v[0] = v[0] + t * delta.x;
    v[1] = v[1] + t * delta.y;
    v[2] = v[2] + t * delta.z;
    std::memcpy(vertex, v, sizeof(v));
}

void ApplyFrame(const SkinJob& job, const BlendShapeData& data, int frame, float t, uint8_t* dst)
{
    // The negated test also drops a NaN weight. ApplyBlendShapes relies on both limits: a weight
    // past the last of several frames gives the lower frame a negative share, dropped here, and
    // the upper one a share above 1, cut to 1.
    if (!(t > kActiveWeight))
        return;
    if (t > 1.0f)
        t = 1.0f;
    const MeshBlendShape& shape = data.shapes[size_t(frame)];
    // A start beyond the array gives an empty loop, since end is then the array's size; the second
    // test below catches a sum that wraps.
    const size_t first = shape.firstVertex;
    // A shape whose vertex range runs past the shared array adds only what lies inside it.
    const size_t end = first + shape.vertexCount > data.vertices.size() || first + shape.vertexCount < first
                           ? data.vertices.size()
                           : first + shape.vertexCount;
    const bool normals = job.skinNormals != 0 && shape.hasNormals;
    const bool tangents = normals && job.skinTangents != 0 && shape.hasTangents;
    for (size_t k = first; k < end; ++k)
    {
        const BlendShapeVertex& v = data.vertices[k];
        // Deltas name their vertex by index, and one outside the job's vertices would write past
        // dst.
        if (v.index >= uint32_t(job.vertexCount))
            continue;
        uint8_t* vertex = dst + size_t(v.index) * size_t(job.inStride);
        AddDelta(vertex, v.vertex, t);
        if (normals)
            AddDelta(vertex + job.normalOffset, v.normal, t);
        if (tangents)
            AddDelta(vertex + job.tangentOffset, v.tangent, t);
    }
}

class SkinningServices : public IGfxSkinningServices
{
public:
    void CopySkinMeshInfo(const SkinMeshInfo& info, void* storage, void* destination) override
    {
        // The copy is built in place in the device's storage, whose size the static_asserts above
        // check. A null destination keeps the output pointer that came with info.
        SkinMeshInfo* copy = new (storage) SkinMeshInfo(info);
        if (destination != nullptr)
            copy->outVertices = static_cast<uint8_t*>(destination);
    }
    void RunSkinMeshJob(void* storage) override { RunSkinJob(*static_cast<SkinMeshInfo*>(storage)); }
    void ReleaseSkinMeshInfo(const SkinMeshInfo* info) override
    {
        if (info != nullptr)
            FreeSkinJobBuffer(*const_cast<SkinMeshInfo*>(info));
    }
    bool NamesOutputMemory(const SkinMeshInfo& info) override { return info.outVertices != nullptr; }
};
SkinningServices s_SkinningServices;
} // namespace

// One block holds the matrices and then the weights, so the matrices get the block's alignment.
// With 64-byte matrices, 2 bones and 3 weights take 128 + 12 = 140 bytes, the weights starting at
// byte 128. With neither, the result is true and the three pointers are null. The job's old
// pointers are overwritten, so a block it still holds has to be freed first.
bool AllocateSkinJobBuffer(SkinJob& job, int boneCount, int weightCount)
{
    job.allocatedBuffer = nullptr;
    job.cachedPose = nullptr;
    job.blendShapeWeights = nullptr;
    if (boneCount <= 0 && weightCount <= 0)
        return true;
    const size_t matrixBytes = size_t(boneCount > 0 ? boneCount : 0) * sizeof(Matrix4x4f);
    const size_t bytes = matrixBytes + size_t(weightCount > 0 ? weightCount : 0) * sizeof(float);
    void* block = AllocateLabeled(bytes, kJobAlignment, kMemSkinning, kAllocateOptionReturnNullIfOutOfMemory);
    if (block == nullptr)
        return false;
    job.allocatedBuffer = block;
    job.cachedPose = boneCount > 0 ? static_cast<Matrix4x4f*>(block) : nullptr;
    job.blendShapeWeights =
        weightCount > 0 ? reinterpret_cast<float*>(static_cast<uint8_t*>(block) + matrixBytes) : nullptr;
    return true;
}

void FreeSkinJobBuffer(SkinJob& job)
{
    FreeLabeled(job.allocatedBuffer, kMemSkinning);
    job.allocatedBuffer = nullptr;
    job.cachedPose = nullptr;
    job.blendShapeWeights = nullptr;
}

void ApplyBlendShapes(const SkinJob& job, uint8_t* dst)
{
    // Whole vertices are copied first because the frames add to what is already there, and
    // channels that no shape touches must reach dst as well.
    std::memcpy(dst, job.inVertices, size_t(job.inStride) * size_t(job.vertexCount));
    if (job.blendShapes == nullptr || job.blendShapeWeights == nullptr)
        return;
    const BlendShapeData& data = *job.blendShapes;
    const size_t channels = std::min<size_t>(size_t(job.blendShapeCount), data.channels.size());
    const size_t frames = std::min<size_t>(data.shapes.size(), data.fullWeights.size());
    for (size_t i = 0; i < channels; ++i)
    {
        const float w = job.blendShapeWeights[i];
        if (!(w > kActiveWeight))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[i];
        const int f = channel.frameIndex;
        const int n = channel.frameCount;
        // A channel without frames, or with frames past the shape arrays, adds nothing.
        if (n <= 0 || f < 0 || size_t(f) + size_t(n) > frames)
            continue;
        const float* full = data.fullWeights.data();
        // Below the first full weight, or with a single frame, the shape is scaled up from
        // nothing. With full weights 50 and 100, a weight of 25 gives half of the first frame.
        if (w < full[f] || n == 1)
        {
            ApplyFrame(job, data, f, w / full[f], dst);
            continue;
        }
        int j = 0;
        // j stops at n - 2 so that frame j + 1 exists. With full weights 30, 60 and 100 and a
        // weight of 80, j ends at 1 and t is (80 - 60) / 40 = 0.5, half of each of the last two
        // frames.
        while (j < n - 2 && full[f + j + 1] < w)
            ++j;
        const float lower = full[f + j];
        const float upper = full[f + j + 1];
        // Two frames at the same full weight: the upper one applies whole.
        const float t = upper != lower ? (w - lower) / (upper - lower) : 1.0f;
        ApplyFrame(job, data, f + j, 1.0f - t, dst);
        ApplyFrame(job, data, f + j + 1, t, dst);
    }
}

void RunSkinJob(SkinJob& job)
{
    const size_t bytes = size_t(job.inStride) * size_t(job.vertexCount);
    const bool blendShapes = job.blendShapeCount > 0 && job.blendShapes != nullptr;
    const bool bones = job.boneCount > 0 && job.cachedPose != nullptr && job.influences != nullptr;
    if (job.vertexCount <= 0 || job.inVertices == nullptr || job.outVertices == nullptr)
        return;
    if (!blendShapes && !bones)
    {
        std::memcpy(job.outVertices, job.inVertices, bytes);
        return;
    }
    const uint8_t* source = job.inVertices;
    uint8_t* temporary = nullptr;
    if (blendShapes)
    {
        // The shapes go to a temporary buffer because the bone step reads them as its source while
        // writing outVertices.
        temporary = static_cast<uint8_t*>(AllocateLabeled(bytes, 16, kMemTempAlloc));
        ApplyBlendShapes(job, temporary);
        if (!bones)
            std::memcpy(job.outVertices, temporary, bytes);
        source = temporary;
    }
    if (bones)
    {
        const bool normals = job.skinNormals != 0;
        const bool tangents = job.skinTangents != 0;
        const SkinChannelSet set =
            normals ? (tangents ? kSkinPositionsNormalsTangents : kSkinPositionsNormals) : kSkinPositions;
        const int packed = SkinPackedStride(set);
        const int row = SkinBonesRow(job.bonesPerVertex);
        // The vector kernels are given no strides or offsets, so they apply only to tightly packed
        // vertices: position at 0, normal at 12, tangent at 24. Tangents without normals would
        // select the positions-only set and lose the tangents, so that case takes the plain path.
        const bool vectorApplies = row >= 0 && (!tangents || normals) && job.inStride == packed &&
                                   job.outStride == packed && (!normals || job.normalOffset == 12) &&
                                   (!tangents || job.tangentOffset == 24);
        if (vectorApplies)
            SimdSkinKernels[row][set](job.cachedPose, source, source + bytes, job.influences, job.outVertices);
        else
        {
            // The other bytes of each vertex (channels that are not deformed) pass through unchanged.
            if (job.inStride == job.outStride && source != job.outVertices)
                std::memcpy(job.outVertices, source, bytes);
            SkinStream stream;
            stream.in = source;
            stream.out = job.outVertices;
            stream.inStride = job.inStride;
            stream.outStride = job.outStride;
            stream.normalOffset = job.normalOffset;
            stream.tangentOffset = job.tangentOffset;
            stream.vertexCount = job.vertexCount;
            SkinVerticesPlain(job.bonesPerVertex, normals, tangents, job.cachedPose, job.influences, stream);
        }
    }
    FreeLabeled(temporary, kMemTempAlloc);
}

void InstallSkinningServices()
{
    SetGfxSkinningServices(&s_SkinningServices);
}

void RemoveSkinningServices()
{
    // Removed only while it is the installed one, so a service set by other code stays in place.
    if (GetGfxSkinningServices() == &s_SkinningServices)
        SetGfxSkinningServices(nullptr);
}
