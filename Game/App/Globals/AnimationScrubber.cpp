/*
 * Drives an animation state from the car's steering angle, so the clip serves as a range of poses
 * and does not run by itself. Start caches the steering and the animation component, and Update
 * depends on both when it turns the current angle into a clip position through TimeOfAngle. The
 * free functions and class tables after them expose these methods, and the annotation types, to
 * the managed runtime.
 */
#include "Game/App/Globals/AnimationScrubber.h"

#include "Game/Vehicle/CarSteering.h"
#include "Managed/KavraEngine/Animation/Animation.h"
#include "Managed/KavraEngine/Animation/AnimationState.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

float AnimationScrubber::TimeOfAngle(float angle, float maximum)
{
    // Angle 0 lands on 0.5, the middle of the clip. With a maximum of 40, an angle of 22 gives 22
    // / 88 + 0.5 = 0.75. Full lock gives about 0.955 or 0.045, just outside the limits, so the
    // pose stops moving at 99% of the maximum.
    const float time = angle / (maximum * kLockSpan) + 0.5f;
    // The clamp's comparisons let NaN through to the lower bound.
    if (!(time >= kMinimumTime))
        return kMinimumTime;
    // NaN has already returned, so this catches large values and positive infinity, as from a
    // positive angle over a maximum of 0.
    if (time > kMaximumTime)
        return kMaximumTime;
    return time;
}

void AnimationScrubber::Start()
{
    Source = GetComponentInSelfOrParents<CarSteering>();
    AnimationComponent = GetComponent<ke::Animation>();
    Ref<ke::Animation> animation(AnimationComponent);
    Ref<ke::AnimationState> state(animation->get_Item(StateName.Get()));
    // Matches the 0.5 offset in TimeOfAngle, so the part starts in its straight-ahead pose before
    // the first Update.
    state->set_normalizedTime(0.5f);
    state->set_speed(0.0f);
    animation->Play();
}

void AnimationScrubber::Update()
{
    // Returning here also leaves NormalizedTime at its last value.
    if (vantor::StringLength(StateName.Get()) == 0)
        return;
    Ref<CarSteering> source(Source);
    NormalizedTime = TimeOfAngle(source->angle, source->maxSteer);
    // Looked up by name on each call, so a changed StateName takes effect at the next Update.
    Ref<ke::AnimationState> state(Ref<ke::Animation>(AnimationComponent)->get_Item(StateName.Get()));
    state->set_normalizedTime(NormalizedTime);
    // Start stopped only the state named at that time; a state chosen later is stopped here.
    state->set_speed(0.0f);
}

namespace
{
void AnimationScrubber_ctor(AnimationScrubber* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void AnimationScrubber_Start(AnimationScrubber* self, const Method*)
{
    // The temporary Ref lives until the end of the full expression, so it spans the whole call.
    Ref<AnimationScrubber>(self)->Start();
}
void AnimationScrubber_Update(AnimationScrubber* self, const Method*)
{
    Ref<AnimationScrubber>(self)->Update();
}
// One empty body serves the five annotation types without data.
template <class T> void Attribute_ctor(T*, const Method*) {}
void SettingNote_ctor(SettingNoteAttribute* self, vantor::ManagedString* note, const Method*)
{
    Ref<SettingNoteAttribute>(self)->m_Note = note;
}
vantor::ManagedString* SettingNote_GetNote(SettingNoteAttribute* self, const Method*)
{
    return Ref<SettingNoteAttribute>(self)->GetNote();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;
constexpr uint32_t kAttributeFlags = kTypePublic | vantor::kTypeSealed;

VANTOR_CLASS_BEGIN(AnimationScrubber, "", "AnimationScrubber", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(StateName, kFieldPublic)
VANTOR_FIELD(NormalizedTime, kFieldPublic)
VANTOR_FIELD(AnimationComponent, kFieldPublic)
VANTOR_FIELD(Source, kFieldPublic)
VANTOR_METHOD(".ctor", &AnimationScrubber_ctor)
VANTOR_METHOD("Start", &AnimationScrubber_Start)
VANTOR_METHOD("Update", &AnimationScrubber_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ProfileValueAttribute, "", "ProfileValueAttribute", vantor::Attribute, kAttributeFlags)
VANTOR_METHOD(".ctor", &Attribute_ctor<ProfileValueAttribute>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(FixedSettingAttribute, "", "FixedSettingAttribute", vantor::Attribute, kAttributeFlags)
VANTOR_METHOD(".ctor", &Attribute_ctor<FixedSettingAttribute>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(DebugOnlyAttribute, "", "DebugOnlyAttribute", vantor::Attribute, kAttributeFlags)
VANTOR_METHOD(".ctor", &Attribute_ctor<DebugOnlyAttribute>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SceneDataAttribute, "", "SceneDataAttribute", vantor::Attribute, kAttributeFlags)
VANTOR_METHOD(".ctor", &Attribute_ctor<SceneDataAttribute>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ServerDataAttribute, "", "ServerDataAttribute", vantor::Attribute, kAttributeFlags)
VANTOR_METHOD(".ctor", &Attribute_ctor<ServerDataAttribute>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SettingNoteAttribute, "", "SettingNoteAttribute", vantor::Attribute, kAttributeFlags)
VANTOR_FIELD(m_Note, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SettingNote_ctor)
VANTOR_METHOD("GetNote", &SettingNote_GetNote)
VANTOR_CLASS_END()
} // namespace game
