/*
 * Connects the particle code to the player loop, the renderer scene and mesh filters through one
 * service object and two hook functions. Uninstalling finishes outstanding jobs before it takes
 * the connections down.
 */
#include "Runtime/Particles/ParticleServices.h"

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Particles/Legacy/LegacyEmitters.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace
{
class ParticleServices final : public IParticleServices
{
public:
    void BeginUpdateAll() override { ParticleSystem::UpdateAll(); }
    void EndUpdateAll() override { ParticleSystem::FinishAll(); }
    void UpdateAllLegacyParticleSystems() override { UpdateLegacyParticles(); }
};

void FollowMeshFilterMesh(Component& emitter, int meshInstanceID)
{
    // The cast is unchecked, so the hook may only be called with a mesh particle emitter.
    static_cast<MeshParticleEmitter&>(emitter).SetMesh(PPtr<Mesh>::FromInstanceID(meshInstanceID));
}

ParticleServices& Services()
{
    static ParticleServices services;
    return services;
}
} // namespace

void InstallParticleServices()
{
    SetParticleServices(&Services());
    SetRendererSceneParticleSync(&ParticleSystem::SyncJobs);
    SetMeshParticleEmitterMeshHook(&FollowMeshFilterMesh);
}

void UninstallParticleServices()
{
    ParticleSystem::SyncJobs();
    // Cleared only while it is still this object, so a service installed later by someone else
    // stays in place.
    if (GetParticleServices() == &Services())
        SetParticleServices(nullptr);
    SetRendererSceneParticleSync(nullptr);
    if (GetMeshParticleEmitterMeshHook() == &FollowMeshFilterMesh)
        SetMeshParticleEmitterMeshHook(nullptr);
}
