/*
 * Builds the physics of two kinds of loose object in code and throws them when the car hits them.
 * Each Start adds colliders and a rigid body to its own game object through AddBox and AddBody;
 * each OnCollisionEnter passes the contact to Knock, which reads the body that Start added. The
 * two classes differ in their boxes, mass and lift factor and share the rest.
 */
#include "Game/Race/Knockables.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
ke::PhysicMaterial* KnockableMaterial()
{
    return vantor::Cast<ke::PhysicMaterial>(ke::Resources::Load(
        vantor::StringNew(texts::kKnockablePhysicMaterial), ke::TypeOf<ke::PhysicMaterial>()));
}

// A null `centre` leaves the new collider's own centre and size alone. `size` is read whenever
// `centre` is given, so pass both or neither.
void AddBox(ke::GameObject* object, ke::PhysicMaterial* material, const Vector3* centre, const Vector3* size)
{
    Ref<ke::BoxCollider> box = Ref<ke::GameObject>(object)->AddComponent<ke::BoxCollider>();
    if (centre != nullptr)
    {
        box->set_center(*centre);
        box->set_size(*size);
    }
    box->set_material(material);
}

void AddBody(ke::GameObject* object, float mass)
{
    Ref<ke::Rigidbody> body = Ref<ke::GameObject>(object)->AddComponent<ke::Rigidbody>();
    body->set_mass(mass);
    // Continuous detection keeps a fast body from passing through static geometry between two
    // physics steps.
    body->set_collisionDetectionMode(ke::CollisionDetectionMode::Continuous);
}

// The push of a car-body hit; `lift` is the factor of the upward term.
void Knock(ke::Component* self, ke::Collision* collision, float lift)
{
    Ref<ke::Collision> hit = collision;
    Ref<ke::GameObject> other = hit->GetGameObject();
    // Contacts are told apart by object name, so hits by the ground or by other loose objects end
    // here. Renaming the car body object without changing the text would stop the knocking.
    if (!vantor::StringEqualsUtf8(other->get_name(), texts::kCarBodyName))
        return;
    const Vector3 relative = hit->GetRelativeVelocity();
    // The impact speed is capped, so 12 stays 12 and 35 becomes 20.
    const float k = std::fmin(Vector3::Length(relative), 20.0f);
    Ref<ke::Rigidbody> own = Ref<ke::Component>(self)->get_rigidbody();
    Ref<ke::Rigidbody> car = hit->GetRigidbody();
    const Vector3 carVelocity = car->get_velocity();
    // The object is first shifted along the car's path: a car velocity of (0, 0, 30) moves it by
    // 1.5 along z.
    own->set_position(Vector3::Add(own->get_position(), Vector3::MultiplyByScalar(carVelocity, 0.05f)));
    // With that velocity, an impact speed of 30 and a lift of 20, k is 20 and the push is (0, 400,
    // 600). A lift of 18 gives 360 upwards.
    const Vector3 push =
        Vector3::Add(Vector3::MultiplyByScalar(Vector3::MultiplyByScalar(carVelocity, k), 1.0f),
                     Vector3::MultiplyByScalar(Vector3::MultiplyByScalar(Vector3::AxisY(), k), lift));
    own->AddForce(push);
}
} // namespace

void KnockableBox::Start()
{
    Ref<ke::GameObject> object = GetGameObject();
    AddBox(object.Get(), KnockableMaterial(), nullptr, nullptr);
    AddBody(object.Get(), 1.0f);
}

void KnockableBox::OnCollisionEnter(ke::Collision* collision)
{
    Knock(this, collision, 20.0f);
}

void KnockableCone::Start()
{
    Ref<ke::GameObject> object = GetGameObject();
    Ref<ke::PhysicMaterial> material = KnockableMaterial();
    // The boxes are stacked along the object's local z: the pole reaches from about 0.004 to 0.764
    // and the foot from 0 to 0.04, so they overlap slightly at the bottom.
    const Vector3 poleCentre{0.0f, 0.0f, 0.3840554f};
    const Vector3 poleSize{0.08f, 0.08f, 0.76f};
    const Vector3 footCentre{0.0f, 0.0f, 0.02f};
    const Vector3 footSize{0.53f, 0.53f, 0.04f};
    AddBox(object.Get(), material.Get(), &poleCentre, &poleSize);
    AddBox(object.Get(), material.Get(), &footCentre, &footSize);
    // One body on the same object carries both colliders, so pole and foot move as one piece.
    AddBody(object.Get(), 0.8f);
}

void KnockableCone::OnCollisionEnter(ke::Collision* collision)
{
    Knock(this, collision, 18.0f);
}

namespace
{
// These three templates serve both classes; the tables below instantiate them once for each.
template <class T> void Knockable_ctor(T* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<T>(self).Get());
}
template <class T> void Knockable_Start(T* self, const Method*)
{
    Ref<T>(self)->Start();
}
template <class T> void Knockable_OnCollisionEnter(T* self, ke::Collision* collision, const Method*)
{
    Ref<T>(self)->OnCollisionEnter(collision);
}
} // namespace

VANTOR_CLASS_BEGIN(KnockableBox, "", "KnockableBox", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Knockable_ctor<KnockableBox>)
VANTOR_METHOD("Start", &Knockable_Start<KnockableBox>)
VANTOR_METHOD("OnCollisionEnter", &Knockable_OnCollisionEnter<KnockableBox>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(KnockableCone, "", "KnockableCone", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Knockable_ctor<KnockableCone>)
VANTOR_METHOD("Start", &Knockable_Start<KnockableCone>)
VANTOR_METHOD("OnCollisionEnter", &Knockable_OnCollisionEnter<KnockableCone>)
VANTOR_CLASS_END()
} // namespace game
