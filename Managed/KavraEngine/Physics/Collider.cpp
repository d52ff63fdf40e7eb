/*
 * Passes collider properties between scripts and the engine, then registers the collider types and
 * the physic material. The methods hold no cached values, so a getter asks the engine again at
 * each call and a setter takes effect only through its internal call. Booleans are converted on
 * the way, vectors travel by address, and object references are passed as the wrappers themselves.
 */
#include "Managed/KavraEngine/Physics/Collider.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Terrain/TerrainData.h"

namespace kavraengine
{
// BoolResult turns the internal call's boolean into a C++ bool; BoolArg does the reverse in the
// setters.
bool Collider::get_enabled()
{
    return icall::BoolResult(icall::Get_Collider_get_enabled()(this));
}

void Collider::set_enabled(bool value)
{
    icall::Get_Collider_set_enabled()(this, icall::BoolArg(value));
}

// The cast to Rigidbody is unchecked, so it relies on the engine answering a wrapper of that type;
// null stays null. It compiles only with the full Rigidbody type, which is why that header is
// included. RaycastHit::GetRigidbody gets its body through here.
Rigidbody* Collider::get_attachedRigidbody()
{
    // The callback answers the body's own wrapper (or null).
    return static_cast<Rigidbody*>(icall::Get_Collider_get_attachedRigidbody()(this));
}

void Collider::set_isTrigger(bool value)
{
    icall::Get_Collider_set_isTrigger()(this, icall::BoolArg(value));
}

void Collider::set_material(PhysicMaterial* value)
{
    icall::Get_Collider_set_material()(this, value);
}

void Collider::set_sharedMaterial(PhysicMaterial* value)
{
    icall::Get_Collider_set_sharedMaterial()(this, value);
}

Vector3 BoxCollider::get_center()
{
    // The result comes back through a pointer, not as a return value, so a local is needed to
    // receive it; the caller gets a copy, and changing that copy does not move the box.
    Vector3 value{};
    icall::Get_BoxCollider_INTERNAL_get_center()(this, &value);
    return value;
}

void BoxCollider::set_center(Vector3 value)
{
    // The address is that of the by-value parameter, so the caller's vector cannot be altered by
    // the call.
    icall::Get_BoxCollider_INTERNAL_set_center()(this, &value);
}

Vector3 BoxCollider::get_size()
{
    Vector3 value{};
    icall::Get_BoxCollider_INTERNAL_get_size()(this, &value);
    return value;
}

void BoxCollider::set_size(Vector3 value)
{
    icall::Get_BoxCollider_INTERNAL_set_size()(this, &value);
}

float SphereCollider::get_radius()
{
    return icall::Get_SphereCollider_get_radius()(this);
}

void SphereCollider::set_radius(float value)
{
    icall::Get_SphereCollider_set_radius()(this, value);
}

void MeshCollider::set_smoothSphereCollisions(bool value)
{
    icall::Get_MeshCollider_set_smoothSphereCollisions()(this, icall::BoolArg(value));
}

void TerrainCollider::set_terrainData(TerrainData* value)
{
    icall::Get_TerrainCollider_set_terrainData()(this, value);
}

// The base named in each block matches the C++ inheritance: the collider kinds name Collider,
// which is the one type here left unsealed because they derive from it. The field lists are empty,
// as the structs declare no fields.
VANTOR_CLASS_BEGIN(PhysicMaterial, "KavraEngine", "PhysicMaterial", Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Collider, "KavraEngine", "Collider", Component, vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BoxCollider, "KavraEngine", "BoxCollider", Collider,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SphereCollider, "KavraEngine", "SphereCollider", Collider,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CapsuleCollider, "KavraEngine", "CapsuleCollider", Collider,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MeshCollider, "KavraEngine", "MeshCollider", Collider,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TerrainCollider, "KavraEngine", "TerrainCollider", Collider,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CharacterController, "KavraEngine", "CharacterController", Collider,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
