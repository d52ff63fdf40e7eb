/*
 * Creates short-lived mesh renderers from fixed-block pools and hands them to the list that will
 * destroy them. An Add function allocates a renderer, initialises it completely and passes it to
 * AddToList, which picks the camera's or the scene's list. IntermediateRenderers::Clear later
 * deletes the entries, which returns their blocks, and then lets oversized idle pools shrink. The
 * live-block counts in s_Pools tie this together: a pool's memory is released only while its count
 * is zero.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Utilities/MemoryPool.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// One pool with its accounting; the entry outlives the pool, which can be destroyed and made
// again.
struct IntermediatePool
{
    const char* name;
    MemoryPool* pool;
    // Raised by AllocateFrom and lowered by ReturnTo; TrimPools and the clean-up rely on it to
    // know that no renderer still lives in the bubbles.
    int liveBlocks;
};

// The position matters: the operators new and delete and the pool statistics address the entries
// as 0 and 1.
IntermediatePool s_Pools[2] = {
    {"MeshIntermediateRenderer", nullptr, 0},
    {"MeshIntermediateRendererWithDistanceSortingOrder", nullptr, 0},
};

// Does nothing when the pool exists, so the start-up callback and the first allocation may come in
// either order.
void CreatePool(IntermediatePool& entry)
{
    if (entry.pool == nullptr)
        entry.pool = KAVRA_NEW(MemoryPool, kMemPoolAlloc)(true, entry.name, kIntermediateRendererBlockSize,
                                                          kIntermediateRendererBubbleSize, kMemRenderer);
}

void* AllocateFrom(IntermediatePool& entry, size_t size)
{
    // Engine code may add renderers before the start-up callbacks ran (tests do): the pool is made then.
    CreatePool(entry);
    // A failed allocation gives null and leaves the count alone, since no block will come back for
    // it.
    void* block = entry.pool->Allocate(size);
    if (block != nullptr)
        ++entry.liveBlocks;
    return block;
}

void ReturnTo(IntermediatePool& entry, void* block)
{
    if (block == nullptr || entry.pool == nullptr)
        return;
    entry.pool->Deallocate(block);
    --entry.liveBlocks;
}

// After a list was emptied: a pool without live blocks that grew beyond what a steady frame needs gives
// its bubbles back.
void TrimPools()
{
    // Both tests are needed: DeallocateAll would pull the memory from under live renderers, and a
    // pool at or below the limit keeps its bubbles for the next frame. With the limit at 64, an
    // idle pool of 64 bubbles stays as it is and one of 65 is emptied.
    for (IntermediatePool& entry : s_Pools)
        if (entry.pool != nullptr && entry.liveBlocks == 0 &&
            entry.pool->GetBubbleCount() > kIntermediateRendererKeptBubbles)
            entry.pool->DeallocateAll();
}

StaticInitCleanupRegistration s_PoolRegistration(&CreateIntermediateRendererPools,
                                                 &DestroyIntermediateRendererPools, 0);

// Takes ownership of the renderer. A given camera wins over the scene; with neither, the renderer
// is deleted here, so callers must use only the returned pointer.
template <class T> T* AddToList(T* renderer, int layer, Camera* camera)
{
    IntermediateRenderers* list = nullptr;
    if (camera != nullptr)
        list = &camera->GetIntermediateRenderers();
    else if (RendererScene* scene = GetRendererScenePtr())
        list = &scene->GetIntermediateRenderers();
    if (list == nullptr)
    {
        // Nothing would ever draw or destroy it.
        delete renderer;
        return nullptr;
    }
    list->Add(renderer, layer);
    return renderer;
}
} // namespace

// IntermediateRenderer -----------------------------------------------------------------------------------

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

IntermediateRenderer::~IntermediateRenderer()
{
    RemoveFromList();
    // The pointer may refer to the inline storage, so it is dropped before that storage is
    // cleared.
    SetPropertyBlockPointer(nullptr);
    m_PropertyBlockStorage.Clear();
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
                                      PPtr<Kavra::Material> material, int layer, bool castShadows,
                                      bool receiveShadows)
{
    m_Material = material;
    // Anything outside 0 to 31 becomes 0, for example 32 or -1, which keeps the shift in
    // GetLayerMask within its 32 bits.
    m_Layer = layer >= 0 && layer <= 31 ? uint32_t(layer) : 0u;
    SetCastShadows(castShadows);
    SetReceiveShadows(receiveShadows);

    TransformInfo& info = GetTransformInfoForWriting();
    info.worldMatrix = matrix;
    // Passed to ComputeTransformScaleType to receive the matrix's scale; only the inverse is kept,
    // so a scale of 2 is stored as 0.5.
    float scale = 1.0f;
    info.transformType = int(ComputeTransformScaleType(matrix, scale, 1e-5f));
    info.invScale = 1.0f / scale;
    info.localAABB = localBounds;
    TransformAABBByMatrix(localBounds, matrix, info.worldAABB);

    RendererBecameVisible();
    // The values just written are final: UpdateTransformInfo is empty and would never act on a
    // dirty flag.
    ClearTransformDirtyFlags();
}

void IntermediateRenderer::OnMeshNotification(int kind)
{
    if (kind == kMeshDeleted)
        OnAssetDeleted();
    else if (kind == kMeshBoundsChanged)
        OnAssetBoundsChanged();
}

void IntermediateRenderer::UsePropertyBlock()
{
    // Call this after filling the inline block: the hash is computed here and nothing in this
    // class recomputes it when the block is edited later.
    SetPropertyBlockPointer(&m_PropertyBlockStorage);
    UpdateCustomPropertiesHash();
}

// MeshIntermediateRenderer -------------------------------------------------------------------------------

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          PPtr<Kavra::Material> material, int layer, bool castShadows,
                                          bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    m_SubMeshIndex = subMeshIndex;
    if (mesh != nullptr)
    {
        // The link is what brings the mesh's deletion notice here, where OnAssetDeleted clears the
        // raw m_Mesh pointer.
        mesh->GetIntermediateUsers().push_front(*this);
        // With three sub-meshes, index 3 or -1 draws sub-mesh 0. Without a mesh the index stays as
        // given, which has no effect because Render returns early.
        if (subMeshIndex < 0 || size_t(subMeshIndex) >= mesh->GetSubMeshCount())
            m_SubMeshIndex = 0;
    }
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int /*subsetIndex*/, const ChannelAssignments& channels)
{
    if (m_Mesh == nullptr || !IsGfxDevicePresent())
        return;
    // Applied before the draw so that the device has the renderer's own property values when
    // DrawMesh runs.
    if (RendererPropertyBlock* block = GetPropertyBlock())
        ApplyRendererPropertyBlock(GetGfxDevice(), *block);
    DrawMesh(channels, *m_Mesh, m_SubMeshIndex);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor; the Add functions test for that.
void* MeshIntermediateRenderer::operator new(size_t size) noexcept
{
    return AllocateFrom(s_Pools[0], size);
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    ReturnTo(s_Pools[0], block);
}

// The class needs its own pair of operators: the inherited ones would take its blocks from the
// first pool. Both must name the same entry, or the live counts would drift.
void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size) noexcept
{
    return AllocateFrom(s_Pools[1], size);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* block)
{
    ReturnTo(s_Pools[1], block);
}

// Lists ------------------------------------------------------------------------------------------------

void IntermediateRenderers::Add(BaseRenderer* renderer, int layer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = uint32_t(layer);
    node.occlusionIndex = -1;
    node.lodIndex = 0;
    node.lodMask = 0;
    // The world box is sampled once, so the renderer must be initialised before it is added. nodes
    // and bounds grow together, and index i means the same renderer in both.
    AABB world;
    renderer->GetWorldAABB(world);
    nodes.push_back(node);
    bounds.push_back(world);
}

void IntermediateRenderers::Clear(size_t startIndex)
{
    for (size_t i = startIndex; i < nodes.size(); ++i)
    {
        // The slot is nulled before the delete, so the list never holds a pointer to a destroyed
        // renderer. The virtual destructor selects the operator delete of the actual class, which
        // returns the block to the right pool.
        BaseRenderer* renderer = nodes[i].renderer;
        nodes[i].renderer = nullptr;
        delete renderer;
    }
    // The arrays keep their capacity for the next frame.
    if (startIndex < nodes.size())
        nodes.resize(startIndex);
    // The test keeps resize from growing the array: with 5 entries and a startIndex of 8 nothing
    // is removed or added.
    if (startIndex < bounds.size())
        bounds.resize(startIndex);
    // Comes after the deletes, when the live counts have already dropped.
    TrimPools();
}

// Creation ---------------------------------------------------------------------------------------------

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Kavra::Material> material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera)
{
    const AABB localBounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f::zero(), Vector3f::zero());
    return AddMeshIntermediateRendererWithBounds(matrix, mesh, localBounds, material, layer, castShadows,
                                                 receiveShadows, subMeshIndex, camera);
}

MeshIntermediateRenderer* AddMeshIntermediateRendererWithBounds(const Matrix4x4f& matrix, Mesh* mesh,
                                                                const AABB& localBounds,
                                                                PPtr<Kavra::Material> material, int layer,
                                                                bool castShadows, bool receiveShadows,
                                                                int subMeshIndex, Camera* camera)
{
    auto* renderer = new MeshIntermediateRenderer();
    if (renderer == nullptr)
        return nullptr;
    // Has to precede AddToList, which reads the world bounds computed here.
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    return AddToList(renderer, layer, camera);
}

MeshIntermediateRendererWithDistanceSortingOrder* AddMeshIntermediateRendererWithDistanceSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint32_t sortingOrder, const AABB& localBounds,
    PPtr<Kavra::Material> material, int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
    Camera* camera)
{
    // A sorting order of 65537 is stored as 1.
    auto* renderer = new MeshIntermediateRendererWithDistanceSortingOrder(sortingOrder);
    if (renderer == nullptr)
        return nullptr;
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    return AddToList(renderer, layer, camera);
}

// Pools ------------------------------------------------------------------------------------------------

IntermediateRendererPoolStats GetIntermediateRendererPoolStats(int pool)
{
    IntermediateRendererPoolStats stats;
    // An unknown pool number gets the default statistics: a null name and zero counts.
    if (pool < 0 || pool > 1)
        return stats;
    const IntermediatePool& entry = s_Pools[pool];
    stats.name = entry.name;
    stats.liveBlocks = entry.liveBlocks;
    stats.bubbles = entry.pool != nullptr ? entry.pool->GetBubbleCount() : 0;
    return stats;
}

void CreateIntermediateRendererPools()
{
    for (IntermediatePool& entry : s_Pools)
        CreatePool(entry);
}

void DestroyIntermediateRendererPools()
{
    // Clearing the scene's list first returns its blocks; otherwise the live counts below would
    // keep the pools from being destroyed.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ClearIntermediateRenderers();
    for (IntermediatePool& entry : s_Pools)
    {
        // Renderers still listed somewhere (a camera that outlives the clean-up) live in the pool's
        // bubbles: the pool stays rather than leave them in freed memory.
        if (entry.pool == nullptr || entry.liveBlocks != 0)
            continue;
        KAVRA_DELETE(entry.pool, kMemPoolAlloc);
        // Lets a later allocation make the pool again through CreatePool.
        entry.pool = nullptr;
    }
}
