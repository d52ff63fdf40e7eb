// The callbacks of KavraEngine.Animation, KavraEngine.AnimationState and KavraEngine.AnimationClip. An
// Animation or AnimationClip argument without a live engine object raises System.NullReferenceException
// with an empty message; a state wrapper whose state is gone (or never was) raises it with "GetRef".

#include <cstdint>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// The reference is meant for the running callback only; each callback resolves its wrapper again.
Animation& AnimationOf(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<Animation>(self);
}

// States have their own lookup, which reports a missing state as null. The raise does not return,
// so callers can use the reference without a test.
AnimationState& StateOf(ScriptingObjectPtr self)
{
    AnimationState* state = StateFromWrapper(self);
    if (state == nullptr)
        RaiseNullReferenceException("GetRef");
    return *state;
}
} // namespace

// Animation
// ---------------------------------------------------------------------------------------------------------

void Animation_INTERNAL_CALL_Sample(ScriptingObjectPtr self)
{
    AnimationOf(self).Sample();
}

ScriptingBool Animation_get_isPlaying(ScriptingObjectPtr self)
{
    return ToScriptingBool(AnimationOf(self).IsPlaying());
}

ScriptingBool Animation_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Resolving the object in its own statement makes a dead one raise before the name argument is
    // converted.
    Animation& animation = AnimationOf(self);
    // The temporary ScriptStringArg lives until the end of the full expression, so the text from
    // CStr lasts through the native call but not beyond it.
    return ToScriptingBool(animation.IsPlaying(ScriptStringArg(name).CStr()));
}

// Always true: an unknown name is logged, not raised.
ScriptingBool Animation_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t mode)
{
    Animation& animation = AnimationOf(self);
    return ToScriptingBool(animation.Play(ScriptStringArg(name).CStr(), PlayMode(mode)));
}

void Animation_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength, int32_t mode)
{
    Animation& animation = AnimationOf(self);
    // The script's integer is cast straight to PlayMode, so the managed enum's values have to
    // agree with the native ones.
    animation.CrossFade(ScriptStringArg(name).CStr(), fadeLength, PlayMode(mode));
}

ScriptingBool Animation_PlayDefaultAnimation(ScriptingObjectPtr self, int32_t mode)
{
    return ToScriptingBool(AnimationOf(self).PlayDefaultAnimation(PlayMode(mode)));
}

// The state's wrapper, null when there is no state of that name.
ScriptingObjectPtr Animation_GetState(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animation& animation = AnimationOf(self);
    return GetOrCreateStateWrapper(animation.GetState(ScriptStringArg(name).CStr()));
}

ScriptingObjectPtr Animation_GetStateAtIndex(ScriptingObjectPtr self, int32_t index)
{
    Animation& animation = AnimationOf(self);
    // With 3 states the indices 0 to 2 pass, while -1 and 3 raise; with no states every index
    // raises. An index out of range is thus an error, whereas GetState answers an unknown name
    // with null.
    if (index < 0 || index >= animation.GetStateCount())
        RaiseKavraException("Animation State out of bounds!");
    return GetOrCreateStateWrapper(animation.GetStateAtIndex(index));
}

int32_t Animation_GetStateCount(ScriptingObjectPtr self)
{
    return AnimationOf(self).GetStateCount();
}

// AnimationState
// ---------------------------------------------------------------------------------------------------------

float AnimationState_get_time(ScriptingObjectPtr self)
{
    return float(StateOf(self).GetTime());
}

void AnimationState_set_time(ScriptingObjectPtr self, float time)
{
    StateOf(self).SetTime(time);
}

// A fraction of the clip range's end.
void AnimationState_set_normalizedTime(ScriptingObjectPtr self, float fraction)
{
    AnimationState& state = StateOf(self);
    // The start of the range is not added and the fraction is not clamped here: for a range from 1
    // to 3, a fraction of 0.5 sets the time to 1.5, and 2 sets it to 6.
    state.SetTime(fraction * state.GetRange().end);
}

float AnimationState_get_speed(ScriptingObjectPtr self)
{
    return StateOf(self).GetSpeed();
}

void AnimationState_set_speed(ScriptingObjectPtr self, float speed)
{
    StateOf(self).SetSpeed(speed);
}

float AnimationState_get_length(ScriptingObjectPtr self)
{
    return StateOf(self).GetLength();
}

void AnimationState_set_layer(ScriptingObjectPtr self, int32_t layer)
{
    StateOf(self).SetLayer(layer);
}

ScriptingObjectPtr AnimationState_get_clip(ScriptingObjectPtr self)
{
    // A clip is an engine object and gets its wrapper through the general lookup, unlike a state,
    // which goes through GetOrCreateStateWrapper.
    return ScriptingWrapperForObject(StateOf(self).GetClip());
}

ScriptingStringPtr AnimationState_get_name(ScriptingObjectPtr self)
{
    // The name crosses as a C string, so it would end at an embedded null character.
    return ScriptingStringNew(StateOf(self).GetName().c_str());
}

// AnimationClip
// ---------------------------------------------------------------------------------------------------------

float AnimationClip_get_length(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<AnimationClip>(self)->GetLength();
}

// The list is expanded with this file's meaning of KAVRA_BINDING. It comes after the callbacks so
// that its entries can refer to them, and the macro is undefined afterwards so that another list
// can be given a different meaning.
#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/AnimationBindings.def"
#undef KAVRA_BINDING
