#pragma once

// The render loops' collector: renderer by renderer it decides whether to draw at once or to gather a
// batch, and hands a gathered batch to the batch routine of its renderer type. The renderers themselves
// (mesh, sprite and particle-system renderers) live above this layer; they are seen here through
// IBatchableRenderer, and each renderer type registers its batch routine.

#include <cstddef>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"

class VertexChannelBindings;

// Renderer types that can be batched.
enum
{
    kBatchRendererMesh = 1,
    kBatchRendererSprite = 4,
    kBatchRendererParticleSystem = 8
};
// A particle-system renderer in this render mode draws meshes per particle: never batched.
enum
{
    kParticleRenderModeMesh = 4
};

class IBatchableRenderer
{
public:
    virtual ~IBatchableRenderer() = default;
    virtual int GetRendererType() const = 0;
    // Particle-system renderers only; others answer 0.
    virtual int GetParticleRenderMode() const { return 0; }
    // Draws one sub-mesh with the program inputs named by channels (world matrix already set).
    virtual void Render(int subMesh, const VertexChannelBindings& channels) = 0;
};

// One pending renderer of a batch.
struct BatchInstance
{
    Matrix4x4f world;
    IBatchableRenderer* renderer;
    int subMesh;
    int transformType;
};

using RendererBatchRoutine = void (*)(const BatchInstance* instances, size_t count,
                                      const VertexChannelBindings& channels);
// Installed by each renderer type's code at start-up; null uninstalls. Types 1, 4 and 8 only (others are
// ignored). Without a routine a batch is drawn renderer by renderer.
void RegisterRendererBatchRoutine(int rendererType, RendererBatchRoutine routine);
RendererBatchRoutine GetRendererBatchRoutine(int rendererType);

// Draws on the main device (GetGfxDevice). Not thread-safe: one per render loop.
class BatchRenderer
{
public:
    BatchRenderer();
    ~BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Flushes first when channels or the renderer type differ from the pending batch's. The bindings must
    // outlive the pending batch.
    void Add(IBatchableRenderer* renderer, int subMesh, const VertexChannelBindings* channels,
             const Matrix4x4f& world, int transformType);
    // Draws what is pending: one record unbatched, more through the type's batch routine.
    void Flush();

    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    DynamicArray<BatchInstance> m_Pending;
    const VertexChannelBindings* m_Channels = nullptr;
    int m_RendererType = 0;
};
