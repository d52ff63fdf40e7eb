#pragma once

// One rpm band of the car's engine sound on a child of the car body: a throttle source and a coast
// source, both looping, whose pitch follows the engine speed across the band and whose gain fades in over
// the band's lower half and out over its upper half, so that layers with overlapping bands crossfade
// between recordings. The throttle source is heard as the throttle opens, the coast source as it closes;
// right after a rev-limiter cut the gain drops by one. EngineSoundSettings on the same object overrides
// the pitch range.

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector2.h"

namespace game
{
struct Drivetrain;

struct EngineSoundSettings : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(EngineSoundSettings);
    float pitchRange;
};

struct EngineSoundLayer : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(EngineSoundLayer);

    vantor::Ref<kavraengine::AudioSource> throttleSource;
    vantor::Ref<kavraengine::AudioSource> coastSource;
    bool autoPlayThrottle;
    bool autoPlayCoast;
    bool cutOnly;
    bool fadeIn;
    bool fadeOut;
    float pitchRange;
    float pitchOffset;
    kavraengine::Vector2 rpmBand; // x low, y high
    float pitchTrim;
    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<EngineSoundSettings> settings;

    void Construct();
    void Start();
    void Update();
    void EnsurePlaying();
    // 1 - range at or below the band's low end, 1 + range at or above its high end, linear between.
    float PitchForRpm(float rpm);
    // 0 -> 1 over the lower half of the band (with fadeIn), 1 -> 0 over the upper half (with fadeOut),
    // 0 at and beyond the faded ends.
    float BandGain(float rpm);
};
} // namespace game
