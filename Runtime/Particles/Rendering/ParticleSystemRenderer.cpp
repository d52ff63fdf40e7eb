/*
 * Draws one particle system per renderer, or several in one vertex chunk when the batch routine
 * receives consecutive renderers whose particles fit together. Bounds come in through
 * SetLocalAABB, wait in m_LocalAABB and reach the scene when the transform info is updated. Both
 * draw paths sync the particle jobs, count the live particles of the hierarchy and hand that count
 * to RenderParticles, which writes to a given address or to chunks of its own. The mesh references
 * are stored data, while the mesh caches are derived from them and follow only when
 * RebuildMeshCaches runs.
 */
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"

#include <limits>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleGeometry.h"
#include "Runtime/Particles/Rendering/ParticleHierarchy.h"

template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that only remaps references has no use for plain numbers, so of this class's own
    // fields it visits the four mesh references alone.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_VelocityScale, "m_VelocityScale");
        transfer.Transfer(m_LengthScale, "m_LengthScale");
        transfer.Transfer(m_SortingFudge, "m_SortingFudge");
        transfer.Transfer(m_NormalDirection, "m_NormalDirection");
        transfer.Transfer(m_SortMode, "m_SortMode");
    }
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreateMode mode)
    : Super(kRendererParticleSystem, label, mode)
{
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::InitializeClass()
{
    // Registering under this class ID is what makes the unchecked cast of the receiver valid; the
    // message data carries the deleted mesh.
    GameObject::RegisterMessageHandler(
        kClassID, EngineMessages::kDidDeleteMesh,
        [](Object* receiver, int, MessageData& data) {
            static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(
                static_cast<Mesh*>(data.GetObject()));
        },
        ClassID::Mesh);
    RegisterRendererBatchRoutine(kBatchRendererParticleSystem, &ParticleSystemRenderer::RenderBatch);
}

void ParticleSystemRenderer::CleanupClass()
{
    // A different routine installed in the meantime stays in place, since only this class's own
    // one is taken out.
    if (GetRendererBatchRoutine(kBatchRendererParticleSystem) == &ParticleSystemRenderer::RenderBatch)
        RegisterRendererBatchRoutine(kBatchRendererParticleSystem, nullptr);
}

void ParticleSystemRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Loading fills the references but not the caches, which are not part of the stored form.
    RebuildMeshCaches();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxParticleSize = ClampStored(m_MaxParticleSize, 0.0f, std::numeric_limits<float>::infinity());
    m_NormalDirection = ClampStored(m_NormalDirection, 0.0f, 1.0f);
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_RenderMode = kBillboard;
    m_SortMode = kSortNone;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    for (int slot = 0; slot < kMaxMeshes; ++slot)
    {
        // Cache and listener are kept apart from the reference, so both have to be dropped along
        // with it.
        ClearMeshSlot(slot);
        m_Mesh[slot] = PPtr<Mesh>();
    }
    m_LocalAABB = AABB();
}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

// Scene
// ---------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    if (GetParticleSystem() != nullptr)
    {
        if (!GetVisible())
            SetVisible(true);
        // The box may have been replaced by SetLocalAABB, so the bounds are marked as changed
        // before the base class does its registration.
        BoundsChanged();
    }
    else
        SetPendingSceneUpdate(false);
    Super::UpdateSceneRegistration();
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    TransformInfo& info = GetTransformInfoForWriting();
    Transform& transform = GetTransformForRendering();
    // The matrix is refreshed only after the transform changed and the local box only while the
    // bounds are dirty. The world box depends on both, so it is computed on each call.
    if (IsTransformDirty())
    {
        info.invScale = 1.0f;
        info.transformType = transform.GetLocalToWorldMatrixAndType(info.worldMatrix);
    }
    if (IsBoundsDirty())
        UpdateLocalAABB();
    GetWorldAABB(info.worldAABB);
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    GetTransformInfoForWriting().localAABB = m_LocalAABB;
}

void ParticleSystemRenderer::GetWorldAABB(AABB& out)
{
    const Transform& transform = GetTransformForRendering();
    TransformAABBByMatrix(m_LocalAABB, transform.GetLocalToWorldMatrixNoScale(), out);
}

void ParticleSystemRenderer::SetLocalAABB(const AABB& box)
{
    m_LocalAABB = box;
    SetPendingSceneUpdate(true);
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->OnRendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->OnRendererBecameInvisible();
}

// Mesh caches
// -----------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::ClearMeshSlot(int slot)
{
    // Pointer, listener and indices are cleared as one unit. m_Mesh keeps its reference, so a
    // later rebuild can fill the cache again.
    m_CachedMesh[slot] = nullptr;
    m_MeshListeners[slot].RemoveFromList();
    m_CachedMeshIndices[slot].clear();
}

// Here j is the reference being read and k the next free cache slot. Since k never exceeds j,
// clearing slot j cannot wipe a slot that is already filled. With references {null, A, B, null}, A
// lands in slot 0 and B in slot 1, while slots 2 and 3 stay empty.
void ParticleSystemRenderer::RebuildMeshCaches()
{
    int k = 0;
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        ClearMeshSlot(j);
        Mesh* mesh = m_Mesh[j];
        if (mesh == nullptr)
            continue;
        if (mesh->GetSubMeshCount() != 1)
        {
            m_CachedMeshIndices[j].clear();
            continue;
        }
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshIndexData(0);
        DynamicArray<uint16_t>& cache = m_CachedMeshIndices[k];
        cache.clear();
        if (indices != nullptr && subMesh.topology == kPrimitiveTriangles)
            cache.assign(indices, indices + subMesh.indexCount);
        else if (indices != nullptr && subMesh.topology == kPrimitiveTriangleStrip)
        {
            // The triangles are counted first because the conversion writes straight into the
            // buffer, three indices per triangle: a count of 4 needs 12 entries.
            cache.resize(size_t(CountTrianglesInStrip(indices, subMesh.indexCount)) * 3);
            ConvertStripToTriangles(indices, subMesh.indexCount, cache.data());
        }
        m_CachedMesh[k] = mesh;
        // A mesh referenced twice takes two cache slots but gets one listener. That is enough,
        // because OnMeshDeleted compares all slots with the deleted mesh.
        bool listed = false;
        for (int earlier = 0; earlier < k; ++earlier)
            listed = listed || m_CachedMesh[earlier] == mesh;
        if (!listed)
            mesh->GetObjectUsers().push_back(m_MeshListeners[k]);
        ++k;
    }
}

void ParticleSystemRenderer::OnMeshDeleted(const Mesh* mesh)
{
    // The null test keeps empty slots out of the comparison. Remaining meshes are not moved up, so
    // a gap can stay between them until the next rebuild, and readers of the slots have to expect
    // null.
    for (int slot = 0; slot < kMaxMeshes; ++slot)
        if (m_CachedMesh[slot] != nullptr && m_CachedMesh[slot] == mesh)
            ClearMeshSlot(slot);
}

// Drawing
// ----------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::CountParticles(size_t& count, ParticleSystem& system, bool isTop)
{
    // The top system is counted even though it has a renderer, because that renderer is the one
    // drawing. With 100 particles on top, 20 in a plain child and 50 in a child with its own
    // renderer, the count is 120.
    if (!isTop && system.GetRenderer() != nullptr)
        return;
    count += system.GetParticleCount();
    ForEachChildParticleSystem(system, [&](ParticleSystem& child) { CountParticles(count, child, false); });
}

void ParticleSystemRenderer::Render(int, const VertexChannelBindings& channels)
{
    // The jobs must be finished before counting, or the count and the particles written afterwards
    // could disagree.
    ParticleSystem::SyncJobs();
    ParticleSystem* system = GetParticleSystem();
    RenderManager* manager = GetRenderManagerPtr();
    if (system == nullptr || manager == nullptr || manager->GetCurrentCamera() == nullptr)
        return;
    size_t n = 0;
    CountParticles(n, *system, true);
    if (n > 0)
        RenderParticles(*system, channels, nullptr, n);
}

namespace
{
struct BatchNode
{
    // Plain pointers that serve for a single RenderBatch call; count already includes the child
    // systems drawn by this renderer.
    ParticleSystemRenderer* renderer;
    ParticleSystem* system;
    size_t count;
};

// One run of consecutive renderers: in one chunk of quads while they fit, else each on its own.
void DrawRun(const BatchNode* nodes, size_t m, size_t total, const VertexChannelBindings& channels)
{
    if (m == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Only the first renderer's property block is applied, and it holds for the whole run.
    if (RendererPropertyBlock* block = nodes[0].renderer->GetPropertyBlock())
        ApplyRendererPropertyBlock(device, *block);
    // Kept because the shared draw below replaces the view matrix by identity; it is put back
    // after the draw. The earlier returns happen before that change and have nothing to restore.
    const Matrix4x4f view = device.GetViewMatrix();
    // RenderBatch lets a run grow only while it fits, so a total above the limit comes from one
    // renderer that is too large by itself.
    if (total > ParticleSystemRenderer::kMaxParticlesPerChunk)
    {
        for (size_t i = 0; i < m; ++i)
            if (nodes[i].count > 0)
                nodes[i].renderer->RenderParticles(*nodes[i].system, channels, nullptr, nodes[i].count);
        return;
    }
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t vertices = uint32_t(total * 4);
    void* vertexData = nullptr;
    void* indexData = nullptr;
    // Without a chunk there is nowhere to write, so the particles of this run are skipped for this
    // draw.
    if (!vbo.GetChunk(kParticleQuadChannels, vertices, 0, kPrimitiveQuads, &vertexData, &indexData) ||
        vertexData == nullptr)
        return;
    uint8_t* out = static_cast<uint8_t*>(vertexData);
    size_t offset = 0;
    for (size_t i = 0; i < m; ++i)
    {
        if (nodes[i].count == 0)
            continue;
        // Offset counts particles, and each takes four vertices. With counts of 100 and 50, the
        // second renderer starts writing at vertex 400.
        nodes[i].renderer->RenderParticles(*nodes[i].system, channels,
                                           out + offset * 4 * sizeof(ParticleQuadVertex), nodes[i].count);
        offset += nodes[i].count;
    }
    vbo.ReleaseChunk(vertices, 0);
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
    vbo.DrawChunk(channels.GetSourceMask());
    // Statistics are added only when at least two renderers were merged. Counts of 100 and 50
    // report 300 triangles and 600 vertices for 2 renderers.
    if (m >= 2)
        device.AddBatchingStats(int(total * 2), int(total * 4), int(m));
    device.SetViewMatrix(view);
}
} // namespace

void ParticleSystemRenderer::RenderBatch(const BatchInstance* instances, size_t count,
                                         const VertexChannelBindings& channels)
{
    ParticleSystem::SyncJobs();
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || manager->GetCurrentCamera() == nullptr)
        return;
    DynamicArray<BatchNode> nodes(kMemTempAlloc);
    nodes.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Instances that are not particle renderers, or that have no particle system, are left out
        // of the runs.
        auto* renderer = dynamic_cast<ParticleSystemRenderer*>(instances[i].renderer);
        ParticleSystem* system = renderer != nullptr ? renderer->GetParticleSystem() : nullptr;
        if (system == nullptr)
            continue;
        size_t c = 0;
        CountParticles(c, *system, true);
        nodes.push_back(BatchNode{renderer, system, c});
    }
    size_t start = 0, total = 0;
    // Runs are built greedily and in the given order. Counts of 3000, 2000, 1000 and 6000 give one
    // run of 5000, since 1000 more would pass 5333, then a run of 1000, then 6000 alone.
    for (size_t i = 0; i < nodes.size();)
    {
        const size_t c = nodes[i].count;
        if (total + c <= kMaxParticlesPerChunk)
        {
            total += c;
            ++i;
            continue;
        }
        if (i > start)
        {
            DrawRun(nodes.data() + start, i - start, total, channels);
            start = i;
            total = 0;
            continue; // the same node starts the next run
        }
        DrawRun(nodes.data() + i, 1, c, channels);
        start = ++i;
        total = 0;
    }
    // Draws what is left after the loop. If the last renderer was drawn alone, this run is empty
    // and DrawRun returns at once.
    DrawRun(nodes.data() + start, nodes.size() - start, total, channels);
}
