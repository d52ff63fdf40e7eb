/*
 * Collects the kit's trigger, contact and joint-break callbacks as records in the manager, and
 * later sends them to game objects as messages. The three report objects only queue, except that a
 * joint break also calls the registered handler at once. InstallSceneReports creates them for the
 * main scene and RemoveSceneReports detaches and deletes them, so they must be removed while that
 * scene is still reachable. ProcessReports then drains the queues in a fixed order: triggers,
 * collisions, broken joints.
 */
#include "Runtime/Physics/PhysicsReports.h"

#include "Platform/PhysicsKit/Joints.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/RigidbodyKitMath.h"

namespace
{
// Shared by all scenes and managers; null means that a breaking joint is only queued.
JointBreakHandler s_JointBreakHandler = nullptr;

Collider* ColliderOf(const PhysicsKit::Shape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->GetUserData()) : nullptr;
}

// The collider of the actor's first shape; null for an actor without shapes.
Collider* FirstShapeCollider(const PhysicsKit::Actor* actor)
{
    if (actor == nullptr || actor->GetNbShapes() == 0)
        return nullptr;
    return ColliderOf(actor->GetShapes()[0]);
}
} // namespace

// Nothing is sent from inside the callback; ProcessReports turns the record into messages later.
void TriggerMessage::OnTrigger(PhysicsKit::Shape& triggerShape, PhysicsKit::Shape& otherShape, uint32_t status)
{
    m_Manager->GetTriggerRecords().push_back(
        TriggerRecord{int(status), ColliderOf(&triggerShape), ColliderOf(&otherShape)});
}

// Flattens the kit's pair into one record, because the pair and its contact stream are the kit's
// own data and the messages go out later.
void ContactMessage::OnContactNotify(PhysicsKit::ContactPair& pair, uint32_t events)
{
    std::vector<CollisionRecord>& queue = m_Manager->GetCollisionRecords();
    queue.emplace_back();
    CollisionRecord& record = queue.back();
    record.events = int(events);
    for (int side = 0; side < 2; ++side)
    {
        // An actor flagged as deleted is treated as null, so its user data and shapes are not
        // read; that side of the record then has neither body nor collider.
        const PhysicsKit::Actor* actor = pair.isDeletedActor[side] ? nullptr : pair.actors[side];
        Rigidbody* body = actor != nullptr ? static_cast<Rigidbody*>(actor->GetUserData()) : nullptr;
        // This is the collider of the actor's first shape, which need not be the one that touched.
        // The exact colliders are stored with each contact point below.
        Collider* collider = FirstShapeCollider(actor);
        (side == 0 ? record.rigidbody0 : record.rigidbody1) = body;
        (side == 0 ? record.collider0 : record.collider1) = collider;
    }
    record.sumNormalForce = kitmath::FromKit(pair.sumNormalForce);
    record.sumFrictionForce = kitmath::FromKit(pair.sumFrictionForce);
    // The kit's pre-step velocities, 0 for actors that are not dynamic.
    record.relativeVelocity = kitmath::FromKit(pair.linearVelocities[0]) - kitmath::FromKit(pair.linearVelocities[1]);
    for (const PhysicsKit::ContactShapePair& shapes : pair.stream)
    {
        // The flags are tested before the shape pointer is used, as a deleted shape must not be
        // read. The contact point is still recorded, with a null collider on that side.
        Collider* first = (shapes.flags & PhysicsKit::kContactShape0Deleted) != 0 ? nullptr : ColliderOf(shapes.shapes[0]);
        Collider* second =
            (shapes.flags & PhysicsKit::kContactShape1Deleted) != 0 ? nullptr : ColliderOf(shapes.shapes[1]);
        // The normal belongs to the patch and is repeated for its points: a patch with four points
        // adds four entries with the same normal.
        for (const PhysicsKit::ContactPatch& patch : shapes.patches)
            for (const PhysicsKit::ContactPoint& point : patch.points)
                record.contacts.push_back(CollisionContactPoint{first, second, kitmath::FromKit(point.point),
                                                                kitmath::FromKit(patch.normal)});
    }
}

bool BrokenJointMessage::OnJointBreak(float breakingValue, PhysicsKit::Joint& joint)
{
    Object* engineJoint = static_cast<Object*>(joint.userData);
    // Called before the record is queued, while the kit joint is still at hand; the message to the
    // game object follows in ProcessReports.
    if (engineJoint != nullptr && s_JointBreakHandler != nullptr)
        s_JointBreakHandler(*engineJoint);
    // The joint is kept by instance ID and not by pointer, since it may be destroyed before the
    // record is read. An ID of 0 marks a kit joint without an engine object, which ProcessReports
    // skips.
    m_Manager->GetBrokenJointRecords().push_back(
        BrokenJointRecord{breakingValue, engineJoint != nullptr ? engineJoint->GetInstanceID() : 0});
    return true;
}

void SetJointBreakHandler(JointBreakHandler handler)
{
    s_JointBreakHandler = handler;
}

JointBreakHandler GetJointBreakHandler()
{
    return s_JointBreakHandler;
}

// Earlier reports are removed first, so a second call replaces them and does not leave the old
// objects behind. Without a scene nothing is allocated.
void InstallSceneReports(PhysicsManager& manager)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    RemoveSceneReports();
    scene->SetUserTriggerReport(new TriggerMessage(manager));
    scene->SetUserContactReport(new ContactMessage(manager));
    scene->SetUserNotify(new BrokenJointMessage(manager));
}

// With an owner given, the reports go only if they belong to that manager, so one manager cannot
// remove another's. The trigger report answers for all three, because they are installed together
// with the same manager.
void RemoveSceneReports(const PhysicsManager* owner)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    if (owner != nullptr)
    {
        const auto* installed = dynamic_cast<const TriggerMessage*>(scene->GetUserTriggerReport());
        if (installed == nullptr || installed->GetManager() != owner)
            return;
    }
    PhysicsKit::UserTriggerReport* trigger = scene->GetUserTriggerReport();
    // Each report is detached before it is deleted, so the scene does not hold a pointer to a
    // freed object. Deleting a null report does nothing.
    scene->SetUserTriggerReport(nullptr);
    delete trigger;
    PhysicsKit::UserContactReport* contact = scene->GetUserContactReport();
    scene->SetUserContactReport(nullptr);
    delete contact;
    PhysicsKit::UserNotify* notify = scene->GetUserNotify();
    scene->SetUserNotify(nullptr);
    delete notify;
}

namespace
{
void SendTrigger(Component* receiver, const MessageIdentifier& message, Collider* parameter)
{
    if (receiver == nullptr || receiver->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    data.SetObject(parameter, ClassID::Collider);
    receiver->SendMessageToGameObject(message, data);
}

// The message carries a pointer to the queued record itself, not a copy, so a receiver may use it
// only while the message is being handled.
void SendCollision(Component* receiver, const MessageIdentifier& message, CollisionRecord& record)
{
    if (receiver == nullptr || receiver->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    data.SetPointer(&record, kMessageParamCollision);
    receiver->SendMessageToGameObject(message, data);
}

// Gives the component that speaks for a collider: its attached body if there is one, else the
// collider itself. The result is null only for a null collider.
Component* BodyOrSelf(Collider* collider)
{
    if (collider == nullptr)
        return nullptr;
    Rigidbody* body = collider->GetAttachedRigidbody();
    return body != nullptr ? static_cast<Component*>(body) : static_cast<Component*>(collider);
}
} // namespace

// Sends the queued records as messages and empties each queue after its loop. The size is read
// anew on each turn, so records added by a receiver to the queue being drained are handled in the
// same pass.
void PhysicsManager::ProcessReports()
{
    // Receivers may destroy objects: destruction waits until the pass ends, so every record stays valid.
    const bool wasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);

    // Records are read by index: a receiver's own physics calls may queue more (never during a step).
    for (size_t i = 0; i < m_TriggerRecords.size(); ++i)
    {
        // Copied, because a receiver may cause the vector to grow and move its elements.
        const TriggerRecord record = m_TriggerRecords[i];
        Collider* a = record.trigger;
        Collider* b = record.other;
        if (a == nullptr || b == nullptr)
            continue;
        // A status that is neither leave nor enter is sent as stay.
        const MessageIdentifier& message = record.status == PhysicsKit::kTriggerStatusLeave   ? EngineMessages::kOnTriggerExit
                                           : record.status == PhysicsKit::kTriggerStatusEnter ? EngineMessages::kOnTriggerEnter
                                                                                              : EngineMessages::kOnTriggerStay;
        Component* bodyA = BodyOrSelf(a);
        Component* bodyB = BodyOrSelf(b);
        // The trigger collider's object and the other side's body are always addressed. The two
        // checks below add objects only where body and collider sit on different ones, so no
        // object is told twice for one side. Example: trigger A has no body, and solid collider B
        // is a child of a body's object. A hears of B and the body's object hears of A, but B's
        // own object hears nothing, since B is no trigger.
        SendTrigger(a, message, b);
        SendTrigger(bodyB, message, a);
        if (bodyB->GetGameObjectPtr() != b->GetGameObjectPtr() && b->GetIsTrigger())
            SendTrigger(b, message, a);
        if (bodyA->GetGameObjectPtr() != a->GetGameObjectPtr())
            SendTrigger(bodyA, message, b);
    }
    m_TriggerRecords.clear();

    struct EventMessage
    {
        int bit;
        const MessageIdentifier* message;
    };
    // The table sets the order for a record with several bits: enter, then exit, then stay, each
    // sent to both sides before the next.
    const EventMessage events[3] = {{PhysicsKit::kNotifyOnStartTouch, &EngineMessages::kOnCollisionEnter},
                                    {PhysicsKit::kNotifyOnEndTouch, &EngineMessages::kOnCollisionExit},
                                    {PhysicsKit::kNotifyOnTouch, &EngineMessages::kOnCollisionStay}};
    for (size_t i = 0; i < m_CollisionRecords.size(); ++i)
        for (const EventMessage& event : events)
        {
            if ((m_CollisionRecords[i].events & event.bit) == 0)
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                // Looked up again for each side, as the previous message may have made the vector
                // grow. The side is written just before sending, so that the receiver can tell
                // which half of the shared record is its own.
                CollisionRecord& record = m_CollisionRecords[i];
                record.side = side;
                Rigidbody* body = side == 0 ? record.rigidbody0 : record.rigidbody1;
                Collider* collider = side == 0 ? record.collider0 : record.collider1;
                SendCollision(body != nullptr ? static_cast<Component*>(body) : collider, *event.message, record);
            }
        }
    m_CollisionRecords.clear();

    for (size_t i = 0; i < m_BrokenJointRecords.size(); ++i)
    {
        const BrokenJointRecord record = m_BrokenJointRecords[i];
        if (record.jointInstanceID == 0)
            continue;
        Object* joint = Object::LookupInstanceIDOrLoad(record.jointInstanceID);
        Component* component = joint != nullptr && joint->IsDerivedFrom(ClassID::Component)
                                   ? static_cast<Component*>(joint)
                                   : nullptr;
        // Only an object active in the hierarchy gets the message, but the joint is destroyed
        // below in either case.
        if (component != nullptr && component->GetGameObjectPtr() != nullptr &&
            component->GetGameObject().IsActiveInHierarchy())
        {
            MessageData data;
            data.SetFloat(record.impulse);
            component->GetGameObject().SendMessageToComponents(EngineMessages::kOnJointBreak, data);
        }
        // A receiver may have destroyed it already.
        joint = Object::LookupInstanceIDOrLoad(record.jointInstanceID);
        component = joint != nullptr && joint->IsDerivedFrom(ClassID::Component) ? static_cast<Component*>(joint)
                                                                                  : nullptr;
        if (component != nullptr && component->GetGameObjectPtr() != nullptr)
        {
            // Destruction is allowed just for this one joint. The trigger and collision queues,
            // which hold raw pointers, are already empty, and the remaining joint records hold
            // only IDs.
            SetDisableImmediateDestruction(false);
            DestroyObjectImmediateChecked(component, false);
            SetDisableImmediateDestruction(true);
        }
    }
    m_BrokenJointRecords.clear();

    // Puts back the value found on entry, so a caller that had already disabled immediate
    // destruction keeps it disabled.
    SetDisableImmediateDestruction(wasDisabled);
}
