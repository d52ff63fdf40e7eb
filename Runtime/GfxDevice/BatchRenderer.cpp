/*
 * Collects consecutive instances that share a renderer type and channel bindings and draws them
 * together through the routine registered for that type. Add queues an instance or draws it at
 * once, and calls Flush when the type or bindings change; Flush empties the queue. The queue holds
 * raw pointers to renderers and bindings, which must stay valid until then.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
RendererBatchRoutine s_MeshRoutine = nullptr;
RendererBatchRoutine s_SpriteRoutine = nullptr;
RendererBatchRoutine s_ParticleRoutine = nullptr;

RendererBatchRoutine* RoutineSlot(int rendererType)
{
    switch (rendererType)
    {
        case kBatchRendererMesh:
            return &s_MeshRoutine;
        case kBatchRendererSprite:
            return &s_SpriteRoutine;
        case kBatchRendererParticleSystem:
            return &s_ParticleRoutine;
        default:
            return nullptr;
    }
}

void DrawUnbatched(const BatchInstance& instance, const VertexChannelBindings& channels)
{
    GetGfxDevice().SetWorldMatrixAndType(instance.world, instance.transformType);
    instance.renderer->Render(instance.subMesh, channels);
}
} // namespace

void RegisterRendererBatchRoutine(int rendererType, RendererBatchRoutine routine)
{
    if (RendererBatchRoutine* slot = RoutineSlot(rendererType))
        *slot = routine;
}

RendererBatchRoutine GetRendererBatchRoutine(int rendererType)
{
    RendererBatchRoutine* slot = RoutineSlot(rendererType);
    return slot != nullptr ? *slot : nullptr;
}

BatchRenderer::BatchRenderer() : m_Pending(kMemTempAlloc)
{
    m_Pending.reserve(128);
}

// Draws nothing: instances still queued are dropped, so Flush has to come first.
BatchRenderer::~BatchRenderer() = default;

void BatchRenderer::Add(IBatchableRenderer* renderer, int subMesh, const VertexChannelBindings* channels,
                        const Matrix4x4f& world, int transformType)
{
    if (renderer == nullptr || channels == nullptr)
        return;
    const int type = renderer->GetRendererType();
    // The flush must precede the assignments below, as it draws with the old type and bindings.
    // Bindings are compared by address, so equal contents at another address also end the batch.
    if (channels != m_Channels || type != m_RendererType)
        Flush();
    m_Channels = channels;
    m_RendererType = type;

    GfxDevice& device = GetGfxDevice();
    // A queued instance needs all of these: no texture generation that requires position or
    // normal, bit 0 set in the source mask, and a type with a routine slot; particle systems in
    // mesh mode are drawn singly.
    const bool joinable = !device.IsPositionRequiredForTexGenAny() && !device.IsNormalRequiredForTexGenAny() &&
                          (channels->GetSourceMask() & 1u) != 0 &&
                          (type == kBatchRendererMesh || type == kBatchRendererSprite ||
                           (type == kBatchRendererParticleSystem &&
                            renderer->GetParticleRenderMode() != kParticleRenderModeMesh));
    const BatchInstance instance = {world, renderer, subMesh, transformType};
    if (joinable)
        m_Pending.push_back(instance);
    else
        DrawUnbatched(instance, *channels);
}

void BatchRenderer::Flush()
{
    const size_t count = m_Pending.size();
    if (count == 1)
    {
        DrawUnbatched(m_Pending.data()[0], *m_Channels);
    }
    else if (count > 1)
    {
        if (RendererBatchRoutine routine = GetRendererBatchRoutine(m_RendererType))
            routine(m_Pending.data(), count, *m_Channels);
        else
            for (size_t i = 0; i < count; ++i)
                DrawUnbatched(m_Pending.data()[i], *m_Channels);
    }
    m_Pending.clear();
    // Null never equals the bindings of the next accepted Add, so that call flushes an empty queue
    // and starts a new batch.
    m_Channels = nullptr;
    m_RendererType = 0;
}
