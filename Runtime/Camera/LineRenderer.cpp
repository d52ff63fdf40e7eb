/*
 * Turns a stored list of points into a camera-facing strip at draw time and keeps visibility and
 * bounds in step with that list. Changes to the points or their space call BoundsChanged;
 * UpdateTransformInfo then recomputes the boxes from the points when they are dirty. Render works
 * from the points, widths and colours as they stand at that draw. Code that changes the number of
 * points must also update visibility, as OnAfterLoad, Reset and SetPositions do.
 */
#include "Runtime/Camera/LineRenderer.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Position, colour and uv0: the 24-byte strip vertex.
constexpr uint32_t kLineChannels = 0x0D;

// The stored "m_Parameters" record.
struct LineParameters
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    ColorRGBA32 startColor;
    ColorRGBA32 endColor;

    static const char* GetTypeString() { return "LineParameters"; }
    [[maybe_unused]] static constexpr bool kMightContainReference = false;
    // Two 4-byte floats and two 4-byte colours make 16.
    [[maybe_unused]] static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth", kMetaManagerSettings);
        transfer.Transfer(endWidth, "endWidth", kMetaManagerSettings);
        transfer.Transfer(startColor, "m_StartColor", kMetaManagerSettings);
        transfer.Transfer(endColor, "m_EndColor", kMetaManagerSettings);
    }
};

bool IsFinite(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

template <class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Positions, "m_Positions", kMetaManagerSettings);
        // The record starts from the current values, so a writing pass stores them and a field
        // that a reading pass leaves untouched keeps its value. The copy back below is compiled
        // for reading passes alone.
        LineParameters stored{m_Parameters.startWidth, m_Parameters.endWidth, m_Parameters.startColor,
                              m_Parameters.endColor};
        transfer.Transfer(stored, "m_Parameters", kMetaManagerSettings);
        transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
        if constexpr (TransferFunction::IsReading())
        {
            m_Parameters.startWidth = stored.startWidth;
            m_Parameters.endWidth = stored.endWidth;
            m_Parameters.startColor = stored.startColor;
            m_Parameters.endColor = stored.endColor;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

LineRenderer::LineRenderer(MemoryLabel label, ObjectCreateMode mode)
    : Super(kRendererLine, label, mode), m_Positions(kMemRenderer)
{
    SetVisible(false);
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::InitializeClass()
{
    RegisterFieldNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

void LineRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Visibility is worked out again from the loaded points, because Transfer replaces them
    // without calling SetVisible.
    SetVisible(m_Positions.size() >= 2);
    if ((mode & 1) == 0)
        BoundsChanged();
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    // Two points are the fewest that Render draws, which lets the line be made visible below.
    m_Positions.resize(2);
    m_Positions[0] = Vector3f(0.0f, 0.0f, 0.0f);
    m_Positions[1] = Vector3f(0.0f, 0.0f, 1.0f);
    m_Parameters.startColor = m_Parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
    BoundsChanged();
}

void LineRenderer::SetPositions(const Vector3f* points, int count)
{
    // A negative count acts as 0: the list is emptied, the line hidden and the points pointer
    // never read. A count of 1 stores its point but hides the line too.
    if (count < 0)
        count = 0;
    m_Positions.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        m_Positions[size_t(i)] = points[i];
    SetVisible(count >= 2);
    BoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& point)
{
    if (index < 0 || size_t(index) >= m_Positions.size())
        return;
    // The number of points stays the same, so visibility needs no update here, unlike in
    // SetPositions.
    m_Positions[size_t(index)] = point;
    BoundsChanged();
}

// The stored numbers are not converted: the same points are simply read in the other space, so the
// line can jump and its old bounds no longer apply.
void LineRenderer::SetUseWorldSpace(bool worldSpace)
{
    m_UseWorldSpace = worldSpace;
    BoundsChanged();
}

// No BoundsChanged is needed, since the boxes are built from the points without the width and
// Render picks up the new widths at the next draw.
void LineRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
}

void LineRenderer::SetColors(ColorRGBA32 startColor, ColorRGBA32 endColor)
{
    m_Parameters.startColor = startColor;
    m_Parameters.endColor = endColor;
}

void LineRenderer::UpdateSceneRegistration()
{
    Super::UpdateSceneRegistration();
    if (IsBoundsDirty())
        BoundsChanged();
}

void LineRenderer::UpdateTransformInfo()
{
    TransformInfo& info = GetTransformInfoForWriting();
    Transform& transform = GetTransformForRendering();
    // Transform and bounds have separate dirty flags, so a change of points alone does not fetch
    // the matrix again.
    if (IsTransformDirty())
    {
        info.invScale = 1.0f;
        info.transformType = transform.GetLocalToWorldMatrixAndType(info.worldMatrix);
    }
    if (!IsBoundsDirty())
        return;
    // Points that are not finite are left out: one of them would make the whole box unusable for culling.
    MinMaxBox box;
    for (const Vector3f& p : m_Positions)
        if (IsFinite(p))
            box.Encapsulate(p);
    // With no points, or none finite, the box is still empty and has no meaningful centre, so a
    // default AABB stands in.
    const AABB points = box.IsEmpty() ? AABB() : AABB(box.GetCenter(), box.GetExtent());
    if (m_UseWorldSpace)
    {
        info.worldAABB = points;
        TransformAABBByMatrix(points, transform.GetWorldToLocalMatrix(), info.localAABB);
    }
    else
    {
        // Example: local points (0, 0, 0) and (0, 0, 2) give a local centre of (0, 0, 1); under a
        // pure translation by (5, 0, 0) the world centre is (5, 0, 1). The world-space branch goes
        // the other way through the inverse matrix.
        info.localAABB = points;
        TransformAABBByMatrix(points, transform.GetLocalToWorldMatrix(), info.worldAABB);
    }
}

void LineRenderer::Render(int, const VertexChannelBindings& channels)
{
    const int count = int(m_Positions.size());
    if (count < 2)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;

    // The strip is built from a scratch copy, so m_Positions stays in its stored space for later
    // draws and other cameras. Both branches below leave world positions in it.
    LinePointScratch scratch(count);
    Vector3f* points = scratch.Data();
    if (m_UseWorldSpace)
    {
        for (int i = 0; i < count; ++i)
            points[i] = m_Positions[size_t(i)];
    }
    else
    {
        const Transform& transform = GetGameObject().GetTransform();
        for (int i = 0; i < count; ++i)
            points[i] = transform.TransformPoint(m_Positions[size_t(i)]);
    }

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    MinMaxBox bounds;
    // A refused chunk returns before the world matrix or property block is touched.
    if (!BuildLineStripChunk(vbo, kLineChannels, m_Parameters, nullptr, *camera, points, count, bounds))
        return;
    // The strip's vertices are in camera space, so this matrix takes them back to world space
    // before the view transform applies; the object's own matrix would place them wrongly.
    device.SetWorldMatrix(camera->GetCameraToWorldMatrix());
    if (RendererPropertyBlock* block = GetPropertyBlock())
        ApplyRendererPropertyBlock(device, *block);
    vbo.DrawChunk(channels.GetSourceMask());
}
