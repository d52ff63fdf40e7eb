#pragma once

// Kavra::Cloth: the base of the cloth components. It owns the kit cloth of its game object and what the
// kit cloth and the cloth renderer share: the simulation settings, the buffers into which the kit writes
// the simulated mesh after every step (sized once per kit cloth, with room for torn vertices), the
// render-side buffers and counts, and the three render views (the simulated buffers, or the render ones
// when merged mesh vertices differ in UVs or colours). It prepares a mesh for simulation, cooks the cloth
// mesh, fills the common part of the kit's cloth description, feeds the accelerations every fixed step,
// pauses and resumes the simulation, and brings torn vertices into the render buffers. Subclasses create
// the kit cloth (CreateCloth). Main thread only.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

namespace PhysicsKit
{
class Cloth;
class ClothMesh;
class Scene;
struct ClothDesc;
} // namespace PhysicsKit

namespace Kavra
{
// A mesh reference, stored as "PPtr<Mesh>". Resolves to the object of the mesh class under the instance
// ID (null for none, for an object of another class, with the reference error, or while nothing is there).
struct MeshReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<Mesh>"; }
    Object* Dereference() const;
};

class Cloth : public Behaviour
{
    DECLARE_OBJECT_CLASS(Cloth, Behaviour)

    static constexpr int kSortKey = -1;
    static constexpr float kWakeCounter = 0.39999998f;
    // The smallest value the "greater than 0" settings take instead of a bad one: the kit refuses 0.
    static constexpr float kSmallestPositive = 1e-5f;
    static constexpr uint32_t kMaximumClothVertices = 65535;

    Cloth(MemoryLabel label, ObjectCreateMode mode);
    // Releases the kit cloth.
    ~Cloth() override;

    // Puts the generator's reseeding into the after-level-load callbacks, and takes it out again.
    static void InitializeClass();
    static void CleanupClass();

    // The random generator shared by every cloth: xorshift over four words, restarted from its initial
    // state by ReseedRandom (after every level load).
    static uint32_t NextRandom();
    static void ReseedRandom();

    void Reset() override;
    // Stored form after the behaviour's: "m_BendingStiffness", "m_StretchingStiffness", "m_Damping",
    // "m_Thickness", "m_UseGravity", "m_SelfCollision", aligned, "m_ExternalAcceleration",
    // "m_RandomAcceleration".
    DECLARE_OBJECT_SERIALIZE()

    // Pushes the stored settings into a live kit cloth, then makes the kit cloth (active) or releases it.
    void OnAfterLoad(int awakeMode) override;
    void Deactivate(int operation) override;
    // The accelerations to the kit, and a wake-up after a change unless paused.
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;

    // Brings vertices made by tearing into the render buffers and refreshes the render positions through
    // the vertex map (the cloth renderer calls it before reading the buffers).
    virtual void ProcessMeshData();
    virtual void SuspendSimulation();
    virtual void ResumeSimulation();
    virtual void CreateCloth() = 0;
    virtual void ReleaseCloth();

    // Prepares every buffer from the mesh reference: W world space, K keep the mesh's own vertex layout
    // for rendering, M the vertex multiplier (2 leaves room for tearing). False without a kit cloth's worth
    // of data (no mesh, the extraction's refusals, more than 65535 merged vertices).
    bool BuildClothMeshData(bool worldSpace, bool keepMeshLayout, int vertexMultiplier);
    // The cloth mesh cooked from the simulated buffers; null, with "Failed cooking cloth", when refused.
    PhysicsKit::ClothMesh* CookClothMesh(bool tearable);
    // The common description fields, including the cooked mesh, on a description holding the kit's defaults.
    void FillClothDescriptor(PhysicsKit::ClothDesc& desc, bool tearable);
    // One reason to pause more (add) or less; a kit cloth pauses while any reason is left. A release
    // without a matching add is ignored.
    void AdjustSuspendCount(bool add);

    void SetThickness(float value);
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetDamping(float value);
    void SetUseGravity(bool value);
    void SetSelfCollision(bool value);
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }
    float GetThickness() const { return m_Thickness; }
    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetDamping() const { return m_Damping; }
    bool GetUseGravity() const { return m_UseGravity; }
    bool GetSelfCollision() const { return m_SelfCollision; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }

    PhysicsKit::Cloth* GetKitCloth() const { return m_Cloth; }
    int GetSuspendCount() const { return m_SuspendCount; }
    bool IsSuspended() const { return m_Suspended; }
    bool HasChanged() const { return m_Changed; }
    bool IsInFixedList() const { return m_FixedUpdateNode.IsInList(); }

    // What the cloth renderer reads.
    uint32_t GetSimulatedVertexCount() const { return m_VertexCount; }
    uint32_t GetSimulatedIndexCount() const { return m_IndexCount; }
    uint32_t GetReportedVertexCount() const { return m_ReportedVertexCount; }
    void SetReportedVertexCount(uint32_t count) { m_ReportedVertexCount = count; }
    uint32_t GetReportedIndexCount() const { return m_ReportedIndexCount; }
    uint32_t GetReportedParentIndexCount() const { return m_ReportedParentIndexCount; }
    uint32_t GetRenderVertexCount() const { return m_RenderVertexCount; }
    uint32_t GetRenderIndexCount() const { return m_RenderIndexCount; }
    const DynamicArray<Vector3f>& GetRenderPositionsView() const { return *m_PositionsView; }
    const DynamicArray<Vector3f>& GetRenderNormalsView() const { return *m_NormalsView; }
    const DynamicArray<uint16_t>& GetRenderIndicesView() const { return *m_IndicesView; }
    const DynamicArray<Vector2f>& GetUV0() const { return m_UV0; }
    const DynamicArray<Vector2f>& GetUV1() const { return m_UV1; }
    const DynamicArray<ColorRGBA32>& GetColors() const { return m_Colors; }
    // The cloth renderer fills in white colours for a mesh without them.
    DynamicArray<ColorRGBA32>& GetColorsForWriting() { return m_Colors; }
    // Set when the buffers got (or are about to get) new vertices: at every build and before every step
    // of a live kit cloth; the cloth renderer clears it once it has taken them.
    bool HasPendingVertexChange() const { return m_PendingVertexChange; }
    void SetPendingVertexChange(bool pending) { m_PendingVertexChange = pending; }
    const DynamicArray<Vector4f>& GetTangents() const { return m_Tangents; }
    const DynamicArray<Vector3f>& GetSimulatedPositions() const { return m_Positions; }
    const DynamicArray<Vector3f>& GetSimulatedNormals() const { return m_Normals; }
    const DynamicArray<uint16_t>& GetSimulatedIndices() const { return m_Indices; }
    const DynamicArray<uint16_t>& GetParentIndices() const { return m_ParentIndices; }
    const DynamicArray<uint16_t>& GetVertexMap() const { return m_VertexMap; }
    const DynamicArray<Vector3f>& GetRenderPositions() const { return m_RenderPositions; }
    const DynamicArray<uint16_t>& GetRenderIndices() const { return m_RenderIndices; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    // Reads the kit cloth's flag word, sets or clears `flag` and writes it back.
    void SetKitFlag(uint32_t flag, bool on);
    // The count's verdict on a live kit cloth: paused while it is not 0.
    void ApplySuspendCount();
    void MarkChanged() { m_Changed = true; }

    // Set by the subclass (its stored mesh reference).
    MeshReference m_Mesh;
    PhysicsKit::Cloth* m_Cloth = nullptr;
    PhysicsKit::Scene* m_ClothScene = nullptr;

private:
    void ResetSettings();
    // Keeps the disabled state counted exactly once among the reasons to pause.
    void CountDisabledState();

    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    int32_t m_SuspendCount = 0;
    bool m_DisabledCounted = false;
    bool m_Suspended = false;
    bool m_Changed = false;
    bool m_PendingVertexChange = false;

    uint32_t m_VertexCount = 0;
    uint32_t m_ReportedVertexCount = 0;
    uint32_t m_RenderVertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_ReportedIndexCount = 0;
    uint32_t m_RenderIndexCount = 0;
    uint32_t m_ReportedParentIndexCount = 0;

    DynamicArray<Vector3f> m_Positions;
    DynamicArray<Vector3f> m_RenderPositions;
    DynamicArray<Vector3f> m_Normals;
    DynamicArray<Vector3f> m_RenderNormals;
    DynamicArray<uint16_t> m_Indices;
    DynamicArray<uint16_t> m_RenderIndices;
    DynamicArray<Vector4f> m_Tangents;
    DynamicArray<Vector2f> m_UV0;
    DynamicArray<Vector2f> m_UV1;
    DynamicArray<ColorRGBA32> m_Colors;
    DynamicArray<uint16_t> m_ParentIndices;
    DynamicArray<uint16_t> m_VertexMap;

    const DynamicArray<Vector3f>* m_PositionsView;
    const DynamicArray<Vector3f>* m_NormalsView;
    const DynamicArray<uint16_t>* m_IndicesView;

    BehaviourListNode m_FixedUpdateNode;
};
} // namespace Kavra
