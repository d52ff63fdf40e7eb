#pragma once

// Rigidbody2D: the component that makes a game object a moving 2D body. It owns one Box2D body (dynamic,
// or kinematic with m_IsKinematic) and keeps it and the transform in step both ways: the manager writes
// the simulated pose into the transform after each step, and a transform moved by anyone else is copied
// into the body through OnTransformChanged. Its mass is always m_Mass, whatever its fixtures weigh.
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics2D/Physics2DList.h"

class b2Body;
class GameObject;
class Rigidbody2D;
struct AnimatorMoveData;

struct Physics2DPose
{
    Vector3f position = Vector3f::zero();
    Quaternionf rotation = Quaternionf::identity();
};

// The per-body record of the manager's interpolation list.
struct Rigidbody2DPoseState
{
    explicit Rigidbody2DPoseState(Rigidbody2D* owner) : node(owner) {}

    Physics2DListNode<Rigidbody2D> node;
    Physics2DPose previousPose;        // the pose at the fixed step before the current one
    Physics2DPose lastWrittenPose;     // written by the manager, or the transform pose last copied in
    Physics2DPose currentPose;         // the pose of the latest fixed step or external move
    float savedAngularVelocity = 0.0f; // [rad/s] before a rotation move
    bool writingTransform = false;
    bool previousPoseValid = false;
    bool rotationMovePending = false;
};

class Rigidbody2D : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody2D, Component)

    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    enum SleepingMode : uint8_t
    {
        kNeverSleep = 0,
        kStartAwake = 1,
        kStartAsleep = 2,
    };

    static constexpr float kMinMass = 0.0001f;
    static constexpr float kMaxValue = 1000000.0f;
    // Radians to the degrees handed to other code.
    static constexpr float kRadToDeg = 57.29578f;

    Rigidbody2D(MemoryLabel label, ObjectCreateMode mode);
    ~Rigidbody2D() override;

    // Registers the OnTransformChanged and OnAnimatorMoveBuiltin handlers.
    static void InitializeClass();
    static void CleanupClass() {}

    void OnAfterLoad(int awakeMode) override;
    // Clamps the stored values; out-of-range enum bytes take their defaults.
    void CheckConsistency() override;
    void Reset() override;
    // Releases the body; colliders move to another body or are destroyed, without exit messages.
    void Deactivate(int operation) override;

    // Stored form after the component's: "m_Mass", "m_LinearDrag", "m_AngularDrag", "m_GravityScale"
    // (floats), "m_FixedAngle", "m_IsKinematic" (bools), "m_Interpolate", "m_SleepingMode",
    // "m_CollisionDetection" (UInt8), aligned to 4.
    DECLARE_OBJECT_SERIALIZE()

    // Makes the Box2D body at the transform's pose when there is none.
    void CreateBody();

    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    // [Limit: -1000000 to 1000000]
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    void SetSleepingMode(uint8_t mode);
    // [Limit: 0.0001 to 1000000] Re-applies the mass rule.
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetFixedAngle(bool fixedAngle);
    bool GetFixedAngle() const { return m_FixedAngle; }
    // A change takes the body into or out of the manager's interpolation list at the next write-back.
    void SetInterpolate(uint8_t mode);
    uint8_t GetInterpolate() const { return m_Interpolate; }
    float GetLinearDrag() const { return m_LinearDrag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    uint8_t GetSleepingMode() const { return m_SleepingMode; }
    uint8_t GetCollisionDetection() const { return m_CollisionDetection; }

    // Applies the mass rule to the body (after fixtures were added or removed).
    void ApplyMassRule();
    // For every enabled Collider2D on the game object: re-creation without keeping contacts.
    void RecreateColliders();
    // For every joint on the body: destroyed and made again by its joint component.
    void RecreateJoints();

    // The OnTransformChanged handler (mask: 1 position, 2 rotation, 8 scale, 0x20 parent).
    void TransformChanged(int mask);
    // The OnAnimatorMoveBuiltin handler.
    void AnimatorMove(AnimatorMoveData& data);
    // Turns the body to angle [rad] within one fixed step (Box2D turns at most a quarter turn per
    // step, so a larger turn completes over several steps).
    void MoveRotation(float angle);
    void EndMoveRotation();

    void AddForce(const Vector2f& force);
    Vector2f GetVelocity() const;
    // [deg/s]; the saved value while a rotation move is pending; 0 without body.
    float GetAngularVelocity() const;
    bool IsSleeping() const;
    bool HasActiveBody() const;
    // Position (0, 0), angle 0, no velocity; joints re-created.
    void ResetInvalidPose();
    void StorePreviousPose();

    b2Body* GetBody() const { return m_Body; }
    Rigidbody2DPoseState& GetPoseState() { return m_PoseState; }
    Physics2DListNode<Rigidbody2D>& GetDepthNode() { return m_DepthNode; }
    // The hierarchy depth the body is filed under (uncapped).
    int GetFiledDepth() const { return m_FiledDepth; }
    void SetFiledDepth(int depth) { m_FiledDepth = depth; }

private:
    void ReleaseBody(bool gameObjectActive, bool discardJointState);
    void ApplyStoredProperties();
    // Mass, drags and gravity scale into their ranges (NaN to the low bound, a NaN gravity scale to 1).
    void ClampStoredNumbers();

    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;

    b2Body* m_Body;
    Physics2DListNode<Rigidbody2D> m_DepthNode;
    int m_FiledDepth;
    Rigidbody2DPoseState m_PoseState;
};

// The game object's own active Rigidbody2D unless it is excluded, else the nearest ancestor's; null when
// none.
Rigidbody2D* FindAttachedRigidbody2D(GameObject* gameObject, const Rigidbody2D* excluded);

// The Box2D angle [rad] of a world rotation: its turn about z.
float RotationToAngle2D(const Quaternionf& rotation);
