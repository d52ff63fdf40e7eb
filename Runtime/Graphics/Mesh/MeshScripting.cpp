/*
 * Gives scripts a mesh's vertex channels and triangles as plain arrays and takes replacements
 * back. The channel getters pass the readability gate, check the stored channel against the vertex
 * block, and copy it into a new vector; a refused read yields an empty one. ScriptSetTriangles
 * applies the same gate itself, but the Mesh setters do not test readability. SetVertices fixes
 * the vertex count, and the other channel setters go through SetAttributeChannel, which takes only
 * arrays of exactly that length, so positions must be set first. Both wait on the CPU fence before
 * they change vertex memory.
 */
#include "Runtime/Graphics/Mesh/MeshScripting.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
// Triangle indices are read as uint16_t in SetVertices, so a larger vertex count could not be
// fully addressed by them.
constexpr uint32_t kMaxScriptVertices = 65535;

// The result is used as a format string with the mesh name as its one argument, so a new text must
// hold a single %s and no other conversion.
const char* AccessMessage(MeshScriptAccess access)
{
    switch (access)
    {
    case MeshScriptAccess::kVertices:
        return "Not allowed to access vertices on mesh '%s'";
    case MeshScriptAccess::kNormals:
        return "Not allowed to access normals on mesh '%s'";
    case MeshScriptAccess::kTangents:
        return "Not allowed to access tangents on mesh '%s'";
    case MeshScriptAccess::kUv:
        return "Not allowed to access uv on mesh '%s'";
    case MeshScriptAccess::kColors:
        return "Not allowed to access colors on mesh '%s'";
    case MeshScriptAccess::kTriangles:
        return "Not allowed to access triangles on mesh '%s'";
    case MeshScriptAccess::kGetTriangles:
        return "Not allowed to call GetTriangles() on mesh '%s'";
    case MeshScriptAccess::kRecalculateBounds:
        return "Not allowed to call RecalculateBounds() on mesh '%s'";
    case MeshScriptAccess::kRecalculateNormals:
        return "Not allowed to call RecalculateNormals() on mesh '%s'";
    }
    return "";
}

// A channel read from a stored file may claim more vertices than its block holds: the last element must
// end inside the block, else the read is refused (logged) and gives nothing.
bool ChannelFitsVertexBlock(const Mesh& mesh, int channel, const char* channelName)
{
    const VertexData& vd = mesh.GetVertexData();
    const uint32_t count = vd.GetVertexCount();
    const uint8_t* p = vd.GetChannelPointer(channel);
    // With no vertices or no stored data there is nothing to overrun, so this counts as fitting;
    // callers test for a missing channel or block themselves.
    if (count == 0 || p == nullptr || vd.GetDataPtr() == nullptr)
        return true;
    const ChannelInfo& info = vd.GetChannel(channel);
    // Only the last element's own bytes must fit, not a whole stride after it. Four 12-byte
    // positions at offset 0 with stride 32 end at 3 * 32 + 12 = 108, so a block of 108 bytes
    // passes although 4 * 32 is 128. The 64-bit arithmetic keeps a huge stored count from wrapping
    // to a small end that would pass.
    const uint64_t end = uint64_t(p - vd.GetDataPtr()) + uint64_t(count - 1) * vd.GetChannelStride(channel) +
                         uint64_t(GetVertexFormatSize(info.format)) * info.dimension;
    if (end <= vd.GetDataSize())
        return true;
    ErrorFormat("Mesh '%s': the %s of %u vertices run past its vertex data (%u bytes)", mesh.GetName(), channelName,
                count, vd.GetDataSize());
    return false;
}

// Reads float channels only, since the bytes are copied straight into Vector3f; a channel in
// another format gives an empty result without a log line.
std::vector<Vector3f> ReadVector3Channel(const Mesh& mesh, int channel, const char* channelName)
{
    const VertexData& vd = mesh.GetVertexData();
    if (!vd.HasChannel(channel) || vd.GetDataPtr() == nullptr || vd.GetChannel(channel).format != kChannelFormatFloat)
        return {};
    if (!ChannelFitsVertexBlock(mesh, channel, channelName))
        return {};
    std::vector<Vector3f> out(vd.GetVertexCount());
    const uint8_t* p = vd.GetChannelPointer(channel);
    const size_t stride = vd.GetChannelStride(channel);
    // Elements lie a stride apart because other channels may sit between them, and memcpy makes no
    // demand on the alignment of the source address.
    for (size_t i = 0; i < out.size(); ++i)
        std::memcpy(&out[i], p + i * stride, sizeof(Vector3f));
    return out;
}

std::vector<int32_t> ToInts(const std::vector<uint32_t>& indices)
{
    return std::vector<int32_t>(indices.begin(), indices.end());
}
} // namespace

bool CheckMeshScriptAccess(const Mesh& mesh, MeshScriptAccess access)
{
    if (mesh.IsReadable())
        return true;
    ErrorFormat(AccessMessage(access), mesh.GetName());
    return false;
}

std::vector<Vector3f> ScriptGetVertices(const Mesh& mesh)
{
    if (!CheckMeshScriptAccess(mesh, MeshScriptAccess::kVertices))
        return {};
    return ReadVector3Channel(mesh, kVertexChannelPosition, "vertices");
}

std::vector<Vector3f> ScriptGetNormals(const Mesh& mesh)
{
    if (!CheckMeshScriptAccess(mesh, MeshScriptAccess::kNormals))
        return {};
    return ReadVector3Channel(mesh, kVertexChannelNormal, "normals");
}

std::vector<Vector2f> ScriptGetUv(const Mesh& mesh)
{
    // The gate runs first, so an unreadable mesh logs its refusal even when it has no uv. The fit
    // check must come before GetUv, which receives a bare pointer and no block size.
    if (!CheckMeshScriptAccess(mesh, MeshScriptAccess::kUv) || !mesh.GetVertexData().HasChannel(kVertexChannelUV0) ||
        !mesh.HasVertexData() || !ChannelFitsVertexBlock(mesh, kVertexChannelUV0, "uv"))
        return {};
    // GetUv is given no length either, so the vector has to hold one element per vertex before the
    // call.
    std::vector<Vector2f> out(mesh.GetVertexCount());
    mesh.GetUv(0, out.data());
    return out;
}

std::vector<ColorRGBA32> ScriptGetColors32(const Mesh& mesh)
{
    // Same order as in ScriptGetUv: gate, channel, data, then fit, with only the first and last of
    // these logging anything.
    if (!CheckMeshScriptAccess(mesh, MeshScriptAccess::kColors) ||
        !mesh.GetVertexData().HasChannel(kVertexChannelColor) || !mesh.HasVertexData() ||
        !ChannelFitsVertexBlock(mesh, kVertexChannelColor, "colors"))
        return {};
    std::vector<ColorRGBA32> out(mesh.GetVertexCount());
    mesh.GetColors32(out.data());
    return out;
}

std::vector<int32_t> ScriptGetTriangles(const Mesh& mesh)
{
    if (!CheckMeshScriptAccess(mesh, MeshScriptAccess::kTriangles))
        return {};
    std::vector<uint32_t> indices;
    mesh.GetTriangles(indices);
    return ToInts(indices);
}

std::vector<int32_t> ScriptGetSubMeshTriangles(const Mesh& mesh, int subMesh)
{
    // Differs from ScriptGetTriangles in the access value too, so a refusal names the
    // GetTriangles() call and not the triangles property.
    if (!CheckMeshScriptAccess(mesh, MeshScriptAccess::kGetTriangles))
        return {};
    std::vector<uint32_t> indices;
    mesh.GetSubMeshTriangles(indices, subMesh);
    return ToInts(indices);
}

void ScriptSetTriangles(Mesh& mesh, const int32_t* triangles, size_t count)
{
    if (!CheckMeshScriptAccess(mesh, MeshScriptAccess::kTriangles))
        return;
    // The list is checked before the sub-meshes change, so a refused list leaves the mesh as it was.
    const auto* indices = reinterpret_cast<const uint32_t*>(triangles);
    // Clamped, not just cast: a count of 4294967296 would otherwise become 0 and pass for an empty
    // list. The signed values are reinterpreted, not converted, so -1 reaches ValidateIndices as
    // 4294967295.
    const uint32_t indexCount = uint32_t(std::min<size_t>(count, UINT32_MAX));
    if (!mesh.ValidateIndices(indices, indexCount, kPrimitiveTriangles, 0x04))
        return;
    // The mesh is cut to one sub-mesh before the list goes into sub-mesh 0, so no triangles of
    // former sub-meshes stay beside the new ones.
    mesh.SetSubMeshCount(1, true);
    mesh.SetTriangles(indices, indexCount, 0);
}

// Replaces all positions and, with them, the vertex count. The refusals come before the fence wait
// and the resize, so a refused array leaves the mesh unchanged; a mesh with stream compression
// returns without a log line.
void Mesh::SetVertices(const Vector3f* positions, size_t count)
{
    if (m_StreamCompression != 0)
        return;
    if (positions == nullptr)
        count = 0;
    if (count > kMaxScriptVertices)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = m_VertexData.GetVertexCount();
    // Shrinking must not strand a triangle. Going from 100 vertices to 50, an index of 49 is fine
    // but 50 refuses the whole array; growing or keeping the count cannot break an index, so the
    // scan is skipped.
    if (count < oldCount)
    {
        const uint16_t* indices = GetIndexData();
        for (size_t i = 0; i < CountIndices(); ++i)
            if (indices[i] >= count)
            {
                ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                            "referenced by the triangles array.");
                return;
            }
    }
    WaitOnCPUFence();
    const uint32_t positionBit = 1u << kVertexChannelPosition;
    const uint32_t oldChannels = m_VertexData.GetChannelMask();
    // An equal count still needs a new layout when the mesh has no position channel or holds no
    // vertex data to write into.
    if (count != oldCount || (oldChannels & positionBit) == 0 || !HasVertexData())
    {
        ResizeVerticesWithLayout(uint32_t(count), oldChannels | positionBit);
        // Added vertices need values in the channels the mesh already had. Growing from 4 to 6
        // fills vertices 4 and 5; positions are masked out because the loop below writes them all.
        if (oldCount != 0 && oldCount < count && (oldChannels & ~positionBit) != 0)
            InitVertexDefaults(oldCount, uint32_t(count) - oldCount, oldChannels & ~positionBit);
    }
    // The pointer and stride are taken only now, since the resize above may have replaced the
    // block and its layout.
    if (uint8_t* p = m_VertexData.GetChannelPointer(kVertexChannelPosition))
    {
        const size_t stride = m_VertexData.GetChannelStride(kVertexChannelPosition);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(p + i * stride, &positions[i], sizeof(Vector3f));
    }
    SetChannelsDirty(positionBit, false);
    // Writing moved positions at the same count leaves the bounds as they were; a caller that
    // needs them updated calls RecalculateBounds itself.
    if (count != oldCount)
        RecalculateBounds();
}

// Shared path of the normal, tangent, uv and color setters. Null data or a zero count removes the
// channel, which returns true even if it was already absent. False means the request was refused,
// and the setters then send no change notice.
bool Mesh::SetAttributeChannel(int channel, const void* data, size_t count, size_t elementSize, const char* name)
{
    if (m_StreamCompression != 0)
        return false;
    WaitOnCPUFence();
    const uint32_t bit = 1u << channel;
    if (data != nullptr && count > 0)
    {
        if (count != m_VertexData.GetVertexCount())
        {
            ErrorFormat("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
                        "array.",
                        name);
            return false;
        }
        // Adds the missing channel while keeping the others, so the mask passed on is the present
        // one plus this bit.
        if ((m_VertexData.GetChannelMask() & bit) == 0 || !HasVertexData())
            ResizeVerticesWithLayout(uint32_t(count), m_VertexData.GetChannelMask() | bit);
        uint8_t* p = m_VertexData.GetChannelPointer(channel);
        if (p == nullptr)
            return false;
        const size_t stride = m_VertexData.GetChannelStride(channel);
        const ChannelInfo& info = m_VertexData.GetChannel(channel);
        const size_t channelSize = size_t(GetVertexFormatSize(info.format)) * info.dimension;
        // The setters write full-precision values; a channel stored in another format is laid out again
        // as floats first.
        if (channelSize != elementSize && channel != kVertexChannelColor)
        {
            VertexChannelsLayout formats = m_VertexData.GetChannelFormats();
            formats.channels[channel] = GetStandardChannelsLayout(0).channels[channel];
            ResizeVertices(uint32_t(count), m_VertexData.GetChannelMask(), GetStreamsLayout(), formats);
            p = m_VertexData.GetChannelPointer(channel);
        }
        for (size_t i = 0; i < count; ++i)
            std::memcpy(p + i * stride, static_cast<const uint8_t*>(data) + i * elementSize, elementSize);
    }
    else if ((m_VertexData.GetChannelMask() & bit) != 0)
    {
        ResizeVerticesWithLayout(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask() & ~bit);
    }
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    if (SetAttributeChannel(kVertexChannelNormal, normals, count, sizeof(Vector3f), "normals"))
    {
        vertexDataChanged = true;
        NotifyObjectUsers(EngineMessages::kDidModifyMesh);
    }
}

void Mesh::SetTangents(const Vector4f* tangents, size_t count)
{
    if (SetAttributeChannel(kVertexChannelTangent, tangents, count, sizeof(Vector4f), "tangents"))
    {
        vertexDataChanged = true;
        NotifyObjectUsers(EngineMessages::kDidModifyMesh);
    }
}

// Index 0 is uv and 1 is uv2; any other index is ignored without a log line. Unlike the normals,
// tangents and colors, the change is reported through SetChannelsDirty with just this channel's
// bit.
void Mesh::SetUv(int uvIndex, const Vector2f* uvs, size_t count)
{
    if (uvIndex < 0 || uvIndex > 1)
        return;
    const int channel = uvIndex == 0 ? kVertexChannelUV0 : kVertexChannelUV1;
    if (SetAttributeChannel(channel, uvs, count, sizeof(Vector2f), uvIndex == 0 ? "uv" : "uv2"))
        SetChannelsDirty(1u << channel, false);
}

void Mesh::SetColors32(const ColorRGBA32* colors, size_t count)
{
    if (SetAttributeChannel(kVertexChannelColor, colors, count, sizeof(ColorRGBA32), "colors"))
    {
        vertexDataChanged = true;
        NotifyObjectUsers(EngineMessages::kDidModifyMesh);
    }
}

// Converts to bytes and hands over to SetColors32, so the length check, channel removal and
// notification are the same for both color types.
void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    std::vector<ColorRGBA32> bytes;
    if (colors != nullptr)
    {
        bytes.resize(count);
        auto toByte = [](float c) {
            const float clamped = c > 0.0f ? std::min(c, 1.0f) : 0.0f; // NaN becomes 0
            // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to
            // 255. The clamp must come first, as casting a float outside the byte range is
            // undefined.
            return uint8_t(clamped * 255.0f + 0.5f);
        };
        for (size_t i = 0; i < count; ++i)
            bytes[i] = ColorRGBA32(toByte(colors[i].r), toByte(colors[i].g), toByte(colors[i].b), toByte(colors[i].a));
    }
    // Null is passed on as null so that SetColors32 removes the channel.
    SetColors32(colors != nullptr ? bytes.data() : nullptr, count);
}
