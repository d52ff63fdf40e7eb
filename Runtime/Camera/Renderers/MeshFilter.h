#pragma once

// MeshFilter (class 33): names the mesh a game object shows. The filter owns the stored reference and
// pushes it to the game object's mesh renderer, which keeps a run-time copy; the push happens after the
// filter loads and whenever a component is added to the game object, so the load order of the two does
// not matter. Main thread only.

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/GameObject/Component.h"

class Mesh;

class MeshFilter : public Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Component)

    MeshFilter(MemoryLabel label, ObjectCreateMode mode);
    ~MeshFilter() override;

    // Class callbacks: initialise (the "OnDidAddComponent" handler, the old stored name "m_LodMesh", the
    // mesh-filter reader for the mesh collider); clean-up (the reader uninstalled).
    static void InitializeClass();
    static void CleanupClass();

    // Stored form after Component's: "m_Mesh" (PPtr<Mesh>, manager-settings flag).
    DECLARE_OBJECT_SERIALIZE()
    // Component's step, then the mesh pushed where it differs.
    void OnAfterLoad(int mode) override;

    int GetSharedMeshRef() const { return m_Mesh.GetInstanceID(); }
    // The reference resolved (loaded when needed); null for none.
    Mesh* GetSharedMesh() const;
    // Stores the reference and pushes it to the mesh renderer unconditionally.
    void SetSharedMesh(int meshInstanceID);
    // The filter's own copy of the shared mesh (made once, then kept; the filter and renderer are
    // repointed at it).
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);

    // Hands the reference to the game object's exact-class mesh renderer; onlyWhenDifferent skips a
    // renderer that already holds it.
    void PushMesh(bool onlyWhenDifferent);

private:
    PPtr<Mesh> m_Mesh;
};

// A mesh particle emitter on the filter's game object follows the filter's mesh: whenever the filter's mesh
// is set it hands the mesh's instance ID to this hook (the particles module installs it; the emitter
// class lives above this library).
using MeshParticleEmitterMeshHook = void (*)(Component& emitter, int meshInstanceID);
void SetMeshParticleEmitterMeshHook(MeshParticleEmitterMeshHook hook);
MeshParticleEmitterMeshHook GetMeshParticleEmitterMeshHook();
