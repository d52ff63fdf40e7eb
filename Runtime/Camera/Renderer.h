#pragma once

// Renderer (class 25, abstract): the component every drawable component of a game object derives from.
// It joins the component half (game object, messages, stored form) and the BaseRenderer half that culling
// and the render loops see. It owns the material list, the subset-index list, the sorting layer and order,
// the light-probe and static-batch settings and the per-renderer property block, and keeps its entry in
// the renderer scene registered, positioned and flagged.
//
// Renderers join the scene lazily: a state change queues the renderer on one pending list (front
// insertion) that the render manager's update walks once per frame with UpdatePendingSceneRegistrations.
// The scene handle is -1 exactly when the renderer has no scene entry.
//
// Materials are kept as references (instance IDs, stored type "PPtr<Material>"). Main thread only: the pending list, the identity transform and the scene entries take no locks.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Shaders/Material.h"

class LODGroup;
class Transform;
struct RendererPropertyBlock;

// A material reference as the renderer stores it: by instance ID, of stored type "PPtr<Material>".
using RendererMaterialReference = PPtr<Kavra::Material>;

class Renderer : public Component, public BaseRenderer
{
    DECLARE_OBJECT_CLASS(Renderer, Component)

    // Enabled, visible, no materials, not registered, sorting key 0.
    Renderer(uint8_t rendererType, MemoryLabel label, ObjectCreateMode mode);
    // Leaves the pending list, frees the material and subset arrays and the owned property block. Scene
    // removal is Deactivate's: deactivation precedes destruction.
    ~Renderer() override;

    // Class callbacks: register; initialise (the "OnTransformChanged" and "OnLayersChanged" handlers, the
    // property-block words of the scene's hash, the local-bounds provider); post-initialise (the hidden
    // identity transform); clean-up (forgets both).
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // Component's step; unless bit 0 of the mode is set re-applies SetVisible; queues the renderer when its
    // game object is active in the hierarchy, else takes it off the queue; recomputes the sorting key.
    void OnAfterLoad(int mode) override;
    // Component's check, then SyncSubsetIndices.
    void CheckConsistency() override;
    // One material slot holding the null reference.
    void ApplyDefaultsOnCreate() override;
    // While registered: the "OnWillRenderObject" bit (16) of the mask into the scene entry.
    void OnSupportedMessagesChanged(int mask) override;
    // RemoveFromScene, then off the pending list.
    void Deactivate(int operation) override;

    // Stored form after Component's: "m_Enabled", "m_CastShadows", "m_ReceiveShadows", "m_LightmapIndex",
    // "m_LightmapTilingOffset", "m_Materials", "m_SubsetIndices", "m_StaticBatchRoot", "m_UseLightProbes"
    // (aligned), "m_LightProbeAnchor" (aligned), "m_SortingLayerID", "m_SortingOrder" (aligned). Reading
    // recomputes the sorting-layer value.
    DECLARE_OBJECT_SERIALIZE()

    // BaseRenderer side.
    void UpdateTransformInfo() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // The game object's layer (0 without one).
    int GetLayer() const override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    // Unchecked: callers keep the index below GetMaterialCount.
    PPtr<Kavra::Material> GetMaterial(int index) const override;
    // The subset list's element when the list is non-empty, else the index itself.
    int GetSubsetIndex(int index) const override;
    void SetSceneHandle(SceneHandle handle) override { m_SceneHandle = handle; }
    SceneHandle GetSceneHandle() const override { return m_SceneHandle; }
    Component* GetMessageReceiver() override { return this; }
    // Subclasses compute their local bounds into GetTransformInfoForWriting().localAABB; nothing here.
    virtual void UpdateLocalAABB() {}

    // Scene membership ---------------------------------------------------------------------------------
    bool GetEnabled() const { return m_Enabled; }
    // Stores the flag, then SetVisible with the current visible flag.
    void SetEnabled(bool enabled);
    bool GetVisible() const { return m_Visible; }
    // Stores the flag and reconciles: a registered renderer that should not be in the scene leaves it at
    // once; an unregistered one that should be is queued. Registration happens only in
    // UpdatePendingSceneRegistrations.
    void SetVisible(bool visible);
    // Enabled, visible, and the game object exists and is active in the hierarchy.
    bool ShouldBeInScene() const;
    // When registered: removes the entry, handle -1, and BecameInvisible if it was visible in the scene.
    void RemoveFromScene();
    // Links at the front of the pending list (true) or unlinks (false); nothing when already so.
    void SetPendingSceneUpdate(bool pending);
    bool IsPendingSceneUpdate() const { return m_PendingNode.next != nullptr; }
    // Walks the pending list from the front (the most recently queued first), taking the next link before
    // each step; a renderer that queues itself again during its step waits for the next call.
    static void UpdatePendingSceneRegistrations();
    // Leaves the scene when it should not be there; else registers when unregistered (the scene refuses
    // while locked: the renderer stays out) and refreshes the entry.
    virtual void UpdateSceneRegistration();
    // Sets the bounds-dirty flag and queues the entry's bounds in the scene (once until processed).
    void BoundsChanged();
    // Transform-dirty, then BoundsChanged.
    void TransformChanged();
    // When registered: the layer into the scene entry.
    void LayerChanged();

    // The static-batch root (else the hidden identity transform) for a statically batched renderer, else
    // the game object's transform.
    Transform& GetTransformForRendering() const;
    // The world position of the light-probe anchor when it resolves, else the given position.
    Vector3f GetLightProbePosition(const Vector3f& defaultPosition) const override;

    // Materials and subsets -------------------------------------------------------------------------------
    // New slots hold the null reference (capacity exactly the count); then SyncSubsetIndices, BoundsChanged.
    // [Limit: count >= 0; a negative count logs an error and changes nothing]
    void SetMaterialCount(int count);
    // Unchecked: the caller has made the list long enough.
    void SetMaterialAtIndex(int materialInstanceID, int index);
    // The material of slot index made this renderer's own: the slot's material when it was instantiated for
    // this renderer, else an instance of it (of the default material for an empty slot or an index past the
    // end), stored in the slot; the list grows to index + 1 when shorter. quiet: no edit-mode error.
    // [Limit: index >= 0; a negative index gives null]
    Kavra::Material* GetInstantiatedMaterial(int index, bool quiet);
    int GetMaterialInstanceID(int index) const { return m_Materials[size_t(index)].GetInstanceID(); }
    const DynamicArray<RendererMaterialReference>& GetMaterials() const { return m_Materials; }
    const DynamicArray<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    // A non-empty subset list shorter or longer than the material list takes the material count; new
    // elements i hold i; then BoundsChanged.
    void SyncSubsetIndices();
    // Frees the subset list, then BoundsChanged.
    void ClearSubsetIndices();
    // An empty list is first filled with 0, 1, 2 ... (one per material); then element index = subset when
    // 0 <= index < size; BoundsChanged in every case.
    virtual void SetSubsetIndex(int index, int subset);

    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    bool GetUseLightProbes() const override { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    // Set by the LOD group that lists this renderer; the scene entry's LOD fields are the group's.
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    // Sorting ---------------------------------------------------------------------------------------------
    // When different: stores it, recomputes the layer value and the sorting key.
    void SetSortingLayerID(uint32_t uniqueID);
    uint32_t GetSortingLayerUniqueID() const { return m_SortingLayerID; }
    // When different: stores it and recomputes the sorting key.
    void SetSortingOrder(int16_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    // 0 for layer value 0 (the TagManager is not asked), else the user ID of the layer at that value (0
    // out of range).
    int GetSortingLayerID() const;
    // Empty for layer value 0, else the name of the layer at that value (empty out of range).
    EngineString GetSortingLayerName() const;
    // The layer of that exact name (0 for empty or unknown), its user ID, the unique ID of the layer with
    // that user ID (0 for none), then SetSortingLayerID.
    void SetSortingLayerName(const char* name);

    // Property block ---------------------------------------------------------------------------------------
    // Made on first use (empty, DynamicArray label) and set in the BaseRenderer part too.
    RendererPropertyBlock& GetOrCreatePropertyBlock();
    // Frees the block, clears both pointers, property hash 0.
    void ClearPropertyBlock();

    // The hidden identity transform that statically batched renderers without a root draw with; null
    // outside post-initialise .. clean-up.
    static Transform* GetIdentityTransform();

protected:
    // The sorting key from the order and the layer value.
    void UpdateSortingKey();

private:
    struct PendingNode
    {
        PendingNode* previous = nullptr;
        PendingNode* next = nullptr;
        Renderer* owner = nullptr;
    };
    friend struct PendingListAccess;

    // Refreshes the registered entry: bounds, bounds-queued flag cleared, "OnWillRenderObject" flag,
    // layer, LOD fields.
    void UpdateSceneEntry();
    void UpdateLODGroupInfo();
    void SendBecameVisible();
    void SendBecameInvisible();

    PendingNode m_PendingNode;
    DynamicArray<RendererMaterialReference> m_Materials;
    DynamicArray<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup = nullptr;
    RendererPropertyBlock* m_OwnedPropertyBlock = nullptr;
    bool m_Enabled = true;
    bool m_Visible = true;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerValue = 0;
    SceneHandle m_SceneHandle = kInvalidSceneHandle;
};

// Pipeline (class 17): a component with no fields and no behaviour of its own.
class Pipeline : public Component
{
    DECLARE_OBJECT_CLASS(Pipeline, Component)

    Pipeline(MemoryLabel label, ObjectCreateMode mode);
    ~Pipeline() override;
    DECLARE_OBJECT_SERIALIZE()
};
