#pragma once

// Intermediate renderers: renderers without a component. Engine code that wants one sub-mesh drawn with
// one material at one matrix for one frame (terrain patches and trees, canvas batches) adds one to the
// renderer scene's list (seen by every camera of the frame, emptied after the frame's rendering) or to a
// camera's own list (seen by that camera only, emptied after it rendered). The list owns its renderers.
//
// Everything about the transform is computed once when the renderer is made: UpdateTransformInfo does
// nothing. The mesh variants come from two fixed-block pools ("MeshIntermediateRenderer" and
// "MeshIntermediateRendererWithDistanceSortingOrder", 288-byte blocks, 65536-byte bubbles) made by a
// start-up callback and destroyed by its clean-up. A pool left without live blocks when a list was
// emptied gives all its bubbles back if it holds more than kIntermediateRendererKeptBubbles, so that one
// frame's spike does not stay resident while a steady load keeps its memory.
//
// A mesh renderer links itself into its mesh's intermediate-user list: when the mesh is destroyed it
// forgets the mesh and draws nothing. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

class Camera;
struct IntermediateRenderers;

class IntermediateRenderer : public BaseRenderer, public MeshIntermediateUser
{
public:
    IntermediateRenderer();
    // Leaves the mesh's user list and frees the inline property block.
    ~IntermediateRenderer() override;

    // material, layer (0 when above 31), shadow flags, the fixed transform (the matrix, its scale type and
    // inverse scale, the local and world bounds); the renderer becomes visible and its dirty flags clear.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Kavra::Material> material, int layer,
                    bool castShadows, bool receiveShadows);

    void UpdateTransformInfo() override {}
    int GetLayer() const override { return int(m_Layer); }
    int GetMaterialCount() const override { return 1; }
    PPtr<Kavra::Material> GetMaterial(int /*index*/) const override { return m_Material; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }

    // The mesh's notifications: kMeshDeleted → OnAssetDeleted, kMeshBoundsChanged → OnAssetBoundsChanged.
    void OnMeshNotification(int kind) override;
    virtual void OnAssetDeleted() = 0;
    // The bounds were fixed at creation: nothing.
    virtual void OnAssetBoundsChanged() {}

    // Empty unless the creator fills it; a creator that fills it points the renderer at it with
    // UsePropertyBlock.
    RendererPropertyBlock& GetInlinePropertyBlock() { return m_PropertyBlockStorage; }
    // Points the renderer at its inline block and recomputes the custom-properties hash.
    void UsePropertyBlock();

    bool IsLinkedToMesh() const { return IsInList(); }

private:
    // The layer shares the material's 8-byte slot so that the sorting-order variant fits a 288-byte block.
    PPtr<Kavra::Material> m_Material;
    uint32_t m_Layer = 0;
    RendererPropertyBlock m_PropertyBlockStorage;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;

    // The mesh (linked at the front of its intermediate-user list when not null, the sub-mesh index
    // brought into range: below 0 or not below the sub-mesh count becomes 0), then the base part.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Kavra::Material> material,
                    int layer, bool castShadows, bool receiveShadows, int subMeshIndex);

    // Draws sub-mesh subMeshIndex of the mesh; nothing without one. The subset argument is not used.
    void Render(int subsetIndex, const ChannelAssignments& channels) override;
    int GetSubsetIndex(int /*index*/) const override { return m_SubMeshIndex; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }

    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

    // Blocks of the "MeshIntermediateRenderer" pool.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    Mesh* m_Mesh = nullptr;
    int32_t m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(uint32_t sortingOrder)
        : m_DistanceSortingOrder(uint16_t(sortingOrder & 0xFFFFu))
    {
    }

    uint16_t GetDistanceSortingOrder() const override { return m_DistanceSortingOrder; }

    // Blocks of the "MeshIntermediateRendererWithDistanceSortingOrder" pool.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    uint16_t m_DistanceSortingOrder;
};

// The blocks of the two pools.
constexpr int kIntermediateRendererBlockSize = 288;
constexpr int kIntermediateRendererBubbleSize = 65536;
// A pool left without live blocks keeps at most this many bubbles (about 14,500 renderers).
constexpr int kIntermediateRendererKeptBubbles = 64;
static_assert(sizeof(MeshIntermediateRenderer) <= size_t(kIntermediateRendererBlockSize));
static_assert(sizeof(MeshIntermediateRendererWithDistanceSortingOrder) <= size_t(kIntermediateRendererBlockSize));

// A renderer of the mesh in the camera's list (when camera is given) or the scene-wide list. The local
// bounds are the mesh's, all zero without a mesh. Null only when no list can take it (no renderer scene
// and no camera).
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Kavra::Material> material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera);
MeshIntermediateRenderer* AddMeshIntermediateRendererWithBounds(const Matrix4x4f& matrix, Mesh* mesh,
                                                                const AABB& localBounds,
                                                                PPtr<Kavra::Material> material, int layer,
                                                                bool castShadows, bool receiveShadows,
                                                                int subMeshIndex, Camera* camera);
// The same from the second pool; the sorting order keeps its low 16 bits.
MeshIntermediateRendererWithDistanceSortingOrder* AddMeshIntermediateRendererWithDistanceSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint32_t sortingOrder, const AABB& localBounds,
    PPtr<Kavra::Material> material, int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
    Camera* camera);

// Pool accounting: 0 is the "MeshIntermediateRenderer" pool, 1 the sorting-order pool.
struct IntermediateRendererPoolStats
{
    const char* name = nullptr;
    int liveBlocks = 0; // handed out and not returned
    int bubbles = 0;    // 65536-byte allocations the pool holds (0 before its first block)
};
IntermediateRendererPoolStats GetIntermediateRendererPoolStats(int pool);

// The start-up and clean-up callbacks (registered with the static initialisers). The clean-up empties
// the renderer scene's list first: its renderers live in the pools.
void CreateIntermediateRendererPools();
void DestroyIntermediateRendererPools();
