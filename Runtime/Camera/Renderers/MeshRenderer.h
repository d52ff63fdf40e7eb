#pragma once

// MeshRenderer (class 23, renderer type 1): draws its game object's mesh, one sub-mesh per material slot.
// The mesh filter pushes the mesh reference; the renderer keeps the resolved mesh, sits in the mesh's
// user list (so it hears of changes and of the mesh's deletion) and keeps its bounds in step. Under a
// non-uniform scale it draws a private copy of the mesh with the scale baked into the vertices, rebuilt
// only when the scale or the mesh changes. Main thread only.

#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

// The scaled copy: the scale-and-shear part of the transform it was built for and the private mesh (with
// its instance ID, so that a copy destroyed by someone else is noticed rather than used).
struct ScaledMeshRecord
{
    Matrix4x4f scaleMatrix;
    Mesh* mesh = nullptr;
    int meshID = 0;
};

class MeshRenderer : public Renderer, public IBatchableRenderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)

    MeshRenderer(MemoryLabel label, ObjectCreateMode mode);
    // Leaves the mesh's user list and releases the scaled copy.
    ~MeshRenderer() override;

    // Class callbacks: initialise (the transform and mesh message handlers, renderer type 1's batch
    // routine); clean-up (the routine uninstalled).
    static void InitializeClass();
    static void CleanupClass();

    // The stored form is the Renderer's: nothing of its own.
    // Renderer's step, then the cached mesh refreshed.
    void OnAfterLoad(int mode) override;
    // Renderer's deactivation, then the scaled copy released (made again when next drawn).
    void Deactivate(int operation) override;

    // Stores the reference and refreshes the cached mesh (the filter's call).
    void SetSharedMesh(int meshInstanceID);
    int GetSharedMeshID() const { return m_MeshID; }
    // The resolved mesh; null without one or after its deletion.
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The mesh draws use: null without one, else the scaled copy where one applies, else the cached mesh.
    Mesh* GetRenderMesh();
    // Tests: the scaled copy's record (null when none).
    const ScaledMeshRecord* GetScaledMeshRecord() const { return m_ScaledMesh; }

    int GetRendererType() const override { return kRendererMesh; }
    // One sub-mesh drawn with the caller's world matrix; the index is clamped to the last sub-mesh.
    void Render(int subsetIndex, const ChannelAssignments& channels) override;
    // The cached mesh's instance ID when statically batched, else 0.
    int GetStaticBatchIndex() const override;
    // The cached mesh's run-time mesh ID, 0 without a mesh.
    uint32_t GetMeshInternalID() const override;
    // Zero without a mesh; the mesh's bounds; statically batched, the union of the slots' sub-meshes.
    void UpdateLocalAABB() override;
    // Renderer's setter, then the scaled copy released.
    void SetSubsetIndex(int index, int subset) override;

    // Message handling.
    void OnTransformChanged(int changeMask);
    void OnMeshBoundsChanged();
    void OnMeshDeleted();
    void OnMeshChanged();

private:
    void RefreshCachedMesh();
    void ReleaseScaledMesh();
    // The record's mesh; a record whose mesh was destroyed elsewhere is dropped (null).
    Mesh* ScaledCopy();
    bool IsStaticallyBatched() const { return !GetSubsetIndices().empty(); }

    MeshObjectUser m_MeshUser{this};
    Mesh* m_CachedMesh = nullptr;
    int m_MeshID = 0;
    ScaledMeshRecord* m_ScaledMesh = nullptr;
    bool m_ScaledMeshDirty = true;
    bool m_MeshChanged = false;
};
