#pragma once

// PhysicMaterial: the surface asset of 3D physics (frictions, bounciness, their combine modes and an
// optional second friction direction). Each loaded material owns one kit material in the main scene;
// colliders put its kit index on their shapes, and the physics manager may mirror it into the scene's
// material 0 as the default. Main thread only.

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Math/Vector3f.h"

namespace PhysicsKit
{
class Material;
struct MaterialDesc;
} // namespace PhysicsKit

class PhysicMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)

    // A second friction direction shorter than this leaves friction isotropic.
    static constexpr float kMinAnisotropyLength = 0.1f;

    PhysicMaterial(MemoryLabel label, ObjectCreateMode mode);
    ~PhysicMaterial() override;

    // Registers the former field name "bouncyness".
    static void InitializeClass();

    // Frictions 0.4, bounciness 0, second frictions 0, direction (0, 0, 0), both combine modes average.
    void Reset() override;
    // Creates or updates the kit material (bounciness clamped to 0..1 for the kit), its anisotropy, and
    // the scene's material 0 when this is the manager's default material. Nothing without a kit.
    void OnAfterLoad(int awakeMode) override;
    // Releases the kit material (the index stays as it was).
    bool ReleaseMainThreadResources() override;

    // Stored form after the name: "dynamicFriction", "staticFriction", "bounciness", "frictionCombine",
    // "bounceCombine", "frictionDirection2", "dynamicFriction2", "staticFriction2".
    DECLARE_OBJECT_SERIALIZE()

    // The kit's description of the current field values.
    PhysicsKit::MaterialDesc BuildKitDesc() const;

    float GetDynamicFriction() const { return dynamicFriction; }
    void SetDynamicFriction(float value) { dynamicFriction = value; }
    float GetStaticFriction() const { return staticFriction; }
    void SetStaticFriction(float value) { staticFriction = value; }
    float GetBounciness() const { return bounciness; }
    void SetBounciness(float value) { bounciness = value; }
    float GetDynamicFriction2() const { return dynamicFriction2; }
    void SetDynamicFriction2(float value) { dynamicFriction2 = value; }
    float GetStaticFriction2() const { return staticFriction2; }
    void SetStaticFriction2(float value) { staticFriction2 = value; }
    const Vector3f& GetFrictionDirection2() const { return frictionDirection2; }
    void SetFrictionDirection2(const Vector3f& value) { frictionDirection2 = value; }
    int GetFrictionCombine() const { return frictionCombine; }
    void SetFrictionCombine(int mode) { frictionCombine = mode; }
    int GetBounceCombine() const { return bounceCombine; }
    void SetBounceCombine(int mode) { bounceCombine = mode; }

    // The kit index colliders put on their shapes; -1 before the kit material exists.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    PhysicsKit::Material* GetKitMaterial() const { return m_Material; }
    // The manager's scene rebuild: forget the released kit material, then hand over the new one.
    void SetKitMaterial(PhysicsKit::Material* material, int index)
    {
        m_Material = material;
        m_MaterialIndex = index;
    }

private:
    Vector3f frictionDirection2;
    int frictionCombine;
    int bounceCombine;
    float dynamicFriction;
    float staticFriction;
    float bounciness;
    float dynamicFriction2;
    float staticFriction2;
    int m_MaterialIndex = -1;
    PhysicsKit::Material* m_Material = nullptr;
};
