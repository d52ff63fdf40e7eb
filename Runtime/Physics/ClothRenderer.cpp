/*
 * Draws a game object's interactive cloth straight from the buffers the cloth exposes, and holds
 * the cloth's simulation paused while the renderer is invisible. UpdateTransformInfo and Render
 * both take in changed vertices through RecomputeBounds, which makes the cloth update its render
 * buffers and then measures them. Render decides from the requested channels, the cloth's change
 * flag and the device buffer's state whether Refill must interleave and upload the vertices again,
 * then draws. The cloth is looked up on each use, so every path copes with there being none.
 */
#include "Runtime/Physics/ClothRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Physics/InteractiveCloth.h"

namespace
{
// These are offered whatever the array sizes are, because CopyElement writes zeros for a missing
// element and Render fills in absent colours.
constexpr uint32_t kAlwaysAvailable =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelColor);
constexpr uint32_t kWhite = 0xffffffffu;

// Copies `size` bytes of element i of the array (zeros past its end).
template <class T> void CopyElement(uint8_t* out, const DynamicArray<T>& array, size_t i, size_t size)
{
    if (i < array.size())
        std::memcpy(out, &array[i], std::min(size, sizeof(T)));
    else
        std::memset(out, 0, size);
}
} // namespace

ClothRenderer::ClothRenderer(MemoryLabel label, ObjectCreateMode mode)
    : Super(kRendererCloth, label, mode), m_Scratch(label)
{
}

ClothRenderer::~ClothRenderer()
{
    // The buffer can only be handed back while a device exists; otherwise the pointer is just
    // dropped.
    if (m_VBO != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

void ClothRenderer::Reset()
{
    Super::Reset();
    // m_PausedByVisibility is left alone, so a pause already counted on the cloth can still be
    // released later.
    m_PauseWhenNotVisible = true;
}

template <class TransferFunction> void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The only field stored here is a bool, which holds no reference to remap.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}

IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)

void ClothRenderer::CreateDeviceBuffer()
{
    // Does nothing when a buffer exists, so OnAfterLoad and Render can both call it; a device that
    // was absent at load gets its buffer at a later draw.
    if (m_VBO != nullptr || !IsGfxDevicePresent())
        return;
    m_VBO = GetGfxDevice().CreateVBO();
    if (m_VBO == nullptr)
        return;
    m_VBO->SetVertexStreamMode(0, kVertexStreamModeDynamic);
    m_VBO->SetIndicesDynamic(true);
    // Nothing has been uploaded to the new buffer, so no channel may count as present.
    m_ChannelMask = 0;
}

void ClothRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    CreateDeviceBuffer();
}

Kavra::InteractiveCloth* ClothRenderer::FindCloth() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Kavra::InteractiveCloth>() : nullptr;
}

uint32_t ClothRenderer::AvailableChannels(const Kavra::InteractiveCloth& cloth)
{
    const size_t vertices = cloth.GetRenderVertexCount();
    uint32_t mask = kAlwaysAvailable;
    // An array counts only when it matches the vertex count exactly: with 100 vertices, 100 UV0
    // entries and no UV1 entries, UV0 is offered and UV1 is not.
    if (cloth.GetUV0().size() == vertices)
        mask |= 1u << kVertexChannelUV0;
    if (cloth.GetUV1().size() == vertices)
        mask |= 1u << kVertexChannelUV1;
    if (cloth.GetTangents().size() == vertices)
        mask |= 1u << kVertexChannelTangent;
    return mask;
}

// Visibility ------------------------------------------------------------------------------------------------
void ClothRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // Only a pause added by this renderer is released, which keeps the cloth's count balanced.
    // m_PauseWhenNotVisible is not consulted, so turning it off while the cloth is hidden does not
    // leave the pause stuck.
    if (!m_PausedByVisibility)
        return;
    m_PausedByVisibility = false;
    if (Kavra::InteractiveCloth* cloth = FindCloth())
        cloth->AdjustSuspendCount(false);
}

void ClothRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (!m_PauseWhenNotVisible || m_PausedByVisibility)
        return;
    Kavra::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    // Set only once a cloth was found and together with the added reason, so repeated calls cannot
    // count it twice.
    m_PausedByVisibility = true;
    cloth->AdjustSuspendCount(true);
}

// Bounds ----------------------------------------------------------------------------------------------------
void ClothRenderer::RecomputeBounds(Kavra::InteractiveCloth& cloth)
{
    // This must run before the positions and count are read, since it can add torn vertices.
    cloth.ProcessMeshData();
    cloth.SetPendingVertexChange(false);
    const DynamicArray<Vector3f>& positions = cloth.GetRenderPositionsView();
    const size_t count = std::min<size_t>(cloth.GetRenderVertexCount(), positions.size());
    if (count == 0)
        m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    else
    {
        MinMaxBox box;
        for (size_t i = 0; i < count; ++i)
            box.Encapsulate(positions[i]);
        // Centre and half size: corners (-1, 0, 0) and (3, 2, 0) give centre (1, 1, 0) and extents
        // (2, 1, 0).
        m_LocalAABB = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    }
    m_AABBDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    TransformInfo& info = GetTransformInfoForWriting();
    info.worldMatrix.SetIdentity();
    info.transformType = 0;
    info.invScale = 1.0f;
    Kavra::InteractiveCloth* cloth = FindCloth();
    // The dirty flag starts out true, so the first call with a cloth measures it even without a
    // pending change. Without a cloth the last box stays in use.
    if (cloth != nullptr && (m_AABBDirty || cloth->HasPendingVertexChange()))
        RecomputeBounds(*cloth);
    // The vertices are in world space already: the box around them is the world box too.
    info.localAABB = m_LocalAABB;
    info.worldAABB = m_LocalAABB;
}

// Drawing ---------------------------------------------------------------------------------------------------
void ClothRenderer::Refill(Kavra::InteractiveCloth& cloth, uint32_t channels)
{
    const uint32_t vertexCount = cloth.GetRenderVertexCount();
    VertexBufferData data;
    uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0)
            continue;
        data.channels[c].stream = 0;
        // Each channel starts where the previous one ended: after a first channel of 12 bytes, the
        // next has offset 12. Offsets and stride are stored in 8 bits, so a whole vertex must stay
        // below 256 bytes.
        data.channels[c].offset = uint8_t(stride);
        data.channels[c].format = uint8_t(GetDefaultVertexChannelFormat(c));
        data.channels[c].dimension = uint8_t(GetDefaultVertexChannelDimension(c));
        stride += uint32_t(GetDefaultVertexChannelSize(c));
    }
    data.streams[0].channelMask = channels;
    data.streams[0].offset = 0;
    data.streams[0].stride = uint8_t(stride);
    data.vertexCount = vertexCount;
    data.dataSize = stride * vertexCount;

    // The vertices interleaved in channel order.
    m_Scratch.resize_uninitialized(size_t(data.dataSize));
    const DynamicArray<Vector3f>& positions = cloth.GetRenderPositionsView();
    const DynamicArray<Vector3f>& normals = cloth.GetRenderNormalsView();
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        uint8_t* out = m_Scratch.data() + size_t(v) * stride;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((channels & (1u << c)) == 0)
                continue;
            const size_t size = size_t(GetDefaultVertexChannelSize(c));
            switch (c)
            {
            case kVertexChannelPosition:
                CopyElement(out, positions, v, size);
                break;
            case kVertexChannelNormal:
                CopyElement(out, normals, v, size);
                break;
            case kVertexChannelColor:
                CopyElement(out, cloth.GetColors(), v, size);
                break;
            case kVertexChannelUV0:
                CopyElement(out, cloth.GetUV0(), v, size);
                break;
            case kVertexChannelUV1:
                CopyElement(out, cloth.GetUV1(), v, size);
                break;
            // Tangents are the only other channel AvailableChannels can report; a channel added
            // there needs its own case here, or it would be filled with tangents.
            default:
                CopyElement(out, cloth.GetTangents(), v, size);
                break;
            }
            out += size;
        }
    }
    // The layout first, then the vertices through the mapped stream (handed over with the layout when the
    // stream cannot be mapped).
    m_VBO->UpdateVertexData(data);
    VertexStreamData stream;
    if (vertexCount != 0 && m_VBO->MapVertexStream(stream, 0))
    {
        // The copy is limited to what the mapped stream can hold, so it cannot write past the
        // mapping.
        const size_t capacity = size_t(stream.stride) * size_t(stream.vertexCount);
        std::memcpy(stream.buffer, m_Scratch.data(), std::min(capacity, size_t(data.dataSize)));
        m_VBO->UnmapVertexStream(0);
    }
    else
    {
        data.data = m_Scratch.data();
        m_VBO->UpdateVertexData(data);
    }
    IndexBufferData indices;
    const DynamicArray<uint16_t>& source = cloth.GetRenderIndicesView();
    indices.indices = source.data();
    indices.count = int32_t(std::min<size_t>(cloth.GetRenderIndexCount(), source.size()));
    indices.topologyMask = 1u;
    m_VBO->UpdateIndexData(indices);
    // Render compares later requests with this mask to tell whether the buffer already has what
    // they need.
    m_ChannelMask = channels;
}

void ClothRenderer::Render(int /*subsetIndex*/, const ChannelAssignments& channels)
{
    Kavra::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    // A zero count alone is not enough to leave, because processing the pending change may still
    // bring vertices in.
    if (cloth->GetRenderVertexCount() == 0 && !cloth->HasPendingVertexChange())
        return;
    CreateDeviceBuffer();
    if (m_VBO == nullptr)
        return;

    const uint32_t available = AvailableChannels(*cloth);
    const uint32_t vertexCount = cloth->GetRenderVertexCount();
    DynamicArray<ColorRGBA32>& colors = cloth->GetColorsForWriting();
    if (colors.size() != vertexCount)
        colors.resize(vertexCount, ColorRGBA32::FromPacked(kWhite));

    const uint32_t requested = channels.GetSourceMask();
    // Channels known to be missing are left out, or a request the cloth cannot meet would refill
    // on every draw. With request 1011, uploaded 0011 and missing 1000, nothing remains and no
    // refill is needed.
    bool refill = (requested & ~(m_ChannelMask | m_MissingChannels)) != 0 || m_VBO->IsVertexBufferLost();
    if (cloth->HasPendingVertexChange())
    {
        // Runs before Refill, which reads the vertex count and views afresh and so includes
        // vertices added here.
        RecomputeBounds(*cloth);
        BoundsChanged();
        refill = true;
    }
    if (refill)
        Refill(*cloth, available);
    m_MissingChannels |= requested & ~available;

    if (RendererPropertyBlock* block = GetPropertyBlock())
        ApplyRendererPropertyBlock(GetGfxDevice(), *block);
    // The same clamp as in Refill: a count of 300 with 240 entries in the array draws 240. It is
    // read after any change was processed, so it includes new triangles.
    const uint32_t indexCount =
        uint32_t(std::min<size_t>(cloth->GetRenderIndexCount(), cloth->GetRenderIndicesView().size()));
    m_VBO->DrawVBO(channels, 0, indexCount, 0, 0, cloth->GetRenderVertexCount());
}
