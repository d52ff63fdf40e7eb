#include "Runtime/Particles/RegisterParticleClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Particles/Legacy/LegacyEmitters.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"

void RegisterParticleClasses()
{
    // The active list from the class's initialise callback to its clean-up callback.
    RegisterClassCallbacks(ParticleSystem::kClassID, &ParticleSystem::RegisterClass, &ParticleSystem::InitializeClass,
                           nullptr, &ParticleSystem::CleanupClass);
    // Its renderer: the mesh-deletion message and the batch routine of renderer type 8.
    RegisterClassCallbacks(ParticleSystemRenderer::kClassID, &ParticleSystemRenderer::RegisterClass,
                           &ParticleSystemRenderer::InitializeClass, nullptr,
                           &ParticleSystemRenderer::CleanupClass);
    // The legacy emitters: the abstract base first; each class reseeds its generator after level loads.
    RegisterClassCallbacks(ParticleEmitter::kClassID, &ParticleEmitter::RegisterClass, &ParticleEmitter::InitializeClass,
                           nullptr, &ParticleEmitter::CleanupClass);
    RegisterClassCallbacks(EllipsoidParticleEmitter::kClassID, &EllipsoidParticleEmitter::RegisterClass,
                           &EllipsoidParticleEmitter::InitializeClass, nullptr, &EllipsoidParticleEmitter::CleanupClass);
    RegisterClassCallbacks(MeshParticleEmitter::kClassID, &MeshParticleEmitter::RegisterClass,
                           &MeshParticleEmitter::InitializeClass, nullptr, &MeshParticleEmitter::CleanupClass);
    // The other legacy components: the animator reseeds its generator after level loads.
    RegisterClassCallbacks(ParticleAnimator::kClassID, &ParticleAnimator::RegisterClass,
                           &ParticleAnimator::InitializeClass, nullptr, &ParticleAnimator::CleanupClass);
    RegisterClassCallbacks(WorldParticleCollider::kClassID, &WorldParticleCollider::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(ParticleRenderer::kClassID, &ParticleRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
