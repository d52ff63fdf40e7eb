/*
 * Reads and changes where an object stands: position, rotation, scale, parent and children. The
 * values live in the engine, so getters fetch them anew and setters write them through at once.
 * World Euler angles, the axis directions and the turns by Euler angles are worked out here with
 * quaternions and written back as a rotation. GetEnumerator gives scripts, and the child search of
 * GameObject, a small object that steps through the children by index.
 */
#include "Managed/KavraEngine/Objects/Transform.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/UI/RectTransform.h"

namespace kavraengine
{
using vantor::Method;

namespace
{
constexpr char kRectTransformParentWarning[] =
    "The parent of a RectTransform is being set through the parent property, which keeps its world position, "
    "rotation and scale. Use SetParent with worldPositionStays false to keep its local layout values.";

// The value getters hand the engine a slot to fill rather than returning the struct by value.
template <typename T, typename Getter> T ReadValue(Transform* self, Getter getter)
{
    // The slot starts zeroed, so the result is defined even if the getter writes nothing.
    T value{};
    getter(self, &value);
    return value;
}

Vector3 Scaled(Vector3 v, float factor)
{
    return Vector3::MultiplyByScalar(v, factor);
}
} // namespace

Vector3 Transform::get_position()
{
    return ReadValue<Vector3>(this, icall::Get_Transform_INTERNAL_get_position());
}

void Transform::set_position(Vector3 value)
{
    // The setters pass the address of their own by-value copy, which is good only until the
    // function returns.
    icall::Get_Transform_INTERNAL_set_position()(this, &value);
}

Vector3 Transform::get_localPosition()
{
    return ReadValue<Vector3>(this, icall::Get_Transform_INTERNAL_get_localPosition());
}

void Transform::set_localPosition(Vector3 value)
{
    icall::Get_Transform_INTERNAL_set_localPosition()(this, &value);
}

Quaternion Transform::get_rotation()
{
    return ReadValue<Quaternion>(this, icall::Get_Transform_INTERNAL_get_rotation());
}

void Transform::set_rotation(Quaternion value)
{
    icall::Get_Transform_INTERNAL_set_rotation()(this, &value);
}

Quaternion Transform::get_localRotation()
{
    return ReadValue<Quaternion>(this, icall::Get_Transform_INTERNAL_get_localRotation());
}

void Transform::set_localRotation(Quaternion value)
{
    icall::Get_Transform_INTERNAL_set_localRotation()(this, &value);
}

Vector3 Transform::get_localEulerAngles()
{
    return ReadValue<Vector3>(this, icall::Get_Transform_INTERNAL_get_localEulerAngles());
}

// Degrees go to the engine unconverted here, unlike SetEulerAngles, which changes them to radians
// first.
void Transform::set_localEulerAngles(Vector3 degrees)
{
    icall::Get_Transform_INTERNAL_set_localEulerAngles()(this, &degrees);
}

Vector3 Transform::get_localScale()
{
    return ReadValue<Vector3>(this, icall::Get_Transform_INTERNAL_get_localScale());
}

void Transform::set_localScale(Vector3 value)
{
    icall::Get_Transform_INTERNAL_set_localScale()(this, &value);
}

Vector3 Transform::get_lossyScale()
{
    return ReadValue<Vector3>(this, icall::Get_Transform_INTERNAL_get_lossyScale());
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    return ReadValue<Matrix4x4>(this, icall::Get_Transform_INTERNAL_get_worldToLocalMatrix());
}

Matrix4x4 Transform::get_localToWorldMatrix()
{
    return ReadValue<Matrix4x4>(this, icall::Get_Transform_INTERNAL_get_localToWorldMatrix());
}

Transform* Transform::get_parent()
{
    return static_cast<Transform*>(icall::Get_Transform_get_parent()(this));
}

void Transform::set_parent(Transform* parent)
{
    // Compares the exact class, so a class derived from RectTransform would not match. The warning
    // does not stop the change: the parent is set either way.
    if (klass == vantor::ClassOf<RectTransform>())
        Debug::LogWarning(vantor::StringNew(kRectTransformParentWarning), this);
    icall::Get_Transform_set_parentInternal()(this, parent);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    icall::Get_Transform_SetParent()(this, parent, worldPositionStays ? 1 : 0);
}

int32_t Transform::get_childCount()
{
    return icall::Get_Transform_get_childCount()(this);
}

Transform* Transform::GetChild(int32_t index)
{
    // The index is not checked here; the enumerator stays in range because MoveNext compares it
    // with the child count first.
    return static_cast<Transform*>(icall::Get_Transform_GetChild()(this, index));
}

void Transform::SetAsFirstSibling()
{
    icall::Get_Transform_SetAsFirstSibling()(this);
}

Transform* Transform::Find(vantor::ManagedString* name)
{
    return static_cast<Transform*>(icall::Get_Transform_Find()(this, name));
}

Transform* Transform::FindChildByName(vantor::ManagedString* name)
{
    return Find(name);
}

bool Transform::IsChildOf(Transform* other)
{
    return icall::Get_Transform_IsChildOf()(this, other) != 0;
}

bool Transform::get_hasChanged()
{
    return icall::Get_Transform_get_hasChanged()(this) != 0;
}

void Transform::set_hasChanged(bool value)
{
    icall::Get_Transform_set_hasChanged()(this, value ? 1 : 0);
}

Vector3 Transform::TransformDirection(Vector3 direction)
{
    // This call returns the struct by value and takes only its argument by address, so ReadValue
    // is not needed.
    return icall::Get_Transform_INTERNAL_CALL_TransformDirection()(this, &direction);
}

Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    return icall::Get_Transform_INTERNAL_CALL_InverseTransformDirection()(this, &direction);
}

Vector3 Transform::TransformPoint(Vector3 point)
{
    return icall::Get_Transform_INTERNAL_CALL_TransformPoint()(this, &point);
}

Vector3 Transform::TransformPoint(float x, float y, float z)
{
    return TransformPoint(Vector3{x, y, z});
}

Vector3 Transform::InverseTransformPoint(Vector3 point)
{
    return icall::Get_Transform_INTERNAL_CALL_InverseTransformPoint()(this, &point);
}

Vector3 Transform::GetEulerAngles()
{
    // The quaternion helper works in radians: a quarter turn comes back as about 1.5708 and is
    // reported as 90.
    return Scaled(Quaternion::Internal_ToEulerRad(get_rotation()), kRadiansToDegrees);
}

void Transform::SetEulerAngles(Vector3 degrees)
{
    set_rotation(Quaternion::Internal_FromEulerRad(Scaled(degrees, kDegreesToRadians)));
}

Vector3 Transform::GetRightAxis()
{
    // The fixed X axis turned by the world rotation gives the object's right direction in world
    // space; up and forward do the same with Y and Z.
    return Quaternion::RotateVector(get_rotation(), Vector3::AxisX());
}

Vector3 Transform::GetUpAxis()
{
    return Quaternion::RotateVector(get_rotation(), Vector3::AxisY());
}

Vector3 Transform::GetForwardAxis()
{
    return Quaternion::RotateVector(get_rotation(), Vector3::AxisZ());
}

void Transform::SetUpAxis(Vector3 up)
{
    // The new rotation is built from the world Y axis alone, so the object's former heading is
    // dropped, not carried over.
    set_rotation(Quaternion::FromToRotation(Vector3::AxisY(), up));
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion q = Quaternion::Internal_FromEulerRad(Scaled(eulerAngles, kDegreesToRadians));
    if (relativeTo == Space::Self)
    {
        // With q on the right the turn is made about the object's own axes; on the left it would
        // be about the parent's axes.
        set_localRotation(Quaternion::Multiply(get_localRotation(), q));
        return;
    }
    // q about the world axes, re-expressed in the own frame; each use reads the rotation again.
    const Quaternion outer = get_rotation();
    // All the reads come before set_rotation, so the three values describe the same rotation.
    const Quaternion inverse = Quaternion::Inverse(get_rotation());
    const Quaternion inner = get_rotation();
    // With R as the current rotation this is R * ((inverse of R * q) * R), which reduces to q * R:
    // the old rotation first, then q about the world axes.
    set_rotation(Quaternion::Multiply(outer, Quaternion::Multiply(Quaternion::Multiply(inverse, q), inner)));
}

void Transform::Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo)
{
    Rotate(Vector3{xAngle, yAngle, zAngle}, relativeTo);
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo)
{
    // RotateAroundInternal expects a world axis, so an axis given in the object's own frame is
    // converted first.
    if (relativeTo == Space::Self)
        axis = vantor::Ref<Transform>(GetTransform())->TransformDirection(axis);
    RotateAroundInternal(axis, angle * kDegreesToRadians);
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
{
    const Vector3 start = get_position();
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // The offset from the pivot is turned and the pivot added back. For a start of (2,0,0), a
    // pivot of (1,0,0) and 180 degrees about Y, the offset (1,0,0) becomes (-1,0,0) and the object
    // lands at (0,0,0).
    set_position(Vector3::Add(point, Quaternion::RotateVector(q, Vector3::Subtract(start, point))));
    // The step above only moves the object; this one turns it by the same angle, so it keeps the
    // same side towards the pivot. AngleAxis was given degrees, but this call takes radians.
    RotateAroundInternal(axis, angle * kDegreesToRadians);
}

void Transform::RotateAroundInternal(Vector3 axis, float radians)
{
    icall::Get_Transform_INTERNAL_CALL_RotateAroundInternal()(this, &axis, radians);
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    icall::Get_Transform_INTERNAL_CALL_LookAt()(this, &worldPosition, &worldUp);
}

void Transform::LookAt(Vector3 worldPosition)
{
    // Without an up vector, the world Y axis is used.
    LookAt(worldPosition, Vector3::AxisY());
}

void Transform::LookAt(Transform* target, Vector3 worldUp)
{
    // For a null or destroyed target nothing happens and the rotation stays as it was.
    if (Object::Exists(target))
        LookAt(target->get_position(), worldUp);
}

void Transform::LookAt(Transform* target)
{
    LookAt(target, Vector3::AxisY());
}

vantor::Object* Transform::GetEnumerator()
{
    Enumerator* enumerator = vantor::New<Enumerator>();
    enumerator->outer = this;
    // The index starts before the first child, so MoveNext has to be called before the first
    // get_Current.
    enumerator->currentIndex = -1;
    return enumerator;
}

// Children removed during the loop end it as soon as the index reaches the new count.
bool Transform::Enumerator::MoveNext()
{
    const int32_t count = outer->get_childCount();
    // With two children the index goes 0, 1, 2 and the results are true, true, false.
    ++currentIndex;
    return currentIndex < count;
}

vantor::Object* Transform::Enumerator::get_Current()
{
    // Meaningful only after MoveNext has returned true; before that the index is -1, and after the
    // end it is at or past the count.
    return outer->GetChild(currentIndex);
}

void Transform::Enumerator::Reset()
{
    // Back to the state GetEnumerator sets, so the next MoveNext leads to child 0 again.
    currentIndex = -1;
}

namespace
{
vantor::Object* Transform_GetEnumerator(Transform* self, const Method*)
{
    return vantor::Ref<Transform>(self)->GetEnumerator();
}
Vector3 Transform_get_localPosition(Transform* self, const Method*)
{
    return vantor::Ref<Transform>(self)->get_localPosition();
}
void Transform_set_localPosition(Transform* self, Vector3 value, const Method*)
{
    vantor::Ref<Transform>(self)->set_localPosition(value);
}
bool Enumerator_MoveNext(Transform::Enumerator* self, const Method*)
{
    return vantor::Ref<Transform::Enumerator>(self)->MoveNext();
}
// The return type has to agree with the one the caller names in CallVirtual: the child search in
// GameObject asks for a Ref to a plain object.
vantor::Ref<vantor::Object> Enumerator_get_Current(Transform::Enumerator* self, const Method*)
{
    return vantor::Ref<Transform::Enumerator>(self)->get_Current();
}
void Enumerator_Reset(Transform::Enumerator* self, const Method*)
{
    vantor::Ref<Transform::Enumerator>(self)->Reset();
}
} // namespace

// The enumerator registered below names IEnumerator as its interface, which is what lets a caller
// reach MoveNext and get_Current without knowing the class.
VANTOR_CLASS_BEGIN(Transform, "KavraEngine", "Transform", Component, vantor::kTypePublic)
VANTOR_VIRTUAL_METHOD("GetEnumerator", &Transform_GetEnumerator)
VANTOR_METHOD("get_localPosition", &Transform_get_localPosition)
VANTOR_METHOD("set_localPosition", &Transform_set_localPosition)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Transform::Enumerator, "KavraEngine", "Transform/Enumerator", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(outer, vantor::kFieldPrivate)
VANTOR_FIELD(currentIndex, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Enumerator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &Enumerator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &Enumerator_Reset)
VANTOR_CLASS_END()
} // namespace kavraengine

// Stands outside the namespace, so the enum is named in full.
VANTOR_ENUM_BEGIN(kavraengine::Space, "KavraEngine", "Space")
VANTOR_CLASS_END()
