#include "Runtime/Particles/RegisterParticleClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Particles/ParticleSystem.h"

void RegisterParticleClasses()
{
    // The active list from the class's initialise callback to its clean-up callback.
    RegisterClassCallbacks(ParticleSystem::kClassID, &ParticleSystem::RegisterClass, &ParticleSystem::InitializeClass,
                           nullptr, &ParticleSystem::CleanupClass);
}
