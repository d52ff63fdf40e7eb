/*
 * Connects a renderer component to the renderer scene: it keeps materials, subsets and sorting
 * values, computes the matrix and bounds used for drawing, and adds, refreshes or removes the
 * scene entry. Loading or becoming visible puts the renderer on one shared pending list, and
 * UpdatePendingSceneRegistrations drains that list, giving each renderer that belongs in the scene
 * a handle and current bounds, layer and LOD data. Leaving does not wait: hiding or deactivating
 * drops the entry at once. While a handle is held, bounds and layer changes go straight to the
 * scene, so m_SceneHandle is tested before it is used.
 */
#include "Runtime/Camera/Renderer.h"

#include <algorithm>
#include <new>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

// The pending-scene-update list: a self-linked head; a node is linked exactly when its renderer waits.
struct PendingListAccess
{
    static Renderer::PendingNode s_Head;

    static bool IsEmpty(const Renderer::PendingNode& head) { return head.next == &head; }
    static void Unlink(Renderer::PendingNode& node)
    {
        // A null next marks a node that is in no list, so a second Unlink does nothing; the
        // destructor relies on this for renderers that are not waiting.
        if (node.next == nullptr)
            return;
        node.previous->next = node.next;
        node.next->previous = node.previous;
        node.previous = node.next = nullptr;
    }
    // Inserts at the front, so renderers queued as A, B, C are updated as C, B, A. The node must
    // not be linked already, or its old neighbours would keep pointing at it.
    static void LinkAfter(Renderer::PendingNode& head, Renderer::PendingNode& node)
    {
        node.previous = &head;
        node.next = head.next;
        head.next->previous = &node;
        head.next = &node;
    }
    // Moves every node of `from` to the empty list `to`, keeping the order.
    static void Splice(Renderer::PendingNode& from, Renderer::PendingNode& to)
    {
        if (IsEmpty(from))
            return;
        // The first and last node still point at the old head and have to be redirected to the new
        // one; copying the head alone would leave the ring closed through `from`.
        to.next = from.next;
        to.previous = from.previous;
        to.next->previous = &to;
        to.previous->next = &to;
        from.next = from.previous = &from;
    }
};

// Linked to itself from the start, so the list counts as empty before the first renderer exists.
// Its owner is null and is not used, because a walk stops at the head.
Renderer::PendingNode PendingListAccess::s_Head{&PendingListAccess::s_Head, &PendingListAccess::s_Head, nullptr};

namespace
{
// The "OnWillRenderObject" bit of a game object's supported-messages mask.
constexpr int kSupportsWillRenderObject = 16;
constexpr int kHideAndDontSave = 13;

// Held as a reference that resolves on use, so GetIdentityTransform gives null once the object is
// gone.
PPtr<Transform> s_IdentityTransform;

// The words the renderer scene hashes for batching: the block's values end to end.
bool PropertyBlockWords(const RendererPropertyBlock& block, const uint32_t*& words, size_t& count)
{
    static_assert(sizeof(float) == sizeof(uint32_t));
    const DynamicArray<float>& values = block.GetValues();
    if (values.empty())
        return false;
    // Points into the block's own array without a copy, so the words hold only until the block's
    // values change or the block is deleted.
    words = reinterpret_cast<const uint32_t*>(values.data());
    count = values.size();
    return true;
}

const RendererPropertyBlockHooks kPropertyBlockHooks{&PropertyBlockWords};

// The first renderer component's bounds in its game object's space, when it is active and visible; else
// the local bounds of the mesh filter's mesh.
bool RendererLocalBounds(GameObject& gameObject, AABB& out)
{
    Component* component = gameObject.FindComponentDerivedFrom(ClassID::Renderer);
    auto* renderer = dynamic_cast<Renderer*>(component);
    if (renderer == nullptr || !gameObject.IsActiveInHierarchy() || !renderer->GetVisible())
    {
        auto* filter = dynamic_cast<MeshFilter*>(gameObject.FindComponentDerivedFrom(ClassID::MeshFilter));
        Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
        if (mesh == nullptr)
            return false;
        out = mesh->GetLocalAABB();
        return true;
    }
    const TransformInfo& info = renderer->GetTransformInfo();
    Matrix4x4f toLocal;
    // The local box belongs to info.worldMatrix, which may be a batch root's matrix or one with
    // its scale split off, so it goes through world space. With an identity root and the object at
    // x = 10, a box centred at x = 10 comes out centred at 0.
    MultiplyMatrices4x4(gameObject.GetTransform().GetWorldToLocalMatrix(), info.worldMatrix, toLocal);
    TransformAABBByMatrix(info.localAABB, toLocal, out);
    return true;
}

// The cast relies on InitializeClass registering this handler for the renderer class; the same
// holds for the layer handler below.
void OnTransformChangedHandler(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->TransformChanged();
}

void OnLayersChangedHandler(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->LayerChanged();
}
} // namespace

Renderer::Renderer(uint8_t rendererType, MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode), BaseRenderer(rendererType), m_Materials(label), m_SubsetIndices(label)
{
    // Lets the walk over the pending list get from a node back to its renderer.
    m_PendingNode.owner = this;
}

Renderer::~Renderer()
{
    // A renderer can be destroyed while it waits for its scene update; left linked, the next walk
    // would follow a node in freed memory.
    PendingListAccess::Unlink(m_PendingNode);
    m_Materials.clear_dealloc();
    m_SubsetIndices.clear_dealloc();
    ClearPropertyBlock();
    // The LOD group keeps a list of its renderers and has to drop this one before the memory goes.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
}

void Renderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &OnTransformChangedHandler,
                                       kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kLayersChanged, &OnLayersChangedHandler, 0);
    SetRendererPropertyBlockHooks(&kPropertyBlockHooks);
    SetLocalRendererBoundsProvider(&RendererLocalBounds);
    RegisterRendererAnimationBindings();
}

void Renderer::PostInitializeClass()
{
    // A hidden object whose transform stands for "no transform". If its creation fails, the
    // reference stays null and batched renderers without a root fall back to their own transform.
    GameObject* gameObject = CreateGameObjectWithHideFlags("", true, kHideAndDontSave, "Transform", nullptr);
    s_IdentityTransform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

void Renderer::CleanupClass()
{
    s_IdentityTransform = PPtr<Transform>();
    // Removed only while it is still this table, so that hooks installed by other code in the
    // meantime stay in place. The bounds provider below follows the same rule.
    if (GetRendererPropertyBlockHooks() == &kPropertyBlockHooks)
        SetRendererPropertyBlockHooks(nullptr);
    if (GetLocalRendererBoundsProvider() == &RendererLocalBounds)
        SetLocalRendererBoundsProvider(nullptr);
    CleanupRendererAnimationBindings();
}

Transform* Renderer::GetIdentityTransform()
{
    return s_IdentityTransform.Get();
}

// Lifecycle --------------------------------------------------------------------------------------------------

void Renderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Calling SetVisible with the stored value changes no flag but compares the scene membership
    // with the flags again, so a renderer that was just disabled leaves the scene here.
    if ((mode & 1) == 0)
        SetVisible(m_Visible);
    // Queues on activity alone; a disabled or hidden renderer is filtered out later by
    // UpdateSceneRegistration. One that is already registered gets its entry refreshed.
    SetPendingSceneUpdate(IsActive());
    // Transfer sets the sorting fields without touching the packed key, so the key has to be
    // rebuilt after reading.
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Materials and subset indices are stored as separate arrays, so their lengths may disagree
    // after a load.
    SyncSubsetIndices();
}

void Renderer::ApplyDefaultsOnCreate()
{
    SetMaterialCount(1);
}

void Renderer::OnSupportedMessagesChanged(int mask)
{
    // Bit test: a mask of 20 (16 + 4) asks for the callback, a mask of 4 does not. Without a
    // handle nothing is lost, since UpdateSceneEntry reads the mask again at registration.
    if (m_SceneHandle != kInvalidSceneHandle)
        GetRendererScene().SetNeedsWillRenderObject(m_SceneHandle, (mask & kSupportsWillRenderObject) != 0);
}

void Renderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // Removal comes before leaving the queue: it may send "became invisible", and if a receiver
    // queues the renderer again, the next line undoes that.
    RemoveFromScene();
    SetPendingSceneUpdate(false);
}

// Stored form ------------------------------------------------------------------------------------------------

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaHidden);
        transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
        return;
    }
    else
    {
        // These four values live in the base class behind accessors, so locals carry them through
        // the transfer and are written back only when reading.
        bool castShadows = GetCastShadows();
        bool receiveShadows = GetReceiveShadows();
        uint8_t lightmapIndex = GetLightmapIndexByte();
        Vector4f tilingOffset = GetLightmapScaleOffset();
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden);
        transfer.Transfer(castShadows, "m_CastShadows");
        transfer.Transfer(receiveShadows, "m_ReceiveShadows");
        transfer.Transfer(lightmapIndex, "m_LightmapIndex", kMetaDebugOnly | kMetaHidden);
        transfer.Transfer(tilingOffset, "m_LightmapTilingOffset", kMetaDebugOnly | kMetaHidden);
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kMetaHidden);
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaHidden);
        transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
        transfer.Align();
        transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaHidden);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaHidden);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            SetCastShadows(castShadows);
            SetReceiveShadows(receiveShadows);
            // A byte: 0..255, stored as it is (255 = none).
            SetLightmapIndex(int(lightmapIndex));
            SetLightmapScaleOffset(tilingOffset);
            const TagManager* tags = GetTagManagerPtr();
            // The layer's position is derived and not stored, because it depends on the current
            // order of the sorting layers; only the unique ID is. Without a tag manager it is 0.
            m_SortingLayerValue = int16_t(tags != nullptr ? tags->SortingLayerIndexFromUniqueID(m_SortingLayerID) : 0);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)

// BaseRenderer side ------------------------------------------------------------------------------------------

int Renderer::GetLayer() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

PPtr<Kavra::Material> Renderer::GetMaterial(int index) const
{
    // No range check: the index has to be within 0 and the material count - 1. The same holds for
    // GetSubsetIndex once its array is filled.
    return m_Materials[size_t(index)];
}

int Renderer::GetSubsetIndex(int index) const
{
    // An empty array stands for the identity mapping, in which material i draws subset i.
    return m_SubsetIndices.empty() ? index : int(m_SubsetIndices[size_t(index)]);
}

void Renderer::SendBecameVisible()
{
    // The qualified call picks the base version; an unqualified one would come back through the
    // override below and recurse without end.
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(0);
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessage(EngineMessages::kBecameVisible);
}

void Renderer::SendBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessage(EngineMessages::kBecameInvisible);
    // Here the event follows the message, while SendBecameVisible raises the event first;
    // listeners may depend on either order.
    InvokeEvent(1);
}

void Renderer::RendererBecameVisible()
{
    SendBecameVisible();
}

void Renderer::RendererBecameInvisible()
{
    SendBecameInvisible();
}

Transform& Renderer::GetTransformForRendering() const
{
    // Subset indices are filled for statically batched renderers, whose geometry lies in the batch
    // root's space. The object's own transform would move it a second time, so it is used only
    // when neither root nor identity transform resolves.
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = m_StaticBatchRoot.Get())
            return *root;
        if (Transform* identity = GetIdentityTransform())
            return *identity;
    }
    return GetGameObject().GetTransform();
}

Vector3f Renderer::GetLightProbePosition(const Vector3f& defaultPosition) const
{
    if (Transform* anchor = m_LightProbeAnchor.Get())
        return anchor->GetPosition();
    return defaultPosition;
}

void Renderer::UpdateTransformInfo()
{
    TransformInfo& info = GetTransformInfoForWriting();
    Transform& transform = GetTransformForRendering();
    // The inverse scale goes back to 1 together with the fresh matrix, because the split below
    // sets it only for a transform that has a type other than 0.
    if (IsTransformDirty())
    {
        info.invScale = 1.0f;
        info.transformType = transform.GetLocalToWorldMatrixAndType(info.worldMatrix);
    }
    if (IsBoundsDirty())
        UpdateLocalAABB();
    // The world box is taken before the split below, while a freshly fetched matrix still contains
    // its full scale.
    TransformAABBByMatrix(info.localAABB, info.worldMatrix, info.worldAABB);
    if (info.transformType != 0)
    {
        // Drawing uses the matrix without non-uniform scale; the rest of the scale moves into the local
        // bounds, and a uniform scale is kept as its inverse for the lighting.
        Matrix4x4f scaleMatrix;
        float uniformScale = 1.0f;
        info.transformType = transform.GetWorldMatrixSplitScale(info.worldMatrix, scaleMatrix, uniformScale);
        // A uniform scale of 2 is kept as 0.5.
        info.invScale = 1.0f / uniformScale;
        if ((info.transformType & kNonUniformScaleTransformType) != 0)
        {
            // Starts again from the unscaled box, so the scale is not applied to a box that
            // already contains it: an extent of 1 with scale 3 has to stay 3 on a second run, not
            // become 9.
            UpdateLocalAABB();
            AABB scaled;
            TransformAABBByMatrix(info.localAABB, scaleMatrix, scaled);
            info.localAABB = scaled;
        }
    }
}

// Scene membership -------------------------------------------------------------------------------------------

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_Visible && IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged visibility makes SetVisible weigh the new enabled state against the
    // scene membership.
    SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool should = ShouldBeInScene();
    // Leaving the scene happens at once, entering waits for the next drain of the pending list.
    // When membership already matches the flags, nothing happens.
    if (m_SceneHandle != kInvalidSceneHandle && !should)
    {
        RemoveFromScene();
        SetPendingSceneUpdate(false);
        InvokeEvent(1);
    }
    else if (m_SceneHandle == kInvalidSceneHandle && should)
        SetPendingSceneUpdate(true);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    // The scene may be gone before its renderers; the handle is dropped in either case.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    // Cleared before the notification, because a callback can come back into this class and would
    // otherwise use a handle the scene has already released.
    m_SceneHandle = kInvalidSceneHandle;
    if (IsVisibleInScene())
        SendBecameInvisible();
}

void Renderer::SetPendingSceneUpdate(bool pending)
{
    // Linking a node twice would break the ring, so an unchanged state returns early.
    if (pending == IsPendingSceneUpdate())
        return;
    if (pending)
        PendingListAccess::LinkAfter(PendingListAccess::s_Head, m_PendingNode);
    else
        PendingListAccess::Unlink(m_PendingNode);
}

void Renderer::UpdatePendingSceneRegistrations()
{
    // The queue is taken over whole first: a renderer queued during a step goes to the (now empty) queue
    // and waits for the next call, and a renderer that a step takes off the queue (deactivated or
    // destroyed) is unlinked from the local list, so the walk never follows a stale link.
    PendingNode local;
    local.next = local.previous = &local;
    PendingListAccess::Splice(PendingListAccess::s_Head, local);
    while (!PendingListAccess::IsEmpty(local))
    {
        PendingNode& node = *local.next;
        // Unlinked before the step, so that the step may queue the renderer again. The step may
        // also destroy the renderer, so the node must not be touched after the call.
        PendingListAccess::Unlink(node);
        node.owner->UpdateSceneRegistration();
    }
}

void Renderer::UpdateSceneRegistration()
{
    // Checked again because the flags may have changed between queueing and this call.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    if (m_SceneHandle == kInvalidSceneHandle)
    {
        RendererScene* scene = GetRendererScenePtr();
        if (scene == nullptr)
            return;
        m_SceneHandle = scene->AddRenderer(*this);
    }
    UpdateSceneEntry();
}

void Renderer::UpdateSceneEntry()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    RendererScene& scene = GetRendererScene();
    AABB bounds;
    GetWorldAABB(bounds);
    scene.SetRendererBounds(m_SceneHandle, bounds);
    // Message mask and layer are read afresh, since their change notifications are ignored while
    // the renderer has no handle.
    const GameObject* gameObject = GetGameObjectPtr();
    const int supported = gameObject != nullptr ? gameObject->GetSupportedMessages() : 0;
    scene.SetNeedsWillRenderObject(m_SceneHandle, (supported & kSupportsWillRenderObject) != 0);
    scene.SetRendererLayer(m_SceneHandle, uint32_t(GetLayer()));
    UpdateLODGroupInfo();
}

void Renderer::UpdateLODGroupInfo()
{
    // The LOD group sets itself on the renderers it lists; without one both fields are 0.
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    int32_t index = 0;
    uint32_t mask = 0;
    // A renderer that left its group is sent the zeros, which overwrite the former group's index
    // and mask in the scene.
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, index, mask);
    GetRendererScene().SetRendererLOD(m_SceneHandle, index, mask);
}

void Renderer::BoundsChanged()
{
    // Set even without a scene entry, so the next UpdateTransformInfo recomputes the local box.
    SetBoundsDirty();
    if (m_SceneHandle != kInvalidSceneHandle)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->MarkBoundsDirty(m_SceneHandle);
}

void Renderer::TransformChanged()
{
    SetTransformDirty();
    // The world box depends on the matrix, so a move makes the bounds stale as well.
    BoundsChanged();
}

void Renderer::LayerChanged()
{
    if (m_SceneHandle != kInvalidSceneHandle)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetRendererLayer(m_SceneHandle, uint32_t(GetLayer()));
}

// Materials and subsets --------------------------------------------------------------------------------------

void Renderer::SetMaterialCount(int count)
{
    if (count < 0)
    {
        ErrorString("Material count must not be negative");
        return;
    }
    if (size_t(count) == m_Materials.size())
        return;
    m_Materials.reserve(size_t(count));
    m_Materials.resize(size_t(count));
    // Slots added here need a subset when the renderer has its own subset mapping.
    SyncSubsetIndices();
    BoundsChanged();
}

void Renderer::SetMaterialAtIndex(int materialInstanceID, int index)
{
    // No range check: the slot has to exist, so GetInstantiatedMaterial grows the array before it
    // calls this.
    m_Materials[size_t(index)] = RendererMaterialReference::FromInstanceID(materialInstanceID);
}

Kavra::Material* Renderer::GetInstantiatedMaterial(int index, bool quiet)
{
    if (index < 0)
        return nullptr;
    // A slot beyond the end counts as having no material, so the instantiation starts from null.
    Kavra::Material* current = index < GetMaterialCount() ? m_Materials[size_t(index)].Get() : nullptr;
    Kavra::Material* result = Kavra::Material::GetInstantiatedMaterial(current, this, quiet);
    if (result != current)
    {
        // Grows but never shrinks: with 2 slots and index 4 the count becomes max(2, 5) = 5, while
        // index 0 leaves it at 2.
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        SetMaterialAtIndex(result != nullptr ? result->GetInstanceID() : 0, index);
    }
    return result;
}

void Renderer::SyncSubsetIndices()
{
    // An empty array has to stay empty, since that already means the identity mapping.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // Only the added slots get their own index: {4, 5} with three materials becomes {4, 5, 2}.
    // With fewer materials the tail is cut off.
    for (size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    // Besides restoring the identity mapping, this makes GetTransformForRendering return the
    // object's own transform again.
    m_SubsetIndices.clear_dealloc();
    BoundsChanged();
}

void Renderer::SetSubsetIndex(int index, int subset)
{
    if (m_SubsetIndices.empty())
    {
        // The first explicit subset ends the identity mapping, so the other slots are written out
        // to keep their meaning: with three materials, setting slot 1 to 7 gives {0, 7, 2}.
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(index)] = uint32_t(subset);
    BoundsChanged();
}

// Sorting ----------------------------------------------------------------------------------------------------

void Renderer::UpdateSortingKey()
{
    // Order in the upper 16 bits, layer value in the lower. Going through uint16_t keeps a
    // negative value from spreading its sign into the other half: order 2 and layer 3 give
    // 0x00020003, order -1 and layer 1 give 0xFFFF0001.
    const uint32_t key = (uint32_t(uint16_t(m_SortingOrder)) << 16) | uint32_t(uint16_t(m_SortingLayerValue));
    SetSortingKey(int32_t(key));
}

void Renderer::SetSortingLayerID(uint32_t uniqueID)
{
    if (uniqueID == m_SortingLayerID)
        return;
    m_SortingLayerID = uniqueID;
    const TagManager* tags = GetTagManagerPtr();
    // The value is the layer's position relative to the default layer, so layers placed before the
    // default one are negative.
    m_SortingLayerValue = int16_t(tags != nullptr ? tags->SortingLayerIndexFromUniqueID(uniqueID) : 0);
    UpdateSortingKey();
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
}

namespace
{
// The sorting layer at a layer value (position - the default layer's position), or null.
const SortingLayerEntry* SortingLayerAtValue(int value)
{
    const TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr)
        return nullptr;
    // Undoes the relative value: -1 with the default layer at position 2 is position 1. The range
    // test covers a layer list that has become shorter since the value was computed.
    const int position = value + tags->GetDefaultSortingLayerIndex();
    const SortingLayerArray& layers = tags->GetSortingLayers();
    if (position < 0 || size_t(position) >= layers.size())
        return nullptr;
    return &layers[size_t(position)];
}
} // namespace

int Renderer::GetSortingLayerID() const
{
    // Value 0 is the default layer and needs no lookup. The result is the layer's user ID, not the
    // unique ID that SetSortingLayerID takes.
    if (m_SortingLayerValue == 0)
        return 0;
    const SortingLayerEntry* layer = SortingLayerAtValue(m_SortingLayerValue);
    return layer != nullptr ? int(layer->userID) : 0;
}

EngineString Renderer::GetSortingLayerName() const
{
    if (m_SortingLayerValue == 0)
        return EngineString();
    const SortingLayerEntry* layer = SortingLayerAtValue(m_SortingLayerValue);
    return layer != nullptr ? layer->name : EngineString();
}

void Renderer::SetSortingLayerName(const char* name)
{
    const TagManager* tags = GetTagManagerPtr();
    uint32_t uniqueID = 0;
    if (tags != nullptr && name != nullptr && name[0] != '\0')
    {
        const SortingLayerArray& layers = tags->GetSortingLayers();
        // Looks up name to user ID, then user ID to unique ID, taking the first match each time.
        // An unknown name leaves 0 and so selects the layer whose user ID is 0; a null or empty
        // name skips both loops and sets unique ID 0.
        uint32_t userID = 0;
        for (const SortingLayerEntry& layer : layers)
            if (layer.name == name)
            {
                userID = layer.userID;
                break;
            }
        for (const SortingLayerEntry& layer : layers)
            if (layer.userID == userID)
            {
                uniqueID = layer.uniqueID;
                break;
            }
    }
    SetSortingLayerID(uniqueID);
}

// Property block ---------------------------------------------------------------------------------------------

RendererPropertyBlock& Renderer::GetOrCreatePropertyBlock()
{
    if (m_OwnedPropertyBlock == nullptr)
    {
        // Created on first use and owned here; the base class gets the same pointer, so
        // ClearPropertyBlock has to reset both.
        m_OwnedPropertyBlock = KAVRA_NEW(RendererPropertyBlock, kMemDynamicArray)();
        SetPropertyBlockPointer(m_OwnedPropertyBlock);
    }
    return *m_OwnedPropertyBlock;
}

void Renderer::ClearPropertyBlock()
{
    if (m_OwnedPropertyBlock != nullptr)
    {
        m_OwnedPropertyBlock->Clear();
        KAVRA_DELETE(m_OwnedPropertyBlock, kMemDynamicArray);
        m_OwnedPropertyBlock = nullptr;
    }
    // Reset even when no block was owned, so the base class never keeps a pointer to a deleted
    // block. The hash follows, because it was computed from the old values.
    SetPropertyBlockPointer(nullptr);
    UpdateCustomPropertiesHash();
}

// Pipeline ---------------------------------------------------------------------------------------------------

Pipeline::Pipeline(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode)
{
}

Pipeline::~Pipeline() = default;

template <class TransferFunction> void Pipeline::Transfer(TransferFunction& transfer)
{
    // Pipeline adds no stored fields; its stored form is that of the component.
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Pipeline)
