/*
 * Turns the asset's fields into a kit material description and keeps the kit material in step with
 * them. BuildKitDesc is the one place where fields become kit values, and OnAfterLoad uses it both
 * to create and to update. The plain setters change fields only, so a change reaches the kit at
 * the next OnAfterLoad. When the asset is the manager's default, OnAfterLoad finishes by having
 * the manager copy it again.
 */
#include "Runtime/Physics/PhysicMaterial.h"

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"

PhysicMaterial::PhysicMaterial(MemoryLabel label, ObjectCreateMode mode)
    : NamedObject(label, mode), frictionDirection2(0.0f, 0.0f, 0.0f), frictionCombine(0), bounceCombine(0),
      dynamicFriction(0.4f), staticFriction(0.4f), bounciness(0.0f), dynamicFriction2(0.0f),
      staticFriction2(0.0f)
{
}

PhysicMaterial::~PhysicMaterial()
{
    ReleaseMainThreadResources();
}

void PhysicMaterial::InitializeClass()
{
    RegisterFieldNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    frictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    frictionCombine = 0;
    bounceCombine = 0;
    dynamicFriction = 0.4f;
    staticFriction = 0.4f;
    bounciness = 0.0f;
    dynamicFriction2 = 0.0f;
    staticFriction2 = 0.0f;
}

PhysicsKit::MaterialDesc PhysicMaterial::BuildKitDesc() const
{
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    // NaN stays NaN here, and the kit refuses it with its own error.
    desc.restitution = bounciness < 0.0f ? 0.0f : (bounciness > 1.0f ? 1.0f : bounciness);
    desc.dynamicFrictionV = dynamicFriction2;
    desc.staticFrictionV = staticFriction2;
    desc.frictionCombineMode = uint32_t(frictionCombine);
    desc.restitutionCombineMode = uint32_t(bounceCombine);
    // The second direction: on at a length of 0.1 or more (normalised), else off.
    const float length = Magnitude(frictionDirection2);
    // A direction of (0, 0, 2) has length 2 and goes in as (0, 0, 1), while (0.05, 0, 0) is too
    // short and stays isotropic. The test also keeps the division below away from zero.
    if (length >= kMinAnisotropyLength)
    {
        const Vector3f direction = frictionDirection2 / length;
        desc.dirOfAnisotropy = {direction.x, direction.y, direction.z};
        desc.flags |= PhysicsKit::kMaterialAnisotropic;
    }
    else
    {
        desc.dirOfAnisotropy = {0.0f, 0.0f, 0.0f};
        desc.flags &= ~uint32_t(PhysicsKit::kMaterialAnisotropic);
    }
    return desc;
}

void PhysicMaterial::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // The anisotropy goes in with the rest: the kit checks the whole description at once.
    const PhysicsKit::MaterialDesc desc = BuildKitDesc();
    // Updating in place keeps the material index, so shapes that already carry it need no change.
    if (m_Material != nullptr)
        m_Material->LoadFromDesc(desc);
    else
    {
        m_Material = scene->CreateMaterial(desc);
        // The index is taken only from a material that was created; after a refusal the pointer
        // stays null and the next OnAfterLoad tries again.
        if (m_Material != nullptr)
            m_MaterialIndex = m_Material->GetMaterialIndex();
    }
    PhysicsManager* manager = GetPhysicsManager();
    // Runs after the kit material is up to date, because SetupDefaultMaterial copies from that
    // material when there is one.
    if (manager != nullptr && manager->GetDefaultMaterialResolved() == this)
        manager->SetupDefaultMaterial();
}

bool PhysicMaterial::ReleaseMainThreadResources()
{
    if (m_Material != nullptr)
    {
        // The material is released through the scene that made it. Clearing the pointer makes a
        // second call harmless, as when the destructor follows an earlier release.
        m_Material->GetScene().ReleaseMaterial(*m_Material);
        m_Material = nullptr;
    }
    return true;
}

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction");
    transfer.Transfer(staticFriction, "staticFriction");
    transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
    transfer.Transfer(frictionDirection2, "frictionDirection2");
    transfer.Transfer(dynamicFriction2, "dynamicFriction2");
    transfer.Transfer(staticFriction2, "staticFriction2");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
