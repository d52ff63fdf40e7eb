#pragma once

// Kavra::SkinnedCloth: cloth that follows the skinned mesh renderer of its game object. The renderer hands
// over its skinned vertices every frame (IPhysics::SetSkinnedClothVertices, while the physics manager skins
// every skinned mesh before stepping the cloth scenes); each particle is held within its maximum distance
// of its skinned position, scaled by a weight that fades in after every enabling. The kit cloth lives in a
// scene of the cloth scene pool, simulates in the skinned root's orientation relative to the root's
// position, gets the root's motion as inertial accelerations in the late update, and writes the simulated
// vertices back into the renderer's output rotated into the renderer's space. Main thread, except the
// write-back, which runs in the cloth scene's job.

#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Physics/Cloth.h"

class SkinnedMeshRenderer;

namespace Kavra
{
// One particle's constraint (16 bytes, the kit's layout).
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0.0f;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0.0f;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};
static_assert(sizeof(ClothConstrainCoefficients) == 16);

class SkinnedCloth : public Cloth
{
    DECLARE_OBJECT_CLASS(SkinnedCloth, Cloth)

    static constexpr int kSortKey = -1;
    static constexpr float kDefaultFadeTime = 0.1f;

    SkinnedCloth(MemoryLabel label, ObjectCreateMode mode);
    ~SkinnedCloth() override;

    // Installs the hand-off of skinned vertices (and takes it out again).
    static void InitializeClass();
    static void CleanupClass();

    // The cloth's reset, then the velocity scale 0.5 and the acceleration scale 1.
    void Reset() override;
    // Stored form after the cloth's: "m_WorldVelocityScale", "m_WorldAccelerationScale", "m_Coefficients".
    DECLARE_OBJECT_SERIALIZE()

    // The root's motion into the external acceleration, and the fade of the constraint weight.
    void LateUpdate() override;
    // On enabling, the fade starts again from 0 and the next skinned vertices also teleport the particles.
    void SetEnabled(bool enabled) override;
    // The kit cloth made from the renderer's mesh in a scene of the cloth pool; none without a mesh or when
    // the kit refuses it.
    void CreateCloth() override;
    void ReleaseCloth() override;

    // The skinned vertices of this frame (positions, normals or null, tangents or null, each `stride` bytes
    // apart), in the renderer's vertex order. The arrays stay the write-back's target until the next call.
    void SetSkinnedClothVertices(const void* positions, const void* normals, const void* tangents,
                                 int stride);
    // After the scene's step: the simulated vertices into the renderer's output, rotated into the
    // renderer's space. Nothing before the first hand-off since the kit cloth was made. Any thread.
    void PostSimulationUpdate();

    // The coefficients to the kit, their distances scaled by the weight (unscaled at exactly 1); the array
    // sized to the particle count first (new entries take the defaults).
    void ApplyConstrainCoefficients();

    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    DynamicArray<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }
    float GetConstrainWeight() const { return m_ConstrainWeight; }
    float GetTargetWeight() const { return m_TargetWeight; }
    void SetTargetWeight(float weight) { m_TargetWeight = weight; }
    float GetFadeTime() const { return m_FadeTime; }
    void SetFadeTime(float seconds) { m_FadeTime = seconds; }
    bool ArePositionsDirty() const { return m_PositionsDirty; }
    const Vector3f& GetLastRootPosition() const { return m_LastRootPosition; }
    const Vector3f& GetLastRootVelocity() const { return m_LastRootVelocity; }
    bool IsInLateList() const { return m_LateUpdateNode.IsInList(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    SkinnedMeshRenderer* FindRenderer() const;
    // The renderer's root (its own transform without one) position; zero without a renderer.
    Vector3f RootPosition(SkinnedMeshRenderer* renderer) const;
    void ClearOutput();

    float m_ConstrainWeight = 0.0f;
    float m_TargetWeight = 1.0f;
    float m_FadeTime = kDefaultFadeTime;
    bool m_PositionsDirty = true;
    uint8_t* m_OutPositions = nullptr;
    uint8_t* m_OutNormals = nullptr;
    uint8_t* m_OutTangents = nullptr;
    Matrix3x3f m_RootToLocal;
    int32_t m_OutStride = 0;
    size_t m_OutVertexCount = 0;
    Vector3f m_LastRootPosition;
    Vector3f m_LastRootVelocity;
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    BehaviourListNode m_LateUpdateNode;
    DynamicArray<ClothConstrainCoefficients> m_Coefficients;

    // The renderer the cloth is registered with, and the mesh (and its edit count) it was built from.
    int32_t m_RendererID = 0;
    int32_t m_BuiltMeshID = 0;
    uint32_t m_BuiltMeshChangeCount = 0;
    DynamicArray<Vector3f> m_ConstrainPositions;
    DynamicArray<Vector3f> m_ConstrainNormals;
};
} // namespace Kavra
