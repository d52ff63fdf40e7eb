/*
 * Keeps a renderer's drawn mesh and bounds in step with the mesh reference, the transform and the
 * mesh's own changes. RefreshCachedMesh resolves m_MeshID into m_CachedMesh, and messages from the
 * transform and the mesh then mark what has gone stale. Two flags carry that to the next draw:
 * m_ScaledMeshDirty makes GetRenderMesh look at the transform again, and m_MeshChanged forces a
 * rebuild even when the scale is the same. GetRenderMesh does the deferred work, so a scaled copy
 * is built when a mesh is asked for, not when the scale changes.
 */
#include "Runtime/Camera/Renderers/MeshRenderer.h"

#include "Runtime/Camera/Renderers/MeshRendererBatching.h"

#include <cmath>
#include <limits>

#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
constexpr int kHideAndDontSave = 13;
constexpr int kCreatedByCode = 4;
constexpr float kScaleTolerance = 1e-5f;

void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnMeshBoundsHandler(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshBoundsChanged();
}

void OnMeshDeleteHandler(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

void OnMeshModifiedHandler(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshChanged();
}

bool ScaleMatricesClose(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The negated less-than makes a NaN element count as different and so forces a rebuild. With
    // the tolerance of 1e-5, an element going from 2 to 2.000005 keeps the copy and one going to
    // 2.0001 does not.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < kScaleTolerance))
            return false;
    return true;
}

// The sub-mesh a slot names, clamped to the last one; null when the mesh has none.
const SubMesh* SlotSubMesh(const Mesh& mesh, int subset)
{
    const size_t count = mesh.GetSubMeshCount();
    if (count == 0)
        return nullptr;
    const size_t index = subset < 0 ? 0 : (size_t(subset) < count ? size_t(subset) : count - 1);
    return &mesh.GetSubMesh(index);
}
} // namespace

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreateMode mode) : Super(kRendererMesh, label, mode)
{
}

MeshRenderer::~MeshRenderer()
{
    // The mesh's user list holds a node that lives inside this object, so it must be unlinked
    // before the object's memory goes.
    m_MeshUser.RemoveFromList();
    ReleaseScaledMesh();
}

void MeshRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &OnTransformChangedHandler,
                                       kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidModifyBounds, &OnMeshBoundsHandler, 0);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidDeleteMesh, &OnMeshDeleteHandler,
                                       ClassID::Mesh);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidModifyMesh, &OnMeshModifiedHandler, 0);
    RegisterRendererBatchRoutine(kBatchRendererMesh, &DrawMeshRendererRun);
}

void MeshRenderer::CleanupClass()
{
    if (GetRendererBatchRoutine(kBatchRendererMesh) == &DrawMeshRendererRun)
        RegisterRendererBatchRoutine(kBatchRendererMesh, nullptr);
}

void MeshRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    RefreshCachedMesh();
}

void MeshRenderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    ReleaseScaledMesh();
    // Activated again under the same scale, the renderer needs its copy back.
    m_ScaledMeshDirty = true;
}

void MeshRenderer::SetSharedMesh(int meshInstanceID)
{
    m_MeshID = meshInstanceID;
    RefreshCachedMesh();
}

// Right after loading m_CachedMesh is still null, so the first mesh found keeps the subset indices
// already set; only replacing a held mesh clears them.
void MeshRenderer::RefreshCachedMesh()
{
    Mesh* mesh = PPtr<Mesh>::Dereference(m_MeshID);
    if (mesh == m_CachedMesh)
        return;
    // A renderer that changes its mesh leaves its static batch.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshChanged = true;
    m_CachedMesh = mesh;
    SetTransformDirty();
    BoundsChanged();
    // One node sits in one list at a time, so it leaves the old mesh's list before joining the new
    // one's; with a null mesh it stays unlinked.
    m_MeshUser.RemoveFromList();
    if (mesh != nullptr)
        mesh->GetObjectUsers().push_front(m_MeshUser);
}

Mesh* MeshRenderer::ScaledCopy()
{
    if (m_ScaledMesh == nullptr)
        return nullptr;
    // The ID is looked up and compared with the stored pointer without touching the mesh, since
    // the pointer may dangle once the mesh is destroyed.
    if (Object::LookupInstanceID(m_ScaledMesh->meshID) != m_ScaledMesh->mesh)
    {
        delete m_ScaledMesh;
        m_ScaledMesh = nullptr;
        m_ScaledMeshDirty = true;
        return nullptr;
    }
    return m_ScaledMesh->mesh;
}

void MeshRenderer::ReleaseScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    if (Object::LookupInstanceID(m_ScaledMesh->meshID) == m_ScaledMesh->mesh)
        DestroySingleObject(m_ScaledMesh->mesh);
    delete m_ScaledMesh;
    m_ScaledMesh = nullptr;
    // With the flag cleared, the next GetRenderMesh returns the cached mesh without checking the
    // scale. A caller that wants the copy back has to set the flag afterwards, as Deactivate does.
    m_ScaledMeshDirty = false;
}

Mesh* MeshRenderer::GetRenderMesh()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    Mesh* copy = ScaledCopy();
    if (!m_ScaledMeshDirty || IsStaticallyBatched())
        return copy != nullptr ? copy : m_CachedMesh;

    // Cleared ahead of the early returns below, so an attempt that ends without a copy is not
    // repeated at each draw but waits until the flag is set again.
    m_ScaledMeshDirty = false;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return m_CachedMesh;
    Matrix4x4f positionRotation, scaleMatrix;
    float uniformScale = 1.0f;
    const int transformType = gameObject->GetTransform().GetWorldMatrixSplitScale(positionRotation, scaleMatrix,
                                                                                  uniformScale);
    if ((transformType & kNonUniformScaleTransformType) == 0 || !m_CachedMesh->HasVertexData())
    {
        ReleaseScaledMesh();
        m_MeshChanged = false;
        return m_CachedMesh;
    }
    // The comparison is with the scale the copy was built for, not the last one seen, so a slow
    // drift adds up and triggers a rebuild once it passes the tolerance.
    if (copy != nullptr && !m_MeshChanged && ScaleMatricesClose(m_ScaledMesh->scaleMatrix, scaleMatrix))
        return copy;
    if (m_ScaledMesh == nullptr)
    {
        auto* made = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemGeometry, kCreateObjectDefault));
        if (made == nullptr)
            return m_CachedMesh;
        made->Reset();
        made->OnAfterLoad(kCreatedByCode);
        made->SetHideFlags(kHideAndDontSave);
        m_ScaledMesh = new ScaledMeshRecord();
        m_ScaledMesh->mesh = made;
        m_ScaledMesh->meshID = made->GetInstanceID();
    }
    m_MeshChanged = false;
    m_ScaledMesh->scaleMatrix = scaleMatrix;
    m_ScaledMesh->mesh->CopyWithMatrix(*m_CachedMesh, scaleMatrix);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssignments& channels)
{
    Mesh* mesh = GetRenderMesh();
    if (mesh == nullptr)
        return;
    if (RendererPropertyBlock* block = GetPropertyBlock())
        ApplyRendererPropertyBlock(GetGfxDevice(), *block);
    VBO* vbo = mesh->GetDrawBuffer(channels.GetSourceMask());
    if (vbo == nullptr)
        return;
    DrawMeshRaw(*vbo, *mesh, channels, subsetIndex);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    return m_CachedMesh != nullptr && IsStaticallyBatched() ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshInternalID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetRuntimeMeshID() : 0u;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = GetTransformInfoForWriting().localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB(Vector3f::zero(), Vector3f::zero());
        return;
    }
    // A mesh without sub-meshes uses its own bounds even when statically batched, which also keeps
    // SlotSubMesh from returning null below.
    if (!IsStaticallyBatched() || m_CachedMesh->GetSubMeshCount() == 0)
    {
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    const int materials = GetMaterialCount();
    if (materials <= 1)
    {
        local = SlotSubMesh(*m_CachedMesh, GetSubsetIndex(0))->localAABB;
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // The box starts inverted so that the first sub-mesh replaces it. Sub-meshes spanning 0 to 2
    // and 4 to 6 on x give lo 0 and hi 6, stored as centre 3 and extent 3.
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (int i = 0; i < materials; ++i)
    {
        const AABB& box = SlotSubMesh(*m_CachedMesh, GetSubsetIndex(i))->localAABB;
        const Vector3f boxMin = box.m_Center - box.m_Extent;
        const Vector3f boxMax = box.m_Center + box.m_Extent;
        lo = Vector3f(std::fmin(lo.x, boxMin.x), std::fmin(lo.y, boxMin.y), std::fmin(lo.z, boxMin.z));
        hi = Vector3f(std::fmax(hi.x, boxMax.x), std::fmax(hi.y, boxMax.y), std::fmax(hi.z, boxMax.z));
    }
    local = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void MeshRenderer::SetSubsetIndex(int index, int subset)
{
    Super::SetSubsetIndex(index, subset);
    // GetRenderMesh hands a statically batched renderer its scaled copy if one exists, so the copy
    // must go for draws to use the cached mesh.
    ReleaseScaledMesh();
}

void MeshRenderer::OnTransformChanged(int changeMask)
{
    // Moving or rotating leaves the copy usable, as only the scale part of the transform is baked
    // into its vertices.
    if ((changeMask & kScaleChanged) != 0)
        m_ScaledMeshDirty = true;
    TransformChanged();
}

void MeshRenderer::OnMeshBoundsChanged()
{
    SetTransformDirty();
    BoundsChanged();
}

void MeshRenderer::OnMeshDeleted()
{
    // m_MeshID is kept, so a later refresh can resolve the reference again.
    m_CachedMesh = nullptr;
}

void MeshRenderer::OnMeshChanged()
{
    m_MeshChanged = true;
    m_ScaledMeshDirty = true;
    SetTransformDirty();
    BoundsChanged();
}
