// Skin weights, bind poses and the caches built from them. An influence whose bone index is negative or
// not below the number of bind poses names no bone: the caches and the bone bounds skip it, so no reader
// indexes past the bind poses.

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// With 3 bind poses, 0 to 2 pass while -1 and 3 fail; with none, every index fails.
bool IsBone(int32_t boneIndex, size_t boneCount)
{
    return boneIndex >= 0 && size_t(boneIndex) < boneCount;
}

// Per-vertex corner arrays (12 bytes a vertex each) come from the stack while vertexCount * 12 + 15
// stays within this many bytes.
constexpr size_t kStackCornerBytes = 1999;
// (1999 - 15) / 12 gives 165 vertices: 165 * 12 + 15 is 1995, while 166 would need 2007. The
// function below holds two such arrays, so it takes nearly 4 KB of stack.
constexpr size_t kStackCornerVertices = (kStackCornerBytes - 15) / sizeof(Vector3f);
} // namespace

// Grows the caller's boxes in place and never resets them, so boxes must hold boneCount entries in
// their starting state. The bind pose carries each mesh-space position into the bone's space. Any
// weight above 0 counts in full, however small. Positions and skin must both cover vertexCount
// entries.
void GrowBoneBoundsFromSkin(const Matrix4x4f* bindPoses, size_t boneCount, ChannelView<Vector3f> positions,
                            const BoneInfluence* skin, size_t vertexCount, const BlendShapeData& blendShapes,
                            MinMaxBox* boxes)
{
    if (bindPoses == nullptr || boneCount == 0 || positions.pointer == nullptr || skin == nullptr)
        return;

    if (blendShapes.vertices.empty())
    {
        for (size_t v = 0; v < vertexCount; ++v)
            for (int k = 0; k < 4; ++k)
            {
                const int32_t bone = skin[v].boneIndex[k];
                if (skin[v].weight[k] > 0.0f && IsBone(bone, boneCount))
                    boxes[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(positions[v]));
            }
        return;
    }

    // Each vertex's reach under its blend shapes: the box of its base position and every full delta.
    Vector3f stackMin[kStackCornerVertices];
    Vector3f stackMax[kStackCornerVertices];
    std::vector<Vector3f> heapMin, heapMax;
    Vector3f* minimum = stackMin;
    Vector3f* maximum = stackMax;
    if (vertexCount > kStackCornerVertices)
    {
        heapMin.resize(vertexCount);
        heapMax.resize(vertexCount);
        minimum = heapMin.data();
        maximum = heapMax.data();
    }
    for (size_t v = 0; v < vertexCount; ++v)
        minimum[v] = maximum[v] = positions[v];
    for (const BlendShapeVertex& shapeVertex : blendShapes.vertices)
    {
        // A blend shape may name a vertex past the ones being measured; skipping it keeps the
        // corner arrays in range.
        if (shapeVertex.index >= vertexCount)
            continue;
        // The delta is added to the base position, not to the box so far. A base x of 1 with
        // deltas +2 and -3 reaches 3 and -2, so its range becomes -2 to 3.
        const Vector3f moved = positions[shapeVertex.index] + shapeVertex.vertex;
        minimum[shapeVertex.index] = Min(minimum[shapeVertex.index], moved);
        maximum[shapeVertex.index] = Max(maximum[shapeVertex.index], moved);
    }
    for (size_t v = 0; v < vertexCount; ++v)
        for (int k = 0; k < 4; ++k)
        {
            const int32_t bone = skin[v].boneIndex[k];
            if (skin[v].weight[k] > 0.0f && IsBone(bone, boneCount))
            {
                boxes[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(minimum[v]));
                boxes[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(maximum[v]));
            }
        }
}

// Marks everything derived from m_Skin as stale; each getter rebuilds its part on the next call.
// The -1 in highestBoneIndex stands for "not computed" and covers lowestBoneIndex as well.
void Mesh::ClearSkinCache()
{
    boneBoundsCache.clear_dealloc();
    twoBoneSkinCache.clear_dealloc();
    oneBoneSkinCache.clear_dealloc();
    highestBoneIndex = -1;
}

// A count of 0 removes the weights, whatever the pointer. A refused array leaves the old weights
// in place; the caches dropped before the check are simply rebuilt from them when next asked for.
bool Mesh::SetBoneWeights(const BoneInfluence* weights, size_t count)
{
    WaitOnCPUFence();
    ClearSkinCache();
    if (count != 0)
    {
        // A weight array of another length than the vertices, or none at all, is refused whole.
        if (count != m_VertexData.GetVertexCount() || weights == nullptr)
        {
            LogEngineMessage(
                "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as "
                "the Mesh.vertices array.",
                0, "", __LINE__, kLogError, 0);
            return false;
        }
        m_Skin.assign(weights, weights + count);
        NotifyObjectUsers(EngineMessages::kDidModifyMesh);
    }
    else
        m_Skin.clear_dealloc();
    ResizeVerticesWithLayout(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* matrices, size_t count)
{
    // The one- and two-bone caches leave out influences past the bind poses; a new bone count makes
    // them stale.
    if (count != m_BindPose.size())
    {
        twoBoneSkinCache.clear_dealloc();
        oneBoneSkinCache.clear_dealloc();
    }
    if (matrices == nullptr)
        count = 0;
    // With null the count is 0 by now, so this assigns an empty range and the bind poses are
    // cleared.
    m_BindPose.assign(matrices, matrices + count);
}

// Finds the highest and lowest index in one pass and keeps both until ClearSkinCache. All four
// slots count, even those with weight 0 or an index that names no bone, so the result may lie
// outside the bind poses. Without weights both are 0.
int32_t Mesh::GetHighestBoneIndex()
{
    if (highestBoneIndex == -1)
    {
        if (m_Skin.empty())
            highestBoneIndex = lowestBoneIndex = 0;
        else
        {
            int32_t highest = m_Skin[0].boneIndex[0];
            int32_t lowest = highest;
            for (const BoneInfluence& influence : m_Skin)
                for (int k = 0; k < 4; ++k)
                {
                    highest = std::max(highest, influence.boneIndex[k]);
                    lowest = std::min(lowest, influence.boneIndex[k]);
                }
            highestBoneIndex = highest;
            lowestBoneIndex = lowest;
        }
    }
    return highestBoneIndex;
}

int32_t Mesh::GetLowestBoneIndex()
{
    // Called for its side effect: it fills lowestBoneIndex, which has no "not computed" mark of
    // its own.
    GetHighestBoneIndex();
    return lowestBoneIndex;
}

// The element type behind the pointer follows bonesPerVertex: BoneInfluence for 4,
// TwoBoneInfluence for 2, a lone bone index for 1. Any other number, or a mesh without weights,
// gives null. The mesh owns the memory, so the pointer must not be kept across a change of weights
// or bind pose count.
const void* Mesh::GetInfluences(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    const size_t boneCount = m_BindPose.size();
    switch (bonesPerVertex)
    {
    case 4:
        return m_Skin.data();
    case 2:
        if (twoBoneSkinCache.empty())
        {
            twoBoneSkinCache.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                const BoneInfluence& in = m_Skin[v];
                TwoBoneInfluence& out = twoBoneSkinCache[v];
                // Slots 0 and 1 are taken as they stand, with no search for the heaviest two. One
                // that names no bone becomes bone 0 with weight 0, so its bad index never reaches
                // a reader.
                for (int k = 0; k < 2; ++k)
                {
                    const bool valid = IsBone(in.boneIndex[k], boneCount);
                    out.weight[k] = valid ? in.weight[k] : 0.0f;
                    out.boneIndex[k] = valid ? in.boneIndex[k] : 0;
                }
                // A pair that sums to 0 leans wholly on its first bone.
                const float sum = out.weight[0] + out.weight[1];
                if (sum == 0.0f)
                {
                    out.weight[0] = 1.0f;
                    out.weight[1] = 0.0f;
                }
                else
                {
                    // Dropping slots 2 and 3 leaves a sum below 1, so the pair is scaled back up:
                    // 0.5 and 0.3 become 0.625 and 0.375.
                    out.weight[0] = out.weight[0] / sum;
                    out.weight[1] = out.weight[1] / sum;
                }
            }
        }
        return twoBoneSkinCache.data();
    case 1:
        if (oneBoneSkinCache.empty())
        {
            oneBoneSkinCache.resize(m_Skin.size());
            // Only the first slot is used, and its weight is ignored; an index that names no bone
            // falls back to 0.
            for (size_t v = 0; v < m_Skin.size(); ++v)
                oneBoneSkinCache[v] = IsBone(m_Skin[v].boneIndex[0], boneCount) ? m_Skin[v].boneIndex[0] : 0;
        }
        return oneBoneSkinCache.data();
    default:
        return nullptr;
    }
}

// Builds one box per bind pose on demand. ClearSkinCache empties the cache, so the size comparison
// sees new weights as well as a changed bone count.
const DynamicArray<MinMaxBox>& Mesh::GetBoneBounds()
{
    if (boneBoundsCache.size() != m_BindPose.size())
    {
        boneBoundsCache.resize(m_BindPose.size());
        // Positions stored in another format cannot be read as Vector3f, so an empty view stands
        // in for them.
        const bool hasPositions =
            m_VertexData.HasChannel(kVertexChannelPosition) &&
            m_VertexData.GetChannel(kVertexChannelPosition).format == kChannelFormatFloat;
        const ChannelView<Vector3f> positions =
            hasPositions ? m_VertexData.GetVector3fChannel(kVertexChannelPosition) : ChannelView<Vector3f>();
        // The weights can differ in number from the vertices after a resize; with 100 vertices and
        // 80 weights only the first 80 are read.
        const size_t vertexCount = std::min<size_t>(m_VertexData.GetVertexCount(), m_Skin.size());
        GrowBoneBoundsFromSkin(m_BindPose.empty() ? nullptr : m_BindPose.data(), m_BindPose.size(), positions,
                               m_Skin.empty() ? nullptr : m_Skin.data(), vertexCount, m_Shapes,
                               boneBoundsCache.data());
    }
    return boneBoundsCache;
}
