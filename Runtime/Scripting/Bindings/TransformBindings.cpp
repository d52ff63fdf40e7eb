// The callbacks of KavraEngine.Transform: pose in local and world space, the hierarchy, space conversions
// and the native turns.

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// Resolves the wrapper for the callbacks below. The result is dereferenced without a check, so
// this relies on WrapperToNativeObjectOrThrow raising for a wrapper it can't resolve rather than
// returning null.
Transform& Self(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<Transform>(self);
}

// Shorter look-at directions leave the rotation as it is.
constexpr float kLookAtMinimumLength = 0.00001f;
} // namespace

// Tagged parent and child references resolve on first use and are written back as addresses.
ScriptingObjectPtr Transform_get_parent(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(Self(self).GetParent());
}

int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    // The count is narrowed from size_t to the 32-bit integer that the script side receives.
    return static_cast<int32_t>(Self(self).GetChildrenCount());
}

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = Self(self);
    // With three children, indices 0 to 2 pass, while 3 and -1 raise. The sign is tested before
    // the cast because a negative index would turn into a huge unsigned value. The raise must not
    // return, since the lookup below runs without another check.
    if (index < 0 || static_cast<size_t>(index) >= transform.GetChildrenCount())
        ScriptingRaiseKavraException("Transform child out of bounds");
    return ScriptingWrapperForObject(transform.GetChildPtr(static_cast<size_t>(index)));
}

// The getters of vectors, quaternions and matrices write their result through a pointer supplied
// by the caller, which must be valid because it isn't checked. The setters read their argument
// through a pointer on the same terms.
void Transform_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetPosition();
}

void Transform_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetPosition(*value);
}

void Transform_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}

void Transform_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* degrees)
{
    *degrees = Self(self).GetLocalEulerAngles();
}

void Transform_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* degrees)
{
    // The angles go through as degrees with no conversion here, unlike the turn in
    // RotateAroundInternal, which takes radians.
    Self(self).SetLocalEulerAngles(*degrees);
}

void Transform_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = Self(self).GetRotation();
}

void Transform_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetRotation(*value);
}

void Transform_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = Self(self).GetLocalRotation();
}

void Transform_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}

void Transform_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLocalScale();
}

void Transform_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}

// A null parent makes the transform a root. Refusals are logged by SetParent and raise nothing.
void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    // The lookup is the variant without OrThrow, so that a null parent gets through to SetParent
    // instead of raising. The child was resolved with Self, so a null child still raises.
    transform.SetParent(WrapperToNativeObject<Transform>(parent), Transform::kWorldPositionStays);
}

void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, int32_t worldPositionStays)
{
    Transform& transform = Self(self);
    // Any nonzero flag selects kWorldPositionStays, the mode that Transform_set_parentInternal
    // always uses, and 0 selects kLocalPositionStays.
    transform.SetParent(WrapperToNativeObject<Transform>(parent), worldPositionStays != 0
                                                                      ? Transform::kWorldPositionStays
                                                                      : Transform::kLocalPositionStays);
}

void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetWorldToLocalMatrix();
}

void Transform_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = Self(self).GetLocalToWorldMatrix();
}

void Transform_INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis,
                                                  float radians)
{
    // The angle must already be in radians; a half turn is about 3.14159, not 180.
    Self(self).RotateAround(*axis, radians);
}

// The look rotation first; where forward and up are degenerate, the turn taking +z onto forward.
void Transform_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition,
                                    const Vector3f* worldUp)
{
    Transform& transform = Self(self);
    // Points from the transform to the target and is not normalized: from (1, 0, 0) to (1, 0, 5)
    // it is (0, 0, 5).
    const Vector3f forward = *worldPosition - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    // The rotation is applied only when the function reports success; on failure its output is
    // ignored and the fallback below works from forward alone.
    if (LookRotationToQuaternion(forward, *worldUp, rotation))
    {
        transform.SetRotation(rotation);
        return;
    }
    const float length = Magnitude(forward);
    // Written as a negated comparison so that a NaN length also returns here. A target at the
    // transform's own position gives length 0 and leaves the rotation alone, which also keeps the
    // division below away from zero.
    if (!(length > kLookAtMinimumLength))
        return;
    // worldUp plays no part here, so the roll is whatever the shortest turn gives. For a target 4
    // units straight up, forward (0, 4, 0) divided by 4 is (0, 1, 0), and +z is turned onto +y.
    transform.SetRotation(FromToRotationNormalized(Vector3f(0.0f, 0.0f, 1.0f), forward / length));
}

// The four direction and point conversions return the vector by value, while the property getters
// write through a pointer. Each signature has to agree with what the script side declares.
Vector3f Transform_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    return Self(self).TransformDirection(*direction);
}

Vector3f Transform_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    return Self(self).InverseTransformDirection(*direction);
}

Vector3f Transform_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return Self(self).TransformPoint(*point);
}

Vector3f Transform_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return Self(self).InverseTransformPoint(*point);
}

void Transform_SetAsFirstSibling(ScriptingObjectPtr self)
{
    Self(self).SetAsFirstSibling();
}

// A null name searches for the empty path.
ScriptingObjectPtr Transform_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Transform& transform = Self(self);
    // Holds the text that CStr points into, so it has to stay in scope until the search has
    // returned.
    ScriptStringArg path(name);
    return ScriptingWrapperForObject(transform.FindChildByPath(path.CStr()));
}

void Transform_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = Self(self).GetLossyScale();
}

int32_t Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Transform& transform = Self(self);
    // Unlike the parent in SetParent, a null other raises here instead of answering 0, because the
    // reference needs a real transform.
    return transform.IsChildOf(*WrapperToNativeObjectOrThrow<Transform>(other)) ? 1 : 0;
}

int32_t Transform_get_hasChanged(ScriptingObjectPtr self)
{
    return Self(self).GetHasChanged() ? 1 : 0;
}

void Transform_set_hasChanged(ScriptingObjectPtr self, int32_t changed)
{
    // Any nonzero value sets the flag and 0 clears it; the getter answers exactly 1 or 0.
    Self(self).SetHasChanged(changed != 0);
}

// The macro is defined just for this include, so the entries of the .def expand through
// KAVRA_DEFINE_BINDING. The include comes after the callbacks so that they are already declared.
#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/TransformBindings.def"
#undef KAVRA_BINDING
