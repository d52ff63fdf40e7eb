#include "Managed/KavraEngine/Animation/AnimationState.h"

#include "Managed/KavraEngine/Animation/Animation.h"
#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
float AnimationState::get_time()
{
    return icall::Get_AnimationState_get_time()(this);
}

void AnimationState::set_time(float value)
{
    icall::Get_AnimationState_set_time()(this, value);
}

void AnimationState::set_normalizedTime(float value)
{
    icall::Get_AnimationState_set_normalizedTime()(this, value);
}

float AnimationState::get_speed()
{
    return icall::Get_AnimationState_get_speed()(this);
}

void AnimationState::set_speed(float value)
{
    icall::Get_AnimationState_set_speed()(this, value);
}

float AnimationState::get_length()
{
    return icall::Get_AnimationState_get_length()(this);
}

void AnimationState::set_layer(int32_t value)
{
    icall::Get_AnimationState_set_layer()(this, value);
}

AnimationClip* AnimationState::get_clip()
{
    return static_cast<AnimationClip*>(icall::Get_AnimationState_get_clip()(this));
}

vantor::ManagedString* AnimationState::get_name()
{
    return icall::Get_AnimationState_get_name()(this);
}

namespace
{
float AnimationState_get_time_thunk(AnimationState* self, const vantor::Method*)
{
    return vantor::Ref<AnimationState>(self)->get_time();
}
void AnimationState_set_time_thunk(AnimationState* self, float value, const vantor::Method*)
{
    vantor::Ref<AnimationState>(self)->set_time(value);
}
void AnimationState_set_normalizedTime_thunk(AnimationState* self, float value, const vantor::Method*)
{
    vantor::Ref<AnimationState>(self)->set_normalizedTime(value);
}
float AnimationState_get_speed_thunk(AnimationState* self, const vantor::Method*)
{
    return vantor::Ref<AnimationState>(self)->get_speed();
}
void AnimationState_set_speed_thunk(AnimationState* self, float value, const vantor::Method*)
{
    vantor::Ref<AnimationState>(self)->set_speed(value);
}
float AnimationState_get_length_thunk(AnimationState* self, const vantor::Method*)
{
    return vantor::Ref<AnimationState>(self)->get_length();
}
void AnimationState_set_layer_thunk(AnimationState* self, int32_t value, const vantor::Method*)
{
    vantor::Ref<AnimationState>(self)->set_layer(value);
}
vantor::Ref<AnimationClip> AnimationState_get_clip_thunk(AnimationState* self, const vantor::Method*)
{
    return vantor::Ref<AnimationState>(self)->get_clip();
}
vantor::Ref<vantor::ManagedString> AnimationState_get_name_thunk(AnimationState* self, const vantor::Method*)
{
    return vantor::Ref<AnimationState>(self)->get_name();
}
} // namespace

VANTOR_CLASS_BEGIN(AnimationState, "KavraEngine", "AnimationState", TrackedNativeReference,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD("get_time", &AnimationState_get_time_thunk)
VANTOR_METHOD("set_time", &AnimationState_set_time_thunk)
VANTOR_METHOD("set_normalizedTime", &AnimationState_set_normalizedTime_thunk)
VANTOR_METHOD("get_speed", &AnimationState_get_speed_thunk)
VANTOR_METHOD("set_speed", &AnimationState_set_speed_thunk)
VANTOR_METHOD("get_length", &AnimationState_get_length_thunk)
VANTOR_METHOD("set_layer", &AnimationState_set_layer_thunk)
VANTOR_METHOD("get_clip", &AnimationState_get_clip_thunk)
VANTOR_METHOD("get_name", &AnimationState_get_name_thunk)
VANTOR_CLASS_END()
} // namespace kavraengine
