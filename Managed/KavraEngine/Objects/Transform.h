#pragma once

// KavraEngine.Transform: position, rotation and scale in local and world space, the hierarchy, space
// conversions, turns and look-at, and the child enumerator. Euler angles are degrees here and radians at the
// internal calls that take radians.

#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
// The axes the rotation members turn about: Self is the transform's own axes, any other value world axes.
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

struct Transform : Component
{
    VANTOR_DECLARE_CLASS(Transform);

    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr float kRadiansToDegrees = 57.29578f;

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 degrees);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();

    Transform* get_parent();
    // On exactly a RectTransform this first logs a warning with the transform as context.
    void set_parent(Transform* parent);
    // worldPositionStays keeps the world position, rotation and scale; false keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int32_t get_childCount();
    // Outside 0 to child count - 1 raises KavraException "Transform child out of bounds".
    Transform* GetChild(int32_t index);
    void SetAsFirstSibling();
    // A child name or a "/"-separated path below this transform; null when nothing matches.
    Transform* Find(vantor::ManagedString* name);
    Transform* FindChildByName(vantor::ManagedString* name);
    bool IsChildOf(Transform* other);
    bool get_hasChanged();
    void set_hasChanged(bool value);

    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 point);
    Vector3 TransformPoint(float x, float y, float z);
    Vector3 InverseTransformPoint(Vector3 point);

    // The world rotation as Euler angles in degrees, and its setter.
    Vector3 GetEulerAngles();
    void SetEulerAngles(Vector3 degrees);
    Vector3 GetRightAxis();
    Vector3 GetUpAxis();
    Vector3 GetForwardAxis();
    // The rotation that turns (0, 1, 0) onto up.
    void SetUpAxis(Vector3 up);

    // Euler angles in degrees about the own axes (Self) or the world axes.
    void Rotate(Vector3 eulerAngles, Space relativeTo = Space::Self);
    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = Space::Self);
    // angle in degrees about axis, given in the own axes (Self) or world axes.
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    // Turns the position about the line through point along axis, then the orientation; angle in degrees.
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    // Native turn about a world axis; radians.
    void RotateAroundInternal(Vector3 axis, float radians);

    void LookAt(Vector3 worldPosition, Vector3 worldUp);
    void LookAt(Vector3 worldPosition);
    // A target that does not exist (null or destroyed) leaves the transform as it is.
    void LookAt(Transform* target, Vector3 worldUp);
    void LookAt(Transform* target);

    // A new Transform.Enumerator (System.Collections.IEnumerator).
    vantor::Object* GetEnumerator();

    // Index -1 at the start; MoveNext reads the child count at each step.
    struct Enumerator : vantor::Object
    {
        VANTOR_DECLARE_CLASS(Enumerator);
        vantor::Ref<Transform> outer;
        int32_t currentIndex;

        bool MoveNext();
        vantor::Object* get_Current();
        void Reset();
    };
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::Space);
