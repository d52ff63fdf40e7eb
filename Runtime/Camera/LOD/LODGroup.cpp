/*
 * Connects a group's levels of detail with the LOD group manager and with the renderer scene.
 * Loading an active group registers it: the manager gets its world reference point and size, and
 * each listed renderer's scene node gets the group's index and a mask of the levels it belongs to.
 * m_LODGroupIndex holds the state: -1 is unregistered, 0 is registered without a manager record,
 * and a positive value is the record's index. Transform changes update the record, and
 * deactivation or destruction undoes the registration.
 */
#include "Runtime/Camera/LOD/LODGroup.h"

#include <cmath>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
// Adapts the message system's plain function to the member; the integer in the message is the mask
// of what changed.
void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(data.GetInt());
}

// Without a scene handle there is no node to write to, and the call does nothing.
void SetSceneLOD(Renderer& renderer, int32_t index, uint32_t mask)
{
    if (renderer.GetSceneHandle() == kInvalidSceneHandle)
        return;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetRendererLOD(renderer.GetSceneHandle(), index, mask);
}

// Gives 0 when the renderer has no node, so a caller can OR level bits into the result.
uint32_t SceneLODMask(const Renderer& renderer)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr || renderer.GetSceneHandle() == kInvalidSceneHandle)
        return 0;
    return scene->GetNode(renderer.GetSceneHandle()).lodMask;
}
} // namespace

template <class TransferFunction> void LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
}

template <class TransferFunction> void LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(renderers, "renderers");
}

LODGroup::LODGroup(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode)
{
}

LODGroup::~LODGroup()
{
    // Deactivation normally came first; a group destroyed while registered leaves no record behind.
    UnregisterFromManager();
}

void LODGroup::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kTransformChanged, &OnTransformChangedHandler,
                                       kMessageParamInt);
    CreateLODGroupManager();
}

void LODGroup::CleanupClass()
{
    DestroyLODGroupManager();
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    // Registered renderers can still be released afterwards, because ClearCachedRenderers works
    // from m_CachedRenderers and not from the levels.
    m_LODs.clear();
}

void LODGroup::ApplyDefaultsOnCreate()
{
    Super::ApplyDefaultsOnCreate();
    // A new group starts with three levels that have transition heights but no renderers.
    const float heights[] = {0.6f, 0.3f, 0.1f};
    for (float height : heights)
    {
        LOD& lod = m_LODs.push_back();
        lod.screenRelativeHeight = height;
    }
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Extra levels are dropped from the end; each remaining one has its own bit in the renderers'
    // masks.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
}

void LODGroup::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // A load can replace the levels of a group already registered, so the old claims on renderers
    // go before new ones are made.
    UnregisterFromManager();
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        RegisterWithManager();
}

void LODGroup::Deactivate(int operation)
{
    UnregisterFromManager();
    Super::Deactivate(operation);
}

// The index and the cached renderers are not stored; OnAfterLoad rebuilds them.
template <class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kMetaValueStructure);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden);
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

Vector3f LODGroup::WorldReferencePoint() const
{
    // Without a transform the local point is taken as the world point.
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr)
        return m_LocalReferencePoint;
    return gameObject->GetTransform().TransformPoint(m_LocalReferencePoint);
}

float LODGroup::WorldSize() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr)
        return m_Size;
    // The largest absolute axis scale counts, so mirroring does not make the size negative: size 2
    // under scale (-3, 1, 2) gives 6.
    const Vector3f scale = gameObject->GetTransform().GetLossyScale();
    float largest = std::fabs(scale.x);
    if (std::fabs(scale.y) > largest)
        largest = std::fabs(scale.y);
    if (std::fabs(scale.z) > largest)
        largest = std::fabs(scale.z);
    return m_Size * largest;
}

void LODGroup::RegisterWithManager()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_Enabled && manager != nullptr)
        manager->AddLODGroup(*this, WorldReferencePoint(), WorldSize());
    else
        m_LODGroupIndex = 0;
    // Comes after the index is settled because it is written into the scene nodes. A disabled
    // group still claims its renderers, with index 0.
    RegisterCachedRenderers();
}

// Builds each renderer's mask level by level: one listed in levels 0 and 2 gets bit 1, then 1 | 4
// = 5.
void LODGroup::RegisterCachedRenderers()
{
    const int count = int(m_LODs.size()) < kMaximumLODLevels ? int(m_LODs.size()) : kMaximumLODLevels;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t bit = 1u << uint32_t(i);
        for (const LODRenderer& entry : m_LODs[size_t(i)].renderers)
        {
            Renderer* renderer = entry.renderer.Get();
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            // The first sighting claims the renderer and caches it, so a renderer listed in
            // several levels is still cached once.
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                SetSceneLOD(*renderer, m_LODGroupIndex, bit);
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner == this)
            {
                // Already claimed by an earlier level or entry: the new bit joins the mask in the
                // scene node, and a duplicate within one level changes nothing.
                SetSceneLOD(*renderer, m_LODGroupIndex, SceneLODMask(*renderer) | bit);
            }
            else
            {
                // The group that claimed the renderer first keeps it; this one only warns and
                // leaves its node alone.
                WarningFormatObject(renderer->GetInstanceID(),
                                    "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                    renderer->GetName(), GetName(), owner->GetName());
            }
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        SetSceneLOD(*renderer, 0, 0);
    }
    m_CachedRenderers.clear();
}

void LODGroup::UnregisterFromManager()
{
    // Makes repeated calls harmless, such as the destructor's after Deactivate.
    if (m_LODGroupIndex == -1)
        return;
    // The scene nodes are reset to index 0 before the record is removed, so they do not refer to a
    // record that is gone.
    ClearCachedRenderers();
    LODGroupManager* manager = GetLODGroupManagerPtr();
    // Index 0 means that the manager was never given a record, so there is none to remove.
    if (m_LODGroupIndex != 0 && manager != nullptr)
        manager->RemoveLODGroup(*this);
    m_LODGroupIndex = -1;
}

// Rewrites the index in the cached renderers' nodes and keeps their level masks. During a first
// registration the cache is still empty, so only the member changes.
void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
    if (index < 0)
        return;
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    for (Renderer* renderer : m_CachedRenderers)
        if (renderer->GetSceneHandle() != kInvalidSceneHandle)
            scene->SetRendererLOD(renderer->GetSceneHandle(), index, SceneLODMask(*renderer));
}

void LODGroup::OnTransformChanged(int changeMask)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupIndex <= 0 || manager == nullptr)
        return;
    // Only a scale change can alter the world size; a move or rotation needs just the new
    // reference point.
    if ((changeMask & kScaleChanged) != 0)
        manager->UpdateLODGroupParameters(m_LODGroupIndex, *this, WorldReferencePoint(), WorldSize());
    else
        manager->SetWorldReferencePoint(m_LODGroupIndex, WorldReferencePoint());
}

void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
        if (m_CachedRenderers[i] == renderer)
        {
            // The last entry fills the gap, so the order of the cache is not kept. The renderer's
            // group pointer and scene node are left untouched.
            m_CachedRenderers[i] = m_CachedRenderers[m_CachedRenderers.size() - 1];
            m_CachedRenderers.pop_back();
            return;
        }
}

// Works the mask out from the stored levels instead of the scene node, so it also serves a
// renderer that has no node yet. One listed in levels 1 and 2 gets 2 | 4 = 6; one not listed gets
// mask 0 but still this group's index.
void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int32_t& index, uint32_t& mask) const
{
    index = m_LODGroupIndex;
    mask = 0;
    const int count = int(m_LODs.size()) < kMaximumLODLevels ? int(m_LODs.size()) : kMaximumLODLevels;
    for (int i = 0; i < count; ++i)
        for (const LODRenderer& entry : m_LODs[size_t(i)].renderers)
            if (entry.renderer.GetInstanceID() == renderer.GetInstanceID())
                mask |= 1u << uint32_t(i);
}
