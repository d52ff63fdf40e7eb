/*
 * Drives the 2D simulation in two beats and carries the resulting poses into the transforms.
 * FixedUpdate stores the pre-step poses, steps the world, writes the new poses back and then
 * reports contacts; DynamicUpdate later blends or projects from the stored poses without stepping
 * the world. The two share each body's pose state and the interpolation list, which WriteBackPoses
 * rebuilds from the depth lists when m_ListsDirty is set. Both switch Collider2D transform
 * messages off around their writes and on again at the end, whatever the setting was before.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/ScriptCollision2D.h"

namespace
{
bool IsFinite(float value)
{
    return std::isfinite(value);
}

// The rotation q with its turn about z replaced by angle [rad]; turns about x and y stay.
Quaternionf ReplaceTurnAboutZ(const Quaternionf& q, float angle)
{
    // atan2(z, w) gives half the turn about z. Multiplying by the conjugate strips that turn and
    // leaves the tilt, which body then turns about world z. For a pure 90 degree turn z and w are
    // both 0.707, phi is 45 degrees, the rest is the identity and the result is just the new
    // angle. With z and w both zero, as after a half turn about x, phi is 0 and nothing is
    // stripped.
    float phi = std::atan2(q.z, q.w);
    Quaternionf turnAboutZ(0.0f, 0.0f, std::sin(phi), std::cos(phi));
    Quaternionf body(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    return body * Conjugate(turnAboutZ) * q;
}
} // namespace

Physics2DManager::Physics2DManager() : m_TransformMessagesEnabled(true), m_ListsDirty(true)
{
    // The class list is taken once, so a Collider2D class registered later would not have its
    // messages switched.
    std::vector<int> ids;
    Object::FindAllDerivedClasses(ClassID::Collider2D, ids, true);
    m_ColliderClassIDs = ids;
}

Physics2DManager::~Physics2DManager() = default;

// A body without a game object or transform is filed at depth 0. The body keeps its real depth,
// because later insertions into the shared list compare it; only the returned value is capped, so
// depth 70 is stored as 70 and returned as 63.
int Physics2DManager::AddRigidbody(Rigidbody2D& body)
{
    Transform* transform =
        body.GetGameObjectPtr() != nullptr ? body.GetGameObject().GetTransformPtr() : nullptr;
    int depth = transform != nullptr ? transform->GetParentCount() : 0;
    body.SetFiledDepth(depth);
    Physics2DListNode<Rigidbody2D>& node = body.GetDepthNode();
    node.Unlink();
    if (depth < kDepthListCount - 1)
        m_DepthLists[depth].PushBack(node);
    else
    {
        // The shared last list stays ordered by real depth, so that a deep child never comes before its
        // parent; equal depths keep their filing order.
        Physics2DList<Rigidbody2D>& list = m_DepthLists[kDepthListCount - 1];
        // With depths 63, 70, 70 and 81 listed, a new 70 walks past the first three and is linked
        // in front of 81.
        Physics2DListNode<Rigidbody2D>* position = list.First();
        while (position != nullptr && position->owner->GetFiledDepth() <= depth)
            position = list.Next(*position);
        node.InsertBefore(position != nullptr ? *position : list.End());
    }
    m_ListsDirty = true;
    return depth < kDepthListCount - 1 ? depth : kDepthListCount - 1;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& body)
{
    body.GetDepthNode().Unlink();
    body.GetPoseState().node.Unlink();
    m_ListsDirty = true;
}

void Physics2DManager::SetClassTransformMessages(int classID, bool enabled)
{
    // The bit belongs to the class as a whole, not to one object. Without a table the call does
    // nothing.
    MessageHandlerTable* table = GameObject::GetMessageHandlerTable();
    if (table != nullptr)
        table->SetMessageCallbackBit(classID, EngineMessages::kTransformChanged.messageID, enabled);
}

void Physics2DManager::SetTransformMessagesEnabled(bool enabled)
{
    for (int classID : m_ColliderClassIDs)
        SetClassTransformMessages(classID, enabled);
    m_TransformMessagesEnabled = enabled;
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;

    // Must run before the step, while the bodies still hold the poses the coming step starts from.
    // A body that joined since the last write-back is not in this list yet.
    for (Physics2DListNode<Rigidbody2D>* node = m_InterpolationList.First(); node != nullptr;
         node = m_InterpolationList.Next(*node))
    {
        Rigidbody2D& body = *node->owner;
        if (!body.HasActiveBody())
            continue;
        // A body whose mode was switched off stays linked until the next rebuild; clearing the
        // flag keeps its old pose from being blended later.
        if (body.GetInterpolate() != Rigidbody2D::kNoInterpolation)
            body.StorePreviousPose();
        else
            body.GetPoseState().previousPoseValid = false;
    }

    TimeManager* time = GetTimeManagerPtr();
    float step = time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;
    Physics2DSettings* settings = GetPhysics2DSettings();
    // Settings read without their after-load step may hold any count.
    int velocityIterations = settings != nullptr ? std::clamp(settings->GetVelocityIterations(), 1,
                                                              Physics2DSettings::kMaxIterations)
                                                 : 8;
    int positionIterations = settings != nullptr ? std::clamp(settings->GetPositionIterations(), 1,
                                                              Physics2DSettings::kMaxIterations)
                                                 : 3;
    Box2DAdapter::Step(*world, step, velocityIterations, positionIterations);

    // Comes before the contact report, so that scripts called from it find the transforms at the
    // poses of this step.
    WriteBackPoses();

    // Scripts that destroy objects in the contact callbacks only schedule the destruction.
    bool disabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->ReportCollisions();
    SetDisableImmediateDestruction(disabled);
}

// This and the two forwards below do nothing when there is no listener.
void Physics2DManager::RemoveRigidbodyContacts(Rigidbody2D& body)
{
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveRigidbodyContacts(body);
}

void Physics2DManager::SetColliderContactsState(Collider2D& collider, int state)
{
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->SetColliderContactsState(collider, state);
}

void Physics2DManager::RemoveColliderContacts(Collider2D& collider)
{
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveColliderContacts(collider);
}

// Walks the lists from depth 0 up, since moving a parent's transform carries its children along: a
// child written first would be dragged off its simulated pose by the parent's later write.
void Physics2DManager::WriteBackPoses()
{
    SetTransformMessagesEnabled(false);
    if (m_ListsDirty)
        m_InterpolationList.Clear();

    for (Physics2DList<Rigidbody2D>& list : m_DepthLists)
    {
        for (Physics2DListNode<Rigidbody2D>* node = list.First(); node != nullptr; node = list.Next(*node))
        {
            Rigidbody2D& body = *node->owner;
            if (!body.HasActiveBody() || body.GetGameObjectPtr() == nullptr)
                continue;
            body.EndMoveRotation();
            Rigidbody2DPoseState& pose = body.GetPoseState();
            // Filled during the depth walk, the interpolation list inherits the parents-first
            // order. Sleeping bodies are linked too, as the test for them comes after, so waking
            // needs no rebuild.
            if (m_ListsDirty && body.GetInterpolate() != Rigidbody2D::kNoInterpolation)
                m_InterpolationList.PushBack(pose.node);

            b2Body* b2 = body.GetBody();
            if (!b2->IsAwake())
                continue;
            b2Vec2 position = b2->GetPosition();
            float angle = b2->GetAngle();
            if (!IsFinite(position.x) || !IsFinite(position.y) || !IsFinite(angle))
            {
                body.ResetInvalidPose();
                position = b2->GetPosition();
                angle = b2->GetAngle();
            }

            Transform& transform = body.GetGameObject().GetTransform();
            Vector3f worldPosition;
            Quaternionf worldRotation;
            transform.GetPositionAndRotation(worldPosition, worldRotation);
            // Box2D knows only x, y and the angle, so z and the tilt about x and y are taken from
            // the transform.
            Vector3f newPosition(position.x, position.y, worldPosition.z);
            Quaternionf newRotation = ReplaceTurnAboutZ(worldRotation, angle);

            // Set only around the write, so that code run by the transform change can tell it from
            // a move made elsewhere.
            pose.writingTransform = true;
            transform.SetPositionAndRotation(newPosition, newRotation);
            // currentPose is the simulated pose that later frames start from, lastWrittenPose what
            // the transform was last given. They agree here and part once InterpolatePoses writes.
            pose.currentPose = Physics2DPose{newPosition, newRotation};
            pose.lastWrittenPose = pose.currentPose;
            pose.writingTransform = false;
        }
    }

    m_ListsDirty = false;
    SetTransformMessagesEnabled(true);
}

ScriptingObject* Physics2DManager::Collision2DToManaged(void* contactRecord)
{
    // The pointer is cast unchecked, so it must point to a ContactRecord2D.
    if (contactRecord == nullptr)
        return nullptr;
    return ToScripting(CreateManagedCollision2D(*static_cast<const ContactRecord2D*>(contactRecord)));
}

void Physics2DManager::DynamicUpdate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    InterpolatePoses(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());
}

void Physics2DManager::InterpolatePoses(double currentTime, double fixedTime, float fixedDeltaTime)
{
    if (m_InterpolationList.IsEmpty())
        return;

    SetTransformMessagesEnabled(false);
    // WriteBackPoses leaves this class's messages on; here they go off too, because the poses
    // written lie between steps and are not the simulated ones.
    SetClassTransformMessages(ClassID::Rigidbody2D, false);

    // The difference is taken in double: both times grow for the whole run, and in single precision the
    // fraction of a step is lost after a few hours.
    float d = float(currentTime - fixedTime);
    // With a fixed time of 10.00, a current time of 10.015 and a step of 0.02, d is 0.015 and the
    // ratio 0.75.
    float ratio = d / fixedDeltaTime;
    // Written so that a NaN ratio, from zero divided by a zero step, gives 1 and thus the current
    // pose.
    float t = ratio < 1.0f ? ratio : 1.0f;

    for (Physics2DListNode<Rigidbody2D>* node = m_InterpolationList.First(); node != nullptr;
         node = m_InterpolationList.Next(*node))
    {
        Rigidbody2D& body = *node->owner;
        Rigidbody2DPoseState& pose = body.GetPoseState();
        if (!body.HasActiveBody() || body.GetInterpolate() == Rigidbody2D::kNoInterpolation ||
            !pose.previousPoseValid || !body.GetBody()->IsAwake() || body.GetGameObjectPtr() == nullptr)
            continue;

        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolate() == Rigidbody2D::kExtrapolate)
        {
            Vector2f velocity = body.GetVelocity();
            // Uses d itself, not the capped ratio: 0.015 s at 4 units per second puts the body
            // 0.06 units ahead of its simulated pose.
            position = Vector3f(pose.currentPose.position.x + d * velocity.x,
                                pose.currentPose.position.y + d * velocity.y, pose.currentPose.position.z);
            // The angle advances with the angular velocity for the same time, about z only.
            float turn = body.GetAngularVelocity() / Rigidbody2D::kRadToDeg * d;
            // Multiplied from the left, the step turns about world z and keeps the tilt. 90
            // degrees per second for 0.015 s is 1.35 degrees, about 0.0236 rad, halved for the
            // quaternion.
            Quaternionf step(0.0f, 0.0f, std::sin(turn * 0.5f), std::cos(turn * 0.5f));
            rotation = step * pose.currentPose.rotation;
        }
        else
        {
            // At a ratio of 0.75 the result is a quarter previous and three quarters current pose;
            // a negative ratio holds the previous one.
            float u = ratio < 0.0f ? 0.0f : t;
            const Vector3f& a = pose.previousPose.position;
            const Vector3f& b = pose.currentPose.position;
            position =
                Vector3f(u * b.x + (1.0f - u) * a.x, u * b.y + (1.0f - u) * a.y, u * b.z + (1.0f - u) * a.z);
            rotation = Slerp(pose.previousPose.rotation, pose.currentPose.rotation, u);
        }

        pose.writingTransform = true;
        body.GetGameObject().GetTransform().SetPositionAndRotation(position, rotation);
        // currentPose stays untouched, since each frame until the next step must start again from
        // the simulated pose; overwriting it would add one frame's offset to the next.
        pose.lastWrittenPose = Physics2DPose{position, rotation};
        pose.writingTransform = false;
    }

    SetClassTransformMessages(ClassID::Rigidbody2D, true);
    SetTransformMessagesEnabled(true);
}
