#include "Managed/KavraEngine/Tests/Physics3DTestImage.h"

#include <cstddef>

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorObjects.h"

namespace physics3dapitest
{
using vantor::Method;
namespace ke = kavraengine;

static_assert(sizeof(ContactPointStandIn) == 40 && offsetof(ContactPointStandIn, thisCollider) == 24);

std::vector<Received>& ReceivedMessages()
{
    static std::vector<Received> s_Received;
    return s_Received;
}

namespace
{
std::string NameOf(CollisionRecorder* self)
{
    char buffer[128];
    vantor::ManagedString* name = vantor::Ref<ke::GameObject>(self->GetGameObject())->get_name();
    return name != nullptr ? vantor::StringToUtf8(name, buffer, sizeof(buffer)) : std::string();
}

void RecordCollision(CollisionRecorder* self, const char* message, CollisionStandIn* collision)
{
    Received received;
    received.message = message;
    received.receiver = NameOf(self);
    if (collision != nullptr)
    {
        received.argumentClass = collision->klass;
        received.rigidbody = collision->rigidbody.Get();
        received.collider = collision->collider.Get();
        received.relativeVelocity = Vector3f(collision->relativeVelocityX, collision->relativeVelocityY,
                                             collision->relativeVelocityZ);
        vantor::ManagedArray* contacts = collision->contacts.Get();
        received.contactsNull = contacts == nullptr;
        if (contacts != nullptr)
            for (uint32_t i = 0; i < vantor::ArrayGetLength(contacts); ++i)
            {
                const auto& element = *reinterpret_cast<const ContactPointStandIn*>(
                    vantor::ArrayElementAddress(contacts, int32_t(i), sizeof(ContactPointStandIn)));
                received.contacts.push_back({Vector3f(element.pointX, element.pointY, element.pointZ),
                                             Vector3f(element.normalX, element.normalY, element.normalZ),
                                             element.thisCollider.Get(), element.otherCollider.Get()});
            }
    }
    ReceivedMessages().push_back(received);
}

void RecordTrigger(CollisionRecorder* self, const char* message, ColliderStandIn* other)
{
    Received received;
    received.message = message;
    received.receiver = NameOf(self);
    received.argumentClass = other != nullptr ? other->klass : nullptr;
    received.collider = other;
    ReceivedMessages().push_back(received);
}

void CollisionRecorder_ctor(CollisionRecorder* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void CollisionRecorder_OnCollisionEnter(CollisionRecorder* self, CollisionStandIn* collision, const Method*)
{
    RecordCollision(self, "OnCollisionEnter", collision);
}
void CollisionRecorder_OnCollisionStay(CollisionRecorder* self, CollisionStandIn* collision, const Method*)
{
    RecordCollision(self, "OnCollisionStay", collision);
}
void CollisionRecorder_OnCollisionExit(CollisionRecorder* self, CollisionStandIn* collision, const Method*)
{
    RecordCollision(self, "OnCollisionExit", collision);
}
void CollisionRecorder_OnTriggerEnter(CollisionRecorder* self, ColliderStandIn* other, const Method*)
{
    RecordTrigger(self, "OnTriggerEnter", other);
}
void CollisionRecorder_OnTriggerExit(CollisionRecorder* self, ColliderStandIn* other, const Method*)
{
    RecordTrigger(self, "OnTriggerExit", other);
}
} // namespace

VANTOR_CLASS_BEGIN(RigidbodyStandIn, "KavraEngine", "Rigidbody", ke::Component,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ColliderStandIn, "KavraEngine", "Collider", ke::Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(BoxColliderStandIn, "KavraEngine", "BoxCollider", ColliderStandIn,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ContactPointStandIn, "KavraEngine", "ContactPoint", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(pointX, vantor::kFieldPrivate)
VANTOR_FIELD(pointY, vantor::kFieldPrivate)
VANTOR_FIELD(pointZ, vantor::kFieldPrivate)
VANTOR_FIELD(normalX, vantor::kFieldPrivate)
VANTOR_FIELD(normalY, vantor::kFieldPrivate)
VANTOR_FIELD(normalZ, vantor::kFieldPrivate)
VANTOR_FIELD(thisCollider, vantor::kFieldPrivate)
VANTOR_FIELD(otherCollider, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(CollisionStandIn, "KavraEngine", "Collision", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(relativeVelocityX, vantor::kFieldPrivate)
VANTOR_FIELD(relativeVelocityY, vantor::kFieldPrivate)
VANTOR_FIELD(relativeVelocityZ, vantor::kFieldPrivate)
VANTOR_FIELD(rigidbody, vantor::kFieldPrivate)
VANTOR_FIELD(collider, vantor::kFieldPrivate)
VANTOR_FIELD(contacts, vantor::kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CollisionRecorder, "Game", "CollisionRecorder", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &CollisionRecorder_ctor)
VANTOR_METHOD("OnCollisionEnter", &CollisionRecorder_OnCollisionEnter)
VANTOR_METHOD("OnCollisionStay", &CollisionRecorder_OnCollisionStay)
VANTOR_METHOD("OnCollisionExit", &CollisionRecorder_OnCollisionExit)
VANTOR_METHOD("OnTriggerEnter", &CollisionRecorder_OnTriggerEnter)
VANTOR_METHOD("OnTriggerExit", &CollisionRecorder_OnTriggerExit)
VANTOR_CLASS_END()

void RegisterPhysics3DTestImage()
{
    static const vantor::DescribeFn kClasses[] = {
        &RigidbodyStandIn::VantorDescribe,   &ColliderStandIn::VantorDescribe,
        &BoxColliderStandIn::VantorDescribe, &ContactPointStandIn::VantorDescribe,
        &CollisionStandIn::VantorDescribe,   &CollisionRecorder::VantorDescribe};
    vantor::RegisterImage("Physics3DTest.dll", kClasses);
}
} // namespace physics3dapitest
