/*
 * Sets up the rigid body once and then turns its velocity into figures for other code to read.
 * Update works in the body's own axes, so the slide angle tells how far the motion points away
 * from where the car faces. Collision messages pass straight through to optional delegates and
 * touch none of the measured values. Start needs a car controller on this object or above it, with
 * its spec already set.
 */
#include "Game/Vehicle/BodyDynamics.h"

#include "Game/Data/CarSpec.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

BodyCollisionHandler* BodyCollisionHandler::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<BodyCollisionHandler>(target, method);
}

void BodyCollisionHandler::Invoke(kavraengine::Collision* collision)
{
    vantor::DelegateInvoke<void>(this, collision);
}

void BodyDynamics::Start()
{
    car = GetComponentInSelfOrParents<CarController>();
    Ref<ke::Rigidbody> rigidbody = get_rigidbody();
    rigidbody->set_drag(0.018f);
    rigidbody->set_maxAngularVelocity(99.0f);
    rigidbody->set_angularDrag(0.7f);
    // The offset is added to the present centre of mass, so it is relative and a second Start
    // would shift it again. A negative value lowers the centre.
    const float lowered = Ref<CarSpec>(car->spec)->centreOfMassOffset;
    rigidbody->set_centerOfMass(Vector3::Add(rigidbody->get_centerOfMass(), Vector3{0.0f, lowered, 0.0f}));
}

// Mirrors angles of the rear half to the front and keeps their sign: 170 becomes 10, -170 becomes
// -10 and 180 becomes 0. Exactly 90 or -90 stays as it is.
float BodyDynamics::FoldSlideAngle(float angle)
{
    if (ke::Mathf::Abs(angle) > 90.0f)
        return angle > 0.0f ? -(angle - 180.0f) : -(angle + 180.0f);
    return angle;
}

void BodyDynamics::Update()
{
    Ref<ke::Rigidbody> rigidbody = get_rigidbody();
    yawRate = rigidbody->get_angularVelocity().y;
    // In body axes z is forward and x sideways, which the angle below relies on.
    const Vector3 v =
        Ref<ke::Transform>(GetTransform())->InverseTransformDirection(rigidbody->get_velocity());
    // The x part comes first, so straight ahead is 0. For x = 1 and z = 10 this gives about 5.7
    // degrees; for z = -10 it gives about 174.3, which the fold brings back to 5.7.
    slideAngle = ke::Mathf::Atan2(v.x, v.z) * 180.0f / 3.1415927f;
    // The length includes the vertical part, so a falling car has speed even without moving along
    // the ground.
    speed = Vector3::Length(v);
    slideAngle = FoldSlideAngle(slideAngle);
}

void BodyDynamics::OnCollisionEnter(ke::Collision* collision)
{
    // The delegate is null until somebody subscribes, and the message is then dropped.
    if (collisionEntered)
        collisionEntered->Invoke(collision);
}

void BodyDynamics::OnCollisionStay(ke::Collision* collision)
{
    if (collisionStaying)
        collisionStaying->Invoke(collision);
}

namespace
{
// The method comes in as an untyped pointer, as delegate constructors of the runtime take it, and
// is cast back to a Method here.
void BodyCollisionHandler_ctor(BodyCollisionHandler* self, vantor::Object* target, void* method,
                               const Method*)
{
    vantor::DelegateInitialize(Ref<BodyCollisionHandler>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void BodyCollisionHandler_Invoke(BodyCollisionHandler* self, kavraengine::Collision* collision, const Method*)
{
    Ref<BodyCollisionHandler>(self)->Invoke(collision);
}
void BodyDynamics_ctor(BodyDynamics* self, const Method*)
{
    kavraengine::ScriptBehaviour::Construct(Ref<BodyDynamics>(self).Get());
}
void BodyDynamics_Start(BodyDynamics* self, const Method*)
{
    Ref<BodyDynamics>(self)->Start();
}
void BodyDynamics_Update(BodyDynamics* self, const Method*)
{
    Ref<BodyDynamics>(self)->Update();
}
void BodyDynamics_OnCollisionEnter(BodyDynamics* self, ke::Collision* collision, const Method*)
{
    Ref<BodyDynamics>(self)->OnCollisionEnter(collision);
}
void BodyDynamics_OnCollisionStay(BodyDynamics* self, ke::Collision* collision, const Method*)
{
    Ref<BodyDynamics>(self)->OnCollisionStay(collision);
}
} // namespace

VANTOR_CLASS_BEGIN(BodyCollisionHandler, "", "BodyCollisionHandler", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &BodyCollisionHandler_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &BodyCollisionHandler_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BodyDynamics, "", "BodyDynamics", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(collisionEntered, vantor::kFieldPublic)
VANTOR_FIELD(collisionStaying, vantor::kFieldPublic)
VANTOR_FIELD(speed, vantor::kFieldPublic)
VANTOR_FIELD(slideAngle, vantor::kFieldPublic)
VANTOR_FIELD(yawRate, vantor::kFieldPublic)
VANTOR_FIELD(penaltyFlag, vantor::kFieldPublic)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &BodyDynamics_ctor)
VANTOR_METHOD("Start", &BodyDynamics_Start)
VANTOR_METHOD("Update", &BodyDynamics_Update)
VANTOR_METHOD("OnCollisionEnter", &BodyDynamics_OnCollisionEnter)
VANTOR_METHOD("OnCollisionStay", &BodyDynamics_OnCollisionStay)
VANTOR_CLASS_END()
} // namespace game
