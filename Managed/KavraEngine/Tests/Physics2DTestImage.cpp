/*
 * Registers two script classes with the managed runtime so that the engine's 2D physics messages
 * arrive in plain C++ functions. The recorder's handlers copy the message name, the receiver's
 * name and the argument's contents into one shared list, which tests read and clear through
 * ReceivedMessages. The class tables tie managed method names to these functions, and
 * RegisterPhysics2DTestImage hands both tables to the runtime as one image. The list outlives a
 * test, so whoever uses it has to empty it between runs.
 */
#include "Managed/KavraEngine/Tests/Physics2DTestImage.h"

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Rigidbody2D.h"
#include "Platform/Vantor/VantorObjects.h"

namespace physics2dapitest
{
using vantor::Method;
namespace ke = kavraengine;

// Built on the first call and shared by every caller. A later message may grow the vector, so
// references to its elements do not outlast the next push_back.
std::vector<Received>& ReceivedMessages()
{
    static std::vector<Received> s_Received;
    return s_Received;
}

namespace
{
// An object whose name is null is recorded under an empty string.
std::string NameOf(ContactRecorder* self)
{
    char buffer[128];
    vantor::ManagedString* name = vantor::Ref<ke::GameObject>(self->GetGameObject())->get_name();
    return name != nullptr ? vantor::StringToUtf8(name, buffer, sizeof(buffer)) : std::string();
}

void RecordCollision(ContactRecorder* self, const char* message, ke::Collision2D* collision)
{
    Received received;
    received.message = message;
    received.receiver = NameOf(self);
    // A null argument is still recorded: argumentClass stays null, which tells it apart from a
    // real Collision2D.
    if (collision != nullptr)
    {
        received.argumentClass = collision->klass;
        received.rigidbody = collision->m_Rigidbody.Get();
        received.collider = collision->m_Collider.Get();
        received.relativeVelocity = collision->m_RelativeVelocity;
        // A null array and an empty one both leave `contacts` empty; this flag keeps the two
        // apart.
        received.contactsNull = collision->m_Contacts.Get() == nullptr;
        if (!received.contactsNull)
            for (int32_t i = 0; i < collision->m_Contacts->Count(); ++i)
                received.contacts.push_back((*collision->m_Contacts)[i]);
    }
    ReceivedMessages().push_back(received);
}

void ContactRecorder_ctor(ContactRecorder* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void ContactRecorder_OnCollisionEnter2D(ContactRecorder* self, ke::Collision2D* collision, const Method*)
{
    RecordCollision(self, "OnCollisionEnter2D", collision);
    // Holds the argument itself, beside the copied values, until the next enter message replaces
    // it.
    vantor::Ref<ContactRecorder>(self)->kept = collision;
}
void ContactRecorder_OnCollisionStay2D(ContactRecorder* self, ke::Collision2D* collision, const Method*)
{
    RecordCollision(self, "OnCollisionStay2D", collision);
}
void ContactRecorder_OnCollisionExit2D(ContactRecorder* self, ke::Collision2D* collision, const Method*)
{
    RecordCollision(self, "OnCollisionExit2D", collision);
}
void RecordTrigger(ContactRecorder* self, const char* message, ke::Collider2D* other)
{
    Received received;
    received.message = message;
    received.receiver = NameOf(self);
    // Takes the class of the object passed, not of the parameter: a box arrives here as
    // BoxCollider2D although the method declares Collider2D.
    received.argumentClass = other != nullptr ? other->klass : nullptr;
    received.collider = other;
    ReceivedMessages().push_back(received);
}
void ContactRecorder_OnTriggerEnter2D(ContactRecorder* self, ke::Collider2D* other, const Method*)
{
    RecordTrigger(self, "OnTriggerEnter2D", other);
}
void ContactRecorder_OnTriggerExit2D(ContactRecorder* self, ke::Collider2D* other, const Method*)
{
    RecordTrigger(self, "OnTriggerExit2D", other);
}

void WrongCollisionParameter_OnCollisionEnter2D(WrongCollisionParameter*, ke::Collider2D*, const Method*)
{
    Received received;
    // A marker that no engine message uses, so a test can search the list for proof that this
    // method ran.
    received.message = "wrong parameter called";
    ReceivedMessages().push_back(received);
}
} // namespace

VANTOR_CLASS_BEGIN(ContactRecorder, "Game", "ContactRecorder", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(kept, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &ContactRecorder_ctor)
VANTOR_METHOD("OnCollisionEnter2D", &ContactRecorder_OnCollisionEnter2D)
VANTOR_METHOD("OnCollisionStay2D", &ContactRecorder_OnCollisionStay2D)
VANTOR_METHOD("OnCollisionExit2D", &ContactRecorder_OnCollisionExit2D)
VANTOR_METHOD("OnTriggerEnter2D", &ContactRecorder_OnTriggerEnter2D)
VANTOR_METHOD("OnTriggerExit2D", &ContactRecorder_OnTriggerExit2D)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(WrongCollisionParameter, "Game", "WrongCollisionParameter", ke::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_METHOD("OnCollisionEnter2D", &WrongCollisionParameter_OnCollisionEnter2D)
VANTOR_CLASS_END()

void RegisterPhysics2DTestImage()
{
    // Static, so the table outlives this call.
    static const vantor::DescribeFn kClasses[] = {&ContactRecorder::VantorDescribe,
                                                  &WrongCollisionParameter::VantorDescribe};
    vantor::RegisterImage("Physics2DTest.dll", kClasses);
}
} // namespace physics2dapitest
