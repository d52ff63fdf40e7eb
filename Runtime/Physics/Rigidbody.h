#pragma once

// Rigidbody: the component that makes a game object a simulated 3D body. It owns one dynamic kit actor
// (in the main scene while its game object is active, else in the holding scene, which is never
// simulated) and keeps it in step with the stored settings; a transform moved by anyone but the physics
// manager is copied into the actor, and the manager writes the simulated pose back after each step.
// Every setter, force and pose refuses non-finite numbers through the kit's own invalid-parameter error
// and keeps the body's previous state. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/RigidbodyDepthList.h"
#include "Runtime/Physics/RigidbodyInterpolation.h"

struct AnimatorMoveData;

namespace PhysicsKit
{
class Actor;
}

class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component)

    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    // Only the freeze bits (position x, y, z = 2, 4, 8; rotation x, y, z = 16, 32, 64) are kept.
    static constexpr int kConstraintMask = 0x7e;
    static constexpr float kMinimumMass = 1e-7f;
    // The wake counter of a woken actor (0.4 as the float nearest below it).
    static constexpr float kWakeCounter = 0.39999998f;
    // Actor shapes beyond this many are gathered in a TempAlloc block instead of on the stack.
    static constexpr int kStackShapeCount = 248;
    // The ray-cast-only collider class: its shapes never count for the mass.
    static constexpr int kRaycastColliderClassID = 140;

    Rigidbody(MemoryLabel label, ObjectCreateMode mode);
    ~Rigidbody() override;

    // Registers the "OnTransformChanged" and "OnAnimatorMoveBuiltin" handlers.
    static void InitializeClass();

    // Makes the actor (in the main scene when the game object is active), applies the stored settings
    // unless the body was just read from a file (mode bit 0), places it at the transform, re-attaches
    // the colliders below for mode bit 3 and files it for the write-back order.
    void OnAfterLoad(int awakeMode) override;
    // Mass at least 1e-7 (NaN too); constraints to the freeze bits; an unknown interpolation mode off.
    void CheckConsistency() override;
    void Reset() override;
    // Stored form after the component's: "m_Mass", "m_Drag", "m_AngularDrag" (floats), "m_UseGravity",
    // "m_IsKinematic" (bools), "m_Interpolate" (UInt8), aligned, "m_Constraints",
    // "m_CollisionDetection" (ints); version 2.
    DECLARE_OBJECT_SERIALIZE()

    // The actor's contact-report group: 2 for collision-stay interest (mask bit 0), 1 for enter and exit
    // only (bit 1), else 0.
    void OnSupportedMessagesChanged(int mask) override;
    // The actor moves to the holding scene with its state (kept where it is when the game object is
    // being destroyed).
    void Deactivate(int operation) override;

    // Makes sure an actor exists in the wanted scene; an existing actor in the other scene is re-made
    // there with its whole body state. No actor is made in the main scene while the transform's pose is
    // one the kit does not place (not finite, or beyond its coordinate limit): the body says so once and
    // waits; its next transform change to a valid pose makes the actor and rebuilds its colliders.
    void CreateActor(bool inMainScene);
    bool WaitsForValidPose() const { return m_WaitsForPose; }
    // Releases the actor and the shapes of the colliders on it; with rebuildColliders, the colliders
    // that still should exist attach elsewhere (another body or a static actor).
    void ReleaseActor(bool rebuildColliders);
    // The actor's mass, centre and inertia from its solid shapes (m_Mass in total), or mass m_Mass at
    // the origin with inertia (1, 1, 1) without any; nothing once a centre of mass was set.
    void UpdateMassDistribution();
    // Creates or deletes the interpolation record as m_Interpolate and the actor's scene ask.
    void UpdateInterpolationRecord();
    // The actor at the transform's world pose (kinematic: also its move target, transform-driven).
    void PlaceActorAtTransform();

    // Setters: store the field and apply it to the actor.
    void SetMass(float mass);
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetUseGravity(bool useGravity);
    void SetIsKinematic(bool kinematic);
    void SetConstraints(int constraints);
    void SetCollisionDetectionMode(int mode);
    void SetInterpolation(uint8_t mode);
    void SetCenterOfMass(const Vector3f& centre);
    void SetMaxAngularVelocity(float maximum);
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MoveRotation(const Quaternionf& rotation);

    // Queries of the actor; without one 0, the identity rotation and not sleeping.
    float GetMass() const;
    Vector3f GetCenterOfMass() const;
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    bool IsSleeping() const;

    // Forces (mode: 0 force, 1 impulse, 2 velocity change, 5 acceleration); nothing on a kinematic body.
    void AddForce(const Vector3f& force, int mode = 0);
    void AddLocalForce(const Vector3f& force, int mode = 0);
    void AddTorque(const Vector3f& torque, int mode = 0);
    void AddLocalTorque(const Vector3f& torque, int mode = 0);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode = 0);

    // The "OnTransformChanged" handler (mask: 1 position, 2 rotation, 8 scale, 0x10 move only).
    void TransformChanged(int mask);
    // The "OnAnimatorMoveBuiltin" handler.
    void ApplyAnimatorMove(AnimatorMoveData& data);

    float GetStoredMass() const { return m_Mass; }
    float GetDrag() const { return m_Drag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    bool GetUseGravity() const { return m_UseGravity; }
    bool GetIsKinematic() const { return m_IsKinematic; }
    int GetConstraints() const { return m_Constraints; }
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    uint8_t GetInterpolation() const { return m_Interpolate; }
    bool GetImplicitMassDistribution() const { return m_ImplicitMassDistribution; }
    bool GetTransformDrivesKinematic() const { return m_TransformDrivesKinematic != 0; }
    bool IsInMainScene() const { return m_InMainScene; }

    PhysicsKit::Actor* GetActor() const { return m_Actor; }
    RigidbodyDepthNode& GetDepthNode() { return m_DepthNode; }
    RigidbodyInterpolationRecord* GetInterpolationRecord() const { return m_InterpolationRecord; }

private:
    void MarkTeleported();
    void SanitizeStoredValues();
    // The transform's world pose as the kit takes it; true without a transform (nothing to place).
    bool HasPlaceablePose() const;
    // The actor of a body that waited for a valid pose, placed, filed by depth, its colliders rebuilt.
    void CreateWaitingActor();
    void SortByDepth();

    RigidbodyDepthNode m_DepthNode;
    PhysicsKit::Actor* m_Actor = nullptr;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InMainScene = true;
    bool m_WaitsForPose = false;
    bool m_ImplicitMassDistribution = true;
    bool m_UseGravity;
    bool m_IsKinematic;
    int m_Constraints;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection = 0;
    uint8_t m_Interpolate;
    uint32_t m_TransformDrivesKinematic = 0;
    RigidbodyInterpolationRecord* m_InterpolationRecord = nullptr;
};
