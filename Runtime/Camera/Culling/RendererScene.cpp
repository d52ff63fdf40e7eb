/*
 * Holds the scene's renderers in three arrays that share one index (nodes, bounds, visibility
 * bytes) and supplies the render pipeline with hooks that act on the one global scene. The first
 * m_StaticCount entries line up with the occlusion data's objects, and everything after them is
 * dynamic. A handle is simply an index, so whenever a node moves, its renderer is told the new
 * one. While the scene is locked no node is added or removed: additions are refused and removals
 * are queued for ApplyPendingRemovals. Marking occlusion dirty drops the static part at once, and
 * a later pipeline step rebuilds it.
 */
#include "Runtime/Camera/Culling/RendererScene.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderPipelineHooks.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
RendererScene* s_RendererScene = nullptr;

void RebuildOcclusionStep()
{
    // The hook table is a static that exists without a scene, so each step that works on the scene
    // checks for one first.
    if (s_RendererScene != nullptr)
        s_RendererScene->RebuildOcclusionIfNeeded();
}

void ApplyPendingRemovalsStep()
{
    if (s_RendererScene != nullptr)
        s_RendererScene->ApplyPendingRemovals();
}

void BeginFrameStep()
{
    if (s_RendererScene != nullptr)
        s_RendererScene->NotifyInvisible();
}

void EndFrameStep()
{
    if (s_RendererScene != nullptr)
        s_RendererScene->ClearIntermediateRenderers();
}

void RenderCameraStep(Camera& camera, CullResults& results, int renderFlags)
{
    camera.RenderFrame(results, renderFlags);
}

void RenderStereoStep(Camera& camera, int renderFlags)
{
    camera.RenderStereoFrame(renderFlags);
}

// The pipeline steps this library provides, and the particle systems' wait that a later library fills.
RenderPipelineHooks s_SceneHooks = [] {
    RenderPipelineHooks hooks{};
    hooks.cullCamera = &CullCameraForRender;
    hooks.renderCamera = &RenderCameraStep;
    hooks.renderCameraStereo = &RenderStereoStep;
    hooks.rebuildOcclusionIfNeeded = &RebuildOcclusionStep;
    hooks.applyPendingRemovals = &ApplyPendingRemovalsStep;
    hooks.rendererSceneBeginFrame = &BeginFrameStep;
    hooks.rendererSceneEndFrame = &EndFrameStep;
    hooks.refreshChangedRenderers = &Renderer::UpdatePendingSceneRegistrations;
    return hooks;
}();

// The renderer interface of a live object of a renderer class, or null.
BaseRenderer* ResolveRenderer(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::LookupInstanceID(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID::Renderer))
        return nullptr;
    // The cast finds the BaseRenderer part wherever it sits in the object, and gives null if there
    // is none.
    return dynamic_cast<BaseRenderer*>(object);
}

OcclusionPortal* ResolvePortal(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::LookupInstanceID(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID::OcclusionPortal))
        return nullptr;
    return static_cast<OcclusionPortal*>(object);
}
} // namespace

RendererScene::RendererScene() = default;

// Frees the occlusion query, its block and the gate states. The renderers are not deleted, because
// the nodes only point at them.
RendererScene::~RendererScene()
{
    m_IntermediateRenderers.Clear();
    ClearOcclusion();
}

// Appends a dynamic node and reads its bounds at once, so it does not start out dirty. The caller
// gets the handle back; the renderer is not told it here. While the scene is locked nothing is
// added and the invalid handle is returned.
SceneHandle RendererScene::AddRenderer(BaseRenderer& renderer)
{
    if (m_LockCount != 0)
        return kInvalidSceneHandle;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    SceneNode node;
    node.renderer = &renderer;
    node.layer = uint32_t(renderer.GetLayer());
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return SceneHandle(m_Nodes.size() - 1);
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_Nodes[size_t(handle)].renderer;
    if (m_LockCount != 0)
    {
        // Once per handle: a second removal of the same node must not remove another node later.
        if (m_Nodes[size_t(handle)].pendingRemoval == 0)
            m_PendingRemovals.push_back(handle);
        // The node keeps its renderer pointer until the removal is applied, so walks must test
        // this flag before they use the pointer.
        m_Nodes[size_t(handle)].pendingRemoval = 1;
        return renderer;
    }
    RemoveRendererUnlocked(handle);
    return renderer;
}

void RendererScene::RemoveRendererUnlocked(SceneHandle handle)
{
    const size_t index = size_t(handle);
    // A static node's index is also its occlusion object's index, so it cannot be filled by
    // another node. It is emptied in place and stays as a placeholder without a renderer.
    if (handle < m_StaticCount)
    {
        m_Visibility[index] = 0;
        m_Nodes[index].renderer = nullptr;
        m_Nodes[index].boundsDirty = 0;
        m_Nodes[index].pendingRemoval = 0;
        return;
    }
    const size_t last = m_Nodes.size() - 1;
    if (index != last)
    {
        // The last node takes the slot whether or not it has a renderer: a node that keeps its removed
        // renderer would leave a dangling pointer in the scene.
        m_Nodes[index] = m_Nodes[last];
        m_Bounds[index] = m_Bounds[last];
        m_Visibility[index] = m_Visibility[last] != 0 ? 1 : 0;
        // The moved node's queue entry still names its old slot, so it is queued again under the
        // new handle. UpdateDirtyBounds skips the old entry when it is out of range or names a
        // node that is not dirty.
        if (m_Nodes[index].boundsDirty != 0)
            m_DirtyBounds.push_back(handle);
        if (BaseRenderer* moved = m_Nodes[index].renderer)
            moved->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

// Queues the node for UpdateDirtyBounds. The flag keeps a node that changes many times between
// updates down to one entry for its slot.
void RendererScene::MarkBoundsDirty(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
        return;
    SceneNode& node = m_Nodes[size_t(handle)];
    if (node.boundsDirty != 0)
        return;
    m_DirtyBounds.push_back(handle);
    node.boundsDirty = 1;
}

void RendererScene::UpdateDirtyBounds()
{
    for (int handle : m_DirtyBounds)
    {
        // Nodes may have been removed since they were queued, so a handle can lie past the end by
        // now.
        if (handle < 0 || size_t(handle) >= m_Nodes.size())
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        if (node.boundsDirty == 0)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_Bounds[size_t(handle)]);
        node.boundsDirty = 0;
    }
    m_DirtyBounds.clear();
}

void RendererScene::SetRendererLayer(SceneHandle handle, uint32_t layer)
{
    if (handle >= 0 && size_t(handle) < m_Nodes.size())
        m_Nodes[size_t(handle)].layer = layer;
}

void RendererScene::SetNeedsWillRenderObject(SceneHandle handle, bool needs)
{
    if (handle >= 0 && size_t(handle) < m_Nodes.size())
        m_Nodes[size_t(handle)].needsWillRenderObject = needs ? 1 : 0;
}

void RendererScene::SetRendererBounds(SceneHandle handle, const AABB& bounds)
{
    if (handle >= 0 && size_t(handle) < m_Nodes.size())
    {
        m_Bounds[size_t(handle)] = bounds;
        // The given bounds replace a refresh that is still queued: with the flag cleared,
        // UpdateDirtyBounds skips the entry and does not overwrite them.
        m_Nodes[size_t(handle)].boundsDirty = 0;
    }
}

void RendererScene::SetRendererLOD(SceneHandle handle, int32_t lodIndex, uint32_t lodMask)
{
    if (handle >= 0 && size_t(handle) < m_Nodes.size())
    {
        m_Nodes[size_t(handle)].lodIndex = lodIndex;
        m_Nodes[size_t(handle)].lodMask = lodMask;
    }
}

// Marks the nodes in one culling's output, then calls RendererBecameVisible for those newly seen.
// It may run several times in a frame, once for each culling, and the sent bit keeps the callback
// to one per renderer.
void RendererScene::NotifyVisible(const CullingOutput& output)
{
    const int count = int(m_Nodes.size());
    const VisibleIndexList& statics = output.visible[kStaticRenderers];
    for (int k = 0; k < statics.size; ++k)
    {
        const int i = statics.indices[k];
        if (i >= 0 && i < count)
            m_Visibility[size_t(i)] |= kVisibleThisFrame;
    }
    const VisibleIndexList& dynamics = output.visible[kDynamicRenderers];
    for (int k = 0; k < dynamics.size; ++k)
    {
        // Dynamic indices count from the end of the static part: with 100 static nodes, dynamic
        // index 3 is node 103.
        const int i = m_StaticCount + dynamics.indices[k];
        if (i >= m_StaticCount && i < count)
            m_Visibility[size_t(i)] |= kVisibleThisFrame;
    }

    // Locked: a callback cannot add nodes, and removals it asks for leave the nodes in place.
    Lock(true);
    for (int i = 0; i < count; ++i)
    {
        // Equality, not a bit test: a node also seen last frame, or already notified this frame,
        // carries a further bit and is passed over.
        if (m_Visibility[size_t(i)] != kVisibleThisFrame)
            continue;
        SceneNode& node = m_Nodes[size_t(i)];
        // A renderer removed by an earlier callback may be gone already.
        if (node.renderer == nullptr || node.pendingRemoval != 0)
            continue;
        node.renderer->RendererBecameVisible();
        m_Visibility[size_t(i)] |= kBecameVisibleSent;
    }
    Lock(false);
}

// Ends one frame's visibility and starts the next. A renderer seen in frame 1 only has its
// this-frame bit moved to last-frame at the next call. Frame 2 adds nothing, so the call after
// that finds the last-frame bit alone, sends RendererBecameInvisible and leaves the byte at 0. Had
// frame 2 seen it, both bits would be set and neither callback would be sent.
void RendererScene::NotifyInvisible()
{
    // Locked for the same reason: a renderer a script destroys in its became-invisible callback is removed
    // when the walk ends, never under it.
    Lock(true);
    const size_t count = m_Nodes.size();
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t byte = m_Visibility[i];
        if (byte == kVisibleLastFrame && m_Nodes[i].renderer != nullptr && m_Nodes[i].pendingRemoval == 0)
            m_Nodes[i].renderer->RendererBecameInvisible();
        m_Visibility[i] = uint8_t((byte & kVisibleThisFrame) << 1);
    }
    Lock(false);
    if (m_LockCount == 0)
        ApplyPendingRemovals();
}

void RendererScene::ApplyPendingRemovals()
{
    // Called from inside a locked walk, the nodes must stay where they are: the walk's owner applies them.
    if (m_PendingRemovals.empty() || m_LockCount != 0)
        return;
    // Removal goes from the highest handle down, because removing a dynamic node moves the last
    // node into its slot. With six dynamic nodes and 3 and 5 pending, 5 is popped first and node 4
    // then fills slot 3. In rising order, node 5 would move to slot 3 and its own handle would be
    // out of range, so it would survive.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (size_t k = m_PendingRemovals.size(); k-- > 0;)
    {
        const int handle = m_PendingRemovals[k];
        if (k + 1 < m_PendingRemovals.size() && m_PendingRemovals[k + 1] == handle)
            continue;
        if (handle < 0 || size_t(handle) >= m_Nodes.size())
            continue;
        m_Nodes[size_t(handle)].pendingRemoval = 0;
        RemoveRendererUnlocked(handle);
    }
    m_PendingRemovals.clear();
    m_PendingRemovals.shrink_to_fit();
}

// Exchanges two whole entries and tells both renderers their new handles. Dirty entries are not
// queued again, so the bounds queue must be empty beforehand.
void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
    if (BaseRenderer* renderer = m_Nodes[size_t(a)].renderer)
        renderer->SetSceneHandle(a);
    if (BaseRenderer* renderer = m_Nodes[size_t(b)].renderer)
        renderer->SetSceneHandle(b);
}

void RendererScene::ClearOcclusion()
{
    m_OcclusionData = nullptr;
    // The query lives inside the block and has the gate states attached, so it is destroyed before
    // either is freed. The occlusion data belongs to the scene settings and is only forgotten
    // here.
    if (m_OcclusionQuery != nullptr)
        occlusion::DestroyQuery(m_OcclusionQuery);
    m_OcclusionQuery = nullptr;
    ::operator delete(m_OcclusionQueryBlock);
    m_OcclusionQueryBlock = nullptr;
    delete[] m_PortalStates;
    m_PortalStates = nullptr;
    m_PortalStateBytes = 0;

    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // Must be zero before the loop below: RemoveRendererUnlocked only empties a static node in
    // place, so the loop would never get past a placeholder.
    m_StaticCount = 0;
    // Placeholders leave with the static part. Inside a locked callback the nodes must not move under the
    // culling that runs: the placeholders then stay (culling skips them) until the rebuild clears again.
    if (m_LockCount != 0)
        return;
    // The index stays put after a removal, since the slot now holds the former last node, which
    // may be a placeholder too.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer == nullptr)
            RemoveRendererUnlocked(SceneHandle(i));
        else
            ++i;
    }
}

void RendererScene::MarkOcclusionDirty()
{
    ClearOcclusion();
    m_OcclusionDirty = 1;
}

void RendererScene::RebuildOcclusionIfNeeded()
{
    if (m_OcclusionDirty == 0)
        return;
    // Cleared even when there turns out to be no occlusion data, so the rebuild is not tried again
    // until the next MarkOcclusionDirty.
    m_OcclusionDirty = 0;
    RebuildOcclusion();
}

void RendererScene::RebuildOcclusion()
{
    // Must come first: the queue holds handles, and the clearing and swapping below move nodes.
    UpdateDirtyBounds();
    ClearOcclusion();

    const SceneSettings* settings = GetSceneSettingsPtr();
    const occlusion::Data* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    if (data == nullptr)
        return;

    const SceneSettings::RendererList& objects = settings->GetPVSObjectsArray();
    const int objectCount = occlusion::GetObjectCount(data);
    for (int i = 0; i < objectCount; ++i)
    {
        const int user = occlusion::GetObjectUserIndex(data, i);
        SceneHandle handle = kInvalidSceneHandle;
        if (user >= 0 && size_t(user) < objects.size())
        {
            if (BaseRenderer* renderer = ResolveRenderer(objects[size_t(user)].GetInstanceID()))
            {
                // The renderer's handle counts only if the node there points back at this
                // renderer.
                const SceneHandle candidate = renderer->GetSceneHandle();
                // A node already claimed (the list names the renderer twice, or two objects share a user
                // index) is not claimed again: the later object gets a placeholder.
                if (candidate >= 0 && size_t(candidate) < m_Nodes.size() &&
                    m_Nodes[size_t(candidate)].renderer == renderer &&
                    m_Nodes[size_t(candidate)].occlusionIndex == -1)
                    handle = candidate;
            }
        }
        if (handle == kInvalidSceneHandle)
        {
            // Each occlusion object needs a node of its own, or the static indices would not match
            // the object indices. An object without a usable renderer gets an empty one.
            m_Nodes.push_back(SceneNode());
            m_Bounds.push_back(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
            m_Visibility.push_back(0);
            handle = SceneHandle(m_Nodes.size() - 1);
        }
        m_Nodes[size_t(handle)].occlusionIndex = i;
    }

    // Every object now owns exactly one node: cycle each node to its object's index.
    const int count = int(m_Nodes.size());
    for (int i = 0; i < count; ++i)
    {
        for (;;)
        {
            // Each swap puts one node in its final place, so the loop ends. With three objects and
            // occlusion indices 2, -1, 0, 1, slot 0 swaps with slot 2, giving 0, -1, 2, 1. Slot 3
            // then swaps with slot 1, giving 0, 1, 2, -1: the objects in order, then the dynamic
            // node.
            const int target = m_Nodes[size_t(i)].occlusionIndex;
            if (target == -1 || target == i || target >= count)
                break;
            SwapNodes(i, target);
        }
    }
    m_StaticCount = objectCount;
    m_OcclusionData = data;

    const size_t blockSize = occlusion::GetQueryBlockSize();
    m_OcclusionQueryBlock = ::operator new(blockSize, std::nothrow);
    m_OcclusionQuery = occlusion::CreateQuery(m_OcclusionQueryBlock, blockSize, data);

    const SceneSettings::PortalList& portals = settings->GetPVSPortalsArray();
    const int gateCount = occlusion::GetGateCount(data);
    if (m_OcclusionQuery == nullptr || gateCount <= 0 || portals.empty())
        return;
    m_PortalStateBytes = occlusion::GetGateStateBytes(data);
    // Zeroed, so a gate reads as closed until a live portal sets its state below.
    m_PortalStates = new uint32_t[size_t(m_PortalStateBytes) / 4]();
    m_OcclusionQuery->AttachGateStates(m_PortalStates, size_t(m_PortalStateBytes));
    for (int g = 0; g < gateCount; ++g)
    {
        // Gate user indices continue after the renderer list: with 10 renderers, user index 12 is
        // portal entry 2. The signed type lets an index below the list size come out negative and
        // be skipped.
        const long long entry = (long long)occlusion::GetGateUserIndex(data, g) - (long long)objects.size();
        if (entry < 0 || entry >= (long long)portals.size())
            continue;
        if (OcclusionPortal* portal = ResolvePortal(portals[size_t(entry)].GetInstanceID()))
        {
            portal->SetPortalIndex(g);
            SetPortalState(g, portal->IsOpen());
        }
    }
}

void RendererScene::SetPortalState(int gateIndex, bool open)
{
    if (m_OcclusionQuery == nullptr)
        return;
    if (gateIndex < 0 || gateIndex >= occlusion::GetGateCount(m_OcclusionData))
    {
        ErrorString("Invalid portal index");
        return;
    }
    if (m_PortalStates == nullptr)
        return;
    // One bit per gate, 32 to a word: gate 37 is bit 5 of word 1.
    const uint32_t bit = 1u << (uint32_t(gateIndex) & 31u);
    uint32_t& word = m_PortalStates[gateIndex >> 5];
    word = open ? (word | bit) : (word & ~bit);
}

bool RendererScene::GetPortalState(int gateIndex) const
{
    // Unlike SetPortalState, a bad index is answered with false and no error, the same answer as
    // for a closed gate.
    if (m_PortalStates == nullptr || gateIndex < 0 || gateIndex >= m_PortalStateBytes * 8)
        return false;
    return ((m_PortalStates[gateIndex >> 5] >> (uint32_t(gateIndex) & 31u)) & 1u) != 0;
}

RendererScene& GetRendererScene()
{
    // Valid only between CreateRendererScene and DestroyRendererScene; code that may run outside
    // that span uses GetRendererScenePtr and tests for null.
    return *s_RendererScene;
}

RendererScene* GetRendererScenePtr()
{
    return s_RendererScene;
}

// A repeated call keeps the existing scene and installs the hooks again.
void CreateRendererScene()
{
    if (s_RendererScene == nullptr)
        s_RendererScene = new RendererScene();
    SetRenderPipelineHooks(&s_SceneHooks);
}

void SetRendererSceneParticleSync(void (*sync)())
{
    // Writes into the static table, so the function stays set when the scene is destroyed and
    // created again.
    s_SceneHooks.syncParticleJobs = sync;
}

void DestroyRendererScene()
{
    // Uninstalls the hooks only if this table is still the installed one, so a table set by other
    // code is left alone.
    if (&GetRenderPipelineHooks() == &s_SceneHooks)
        SetRenderPipelineHooks(nullptr);
    delete s_RendererScene;
    s_RendererScene = nullptr;
}
