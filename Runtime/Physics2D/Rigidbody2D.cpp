/*
 * Keeps one Box2D body in step with a component's stored values and its game object's transform.
 * CreateBody builds the body from the fields, the property setters write the field first and then
 * the body if there is one, and ReleaseBody moves or strips the colliders and removes contacts and
 * joints before it frees the body. TransformChanged carries transform edits into the body, using
 * m_PoseState to tell them from interpolated writes. MoveRotation turns the body by a temporary
 * angular velocity, and EndMoveRotation puts the saved velocity and the stored drag back.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include "Runtime/Physics2D/Physics2DClamp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Foundation/GameObject/AnimatorMoveData.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
// Transform moves closer than this to the pose the manager wrote are its own interpolated writes [m].
constexpr float kEchoTolerance = 0.0001f;

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(data.GetInt());
}

void HandleAnimatorMove(Object* receiver, int, MessageData& data)
{
    // The data is handed on by reference, so the consumed flag that AnimatorMove sets is seen by
    // whoever reads the same data next.
    auto* move = static_cast<AnimatorMoveData*>(data.GetPointer());
    if (move != nullptr)
        static_cast<Rigidbody2D*>(receiver)->AnimatorMove(*move);
}

// Falls back to the default step when there is no time manager, so that MoveRotation still has a
// step to divide by.
float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;
}
} // namespace

// A turn by a about z has z = sin(a/2) and w = cos(a/2); 90 degrees gives 0.7071 for both, atan2
// gives 0.7854 and doubling gives 1.5708. The x and y parts are ignored. The result is not
// wrapped: the same rotation with all signs flipped gives -4.7124, a full turn less.
float RotationToAngle2D(const Quaternionf& rotation)
{
    return 2.0f * std::atan2(rotation.z, rotation.w);
}

Rigidbody2D::Rigidbody2D(MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode), m_Mass(1.0f), m_LinearDrag(0.0f), m_AngularDrag(0.05f), m_GravityScale(1.0f),
      m_FixedAngle(false), m_IsKinematic(false), m_Interpolate(kNoInterpolation), m_SleepingMode(kStartAwake),
      m_CollisionDetection(0), m_Body(nullptr), m_DepthNode(this), m_FiledDepth(0), m_PoseState(this)
{
}

Rigidbody2D::~Rigidbody2D()
{
    // A body still in the world would keep a pointer to this component; its joints go first so that no
    // joint component keeps a joint Box2D frees with the body.
    // Nor may a contact record keep this body.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbodyContacts(*this);
    // A Box2D world frees its bodies with itself, so without a world the pointer is dropped and
    // never followed.
    if (m_Body != nullptr && GetPhysics2DWorld() != nullptr)
    {
        DestroyJointsOfBody2D(*m_Body, true);
        Box2DAdapter::DestroyBody(*GetPhysics2DWorld(), m_Body);
    }
    m_Body = nullptr;
    // Both nodes lead back to this component, so they must leave their lists before its memory
    // goes.
    m_DepthNode.Unlink();
    m_PoseState.node.Unlink();
}

// The parameter type registered for a message must fit what its handler reads: an int mask for the
// transform, a pointer to AnimatorMoveData for the animator.
void Rigidbody2D::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &HandleTransformChanged,
                                       kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kAnimatorMoveBuiltin, &HandleAnimatorMove,
                                       kMessageParamAnimatorMove);
}

// Restores the constructor's values in the fields only; an existing body gets them when
// ApplyStoredProperties runs.
void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kNoInterpolation;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = 0;
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampStoredNumbers();
    // An unknown mode falls back to the default, not to the nearest valid one: a sleeping mode
    // above kStartAsleep becomes kStartAwake.
    if (m_Interpolate > kExtrapolate)
        m_Interpolate = kNoInterpolation;
    if (m_SleepingMode > kStartAsleep)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection > 1)
        m_CollisionDetection = 0;
}

template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // The bools and mode values before this can leave the stream off its alignment, so it is
    // padded for whatever follows.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)

void Rigidbody2D::CreateBody()
{
    b2World* world = GetPhysics2DWorld();
    // A second call keeps the present body, so callers need not check first.
    if (m_Body != nullptr || world == nullptr)
        return;

    b2BodyDef def;
    def.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    Box2DAdapter::SetUserData(def, this);
    def.bullet = m_CollisionDetection == 1;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.gravityScale = m_GravityScale;
    def.fixedRotation = m_FixedAngle;
    def.allowSleep = m_SleepingMode != kNeverSleep;
    def.awake = m_SleepingMode != kStartAsleep;
    Box2DAdapter::SetEnabled(def, true);

    // An inactive object leaves the definition at Box2D's default pose, the origin with angle 0.
    // Otherwise both stored poses start equal to the transform, which gives TransformChanged
    // something to compare with.
    if (IsActive())
    {
        Vector3f position;
        Quaternionf rotation;
        GetGameObject().GetTransform().GetPositionAndRotation(position, rotation);
        m_PoseState.lastWrittenPose = Physics2DPose{position, rotation};
        m_PoseState.currentPose = m_PoseState.lastWrittenPose;
        def.position.Set(position.x, position.y);
        def.angle = RotationToAngle2D(rotation);
    }

    m_Body = Box2DAdapter::CreateBody(*world, def, GetInstanceID());
    // With no body made, the manager is not told of the component, and a later CreateBody can try
    // again.
    if (m_Body == nullptr)
        return;
    // A b2BodyDef has no mass field, so the stored mass can be applied only once the body exists.
    ApplyMassRule();
    // A new body has no earlier pose to interpolate from until StorePreviousPose runs.
    m_PoseState.previousPoseValid = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbody(*this);
}

void Rigidbody2D::ApplyMassRule()
{
    if (m_Body != nullptr)
        Box2DAdapter::ApplyMassRule(*m_Body, m_Mass, GetInstanceID());
}

void Rigidbody2D::ClampStoredNumbers()
{
    m_Mass = ClampStoredValue(m_Mass, kMinMass, kMaxValue);
    m_LinearDrag = ClampStoredValue(m_LinearDrag, 0.0f, kMaxValue);
    m_AngularDrag = ClampStoredValue(m_AngularDrag, 0.0f, kMaxValue);
    // Unlike mass and drag, the gravity scale may be negative: -2 stays -2, while a drag of -2
    // becomes 0. A NaN becomes 1, the default, and is tested first so that it does not reach the
    // clamp.
    m_GravityScale =
        std::isnan(m_GravityScale) ? 1.0f : ClampStoredValue(m_GravityScale, -kMaxValue, kMaxValue);
}

void Rigidbody2D::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Objects read from a file or copied skip ApplyStoredProperties, and the loader need not have run
    // CheckConsistency: a stored mass of 0, below 0 or NaN must not reach the body in any mode.
    ClampStoredNumbers();
    // Taken before CreateBody so that the last test can tell a body made just now from one that
    // was already there.
    const bool hadBody = m_Body != nullptr;
    if (IsActive() && m_Body == nullptr)
        CreateBody();
    // In mode 8 the mask gives 0, so the stored values also go through the setters. With bit 1 or
    // 4 set that is skipped, and a body built just now already has the fields from its definition.
    if ((awakeMode & (1 | 4)) == 0)
        ApplyStoredProperties();
    // A new body takes the colliders that belong to it also when the component was added to an active
    // game object (mode 8); otherwise they would stay on the ground body.
    if ((awakeMode & 4) != 0 || (!hadBody && m_Body != nullptr))
        RecreateColliders();
}

void Rigidbody2D::ApplyStoredProperties()
{
    m_Mass = ClampStoredValue(m_Mass, kMinMass, kMaxValue);
    ApplyMassRule();
    m_LinearDrag = ClampStoredValue(m_LinearDrag, 0.0f, kMaxValue);
    m_AngularDrag = ClampStoredValue(m_AngularDrag, 0.0f, kMaxValue);
    if (m_Body != nullptr)
    {
        m_Body->SetLinearDamping(m_LinearDrag);
        // While a rotation move is pending the body's damping must stay 0. The new drag is not
        // lost, because EndMoveRotation reads m_AngularDrag when the move ends.
        if (!m_PoseState.rotationMovePending)
            m_Body->SetAngularDamping(m_AngularDrag);
    }
    SetGravityScale(m_GravityScale);
    SetIsKinematic(m_IsKinematic);
    if (m_Body != nullptr)
        Box2DAdapter::SetFixedRotation(*m_Body, m_FixedAngle, m_Mass);
    m_PoseState.previousPoseValid = false;
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == 1);
    SetSleepingMode(m_SleepingMode);
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = ClampStoredValue(mass, kMinMass, kMaxValue);
    ApplyMassRule();
}

void Rigidbody2D::SetFixedAngle(bool fixedAngle)
{
    m_FixedAngle = fixedAngle;
    // Box2D recomputes a body's mass from its fixtures when fixed rotation or the type changes, so
    // the stored mass goes along with both calls.
    if (m_Body != nullptr)
        Box2DAdapter::SetFixedRotation(*m_Body, fixedAngle, m_Mass);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    // The field takes the new value at once, even when the body has to wait for the end of the
    // step.
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    // Inside a step Box2D refuses the type change; the whole change, velocities included, follows the
    // step (when the component still exists then).
    int instanceID = GetInstanceID();
    // True means the lambda will make the change later, so nothing below may run now. It looks the
    // component up by ID because a captured pointer could outlive it.
    if (Box2DAdapter::DeferWhileStepping(*m_Body,
                                         [instanceID, kinematic]()
                                         {
                                             if (auto* body = ObjectDynamicCast<Rigidbody2D>(
                                                     Object::LookupInstanceID(instanceID)))
                                                 body->SetIsKinematic(kinematic);
                                         }))
        return;
    Box2DAdapter::SetType(*m_Body, kinematic ? b2_kinematicBody : b2_dynamicBody, m_Mass);
    Box2DAdapter::WakeUp(*m_Body);
    if (!kinematic)
        return;
    // The body's present angular velocity belongs to the move and has to last until it ends.
    // Clearing the saved one instead makes EndMoveRotation leave the body without spin.
    if (m_PoseState.rotationMovePending)
        m_PoseState.savedAngularVelocity = 0.0f;
    else
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = std::isnan(scale) ? 1.0f : ClampStoredValue(scale, -kMaxValue, kMaxValue);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // Box2D applies no gravity to a sleeping body, so it is woken to feel the new scale; with
    // scale 0 there is nothing to feel and it may sleep on.
    if (m_GravityScale != 0.0f)
        Box2DAdapter::WakeUp(*m_Body);
}

void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    // kStartAsleep takes effect only in CreateBody; on an existing body this allows sleep but does
    // not force it.
    m_SleepingMode = mode > kStartAsleep ? uint8_t(kStartAwake) : mode;
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(m_SleepingMode != kNeverSleep);
    if (m_SleepingMode == kNeverSleep)
        Box2DAdapter::WakeUp(*m_Body);
}

namespace
{
// Every enabled collider on the game object and on its active descendants, re-created without keeping
// contacts: those that now belong to this body move to it.
void RecreateCollidersBelow(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    // Descendants of an inactive object are inactive too, so the whole branch is left out.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // Gathered first, so that no collider is re-created while the component list is being walked.
    std::vector<Collider2D*> colliders;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (auto* collider = ObjectDynamicCast<Collider2D>(&gameObject->GetComponentAtIndex(i)))
            colliders.push_back(collider);
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled())
            collider->Recreate(false, nullptr);
    // The walk does not stop at a child with a Rigidbody2D of its own; enabled colliders below it
    // are re-created as well.
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChildPtr(i))
            RecreateCollidersBelow(*child);
}
} // namespace

void Rigidbody2D::RecreateColliders()
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().GetTransformPtr() != nullptr)
        RecreateCollidersBelow(GetGameObject().GetTransform());
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body != nullptr)
        RecreateJointsOfBody2D(*m_Body);
}

void Rigidbody2D::Deactivate(int operation)
{
    // The first argument decides whether the colliders find a new body or just lose their
    // fixtures; the second is true only when the component or its whole game object is being
    // destroyed.
    ReleaseBody(IsActive(), operation == kWillDestroySingleComponentDeactivate ||
                                operation == kWillDestroyGameObjectDeactivate);
}

void Rigidbody2D::ReleaseBody(bool gameObjectActive, bool discardJointState)
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body == nullptr || world == nullptr)
        return;
    // The colliders on the body move to the next rigid body up or to the ground body, or go with an
    // inactive game object; their contacts are dropped without messages.
    std::vector<Collider2D*> colliders;
    // Collected before anything is changed, because re-creating a collider takes its fixtures out
    // of this very list. A collider can own several fixtures, such as the pieces of a polygon, and
    // must be handled once.
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = Box2DAdapter::GetUserData<Collider2D>(*fixture);
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    for (Collider2D* collider : colliders)
    {
        // Passing this component as the one to ignore keeps the collider from choosing the body
        // that is about to go.
        if (gameObjectActive)
            collider->Recreate(false, this);
        else
            collider->DestroyFixtures(false);
    }
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr)
        manager->RemoveRigidbodyContacts(*this);

    // Joints first, so that no joint is left pointing at the body; a hinge or slider forgets its
    // reference angle when the body goes for good.
    DestroyJointsOfBody2D(*m_Body, discardJointState);
    Box2DAdapter::DestroyBody(*world, m_Body);
    m_Body = nullptr;
    if (manager != nullptr)
        manager->RemoveRigidbody(*this);
}

void Rigidbody2D::TransformChanged(int mask)
{
    if (m_Body == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    // The manager turns transform messages off while it writes poses, so a change that arrives now
    // comes from its writes, not from an outside edit.
    bool managerWriting = manager != nullptr && !manager->GetTransformMessagesEnabled();
    if (managerWriting)
    {
        // Only kinematic and sleeping bodies follow a parent that the manager moves.
        if (m_PoseState.writingTransform)
            return;
        if (!m_IsKinematic && m_Body->IsAwake())
            return;
    }
    if ((mask & kParentChanged) != 0 && manager != nullptr)
        manager->AddRigidbody(*this);

    Transform& transform = GetGameObject().GetTransform();
    bool positionBit = (mask & kPositionChanged) != 0;
    bool rotationBit = (mask & kRotationChanged) != 0;
    bool moved = false;
    if (positionBit)
    {
        // While interpolating, the transform shows a blended pose, not the body's. If the last
        // written x was 2, a change to 2.00005 is an echo and 2.01 is a real move. The comparison
        // must come before lastWrittenPose is overwritten below.
        if (m_PoseState.previousPoseValid && m_Interpolate == kInterpolate)
        {
            Vector3f p = transform.GetPosition();
            const Vector3f& last = m_PoseState.lastWrittenPose.position;
            moved = !(std::fabs(p.x - last.x) < kEchoTolerance && std::fabs(p.y - last.y) < kEchoTolerance);
        }
        else
            moved = true;
    }

    if (positionBit || rotationBit)
    {
        Vector3f p;
        Quaternionf q;
        transform.GetPositionAndRotation(p, q);
        m_PoseState.lastWrittenPose = Physics2DPose{p, q};
        // Starts from the body's own pose, so a change of rotation alone does not pull the body to
        // an interpolated position, nor a change of position alone to an interpolated angle.
        b2Vec2 position = m_Body->GetPosition();
        float angle = m_Body->GetAngle();
        if (positionBit)
            position.Set(p.x, p.y);
        if (rotationBit)
            angle = RotationToAngle2D(q);
        if (rotationBit || moved)
        {
            Box2DAdapter::SetTransform(*m_Body, position, angle, GetInstanceID());
            Box2DAdapter::WakeUp(*m_Body);
            m_PoseState.currentPose = Physics2DPose{p, q};
        }
        // An outside edit overrides motion in progress: a real move stops interpolation from the
        // old pose, and a new rotation ends a pending rotation move. When the manager moves a
        // parent, both carry on.
        if (!managerWriting)
        {
            if (moved)
                m_PoseState.previousPoseValid = false;
            if (rotationBit)
                EndMoveRotation();
        }
    }

    // A change of parent alone stops here. A change of scale leaves the body's pose as it is but
    // still re-creates the joints.
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) == 0)
        return;
    RecreateJoints();
}

void Rigidbody2D::MoveRotation(float angle)
{
    if (m_Body == nullptr)
        return;
    float theta = m_Body->GetAngle();
    // Wraps the difference to the shorter way round: from 3.0 to -3.0 the plain difference is -6,
    // and this gives 0.2832.
    float delta = std::atan2(std::sin(angle - theta), std::cos(angle - theta));
    // Saved only by the first call; a second one before EndMoveRotation would otherwise save the
    // velocity of the move itself.
    if (!m_PoseState.rotationMovePending)
        m_PoseState.savedAngularVelocity = m_Body->GetAngularVelocity();
    // Covers the difference in one fixed step: 0.2832 over a step of 0.02 is 14.16 radians per
    // second.
    float velocity = delta / FixedDeltaTime();
    m_Body->SetAngularVelocity(velocity);
    if (velocity != 0.0f)
        Box2DAdapter::WakeUp(*m_Body);
    // Box2D damps the velocity before it turns the body, so any drag left on would make the turn
    // fall short.
    m_Body->SetAngularDamping(0.0f);
    m_PoseState.rotationMovePending = true;
}

void Rigidbody2D::EndMoveRotation()
{
    if (!m_PoseState.rotationMovePending)
        return;
    // Cleared before the body is checked, so that a lost body does not leave the move pending.
    m_PoseState.rotationMovePending = false;
    if (m_Body == nullptr)
        return;
    m_Body->SetAngularVelocity(m_PoseState.savedAngularVelocity);
    if (m_PoseState.savedAngularVelocity != 0.0f)
        Box2DAdapter::WakeUp(*m_Body);
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::AnimatorMove(AnimatorMoveData& data)
{
    if (m_Body == nullptr || data.consumed || GetGameObjectPtr() == nullptr)
        return;
    // A kinematic body is placed directly: the position advances by the delta, while the rotation
    // is taken as an absolute value.
    if (m_IsKinematic)
    {
        b2Vec2 position = m_Body->GetPosition() + b2Vec2(data.deltaPosition.x, data.deltaPosition.y);
        Box2DAdapter::SetTransform(*m_Body, position, RotationToAngle2D(data.rotation), GetInstanceID());
    }
    else
    {
        float weight = data.gravityWeight;
        if (m_GravityScale > 0.0f)
        {
            Physics2DSettings* settings = GetPhysics2DSettings();
            Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
            // Cancels the part of gravity that the animation replaces. With mass 2, scale 1,
            // weight 0.25 and gravity -9.81 the force is 14.715 upwards against a pull of 19.62,
            // which leaves a quarter of it.
            AddForce(gravity * (m_GravityScale * m_Mass * -(1.0f - weight)));
        }
        TimeManager* time = GetTimeManagerPtr();
        float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        // Turns the movement of one frame into a velocity: 0.1 at 60 frames per second is 6.
        // Without a time manager the delta is used as it is.
        Vector3f desired = data.deltaPosition * inverseDelta;
        Quaternionf rotation = GetGameObject().GetTransform().GetRotation();
        Quaternionf inverse = Conjugate(rotation);
        b2Vec2 current = m_Body->GetLinearVelocity();
        Vector3f localDesired = RotateVectorByQuat(inverse, desired);
        Vector3f localCurrent = RotateVectorByQuat(inverse, Vector3f(current.x, current.y, 0.0f));
        // Blended in the object's own frame, so the weight acts along its up axis even when it is
        // tilted. With weight 0.25, a current -4 and a desired 2 give -1 + 1.5 = 0.5; weight 1
        // keeps the body's own speed on that axis.
        Vector3f local(localDesired.x, weight * localCurrent.y + (1.0f - weight) * localDesired.y,
                       localDesired.z);
        Vector3f velocity = RotateVectorByQuat(rotation, local);
        m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
        if (velocity.x != 0.0f || velocity.y != 0.0f)
            Box2DAdapter::WakeUp(*m_Body);
        MoveRotation(RotationToAngle2D(data.rotation));
    }
    Box2DAdapter::WakeUp(*m_Body);
    data.consumed = true;
}

void Rigidbody2D::AddForce(const Vector2f& force)
{
    // Asks the body and not m_IsKinematic, since the two differ while a change of type waits for
    // the end of a step.
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    Box2DAdapter::WakeUp(*m_Body);
    m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    b2Vec2 velocity = m_Body->GetLinearVelocity();
    return Vector2f(velocity.x, velocity.y);
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // During a rotation move the body spins at a speed that only serves the move, so callers are
    // given the saved one, in degrees like the other result.
    if (m_PoseState.rotationMovePending)
        return m_PoseState.savedAngularVelocity * kRadToDeg;
    return m_Body->GetAngularVelocity() * kRadToDeg;
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

bool Rigidbody2D::HasActiveBody() const
{
    return m_Body != nullptr && Box2DAdapter::IsEnabled(*m_Body);
}

void Rigidbody2D::ResetInvalidPose()
{
    if (m_Body == nullptr)
        return;
    // The velocities are cleared with the pose, or the next step would carry the body off again.
    // The joints are re-created because the body they were built for has jumped.
    Box2DAdapter::SetTransform(*m_Body, b2Vec2(0.0f, 0.0f), 0.0f, GetInstanceID());
    m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    m_Body->SetAngularVelocity(0.0f);
    RecreateJoints();
}

void Rigidbody2D::StorePreviousPose()
{
    // Must run before currentPose takes a new value; afterwards both poses would be equal and
    // leave nothing to interpolate.
    m_PoseState.previousPose = m_PoseState.currentPose;
    m_PoseState.previousPoseValid = true;
}

Rigidbody2D* FindAttachedRigidbody2D(GameObject* gameObject, const Rigidbody2D* excluded)
{
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // Starts at the object itself, so the nearest body wins. With bodies on a parent and a
    // grandparent the parent's is returned; if that one is excluded or inactive, the search goes
    // on to the grandparent's. Null means there is none up to the root.
    while (transform != nullptr)
    {
        GameObject& owner = transform->GetGameObject();
        auto* body = static_cast<Rigidbody2D*>(owner.FindComponentExactClass(ClassID::Rigidbody2D));
        if (body != nullptr && body != excluded && owner.IsActiveInHierarchy())
            return body;
        transform = transform->GetParent();
    }
    return nullptr;
}

void Rigidbody2D::SetInterpolate(uint8_t mode)
{
    const uint8_t wanted = mode > kExtrapolate ? uint8_t(kNoInterpolation) : mode;
    // Compared after unknown modes are mapped, so a call that changes nothing does not mark the
    // manager's lists dirty.
    if (wanted == m_Interpolate)
        return;
    m_Interpolate = wanted;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->MarkListsDirty();
}
