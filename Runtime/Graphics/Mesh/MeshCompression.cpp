/*
 * Packs a mesh's arrays into bit vectors and restores them. BuildCompressedMesh first copies the
 * vertices into one interleaved stream of full floats, then packs the channels it finds, with the
 * vertex count n as the common measure. ExpandCompressedMesh derives n from the positions, checks
 * the other counts against it and tries out the skin walk before it resizes the mesh and unpacks.
 * Both directions must agree on order and meaning: UV1 after UV0, z rebuilt from x, y and a sign,
 * and skin weights in 31sts with a fourth one implied.
 */
#include "Runtime/Graphics/Mesh/MeshCompression.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// Indices are 16-bit: no vertex past 65,536 can be drawn, and no stored vector may ask for more.
constexpr uint32_t kMaxExpandedVertices = 65536;
// 16,777,216 indices, which at two bytes each holds the index buffer to 32 MiB whatever count is
// stored.
constexpr uint32_t kMaxExpandedIndices = 1u << 24;
constexpr uint32_t kMaxExpandedBindPoses = 65536;

bool Consistent(const PackedFloatBits& v)
{
    // Compares the declared item count and bit width with the bytes really held, before those
    // counts drive an unpack.
    return PackedBitsAreConsistent(v.m_NumItems, v.m_BitSize, v.m_Data.size());
}
bool Consistent(const PackedIntBits& v)
{
    return PackedBitsAreConsistent(v.m_NumItems, v.m_BitSize, v.m_Data.size());
}

// Runs the skin walk over the weight list without writing: false when it needs a bone index past the
// list or a vertex past n.
bool SkinWalkFits(const std::vector<uint32_t>& weights, size_t boneCount, uint32_t n)
{
    uint32_t v = 0;
    int k = 0;
    uint64_t s = 0;
    size_t b = 0;
    for (uint32_t w : weights)
    {
        if (v >= n || b >= boneCount)
            return false;
        s += w;
        ++b;
        // Three weights short of 31 imply a fourth, which has no entry in the weight list but uses
        // up one more bone index. Weights 7, 7, 7 therefore take four bones.
        if (s < 31 && k == 2)
        {
            if (b >= boneCount)
                return false;
            ++b;
            ++v;
            k = 0;
            s = 0;
        }
        else if (s < 31)
            ++k;
        else
        {
            ++v;
            k = 0;
            s = 0;
        }
    }
    return true;
}
} // namespace

MeshCompressionBits GetMeshCompressionBits(int level)
{
    // Fewer bits mean coarser steps: 20 bits tell 1,048,576 values of a position component apart,
    // 10 bits 1,024.
    switch (level)
    {
    case 1:
        return {20, 16, 8};
    case 2:
        return {16, 10, 8};
    default:
        return {10, 8, 6};
    }
}

void BuildCompressedMesh(CompressedMesh& out, const Mesh& mesh, int level)
{
    // Starting from an empty object keeps vectors of an earlier build from surviving where this
    // mesh lacks the channel.
    out = CompressedMesh();
    const MeshCompressionBits bits = GetMeshCompressionBits(level);
    const VertexData& source = mesh.m_VertexData;
    // The compressed form counts vertices by their positions: vertices without them cannot be stored.
    const bool positions = (source.GetChannelMask() & (1u << kVertexChannelPosition)) != 0;
    if (source.GetVertexCount() != 0 && !positions)
        ErrorFormat("Mesh '%s' has vertices without positions: compression drops its vertices.", mesh.GetName());
    const uint32_t n = positions ? source.GetVertexCount() : 0;

    // Quantise from full floats whatever the mesh's own channel formats are.
    VertexData floats;
    if (n != 0 && source.GetDataPtr() != nullptr)
    {
        floats.CopyFrom(source);
        floats.Resize(n, source.GetChannelMask(), kVertexStreamsSingle, GetStandardChannelsLayout(0));
    }
    // The resize put the channels into a single stream, so one stride steps through all of them.
    const int stride = int(floats.GetStreams()[0].stride);

    if (const uint8_t* p = floats.GetChannelPointer(kVertexChannelPosition))
        PackFloatBits(out.m_Vertices, reinterpret_cast<const float*>(p), 3, stride, int(n), bits.positions, false);

    const size_t indexCount = mesh.m_IndexBuffer.size() / 2;
    PackIntBits(out.m_Triangles, reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data()), int(indexCount));

    const uint8_t* uv0 = floats.GetChannelPointer(kVertexChannelUV0);
    const uint8_t* uv1 = floats.GetChannelPointer(kVertexChannelUV1);
    if (uv0 != nullptr && uv1 != nullptr)
    {
        // UV0 of all vertices comes first, then UV1 of all vertices. With n = 3, floats 0 to 5 are
        // UV0 and 6 to 11 are UV1, so UV1 of vertex 1 starts at (3 + 1) * 2 = 8.
        std::vector<float> uvs(size_t(n) * 4);
        for (uint32_t v = 0; v < n; ++v)
        {
            std::memcpy(&uvs[size_t(v) * 2], uv0 + size_t(v) * size_t(stride), 8);
            std::memcpy(&uvs[(size_t(n) + v) * 2], uv1 + size_t(v) * size_t(stride), 8);
        }
        PackFloatBits(out.m_UV, uvs.data(), 2, 8, int(2 * n), bits.uvs, true);
    }
    else if (uv0 != nullptr)
    {
        PackFloatBits(out.m_UV, reinterpret_cast<const float*>(uv0), 2, stride, int(n), bits.uvs, true);
    }
    else if (uv1 != nullptr)
    {
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. "
                    "UVs will be dropped.");
    }

    if (const uint8_t* p = floats.GetChannelPointer(kVertexChannelNormal))
    {
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            float normal[3];
            std::memcpy(normal, p + size_t(v) * size_t(stride), 12);
            xy[size_t(v) * 2] = normal[0];
            xy[size_t(v) * 2 + 1] = normal[1];
            // z is not stored, since a unit normal gives it back from x and y except for its sign.
            // (0.6, 0, -0.8) is kept as 0.6, 0 and sign 0, and z returns as -sqrt(1 - 0.36) =
            // -0.8.
            signs[v] = normal[2] > 0.0f ? 1u : 0u;
        }
        PackFloatBits(out.m_Normals, xy.data(), 2, 8, int(n), bits.normals, false);
        PackIntBits(out.m_NormalSigns, signs.data(), int(n));
    }

    if (const uint8_t* p = floats.GetChannelPointer(kVertexChannelTangent))
    {
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(size_t(n) * 2);
        for (uint32_t v = 0; v < n; ++v)
        {
            float tangent[4];
            std::memcpy(tangent, p + size_t(v) * size_t(stride), 16);
            xy[size_t(v) * 2] = tangent[0];
            xy[size_t(v) * 2 + 1] = tangent[1];
            signs[size_t(v) * 2] = tangent[2] > 0.0f ? 1u : 0u;
            // Just the sign of w survives: it comes back as 1 or -1, and a w of 0 comes back as
            // -1.
            signs[size_t(v) * 2 + 1] = tangent[3] > 0.0f ? 1u : 0u;
        }
        PackFloatBits(out.m_Tangents, xy.data(), 2, 8, int(n), bits.normals, false);
        PackIntBits(out.m_TangentSigns, signs.data(), int(2 * n));
    }

    if (const uint8_t* p = floats.GetChannelPointer(kVertexChannelColor))
    {
        std::vector<uint32_t> colors(n);
        for (uint32_t v = 0; v < n; ++v)
            std::memcpy(&colors[v], p + size_t(v) * size_t(stride), 4);
        PackIntBits(out.m_Colors, colors.data(), int(n));
    }

    // The packed weights carry no vertex numbers, so the skin is stored only when it has exactly
    // one influence per vertex.
    if (!mesh.m_Skin.empty() && mesh.m_Skin.size() == n)
    {
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        for (const BoneInfluence& influence : mesh.m_Skin)
        {
            // Slots after the last non-zero weight are not stored. All-zero weights leave this at
            // 0, and the first bone then ends up with the full 31.
            int last = 0;
            for (int j = 0; j < 4; ++j)
                if (influence.weight[j] != 0.0f)
                    last = j;
            uint32_t sum = 0;
            for (int j = 0; j < 3 && j <= last && sum <= 30; ++j)
            {
                const float scaled = influence.weight[j] * 31.0f;
                // Rounds down. A negative or NaN weight becomes 0, and one above 1 is held at 31.
                const uint32_t q = scaled > 0.0f ? uint32_t(std::min(scaled, 31.0f)) : 0u;
                weights.push_back(q);
                bones.push_back(uint32_t(influence.boneIndex[j]));
                sum += q;
            }
            // Rounding down can leave the sum short of 31. With four bones the shortfall becomes
            // the fourth weight on reading, so just its bone index is stored. With fewer it is
            // added to the last stored weight, so that the sum reaches 31 and ends the vertex: 0.5
            // and 0.5 give 15 and 15, then 15 and 16.
            if (sum <= 30)
            {
                if (last == 3)
                    bones.push_back(uint32_t(influence.boneIndex[3]));
                else
                    weights.back() += 31 - sum;
            }
        }
        PackIntBits(out.m_Weights, weights.data(), int(weights.size()));
        PackIntBits(out.m_BoneIndices, bones.data(), int(bones.size()));
    }
}

bool ExpandCompressedMesh(const CompressedMesh& in, Mesh& mesh)
{
    // Emptied ahead of the checks, so that the failure return below needs no cleanup of its own.
    mesh.m_IndexBuffer.clear_dealloc();
    mesh.m_Skin.clear_dealloc();
    mesh.m_VertexData.Clear();

    const char* problem = nullptr;
    const uint32_t n = in.m_Vertices.m_NumItems / 3;
    // The order matters: n is held to 65,536 before later tests multiply it by 2 or 4, so those
    // products cannot overflow. The first failing test names the problem.
    if (!Consistent(in.m_Vertices) || !Consistent(in.m_UV) || !Consistent(in.m_BindPoses) ||
        !Consistent(in.m_Normals) || !Consistent(in.m_Tangents) || !Consistent(in.m_Weights) ||
        !Consistent(in.m_NormalSigns) || !Consistent(in.m_TangentSigns) || !Consistent(in.m_BoneIndices) ||
        !Consistent(in.m_Triangles) || !Consistent(in.m_Colors))
        problem = "a packed vector is shorter than its items or has more than 32 bits per item";
    else if (in.m_Vertices.m_NumItems % 3 != 0 || n > kMaxExpandedVertices)
        problem = "the position count";
    else if (in.m_Triangles.m_NumItems > kMaxExpandedIndices)
        problem = "the index count";
    else if (!in.m_Normals.empty() && (in.m_Normals.m_NumItems != 2 * n || in.m_NormalSigns.m_NumItems != n))
        problem = "the normal count";
    else if (!in.m_Tangents.empty() &&
             (in.m_Tangents.m_NumItems != 2 * n || in.m_TangentSigns.m_NumItems != 2 * n))
        problem = "the tangent count";
    else if (!in.m_UV.empty() && in.m_UV.m_NumItems != 2 * n && in.m_UV.m_NumItems != 4 * n)
        problem = "the UV count";
    else if (!in.m_Colors.empty() && in.m_Colors.m_NumItems != n)
        problem = "the colour count";
    else if (in.m_BindPoses.m_NumItems % 16 != 0 || in.m_BindPoses.m_NumItems / 16 > kMaxExpandedBindPoses)
        problem = "the bind-pose count";
    // A vertex takes at most three stored weights and four bone indices.
    else if (uint64_t(in.m_Weights.m_NumItems) > uint64_t(n) * 3 || uint64_t(in.m_BoneIndices.m_NumItems) > uint64_t(n) * 4)
        problem = "the skin runs past its bone indices or vertices";

    std::vector<uint32_t> weights;
    std::vector<uint32_t> bones;
    if (problem == nullptr && !in.m_Weights.empty())
    {
        // The skin is unpacked into temporaries ahead of the rest, because the walk can only be
        // tried on real values and nothing may be written to the mesh until it passes.
        weights.resize(in.m_Weights.m_NumItems);
        bones.resize(in.m_BoneIndices.m_NumItems);
        UnpackIntBits(in.m_Weights, weights.data());
        UnpackIntBits(in.m_BoneIndices, bones.data());
        if (!SkinWalkFits(weights, bones.size(), n))
            problem = "the skin runs past its bone indices or vertices";
    }
    if (problem != nullptr)
    {
        ErrorFormat("Compressed data of mesh '%s' is inconsistent (%s). The mesh is left empty.", mesh.GetName(),
                    problem);
        return false;
    }

    mesh.m_IndexBuffer.resize(size_t(in.m_Triangles.m_NumItems) * 2);
    UnpackIntBits(in.m_Triangles, reinterpret_cast<uint16_t*>(mesh.m_IndexBuffer.data()));

    uint32_t mask = 0;
    if (!in.m_Vertices.empty())
        mask |= 1u << kVertexChannelPosition;
    if (!in.m_Normals.empty())
        mask |= 1u << kVertexChannelNormal;
    if (!in.m_UV.empty())
        mask |= 1u << kVertexChannelUV0;
    // Two UV sets make four floats per vertex, one set makes two.
    if (!in.m_UV.empty() && in.m_UV.m_NumItems == 4 * n)
        mask |= 1u << kVertexChannelUV1;
    if (!in.m_Tangents.empty())
        mask |= 1u << kVertexChannelTangent;
    if (!in.m_Colors.empty())
        mask |= 1u << kVertexChannelColor;
    // The blend shapes are not part of the compressed data but are read from the mesh, so they
    // must be in place before this call for the stream layout to come out right.
    const bool split = !in.m_Weights.empty() || !mesh.m_Shapes.channels.empty();
    VertexData& vd = mesh.m_VertexData;
    vd.Resize(n, mask, split ? kVertexStreamsSplit : kVertexStreamsSingle, GetStandardChannelsLayout(0));

    auto stride = [&](int channel) { return int(vd.GetChannelStride(channel)); };
    if (uint8_t* p = vd.GetChannelPointer(kVertexChannelPosition))
        UnpackFloatBits(in.m_Vertices, reinterpret_cast<float*>(p), 3, stride(kVertexChannelPosition), 0, -1);
    if (uint8_t* p = vd.GetChannelPointer(kVertexChannelUV0))
        UnpackFloatBits(in.m_UV, reinterpret_cast<float*>(p), 2, stride(kVertexChannelUV0), 0, int(n));
    // The start counts floats and the length counts vertices: with 100 vertices, UV1 begins at
    // float 200 and runs for 100 pairs.
    if (uint8_t* p = vd.GetChannelPointer(kVertexChannelUV1))
        UnpackFloatBits(in.m_UV, reinterpret_cast<float*>(p), 2, stride(kVertexChannelUV1), int(2 * n), int(n));

    if (!in.m_BindPoses.empty())
    {
        // Without stored poses the mesh keeps the ones it has. One pose is 16 floats, or 64 bytes.
        mesh.m_BindPose.clear_dealloc();
        mesh.m_BindPose.resize(in.m_BindPoses.m_NumItems / 16);
        UnpackFloatBits(in.m_BindPoses, reinterpret_cast<float*>(mesh.m_BindPose.data()), 16, 64, 0, -1);
    }

    auto unitFromXY = [](float& x, float& y, float& z, bool positive) {
        // Rounding can push x and y just outside the unit circle, where z would be the root of a
        // negative number. (0.8, 0.61) gives 1 - 1.0121 = -0.0121, so the pair is scaled back to
        // length 1 and z becomes 0, whatever its sign bit says.
        const float zz = 1.0f - x * x - y * y;
        if (zz >= 0.0f)
        {
            z = std::sqrt(zz);
            if (!positive)
                z = -z;
        }
        else
        {
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
            z = 0.0f;
        }
    };

    if (uint8_t* p = vd.GetChannelPointer(kVertexChannelNormal))
    {
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(n);
        UnpackFloatBits(in.m_Normals, xy.data(), 2, 8, 0, int(n));
        UnpackIntBits(in.m_NormalSigns, signs.data());
        for (uint32_t v = 0; v < n; ++v)
        {
            float normal[3] = {xy[size_t(v) * 2], xy[size_t(v) * 2 + 1], 0.0f};
            unitFromXY(normal[0], normal[1], normal[2], signs[v] != 0);
            std::memcpy(p + size_t(v) * size_t(stride(kVertexChannelNormal)), normal, 12);
        }
    }
    if (uint8_t* p = vd.GetChannelPointer(kVertexChannelTangent))
    {
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(size_t(n) * 2);
        UnpackFloatBits(in.m_Tangents, xy.data(), 2, 8, 0, int(n));
        UnpackIntBits(in.m_TangentSigns, signs.data());
        for (uint32_t v = 0; v < n; ++v)
        {
            float tangent[4] = {xy[size_t(v) * 2], xy[size_t(v) * 2 + 1], 0.0f, 0.0f};
            unitFromXY(tangent[0], tangent[1], tangent[2], signs[size_t(v) * 2] != 0);
            tangent[3] = signs[size_t(v) * 2 + 1] != 0 ? 1.0f : -1.0f;
            std::memcpy(p + size_t(v) * size_t(stride(kVertexChannelTangent)), tangent, 16);
        }
    }
    if (uint8_t* p = vd.GetChannelPointer(kVertexChannelColor))
    {
        std::vector<uint32_t> colors(n);
        UnpackIntBits(in.m_Colors, colors.data());
        for (uint32_t v = 0; v < n; ++v)
            std::memcpy(p + size_t(v) * size_t(stride(kVertexChannelColor)), &colors[v], 4);
    }

    if (!weights.empty())
    {
        mesh.m_Skin.resize(n);
        uint32_t v = 0;
        int k = 0;
        uint32_t s = 0;
        size_t b = 0;
        for (uint32_t w : weights)
        {
            BoneInfluence& influence = mesh.m_Skin[v];
            influence.weight[k] = float(w) / 31.0f;
            influence.boneIndex[k] = int32_t(bones[b]);
            s += w;
            ++b;
            if (s < 31 && k == 2)
            {
                // The remainder goes to the fourth bone: stored weights 7, 7, 7 leave 31 - 21 =
                // 10, a weight of 10/31.
                influence.weight[3] = float(31 - s) / 31.0f;
                influence.boneIndex[3] = int32_t(bones[b]);
                ++b;
                ++v;
                k = 0;
                s = 0;
            }
            else if (s < 31)
            {
                ++k;
            }
            else
            {
                // The sum was reached before the fourth slot, so the unused slots are zeroed and
                // the next weight starts a new vertex.
                for (int j = k + 1; j < 4; ++j)
                {
                    influence.weight[j] = 0.0f;
                    influence.boneIndex[j] = 0;
                }
                ++v;
                k = 0;
                s = 0;
            }
        }
    }
    return true;
}
