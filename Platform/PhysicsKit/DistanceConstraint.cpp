/*
 * Works out per substep which limit of an anchor pair acts and feeds it to Bullet's solver, and
 * appends a spring row to Bullet's hinge. BeforeSubstep measures the anchors, applies springs that
 * are soft for the step as impulses and leaves the other rows in m_Rows; getInfo1 then reports
 * their count and getInfo2 writes them out. Each getInfo2 relies on the row count left by its
 * getInfo1, so they must run in that order.
 */
#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/JointBullet.h"

// The kit's own rows: the distance constraint and the hinge's spring.

namespace PhysicsKit
{
void FillSpringRow(btTypedConstraint::btConstraintInfo2* info, int row, float error, float relativeVelocity,
                   float stiffness, float damping, float inverseMass, float lower, float upper)
{
    const int at = row * info->rowskip;
    const float h = 1.0f / info->fps;
    // Written so that NaN also ends here. With both limits at 0 the row can give no impulse, as
    // between two immovable bodies.
    if (!(inverseMass > 0.0f) || !std::isfinite(inverseMass))
    {
        info->m_lowerLimit[at] = 0.0f;
        info->m_upperLimit[at] = 0.0f;
        return;
    }
    const float mass = 1.0f / inverseMass;
    const float s = h * stiffness + damping; // h k + c
    // Past this test the CFM is at most 0.5. With h = 1/60, mass 1 and no damping the border is a
    // stiffness of 7200: at 36000, s is 600 and h * s is 10, so the CFM is 0.1 and the ERP 1.
    if (h * s >= 2.0f * mass)
    {
        info->m_constraintError[at] = info->fps * (h * stiffness / s) * error;
        info->cfm[at] = mass / (h * s);
        info->m_lowerLimit[at] = lower;
        info->m_upperLimit[at] = upper;
        return;
    }
    // Equal limits pin the solver to this impulse. At stiffness 1000, error 0.01 and no damping it
    // is 10 / 60, about 0.167. The clamp keeps a one-sided row from acting the wrong way when
    // damping outweighs the spring.
    const float impulse = std::min(std::max(h * (stiffness * error - damping * relativeVelocity), lower), upper);
    info->m_constraintError[at] = 0.0f;
    info->cfm[at] = 0.0f;
    info->m_lowerLimit[at] = impulse;
    info->m_upperLimit[at] = impulse;
}

namespace
{
// J M^-1 J^T of a row with a unit linear part n on A (-n on B) and the given angular parts.
float RowInverseMass(const btRigidBody& a, const btRigidBody& b, const btVector3& angularA,
                     const btVector3& angularB)
{
    return a.getInvMass() + b.getInvMass() + angularA.dot(a.getInvInertiaTensorWorld() * angularA) +
           angularB.dot(b.getInvInertiaTensorWorld() * angularB);
}
} // namespace

KitDistanceConstraint::KitDistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA,
                                             const btVector3& pivotB)
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), m_PivotA(pivotA), m_PivotB(pivotB)
{
}

void KitDistanceConstraint::SetLimits(float minDistance, float maxDistance, uint32_t flags, float spring,
                                      float damper)
{
    m_Min = minDistance;
    m_Max = maxDistance;
    m_Flags = flags;
    m_Spring = spring;
    m_Damper = damper;
}

float KitDistanceConstraint::GetDistance() const
{
    const btVector3 a = m_rbA.getCenterOfMassTransform() * m_PivotA;
    const btVector3 b = m_rbB.getCenterOfMassTransform() * m_PivotB;
    return (b - a).length();
}

void KitDistanceConstraint::Evaluate()
{
    const btTransform& ta = m_rbA.getCenterOfMassTransform();
    const btTransform& tb = m_rbB.getCenterOfMassTransform();
    const btVector3 rA = ta.getBasis() * m_PivotA;
    const btVector3 rB = tb.getBasis() * m_PivotB;
    const btVector3 d = (tb.getOrigin() + rB) - (ta.getOrigin() + rA);
    m_Length = d.length();
    // Anchors this close or closer keep the last direction, at first the x axis, rather than
    // dividing by almost nothing.
    if (m_Length > 1e-6f)
        m_Direction = d / m_Length;
    const bool maxOn = (m_Flags & kDistanceMaxEnabled) != 0;
    const bool minOn = (m_Flags & kDistanceMinEnabled) != 0;
    // A hard limit acts from the step that would cross it (and stops the anchors on it); a spring only
    // beyond it.
    float next = m_Length;
    if ((m_Flags & kDistanceSpringEnabled) == 0)
    {
        const btVector3 vA = m_rbA.getLinearVelocity() + m_rbA.getAngularVelocity().cross(rA);
        const btVector3 vB = m_rbB.getLinearVelocity() + m_rbB.getAngularVelocity().cross(rB);
        // The rate of separation carried over one step: at length 1.95 and 6 m/s apart with a step
        // of 1/60, next is 2.05 and a maximum of 2 already acts.
        next = m_Length + (vB - vA).dot(m_Direction) * m_Step;
    }
    // The order of the tests decides: a maximum at or below zero takes all three axes, and when
    // both limits would act the maximum wins.
    m_Mode = Mode::kSlack;
    // A band closed at zero holds the anchors together: the anchor line has no direction when they meet.
    if (maxOn && m_Max <= 0.0f)
        m_Mode = Mode::kAxes;
    else if (maxOn && (m_Length > m_Max || next > m_Max))
        m_Mode = Mode::kMaximum;
    else if (minOn && (m_Length < m_Min || next < m_Min))
        m_Mode = Mode::kMinimum;
}

// The rows of this step. A spring row that is soft for its step is applied at once as the spring's
// impulse (the same impulse a fixed row would give, without a row for the solver to iterate).
void KitDistanceConstraint::Prepare(bool applySprings)
{
    Evaluate();
    const btTransform& ta = m_rbA.getCenterOfMassTransform();
    const btTransform& tb = m_rbB.getCenterOfMassTransform();
    const btVector3 rA = ta.getBasis() * m_PivotA;
    const btVector3 rB = tb.getBasis() * m_PivotB;
    const btVector3 offset = (tb.getOrigin() + rB) - (ta.getOrigin() + rA);
    Row rows[3];
    int count = 0;
    switch (m_Mode)
    {
    case Mode::kSlack:
        break;
    case Mode::kAxes:
        for (int axis = 0; axis < 3; ++axis)
        {
            btVector3 n(0, 0, 0);
            n[axis] = 1.0f;
            rows[count++] = Row{n, offset[axis], -SIMD_INFINITY, SIMD_INFINITY};
        }
        break;
    case Mode::kMaximum:
        // A positive impulse moves A along the direction to B, so limits from 0 up can pull but
        // not push. The error is negative while the anchors are still inside the band.
        rows[count++] = Row{m_Direction, m_Length - m_Max, 0.0f, SIMD_INFINITY};
        break;
    case Mode::kMinimum:
        rows[count++] = Row{m_Direction, m_Length - m_Min, -SIMD_INFINITY, 0.0f};
        break;
    }
    m_RowCount = 0;
    const bool soft = (m_Flags & kDistanceSpringEnabled) != 0;
    const float h = m_Step;
    for (int r = 0; r < count; ++r)
    {
        const Row& row = rows[r];
        if (soft && applySprings)
        {
            const float inverseMass = RowInverseMass(m_rbA, m_rbB, rA.cross(row.n), -rB.cross(row.n));
            // The same border as in FillSpringRow with both sides divided by the mass, so the rows
            // applied here are those that would be pinned to a fixed impulse there.
            const float stiffness = h * (h * m_Spring + m_Damper);
            if (inverseMass > 0.0f && stiffness * inverseMass < 2.0f)
            {
                // Read inside the loop because the impulse of an earlier row has already changed
                // the velocities, which matters with three axis rows.
                const btVector3 vA = m_rbA.getLinearVelocity() + m_rbA.getAngularVelocity().cross(rA);
                const btVector3 vB = m_rbB.getLinearVelocity() + m_rbB.getAngularVelocity().cross(rB);
                const float relative = (vA - vB).dot(row.n);
                const float impulse =
                    std::min(std::max(h * (m_Spring * row.error - m_Damper * relative), row.lower), row.upper);
                m_rbA.applyImpulse(row.n * impulse, rA);
                m_rbB.applyImpulse(row.n * -impulse, rB);
                m_SpringImpulse += row.n * impulse;
                continue;
            }
        }
        m_Rows[m_RowCount++] = row;
    }
    m_Prepared = applySprings;
}

void KitDistanceConstraint::BeforeSubstep(float h)
{
    // The step must be set before Prepare, which looks ahead by it. Clearing the sum makes it
    // cover one substep.
    m_Step = h;
    m_SpringImpulse.setZero();
    Prepare(true);
}

void KitDistanceConstraint::getInfo1(btConstraintInfo1* info)
{
    // A solve without a BeforeSubstep chooses its rows here, with no impulse applied; a soft
    // spring then reaches the solver as a fixed row. Clearing the flag makes each preparation
    // serve one solve.
    if (!m_Prepared)
        Prepare(false);
    m_Prepared = false;
    info->m_numConstraintRows = m_RowCount;
    info->nub = 6 - m_RowCount;
}

void KitDistanceConstraint::getInfo2(btConstraintInfo2* info)
{
    const btTransform& ta = m_rbA.getCenterOfMassTransform();
    const btTransform& tb = m_rbB.getCenterOfMassTransform();
    const btVector3 rA = ta.getBasis() * m_PivotA;
    const btVector3 rB = tb.getBasis() * m_PivotB;
    const btVector3 vA = m_rbA.getLinearVelocity() + m_rbA.getAngularVelocity().cross(rA);
    const btVector3 vB = m_rbB.getLinearVelocity() + m_rbB.getAngularVelocity().cross(rB);
    const bool soft = (m_Flags & kDistanceSpringEnabled) != 0;
    for (int r = 0; r < m_RowCount; ++r)
    {
        const Row& row = m_Rows[r];
        const int at = r * info->rowskip;
        const btVector3 angularA = rA.cross(row.n);
        const btVector3 angularB = -rB.cross(row.n);
        for (int k = 0; k < 3; ++k)
        {
            info->m_J1linearAxis[at + k] = row.n[k];
            info->m_J1angularAxis[at + k] = angularA[k];
            info->m_J2linearAxis[at + k] = -row.n[k];
            info->m_J2angularAxis[at + k] = angularB[k];
        }
        if (soft)
        {
            FillSpringRow(info, r, row.error, (vA - vB).dot(row.n), m_Spring, m_Damper,
                          RowInverseMass(m_rbA, m_rbB, angularA, angularB), row.lower, row.upper);
            continue;
        }
        // Inside the band the row allows the approach that ends on the limit; beyond it, ERP pulls back.
        const bool bilateral = row.lower < 0.0f && row.upper > 0.0f;
        // Splits the error: inside is the room left before the limit, beyond the overshoot. For a
        // maximum of 2 at 60 steps a second, length 1.95 gives -0.05 and lets the anchors part at
        // up to 3 m/s, ending on the limit; length 2.05 with an ERP of 0.2 asks for 0.6 m/s of
        // approach. A row limited both ways has no inside.
        const float inside = bilateral         ? 0.0f
                             : row.upper > 0.0f ? std::min(row.error, 0.0f)
                                                : std::max(row.error, 0.0f);
        const float beyond = row.error - inside;
        info->m_constraintError[at] = info->fps * (inside + info->erp * beyond);
        info->m_lowerLimit[at] = row.lower;
        info->m_upperLimit[at] = row.upper;
    }
}

// Hinge ---------------------------------------------------------------------------------------------------
float KitHinge::KitAngle() const
{
    const btMatrix3x3 a = m_rbA.getCenterOfMassTransform().getBasis() * getAFrame().getBasis();
    const btMatrix3x3 b = m_rbB.getCenterOfMassTransform().getBasis() * getBFrame().getBasis();
    const btVector3 axis = a.getColumn(2);
    const btVector3 xa = a.getColumn(0);
    const btVector3 xb = b.getColumn(0);
    // The arguments are the sine and cosine of the turn from A's x axis to B's about A's z axis: a
    // quarter turn gives (1, 0) and so pi/2.
    return std::atan2(xa.cross(xb).dot(axis), xa.dot(xb));
}

float KitHinge::KitVelocity() const
{
    const btVector3 axis = m_rbA.getCenterOfMassTransform().getBasis() * getAFrame().getBasis().getColumn(2);
    return (m_rbB.getAngularVelocity() - m_rbA.getAngularVelocity()).dot(axis);
}

void KitHinge::getInfo1(btConstraintInfo1* info)
{
    btHingeConstraint::getInfo1(info);
    // Bullet's own count is also the number of the row after its last, which is where getInfo2
    // puts the spring.
    m_BaseRows = info->m_numConstraintRows;
    if (m_SpringOn)
    {
        info->m_numConstraintRows += 1;
        info->nub = std::max(0, info->nub - 1);
    }
}

void KitHinge::getInfo2(btConstraintInfo2* info)
{
    btHingeConstraint::getInfo2(info);
    if (!m_SpringOn)
        return;
    const int at = m_BaseRows * info->rowskip;
    const btVector3 axis = m_rbA.getCenterOfMassTransform().getBasis() * getAFrame().getBasis().getColumn(2);
    for (int k = 0; k < 3; ++k)
    {
        // Angular parts alone are written, so the row passes a torque and no push between the
        // bodies.
        info->m_J1angularAxis[at + k] = axis[k];
        info->m_J2angularAxis[at + k] = -axis[k];
    }
    // Positive impulses turn A forward and B back: the error is B's angle past the target.
    float error = KitAngle() - m_Target;
    // Takes the shorter way round: angle 3 against target -3 gives 6, which becomes about -0.283.
    error = std::remainder(error, 2.0f * SIMD_PI);
    const float relative = -KitVelocity();
    const float inverseMass = axis.dot(m_rbA.getInvInertiaTensorWorld() * axis) +
                              axis.dot(m_rbB.getInvInertiaTensorWorld() * axis);
    FillSpringRow(info, m_BaseRows, error, relative, m_Spring, m_Damper, inverseMass, -SIMD_INFINITY,
                  SIMD_INFINITY);
}
} // namespace PhysicsKit
