// The callbacks of KavraEngine.AnimationCurve: the managed curve holds its native AnimationCurve in its
// first field, made by Init and freed by Cleanup (the finaliser's call). Keys cross as the native Keyframe
// (time, value, in tangent, out tangent: 16 bytes, the managed KavraEngine.Keyframe's layout).
//
// A null curve, or one without its native curve (never made, or freed), raises
// System.NullReferenceException "GetRef" before any effect.
//
// The callbacks of KavraEngine.AnimationEvent: the managed event holds its native record in its first
// field and, in the second, whether it made the record itself ("Create") or borrows a clip's record for
// one delivery, after which the delivery clears the pointer. Without a record every accessor raises
// System.NullReferenceException "Animation Event is out of scope".

#include <cstdint>
#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// The native curve lives under the label the managed class's own constructor uses, so that a curve made
// either way is freed by either.
constexpr MemoryLabel kCurveLabel = kMemScriptingNativeRuntime;

// The managed curve's first field.
AnimationCurve*& NativeCurveSlot(ScriptingObjectPtr self)
{
    return *reinterpret_cast<AnimationCurve**>(reinterpret_cast<char*>(self) +
                                               sizeof(vantor::ManagedObjectHeader));
}

[[noreturn]] void RaiseNoCurve()
{
    RaiseNullReferenceException("GetRef");
}

AnimationCurve& CurveOf(ScriptingObjectPtr self)
{
    AnimationCurve* curve = self != nullptr ? NativeCurveSlot(self) : nullptr;
    if (curve == nullptr)
        RaiseNoCurve();
    return *curve;
}
} // namespace

// A new curve (no keys, both sides clamped) with a copy of the keys sorted by time; a null array gives no
// keys. A curve the object held already is freed first.
void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    if (self == nullptr)
        RaiseNoCurve();
    AnimationCurve* curve = KAVRA_NEW(AnimationCurve, kCurveLabel)();
    if (keys != nullptr)
    {
        const uint32_t count = ScriptingArrayGetLength(keys);
        if (count != 0)
            curve->SetKeys(
                static_cast<const Keyframe*>(ScriptingArrayElementAddress(keys, 0, sizeof(Keyframe))), count);
    }
    AnimationCurve*& slot = NativeCurveSlot(self);
    AnimationCurve* previous = slot;
    slot = curve;
    if (previous != nullptr)
        KAVRA_DELETE(previous, kCurveLabel);
}

// Frees the native curve and clears the field: a second call does nothing, later calls raise "GetRef".
void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNoCurve();
    AnimationCurve*& slot = NativeCurveSlot(self);
    AnimationCurve* curve = slot;
    slot = nullptr;
    if (curve != nullptr)
        KAVRA_DELETE(curve, kCurveLabel);
}

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    return CurveOf(self).Evaluate(time);
}

// The key's index, or -1 (nothing inserted) when a key has its time already or its time is NaN.
int32_t AnimationCurve_INTERNAL_CALL_AddKey_Internal(ScriptingObjectPtr self, Keyframe* key)
{
    AnimationCurve& curve = CurveOf(self);
    if (key == nullptr)
        RaiseNoCurve();
    return curve.AddKey(*key);
}

// A negative index raises System.IndexOutOfRangeException "SmoothTangents" before the curve is looked at;
// an index past the last key raises it after.
void AnimationCurve_SmoothTangents(ScriptingObjectPtr self, int32_t index, float weight)
{
    if (index < 0)
        RaiseIndexOutOfRangeException("SmoothTangents");
    AnimationCurve& curve = CurveOf(self);
    if (index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("SmoothTangents");
    curve.SmoothTangents(index, weight);
}

// Events
// ---------------------------------------------------------------------------------------------------------

namespace
{
struct ManagedEventFields
{
    AnimationEvent* record;
    int32_t ownsRecord;
};

ManagedEventFields& EventFieldsOf(ScriptingObjectPtr self)
{
    return *reinterpret_cast<ManagedEventFields*>(reinterpret_cast<char*>(self) +
                                                  sizeof(vantor::ManagedObjectHeader));
}

AnimationEvent& EventOf(ScriptingObjectPtr self)
{
    AnimationEvent* event = self != nullptr ? EventFieldsOf(self).record : nullptr;
    if (event == nullptr)
        RaiseNullReferenceException("Animation Event is out of scope");
    return *event;
}

ScriptingStringPtr StringOf(const std::string& text)
{
    return ScriptingStringNew(text.c_str());
}
} // namespace

// A new record (time 0, no texts, no reference, zero numbers) that this event owns; one it owned before
// is freed.
void AnimationEvent_Create(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullReferenceException("Animation Event is out of scope");
    ManagedEventFields& fields = EventFieldsOf(self);
    AnimationEvent* previous = fields.ownsRecord != 0 ? fields.record : nullptr;
    fields.record = KAVRA_NEW(AnimationEvent, kMemAnimation)();
    fields.ownsRecord = 1;
    if (previous != nullptr)
        KAVRA_DELETE(previous, kMemAnimation);
}

// Frees a record the event owns and clears the field, so that a second call, or a later accessor, finds
// it out of scope instead of freed memory. A borrowed record (a clip's, during a delivery) is never freed.
void AnimationEvent_Destroy(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    ManagedEventFields& fields = EventFieldsOf(self);
    AnimationEvent* record = fields.record;
    if (record == nullptr || fields.ownsRecord == 0)
        return;
    fields.record = nullptr;
    fields.ownsRecord = 0;
    KAVRA_DELETE(record, kMemAnimation);
}

ScriptingStringPtr AnimationEvent_get_data(ScriptingObjectPtr self)
{
    return StringOf(EventOf(self).data);
}

void AnimationEvent_set_data(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    AnimationEvent& event = EventOf(self);
    event.data = ScriptStringArg(value).AsUtf8();
}

ScriptingStringPtr AnimationEvent_get_stringParameter(ScriptingObjectPtr self)
{
    return AnimationEvent_get_data(self);
}

void AnimationEvent_set_stringParameter(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    AnimationEvent_set_data(self, value);
}

float AnimationEvent_get_floatParameter(ScriptingObjectPtr self)
{
    return EventOf(self).floatParameter;
}

void AnimationEvent_set_floatParameter(ScriptingObjectPtr self, float value)
{
    EventOf(self).floatParameter = value;
}

int32_t AnimationEvent_get_intParameter(ScriptingObjectPtr self)
{
    return EventOf(self).intParameter;
}

void AnimationEvent_set_intParameter(ScriptingObjectPtr self, int32_t value)
{
    EventOf(self).intParameter = value;
}

ScriptingObjectPtr AnimationEvent_get_objectReferenceParameter(ScriptingObjectPtr self)
{
    return ScriptingWrapperForInstanceID(EventOf(self).objectReferenceParameter.GetInstanceID());
}

// The object's instance ID, or 0 for null or a wrapper without a live engine object.
void AnimationEvent_set_objectReferenceParameter(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    AnimationEvent& event = EventOf(self);
    Object* object = WrapperToNativeObjectOfClass(value, ClassID::Object);
    event.objectReferenceParameter.SetInstanceID(object != nullptr ? object->GetInstanceID() : 0);
}

ScriptingStringPtr AnimationEvent_get_functionName(ScriptingObjectPtr self)
{
    return StringOf(EventOf(self).functionName);
}

void AnimationEvent_set_functionName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    AnimationEvent& event = EventOf(self);
    event.functionName = ScriptStringArg(value).AsUtf8();
}

float AnimationEvent_get_time(ScriptingObjectPtr self)
{
    return EventOf(self).time;
}

void AnimationEvent_set_time(ScriptingObjectPtr self, float value)
{
    EventOf(self).time = value;
}

int32_t AnimationEvent_get_messageOptions(ScriptingObjectPtr self)
{
    return EventOf(self).messageOptions;
}

void AnimationEvent_set_messageOptions(ScriptingObjectPtr self, int32_t value)
{
    EventOf(self).messageOptions = value;
}

// The wrapper of the state delivering the event, null outside a delivery.
ScriptingObjectPtr AnimationEvent_get_animationState(ScriptingObjectPtr self)
{
    return GetOrCreateStateWrapper(EventOf(self).sendingState);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/AnimationCurveBindings.def"
#undef KAVRA_BINDING
