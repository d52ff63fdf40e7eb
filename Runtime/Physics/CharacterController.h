#pragma once

// CharacterController: a collider that moves by displacement. It owns one capsule controller of the kit
// (an upright capsule with its own kinematic actor, whose shape the collider adopts) and moves it with
// Move, which slides along walls, climbs steps up to m_StepOffset, refuses slopes steeper than
// m_SlopeLimit and hands every surface met to the game object's "OnControllerColliderHit" scripts. The
// animator's root motion ("OnAnimatorMoveBuiltin") drives it with gravity blended in. The capsule stays
// upright along world Y whatever the transform's rotation. Main thread only.

#include <cstdint>

#include "Runtime/Physics/Collider.h"

struct AnimatorMoveData;

namespace PhysicsKit
{
class Controller;
class ControllerManager;
} // namespace PhysicsKit

// One surface a move met, for "OnControllerColliderHit".
struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0.0f;
};

class CharacterController : public Collider
{
    DECLARE_OBJECT_CLASS(CharacterController, Collider)

    CharacterController(MemoryLabel label, ObjectCreateMode mode);
    // Releases the controller through the manager (the base's release knows nothing of it).
    ~CharacterController() override;

    // Registers the "OnAnimatorMoveBuiltin" handler.
    static void InitializeClass();

    // Stored form after the component's (no collider fields): "m_Height", "m_Radius", "m_SlopeLimit",
    // "m_StepOffset", "m_SkinWidth", "m_MinMoveDistance", "m_Center"; version 2.
    DECLARE_OBJECT_SERIALIZE()

    void OnAfterLoad(int awakeMode) override;
    void Reset() override;
    void ApplyDefaultsOnCreate() override;

    // Logs "A Character Controller cannot be a trigger." for true; never a trigger.
    void SetIsTrigger(bool trigger) override;
    // Upright: the segment between the cap centres along world Y, grown by the radius.
    AABB GetBounds() override;
    void CreateShape(Rigidbody* ignoredBody) override;
    void UpdateShapeScale() override;
    void DestroyShape() override;
    // Scale: radius and height again; position: the controller to the new centre, vertical speed 0.
    void TransformChanged(int mask) override;

    // Moves by the displacement; the kit's collision flags (1 sides, 2 above, 4 below), 0 without a
    // controller.
    uint32_t Move(const Vector3f& displacement);
    // The "OnAnimatorMoveBuiltin" handler.
    void OnAnimatorMove(AnimatorMoveData& data);

    void SetRadius(float radius);
    void SetHeight(float height);
    void GetScaledDimensions(float& radius, float& height) const;
    Vector3f GetWorldCenter() const;

    void SetCenter(const Vector3f& centre) { m_Center = centre; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    void SetDetectCollisions(bool detect) { m_DetectCollisions = detect; }
    void SetVerticalSpeed(float speed) { m_VerticalSpeed = speed; }
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    PhysicsKit::Controller* GetController() const { return m_Controller; }

private:
    void ReleaseController();

    PhysicsKit::Controller* m_Controller = nullptr;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0.0f;
    Vector3f m_Velocity;
    uint32_t m_CollisionFlags = 0;
};

// The kit's controller manager of the physics module (made at module start, released at shutdown before
// the scenes); null outside that time or without a kit.
void CreateControllerManager();
void DestroyControllerManager();
PhysicsKit::ControllerManager* GetControllerManager();
