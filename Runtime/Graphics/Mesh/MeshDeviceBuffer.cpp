// The mesh's one device buffer: made at the first draw that finds indices, refreshed only when the CPU
// data changed or a draw needs channels not uploaded yet, deleted when the indices are gone or the mesh
// dies. A mesh that is not readable gives its CPU copies back after loading once the device holds them.

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/VertexDataBuffering.h"

namespace
{
constexpr uint32_t kColorBit = 1u << kVertexChannelColor;
}

void Mesh::DescribeVertices(VertexBufferData& out, uint32_t neededChannels)
{
    if (HasVertexData() && (neededChannels & kColorBit) != 0 && !m_VertexData.HasChannel(kVertexChannelColor))
    {
        const uint32_t count = m_VertexData.GetVertexCount();
        ResizeVerticesWithLayout(count, m_VertexData.GetChannelMask() | kColorBit);
        InitVertexDefaults(0, count, kColorBit);
    }

    DescribeVertexData(m_VertexData, out);
    // A missing second UV set reads the first one (in the description only).
    if (!m_VertexData.HasChannel(kVertexChannelUV1) && m_VertexData.HasChannel(kVertexChannelUV0))
    {
        out.channels[kVertexChannelUV1] = out.channels[kVertexChannelUV0];
        out.streams[out.channels[kVertexChannelUV0].stream].channelMask |= 1u << kVertexChannelUV1;
    }
}

void Mesh::DescribeIndices(IndexBufferData& out) const
{
    out.indices = m_IndexBuffer.empty() ? nullptr : GetIndexData();
    out.count = int32_t(m_IndexBuffer.size() / 2);
    out.topologyMask = 0;
    for (const SubMesh& sm : m_SubMeshes)
        if (sm.topology >= 0 && sm.topology < 32)
            out.topologyMask |= 1u << sm.topology;
}

VBO* Mesh::GetDrawBuffer(uint32_t neededChannels)
{
    if (!m_IsReadable && !m_KeepVertices && vbo != nullptr)
        return vbo;
    if (markedDynamic && vbo != nullptr && vbo->IsVertexBufferLost())
        vertexDataChanged = true;
    const uint32_t channels = neededChannels != 0 ? neededChannels : 1u << kVertexChannelPosition;
    if ((channels & ~vboChannels) != 0 || vertexDataChanged || indexDataChanged)
        RefreshDrawBuffer(channels);
    return vbo;
}

void Mesh::RefreshDrawBuffer(uint32_t channels)
{
    if (m_IndexBuffer.empty())
    {
        if (vbo != nullptr)
        {
            if (IsGfxDevicePresent())
                GetGfxDevice().DeleteVBO(vbo);
            vbo = nullptr;
        }
        return;
    }
    if (vbo == nullptr)
    {
        if (!IsGfxDevicePresent())
            return;
        vbo = GetGfxDevice().CreateVBO();
        if (vbo == nullptr)
            return;
        vbo->SetMeshFlag(vboFlag ? 1 : 0);
    }

    const uint32_t uploaded = channels | vboChannels;
    if (vertexDataChanged || uploaded != vboChannels)
    {
        if (markedDynamic)
            vbo->SetVertexStreamMode(0, kVertexStreamModeDynamic);
        VertexBufferData vertices;
        DescribeVertices(vertices, uploaded);
        vbo->UpdateVertexData(vertices);
    }
    if (indexDataChanged)
    {
        if (markedDynamic)
            vbo->SetIndicesDynamic(true);
        IndexBufferData indices;
        DescribeIndices(indices);
        vbo->UpdateIndexData(indices);
    }
    vertexDataChanged = false;
    indexDataChanged = false;
    vboChannels = uploaded;
}

bool Mesh::UploadToBuffer(uint32_t channels, VBO& buffer)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    DescribeVertices(vertices, channels);
    buffer.UpdateVertexData(vertices);
    IndexBufferData indices;
    DescribeIndices(indices);
    buffer.UpdateIndexData(indices);
    return true;
}

void Mesh::UploadAfterLoad(bool dropReadable)
{
    if (dropReadable)
        m_IsReadable = false;
    ClearSkinCache();
    ResizeVerticesWithLayout(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    if (!m_Skin.empty())
        return; // skinned renderers upload their own buffers and read the CPU data
    if (m_IsReadable)
    {
        RefreshDrawBuffer(m_VertexData.GetChannelMask());
        return;
    }
    RefreshDrawBuffer(m_VertexData.GetChannelMask() | (m_KeepVertices ? 0u : kColorBit));
    if (!m_KeepVertices && vbo != nullptr && !vbo->IsUsingSourceVertices())
    {
        WaitOnCPUFence();
        m_VertexData.Deallocate();
        vbo->UnloadSourceVertices();
    }
    if (!m_KeepIndices && vbo != nullptr && !vbo->IsUsingSourceIndices())
    {
        WaitOnCPUFence();
        m_IndexBuffer.clear_dealloc();
    }
}
