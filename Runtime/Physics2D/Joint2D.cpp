/*
 * Runs the life of the Box2D joint behind each 2D joint component. Loading, enabling and anchor
 * changes lead to Recreate, which destroys the held joint and calls the kind's Create; that fills
 * a definition and ends in CreateJoint, where the bodies are found and the joint is made. The
 * joint's user data points back to the component, which lets the functions that walk a body's
 * joints reach the owner. A reference angle saved at destruction carries the hinge's zero over to
 * the next joint.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include <cmath>
#include <vector>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"

namespace
{
// The modes of OnAfterLoad after which a joint is made again: a plain call (0) and any mode with the
// animation system's bit (16), which means stored fields changed under the joint.
constexpr int kAnimationWroteProperty = 16;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// An object without a transform counts as unscaled.
Vector3f LossyScaleOf(const GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransformPtr();
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
}
} // namespace

// Joint2D -----------------------------------------------------------------------------------------------

Joint2D::Joint2D(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_CollideConnected(false), m_Joint(nullptr)
{
}

Joint2D::~Joint2D()
{
    // Derived parts are already gone here, so only this class's version can run and no reference
    // angle is saved.
    Joint2D::DestroyJoint(false);
}

void Joint2D::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Zero is compared as a whole value, the animation flag as a bit: mode 17 re-creates the
    // joint, mode 1 does not.
    if (awakeMode == 0 || (awakeMode & kAnimationWroteProperty) != 0)
        Recreate(false);
}

void Joint2D::Deactivate(int operation)
{
    // Other operations keep the saved state, so a hinge that is switched off and on again measures
    // its limits from the same zero.
    DestroyJoint(operation == kWillDestroySingleComponentDeactivate ||
                 operation == kWillDestroyGameObjectDeactivate);
    Super::Deactivate(operation);
}

void Joint2D::Reset()
{
    Super::Reset();
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

template <class TransferFunction> void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_CollideConnected, "m_CollideConnected");
        transfer.Align();
    }
    // Stays outside the condition because it is the one reference here: a remapping pass skips the
    // plain values but must still visit it.
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

IMPLEMENT_OBJECT_SERIALIZE(Joint2D)

void Joint2D::AddToManager()
{
    // Goes through Recreate rather than Create, so a joint still held is destroyed first and a
    // call during a world step is deferred.
    Recreate(false);
}

void Joint2D::RemoveFromManager()
{
    DestroyJoint(false);
}

void Joint2D::Recreate(bool discardState)
{
    b2World* world = GetPhysics2DWorld();
    if (world != nullptr)
    {
        // Box2D refuses joint creation inside its step; the re-creation follows the step when the
        // component still exists then.
        int instanceID = GetInstanceID();
        // The callback carries the instance ID instead of this, which could dangle by the time the
        // step ends.
        if (Box2DAdapter::DeferWhileStepping(*world,
                                             [instanceID, discardState]()
                                             {
                                                 if (auto* joint = ObjectDynamicCast<Joint2D>(
                                                         Object::LookupInstanceID(instanceID)))
                                                     joint->Recreate(discardState);
                                             }))
            return;
    }
    // The virtual call must come before Create: it is where a hinge saves the reference angle that
    // its Create then resolves.
    DestroyJoint(discardState);
    if (IsActive() && GetEnabled())
        Create();
}

void Joint2D::DestroyJoint(bool /*discardState*/)
{
    // Makes repeated calls harmless, such as the destructor's after Deactivate.
    if (m_Joint == nullptr)
        return;
    // Inside a step Box2D frees the joint only after the step; until then it must not name this
    // component, which may be gone by then.
    m_Joint->GetUserData().pointer = 0;
    // Without a world there is nothing to destroy the joint in, and only the pointer is dropped.
    if (b2World* world = GetPhysics2DWorld())
        Box2DAdapter::DestroyJoint(*world, m_Joint);
    m_Joint = nullptr;
}

// Although const, this can create the Rigidbody2D's Box2D body, so a joint does not depend on that
// component having been set up first.
b2Body* Joint2D::GetOwnBody() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    auto* body = static_cast<Rigidbody2D*>(gameObject->FindComponentExactClass(ClassID::Rigidbody2D));
    if (body == nullptr)
        return nullptr;
    if (body->GetBody() == nullptr)
        body->CreateBody();
    return body->GetBody();
}

b2Body* Joint2D::GetConnectedBody() const
{
    Rigidbody2D* connected = m_ConnectedRigidBody.Get();
    // A reference that no longer resolves is treated like an empty one and ties the joint to the
    // ground body.
    if (connected == nullptr)
        return GetPhysics2DGroundBody();
    if (connected->GetBody() == nullptr)
        connected->CreateBody();
    return connected->GetBody();
}

void Joint2D::CreateJoint(b2JointDef& def)
{
    GameObject* gameObject = GetGameObjectPtr();
    b2World* world = GetPhysics2DWorld();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || world == nullptr)
        return;
    b2Body* bodyA = GetOwnBody();
    if (bodyA == nullptr)
    {
        // Every joint ties its own object's body; without one there is nothing to tie.
        LogEngineMessageFormat(kLogWarning, GetInstanceID(), __LINE__,
                               "Cannot create 2D joint on '%s' as its game object has no Rigidbody2D.\n",
                               gameObject->GetName());
        return;
    }
    b2Body* bodyB = GetConnectedBody();
    if (bodyB == nullptr)
        return;
    // Box2D asserts that a joint's two bodies differ. This happens when the connected rigid body
    // is the one on the own game object.
    if (bodyA == bodyB)
    {
        LogEngineMessageFormat(kLogWarning, GetInstanceID(), __LINE__,
                               "Cannot create 2D joint on '%s' as it connects to itself.\n",
                               gameObject->GetName());
        return;
    }
    // The order matters: A is the own body and B the connected one, matching the anchors from
    // PrepareAnchors and the B minus A sign of the reference angle.
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.collideConnected = m_CollideConnected;
    Box2DAdapter::SetUserData(def, this);
    m_Joint = Box2DAdapter::CreateJoint(*world, def, GetInstanceID());
    if (m_Joint == nullptr)
        return;
    // Creating a joint does not wake bodies in Box2D; sleeping ones would ignore the new
    // constraint until something else woke them.
    Box2DAdapter::WakeUp(*bodyA);
    Box2DAdapter::WakeUp(*bodyB);
}

// AnchoredJoint2D ---------------------------------------------------------------------------------------

AnchoredJoint2D::AnchoredJoint2D(MemoryLabel label, ObjectCreateMode mode) : Joint2D(label, mode) {}

AnchoredJoint2D::~AnchoredJoint2D() = default;

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component resets the whole anchor: (NaN, 2) becomes (0, 0), not (0, 2).
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!IsFinite(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

template <class TransferFunction> void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AnchoredJoint2D)

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Without a joint the value is only stored and waits for the next creation.
    if (m_Joint != nullptr)
        Recreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        Recreate(false);
}

bool AnchoredJoint2D::PrepareAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB,
                                     bool requireConnectedBody) const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    Rigidbody2D* connected = m_ConnectedRigidBody.Get();
    GameObject* connectedObject = connected != nullptr ? connected->GetGameObjectPtr() : nullptr;
    // Only a resolved rigid body is tested for an active object; an unresolved one passes here and
    // fails below only if the kind requires it.
    if (connected != nullptr && (connectedObject == nullptr || !connectedObject->IsActiveInHierarchy()))
        return false;
    if (connected == nullptr && requireConnectedBody)
        return false;

    // Box2D bodies carry position and rotation but no scale, so the scale is multiplied in here:
    // anchor (0.5, 1) under scale (2, 3) becomes (1, 3). A later scale change reaches the joint
    // only when it is re-created.
    Vector3f s = LossyScaleOf(*gameObject);
    localAnchorA.Set(m_Anchor.x * s.x, m_Anchor.y * s.y);
    Vector3f t = connectedObject != nullptr ? LossyScaleOf(*connectedObject) : Vector3f(1.0f, 1.0f, 1.0f);
    localAnchorB.Set(m_ConnectedAnchor.x * t.x, m_ConnectedAnchor.y * t.y);
    return true;
}

// Records -----------------------------------------------------------------------------------------------

void JointMotor2D::CheckConsistency()
{
    m_MotorSpeed = ClampStoredValue(m_MotorSpeed, -1000000.0f, 1000000.0f);
    m_MaximumMotorForce = ClampStoredValue(m_MaximumMotorForce, 0.0f, 1000000.0f);
}

// Reference angle ----------------------------------------------------------------------------------------

float SavedReferenceAngle2D::Resolve(const b2Body* bodyA, const b2Body* bodyB) const
{
    // The kept angle wins over the current pose. Bodies at 0.1 and 0.6 rad give 0.5 at first
    // creation; if B has turned to 0.9 by the re-creation, the result is still 0.5 and the limits
    // stay where they were.
    if (isSet)
        return angle;
    if (bodyA == nullptr || bodyB == nullptr)
        return 0.0f;
    return bodyB->GetAngle() - bodyA->GetAngle();
}

void SavedReferenceAngle2D::OnDestroy(bool discardState, bool hasJoint, float jointReferenceAngle)
{
    // With neither discard nor a joint, nothing changes: an angle kept earlier survives a second
    // destruction instead of being overwritten by the caller's 0.
    if (discardState)
        isSet = false;
    else if (hasJoint)
    {
        angle = jointReferenceAngle;
        isSet = true;
    }
}

// Module ------------------------------------------------------------------------------------------------

void RegisterJoint2DClasses()
{
    // Paired by index with classIDs below, whose length bounds the loop: a new class needs an
    // entry at the same place in both.
    const ClassCallbackFunction registers[] = {
        &Joint2D::RegisterClass,         &AnchoredJoint2D::RegisterClass, &SpringJoint2D::RegisterClass,
        &DistanceJoint2D::RegisterClass, &HingeJoint2D::RegisterClass,    &SliderJoint2D::RegisterClass,
        &WheelJoint2D::RegisterClass,
    };
    const int classIDs[] = {ClassID::Joint2D,         ClassID::AnchoredJoint2D, ClassID::SpringJoint2D,
                            ClassID::DistanceJoint2D, ClassID::HingeJoint2D,    ClassID::SliderJoint2D,
                            ClassID::WheelJoint2D};
    for (size_t i = 0; i < sizeof(classIDs) / sizeof(classIDs[0]); ++i)
        SetModuleClassCallbacks(classIDs[i], ClassCallbacks{registers[i], nullptr, nullptr, nullptr});
}

// A Box2D joint's user data is the Joint2D that holds it, or null (joints made directly, and joints
// whose component let go of them inside a step).
void DestroyJointsOfBody2D(b2Body& body, bool discardState)
{
    b2World& world = *body.GetWorld();
    b2JointEdge* edge = body.GetJointList();
    while (edge != nullptr)
    {
        b2Joint* joint = edge->joint;
        // Advance before destroying: the edge is stored inside the joint and is freed with it.
        edge = edge->next;
        Joint2D* owner = Box2DAdapter::GetUserData<Joint2D>(*joint);
        // Going through the owner also clears its m_Joint, which would otherwise point to a freed
        // joint.
        if (owner != nullptr)
            owner->DestroyJoint(discardState);
        else
            Box2DAdapter::DestroyJoint(world, joint);
    }
}

void RecreateJointsOfBody2D(b2Body& body)
{
    // IDs rather than pointers, so an owner that disappears during an earlier re-creation is
    // skipped. Joints without an owner are left as they are.
    std::vector<int> owners;
    for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* owner = Box2DAdapter::GetUserData<Joint2D>(*edge->joint))
            owners.push_back(owner->GetInstanceID());
    // Each re-creation changes the body's joint list: the owners are looked up again one by one.
    for (int instanceID : owners)
        if (auto* owner = ObjectDynamicCast<Joint2D>(Object::LookupInstanceID(instanceID)))
            owner->Recreate(false);
}
