#pragma once

// The Bullet side of the kit's joints: the per-scene joint list, each joint's Bullet constraint and the
// kit's own constraints (the distance constraint and the hinge with a spring row). Only the kit's sources
// and its tests include this header.

#include <vector>

#include "Platform/PhysicsKit/Joints.h"
#include "Platform/PhysicsKit/KitBullet.h"

namespace PhysicsKit
{
// One spring-damper row whose Jacobian is already written: `error` is the row's position error (the row
// pushes J.v towards positive values when it is positive), `relativeVelocity` is J.v, `inverseMass` the
// row's J M^-1 J^T. Impulses are clamped to [lower, upper].
//
// Bullet's joint rows take their softness (CFM) relative to the row's mass and converge only while it
// stays below 1, so a spring that is soft for its step (h^2 k + h c < 2 m) cannot be written as ERP and
// CFM: it applies the spring's impulse of the step, h (k error - c J.v), as a fixed row instead (the
// solver then integrates it semi-implicitly, as Bullet's own springs do). Stiffer springs get the ERP
// h k / (h k + c) and the CFM m / (h (h k + c)), stable at any stiffness.
void FillSpringRow(btTypedConstraint::btConstraintInfo2* info, int row, float error, float relativeVelocity,
                   float stiffness, float damping, float inverseMass, float lower, float upper);

// The distance constraint between two anchor points (in the bodies' mass frames).
class KitDistanceConstraint : public btTypedConstraint
{
public:
    KitDistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB);
    void SetPivots(const btVector3& pivotA, const btVector3& pivotB)
    {
        m_PivotA = pivotA;
        m_PivotB = pivotB;
    }
    void SetLimits(float minDistance, float maxDistance, uint32_t flags, float spring, float damper);
    // Before each substep of h [s]: the rows of the step; springs that are soft for the step apply their
    // impulse at once.
    void BeforeSubstep(float h);
    void Forget()
    {
        m_Prepared = false;
        m_SpringImpulse.setZero();
    }
    // The spring impulse applied by BeforeSubstep on A [N s] (outside the solver's feedback).
    const btVector3& GetSpringImpulse() const { return m_SpringImpulse; }
    // The anchors' distance now [m].
    float GetDistance() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    enum class Mode
    {
        kSlack,
        kMaximum, // one row: pull the anchors together (hard: before the limit is crossed)
        kMinimum, // one row: push them apart (the same)
        kAxes,    // three rows on the world axes: the anchors together
    };
    struct Row
    {
        btVector3 n; // on A; -n on B
        float error, lower, upper;
    };
    void Evaluate();
    void Prepare(bool applySprings);
    btVector3 m_PivotA, m_PivotB;
    float m_Min = 0.0f, m_Max = 0.0f, m_Spring = 0.0f, m_Damper = 0.0f;
    uint32_t m_Flags = 0;
    Mode m_Mode = Mode::kSlack;
    btVector3 m_Direction{1, 0, 0}; // from A's anchor to B's, kept for anchors that meet
    float m_Length = 0.0f;
    float m_Step = 1.0f / 60.0f;
    Row m_Rows[3];
    int m_RowCount = 0;
    bool m_Prepared = false;
    btVector3 m_SpringImpulse{0, 0, 0};
};

// Bullet's hinge with an optional spring row of our own about its axis and a free-spinning motor.
class KitHinge : public btHingeConstraint
{
public:
    KitHinge(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
        : btHingeConstraint(a, b, frameA, frameB, false)
    {
    }
    void SetSpring(bool enabled, float spring, float damper, float target)
    {
        m_SpringOn = enabled && (spring > 0.0f || damper > 0.0f);
        m_Spring = spring;
        m_Damper = damper;
        m_Target = target;
    }
    // The second body's rotation about the axis against the first [rad], right-handed, in (-pi, pi].
    float KitAngle() const;
    float KitVelocity() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    bool m_SpringOn = false;
    float m_Spring = 0.0f, m_Damper = 0.0f, m_Target = 0.0f;
    int m_BaseRows = 0;
};

// The drive and the soft limit of a six-degree-of-freedom axis (0-2 linear, 3 twist, 4 swing 1, 5 swing 2).
const JointDriveDesc& DriveOf(const D6JointDesc& desc, int axis);
const JointLimitSoftDesc& SoftLimitOf(const D6JointDesc& desc, int axis);

struct JointBullet
{
    btTypedConstraint* constraint = nullptr;
    btJointFeedback feedback;
    bool inWorld = false;
    bool collide = false;
    // The mass frames the Bullet frames were made with; a change moves the frames with them.
    Mat34 massPose[2];
    bool hasActor[2] = {false, false};
};

struct SceneJoints
{
    explicit SceneJoints(Scene& scene);
    ~SceneJoints();

    Joint* Create(const JointDesc& desc);
    void Release(Joint& joint);
    // Checks a description for this scene: valid, and its actors live in this scene.
    bool Check(const JointDesc& desc, const char* operation) const;
    // Builds the joint's Bullet constraint from its description and adds it to the world.
    void Build(Joint& joint);
    void Unbuild(Joint& joint);
    // Drives, soft limits and motors that depend on the step; frames after a mass-frame change.
    void BeforeStep(float dt);
    // The distance joints' rows and spring impulses before each substep.
    void BeforeSubstep(float dt);
    // Breaking and projection after each (sub)step.
    void AfterSubstep(float dt);
    void Deliver();
    void DetachActor(const Actor& actor);
    bool Owns(const Joint& joint) const;
    btTransform BulletFrame(const Joint& joint, int side) const;
    void RefreshFrames(Joint& joint);
    void Project(Joint& joint);
    void SoftLimits(btGeneric6DofSpring2Constraint& constraint, const D6JointDesc& desc);

    Scene& scene;
    btEmptyShape emptyShape;
    btRigidBody worldBody; // the world side of a joint with one actor: static, at the origin
    std::vector<Joint*> joints;
    struct PendingBreak
    {
        Joint* joint;
        float value;
    };
    std::vector<PendingBreak> breaks;
    float stepLength = 1.0f / 60.0f;
    bool delivering = false;
};
} // namespace PhysicsKit
