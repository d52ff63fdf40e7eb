/*
 * Links visible skinned renderers into a list and, once per phase, turns them into skinning jobs
 * that write a device vertex buffer or, for cloth, CPU memory. UpdateAllSkinnedMeshes drives this:
 * PrepareSkinJob gathers matrices, weights and stream layout, the deferred pose requests are
 * finished next, and then SkinJobToDevice hands the jobs over between BeginSkinning and
 * EndSkinning. Render draws the resulting buffer and goes through SkinNow when that buffer is
 * absent, lost or out of date. Bone matrices come from the m_Bones transforms or, when that array
 * is empty, from an animator binding that mesh changes and deactivation drop.
 */
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Camera/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

namespace
{
// Head of a doubly linked list threaded through each renderer's m_SkinningNode. The list owns
// nothing, so a renderer has to unlink itself before it is destroyed.
SkinnedMeshRenderer* s_SkinningHead = nullptr;

// A weight must exceed this to count as active; zero and negative weights do not. It decides how
// many leading channels a job carries.
constexpr float kActiveBlendShapeWeight = 1e-4f;
// The channels stream 0 of a skinned mesh is expected to hold. Others are reported by
// PrepareSkinJob, but the job still goes ahead.
constexpr uint32_t kPositionNormalTangentMask =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
// 31 matrices of 16 floats take 1984 bytes of stack in each BoneMatrixBuffer.
constexpr int kStackBoneMatrices = 31;
constexpr int kDynamicStreamMode = 2;

// The receiver arrives as a plain Object. The static cast in these handlers holds because
// InitializeClass registers them under this class's ID.
void OnMeshDeleteHandler(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}

void OnMeshModifiedHandler(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshChanged();
}

void OnTransformChangedHandler(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnTransformChanged();
}

// userData is the renderer that BindToAnimator passed in. Removal in UnbindFromAnimator names the
// same function and pointer pair, so both calls must change together.
void AnimatorEventCallback(void* userData, Object&, int kind)
{
    static_cast<SkinnedMeshRenderer*>(userData)->OnAnimatorEvent(kind);
}

// Bone matrices: on the stack up to kStackBoneMatrices, else on the heap; 16-byte aligned either way.
class BoneMatrixBuffer
{
public:
    // A count of 31 leaves m_Heap null and Get returns the stack array; a count of 32 allocates
    // 2048 bytes instead.
    explicit BoneMatrixBuffer(int count)
    {
        if (count > kStackBoneMatrices)
            m_Heap = static_cast<Matrix4x4f*>(AllocateLabeled(size_t(count) * sizeof(Matrix4x4f), 16, kMemTempAlloc));
    }
    ~BoneMatrixBuffer() { FreeLabeled(m_Heap, kMemTempAlloc); }
    // A copy would share m_Heap and free the same block twice.
    BoneMatrixBuffer(const BoneMatrixBuffer&) = delete;
    BoneMatrixBuffer& operator=(const BoneMatrixBuffer&) = delete;
    // The pointer is valid only while this buffer object is in scope.
    Matrix4x4f* Get() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    alignas(16) Matrix4x4f m_Stack[kStackBoneMatrices];
    Matrix4x4f* m_Heap = nullptr;
};

bool IsPlaying()
{
    // The player always runs its scenes: play-mode answers are those of a running game.
    return true;
}

// The answer is 1, 2 or 4 whatever is stored: a setting of 3, an empty quality list or missing
// settings all give 4.
int QualityBlendWeights()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->m_QualitySettings.empty())
        return 4;
    const int bones = quality->GetCurrent().blendWeights;
    return bones == 1 || bones == 2 ? bones : 4;
}

// Missing settings count as a refusal. OnAfterLoad asks this before creating the GPU info and
// PrepareSkinJob asks again for each job, so turning the setting off takes effect with the next
// job.
bool PlayerAllowsGPUSkinning()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_GpuSkinning;
}
} // namespace

// Stored form -------------------------------------------------------------------------------------------------

template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Remapping deals with object references alone, so this branch visits the three reference
    // fields and leaves flags, weights and bounds untouched.
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Bones, "m_Bones", kMetaHidden);
        transfer.Transfer(m_RootBone, "m_RootBone");
        return;
    }
    else
    {
        // The order of these calls and the Align calls between them define the stored layout.
        // Moving one changes how existing data is read.
        transfer.Transfer(m_Quality, "m_Quality", kMetaManagerSettings);
        transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kMetaManagerSettings);
        transfer.Align();
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Bones, "m_Bones", kMetaHidden);
        transfer.Align();
        transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
        transfer.Transfer(m_RootBone, "m_RootBone");
        transfer.Transfer(m_AABB, "m_AABB");
        transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kMetaHidden);
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

// Life cycle --------------------------------------------------------------------------------------------------

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreateMode mode)
    : Super(kRendererSkinnedMesh, label, mode), m_Bones(label), m_BlendShapeWeights(label),
      m_SkeletonIndices(label), m_CPUOutput(label)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The animator holds a callback with this object's address, so it has to be withdrawn while
    // the object is still intact.
    UnbindFromAnimator();
    // The device created the skinning info and must delete it. Once the device is gone, the
    // pointer is merely dropped.
    if (m_GPUSkinningInfo != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteGPUSkinningInfo(m_GPUSkinningInfo);
    m_GPUSkinningInfo = nullptr;
    DeleteDeviceBuffer();
    m_MeshUser.RemoveFromList();
    // With visibility cleared the wanted state is false regardless of the enabled and active
    // flags, so the update below unlinks this renderer before its memory goes away.
    m_VisibleForSkinning = false;
    UpdateSkinningListMembership();
}

void SkinnedMeshRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidDeleteMesh, &OnMeshDeleteHandler,
                                       ClassID::Mesh);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidModifyMesh, &OnMeshModifiedHandler, 0);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &OnTransformChangedHandler,
                                       kMessageParamInt);
    // Lets data stored under the name m_LodMesh load into m_Mesh.
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterBlendshapePropertyBinding();
    InstallSkinningServices();
}

void SkinnedMeshRenderer::CleanupClass()
{
    // Takes down the last two steps of InitializeClass in reverse order.
    RemoveSkinningServices();
    CleanupBlendshapePropertyBinding();
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_AABB = AABB(Vector3f::zero(), Vector3f::zero());
    // Zero means no override: GetBonesPerVertex then takes the count from the quality settings.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
}

void SkinnedMeshRenderer::OnAfterLoad(int mode)
{
    // Created at most once per renderer and kept over repeated loads. Without this object
    // PrepareSkinJob chooses the CPU path.
    if (m_GPUSkinningInfo == nullptr && PlayerAllowsGPUSkinning() && IsGfxDevicePresent())
        m_GPUSkinningInfo = GetGfxDevice().CreateGPUSkinningInfo();
    Super::OnAfterLoad(mode);
    RefreshMesh();
    UpdateSkinningListMembership();
    TransformChanged();
    // Has to follow RefreshMesh, which sets the channel count. Three stored weights on a mesh with
    // five channels gain two zeros; surplus weights are cut off.
    m_BlendShapeWeights.resize(size_t(m_BlendShapeChannelCount), 0.0f);
}

void SkinnedMeshRenderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // Leaves the skinning list through the visibility flag, without depending on what IsActive
    // reports at this moment. RendererBecameVisible is what sets the flag again.
    m_VisibleForSkinning = false;
    UpdateSkinningListMembership();
    UnbindFromAnimator();
}

// Mesh ------------------------------------------------------------------------------------------------------

Mesh* SkinnedMeshRenderer::GetMesh()
{
    // Resolves the reference on every call and compares it with the raw cached pointer, so a
    // reference that now leads to another mesh is noticed here and the dependent state is
    // refreshed.
    Mesh* mesh = m_Mesh.Get();
    if (mesh != m_CachedMesh)
        RefreshMesh();
    return m_CachedMesh;
}

void SkinnedMeshRenderer::SetSharedMesh(Mesh* mesh)
{
    // A null mesh is stored as instance ID 0.
    m_Mesh = PPtr<Mesh>::FromInstanceID(mesh != nullptr ? mesh->GetInstanceID() : 0);
    RefreshMesh();
}

void SkinnedMeshRenderer::RefreshMesh()
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh != m_CachedMesh)
    {
        // Tells the next buffer preparation to upload the new mesh's data, and the GPU path to
        // replace its skinning source.
        m_MeshChanged = true;
        m_CachedMesh = mesh;
        BoundsChanged();
        SetTransformDirty();
        // The node can sit in one mesh's user list at a time, so it leaves the old mesh before it
        // joins the new one.
        m_MeshUser.RemoveFromList();
        if (mesh != nullptr)
            mesh->GetObjectUsers().push_front(m_MeshUser);
    }
    // Taken outside the branch above because the same mesh may have gained or lost channels. The
    // weights array keeps its length here; its readers limit themselves to the shorter of the two.
    m_BlendShapeChannelCount = mesh != nullptr ? int(mesh->GetBlendShapeData().channels.size()) : 0;
    // Skeleton indices were resolved from the former mesh's bone names. The binding is made again
    // when matrices are next needed.
    UnbindFromAnimator();
}

void SkinnedMeshRenderer::OnMeshDeleted()
{
    // Drops the raw pointer so that later code does not reach into the deleted mesh. With a
    // channel count of 0, weights read as 0 and SetBlendShapeWeight refuses every index.
    m_CachedMesh = nullptr;
    m_BlendShapeChannelCount = 0;
}

void SkinnedMeshRenderer::OnMeshChanged()
{
    // Only marks the change. The upload waits until a buffer is prepared, so several changes
    // before that cost one upload.
    m_MeshChanged = true;
}

void SkinnedMeshRenderer::OnTransformChanged()
{
    TransformChanged();
}

// Bones -------------------------------------------------------------------------------------------------------

void SkinnedMeshRenderer::SetBones(const int* transformIDs, size_t count)
{
    // An ID that resolves to no transform still keeps its slot, because positions must match the
    // mesh's bind poses. GetBoneWorldMatrices gives such a slot the identity matrix.
    m_Bones.clear();
    m_Bones.resize(count, PPtr<Transform>());
    for (size_t i = 0; i < count; ++i)
        m_Bones[i] = PPtr<Transform>::FromInstanceID(transformIDs[i]);
    // Explicit bones take precedence over the animator's skeleton, so an existing binding has no
    // further use.
    if (count != 0)
        UnbindFromAnimator();
}

// The explicit root bone wins, else the renderer's own transform serves. The result is null when
// neither exists, and callers have to allow for that.
Transform* SkinnedMeshRenderer::GetEffectiveRootBone() const
{
    if (Transform* root = m_RootBone.Get())
        return root;
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

// Writes count bone-to-world matrices; out must have room for all of them. On false the contents
// of out must not be used.
bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out, int count)
{
    if (count <= 0)
        return false;
    if (m_Bones.empty())
    {
        // Bones from the bound animator's skeleton.
        Mesh* mesh = m_CachedMesh;
        IAnimation* animation = GetIAnimation();
        if (mesh == nullptr || mesh->GetBindposes().empty() || animation == nullptr)
            return false;
        // Binding is done on first need, which is why mesh changes can simply unbind.
        if (m_Animator == nullptr && !BindToAnimator())
            return false;
        // The stored pointer may outlive the animator. Looking up its ID and comparing addresses
        // detects that without dereferencing the pointer, and the size test catches a mapping that
        // failed or covers too few bones.
        if (m_SkeletonIndices.size() < size_t(count) || Object::LookupInstanceID(m_AnimatorID) != m_Animator)
            return false;
        return animation->CalculateSkinMatrices(*m_Animator, m_SkeletonIndices.data(), count, out);
    }
    // Fewer transforms than bind poses is a failure, since the loop below would otherwise read
    // past the array.
    if (size_t(count) > m_Bones.size())
        return false;
    // One live bone is enough for success; if all are missing the caller gets false and does not
    // skin to a heap of identity matrices.
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (Transform* bone = m_Bones[size_t(i)].Get())
        {
            out[i] = bone->GetLocalToWorldMatrix();
            any = true;
        }
        else
            out[i].SetIdentity();
    }
    return any;
}

// Each result is root * bone * bind pose, applied from right to left. With a bind pose of -2, a
// bone at 5 and a root inverse of -4 along x, a vertex at 3 goes to 1 in bone space, 6 in the
// world and 2 relative to the root.
bool SkinnedMeshRenderer::GetSkinMatrices(Matrix4x4f* out, int count, const Matrix4x4f& root)
{
    if (!GetBoneWorldMatrices(out, count))
        return false;
    const DynamicArray<Matrix4x4f>* bindPoses = m_CachedMesh != nullptr ? &m_CachedMesh->GetBindposes() : nullptr;
    // Bind poses are used for all bones or for none; when there are too few, the result is root *
    // bone.
    const bool withBindPoses = bindPoses != nullptr && bindPoses->size() >= size_t(count);
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f rootBone;
        MultiplyMatrices4x4(root, out[i], rootBone);
        if (withBindPoses)
            MultiplyMatrices4x4(rootBone, (*bindPoses)[size_t(i)], out[i]);
        else
            out[i] = rootBone;
    }
    return true;
}

// Moves each bone's box by its matrix and joins the results. The box comes out in whatever space
// the matrices lead to: UpdateTransformInfo passes world matrices for a world box and
// root-relative ones for m_AABB.
bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* matrices, int count, MinMaxBox& out)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetHighestBoneIndex() >= count)
        return false;
    const DynamicArray<MinMaxBox>& boxes = mesh->GetBoneBounds();
    if (boxes.size() < size_t(count))
        return false;
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inside out so that the first box replaces both corners. Boxes spanning 0 to 1 and 3
    // to 4 along x join to 0 to 4.
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (int i = 0; i < count; ++i)
    {
        const MinMaxBox& box = boxes[size_t(i)];
        // Infinite corners mark a bone whose box was never filled. Such a box is skipped, because
        // infinity times a zero matrix element is NaN and would spoil the union.
        const bool minEmpty = box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf;
        const bool maxEmpty = box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf;
        if (minEmpty || maxEmpty)
            continue;
        AABB moved;
        TransformAABBByMatrix(box.ToAABB(), matrices[i], moved);
        lo = Min(lo, moved.GetMin());
        hi = Max(hi, moved.GetMax());
    }
    out = MinMaxBox(lo, hi);
    return true;
}

// Blend shapes ------------------------------------------------------------------------------------------------

float SkinnedMeshRenderer::GetBlendShapeWeight(unsigned index) const
{
    // The weights array can be shorter or longer than the channel count after a mesh change. With
    // two weights and five channels, index 3 reads as 0.
    const size_t limit = std::min(m_BlendShapeWeights.size(), size_t(m_BlendShapeChannelCount));
    return index < limit ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float value)
{
    // A negative index is as far out of bounds as one past the channels.
    if (index < 0 || index >= m_BlendShapeChannelCount)
    {
        LogEngineMessageFormat(kLogError, GetInstanceID(), __LINE__, "Array index (%d) is out of bounds (size=%d)",
                               index, int(m_BlendShapeWeights.size()));
        return;
    }
    // The mesh may have gained channels since the array was last sized. Growing to the full
    // channel count brings every index that passed the check above into range, with the new
    // weights at 0.
    if (size_t(index) >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(size_t(m_BlendShapeChannelCount), 0.0f);
    m_BlendShapeWeights[size_t(index)] = value;
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    return m_Quality != 0 ? m_Quality : QualityBlendWeights();
}

// Animator binding --------------------------------------------------------------------------------------------

bool SkinnedMeshRenderer::BindToAnimator()
{
    // Starts unbound, so a repeated call cannot leave a second callback registered with an
    // animator.
    UnbindFromAnimator();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const size_t boneCount = mesh->GetBindposes().size();
    // Name hashes and bind poses run in parallel, one of each per bone; with unequal lengths the
    // skeleton indices would belong to the wrong bind poses.
    if (mesh->GetBoneNameHashes().size() != boneCount)
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return false;
    }
    IAnimation* animation = GetIAnimation();
    Object* animator = nullptr;
    // Climbs from this renderer's own transform towards the scene root, so the nearest animator
    // wins.
    for (Transform* t = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
         t != nullptr && animator == nullptr; t = t->GetParent())
        if (GameObject* owner = t->GetGameObjectPtr())
            animator = owner->FindComponentExactClass(ClassID::Animator);
    if (animator == nullptr || animation == nullptr)
        return false;
    m_Animator = animator;
    m_AnimatorID = animator->GetInstanceID();
    m_SkeletonIndices.resize(boneCount, 0);
    // A failed mapping empties the indices but keeps the animator bound. Later calls then fail on
    // the size test instead of repeating the search each frame, until something unbinds the
    // renderer.
    if (!animation->BindBonesToSkeleton(*animator, mesh->GetBoneNameHashes().data(), int(boneCount),
                                        m_SkeletonIndices.data()))
        m_SkeletonIndices.clear_dealloc();
    animation->AddAnimatorEventCallback(*animator, &AnimatorEventCallback, this);
    // Empty indices mean failure, except for a mesh with no bones, which has nothing to map.
    return !m_SkeletonIndices.empty() || boneCount == 0;
}

void SkinnedMeshRenderer::UnbindFromAnimator()
{
    if (m_Animator != nullptr)
    {
        IAnimation* animation = GetIAnimation();
        // The callback is withdrawn only if the ID still leads to the same object; a destroyed
        // animator must not be dereferenced. The fields below are cleared either way, so calling
        // this while unbound does no harm.
        if (animation != nullptr && Object::LookupInstanceID(m_AnimatorID) == m_Animator)
            animation->RemoveAnimatorEventCallback(*m_Animator, &AnimatorEventCallback, this);
    }
    m_SkeletonIndices.clear_dealloc();
    m_Animator = nullptr;
    m_AnimatorID = 0;
}

void SkinnedMeshRenderer::OnAnimatorEvent(int kind)
{
    // Indices into a skeleton that is no longer valid would pick wrong bones. Other event kinds
    // are ignored.
    if (kind == IAnimation::kAnimatorEventSkeletonInvalid)
        UnbindFromAnimator();
}

// Visibility and the skinning list ----------------------------------------------------------------------------

SkinnedMeshRenderer* SkinnedMeshRenderer::GetSkinningListHead()
{
    return s_SkinningHead;
}

SkinnedMeshRenderer* SkinnedMeshRenderer::GetNextInSkinningList() const
{
    return m_SkinningNode.next;
}

// The one place that links and unlinks. Every change to visibility, enabled or active state must
// be followed by a call here.
void SkinnedMeshRenderer::UpdateSkinningListMembership()
{
    const bool wanted = m_VisibleForSkinning && GetEnabled() && IsActive();
    // Already in the wanted state: returning makes repeated calls harmless and prevents a double
    // insertion.
    if (wanted == m_SkinningNode.linked)
        return;
    if (wanted)
    {
        // Insertion is at the head, so renderers added as A then B are visited as B, A.
        m_SkinningNode.previous = nullptr;
        m_SkinningNode.next = s_SkinningHead;
        if (s_SkinningHead != nullptr)
            s_SkinningHead->m_SkinningNode.previous = this;
        s_SkinningHead = this;
        m_SkinningNode.linked = true;
        return;
    }
    // A node without a predecessor is the head, so the head itself has to move on.
    if (m_SkinningNode.previous != nullptr)
        m_SkinningNode.previous->m_SkinningNode.next = m_SkinningNode.next;
    else
        s_SkinningHead = m_SkinningNode.next;
    if (m_SkinningNode.next != nullptr)
        m_SkinningNode.next->m_SkinningNode.previous = m_SkinningNode.previous;
    m_SkinningNode = SkinningListNode();
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    m_VisibleForSkinning = true;
    // These bounds depend on bones that may have moved while the renderer was hidden.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        SetTransformDirty();
    UpdateSkinningListMembership();
    // The device buffer may still hold the pose from before the renderer was hidden. Render skins
    // at once while this is set; PrepareSkinJob clears it, so a regular update that comes first
    // makes that unnecessary.
    m_BecameVisible = true;
}

void SkinnedMeshRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    m_VisibleForSkinning = false;
    UpdateSkinningListMembership();
}

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    if (GetEnabled() && IsActive() && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        // Bounds that follow the bones are recomputed every frame.
        SetPendingSceneUpdate(true);
        TransformChanged();
    }
    // Changes of enabled or active state reach the skinning list here.
    UpdateSkinningListMembership();
    Super::UpdateSceneRegistration();
}

// Transform info and bounds -----------------------------------------------------------------------------------

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    TransformInfo& info = GetTransformInfoForWriting();
    Transform* root = GetEffectiveRootBone();
    // Without a root there is nothing to place the renderer by, and the existing info stays as it
    // is.
    if (root == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    const int rootType = root->GetPositionRotationAndType(position, rotation);
    const bool skinned = IsSkinnedMesh();
    Matrix4x4f rootLocalToWorld = root->GetLocalToWorldMatrix();
    // Vertices that no bones move are still in mesh space, so the world matrix must keep the
    // root's scale. A uniform scale of 2 gives an invScale of 0.5.
    if (!skinned && rootType != 0)
    {
        info.worldMatrix = rootLocalToWorld;
        float uniformScale = 1.0f;
        info.transformType = int(ComputeTransformScaleType(rootLocalToWorld, uniformScale, 1e-5f)) |
                             (rootType & kOddNegativeScaleTransformType);
        info.invScale = 1.0f / uniformScale;
    }
    else
    {
        // Skinned vertices already include the bones' scale and are relative to the root's
        // position and rotation, so the world matrix adds only those two. Adding scale here would
        // apply it twice.
        info.worldMatrix.SetTR(position, rotation);
        info.transformType = rootType & kOddNegativeScaleTransformType;
        info.invScale = 1.0f;
    }
    // Skinned normals must be renormalised unless a single bone moves each vertex.
    if (GetBonesPerVertex() != 1)
        info.transformType |= kNonUniformScaleTransformType;

    const int boneCount = m_CachedMesh != nullptr ? int(m_CachedMesh->GetBindposes().size()) : 0;
    // Bounds are taken from the current pose: the box is built in world space and the local one
    // derived from it. The stored m_AABB is neither read nor changed; it serves only when this
    // calculation fails.
    if (m_UpdateWhenOffscreen && skinned && boneCount > 0)
    {
        BoneMatrixBuffer matrices(boneCount);
        MinMaxBox box;
        if (GetBoneWorldMatrices(matrices.Get(), boneCount) &&
            CalculateBoneBasedBounds(matrices.Get(), boneCount, box))
        {
            info.worldAABB = box.ToAABB();
            InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
            return;
        }
    }
    if (m_DirtyAABB)
    {
        if (skinned)
        {
            bool done = false;
            if (boneCount > 0)
            {
                BoneMatrixBuffer matrices(boneCount);
                Matrix4x4f worldToRoot;
                // Takes the bone matrices from world to root space, so the stored box stays usable
                // when the root moves.
                worldToRoot.SetTRInverse(position, rotation);
                if (info.invScale != 1.0f)
                {
                    Matrix4x4f scale;
                    scale.SetScale(Vector3f(info.invScale, info.invScale, info.invScale));
                    MultiplyMatrices4x4(scale, worldToRoot, worldToRoot);
                }
                MinMaxBox box;
                if (GetBoneWorldMatrices(matrices.Get(), boneCount))
                {
                    for (int i = 0; i < boneCount; ++i)
                        MultiplyMatrices4x4(worldToRoot, matrices.Get()[i], matrices.Get()[i]);
                    done = CalculateBoneBasedBounds(matrices.Get(), boneCount, box);
                }
                if (done)
                {
                    m_AABB = box.ToAABB();
                    m_DirtyAABB = false;
                }
            }
            // The dirty flag stays set on failure, so a later update tries again; until then the
            // box is empty at the origin.
            if (!done)
                m_AABB = AABB(Vector3f::zero(), Vector3f::zero());
        }
        else
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
    }
    // For the local box the root's position and rotation cancel out and its scale remains. With
    // the root at x = 10, a scale of 2 and a box of extent 1 around 0, the world box has centre 10
    // and extent 2, the local one centre 0 and extent 2.
    if (rootType != 0)
    {
        TransformAABBByMatrix(m_AABB, rootLocalToWorld, info.worldAABB);
        Matrix4x4f inverseTR, local;
        inverseTR.SetTRInverse(position, rotation);
        MultiplyMatrices4x4(inverseTR, rootLocalToWorld, local);
        TransformAABBByMatrix(m_AABB, local, info.localAABB);
    }
    else
    {
        info.localAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, info.worldAABB);
    }
}

// Drawing -----------------------------------------------------------------------------------------------------

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssignments& channels)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().empty() && mesh->GetBlendShapeData().channels.empty())
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                          GetInstanceID());
        return;
    }
    // Usually the per-frame pass has filled the buffer by now. These cases are the ones where its
    // contents are missing or do not match the mesh or pose, so the renderer skins itself before
    // drawing.
    if (m_BecameVisible || m_MeshChanged || m_DeviceBuffer == nullptr || m_DeviceBuffer->IsVertexBufferLost())
    {
        const uint32_t mask = channels.GetSourceMask() | (m_Cloth != nullptr ? (1u << kVertexChannelNormal) : 0u);
        if (!SkinNow(mask))
            return;
    }
    if (m_DeviceBuffer == nullptr)
        return;
    // Must precede the draw call for the per-renderer values to apply to it.
    if (RendererPropertyBlock* block = GetPropertyBlock())
        ApplyRendererPropertyBlock(GetGfxDevice(), *block);
    DrawMeshRaw(*m_DeviceBuffer, *mesh, channels, subsetIndex);
}

// Device buffer -----------------------------------------------------------------------------------------------

void SkinnedMeshRenderer::DeleteDeviceBuffer()
{
    if (m_DeviceBuffer != nullptr && IsGfxDevicePresent())
        GetGfxDevice().DeleteVBO(m_DeviceBuffer);
    m_DeviceBuffer = nullptr;
    // The flag describes the buffer just dropped; a new one starts as CPU-written until
    // PrepareDeviceBuffer says otherwise.
    m_DeviceBufferIsGPUOutput = false;
}

void SkinnedMeshRenderer::RefreshDeviceBuffer()
{
    // The mask must already hold the mesh's current channels. Clearing the change flag here suits
    // the CPU path; the GPU path uploads directly, because PrepareSkinJob still has to read the
    // flag afterwards.
    m_CachedMesh->UploadToBuffer(m_BufferChannelMask, *m_DeviceBuffer);
    m_MeshChanged = false;
}

// Makes sure a buffer of the right kind exists and holds the mesh's current data. CPU output needs
// a dynamic stream 0 and GPU output a stream-output buffer, so a change of path replaces the
// buffer.
bool SkinnedMeshRenderer::PrepareDeviceBuffer(bool skinned, bool blendShapes, bool gpu)
{
    if (!skinned && !blendShapes)
        return false;
    GfxDevice& device = GetGfxDevice();
    bool created = false;
    if (blendShapes)
    {
        // Blend shapes are applied on the CPU, which a stream-output buffer does not serve.
        if (m_DeviceBuffer != nullptr && m_DeviceBufferIsGPUOutput)
            DeleteDeviceBuffer();
        if (m_DeviceBuffer == nullptr)
        {
            m_DeviceBuffer = device.CreateVBO();
            if (m_DeviceBuffer == nullptr)
                return false;
            m_DeviceBuffer->SetVertexStreamMode(0, kDynamicStreamMode);
            m_DeviceBuffer->SetIndicesDynamic(false);
            created = true;
        }
    }
    else
    {
        // The skinning info must not keep pointing at the deleted buffer. The null destination
        // also makes PrepareSkinJob set the info up again for the next one.
        if (m_DeviceBuffer != nullptr && m_DeviceBufferIsGPUOutput != gpu)
        {
            DeleteDeviceBuffer();
            if (m_GPUSkinningInfo != nullptr)
                m_GPUSkinningInfo->SetDestVBO(nullptr);
        }
        if (m_DeviceBuffer == nullptr)
        {
            m_DeviceBuffer = device.CreateVBO();
            if (m_DeviceBuffer == nullptr)
                return false;
            if (gpu)
            {
                m_DeviceBuffer->UseAsStreamOutput();
                m_DeviceBufferIsGPUOutput = true;
                m_CachedMesh->UploadToBuffer(m_BufferChannelMask, *m_DeviceBuffer);
                return true;
            }
            m_DeviceBuffer->SetVertexStreamMode(0, kDynamicStreamMode);
            m_DeviceBuffer->SetIndicesDynamic(false);
            RefreshDeviceBuffer();
            return true;
        }
    }
    if (gpu)
    {
        if (created || m_MeshChanged)
            m_CachedMesh->UploadToBuffer(m_BufferChannelMask, *m_DeviceBuffer);
        return true;
    }
    // A lost buffer has lost its indices and undeformed streams too, so the whole mesh is
    // uploaded, not just the stream the job writes.
    if (created || m_MeshChanged || m_DeviceBuffer->IsVertexBufferLost())
        RefreshDeviceBuffer();
    return true;
}

// Per-frame skinning ------------------------------------------------------------------------------------------

bool SkinnedMeshRenderer::PrepareSkinJob(uint32_t channelMask, int flags, SkinJob& job, SkeletonPoseRequest* request)
{
    // Cleared ahead of the early returns, so one attempt answers a visibility change even if it
    // fails.
    m_BecameVisible = false;
    // Also brings m_CachedMesh and the channel count up to date, which the code below and
    // PrepareDeviceBuffer rely on.
    Mesh* mesh = GetMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || !mesh->HasVertexData())
        return false;

    const int boneCount = int(mesh->GetBindposes().size());
    const int weightLimit = std::min(m_BlendShapeChannelCount, int(m_BlendShapeWeights.size()));
    int activeBlendShapes = 0;
    // Searches from the end for the last active channel, since the job takes a leading run of
    // weights. Weights of 0, 0.5, 0, 0 give a count of 2, with the zero in front included.
    for (int i = weightLimit - 1; i >= 0; --i)
        if (m_BlendShapeWeights[size_t(i)] > kActiveBlendShapeWeight)
        {
            activeBlendShapes = i + 1;
            break;
        }
    const bool hasChannels = !mesh->GetBlendShapeData().channels.empty();
    bool skinned = false;
    bool blendShapes = false;
    if (boneCount > 0)
    {
        // Influences naming no bone (negative or past the bind poses) would read outside the matrices.
        if (mesh->GetHighestBoneIndex() >= boneCount || mesh->GetLowestBoneIndex() < 0)
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return false;
        }
        skinned = !mesh->GetSkin().empty();
        // With bones, idle blend shapes are ignored, which keeps the GPU path open. Without
        // influences the channels alone are enough: the buffer still has to be filled, and with no
        // active weight the job becomes a plain copy.
        blendShapes = skinned ? activeBlendShapes > 0 : hasChannels;
    }
    else
        blendShapes = hasChannels;
    if (!skinned)
        activeBlendShapes = blendShapes ? activeBlendShapes : 0;

    // Blend shapes and cloth both need the CPU path. SkinNow passes no flags and therefore also
    // stays on the CPU.
    const bool gpu = skinned && (flags & kSkinAllowGPU) != 0 && !blendShapes && m_Cloth == nullptr &&
                     m_GPUSkinningInfo != nullptr && PlayerAllowsGPUSkinning();

    // A pass that reads colours from a mesh without them gets white ones, as for any drawn mesh.
    const uint32_t colorBit = 1u << kVertexChannelColor;
    if ((channelMask & colorBit) != 0 && !mesh->GetVertexData().HasChannel(kVertexChannelColor))
    {
        const uint32_t vertexCount = mesh->GetVertexCount();
        // Changes the vertex layout, so it has to happen before the channel mask is read, the
        // buffer filled and the stream pointer taken below.
        mesh->ResizeVerticesWithLayout(vertexCount, mesh->GetAvailableChannels() | colorBit);
        mesh->InitVertexDefaults(0, vertexCount, colorBit);
    }
    m_BufferChannelMask = mesh->GetAvailableChannels();
    if (!PrepareDeviceBuffer(skinned, blendShapes, gpu))
        return false;

    job.boneCount = skinned ? boneCount : 0;
    job.blendShapeCount = blendShapes ? activeBlendShapes : 0;
    job.vertexCount = int(mesh->GetVertexCount());
    job.gpuSkinning = gpu ? 1 : 0;
    // From here on the job owns a block, and every failing return must free it.
    if (!AllocateSkinJobBuffer(job, job.boneCount, job.blendShapeCount))
        return false;

    if (skinned)
    {
        job.bonesPerVertex = GetBonesPerVertex();
        job.influences = mesh->GetInfluences(job.bonesPerVertex);
        Transform* root = GetEffectiveRootBone();
        Matrix4x4f rootMatrix;
        rootMatrix.SetIdentity();
        if (root != nullptr)
        {
            Vector3f position;
            Quaternionf rotation;
            root->GetPositionAndRotation(position, rotation);
            // Position only keeps the world's orientation and just moves the origin: with the root
            // at (10, 0, 0), a point at (12, 1, 0) becomes (2, 1, 0). The full inverse removes the
            // root's rotation as well.
            if ((flags & kSkinRootPositionOnly) != 0)
                rootMatrix.SetTranslate(-position);
            else
                rootMatrix.SetTRInverse(position, rotation);
        }
        bool posed = false;
        // An animated skeleton can be evaluated later by a job, so only a request is filled here.
        // Callers without a request, such as SkinNow, get their matrices computed at once below.
        if (request != nullptr && m_Bones.empty() && !mesh->GetBindposes().empty())
        {
            if (m_Animator == nullptr || Object::LookupInstanceID(m_AnimatorID) != m_Animator)
            {
                if (!BindToAnimator())
                {
                    FreeSkinJobBuffer(job);
                    return false;
                }
            }
            IAnimation* animation = GetIAnimation();
            const void* pose = animation != nullptr ? animation->GetSkeletonPose(*m_Animator) : nullptr;
            if (pose != nullptr && m_SkeletonIndices.size() >= size_t(boneCount))
            {
                // The request borrows pointers from the animator, the mesh, this renderer and the
                // job's block. None of these may change or be freed until the pose job is done.
                // The destination survives copying the SkinJob, because the block itself stays
                // put.
                request->skeletonPose = pose;
                request->skeletonIndices = m_SkeletonIndices.data();
                request->rootMatrix = rootMatrix;
                request->boneCount = boneCount;
                request->bindPoses = mesh->GetBindposes().data();
                request->destination = job.cachedPose;
                posed = true;
            }
        }
        if (!posed && !GetSkinMatrices(job.cachedPose, boneCount, rootMatrix))
        {
            FreeSkinJobBuffer(job);
            return false;
        }
        // The request may already be filled at this point; the caller disregards it when this
        // method returns false.
        if (job.influences == nullptr)
        {
            FreeSkinJobBuffer(job);
            return false;
        }
    }

    if (blendShapes && job.blendShapeCount > 0)
    {
        // Copied into the job's own block, so later changes to the renderer's weights do not
        // affect a running job. The shape data below is only pointed to.
        std::memcpy(job.blendShapeWeights, m_BlendShapeWeights.data(), size_t(job.blendShapeCount) * sizeof(float));
        job.blendShapes = &mesh->GetBlendShapeData();
    }

    const VertexData& vertexData = mesh->GetVertexData();
    const StreamInfo& stream = vertexData.GetStream(0);
    job.inVertices = vertexData.GetDataPtr() + stream.offset;
    job.inStride = job.outStride = int(stream.stride);
    if ((stream.channelMask & ~kPositionNormalTangentMask) != 0)
        LogEngineMessageFormat(kLogError, GetInstanceID(), __LINE__,
                               "Skinned mesh stream should contain only positions, normals and tangents. "
                               "channelMask was %x",
                               stream.channelMask);

    if (gpu)
    {
        job.gpuSkinningInfo = m_GPUSkinningInfo;
        // The source vertices and influences are sent when the destination is new or the mesh has
        // changed. In other frames only the bone matrices travel, through SkinJobToDevice.
        if (m_GPUSkinningInfo->GetDestVBO() == nullptr || m_MeshChanged)
        {
            m_GPUSkinningInfo->SetVertexCount(job.vertexCount);
            m_GPUSkinningInfo->SetChannelMap(vertexData.GetChannelMask());
            m_GPUSkinningInfo->SetStride(job.outStride);
            m_GPUSkinningInfo->SetDestVBO(m_DeviceBuffer);
            m_GPUSkinningInfo->SetBonesPerVertex(job.bonesPerVertex);
            GetGfxDevice().UpdateSkinSourceData(m_GPUSkinningInfo, vertexData.GetDataPtr(), job.influences,
                                                m_MeshChanged);
        }
        // Cleared last, since both PrepareDeviceBuffer and the block above depend on it.
        m_MeshChanged = false;
        return true;
    }
    job.skinNormals = vertexData.HasChannel(kVertexChannelNormal) ? 1 : 0;
    job.skinTangents = vertexData.HasChannel(kVertexChannelTangent) ? 1 : 0;
    // These offsets mean something only while the matching skin flag is set.
    job.normalOffset = vertexData.GetChannel(kVertexChannelNormal).offset;
    job.tangentOffset = vertexData.GetChannel(kVertexChannelTangent).offset;
    // Channels outside stream 0 are not deformed.
    if (job.skinNormals != 0 && vertexData.GetChannel(kVertexChannelNormal).stream != 0)
        job.skinNormals = 0;
    if (job.skinTangents != 0 && vertexData.GetChannel(kVertexChannelTangent).stream != 0)
        job.skinTangents = 0;
    if ((flags & kSkinToMemory) != 0)
    {
        // The job writes straight into this array, so it must not be resized until the job has
        // finished. A stride of 40 and 100 vertices need 4000 bytes.
        m_CPUOutput.resize_uninitialized(size_t(job.outStride) * size_t(job.vertexCount));
        job.outVertices = m_CPUOutput.data();
    }
    return true;
}

void SkinnedMeshRenderer::SkinJobToDevice(SkinJob& job, bool lastGpuJob, uint32_t fence, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (job.gpuSkinning != 0)
    {
        // The matrices have to be handed over before their block is freed. On this path the block
        // is released here, whereas a CPU job's block is left to the device.
        device.UpdateSkinBonePoses(job.gpuSkinningInfo, job.boneCount, job.cachedPose);
        FreeSkinJobBuffer(job);
        device.SkinOnGPU(job.gpuSkinningInfo, lastGpuJob);
        device.GetFrameStats().AddSkinnedMesh(job.vertexCount);
        return;
    }
    // The job reads the mesh's vertex data after this call returns. The mesh is therefore marked
    // with the fence that the caller inserts once the batch is submitted.
    if (m_CachedMesh != nullptr)
        m_CachedMesh->SetCPUFence(fence);
    // A null buffer selects the CPU output set in outVertices.
    device.SkinMesh(job, (flags & kSkinToMemory) != 0 ? nullptr : m_DeviceBuffer);
}

bool SkinnedMeshRenderer::SkinNow(uint32_t channelMask)
{
    // Runs a batch of one with the same sequence of steps as UpdateAllSkinnedMeshes, writing to
    // the device buffer on the CPU path.
    if (!IsGfxDevicePresent())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Fetched before the job is submitted, so the mesh carries the value of the fence inserted at
    // the end.
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinJob job;
    const bool prepared = PrepareSkinJob(channelMask, 0, job, nullptr);
    if (prepared)
        SkinJobToDevice(job, false, fence, 0);
    // Closes the batch even when preparation failed, because BeginSkinning has already been
    // called.
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(int phase, DynamicArray<SkinnedMeshRenderer*>* out)
{
    if (!IsGfxDevicePresent())
        return;
    // Phase 1 fills device buffers and may use the GPU. The other phase serves cloth, whose
    // vertices physics needs in CPU memory.
    const int flags = phase == 1 ? kSkinAllowGPU : (IsPlaying() ? kSkinToMemory | kSkinRootPositionOnly : kSkinToMemory);
    int count = 0;
    for (SkinnedMeshRenderer* r = s_SkinningHead; r != nullptr; r = r->m_SkinningNode.next)
        ++count;
    // Emptied before the return below, so an empty skinning list does not leave the caller with an
    // earlier result.
    if (out != nullptr)
        out->clear();
    if (count == 0)
        return;

    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<SkinJob> jobs;
    // Sized in full now because the pose jobs receive the addresses of its elements, which must
    // not move. A renderer uses at most one entry.
    std::vector<SkeletonPoseRequest> requests(static_cast<size_t>(count));
    renderers.reserve(size_t(count));
    jobs.reserve(size_t(count));
    size_t requestCount = 0;
    SkinJob* lastGpuJob = nullptr;
    size_t lastGpuIndex = size_t(-1);
    for (SkinnedMeshRenderer* r = s_SkinningHead; r != nullptr; r = r->m_SkinningNode.next)
    {
        const bool clothInPlay = r->m_Cloth != nullptr && IsPlaying();
        // Phase 1 skips renderers with cloth; the other phase skips those without it.
        if (phase == 1 ? clothInPlay : !clothInPlay)
            continue;
        SkinJob job;
        // The slot may hold what an earlier renderer wrote before its preparation failed.
        requests[requestCount] = SkeletonPoseRequest();
        if (!r->PrepareSkinJob(r->m_BufferChannelMask, flags, job, &requests[requestCount]))
            continue;
        // The position is noted before push_back, so it is the index this job is about to get.
        // Later GPU jobs overwrite it, and the last one is flagged to the device.
        if (job.gpuSkinning != 0)
            lastGpuIndex = jobs.size();
        renderers.push_back(r);
        jobs.push_back(job);
        // The requests that got a pose stay packed at the front.
        if (requests[requestCount].skeletonPose != nullptr)
            ++requestCount;
    }
    if (lastGpuIndex != size_t(-1))
        lastGpuJob = &jobs[lastGpuIndex];

    IAnimation* animation = GetIAnimation();
    IAnimation::SkinMatricesJobFunction poseJob = animation != nullptr ? animation->GetSkinMatricesJobFunction() : nullptr;
    // The matrices must be in place before any skinning job reads them, so this step runs to its
    // end ahead of BeginSkinning.
    if (requestCount > 0 && poseJob != nullptr)
    {
        JobScheduler* scheduler = GetJobScheduler();
        const int group = scheduler != nullptr ? scheduler->BeginGroup(int(requestCount)) : -1;
        // A request runs on this thread when there is no group or the scheduler refuses it.
        // Testing the group first keeps a null scheduler from being called.
        for (size_t i = 0; i < requestCount; ++i)
            if (group < 0 || !scheduler->SubmitJob(group, poseJob, &requests[i], nullptr))
                poseJob(&requests[i]);
        if (group >= 0)
            scheduler->WaitForGroup(group);
    }

    if (!renderers.empty())
    {
        GfxDevice& device = GetGfxDevice();
        // One fence value covers the whole batch and is inserted once after all its jobs.
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginSkinning(int(renderers.size()));
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->SkinJobToDevice(jobs[i], &jobs[i] == lastGpuJob, fence, flags);
        device.EndSkinning();
        device.InsertCPUFence();
    }

    // Has to come after EndSkinning, when the jobs that fill m_CPUOutput have run.
    if (phase == 0)
    {
        IPhysics* physics = GetIPhysics();
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            SkinnedMeshRenderer& r = *renderers[i];
            const SkinJob& job = jobs[i];
            if (physics == nullptr || r.m_Cloth == nullptr || r.m_CPUOutput.empty())
                continue;
            const uint8_t* vertices = r.m_CPUOutput.data();
            // The three pointers address one interleaved array: a normal offset of 12 starts at
            // byte 12 and advances by outStride. A channel that was not skinned is passed as null.
            physics->SetSkinnedClothVertices(*r.m_Cloth, vertices,
                                             job.skinNormals != 0 ? vertices + job.normalOffset : nullptr,
                                             job.skinTangents != 0 ? vertices + job.tangentOffset : nullptr,
                                             job.outStride);
        }
    }
    // Reports just the renderers whose jobs were prepared, in the order they were processed.
    if (out != nullptr)
        out->assign(renderers.begin(), renderers.end());
}

void SkinnedMeshRenderer::CopyClothSkinningToBuffers(const DynamicArray<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* r : renderers)
    {
        // Without CPU output or a device buffer there is nothing to copy or nowhere to put it.
        if (r == nullptr || r->m_CPUOutput.empty() || r->m_DeviceBuffer == nullptr)
            continue;
        VertexStreamData stream;
        if (!r->m_DeviceBuffer->MapVertexStream(stream, 0))
            continue;
        // The mapped stream and the CPU output may differ in size, and the smaller one limits the
        // copy: 4000 mapped bytes and 4800 bytes of output copy 4000.
        const size_t capacity = size_t(stream.stride) * size_t(stream.vertexCount);
        std::memcpy(stream.buffer, r->m_CPUOutput.data(), std::min(capacity, r->m_CPUOutput.size()));
        // Pairs with the successful map above; a failed map has already skipped to the next
        // renderer.
        r->m_DeviceBuffer->UnmapVertexStream(0);
    }
}
