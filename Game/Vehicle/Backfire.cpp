/*
 * Turns the throttle pedal into a build-up value and lets that value set the loudness of a sound
 * on release. Start must run first: it finds the sound set, hooks the pedals' release callback and
 * reads the level from the garage car. Update then feeds the throttle into the build-up each
 * frame, and the callback reads whatever has been reached. The functions that take a Method
 * argument are the entries which the class tables at the end register with the runtime.
 */
#include "Game/Vehicle/Backfire.h"

#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Sound/CarSoundLevels.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// Which of the garage car's set-up values Start reads as the level.
constexpr int32_t kBackfireLevelIndex = 4;

float Clamp01(float value)
{
    // A value that is not a number counts as 0.
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

void Backfire_OnThrottleRelease(Backfire* self, const Method*)
{
    Ref<Backfire>(self)->OnThrottleRelease();
}
} // namespace

void BackfireSoundSet::PlaySource(ke::AudioSource* source, float volume)
{
    Ref<ke::AudioSource> played(source);
    played->set_volume(volume);
    played->Play();
    // Stored last, so a null source, which throws above, leaves the former current source in place
    // for StopCurrent.
    current = played;
}

void BackfireSoundSet::StopCurrent()
{
    if (current)
        Ref<ke::AudioSource>(current)->Stop();
}

void Backfire::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    riseRate = 15.0f;
    fallRate = 10.0f;
    smoothing = 20.0f;
    releaseFactor = 1.0f;
}

void Backfire::Start()
{
    // Looked up before the callback is stored below, because OnThrottleRelease uses the sound set
    // without a null check.
    soundSet = GetComponentInSelfOrChildren<BackfireSoundSet>();
    car = GetComponentInSelfOrParents<CarController>();
    Ref<Drivetrain> d = drivetrain;
    Ref<Pedals> pedals = d->pedals;
    pedals->throttleReleased =
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Backfire_OnThrottleRelease>());
    Ref<CarController> c = car;
    level = GarageSetupValue(c->garageCar.Get(), kBackfireLevelIndex);
    // The level is read once, so a set-up changed later has no effect until Start runs again. A
    // level outside 0..4 gets factor 1 but plays nothing on release.
    switch (level)
    {
    case 0:
        releaseFactor = 0.0f;
        break;
    case 1:
        releaseFactor = 1.0f;
        break;
    case 2:
        releaseFactor = 1.5f;
        break;
    case 3:
        releaseFactor = 2.0f;
        break;
    case 4:
        releaseFactor = 2.5f;
        break;
    default:
        releaseFactor = 1.0f;
        break;
    }
}

void Backfire::Update()
{
    Ref<Drivetrain> d = drivetrain;
    Accumulate(Ref<Pedals>(d->pedals)->GetThrottle());
}

float Backfire::Accumulate(float throttle)
{
    const float x = Clamp01(throttle);
    const float dt = ke::Time::get_deltaTime();
    // Rise and fall act together and balance at throttle 0.4 (0.4 * 15 = 0.6 * 10): above it the
    // value climbs to 1, below it sinks to 0. Full throttle fills it in 1/15 s, a released pedal
    // empties it in 1/10 s. With dt 0.02 and full throttle one frame adds 0.3.
    buildUp = Clamp01(buildUp + x * riseRate * dt - (1.0f - x) * fallRate * dt);
    // Closes a share dt * 20 of the gap per frame, so at dt 0.02 it moves 40 percent of the way to
    // the build-up.
    smoothed += (buildUp - smoothed) * dt * smoothing;
    return smoothed;
}

void Backfire::OnThrottleRelease()
{
    Ref<BackfireSoundSet> set = soundSet;
    set->StopCurrent();
    // Uses the raw build-up, not the smoothed value. The cube keeps short stabs quiet: 0.5 gives
    // 0.125 of the sound level, 0.9 gives about 0.73.
    const float e = buildUp;
    const float v = e * e * e * CarSoundVolume(CarSoundKind::kBlowOffAndBackfire);
    switch (level)
    {
    // Levels 1 and 2 share one sound and differ in loudness, by factors 1.0 and 1.5.
    case 1:
    case 2:
        set->PlaySource(set->first.Get(), releaseFactor * v);
        break;
    case 3:
        set->PlaySource(set->second.Get(), v);
        break;
    case 4:
        set->PlaySource(set->third.Get(), v);
        break;
    default:
        break;
    }
}

namespace
{
void BackfireSoundSet_ctor(BackfireSoundSet* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<BackfireSoundSet>(self).Get());
}
void Backfire_ctor(Backfire* self, const Method*)
{
    Ref<Backfire>(self)->Construct();
}
void Backfire_Start(Backfire* self, const Method*)
{
    Ref<Backfire>(self)->Start();
}
void Backfire_Update(Backfire* self, const Method*)
{
    Ref<Backfire>(self)->Update();
}
float Backfire_Accumulate(Backfire* self, float throttle, const Method*)
{
    return Ref<Backfire>(self)->Accumulate(throttle);
}
float Backfire_GetSmoothed(Backfire* self, const Method*)
{
    return Ref<Backfire>(self)->GetSmoothed();
}
} // namespace

VANTOR_CLASS_BEGIN(BackfireSoundSet, "", "BackfireSoundSet", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(first, vantor::kFieldPublic)
VANTOR_FIELD(second, vantor::kFieldPublic)
VANTOR_FIELD(third, vantor::kFieldPublic)
VANTOR_FIELD(current, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &BackfireSoundSet_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Backfire, "", "Backfire", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(drivetrain, vantor::kFieldPublic)
VANTOR_FIELD(soundSet, vantor::kFieldPrivate)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_FIELD(smoothed, vantor::kFieldPrivate)
VANTOR_FIELD(buildUp, vantor::kFieldPrivate)
VANTOR_FIELD(riseRate, vantor::kFieldPrivate)
VANTOR_FIELD(fallRate, vantor::kFieldPrivate)
VANTOR_FIELD(smoothing, vantor::kFieldPrivate)
VANTOR_FIELD(releaseFactor, vantor::kFieldPrivate)
VANTOR_FIELD(level, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Backfire_ctor)
VANTOR_METHOD("Start", &Backfire_Start)
VANTOR_METHOD("Update", &Backfire_Update)
VANTOR_METHOD("Accumulate", &Backfire_Accumulate)
VANTOR_METHOD("GetSmoothed", &Backfire_GetSmoothed)
VANTOR_METHOD("OnThrottleRelease", &Backfire_OnThrottleRelease)
VANTOR_CLASS_END()
} // namespace game
