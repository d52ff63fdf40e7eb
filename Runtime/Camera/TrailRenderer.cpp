/*
 * Records where an object has been and draws the path as a strip that fades and changes width
 * toward its tail. The scene-registration update ages old points out, drops new ones and queues
 * itself again, while transform messages only mark the trail as moved. Points and drop times sit
 * in two parallel lists, newest first, which must change together. The update can only grow the
 * trail's bounds, Render replaces them with the box it has drawn, and UpdateTransformInfo passes
 * them on as the renderer's box.
 */
#include "Runtime/Camera/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/DelayedCalls/FrameClock.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
constexpr uint32_t kTrailChannels = 0x0D;
// Due at once: the delayed-call manager runs it in its next pass.
constexpr float kDestroyDelay = -100.0f;

// The stored "m_Colors" record.
struct TrailGradient
{
    ColorRGBA32 colors[5];

    static const char* GetTypeString() { return "Gradient"; }
    [[maybe_unused]] static constexpr bool kMightContainReference = false;
    // Five colours of four bytes each.
    [[maybe_unused]] static constexpr size_t kMinStoredSize = 20;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The brackets are part of five separate field names, not an array. The names belong to
        // the stored form.
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};

bool IsFinite(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The cast holds because InitializeClass registers this handler for the trail renderer's own class
// ID.
void OnTrailTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<TrailRenderer*>(receiver)->TransformChanged();
}
} // namespace

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // These fields hold plain values and no object references, so a pass that only remaps
    // references skips them.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Time, "m_Time", kMetaManagerSettings);
        transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", kMetaManagerSettings);
        transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", kMetaManagerSettings);
        TrailGradient gradient;
        // The record is filled first, so that a write stores the current colours; only a read
        // copies it back.
        std::copy(m_Colors, m_Colors + 5, gradient.colors);
        transfer.Transfer(gradient, "m_Colors", kMetaManagerSettings);
        transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
        transfer.Transfer(m_Autodestruct, "m_Autodestruct");
        if constexpr (TransferFunction::IsReading())
        {
            std::copy(gradient.colors, gradient.colors + 5, m_Colors);
            // Otherwise a trail that had once trailed could be destroyed as soon as
            // autodestruction was switched on, before gathering two points again.
            if (!m_Autodestruct)
                m_HasTrailed = false;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreateMode mode) : Super(kRendererTrail, label, mode) {}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &OnTrailTransformChanged,
                                       kMessageParamInt);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors[i] = ColorRGBA32(255, 255, 255, 255);
    m_Colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Lets the next update drop a first point even if the object does not move.
    m_Moved = true;
    m_Points.clear();
    m_PointTimes.clear();
}

void TrailRenderer::SetWidth(float startWidth, float endWidth)
{
    m_Parameters.startWidth = startWidth;
    m_Parameters.endWidth = endWidth;
}

void TrailRenderer::SetColor(int index, ColorRGBA32 color)
{
    // An index outside 0 to 4 is ignored.
    if (index >= 0 && index < 5)
        m_Colors[index] = color;
}

void TrailRenderer::TransformChanged()
{
    Renderer::TransformChanged();
    m_Moved = true;
}

void TrailRenderer::UpdateSceneRegistration()
{
    Renderer::UpdateSceneRegistration();
    const float now = float(GetFrameClockTime());
    // The oldest point is at the back, so the loop can stop at the first one still in its time.
    // Doing this before dropping spares a new point from the test in its own frame, whatever the
    // lifetime.
    while (!m_Points.empty() && now > m_PointTimes.back() + m_Time)
    {
        m_Points.pop_back();
        m_PointTimes.pop_back();
    }
    if (m_Moved)
    {
        const Vector3f position = GetGameObject().GetTransform().GetPosition();
        // Squared lengths avoid a square root. With a distance of 0.1, a move of 0.08 gives 0.0064
        // against 0.01 and adds nothing, while 0.12 gives 0.0144 and adds a point.
        if (m_Points.empty() ||
            SqrMagnitude(m_Points.front() - position) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_front(position);
            m_PointTimes.push_front(now);
        }
        // A NaN or infinite position is kept as a point but never reaches the bounds.
        const Vector3f& newest = m_Points.front();
        if (IsFinite(newest))
        {
            // Half the larger width covers the strip on either side of the point, whichever way it
            // faces.
            const float half = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
            const Vector3f widen(half, half, half);
            m_TrailBounds.Encapsulate(newest - widen);
            m_TrailBounds.Encapsulate(newest + widen);
        }
        BoundsChanged();
    }
    // The flag stays set when the trail shrinks again. Falling below two points then ends the
    // object, while a trail that never had two is left alone.
    if (m_Points.size() > 1)
        m_HasTrailed = true;
    else if (m_Autodestruct && m_HasTrailed && IsInPlayMode())
        DestroyObjectDelayed(GetGameObjectPtr(), kDestroyDelay);
    // Points must go on aging while the object stands still and no transform message arrives, so
    // the trail queues itself for the next update.
    SetPendingSceneUpdate(true);
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    TransformInfo& info = GetTransformInfoForWriting();
    Transform& transform = GetGameObject().GetTransform();
    info.transformType = transform.GetLocalToWorldMatrixAndType(info.worldMatrix);
    info.invScale = 1.0f;
    // The points are already world positions, so their bounds serve as the world box directly and
    // the local box is derived from them, the reverse of going from local to world.
    info.worldAABB = AABB(m_TrailBounds.GetCenter(), m_TrailBounds.GetExtent());
    InverseTransformAABB(info.worldAABB, transform.GetPosition(), transform.GetRotation(), info.localAABB);
}

void TrailRenderer::Render(int, const VertexChannelBindings& channels)
{
    const int count = int(m_Points.size());
    // A strip needs at least two points.
    if (count < 2)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;

    LinePointScratch scratch(count);
    Vector3f* points = scratch.Data();
    std::copy(m_Points.begin(), m_Points.end(), points);
    // The newest stored point can lag behind the object by up to the minimum distance, so the
    // copy's head is moved to the object. The stored point stays as it was.
    points[0] = GetGameObject().GetTransform().GetPosition();

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    MinMaxBox box;
    // When no chunk could be built there is nothing to draw, and the bounds keep their last value.
    if (!BuildLineStripChunk(vbo, kTrailChannels, m_Parameters, m_Colors, *camera, points, count, box))
        return;

    if (!box.IsEmpty())
    {
        const float half = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
        const Vector3f widen(half, half, half);
        box.m_Min = box.m_Min - widen;
        box.m_Max = box.m_Max + widen;
        // Storing the drawn box also lets the bounds shrink once old points are gone. The change
        // is announced only when the box differs.
        if (!(box.m_Min == m_TrailBounds.m_Min) || !(box.m_Max == m_TrailBounds.m_Max))
        {
            m_TrailBounds = box;
            BoundsChanged();
        }
    }
    // The strip's vertices are in camera space, so the camera-to-world matrix takes the place of
    // the object's own.
    device.SetWorldMatrix(camera->GetCameraToWorldMatrix());
    if (RendererPropertyBlock* block = GetPropertyBlock())
        ApplyRendererPropertyBlock(device, *block);
    vbo.DrawChunk(channels.GetSourceMask());
}
