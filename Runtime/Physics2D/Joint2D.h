#pragma once

// The 2D joints: components that tie the Box2D body of the Rigidbody2D on their own game object to a
// second body, that of the Rigidbody2D named by m_ConnectedRigidBody or, when none is named, the world's
// static ground body. Each component owns at most one Box2D joint and never changes it in place: every
// change destroys it and creates it again from the stored fields (re-creation). Joints have no break
// force; they last until their component removes them. Main thread only.
//
// Box2D 2.4.1 has no rope joint and no frequency/damping-ratio springs: a rope is a distance joint with
// minimum 0 and maximum m_Distance, a rigid distance joint has minimum = maximum = length, and spring
// stiffness and damping come from b2LinearStiffness with the bodies' masses at creation (a later mass
// change reaches the spring at its next re-creation).

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

class b2Body;
class b2Joint;
struct b2JointDef;
struct b2Vec2;

// Degrees (and degrees per second) to radians: π/180 in single precision.
constexpr float kJoint2DDegToRad = 0.017453292f;

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f; // [deg/s]; the slider's motor uses the same factor (see SliderJoint2D)
    float m_MaximumMotorForce = 10000.0f; // handed to Box2D unconverted

    // Speed within [-1000000, 1000000], force within [0, 1000000].
    void CheckConsistency();

    static const char* GetTypeString() { return "JointMotor2D"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
};

struct JointAngleLimit2D
{
    float m_LowerAngle = 0.0f;   // [deg]
    float m_UpperAngle = 359.0f; // [deg]

    static const char* GetTypeString() { return "JointAngleLimit2D"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;

    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f; // [Hz]
    float m_Angle = 90.0f;    // [deg] of the suspension axis in the own body's frame

    static const char* GetTypeString() { return "JointSuspension2D"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
};

class Joint2D : public Behaviour
{
    DECLARE_OBJECT_CLASS(Joint2D, Behaviour)

    Joint2D(MemoryLabel label, ObjectCreateMode mode);
    // A Box2D joint still held is destroyed, so none is left whose user data names a freed component.
    ~Joint2D() override;

    // Behaviour's step; then, for a plain call (0) and for writes by the animation system (16),
    // re-creation.
    void OnAfterLoad(int awakeMode) override;
    // Destroys the joint, discarding kept state when the component or its game object is about to go
    // (operations 2 and 3).
    void Deactivate(int operation) override;
    void Reset() override;

    // Stored form after Behaviour's: "m_CollideConnected" (bool, aligned), "m_ConnectedRigidBody".
    DECLARE_OBJECT_SERIALIZE()

    // Destroys the joint; then creates it when the game object is active and the component enabled.
    // Inside a world step the whole re-creation follows the step.
    void Recreate(bool discardState);
    // Destroys the Box2D joint when there is one. The hinge and the slider first keep (or, with
    // discardState, forget) their reference angle.
    virtual void DestroyJoint(bool discardState);

    void SetConnectedRigidBody(Rigidbody2D* body) { m_ConnectedRigidBody = PPtr<Rigidbody2D>(body); }
    Rigidbody2D* GetConnectedRigidBody() const { return m_ConnectedRigidBody.Get(); }
    void SetCollideConnected(bool collide) { m_CollideConnected = collide; }
    bool GetCollideConnected() const { return m_CollideConnected; }
    b2Joint* GetJoint() const { return m_Joint; }

    // The body of the Rigidbody2D on the own game object, made when missing; null without one.
    b2Body* GetOwnBody() const;
    // The connected Rigidbody2D's body (made when missing) when the reference resolves, else the
    // ground body.
    b2Body* GetConnectedBody() const;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

    // Fills this kind's definition and hands it to CreateJoint.
    virtual void Create() = 0;
    // Bodies, collide flag and user data into def; the joint made unless the game object is inactive,
    // has no Rigidbody2D of its own, or connects to itself (a warning each); both bodies woken.
    void CreateJoint(b2JointDef& def);

    bool m_CollideConnected;
    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    b2Joint* m_Joint;
};

class AnchoredJoint2D : public Joint2D
{
    DECLARE_OBJECT_CLASS(AnchoredJoint2D, Joint2D)

    AnchoredJoint2D(MemoryLabel label, ObjectCreateMode mode);
    ~AnchoredJoint2D() override;

    // A non-finite anchor becomes (0, 0).
    void CheckConsistency() override;
    void Reset() override;

    // Stored form after Joint2D's: "m_Anchor", "m_ConnectedAnchor" (Vector2f each).
    DECLARE_OBJECT_SERIALIZE()

    // In the own object's local space; re-creates an existing joint.
    virtual void SetAnchor(const Vector2f& anchor);
    // In the connected object's local space, or a world point without a connected rigid body;
    // re-creates an existing joint.
    virtual void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

protected:
    // The checks every kind makes before filling its definition, and the anchors in the bodies' local
    // spaces (each anchor times the lossy scale of its object's transform; the connected anchor unscaled
    // on the ground body). False when nothing is to be made: the game object is inactive, the connected
    // rigid body's game object is missing or inactive, or (requireConnectedBody) no connected rigid body
    // resolves.
    bool PrepareAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB, bool requireConnectedBody) const;

    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

// The angle of the connected body relative to the own body at first creation [rad], kept over
// re-creations that do not discard state (hinge and slider).
struct SavedReferenceAngle2D
{
    float angle = 0.0f;
    bool isSet = false;

    // The kept angle, else that of bodyB minus that of bodyA (0 without both bodies).
    float Resolve(const b2Body* bodyA, const b2Body* bodyB) const;
    // At destruction: forgotten with discardState, else kept from the joint when there is one.
    void OnDestroy(bool discardState, bool hasJoint, float jointReferenceAngle);
};

// Enters the joint classes into the module's class callbacks (register callbacks only).
void RegisterJoint2DClasses();

// Destroys every joint attached to body: a component's joint through its DestroyJoint(discardState),
// others directly. Called when the body goes.
void DestroyJointsOfBody2D(b2Body& body, bool discardState);
// Re-creates every component joint attached to body (without discarding state).
void RecreateJointsOfBody2D(b2Body& body);
