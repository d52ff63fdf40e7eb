#pragma once

// SkinnedMeshRenderer (class 137, renderer type 2): draws a mesh whose vertices follow a skeleton of bone
// transforms and/or a set of weighted blend shapes. It owns its bone list, blend-shape weights and bounds,
// keeps a private device buffer that receives the deformed vertices, and is skinned once per frame while
// some camera sees it (UpdateAllSkinnedMeshes walks the renderers in the skinning list). With an empty bone
// list and an Animator above it, the bones are bound to the animator's skeleton by name hashes and the
// poses come from the animation module. Main thread only; the deformation itself runs in jobs that end
// before each pass returns.

#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/SkinJob.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

class Transform;
class VBO;
struct SkeletonPoseRequest;

class SkinnedMeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)

    SkinnedMeshRenderer(MemoryLabel label, ObjectCreateMode mode);
    // Deletes the device buffer and the GPU skinning record, leaves both lists.
    ~SkinnedMeshRenderer() override;

    // Class callbacks: initialise (message handlers, old field names, the blend-shape animation binding and
    // the device's CPU-skinning services); clean-up (both released).
    static void InitializeClass();
    static void CleanupClass();

    // Stored form after the Renderer's, version 2: "m_Quality", "m_UpdateWhenOffscreen" (aligned),
    // "m_Mesh", "m_Bones" (aligned), "m_BlendShapeWeights", "m_RootBone", "m_AABB", "m_DirtyAABB" (aligned).
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    // The Renderer's step, the mesh refresh, the skinning list, the transform change, and the weights sized
    // to the mesh's channels (longer arrays cut, shorter padded with 0).
    void OnAfterLoad(int mode) override;
    // The Renderer's deactivation, out of the skinning list, unbound from the animator.
    void Deactivate(int operation) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // Skins now when the buffer is missing, lost or stale, then draws the sub-mesh from the buffer.
    void Render(int subsetIndex, const ChannelAssignments& channels) override;

    // Mesh ----------------------------------------------------------------------------------------------
    Mesh* GetMesh();
    void SetSharedMesh(Mesh* mesh);
    int GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }

    // Bones ---------------------------------------------------------------------------------------------
    // Transform instance IDs (0 = none); a non-empty list unbinds the renderer from its animator.
    void SetBones(const int* transformIDs, size_t count);
    const DynamicArray<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    // The root bone, or the renderer's own transform when none is set or it is gone.
    Transform* GetEffectiveRootBone() const;
    // One world matrix per bone (identity for a missing bone); false when count is 0 or beyond the bone
    // list, or no bone exists at all. With an empty bone list the bound animator's skeleton answers.
    bool GetBoneWorldMatrices(Matrix4x4f* out, int count);
    // root x bone world x bind pose for every bone (bind poses left out when the mesh has none).
    bool GetSkinMatrices(Matrix4x4f* out, int count, const Matrix4x4f& root);

    // Blend shapes -------------------------------------------------------------------------------------
    // 0 past the weights or the mesh's channels.
    float GetBlendShapeWeight(unsigned index) const;
    // [Limit: 0 <= index < channel count; otherwise logs "Array index (%d) is out of bounds (size=%d)"]
    void SetBlendShapeWeight(int index, float value);
    const DynamicArray<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    int GetBlendShapeChannelCount() const { return m_BlendShapeChannelCount; }

    // Settings ------------------------------------------------------------------------------------------
    int GetQuality() const { return m_Quality; }
    void SetQuality(int bonesPerVertex) { m_Quality = bonesPerVertex; }
    // m_Quality, or the current quality level's blend weights when it is 0.
    int GetBonesPerVertex() const;
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }
    const AABB& GetLocalBoundsSetting() const { return m_AABB; }
    void SetLocalBoundsSetting(const AABB& aabb)
    {
        m_AABB = aabb;
        m_DirtyAABB = false;
    }
    bool IsAABBDirty() const { return m_DirtyAABB; }

    // Animator binding ----------------------------------------------------------------------------------
    // Binds the bones to the nearest Animator's skeleton by the mesh's bone-name hashes; false when not bound.
    bool BindToAnimator();
    void UnbindFromAnimator();
    Object* GetAnimator() const { return m_Animator; }
    const DynamicArray<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    void OnAnimatorEvent(int kind);

    // Per-frame skinning ---------------------------------------------------------------------------------
    // phase 1: the player loop's pass (cloth renderers left to phase 0); phase 0: the cloth pre-step, which
    // receives the prepared renderers in out.
    static void UpdateAllSkinnedMeshes(int phase, DynamicArray<SkinnedMeshRenderer*>* out);
    // After the cloth step: each renderer's CPU output copied into its device buffer.
    static void CopyClothSkinningToBuffers(const DynamicArray<SkinnedMeshRenderer*>& renderers);
    // Skins this renderer alone, for the channels of channelMask. False when it cannot be skinned.
    bool SkinNow(uint32_t channelMask);
    // The job record for this frame; false (with nothing allocated) when the renderer cannot be skinned.
    bool PrepareSkinJob(uint32_t channelMask, int flags, SkinJob& job, SkeletonPoseRequest* request);
    void SkinJobToDevice(SkinJob& job, bool lastGpuJob, uint32_t fence, int flags);
    // Bone boxes of the mesh carried by the given bone matrices; false when they do not fit the mesh.
    bool CalculateBoneBasedBounds(const Matrix4x4f* matrices, int count, MinMaxBox& out);

    enum SkinFlags
    {
        kSkinToMemory = 2,       // into the CPU output (cloth)
        kSkinRootPositionOnly = 4,
        kSkinAllowGPU = 8,
    };

    bool IsInSkinningList() const { return m_SkinningNode.linked; }
    static SkinnedMeshRenderer* GetSkinningListHead();
    SkinnedMeshRenderer* GetNextInSkinningList() const;
    VBO* GetDeviceBuffer() const { return m_DeviceBuffer; }
    GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinningInfo; }
    const DynamicArray<uint8_t>& GetCPUOutput() const { return m_CPUOutput; }
    // The cloth simulation fed by this renderer (the physics module's handle), or null.
    void SetCloth(Object* cloth) { m_Cloth = cloth; }
    Object* GetCloth() const { return m_Cloth; }

    // Message handling.
    void OnMeshDeleted();
    void OnMeshChanged();
    void OnTransformChanged();

private:
    struct SkinningListNode
    {
        SkinnedMeshRenderer* previous = nullptr;
        SkinnedMeshRenderer* next = nullptr;
        bool linked = false;
    };

    void RefreshMesh();
    void UpdateSkinningListMembership();
    bool PrepareDeviceBuffer(bool skinned, bool blendShapes, bool gpu);
    void RefreshDeviceBuffer();
    void DeleteDeviceBuffer();
    bool IsSkinnedMesh() const { return m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty(); }

    // Stored.
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    PPtr<Mesh> m_Mesh;
    DynamicArray<PPtr<Transform>> m_Bones;
    DynamicArray<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB = true;

    // Run time.
    Mesh* m_CachedMesh = nullptr;
    DynamicArray<uint16_t> m_SkeletonIndices;
    Object* m_Animator = nullptr;
    int m_AnimatorID = 0;
    int m_BlendShapeChannelCount = 0;
    bool m_VisibleForSkinning = false;
    VBO* m_DeviceBuffer = nullptr;
    bool m_DeviceBufferIsGPUOutput = false;
    DynamicArray<uint8_t> m_CPUOutput;
    uint32_t m_BufferChannelMask = 0;
    bool m_MeshChanged = false;
    bool m_BecameVisible = false;
    Object* m_Cloth = nullptr;
    GPUSkinningInfo* m_GPUSkinningInfo = nullptr;
    MeshObjectUser m_MeshUser{this};
    SkinningListNode m_SkinningNode;
};
