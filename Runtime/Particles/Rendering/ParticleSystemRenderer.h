#pragma once

// ParticleSystemRenderer (class 199): draws the particles of the ParticleSystem on its game object,
// together with those of child systems that have no renderer of their own. Quads (billboards, stretched,
// horizontal and vertical billboards) are written in view space into the device's dynamic vertex buffer
// and drawn with identity view and world matrices; mesh mode writes a copy of one of up to four meshes
// per particle. Consecutive particle renderers that share a material share one buffer of up to 5333
// particles (the batch routine of renderer type 8). Main thread only; every draw waits for the particle
// jobs first.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

class ParticleSystem;
struct ParticleQuadVertex;
struct ParticleRenderContext;
struct ParticleRenderData;
struct ParticleStorage;

class ParticleSystemRenderer : public Renderer, public IBatchableRenderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)

public:
    enum RenderMode : int
    {
        kBillboard = 0,
        kStretched = 1,
        kHorizontalBillboard = 2,
        kVerticalBillboard = 3,
        kMesh = 4,
    };
    enum SortMode : int
    {
        kSortNone = 0,
        kSortByDistance = 1,
        kSortYoungestFirst = 2,
        kSortOldestFirst = 3,
    };
    static constexpr int kMaxMeshes = 4;
    // The particles one dynamic-buffer chunk of quads holds (4 vertices each, within 21332 vertices).
    static constexpr size_t kMaxParticlesPerChunk = 5333;

    // Renderer type 8; not allowed to render until a particle system is found on the game object.
    ParticleSystemRenderer(MemoryLabel label, ObjectCreateMode mode);
    ~ParticleSystemRenderer() override;

    // Class callbacks: initialise ("OnDidModifyMeshDelete", the batch routine of renderer type 8);
    // clean-up (the routine uninstalled).
    static void InitializeClass();
    static void CleanupClass();

    // Renderer's step, then the mesh caches rebuilt.
    void OnAfterLoad(int mode) override;
    // Renderer's check, then the maximum size at least 0 and the normal direction within 0..1.
    void CheckConsistency() override;
    // Billboards, no sorting, maximum size 0.5, no velocity stretch, length scale 2, normal direction 1,
    // no meshes, an empty box.
    void Reset() override;
    // Stored form after Renderer's: "m_RenderMode" (int), "m_MaxParticleSize", "m_CameraVelocityScale",
    // "m_VelocityScale", "m_LengthScale", "m_SortingFudge", "m_NormalDirection" (float), "m_SortMode"
    // (int), "m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3" (PPtr<Mesh>).
    DECLARE_OBJECT_SERIALIZE()

    // Allowed to render (and new bounds) exactly while the game object has a particle system; then
    // Renderer's registration.
    void UpdateSceneRegistration() override;
    // The world matrix; the stored box as local bounds and, carried by the transform's position and
    // rotation (no scale), as world bounds.
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    // Renderer's step, then the particle system told.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    float GetSortingDepthBias() const override { return m_SortingFudge; }

    // Draws the system's particles (and its children's) seen by the current camera.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    int GetRendererType() const override { return kRendererParticleSystem; }
    int GetParticleRenderMode() const override { return m_RenderMode; }

    // The batch routine: runs of consecutive renderers below 5334 particles in all share one chunk.
    static void RenderBatch(const BatchInstance* instances, size_t count,
                            const VertexChannelBindings& channels);
    // count += the live particles of system and, down its hierarchy, of systems without a renderer of
    // their own (a system below the top with its own renderer adds nothing and is not descended into).
    static void CountParticles(size_t& count, ParticleSystem& system, bool isTop);

    // Called by the particle system after its update: the box (renderer space) and a registration update.
    void SetLocalAABB(const AABB& box);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void GetWorldAABB(AABB& out);

    // The usable meshes of the four references, packed to the front: exactly one sub-mesh, triangles
    // copied and strips converted (another topology caches no indices).
    void RebuildMeshCaches();
    // Every cache slot holding mesh is cleared and its listener unlinked.
    void OnMeshDeleted(const Mesh* mesh);
    Mesh* GetCachedMesh(int slot) const { return m_CachedMesh[slot]; }
    const DynamicArray<uint16_t>& GetCachedMeshIndices(int slot) const { return m_CachedMeshIndices[slot]; }

    // Writes the geometry of n particles of system (and its children without renderer): into destination
    // (n quads of 4 vertices) when given, else drawn in chunks of its own (Rendering/ParticleGeometry.cpp).
    void RenderParticles(ParticleSystem& system, const VertexChannelBindings& channels, uint8_t* destination,
                         size_t n);

    // Copies the particles of system (and, down its hierarchy, of systems without a renderer of their own)
    // into target from offset on, in world space, with their appearance in data; offset advances.
    static void GatherHierarchyParticles(size_t& offset, ParticleStorage& target, ParticleRenderData& data,
                                         ParticleSystem& system, bool isTop, bool withAxis);
    // Reorders the particles (and with data their colours, sizes and sheet positions) by view depth
    // through matrix (mode 1, farthest first), youngest first (2) or oldest first (3); other modes keep
    // the order.
    static void SortParticles(const Matrix4x4f& matrix, ParticleStorage& particles, int mode,
                              ParticleRenderData* data);
    // The quads of particles [first, end) of the render mode into out (4 vertices each); modes outside
    // 0..3 write degenerate quads.
    static void WriteQuads(int mode, const ParticleRenderContext& context, const ParticleStorage& particles,
                           const ParticleRenderData& data, size_t first, size_t end, ParticleQuadVertex* out);
    static void WriteBillboards(const ParticleRenderContext& context, const ParticleStorage& particles,
                                const ParticleRenderData& data, size_t first, size_t end,
                                ParticleQuadVertex* out);
    static void WriteStretched(const ParticleRenderContext& context, const ParticleStorage& particles,
                               const ParticleRenderData& data, size_t first, size_t end,
                               ParticleQuadVertex* out);
    static void WriteOrientedQuads(const ParticleRenderContext& context, const ParticleStorage& particles,
                                   const ParticleRenderData& data, size_t first, size_t end,
                                   ParticleQuadVertex* out);
    // Mesh mode: a copy of one of the cached meshes per particle (chosen by its seed), drawn in chunks
    // whose vertex numbers fit 16 bits.
    void RenderMeshParticles(const ParticleRenderContext& context, const ParticleStorage& particles,
                             const ParticleRenderData& data, const VertexChannelBindings& channels);
    // The failed locks a quad draw tries again before it drops the rest of its particles.
    static constexpr int kMaxLockRetries = 4;
    // The vertex numbers a mesh-mode chunk may use (16-bit indices).
    static constexpr uint32_t kMaxMeshChunkVertices = 65536;
    static constexpr uint32_t kMaxMeshChunkIndices = 32000;

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float scale) { m_CameraVelocityScale = scale; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float scale) { m_VelocityScale = scale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float scale) { m_LengthScale = scale; }
    float GetSortingFudge() const { return m_SortingFudge; }
    void SetSortingFudge(float fudge) { m_SortingFudge = fudge; }
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float direction) { m_NormalDirection = direction; }
    PPtr<Mesh> GetMesh(int slot) const { return m_Mesh[slot]; }
    void SetMesh(int slot, PPtr<Mesh> mesh) { m_Mesh[slot] = mesh; }

private:
    // The particle system on the game object, or null.
    ParticleSystem* GetParticleSystem() const;
    void ClearMeshSlot(int slot);

    int m_RenderMode = kBillboard;
    int m_SortMode = kSortNone;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    MeshObjectUser m_MeshListeners[kMaxMeshes] = {MeshObjectUser(this), MeshObjectUser(this),
                                                  MeshObjectUser(this), MeshObjectUser(this)};
    Mesh* m_CachedMesh[kMaxMeshes] = {};
    DynamicArray<uint16_t> m_CachedMeshIndices[kMaxMeshes];
    PPtr<Mesh> m_Mesh[kMaxMeshes];
    AABB m_LocalAABB;
};
