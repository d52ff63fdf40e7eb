#pragma once

// Joints of our physics kit: the six-degree-of-freedom joint (fixed, character and configurable joints),
// the revolute joint and the distance joint, created and released through their scene. Descriptions carry
// the kit's defaults and an IsValid(); a joint answers SaveToDesc/LoadFromDesc with every field.
//
// Frames: each side's anchor, axis and normal are in its actor's frame (world space for an absent actor).
// The kit turns them into Bullet's frames in the bodies' mass frames and follows a later centre-of-mass
// change, so the anchors stay where they were on the actors.
//
// Breaking: after each (sub)step a joint whose maximum force or maximum torque is finite compares the
// force and the torque (about its anchor) it applied with the two maxima separately. A joint over either
// leaves the simulation with state kJointBroken, and the scene's UserNotify::OnJointBreak receives the
// exceeding value inside FetchResults; answering true lets the kit release the joint. A maximum of
// kJointNoBreak (the largest float) never breaks.
//
// Releasing an actor detaches its joints: they stop acting, forget the actor and answer kJointBroken
// until their owner releases them. A broken joint stays broken; LoadFromDesc only stores its description.

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
enum class JointType : uint32_t
{
    kRevolute = 1,
    kDistance = 6,
    kD6 = 9,
};

enum class JointState : uint32_t
{
    kJointUnbound = 0,
    kJointSimulating = 1,
    kJointBroken = 2,
};

enum JointFlag : uint32_t
{
    kJointCollisionEnabled = 1, // the two jointed actors collide with each other
    kJointVisualization = 2,    // recorded only
};

constexpr float kJointNoBreak = 3.4028235e38f;

// A break maximum the kit takes: finite and > 0 (kJointNoBreak for none).
bool IsValidBreakLimit(float maximum);

// The part every joint description shares. Index 0 is the first actor, 1 the second; an absent actor
// (null) is the world, and that side's frame is in world space.
struct JointDesc
{
    Actor* actor[2] = {nullptr, nullptr};
    Vec3 localNormal[2] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}; // squared length within 0.1 of 1
    Vec3 localAxis[2] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};   // |axis . normal| <= 0.1
    Vec3 localAnchor[2];
    float maxForce = kJointNoBreak;  // [N], > 0
    float maxTorque = kJointNoBreak; // [N m], > 0
    float solverExtrapolationFactor = 1.0f; // kept
    uint32_t jointFlags = kJointVisualization;
    void* userData = nullptr;

    JointType GetType() const { return m_Type; }
    // The shared rules: finite values in range, actors different and not both absent, valid frames, break
    // maxima > 0.
    virtual bool IsValid() const;
    // The frames' rules: anchors in range, unit axes and normals (squared length within 0.1 of 1) with
    // |axis . normal| <= 0.1 on each side.
    bool HasValidFrames() const;
    virtual ~JointDesc() = default;

protected:
    explicit JointDesc(JointType type) : m_Type(type) {}
    JointDesc(const JointDesc&) = default;
    JointDesc& operator=(const JointDesc&) = default;
    JointType m_Type;
};

// Six degrees of freedom -------------------------------------------------------------------------------
// The joint frame's x axis is the local axis (twist), y the local normal (swing 1), z axis x normal
// (swing 2); the linear x, y, z motions run along the same axes.
enum D6JointMotion : uint32_t
{
    kD6MotionLocked = 0,
    kD6MotionLimited = 1,
    kD6MotionFree = 2,
};

enum D6JointDriveType : uint32_t
{
    kD6DrivePosition = 1,
    kD6DriveVelocity = 2,
};

enum D6JointFlag : uint32_t
{
    kD6SlerpDrive = 1, // the slerp drive acts as the three angular drives
};

enum JointProjectionMode : uint32_t
{
    kJointProjectionNone = 0,
    kJointProjectionPointMinDist = 1,  // position only
    kJointProjectionLinearMinDist = 2, // position and rotation
};

// A soft limit: value (distance [m] or angle [rad]), restitution (0..1), spring and damper (0: hard).
struct JointLimitSoftDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
    bool IsValid() const; // finite, restitution 0..1, spring and damping >= 0
};

struct JointLimitSoftPairDesc
{
    JointLimitSoftDesc low, high;
};

// A drive: D6JointDriveType bits; spring and damping of a position drive; the force limit of a
// velocity drive.
struct JointDriveDesc
{
    uint32_t driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.4028235e38f;
    bool IsValid() const; // known drive type bits, finite spring, damping and force limit, each >= 0
};

struct D6JointDesc : JointDesc
{
    D6JointDesc() : JointDesc(JointType::kD6) {}
    uint32_t xMotion = kD6MotionFree, yMotion = kD6MotionFree, zMotion = kD6MotionFree;
    uint32_t swing1Motion = kD6MotionFree, swing2Motion = kD6MotionFree, twistMotion = kD6MotionFree;
    JointLimitSoftDesc linearLimit; // the same distance on each limited linear axis (Bullet's limits are per axis)
    JointLimitSoftDesc swing1Limit; // [rad], 0..pi
    JointLimitSoftDesc swing2Limit; // [rad], 0..pi
    JointLimitSoftPairDesc twistLimit; // [rad], -pi <= low <= high <= pi
    JointDriveDesc xDrive, yDrive, zDrive;
    JointDriveDesc swingDrive, twistDrive, slerpDrive;
    Vec3 drivePosition;              // in the first actor's joint frame [m]
    Quat driveOrientation;           // normalised when used; a zero quaternion is the identity
    Vec3 driveLinearVelocity;        // [m/s]
    Vec3 driveAngularVelocity;       // [rad/s] about the joint frame's axes
    uint32_t projectionMode = kJointProjectionNone;
    float projectionDistance = 0.1f; // [m]
    float projectionAngle = 0.0872f; // [rad]
    float gearRatio = 1.0f;          // kept
    uint32_t flags = 0;              // D6JointFlag
    // The shared rules and: motions 0..2; limited swings within [0, pi]; limited twist -pi <= low <=
    // high <= pi; with a limited swing and the other one free, the limited one <= pi/2; no locked
    // angular motion with the slerp drive; springs, dampings and force limits >= 0; restitutions 0..1.
    bool IsValid() const override;
    // The rules above without the shared ones (actors, frames, break maxima).
    bool HasValidSettings() const;
};

// Revolute ----------------------------------------------------------------------------------------------
enum RevoluteJointFlag : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4,
};

struct JointLimitDesc
{
    float value = 0.0f;       // [rad]
    float restitution = 0.0f; // 0..1
    float hardness = 1.0f;    // 0..1, kept
    bool IsValid() const;     // finite, restitution and hardness 0..1
};

struct JointLimitPairDesc
{
    JointLimitDesc low, high;
};

struct MotorDesc
{
    float velTarget = 0.0f; // [rad/s]
    float maxForce = 0.0f;  // [N m], >= 0
    uint32_t freeSpin = 0;  // 1: drives only while slower than the target
    bool IsValid() const;   // finite, maxForce >= 0
};

// Rotation about the local axis; the angle is measured from the local normal.
struct RevoluteJointDesc : JointDesc
{
    RevoluteJointDesc() : JointDesc(JointType::kRevolute) {}
    JointLimitPairDesc limit; // low <= high when the limit is enabled
    MotorDesc motor;
    SpringDesc spring;
    float projectionDistance = 1.0f;  // [m]
    float projectionAngle = 0.0872f;  // [rad]
    uint32_t projectionMode = kJointProjectionNone;
    uint32_t flags = 0; // RevoluteJointFlag
    bool IsValid() const override;
};

// Distance ----------------------------------------------------------------------------------------------
enum DistanceJointFlag : uint32_t
{
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4,
};

// The distance between the two anchors stays in [minDistance, maxDistance]: outside, one row along the
// anchor line, hard or (with the spring flag) a spring with damper. With both limits at 0 the anchors are
// held together by three rows on the world axes, which stay defined when the anchors meet.
struct DistanceJointDesc : JointDesc
{
    DistanceJointDesc() : JointDesc(JointType::kDistance) {}
    float minDistance = 0.0f; // [m], >= 0
    float maxDistance = 0.0f; // [m], >= 0; >= minDistance when both limits are enabled
    SpringDesc spring;        // the target value is ignored
    uint32_t flags = 0;       // DistanceJointFlag
    bool IsValid() const override;
    // A distance the kit takes as either limit: finite and >= 0.
    static bool IsValidDistance(float distance);
};

// Joints ------------------------------------------------------------------------------------------------
class D6Joint;
class RevoluteJoint;
class DistanceJoint;
struct JointBullet;

class Joint
{
public:
    Scene& GetScene() const { return *m_Scene; }
    JointType GetType() const { return m_Type; }
    JointState GetState() const { return m_State; }
    D6Joint* IsD6Joint();
    RevoluteJoint* IsRevoluteJoint();
    DistanceJoint* IsDistanceJoint();

    void* userData = nullptr;

    // The actors (null: the world, or an actor released since).
    void GetActors(Actor** actor0, Actor** actor1) const;
    // [Limit: > 0 each]; kJointNoBreak never breaks.
    void SetBreakable(float maxForce, float maxTorque);
    void GetBreakable(float& maxForce, float& maxTorque) const;
    // The last solved step's force [N] and torque about the anchor [N m] on the first actor's side. Only
    // joints that can break measure them (a finite maximum); others answer 0.
    Vec3 GetLastForce() const { return m_LastForce; }
    Vec3 GetLastTorque() const { return m_LastTorque; }

    // Kit-internal ------------------------------------------------------------------------------------
    virtual const JointDesc& Common() const = 0;
    virtual JointDesc& Common() = 0;
    JointBullet& GetBullet() const { return *m_Bullet; }
    const char* Name() const { return m_Name.c_str(); }
    void SetState(JointState state) { m_State = state; }
    void SetLastFeedback(const Vec3& force, const Vec3& torque)
    {
        m_LastForce = force;
        m_LastTorque = torque;
    }
    virtual ~Joint();

protected:
    Joint(Scene& scene, JointType type);
    bool Reload(const JointDesc& desc, const char* operation);
    Scene* m_Scene;
    JointType m_Type;
    JointState m_State = JointState::kJointSimulating;
    JointBullet* m_Bullet = nullptr;
    std::string m_Name;
    Vec3 m_LastForce, m_LastTorque;

    friend struct SceneJoints;
};

class D6Joint : public Joint
{
public:
    // False, with an error, for an invalid description (the joint keeps its own).
    bool LoadFromDesc(const D6JointDesc& desc);
    void SaveToDesc(D6JointDesc& desc) const { desc = m_Desc; }
    void SetDrivePosition(const Vec3& position);
    void SetDriveOrientation(const Quat& orientation);
    void SetDriveLinearVelocity(const Vec3& velocity);
    void SetDriveAngularVelocity(const Vec3& velocity);

    const JointDesc& Common() const override { return m_Desc; }
    JointDesc& Common() override { return m_Desc; }
    const D6JointDesc& GetDesc() const { return m_Desc; }

private:
    friend struct SceneJoints;
    friend class Joint;
    D6Joint(Scene& scene, const D6JointDesc& desc) : Joint(scene, JointType::kD6), m_Desc(desc) {}
    D6JointDesc m_Desc;
};

class RevoluteJoint : public Joint
{
public:
    bool LoadFromDesc(const RevoluteJointDesc& desc);
    void SaveToDesc(RevoluteJointDesc& desc) const { desc = m_Desc; }
    // The angle [rad] and angular velocity [rad/s] of the second actor about the axis, against the first.
    float GetAngle() const;
    float GetVelocity() const;

    const JointDesc& Common() const override { return m_Desc; }
    JointDesc& Common() override { return m_Desc; }
    const RevoluteJointDesc& GetDesc() const { return m_Desc; }

private:
    friend struct SceneJoints;
    friend class Joint;
    RevoluteJoint(Scene& scene, const RevoluteJointDesc& desc) : Joint(scene, JointType::kRevolute), m_Desc(desc) {}
    RevoluteJointDesc m_Desc;
};

class DistanceJoint : public Joint
{
public:
    bool LoadFromDesc(const DistanceJointDesc& desc);
    void SaveToDesc(DistanceJointDesc& desc) const { desc = m_Desc; }

    const JointDesc& Common() const override { return m_Desc; }
    JointDesc& Common() override { return m_Desc; }
    const DistanceJointDesc& GetDesc() const { return m_Desc; }

private:
    friend struct SceneJoints;
    friend class Joint;
    DistanceJoint(Scene& scene, const DistanceJointDesc& desc) : Joint(scene, JointType::kDistance), m_Desc(desc) {}
    DistanceJointDesc m_Desc;
};
} // namespace PhysicsKit
