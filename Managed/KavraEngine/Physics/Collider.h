#pragma once

// KavraEngine.Collider and its kinds, KavraEngine.PhysicMaterial and KavraEngine.CharacterController: the
// 3D colliders as scripts reach them. Each member is one internal call; a null or destroyed receiver raises
// System.NullReferenceException on the native side and changes nothing. The mesh and terrain colliders
// have no engine class in this build yet, so their calls raise for every receiver.

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct Rigidbody;
struct TerrainData;

// KavraEngine.PhysicMaterial: friction and bounce of colliders; no members yet.
struct PhysicMaterial : Object
{
    VANTOR_DECLARE_CLASS(PhysicMaterial);
};

struct Collider : Component
{
    VANTOR_DECLARE_CLASS(Collider);

    bool get_enabled();
    void set_enabled(bool value);
    // The body the collider moves with (its own game object's or a parent's), or null.
    Rigidbody* get_attachedRigidbody();
    void set_isTrigger(bool value);
    // The material and the shared material are one setting: no copy is made. Null means the world's default.
    void set_material(PhysicMaterial* value);
    void set_sharedMaterial(PhysicMaterial* value);
};

struct BoxCollider : Collider
{
    VANTOR_DECLARE_CLASS(BoxCollider);

    Vector3 get_center();
    void set_center(Vector3 value);
    Vector3 get_size();
    void set_size(Vector3 value);
};

struct SphereCollider : Collider
{
    VANTOR_DECLARE_CLASS(SphereCollider);

    float get_radius();
    void set_radius(float value);
};

struct CapsuleCollider : Collider
{
    VANTOR_DECLARE_CLASS(CapsuleCollider);
};

struct MeshCollider : Collider
{
    VANTOR_DECLARE_CLASS(MeshCollider);

    void set_smoothSphereCollisions(bool value);
};

struct TerrainCollider : Collider
{
    VANTOR_DECLARE_CLASS(TerrainCollider);

    void set_terrainData(TerrainData* value);
};

// KavraEngine.CharacterController: a collider moved by scripts; its members come with the controller's own
// API.
struct CharacterController : Collider
{
    VANTOR_DECLARE_CLASS(CharacterController);
};
} // namespace kavraengine
