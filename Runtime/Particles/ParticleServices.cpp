#include "Runtime/Particles/ParticleServices.h"

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace
{
class ParticleServices final : public IParticleServices
{
public:
    void BeginUpdateAll() override { ParticleSystem::UpdateAll(); }
    void EndUpdateAll() override { ParticleSystem::FinishAll(); }
    // The legacy emitters' update loop is not part of this library yet.
    void UpdateAllLegacyParticleSystems() override {}
};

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
}

void UninstallParticleServices()
{
    ParticleSystem::SyncJobs();
    if (GetParticleServices() == &Services())
        SetParticleServices(nullptr);
    SetRendererSceneParticleSync(nullptr);
}
