// The callbacks of KavraEngine.AnimationCurve: the managed curve holds its native AnimationCurve in its
// first field, made by Init and freed by Cleanup (the finaliser's call). Keys cross as the native Keyframe
// (time, value, in tangent, out tangent: 16 bytes, the managed KavraEngine.Keyframe's layout).
//
// A null curve, or one without its native curve (never made, or freed), raises
// System.NullReferenceException "GetRef" before any effect.

#include <cstdint>

#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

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

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/AnimationCurveBindings.def"
#undef KAVRA_BINDING
