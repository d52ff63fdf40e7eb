#pragma once

// Kavra::InteractiveCloth: a free-standing cloth made from the mesh m_Mesh in world space. It collides with
// the scene, can hold pressure, can tear, and can hang on colliders (following them, or both ways). The
// kit cloth is made again when the mesh reference, the density or the tearable switch changes; each
// rebuild releases the old kit cloth first and attaches the colliders again. Main thread only.

#include <cstddef>
#include <vector>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/Collider.h"

namespace Kavra
{
// One collider the cloth hangs on. Stored as the collider reference (two 32-bit words) and two bytes, with
// no padding.
struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    static constexpr size_t kMinStoredSize = 10;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
        transfer.Transfer(m_Tearable, "m_Tearable");
    }
};

class InteractiveCloth : public Cloth
{
    DECLARE_OBJECT_CLASS(InteractiveCloth, Cloth)

    InteractiveCloth(MemoryLabel label, ObjectCreateMode mode);
    ~InteractiveCloth() override;

    // Rows 3-9 of the stored fields; the mesh and the attachments stay.
    void Reset() override;
    // Stored form after the cloth's: "m_Mesh", "m_Friction", "m_Density", "m_Pressure",
    // "m_CollisionResponse", "m_AttachmentTearFactor", "m_AttachmentResponse", "m_TearFactor",
    // "m_AttachedColliders".
    DECLARE_OBJECT_SERIALIZE()

    // Rebuilds a live kit cloth whose mesh changed and pushes the stored settings into it; then the
    // cloth's own loading.
    void OnAfterLoad(int awakeMode) override;
    void FixedUpdate() override;
    void ProcessMeshData() override;
    // The cloth's pause, and the kit cloth made static and without collisions.
    void SuspendSimulation() override;
    void ResumeSimulation() override;
    // (Re)builds the kit cloth from the settings: none without a mesh or when the kit refuses it.
    void CreateCloth() override;

    // Attaches the cloth to the collider's kit shape (made on demand while the collider is enabled and
    // active); nothing for a null collider or one without a shape.
    void AttachToCollider(Collider* collider, bool tearable, bool twoWay);

    void SetFriction(float value);
    void SetDensity(float value);
    void SetPressure(float value);
    void SetCollisionResponse(float value);
    void SetTearFactor(float value);
    void SetAttachmentTearFactor(float value);
    void SetAttachmentResponse(float value);
    float GetFriction() const { return m_Friction; }
    float GetDensity() const { return m_Density; }
    float GetPressure() const { return m_Pressure; }
    float GetCollisionResponse() const { return m_CollisionResponse; }
    float GetTearFactor() const { return m_TearFactor; }
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    float GetAttachmentResponse() const { return m_AttachmentResponse; }

    // Stored only: the kit cloth follows at the next OnAfterLoad.
    void SetMesh(int meshInstanceID) { m_Mesh.SetInstanceID(meshInstanceID); }
    int GetMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }
    bool IsTorn() const { return m_Torn; }

private:
    void ResetSettings();
    // A kit cloth that has made vertices by tearing holds no pressure from then on.
    void CheckTorn();

    float m_Friction;
    float m_Density;
    float m_Pressure;
    float m_CollisionResponse;
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    float m_TearFactor;
    std::vector<ClothAttachment> m_AttachedColliders;

    int m_BuiltMeshID = 0;
    bool m_Torn = false;
};
} // namespace Kavra
