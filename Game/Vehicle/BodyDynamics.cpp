#include "Game/Vehicle/BodyDynamics.h"

#include "Game/Vehicle/CarController.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace game
{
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

namespace
{
void BodyCollisionHandler_ctor(BodyCollisionHandler* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<BodyCollisionHandler>(self).ptr, target, static_cast<const Method*>(method));
}
void BodyCollisionHandler_Invoke(BodyCollisionHandler* self, kavraengine::Collision* collision, const Method*)
{
    Ref<BodyCollisionHandler>(self)->Invoke(collision);
}
void BodyDynamics_ctor(BodyDynamics* self, const Method*)
{
    kavraengine::ScriptBehaviour::Construct(Ref<BodyDynamics>(self).Get());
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
VANTOR_CLASS_END()
} // namespace game
