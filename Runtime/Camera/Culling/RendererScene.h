#pragma once

// The renderer scene: the one registry of everything culling can see. Each registered renderer holds a
// handle, the index of its node; the scene keeps three parallel arrays (nodes, world bounds, visibility
// bytes) that culling streams over, the scene-wide intermediate renderers, and the occlusion state built
// from the active scene settings' occlusion data (the query, the gate states of the occlusion portals).
//
// With occlusion data the first S nodes are the data's objects in the data's own order (node i is object
// i); a static slot whose renderer went away stays as a placeholder (renderer null). The other nodes are
// dynamic and removal swaps the last one in. Whenever a node moves the scene writes its new index into
// the renderer. While the scene is locked (script callbacks during culling) additions are refused and
// removals deferred.
//
// Exactly one per process, made by the scene-settings class's initialise callback and destroyed by its
// clean-up. Main thread only; the lock guards re-entry from script callbacks, not threads.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"

namespace occlusion
{
struct Data;
class Query;
} // namespace occlusion

struct CullingOutput;

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null for a placeholder
    uint32_t layer = 0;               // 0..31
    int32_t occlusionIndex = -1;      // during an occlusion rebuild: the index the node must take
    int32_t lodIndex = 0;             // the renderer's LOD group in the LOD group manager
    uint32_t lodMask = 0;             // LOD levels that list the renderer; 0 = in no LOD group
    uint8_t needsWillRenderObject = 0;
    uint8_t boundsDirty = 0;   // queued in the dirty-bounds list
    uint8_t pendingRemoval = 0; // removal deferred while locked; culling skips the node
};

// The terrain module's culling interface names the node array with this alignment.
static_assert(alignof(SceneNode) == alignof(void*));

// Visibility byte bits of a handle.
enum : uint8_t
{
    kVisibleThisFrame = 1,
    kVisibleLastFrame = 2,
    kBecameVisibleSent = 4,
};

// A list of intermediate renderers (Runtime/Camera/IntermediateRenderer.h): their nodes and world bounds,
// parallel arrays that culling streams over. The list owns the renderers: Clear destroys them. Both arrays
// grow by doubling and keep their capacity when emptied. The renderer scene holds the scene-wide list,
// each camera its own.
struct IntermediateRenderers
{
    DynamicArray<SceneNode> nodes;
    DynamicArray<AABB> bounds;

    IntermediateRenderers() = default;
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;
    ~IntermediateRenderers() { Clear(0); }

    // Appends the renderer's node (layer as given, no occlusion index, no LOD) and its world bounds.
    void Add(BaseRenderer* renderer, int layer);
    // Destroys the renderers from startIndex on and cuts both arrays there.
    void Clear(size_t startIndex = 0);
    const SceneNode* GetNodes() const { return nodes.data(); }
    const AABB* GetBounds() const { return bounds.data(); }
    int GetNodeCount() const { return int(nodes.size()); }
};

class RendererScene
{
public:
    RendererScene();
    // Empties the intermediate renderers, clears the occlusion state and frees every array.
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // -1 while locked; otherwise appends a node with the renderer's world bounds and layer and returns
    // its handle (the caller stores it).
    SceneHandle AddRenderer(BaseRenderer& renderer);
    // The removed node's renderer; null with "Invalid SceneHandle" for a handle outside 0..N-1 (nothing
    // changes). Locked: deferred (the node is skipped by culling until ApplyPendingRemovals).
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    // Queues the handle's bounds to be re-read before the next culling (once).
    void MarkBoundsDirty(SceneHandle handle);
    void UpdateDirtyBounds();

    // The renderer-side writers; out-of-range handles are ignored.
    void SetRendererLayer(SceneHandle handle, uint32_t layer);
    void SetNeedsWillRenderObject(SceneHandle handle, bool needs);
    void SetRendererLOD(SceneHandle handle, int32_t lodIndex, uint32_t lodMask);
    // The entry's world bounds, its bounds-queued flag cleared (a queued handle is then skipped).
    void SetRendererBounds(SceneHandle handle, const AABB& bounds);

    void Lock(bool lock) { m_LockCount += lock ? 1 : -1; }
    bool IsLocked() const { return m_LockCount != 0; }

    // Marks the nodes of culling lists 0 and 1 visible and sends became-visible to those that were not
    // visible last frame and were not told yet this frame.
    void NotifyVisible(const CullingOutput& output);
    // Frame start: became-invisible to those visible last frame and not this one; this frame becomes the
    // last. Removals that callbacks ask for are applied when the step ends.
    void NotifyInvisible();

    // Forgets the occlusion state; the next RebuildOcclusionIfNeeded rebuilds from the active scene settings.
    void MarkOcclusionDirty();
    void RebuildOcclusionIfNeeded();
    bool IsOcclusionDirty() const { return m_OcclusionDirty != 0; }
    void ApplyPendingRemovals();
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(); }
    // Without an occlusion query nothing; a gate at or above the gate count logs "Invalid portal index".
    void SetPortalState(int gateIndex, bool open);
    // Whether gate g is open (false without gate states).
    bool GetPortalState(int gateIndex) const;

    // Read access for culling.
    int GetRendererCount() const { return int(m_Nodes.size()); }
    int GetStaticObjectCount() const { return m_StaticCount; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    const SceneNode& GetNode(SceneHandle handle) const { return m_Nodes[size_t(handle)]; }
    const AABB& GetBound(SceneHandle handle) const { return m_Bounds[size_t(handle)]; }
    uint8_t GetVisibilityByte(SceneHandle handle) const { return m_Visibility[size_t(handle)]; }
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    const occlusion::Data* GetOcclusionData() const { return m_OcclusionData; }
    occlusion::Query* GetOcclusionQuery() const { return m_OcclusionQuery; }
    const DynamicArray<int>& GetPendingRemovals() const { return m_PendingRemovals; }

private:
    void RemoveRendererUnlocked(SceneHandle handle);
    void SwapNodes(int a, int b);
    void ClearOcclusion();
    void RebuildOcclusion();

    IntermediateRenderers m_IntermediateRenderers;
    DynamicArray<int> m_PendingRemovals;
    DynamicArray<SceneNode> m_Nodes;
    DynamicArray<AABB> m_Bounds;
    DynamicArray<uint8_t> m_Visibility;
    DynamicArray<int> m_DirtyBounds;
    occlusion::Query* m_OcclusionQuery = nullptr;
    void* m_OcclusionQueryBlock = nullptr;
    uint32_t* m_PortalStates = nullptr;
    int m_PortalStateBytes = 0;
    const occlusion::Data* m_OcclusionData = nullptr;
    int32_t m_LockCount = 0;
    uint8_t m_OcclusionDirty = 0;
    // S: the occlusion data's object count, 0 without data.
    int m_StaticCount = 0;
};

// The one scene; GetRendererScenePtr is null before creation and after destruction.
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
// The scene-settings class's initialise and clean-up callbacks: also install and remove the renderer
// scene's steps in the render pipeline hooks.
void CreateRendererScene();
void DestroyRendererScene();
// The particle systems' wait for their update jobs in the installed pipeline steps (null: none).
void SetRendererSceneParticleSync(void (*sync)());
