#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/PhysicsKit/JointBullet.h"

// Joints over Bullet: the six-degree-of-freedom joint is a btGeneric6DofSpring2Constraint, the revolute
// joint Bullet's hinge with our own spring row (KitHinge), the distance joint our own constraint. Each
// joint's description stays the kit's truth; the Bullet constraint is made from it on creation and on
// every LoadFromDesc.

namespace PhysicsKit
{
namespace
{
constexpr float kPi = 3.14159265358979f;

bool Finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

float Length2(const Vec3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool UnitEnough(const Vec3& v)
{
    return IsFinite(v) && std::fabs(Length2(v) - 1.0f) <= 0.1f;
}

bool ValidSpring(const SpringDesc& spring)
{
    return spring.IsValid();
}

// The joint frame on one side, in its actor's frame: columns x = axis, y = normal (made perpendicular),
// z = x cross y (the six-degree-of-freedom joint's twist, swing 1 and swing 2 axes).
btMatrix3x3 D6Basis(const Vec3& axis, const Vec3& normal)
{
    const btVector3 x = ToBullet(axis).normalized();
    btVector3 y = ToBullet(normal);
    y = (y - x * x.dot(y)).normalized();
    const btVector3 z = x.cross(y);
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// Bullet's hinge turns about its frame's z axis and measures from x: x = normal, y = axis x normal, z = axis.
btMatrix3x3 HingeBasis(const Vec3& axis, const Vec3& normal)
{
    const btVector3 z = ToBullet(axis).normalized();
    btVector3 x = ToBullet(normal);
    x = (x - z * z.dot(x)).normalized();
    const btVector3 y = z.cross(x);
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

btQuaternion DriveRotation(const Quat& q)
{
    btQuaternion r(q.x, q.y, q.z, q.w);
    const float length2 = r.length2();
    if (!(length2 > 1e-12f) || !std::isfinite(length2))
        return btQuaternion::getIdentity();
    return r / std::sqrt(length2);
}

const char* TypeName(JointType type)
{
    switch (type)
    {
    case JointType::kD6:
        return "D6";
    case JointType::kRevolute:
        return "revolute";
    case JointType::kDistance:
        return "distance";
    }
    return "unknown";
}

bool Same(const Mat34& a, const Mat34& b)
{
    return std::memcmp(&a, &b, sizeof(Mat34)) == 0;
}

void InternalTick(btDynamicsWorld* world, btScalar timeStep)
{
    static_cast<SceneJoints*>(world->getWorldUserInfo())->AfterSubstep(timeStep);
}

void InternalPreTick(btDynamicsWorld* world, btScalar timeStep)
{
    static_cast<SceneJoints*>(world->getWorldUserInfo())->BeforeSubstep(timeStep);
}

bool Awake(const btTypedConstraint& constraint)
{
    const btRigidBody& a = constraint.getRigidBodyA();
    const btRigidBody& b = constraint.getRigidBodyB();
    return (a.getInvMass() > 0.0f && a.isActive()) || (b.getInvMass() > 0.0f && b.isActive());
}
} // namespace

// Descriptions --------------------------------------------------------------------------------------------
bool IsValidBreakLimit(float maximum)
{
    return std::isfinite(maximum) && maximum > 0.0f;
}

bool JointLimitSoftDesc::IsValid() const
{
    return Finite({value, restitution, spring, damping}) && restitution >= 0.0f && restitution <= 1.0f &&
           spring >= 0.0f && damping >= 0.0f;
}

bool JointDriveDesc::IsValid() const
{
    return driveType <= (kD6DrivePosition | kD6DriveVelocity) && Finite({spring, damping, forceLimit}) &&
           spring >= 0.0f && damping >= 0.0f && forceLimit >= 0.0f;
}

bool JointLimitDesc::IsValid() const
{
    return Finite({value, restitution, hardness}) && restitution >= 0.0f && restitution <= 1.0f &&
           hardness >= 0.0f && hardness <= 1.0f;
}

bool MotorDesc::IsValid() const
{
    return Finite({velTarget, maxForce}) && maxForce >= 0.0f;
}

bool DistanceJointDesc::IsValidDistance(float distance)
{
    return std::isfinite(distance) && distance >= 0.0f;
}

bool JointDesc::HasValidFrames() const
{
    for (int side = 0; side < 2; ++side)
    {
        if (!IsInRange(localAnchor[side]) || !UnitEnough(localAxis[side]) || !UnitEnough(localNormal[side]))
            return false;
        if (std::fabs(Dot(localAxis[side], localNormal[side])) > 0.1f)
            return false;
    }
    return true;
}

bool JointDesc::IsValid() const
{
    if (actor[0] == nullptr && actor[1] == nullptr)
        return false;
    if (actor[0] == actor[1])
        return false;
    return HasValidFrames() && IsValidBreakLimit(maxForce) && IsValidBreakLimit(maxTorque) &&
           std::isfinite(solverExtrapolationFactor) && solverExtrapolationFactor > 0.0f;
}

bool D6JointDesc::IsValid() const
{
    return JointDesc::IsValid() && HasValidSettings();
}

bool D6JointDesc::HasValidSettings() const
{
    const uint32_t motions[] = {xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion};
    for (uint32_t motion : motions)
        if (motion > kD6MotionFree)
            return false;
    if (!linearLimit.IsValid() || !swing1Limit.IsValid() || !swing2Limit.IsValid() || !twistLimit.low.IsValid() ||
        !twistLimit.high.IsValid() || linearLimit.value < 0.0f)
        return false;
    for (const JointDriveDesc* drive : {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive})
        if (!drive->IsValid())
            return false;
    if (!IsInRange(drivePosition) || !IsInRange(driveLinearVelocity) || !IsInRange(driveAngularVelocity) ||
        !Finite({driveOrientation.x, driveOrientation.y, driveOrientation.z, driveOrientation.w}))
        return false;
    if (projectionMode > kJointProjectionLinearMinDist || !Finite({projectionDistance, projectionAngle, gearRatio}) ||
        projectionDistance < 0.0f || projectionAngle < 0.0f)
        return false;
    if (swing1Motion == kD6MotionLimited && !(swing1Limit.value >= 0.0f && swing1Limit.value <= kPi))
        return false;
    if (swing2Motion == kD6MotionLimited && !(swing2Limit.value >= 0.0f && swing2Limit.value <= kPi))
        return false;
    if (swing1Motion == kD6MotionLimited && swing2Motion == kD6MotionFree && swing1Limit.value > kPi / 2.0f)
        return false;
    if (swing2Motion == kD6MotionLimited && swing1Motion == kD6MotionFree && swing2Limit.value > kPi / 2.0f)
        return false;
    if (twistMotion == kD6MotionLimited &&
        !(twistLimit.low.value >= -kPi && twistLimit.low.value <= twistLimit.high.value &&
          twistLimit.high.value <= kPi))
        return false;
    if ((flags & kD6SlerpDrive) != 0 &&
        (swing1Motion == kD6MotionLocked || swing2Motion == kD6MotionLocked || twistMotion == kD6MotionLocked))
        return false;
    return true;
}

bool RevoluteJointDesc::IsValid() const
{
    if (!JointDesc::IsValid())
        return false;
    if (!limit.low.IsValid() || !limit.high.IsValid() || !ValidSpring(spring) || !motor.IsValid())
        return false;
    if (!Finite({projectionDistance, projectionAngle}) || projectionDistance < 0.0f || projectionAngle < 0.0f ||
        projectionMode > kJointProjectionLinearMinDist)
        return false;
    if ((flags & kRevoluteLimitEnabled) != 0 && limit.low.value > limit.high.value)
        return false;
    return true;
}

bool DistanceJointDesc::IsValid() const
{
    if (!JointDesc::IsValid() || !ValidSpring(spring))
        return false;
    if (!IsValidDistance(minDistance) || !IsValidDistance(maxDistance))
        return false;
    const uint32_t both = kDistanceMinEnabled | kDistanceMaxEnabled;
    return (flags & both) != both || minDistance <= maxDistance;
}

// Joint -----------------------------------------------------------------------------------------------------
Joint::Joint(Scene& scene, JointType type)
    : m_Scene(&scene), m_Type(type), m_Bullet(new JointBullet),
      m_Name(std::string(TypeName(type)) + " joint#" + std::to_string(scene.GetSdk().NextObjectId()))
{
}

Joint::~Joint()
{
    delete m_Bullet;
}

D6Joint* Joint::IsD6Joint()
{
    return m_Type == JointType::kD6 ? static_cast<D6Joint*>(this) : nullptr;
}

RevoluteJoint* Joint::IsRevoluteJoint()
{
    return m_Type == JointType::kRevolute ? static_cast<RevoluteJoint*>(this) : nullptr;
}

DistanceJoint* Joint::IsDistanceJoint()
{
    return m_Type == JointType::kDistance ? static_cast<DistanceJoint*>(this) : nullptr;
}

void Joint::GetActors(Actor** actor0, Actor** actor1) const
{
    if (actor0 != nullptr)
        *actor0 = Common().actor[0];
    if (actor1 != nullptr)
        *actor1 = Common().actor[1];
}

void Joint::SetBreakable(float maxForce, float maxTorque)
{
    Sdk& sdk = m_Scene->GetSdk();
    if (sdk.IsRecording())
        sdk.Record(m_Name + ".SetBreakable(" + FormatFloat(maxForce) + ", " + FormatFloat(maxTorque) + ")");
    if (!IsValidBreakLimit(maxForce) || !IsValidBreakLimit(maxTorque))
    {
        KIT_ERROR(sdk, kErrorInvalidParameter, "Joint::SetBreakable: maxima must be finite and > 0");
        return;
    }
    Common().maxForce = maxForce;
    Common().maxTorque = maxTorque;
    if (m_State == JointState::kJointSimulating)
    {
        // Feedback only for joints that can break.
        btTypedConstraint* constraint = m_Bullet->constraint;
        const bool breakable = maxForce < kJointNoBreak || maxTorque < kJointNoBreak;
        constraint->setJointFeedback(breakable ? &m_Bullet->feedback : nullptr);
    }
}

void Joint::GetBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = Common().maxForce;
    maxTorque = Common().maxTorque;
}

// Loads a checked description: a simulating joint is rebuilt from it, a broken one only keeps it.
bool Joint::Reload(const JointDesc& desc, const char* operation)
{
    SceneJoints& joints = m_Scene->GetJoints();
    if (!joints.Check(desc, operation))
        return false;
    if (m_State == JointState::kJointSimulating)
        joints.Unbuild(*this);
    switch (m_Type)
    {
    case JointType::kD6:
        static_cast<D6Joint*>(this)->m_Desc = static_cast<const D6JointDesc&>(desc);
        break;
    case JointType::kRevolute:
        static_cast<RevoluteJoint*>(this)->m_Desc = static_cast<const RevoluteJointDesc&>(desc);
        break;
    case JointType::kDistance:
        static_cast<DistanceJoint*>(this)->m_Desc = static_cast<const DistanceJointDesc&>(desc);
        break;
    }
    if (m_State == JointState::kJointSimulating)
        joints.Build(*this);
    return true;
}

bool D6Joint::LoadFromDesc(const D6JointDesc& desc)
{
    return Reload(desc, "D6Joint::LoadFromDesc");
}

bool RevoluteJoint::LoadFromDesc(const RevoluteJointDesc& desc)
{
    return Reload(desc, "RevoluteJoint::LoadFromDesc");
}

bool DistanceJoint::LoadFromDesc(const DistanceJointDesc& desc)
{
    return Reload(desc, "DistanceJoint::LoadFromDesc");
}

#define KIT_D6_DRIVE_SETTER(Name, Type, Field)                                                                \
    void D6Joint::Name(const Type& value)                                                                    \
    {                                                                                                        \
        D6JointDesc desc = m_Desc;                                                                           \
        desc.Field = value;                                                                                  \
        Reload(desc, "D6Joint::" #Name);                                                                     \
    }
KIT_D6_DRIVE_SETTER(SetDrivePosition, Vec3, drivePosition)
KIT_D6_DRIVE_SETTER(SetDriveOrientation, Quat, driveOrientation)
KIT_D6_DRIVE_SETTER(SetDriveLinearVelocity, Vec3, driveLinearVelocity)
KIT_D6_DRIVE_SETTER(SetDriveAngularVelocity, Vec3, driveAngularVelocity)
#undef KIT_D6_DRIVE_SETTER

float RevoluteJoint::GetAngle() const
{
    if (m_State != JointState::kJointSimulating)
        return 0.0f;
    return static_cast<const KitHinge*>(m_Bullet->constraint)->KitAngle();
}

float RevoluteJoint::GetVelocity() const
{
    if (m_State != JointState::kJointSimulating)
        return 0.0f;
    return static_cast<const KitHinge*>(m_Bullet->constraint)->KitVelocity();
}

// Scene's joints --------------------------------------------------------------------------------------------
SceneJoints::SceneJoints(Scene& owner)
    : scene(owner), worldBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &emptyShape))
{
    scene.GetBullet().world.setInternalTickCallback(InternalTick, this, false);
    scene.GetBullet().world.setInternalTickCallback(InternalPreTick, this, true);
}

SceneJoints::~SceneJoints()
{
    for (Joint* joint : joints)
    {
        if (joint->GetState() == JointState::kJointSimulating)
            Unbuild(*joint);
        delete joint;
    }
    joints.clear();
    scene.GetBullet().world.setInternalTickCallback(nullptr, nullptr, false);
    scene.GetBullet().world.setInternalTickCallback(nullptr, nullptr, true);
}

bool SceneJoints::Owns(const Joint& joint) const
{
    return std::find(joints.begin(), joints.end(), &joint) != joints.end();
}

bool SceneJoints::Check(const JointDesc& desc, const char* operation) const
{
    Sdk& sdk = scene.GetSdk();
    if (!desc.IsValid())
    {
        KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": invalid joint description");
        return false;
    }
    for (int side = 0; side < 2; ++side)
    {
        const Actor* actor = desc.actor[side];
        if (actor == nullptr)
            continue;
        const Actor* const* begin = scene.GetActors();
        const Actor* const* end = begin + scene.GetNbActors();
        if (std::find(begin, end, actor) == end)
        {
            KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": the actor is not in this scene");
            return false;
        }
    }
    return true;
}

Joint* SceneJoints::Create(const JointDesc& desc)
{
    if (!Check(desc, "Scene::CreateJoint"))
        return nullptr;
    Joint* joint = nullptr;
    switch (desc.GetType())
    {
    case JointType::kD6:
        joint = new D6Joint(scene, static_cast<const D6JointDesc&>(desc));
        break;
    case JointType::kRevolute:
        joint = new RevoluteJoint(scene, static_cast<const RevoluteJointDesc&>(desc));
        break;
    case JointType::kDistance:
        joint = new DistanceJoint(scene, static_cast<const DistanceJointDesc&>(desc));
        break;
    }
    if (joint == nullptr)
    {
        KIT_ERROR(scene.GetSdk(), kErrorInvalidParameter, "Scene::CreateJoint: unknown joint type");
        return nullptr;
    }
    joint->userData = desc.userData;
    joints.push_back(joint);
    Build(*joint);
    return joint;
}

void SceneJoints::Release(Joint& joint)
{
    auto found = std::find(joints.begin(), joints.end(), &joint);
    if (found == joints.end())
    {
        KIT_ERROR(scene.GetSdk(), kErrorInvalidOperation, "Scene::ReleaseJoint: the joint is not in this scene");
        return;
    }
    joints.erase(found);
    for (PendingBreak& entry : breaks)
        if (entry.joint == &joint)
            entry.joint = nullptr;
    if (joint.GetState() == JointState::kJointSimulating)
        Unbuild(joint);
    delete &joint;
}

btTransform SceneJoints::BulletFrame(const Joint& joint, int side) const
{
    const JointDesc& desc = joint.Common();
    const btMatrix3x3 basis = joint.GetType() == JointType::kRevolute
                                  ? HingeBasis(desc.localAxis[side], desc.localNormal[side])
                                  : D6Basis(desc.localAxis[side], desc.localNormal[side]);
    const btTransform frame(basis, ToBullet(desc.localAnchor[side]));
    const Actor* actor = desc.actor[side];
    if (actor == nullptr)
        return frame;
    return ToBullet(actor->GetCMassLocalPose()).inverse() * frame;
}

namespace
{
float DrivePosition(const D6JointDesc& d, int axis)
{
    if (axis < 3)
        return axis == 0 ? d.drivePosition.x : axis == 1 ? d.drivePosition.y : d.drivePosition.z;
    btVector3 angles(0, 0, 0);
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(DriveRotation(d.driveOrientation)), angles);
    return angles[axis - 3];
}
} // namespace

// Axes 0-2 linear x, y, z; 3 twist (x), 4 swing 1 (y), 5 swing 2 (z).
const JointDriveDesc& DriveOf(const D6JointDesc& d, int axis)
{
    if ((d.flags & kD6SlerpDrive) != 0 && axis >= 3)
        return d.slerpDrive;
    const JointDriveDesc* drives[6] = {&d.xDrive, &d.yDrive, &d.zDrive, &d.twistDrive, &d.swingDrive, &d.swingDrive};
    return *drives[axis];
}

const JointLimitSoftDesc& SoftLimitOf(const D6JointDesc& d, int axis)
{
    return axis < 3 ? d.linearLimit : axis == 3 ? d.twistLimit.high : axis == 4 ? d.swing1Limit : d.swing2Limit;
}

namespace
{
void ConfigureD6(btGeneric6DofSpring2Constraint& c, const D6JointDesc& d)
{
    const uint32_t linear[3] = {d.xMotion, d.yMotion, d.zMotion};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (linear[axis] == kD6MotionLocked)
            c.setLimit(axis, 0.0f, 0.0f);
        else if (linear[axis] == kD6MotionLimited && !(d.linearLimit.spring > 0.0f))
        {
            c.setLimit(axis, -d.linearLimit.value, d.linearLimit.value);
            c.setBounce(axis, d.linearLimit.restitution);
        }
        else
            c.setLimit(axis, 1.0f, -1.0f);
    }
    // Angular axes: 3 twist (x), 4 swing 1 (y), 5 swing 2 (z).
    const uint32_t angular[3] = {d.twistMotion, d.swing1Motion, d.swing2Motion};
    const JointLimitSoftDesc* bounces[3] = {&d.twistLimit.low, &d.swing1Limit, &d.swing2Limit};
    for (int i = 0; i < 3; ++i)
    {
        const int axis = 3 + i;
        if (angular[i] == kD6MotionLocked)
            c.setLimit(axis, 0.0f, 0.0f);
        else if (angular[i] == kD6MotionLimited && !(bounces[i]->spring > 0.0f))
        {
            if (i == 0)
                c.setLimit(axis, d.twistLimit.low.value, d.twistLimit.high.value);
            else
                c.setLimit(axis, -bounces[i]->value, bounces[i]->value);
            c.setBounce(axis, std::max(bounces[i]->restitution, i == 0 ? d.twistLimit.high.restitution : 0.0f));
        }
        else
            c.setLimit(axis, 1.0f, -1.0f);
    }

    // Drives: a position drive is a spring to its target, a velocity drive a motor with its force limit.
    const float velocities[6] = {d.driveLinearVelocity.x,  d.driveLinearVelocity.y,  d.driveLinearVelocity.z,
                                 d.driveAngularVelocity.x, d.driveAngularVelocity.y, d.driveAngularVelocity.z};
    for (int axis = 0; axis < 6; ++axis)
    {
        const JointDriveDesc& drive = DriveOf(d, axis);
        const bool position = (drive.driveType & kD6DrivePosition) != 0 && (drive.spring > 0 || drive.damping > 0);
        c.enableSpring(axis, position);
        if (position)
        {
            c.setStiffness(axis, drive.spring, false);
            c.setDamping(axis, drive.damping, false);
            c.setEquilibriumPoint(axis, DrivePosition(d, axis));
        }
        const bool velocity = (drive.driveType & kD6DriveVelocity) != 0;
        c.enableMotor(axis, velocity);
        if (velocity)
        {
            c.setTargetVelocity(axis, velocities[axis]);
            c.setMaxMotorForce(axis, drive.forceLimit);
        }
    }
}

} // namespace

void SceneJoints::Build(Joint& joint)
{
    JointBullet& bullet = joint.GetBullet();
    const JointDesc& desc = joint.Common();
    btRigidBody* bodies[2];
    for (int side = 0; side < 2; ++side)
    {
        const Actor* actor = desc.actor[side];
        bodies[side] = actor != nullptr ? actor->GetBulletBody() : &worldBody;
        bullet.hasActor[side] = actor != nullptr;
        if (actor != nullptr)
            bullet.massPose[side] = actor->GetCMassLocalPose();
    }
    const btTransform frameA = BulletFrame(joint, 0);
    const btTransform frameB = BulletFrame(joint, 1);
    btTypedConstraint* constraint = nullptr;
    switch (joint.GetType())
    {
    case JointType::kD6:
    {
        auto* d6 = new btGeneric6DofSpring2Constraint(*bodies[0], *bodies[1], frameA, frameB, RO_XYZ);
        ConfigureD6(*d6, static_cast<const D6Joint&>(joint).GetDesc());
        constraint = d6;
        break;
    }
    case JointType::kRevolute:
    {
        const RevoluteJointDesc& d = static_cast<const RevoluteJoint&>(joint).GetDesc();
        auto* hinge = new KitHinge(*bodies[0], *bodies[1], frameA, frameB);
        if ((d.flags & kRevoluteLimitEnabled) != 0)
        {
            // Bullet's hinge angle runs the other way round: its range is the negated one. Bullet has one
            // bounce for both ends: the larger restitution.
            const float bounce = std::max(d.limit.low.restitution, d.limit.high.restitution);
            hinge->setLimit(-d.limit.high.value, -d.limit.low.value, 0.9f, 0.3f, bounce);
        }
        hinge->SetSpring((d.flags & kRevoluteSpringEnabled) != 0, d.spring.spring, d.spring.damper,
                         d.spring.targetValue);
        constraint = hinge;
        break;
    }
    case JointType::kDistance:
    {
        const DistanceJointDesc& d = static_cast<const DistanceJoint&>(joint).GetDesc();
        auto* distance =
            new KitDistanceConstraint(*bodies[0], *bodies[1], frameA.getOrigin(), frameB.getOrigin());
        distance->SetLimits(d.minDistance, d.maxDistance, d.flags, d.spring.spring, d.spring.damper);
        constraint = distance;
        break;
    }
    }
    bullet.constraint = constraint;
    const bool breakable = desc.maxForce < kJointNoBreak || desc.maxTorque < kJointNoBreak;
    bullet.feedback = btJointFeedback();
    constraint->setJointFeedback(breakable ? &bullet.feedback : nullptr);
    bullet.collide = (desc.jointFlags & kJointCollisionEnabled) != 0;
    btSoftRigidDynamicsWorld& world = scene.GetBullet().world;
    // Jointed bodies do not collide unless the joint says so: Bullet's linked-body exclusion. Contacts the
    // pair already has go at once.
    world.addConstraint(constraint, !bullet.collide);
    bullet.inWorld = true;
    if (!bullet.collide && desc.actor[0] != nullptr && desc.actor[1] != nullptr)
    {
        btBroadphaseProxy* a = bodies[0]->getBroadphaseHandle();
        btBroadphaseProxy* b = bodies[1]->getBroadphaseHandle();
        btOverlappingPairCache* cache = world.getBroadphase()->getOverlappingPairCache();
        if (a != nullptr && b != nullptr)
            if (btBroadphasePair* pair = cache->findPair(a, b))
                cache->cleanOverlappingPair(*pair, world.getDispatcher());
    }
    for (btRigidBody* body : bodies)
        if (body != &worldBody)
            body->activate();
}

void SceneJoints::Unbuild(Joint& joint)
{
    JointBullet& bullet = joint.GetBullet();
    if (bullet.constraint == nullptr)
        return;
    if (bullet.inWorld)
        scene.GetBullet().world.removeConstraint(bullet.constraint);
    for (int side = 0; side < 2; ++side)
        if (Actor* actor = joint.Common().actor[side])
            actor->GetBulletBody()->activate();
    delete bullet.constraint;
    bullet.constraint = nullptr;
    bullet.inWorld = false;
}

void SceneJoints::RefreshFrames(Joint& joint)
{
    JointBullet& bullet = joint.GetBullet();
    const btTransform frameA = BulletFrame(joint, 0);
    const btTransform frameB = BulletFrame(joint, 1);
    switch (joint.GetType())
    {
    case JointType::kD6:
        static_cast<btGeneric6DofSpring2Constraint*>(bullet.constraint)->setFrames(frameA, frameB);
        break;
    case JointType::kRevolute:
        static_cast<KitHinge*>(bullet.constraint)->setFrames(frameA, frameB);
        break;
    case JointType::kDistance:
        static_cast<KitDistanceConstraint*>(bullet.constraint)->SetPivots(frameA.getOrigin(), frameB.getOrigin());
        break;
    }
}

// A soft limit (spring > 0) is a spring towards the limit while the joint is beyond it, and free inside:
// Bullet's limit rows take their softness (CFM) relative to the row's mass and stop converging long
// before a soft spring, so ERP and CFM cannot express it. A position drive on the same axis gives way to
// the limit's spring while beyond it.
void SceneJoints::SoftLimits(btGeneric6DofSpring2Constraint& c, const D6JointDesc& d)
{
    const uint32_t motions[6] = {d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion};
    bool any = false;
    for (int axis = 0; axis < 6; ++axis)
        any = any || (motions[axis] == kD6MotionLimited && SoftLimitOf(d, axis).spring > 0.0f);
    if (!any)
        return;
    c.calculateTransforms();
    for (int axis = 0; axis < 6; ++axis)
    {
        if (motions[axis] != kD6MotionLimited || !(SoftLimitOf(d, axis).spring > 0.0f))
            continue;
        float low = -SoftLimitOf(d, axis).value, high = SoftLimitOf(d, axis).value;
        if (axis == 3)
        {
            low = d.twistLimit.low.value;
            high = d.twistLimit.high.value;
        }
        const float position = axis < 3 ? c.getRelativePivotPosition(axis) : c.getAngle(axis - 3);
        const JointLimitSoftDesc& limit =
            axis == 3 && position < low ? d.twistLimit.low : SoftLimitOf(d, axis);
        const bool beyond = position > high || position < low;
        const JointDriveDesc& drive = DriveOf(d, axis);
        if (beyond)
        {
            c.enableSpring(axis, true);
            c.setStiffness(axis, limit.spring, false);
            c.setDamping(axis, limit.damping, false);
            c.setEquilibriumPoint(axis, position > high ? high : low);
        }
        else if ((drive.driveType & kD6DrivePosition) != 0 && (drive.spring > 0.0f || drive.damping > 0.0f))
        {
            c.enableSpring(axis, true);
            c.setStiffness(axis, drive.spring, false);
            c.setDamping(axis, drive.damping, false);
            c.setEquilibriumPoint(axis, DrivePosition(d, axis));
        }
        else
            c.enableSpring(axis, false);
    }
}

void SceneJoints::BeforeStep(float dt)
{
    if (dt > 0.0f)
        stepLength = dt;
    const float h = stepLength;
    for (Joint* joint : joints)
    {
        if (joint->GetState() != JointState::kJointSimulating)
            continue;
        JointBullet& bullet = joint->GetBullet();
        const JointDesc& desc = joint->Common();
        bool moved = false;
        for (int side = 0; side < 2; ++side)
            if (bullet.hasActor[side] && !Same(bullet.massPose[side], desc.actor[side]->GetCMassLocalPose()))
            {
                bullet.massPose[side] = desc.actor[side]->GetCMassLocalPose();
                moved = true;
            }
        if (moved)
            RefreshFrames(*joint);
        if (RevoluteJoint* revolute = joint->IsRevoluteJoint())
        {
            const RevoluteJointDesc& d = revolute->GetDesc();
            KitHinge& hinge = *static_cast<KitHinge*>(bullet.constraint);
            if ((d.flags & kRevoluteMotorEnabled) != 0)
            {
                // Bullet's hinge angle runs the other way round (see the limits).
                bool drive = true;
                if (d.motor.freeSpin)
                {
                    const float speed = hinge.KitVelocity();
                    drive = d.motor.velTarget >= 0.0f ? speed < d.motor.velTarget : speed > d.motor.velTarget;
                }
                hinge.enableAngularMotor(drive, -d.motor.velTarget, d.motor.maxForce * h);
            }
            else
                hinge.enableMotor(false);
        }
        else if (D6Joint* d6 = joint->IsD6Joint())
            SoftLimits(*static_cast<btGeneric6DofSpring2Constraint*>(bullet.constraint), d6->GetDesc());
    }
}

void SceneJoints::AfterSubstep(float dt)
{
    for (Joint* joint : joints)
    {
        if (joint->GetState() != JointState::kJointSimulating)
            continue;
        JointBullet& bullet = joint->GetBullet();
        btTypedConstraint* constraint = bullet.constraint;
        // A sleeping pair was not solved: it keeps its last force and torque.
        if (constraint->getJointFeedback() != nullptr && Awake(*constraint))
        {
            const JointDesc& desc = joint->Common();
            // The force on the first actor and the torque about the joint's anchor (Bullet's torque is
            // about the centre of mass); for a joint to the world, the second actor's, reversed.
            const bool first = desc.actor[0] != nullptr;
            btRigidBody& body = first ? constraint->getRigidBodyA() : constraint->getRigidBodyB();
            const btJointFeedback& fb = bullet.feedback;
            btVector3 force = first ? fb.m_appliedForceBodyA : -fb.m_appliedForceBodyB;
            btVector3 torque = first ? fb.m_appliedTorqueBodyA : -fb.m_appliedTorqueBodyB;
            const btTransform anchor = body.getCenterOfMassTransform() * BulletFrame(*joint, first ? 0 : 1);
            const btVector3 arm = anchor.getOrigin() - body.getCenterOfMassPosition();
            torque -= arm.cross(force);
            // A distance joint's spring impulse acts at the anchors, outside the solver's feedback.
            if (joint->IsDistanceJoint() != nullptr)
                force += static_cast<KitDistanceConstraint*>(constraint)->GetSpringImpulse() / dt;
            joint->SetLastFeedback(FromBullet(force), FromBullet(torque));
            bullet.feedback = btJointFeedback();
            bullet.feedback.m_appliedForceBodyA.setZero();
            bullet.feedback.m_appliedTorqueBodyA.setZero();
            bullet.feedback.m_appliedForceBodyB.setZero();
            bullet.feedback.m_appliedTorqueBodyB.setZero();
            const float forceValue = force.length();
            const float torqueValue = torque.length();
            float value = -1.0f;
            if (forceValue > desc.maxForce)
                value = forceValue;
            else if (torqueValue > desc.maxTorque)
                value = torqueValue;
            if (value >= 0.0f)
            {
                Unbuild(*joint);
                joint->SetState(JointState::kJointBroken);
                breaks.push_back(PendingBreak{joint, value});
                continue;
            }
        }
        Project(*joint);
    }
}

void SceneJoints::BeforeSubstep(float dt)
{
    for (Joint* joint : joints)
        if (joint->GetState() == JointState::kJointSimulating && joint->IsDistanceJoint() != nullptr)
        {
            auto* distance = static_cast<KitDistanceConstraint*>(joint->GetBullet().constraint);
            // A sleeping pair gets no impulses; should it wake in the step, the solver takes its rows.
            if (Awake(*distance))
                distance->BeforeSubstep(dt);
            else
                distance->Forget();
        }
}

// Projection: a second body that drifted further than the projection distance (or angle) from where the
// joint holds it is put back there; point projection moves it, linear projection turns it too.
void SceneJoints::Project(Joint& joint)
{
    uint32_t mode = kJointProjectionNone;
    float distance = 0.0f, angle = 0.0f;
    bool linearLocked[3] = {true, true, true};
    bool angularLocked = false; // all three angular motions
    if (const D6Joint* d6 = joint.IsD6Joint())
    {
        const D6JointDesc& d = d6->GetDesc();
        mode = d.projectionMode;
        distance = d.projectionDistance;
        angle = d.projectionAngle;
        linearLocked[0] = d.xMotion == kD6MotionLocked;
        linearLocked[1] = d.yMotion == kD6MotionLocked;
        linearLocked[2] = d.zMotion == kD6MotionLocked;
        angularLocked = d.twistMotion == kD6MotionLocked && d.swing1Motion == kD6MotionLocked &&
                        d.swing2Motion == kD6MotionLocked;
    }
    else if (const RevoluteJoint* revolute = joint.IsRevoluteJoint())
    {
        const RevoluteJointDesc& d = revolute->GetDesc();
        mode = d.projectionMode;
        distance = d.projectionDistance;
        angle = d.projectionAngle;
    }
    if (mode == kJointProjectionNone)
        return;
    const JointDesc& desc = joint.Common();
    // The body that moves: the second actor when it is dynamic, else the first.
    int moving = 1;
    if (desc.actor[1] == nullptr || !desc.actor[1]->IsDynamic() ||
        desc.actor[1]->ReadBodyFlag(kBodyKinematic))
        moving = 0;
    if (desc.actor[moving] == nullptr || !desc.actor[moving]->IsDynamic() ||
        desc.actor[moving]->ReadBodyFlag(kBodyKinematic))
        return;
    const int fixedSide = 1 - moving;
    btTypedConstraint* constraint = joint.GetBullet().constraint;
    btRigidBody& movingBody = moving == 1 ? constraint->getRigidBodyB() : constraint->getRigidBodyA();
    btRigidBody& fixedBody = moving == 1 ? constraint->getRigidBodyA() : constraint->getRigidBodyB();
    const btTransform fixedFrame = fixedBody.getCenterOfMassTransform() * BulletFrame(joint, fixedSide);
    const btTransform movingLocal = BulletFrame(joint, moving);
    btTransform body = movingBody.getCenterOfMassTransform();
    bool changed = false;

    if (mode == kJointProjectionLinearMinDist)
    {
        btMatrix3x3 wanted;
        bool turn = false;
        const btMatrix3x3 current = body.getBasis() * movingLocal.getBasis();
        if (joint.GetType() == JointType::kD6 && angularLocked)
        {
            wanted = fixedFrame.getBasis();
            btQuaternion delta;
            (wanted * current.transpose()).getRotation(delta);
            turn = delta.getAngle() > angle && std::fabs(delta.getAngle() - 2.0f * kPi) > angle;
        }
        else if (joint.GetType() == JointType::kRevolute)
        {
            // Only the axis is held: turn the body so that its axis lies on the fixed one.
            const btVector3 held = fixedFrame.getBasis().getColumn(2);
            const btVector3 own = current.getColumn(2);
            const float cosine = std::min(1.0f, std::max(-1.0f, held.dot(own)));
            if (std::acos(cosine) > angle)
            {
                btVector3 pivot = own.cross(held);
                if (pivot.length2() > 1e-12f)
                {
                    const btQuaternion turnBy(pivot.normalized(), std::acos(cosine));
                    wanted = btMatrix3x3(turnBy) * current;
                    turn = true;
                }
            }
        }
        if (turn)
        {
            // Keep the anchor where it is while the body turns about it.
            const btVector3 anchor = body * movingLocal.getOrigin();
            const btMatrix3x3 basis = wanted * movingLocal.getBasis().transpose();
            body.setBasis(basis);
            body.setOrigin(anchor - basis * movingLocal.getOrigin());
            changed = true;
        }
    }
    const btVector3 anchor = body * movingLocal.getOrigin();
    btVector3 error = fixedFrame.getOrigin() - anchor;
    // Only the locked linear directions of the fixed side's frame are held.
    btVector3 held(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis)
        if (linearLocked[axis])
        {
            const btVector3 n = fixedFrame.getBasis().getColumn(axis);
            held += n * n.dot(error);
        }
    if (joint.GetType() == JointType::kDistance)
        held = btVector3(0, 0, 0);
    if (held.length() > distance)
    {
        body.setOrigin(body.getOrigin() + held);
        changed = true;
    }
    if (changed)
    {
        movingBody.setCenterOfMassTransform(body);
        scene.GetBullet().world.updateSingleAabb(&movingBody);
    }
}

void SceneJoints::Deliver()
{
    if (delivering)
        return;
    delivering = true;
    // The receiver may release joints (this one or others): entries are read by index and checked.
    for (size_t i = 0; i < breaks.size(); ++i)
    {
        Joint* joint = breaks[i].joint;
        if (joint == nullptr)
            continue;
        UserNotify* notify = scene.GetUserNotify();
        const bool release = notify != nullptr && notify->OnJointBreak(breaks[i].value, *joint);
        if (release && Owns(*joint))
            Release(*joint);
    }
    breaks.clear();
    delivering = false;
}

void SceneJoints::DetachActor(const Actor& actor)
{
    for (Joint* joint : joints)
    {
        JointDesc& desc = joint->Common();
        if (desc.actor[0] != &actor && desc.actor[1] != &actor)
            continue;
        if (joint->GetState() == JointState::kJointSimulating)
            Unbuild(*joint);
        joint->SetState(JointState::kJointBroken);
        for (int side = 0; side < 2; ++side)
            if (desc.actor[side] == &actor)
                desc.actor[side] = nullptr;
    }
}

// Scene ---------------------------------------------------------------------------------------------------
Joint* Scene::CreateJoint(const JointDesc& desc)
{
    if (m_Sdk->IsRecording())
        m_Sdk->Record(m_Name + ".CreateJoint(" + TypeName(desc.GetType()) + ")");
    return m_Joints->Create(desc);
}

void Scene::ReleaseJoint(Joint& joint)
{
    if (m_Sdk->IsRecording() && m_Joints->Owns(joint))
        m_Sdk->Record(m_Name + ".ReleaseJoint(" + joint.Name() + ")");
    m_Joints->Release(joint);
}

uint32_t Scene::GetNbJoints() const
{
    return uint32_t(m_Joints->joints.size());
}

Joint* Scene::GetJoint(uint32_t index) const
{
    return index < m_Joints->joints.size() ? m_Joints->joints[index] : nullptr;
}
} // namespace PhysicsKit
