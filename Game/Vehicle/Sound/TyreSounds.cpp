#include "Game/Vehicle/Sound/TyreSounds.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Sound/CarSoundLevels.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr int32_t kSquealSurface = 0;
constexpr int32_t kRollSurface = 1;
constexpr int32_t kSlideSurface = 2;

// A value that is not a number counts as above the limit, as the class library's Min has it.
float MinOf(float value, float limit)
{
    return value < limit ? value : limit;
}

float BodySpeed(BodyDynamics* motion)
{
    return Ref<BodyDynamics>(motion)->speed;
}

bool AnyForcesEnabled(const Ref<CarWheel>* wheels)
{
    for (int32_t i = 0; i < 4; ++i)
        if (Ref<CarWheel>(wheels[i])->forcesEnabled)
            return true;
    return false;
}

void StartSilent(ke::AudioSource* source)
{
    Ref<ke::AudioSource> s(source);
    s->set_volume(0.0f);
    s->Play();
}
} // namespace

CarWheelSet FindCarWheels(ke::Component* onBody)
{
    CarWheelSet set;
    Ref<ke::Transform> body = Ref<ke::Component>(onBody)->GetTransform()->get_parent();
    Ref<ke::Transform> root = body->get_parent();
    const int32_t count = root->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child = root->GetChild(i);
        Ref<vantor::ManagedString> name = child->get_name();
        if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameFL))
            set.fl = child->GetComponent<CarWheel>();
        else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameFR))
            set.fr = child->GetComponent<CarWheel>();
        else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameRL))
            set.rl = child->GetComponent<CarWheel>();
        else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameRR))
            set.rr = child->GetComponent<CarWheel>();
    }
    return set;
}

void TyreNoise::Start()
{
    bodyMotion = GetTransform()->get_parent()->GetComponent<BodyDynamics>();
    const CarWheelSet wheels = FindCarWheels(this);
    wheelFL = wheels.fl;
    wheelFR = wheels.fr;
    wheelRL = wheels.rl;
    wheelRR = wheels.rr;
    StartSilent(source.Get());
}

void SlideNoise::Update()
{
    // 1.
    Ref<ke::AudioSource> s = source;
    s->set_volume(0.0f);
    // 2.
    const Ref<CarWheel> wheels[4] = {wheelFL, wheelFR, wheelRL, wheelRR};
    if (!AnyForcesEnabled(wheels))
        return;
    // 3.
    float lat = 0.0f;
    float lon = 0.0f;
    for (const Ref<CarWheel>& wheel : wheels)
    {
        if (wheel->surfaceKind != kSlideSurface)
            continue;
        lat += std::fabs(wheel->slipAngle);
        lon += std::fabs(wheel->longSlip * 0.5f);
    }
    lat *= 0.6f;
    if (lat < 0.0f)
        lat = 0.0f;
    if (lon < 0.5f)
        lon = 0.0f;
    // 4.
    const float speed = BodySpeed(bodyMotion.Get());
    const float level = speed < 0.1f ? 0.0f : MinOf(lat, 1.0f) + MinOf(lon, 1.0f);
    // 5.
    s->set_volume(level * CarSoundVolume(CarSoundKind::kSlide));
}

void RollNoise::Update()
{
    // 1.
    Ref<ke::AudioSource> s = source;
    s->set_volume(0.0f);
    const Ref<CarWheel> wheels[4] = {wheelFL, wheelFR, wheelRL, wheelRR};
    if (!AnyForcesEnabled(wheels))
        return;
    // 2.
    float speed = BodySpeed(bodyMotion.Get());
    bool onKerb = false;
    for (const Ref<CarWheel>& wheel : wheels)
        onKerb = onKerb || wheel->surfaceKind == kRollSurface;
    if (!onKerb)
        speed = 0.0f;
    // 3.
    const float level = speed < 0.1f ? 0.0f : MinOf(speed, 1.0f);
    s->set_volume(level * CarSoundVolume(CarSoundKind::kRolling));
    s->set_pitch(speed * 0.025f);
}

void TyreSqueal::Start()
{
    car = GetComponentInSelfOrParents<CarController>();
    const CarWheelSet wheels = FindCarWheels(this);
    wheelFL = wheels.fl;
    wheelFR = wheels.fr;
    wheelRL = wheels.rl;
    wheelRR = wheels.rr;
    StartSilent(source.Get());
    lateralScale = 0.02f;
    Ref<CarWheel> front = wheelFL;
    // A wheel takes its tyre model when it starts, which may come after this start (the squeal of a car
    // built whole starts before its wheels): the model on the wheel's object is the one it takes.
    Ref<TyreModel> tyre = front->tyre;
    if (!tyre)
        tyre = front->GetComponent<TyreModel>();
    slipThreshold = tyre->GetLateralPeakAngle() * 0.5f;
}

void TyreSqueal::Update()
{
    Ref<ke::AudioSource> s = source;
    // 1. A replay plays the last level.
    if (Ref<CarController>(car)->frozen)
    {
        s->set_volume(squealLevel * CarSoundVolume(CarSoundKind::kSqueal));
        return;
    }
    // 2.
    s->set_volume(0.0f);
    if (!Ref<CarWheel>(wheelFL)->forcesEnabled)
        return;
    // 3.
    const Ref<CarWheel> wheels[4] = {wheelFL, wheelFR, wheelRL, wheelRR};
    float excessSum = 0.0f;
    float lon = 0.0f;
    float rearRightExcess = 0.0f;
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<CarWheel> wheel = wheels[i];
        if (wheel->surfaceKind != kSquealSurface)
            continue;
        const float over = std::fabs(wheel->slipAngle) - slipThreshold;
        const float excess = over > 0.0f ? over : 0.0f;
        excessSum += excess;
        // A locked wheel counts whole.
        lon += wheel->longSlip == -1.0f ? 1.0f : std::fabs(wheel->longSlip);
        if (i == 3)
            rearRightExcess = excess;
    }
    // 4.
    float lat = lateralScale * excessSum;
    if (lat < 0.0f)
        lat = 0.0f;
    if (lon < 0.5f)
        lon = 0.0f;
    // 5.
    squealLevel = MinOf(lon, 1.0f) + MinOf(lat, 1.0f);
    s->set_volume(squealLevel * CarSoundVolume(CarSoundKind::kSqueal));
    // 6.
    s->set_pitch(0.9f + 0.1f * rearRightExcess / 90.0f);
}

namespace
{
template <class T> void TyreSound_ctor(T* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<T>(self).Get());
}
template <class T> void TyreSound_Start(T* self, const Method*)
{
    Ref<T>(self)->Start();
}
template <class T> void TyreSound_Update(T* self, const Method*)
{
    Ref<T>(self)->Update();
}
} // namespace

VANTOR_CLASS_BEGIN(TyreNoise, "", "TyreNoise", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(source, vantor::kFieldPublic)
VANTOR_FIELD(bodyMotion, vantor::kFieldPrivate)
VANTOR_FIELD(wheelFL, vantor::kFieldPrivate)
VANTOR_FIELD(wheelFR, vantor::kFieldPrivate)
VANTOR_FIELD(wheelRL, vantor::kFieldPrivate)
VANTOR_FIELD(wheelRR, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TyreSound_ctor<TyreNoise>)
VANTOR_METHOD("Start", &TyreSound_Start<TyreNoise>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SlideNoise, "", "SlideNoise", TyreNoise, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &TyreSound_ctor<SlideNoise>)
VANTOR_METHOD("Start", &TyreSound_Start<SlideNoise>)
VANTOR_METHOD("Update", &TyreSound_Update<SlideNoise>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RollNoise, "", "RollNoise", TyreNoise, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &TyreSound_ctor<RollNoise>)
VANTOR_METHOD("Start", &TyreSound_Start<RollNoise>)
VANTOR_METHOD("Update", &TyreSound_Update<RollNoise>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TyreSqueal, "", "TyreSqueal", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(source, vantor::kFieldPublic)
VANTOR_FIELD(squealLevel, vantor::kFieldPrivate)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_FIELD(lateralScale, vantor::kFieldPrivate)
VANTOR_FIELD(slipThreshold, vantor::kFieldPrivate)
VANTOR_FIELD(wheelFL, vantor::kFieldPrivate)
VANTOR_FIELD(wheelFR, vantor::kFieldPrivate)
VANTOR_FIELD(wheelRL, vantor::kFieldPrivate)
VANTOR_FIELD(wheelRR, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TyreSound_ctor<TyreSqueal>)
VANTOR_METHOD("Start", &TyreSound_Start<TyreSqueal>)
VANTOR_METHOD("Update", &TyreSound_Update<TyreSqueal>)
VANTOR_CLASS_END()
} // namespace game
