/*
 * Builds a ready-made game object from a table row chosen by the type number. The object gets a
 * mesh filter, collider and renderer, then the built-in mesh, a collider adjustment and the
 * default material. The mesh must be set before the collider is adjusted, because some colliders
 * are fitted to it. Missing services or components only skip their own step.
 */
#include "Runtime/Player/Primitives/CreatePrimitive.h"

#include <iterator>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"

namespace
{
enum ColliderAdjustment
{
    kLeaveCollider,
    kCapsuleHeight,
    kResetCollider,
};

struct PrimitiveRow
{
    const char* name;
    const char* collider;
    const char* mesh;
    ColliderAdjustment adjustment;
};

// The row position is the type number: 0 is the sphere, 5 the quad, so reordering rows changes
// what callers get. The cylinder shares the capsule's collider and height.
const PrimitiveRow kPrimitives[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kLeaveCollider},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kCapsuleHeight},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kCapsuleHeight},
    {"Cube", "BoxCollider", "Cube.fbx", kResetCollider},
    {"Plane", "MeshCollider", "New-Plane.fbx", kResetCollider},
    {"Quad", "MeshCollider", "Quad.fbx", kResetCollider},
};

constexpr float kCapsuleHeightOfPrimitives = 2.0f;
} // namespace

GameObject* CreatePrimitive(int type)
{
    // With six rows, -1 and 6 both return null.
    if (type < 0 || type >= int(std::size(kPrimitives)))
        return nullptr;
    const PrimitiveRow& row = kPrimitives[type];
    GameObject* gameObject =
        CreateGameObjectWithComponents(row.name, "MeshFilter", row.collider, "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;

    if (Component* meshFilter = gameObject->FindComponentDerivedFrom(ClassID::MeshFilter))
    {
        Object* mesh = GetBuiltinResourceRegistry().GetResource(ClassID::Mesh, row.mesh);
        // A mesh that was not found is passed as ID 0, which leaves the filter without one.
        if (ITextureServices* meshes = GetTextureServices())
            meshes->SetSharedMesh(*meshFilter, mesh != nullptr ? mesh->GetInstanceID() : 0);
    }

    if (row.adjustment == kCapsuleHeight)
    {
        Component* capsule = gameObject->FindComponentDerivedFrom(ClassID::CapsuleCollider);
        if (capsule != nullptr && GetIPhysics() != nullptr)
            GetIPhysics()->SetCapsuleHeight(*capsule, kCapsuleHeightOfPrimitives);
    }
    else if (row.adjustment == kResetCollider)
    {
        // Fits the collider to the mesh just assigned.
        if (Component* collider = gameObject->FindComponentDerivedFrom(ClassID::Collider))
        {
            collider->Reset();
            collider->ApplyDefaultsOnCreate();
            collider->OnAfterLoad(0);
        }
    }

    if (Component* renderer = gameObject->FindComponentDerivedFrom(ClassID::Renderer))
    {
        IShaderServices* shaders = GetShaderServices();
        // Without shader services the material ID is 0, and it is still stored at index 0.
        const int material = shaders != nullptr ? shaders->GetDefaultDiffuseMaterial() : 0;
        if (IRenderingServices* rendering = GetRenderingServices())
            rendering->SetMaterialAtIndex(*renderer, 0, material);
    }
    return gameObject;
}
