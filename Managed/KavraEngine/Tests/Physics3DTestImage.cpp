/*
 * Binds native functions as the methods of script classes in the image "Physics3DTest.dll" and has
 * them write down what the engine passes in. A physics message reaches a CollisionRecorder method,
 * where its fields are copied into a Received and appended to one shared list; mouse messages go
 * to a second list as plain strings. Both lists outlive a single test, so a test has to clear them
 * before it counts entries. RegisterPhysics3DTestImage has to run before the classes can be looked
 * up by name.
 */
#include "Managed/KavraEngine/Tests/Physics3DTestImage.h"

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace physics3dapitest
{
using vantor::Method;
namespace ke = kavraengine;

// The list is built on the first call and handed out by reference, so the record functions append
// to the same vector the tests read and clear.
std::vector<Received>& ReceivedMessages()
{
    static std::vector<Received> s_Received;
    return s_Received;
}

namespace
{
Vector3f Native(ke::Vector3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Read while the message is being handled, so an entry keeps its receiver's name even if the
// object is destroyed later. A null name gives an empty string.
std::string NameOf(ke::Component* self)
{
    char buffer[128];
    vantor::ManagedString* name = vantor::Ref<ke::GameObject>(self->GetGameObject())->get_name();
    return name != nullptr ? vantor::StringToUtf8(name, buffer, sizeof(buffer)) : std::string();
}

// A null argument still adds an entry, with a null argumentClass and no contacts, so a test can
// tell a message without a Collision from no message at all.
void RecordCollision(CollisionRecorder* self, const char* message, ke::Collision* collision)
{
    Received received;
    received.message = message;
    received.receiver = NameOf(self);
    if (collision != nullptr)
    {
        received.argumentClass = collision->klass;
        // The members are asked now because their answers follow the live scene: GetTransform()
        // answers the body's transform while the body exists and the collider's own after it is
        // destroyed.
        received.rigidbody = collision->GetRigidbody();
        received.collider = collision->GetCollider();
        received.transform = collision->GetTransform();
        received.gameObject = collision->GetGameObject();
        received.relativeVelocity = Native(collision->GetRelativeVelocity());
        ke::ContactPoint* contacts = nullptr;
        // Noted apart from the copies, since a null array and an empty one both leave
        // received.contacts empty.
        received.contactsNull = collision->m_Contacts.Get() == nullptr;
        if (!received.contactsNull)
            for (int32_t i = 0; i < collision->m_Contacts->Count(); ++i)
            {
                contacts = &(*collision->m_Contacts)[i];
                received.contacts.push_back({Native(contacts->m_Point), Native(contacts->m_Normal),
                                             contacts->m_ThisCollider.Get(),
                                             contacts->m_OtherCollider.Get()});
            }
    }
    ReceivedMessages().push_back(received);
}

void RecordTrigger(CollisionRecorder* self, const char* message, ke::Collider* other)
{
    Received received;
    received.message = message;
    received.receiver = NameOf(self);
    // This is the class of the object itself: a box arrives as BoxCollider although the parameter
    // is declared as Collider.
    received.argumentClass = other != nullptr ? other->klass : nullptr;
    received.collider = other;
    ReceivedMessages().push_back(received);
}

void CollisionRecorder_ctor(CollisionRecorder* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void CollisionRecorder_OnCollisionEnter(CollisionRecorder* self, ke::Collision* collision, const Method*)
{
    RecordCollision(self, "OnCollisionEnter", collision);
    // The first Collision stays; a later enter is recorded but does not replace it.
    if (self->kept.Get() == nullptr)
        vantor::Ref<CollisionRecorder>(self)->kept = collision;
}
void CollisionRecorder_OnCollisionStay(CollisionRecorder* self, ke::Collision* collision, const Method*)
{
    RecordCollision(self, "OnCollisionStay", collision);
}
void CollisionRecorder_OnCollisionExit(CollisionRecorder* self, ke::Collision* collision, const Method*)
{
    RecordCollision(self, "OnCollisionExit", collision);
}
void CollisionRecorder_OnTriggerEnter(CollisionRecorder* self, ke::Collider* other, const Method*)
{
    RecordTrigger(self, "OnTriggerEnter", other);
}
void CollisionRecorder_OnTriggerExit(CollisionRecorder* self, ke::Collider* other, const Method*)
{
    RecordTrigger(self, "OnTriggerExit", other);
}
void CollisionRecorder_OnControllerColliderHit(CollisionRecorder* self, ke::ControllerColliderHit* hit,
                                               const Method*)
{
    Received received;
    received.message = "OnControllerColliderHit";
    received.receiver = NameOf(self);
    if (hit != nullptr)
    {
        received.argumentClass = hit->klass;
        received.controller = hit->m_Controller.Get();
        received.collider = hit->m_Collider.Get();
        received.contacts.push_back({Native(hit->m_Point), Native(hit->m_Normal), nullptr, nullptr});
        received.moveDirection = Native(hit->m_MoveDirection);
        received.moveLength = hit->m_MoveLength;
        // Received starts push at -1, so a 0 in the entry came from the hit.
        received.push = hit->m_Push;
    }
    ReceivedMessages().push_back(received);
}
// Leaves a marker entry if it is ever run; the test searches the list for that text.
void WrongCollisionParameter3D_OnCollisionEnter(WrongCollisionParameter3D*, ke::Collider*, const Method*)
{
    Received received;
    received.message = "wrong parameter called";
    ReceivedMessages().push_back(received);
}
} // namespace

// The strings are the names the methods have in the image, so they have to match the message names
// letter for letter.
VANTOR_CLASS_BEGIN(CollisionRecorder, "Game", "CollisionRecorder", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(kept, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CollisionRecorder_ctor)
VANTOR_METHOD("OnCollisionEnter", &CollisionRecorder_OnCollisionEnter)
VANTOR_METHOD("OnCollisionStay", &CollisionRecorder_OnCollisionStay)
VANTOR_METHOD("OnCollisionExit", &CollisionRecorder_OnCollisionExit)
VANTOR_METHOD("OnTriggerEnter", &CollisionRecorder_OnTriggerEnter)
VANTOR_METHOD("OnTriggerExit", &CollisionRecorder_OnTriggerExit)
VANTOR_METHOD("OnControllerColliderHit", &CollisionRecorder_OnControllerColliderHit)
VANTOR_CLASS_END()

#define MOUSE_MESSAGE(NAME)                                                                                  \
    void MouseRecorder_##NAME(MouseRecorder* self, const Method*)                                            \
    {                                                                                                        \
        MouseMessages().push_back(#NAME " " + NameOf(self));                                                 \
    }
namespace
{
// With OnMouseDown the macro defines MouseRecorder_OnMouseDown, which on an object called Gate
// appends "OnMouseDown Gate".
MOUSE_MESSAGE(OnMouseDown)
MOUSE_MESSAGE(OnMouseUpAsButton)
MOUSE_MESSAGE(OnMouseUp)
MOUSE_MESSAGE(OnMouseDrag)
MOUSE_MESSAGE(OnMouseOver)
MOUSE_MESSAGE(OnMouseExit)
MOUSE_MESSAGE(OnMouseEnter)
} // namespace
#undef MOUSE_MESSAGE

std::vector<std::string>& MouseMessages()
{
    static std::vector<std::string> s_Messages;
    return s_Messages;
}

VANTOR_CLASS_BEGIN(MouseRecorder, "Game", "MouseRecorder", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnMouseDown", &MouseRecorder_OnMouseDown)
VANTOR_METHOD("OnMouseUpAsButton", &MouseRecorder_OnMouseUpAsButton)
VANTOR_METHOD("OnMouseUp", &MouseRecorder_OnMouseUp)
VANTOR_METHOD("OnMouseDrag", &MouseRecorder_OnMouseDrag)
VANTOR_METHOD("OnMouseOver", &MouseRecorder_OnMouseOver)
VANTOR_METHOD("OnMouseExit", &MouseRecorder_OnMouseExit)
VANTOR_METHOD("OnMouseEnter", &MouseRecorder_OnMouseEnter)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(WrongCollisionParameter3D, "Game", "WrongCollisionParameter3D", ke::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_METHOD("OnCollisionEnter", &WrongCollisionParameter3D_OnCollisionEnter)
VANTOR_CLASS_END()

void RegisterPhysics3DTestImage()
{
    // A class is found in the image through its entry here, so a new script class needs its
    // description above and a line in this table.
    static const vantor::DescribeFn kClasses[] = {&CollisionRecorder::VantorDescribe,
                                                  &WrongCollisionParameter3D::VantorDescribe,
                                                  &MouseRecorder::VantorDescribe};
    vantor::RegisterImage("Physics3DTest.dll", kClasses);
}
} // namespace physics3dapitest
