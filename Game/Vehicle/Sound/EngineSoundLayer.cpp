#include "Game/Vehicle/Sound/EngineSoundLayer.h"

#include <cmath>

#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Sound/CarSoundLevels.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

void EngineSoundLayer::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    autoPlayThrottle = true;
    autoPlayCoast = true;
    fadeIn = true;
    fadeOut = true;
    pitchRange = 0.4f;
    rpmBand = ke::Vector2{0.0f, 3000.0f};
}

void EngineSoundLayer::Start()
{
    Ref<ke::Transform> parent = GetTransform()->get_parent();
    drivetrain = parent ? parent->GetComponent<Drivetrain>() : nullptr;
    settings = GetComponent<EngineSoundSettings>();
}

void EngineSoundLayer::EnsurePlaying()
{
    // A layer may have one of its two sources only.
    if (autoPlayThrottle && throttleSource && !Ref<ke::AudioSource>(throttleSource)->get_isPlaying())
        Ref<ke::AudioSource>(throttleSource)->Play();
    if (autoPlayCoast && coastSource && !Ref<ke::AudioSource>(coastSource)->get_isPlaying())
        Ref<ke::AudioSource>(coastSource)->Play();
}

float EngineSoundLayer::PitchForRpm(float rpm)
{
    const float low = rpmBand.x;
    const float high = rpmBand.y;
    const float p = pitchRange;
    if (rpm <= low)
        return 1.0f - p;
    if (rpm < high)
        return p * 2.0f / (high - low) * (rpm - low) + 1.0f - p;
    if (rpm >= high)
        return 1.0f + p;
    // Not a number: the pitch follows it.
    return rpm;
}

float EngineSoundLayer::BandGain(float rpm)
{
    const float low = rpmBand.x;
    const float high = rpmBand.y;
    const float k = 2.0f / (high - low) * (rpm - low);
    float gain = 1.0f;
    if (k < 1.0f)
    {
        if (fadeIn)
            gain = k;
    }
    else if (fadeOut)
        gain = 2.0f - k;
    if (fadeIn && rpm <= low)
        gain = 0.0f;
    if (fadeOut && rpm >= high)
        gain = 0.0f;
    return gain;
}

void EngineSoundLayer::Update()
{
    // 1.
    if (!drivetrain || (!throttleSource && !coastSource))
        return;
    // 2.
    if (settings)
        pitchRange = Ref<EngineSoundSettings>(settings)->pitchRange;
    // 3.
    EnsurePlaying();
    // 4.
    Ref<Drivetrain> d = drivetrain;
    const float limited = d->rpm < d->maxRpm ? d->rpm : d->maxRpm;
    const float r = std::fabs(limited);
    // 5.
    const float pitch = PitchForRpm(r) + pitchOffset + pitchTrim;
    // 6.
    const float c = d->throttleCutCopyA;
    const float g = cutOnly ? c : BandGain(r) - (1.0f - c);
    // 7.
    const float v = g * CarSoundVolume(CarSoundKind::kEngine);
    // 8.
    const float throttle = Ref<Pedals>(d->pedals)->GetThrottle();
    if (throttleSource)
    {
        Ref<ke::AudioSource> source = throttleSource;
        source->set_volume(v * throttle);
        source->set_pitch(pitch);
    }
    if (coastSource)
    {
        Ref<ke::AudioSource> source = coastSource;
        source->set_volume(v - throttle);
        source->set_pitch(pitch);
    }
}

namespace
{
void EngineSoundSettings_ctor(EngineSoundSettings* self, const Method*)
{
    Ref<EngineSoundSettings> settings(self);
    ke::ScriptBehaviour::Construct(settings.Get());
    settings->pitchRange = 0.4f;
}
void EngineSoundLayer_ctor(EngineSoundLayer* self, const Method*)
{
    Ref<EngineSoundLayer>(self)->Construct();
}
void EngineSoundLayer_Start(EngineSoundLayer* self, const Method*)
{
    Ref<EngineSoundLayer>(self)->Start();
}
void EngineSoundLayer_Update(EngineSoundLayer* self, const Method*)
{
    Ref<EngineSoundLayer>(self)->Update();
}
void EngineSoundLayer_EnsurePlaying(EngineSoundLayer* self, const Method*)
{
    Ref<EngineSoundLayer>(self)->EnsurePlaying();
}
float EngineSoundLayer_PitchForRpm(EngineSoundLayer* self, float rpm, const Method*)
{
    return Ref<EngineSoundLayer>(self)->PitchForRpm(rpm);
}
float EngineSoundLayer_BandGain(EngineSoundLayer* self, float rpm, const Method*)
{
    return Ref<EngineSoundLayer>(self)->BandGain(rpm);
}
} // namespace

VANTOR_CLASS_BEGIN(EngineSoundSettings, "", "EngineSoundSettings", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(pitchRange, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &EngineSoundSettings_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EngineSoundLayer, "", "EngineSoundLayer", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(throttleSource, vantor::kFieldPublic)
VANTOR_FIELD(coastSource, vantor::kFieldPublic)
VANTOR_FIELD(autoPlayThrottle, vantor::kFieldPublic)
VANTOR_FIELD(autoPlayCoast, vantor::kFieldPublic)
VANTOR_FIELD(cutOnly, vantor::kFieldPublic)
VANTOR_FIELD(fadeIn, vantor::kFieldPublic)
VANTOR_FIELD(fadeOut, vantor::kFieldPublic)
VANTOR_FIELD(pitchRange, vantor::kFieldPublic)
VANTOR_FIELD(pitchOffset, vantor::kFieldPublic)
VANTOR_FIELD(rpmBand, vantor::kFieldPublic)
VANTOR_FIELD(pitchTrim, vantor::kFieldPublic)
VANTOR_FIELD(drivetrain, vantor::kFieldPrivate)
VANTOR_FIELD(settings, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &EngineSoundLayer_ctor)
VANTOR_METHOD("Start", &EngineSoundLayer_Start)
VANTOR_METHOD("Update", &EngineSoundLayer_Update)
VANTOR_METHOD("EnsurePlaying", &EngineSoundLayer_EnsurePlaying)
VANTOR_METHOD("PitchForRpm", &EngineSoundLayer_PitchForRpm)
VANTOR_METHOD("BandGain", &EngineSoundLayer_BandGain)
VANTOR_CLASS_END()
} // namespace game
