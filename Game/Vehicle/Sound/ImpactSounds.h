#pragma once

// The car's collision sounds, played by the car controller: one of two impact sounds, chosen at random,
// and the sound of hitting a loose object.

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct ImpactSounds : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ImpactSounds);

    vantor::Ref<kavraengine::AudioSource> impactSourceA;
    vantor::Ref<kavraengine::AudioSource> impactSourceB;
    vantor::Ref<kavraengine::AudioSource> objectHitSource;

    // A when the engine's uniform random value is below 0.5, else B.
    void PlayImpact(float volume);
    void PlayObjectHit(float volume);
};
} // namespace game
