#pragma once

// PhysicsManager: the project's 3D physics settings (manager-context slot 9) and the per-step work of the
// 3D world: the fixed step of the main kit scene, the write-back of simulated poses to transforms, the
// pose interpolation between fixed steps and the scene rebuild after an unload pass. Several settings live
// in the kit itself (bounce threshold, sleep velocities, maximum angular velocity, skin width); the stored
// form reads and writes them there. Without a kit (its creation failed) the manager stores its own fields
// and does nothing else. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/RigidbodyDepthList.h"
#include "Runtime/Physics/RigidbodyInterpolation.h"

class PhysicMaterial;
class JobScheduler;
class SkinnedMeshRenderer;
namespace PhysicsKit
{
class Scene;
}

class PhysicsManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)

    static constexpr int kLayerCount = 32;
    static constexpr int kDefaultSolverIterationCount = 6;
    static constexpr int kMaxSolverIterationCount = 100;
    static constexpr float kDefaultSkinWidth = 0.01f;

    PhysicsManager(MemoryLabel label, ObjectCreateMode mode);
    ~PhysicsManager() override;

    // Class callbacks: module start and shutdown (see PhysicsModule.h).
    static void InitializeClass();
    static void CleanupClass();

    // With a kit: gravity, the matrix to 32 rows (rows it had are kept), 6 solver iterations and the
    // kit's skin width 0.01. The other kit-held values, the trigger switch and the default material stay.
    void Reset() override;
    // With a kit: the scene's gravity, the layer matrix, and the default material once this manager is
    // the one in its context slot.
    void OnAfterLoad(int awakeMode) override;

    // Stored form after the manager's: "m_Gravity", "m_DefaultMaterial", the five kit-held floats,
    // "m_SolverIterationCount", "m_RaycastsHitTriggers" (aligned), "m_LayerCollisionMatrix".
    DECLARE_OBJECT_SERIALIZE()

    // Kit material 0 of the main scene from the default material, or the built-in values (frictions 0.6).
    void SetupDefaultMaterial();
    // Group collision flags from the upper triangle of the matrix (bit j of row i, j >= i).
    void ApplyLayerCollisionMatrix();
    // Switches "OnTransformChanged" delivery to every collider class on or off.
    void SetColliderTransformMessages(bool enabled);
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }

    // The player-loop hooks.
    void FirstFixedUpdate();
    void FixedUpdate();
    void Interpolate();
    void SimulateZeroTime();
    // Before rendering: the cloth scenes stepped on the job scheduler while the skinned meshes are skinned.
    void BeforeRender();
    // The smoothed frame time (the first non-zero frame time seeds it), the skinning of every skinned mesh
    // (those still to upload collected), one job group for the pool, a job for each scene with cloth (none
    // while the smoothed time is not above 1e-6, as in a game started paused) and the release of the
    // scenes left without cloth.
    void StepClothScenes();
    // Waits for the cloth jobs (helping run them), then the collected skinned vertices to their buffers.
    void FinishClothScenes();
    // FixedUpdate's write-back: every awake body not driven by its transform, depth list 0 first, gets
    // the actor's pose in its transform; "OnDidVelocityChange" goes to game objects that ask for it.
    void WriteBackPoses();
    // Interpolate's pass with the two times of the time manager; their difference is taken in double.
    void InterpolatePoses(double currentTime, double lastFixedTime, float fixedDeltaTime);
    // After unused assets were unloaded: a main scene with no actors, static shapes or joints is made anew
    // and every physic material gets a kit material in it again.
    void RebuildSceneIfEmpty();

    // The queued reports of the last fetch as messages (see PhysicsReports.h), the queues emptied. Runs
    // with immediate destruction disabled: a receiver's Destroy takes effect after the pass.
    void ProcessReports();
    // The queues the report objects fill during a kit step; empty between steps.
    std::vector<TriggerRecord>& GetTriggerRecords() { return m_TriggerRecords; }
    std::vector<CollisionRecord>& GetCollisionRecords() { return m_CollisionRecords; }
    std::vector<BrokenJointRecord>& GetBrokenJointRecords() { return m_BrokenJointRecords; }

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    PhysicMaterial* GetDefaultMaterialResolved() const { return m_ResolvedDefaultMaterial; }
    void SetDefaultMaterial(PhysicMaterial* material);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    // Taken by shapes made from now on and by trigger switches.
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetLayerCollisionMask(int layer, uint32_t mask)
    {
        if (layer >= 0 && layer < kLayerCount)
            m_LayerCollisionMatrix[size_t(layer)] = mask;
    }
    // Files a rigid body's link node under its hierarchy depth for the write-back order.
    void SortRigidbodyByDepth(int depth, RigidbodyDepthNode& node) { m_DepthLists.Sort(depth, node); }
    const RigidbodyDepthLists& GetDepthLists() const { return m_DepthLists; }
    RigidbodyInterpolationList& GetInterpolatedBodies() { return m_InterpolatedBodies; }
    const std::vector<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }
    float GetSmoothedDeltaTime() const { return m_SmoothedDeltaTime; }
    const DynamicArray<SkinnedMeshRenderer*>& GetSkinnedMeshesToUpload() const { return m_SkinnedMeshesToUpload; }

    // What every cloth job of a pass reads; written only between passes.
    struct ClothStepInput
    {
        Vector3f gravity;
        float fixedDeltaTime = 0.0f;
        float smoothedDeltaTime = 0.0f;
    };
    // One cloth scene's step: gravity and each cloth's external acceleration scaled by fixed / smoothed
    // time, one simulate of the smoothed time, then each skinned cloth's write-back. Any thread.
    static void StepClothScene(PhysicsKit::Scene& scene, const ClothStepInput& input);
    const ClothStepInput& GetClothStepInput() const { return m_ClothStepInput; }
    // The scheduler the cloth jobs run on; null (the default) is the engine's. For benchmarks and tests
    // that choose the worker count.
    void SetClothJobScheduler(JobScheduler* scheduler) { m_ClothJobScheduler = scheduler; }

private:
    void PadLayerCollisionMatrix();

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int m_SolverIterationCount;
    bool m_RaycastsHitTriggers;
    std::vector<uint32_t> m_LayerCollisionMatrix;

    PhysicMaterial* m_ResolvedDefaultMaterial = nullptr;
    std::vector<int> m_ColliderClassIDs;
    RigidbodyDepthLists m_DepthLists;
    RigidbodyInterpolationList m_InterpolatedBodies;
    float m_SmoothedDeltaTime = 0.0f;
    int m_ClothJobGroup = -1;
    JobScheduler* m_ClothJobScheduler = nullptr;
    ClothStepInput m_ClothStepInput;
    DynamicArray<SkinnedMeshRenderer*> m_SkinnedMeshesToUpload{kMemPhysics};
    bool m_ColliderTransformMessages = true;
    std::vector<TriggerRecord> m_TriggerRecords;
    std::vector<CollisionRecord> m_CollisionRecords;
    std::vector<BrokenJointRecord> m_BrokenJointRecords;
};

// The manager of context slot 9; null before it exists.
PhysicsManager* GetPhysicsManager();
