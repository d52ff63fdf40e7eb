/*
 * Plays legacy clips on a GameObject: each usable clip gets an AnimationState, play calls change
 * the states' weights and enabled flags, and sampling writes the blended curves into the bound
 * properties. The state list is built lazily by the calls that look up or play a state.
 * UpdateAnimation advances time, deletes finished clones, starts queued plays and then samples
 * through SampleInternal, which rebinds and sorts when dirty bits ask for it and picks a fast or a
 * general blend. m_States owns the states; the queue and the active list only point into it, so
 * deleting a state must also clear those.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Animation/Binding/CurveKey.h"
#include "Runtime/Animation/LegacyAnimationModule.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// Fade lengths up to this value switch at once: 0.3 fades, while 0.0005 sets the weights directly.
constexpr float kFadeThreshold = 0.001f;
// A state at or below this weight does not count as active, so it alone is no reason to sample.
constexpr float kActiveWeight = 0.0001f;
// Tested as a bit of the play mode, so a mode value that carries it acts on all layers whatever
// its other bits are.
constexpr int32_t kStopAllLayersBit = 4;
// Awake modes in which a component plays its default clip.
constexpr int kPlayAutomaticallyAwakeModes = 0x1 | 0x4 | 0x8;
constexpr const char* kQueuedCloneSuffix = " - Queued Clone";

bool StopsAllLayers(PlayMode mode)
{
    return (int32_t(mode) & kStopAllLayersBit) != 0;
}

// Without a time manager the clock reads 0.0, so states can still be built and cloned.
double CurrentTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Releases under the same memory label that BuildAnimationStates and CloneState allocate with; the
// three must stay in step.
void DeleteState(AnimationState* state)
{
    KAVRA_DELETE(state, kMemAnimation);
}
} // namespace

Animation::Animation(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false),
      m_CullingType(0), m_BoundMask(0), m_ActiveStates(), m_FastBlendCount(0), m_GeneralBlendCount(0),
      m_Visible(false), m_ActiveStateCount(0), m_DirtyBits(0), m_ManagerLink(this)
{
}

// The renderers hold this object as callback data, so they are unsubscribed first. The queue only
// borrows clones owned by m_States, and emptying it afterwards does not read them.
Animation::~Animation()
{
    ClearRenderers();
    DeleteAllStates();
    m_Queue.clear();
    m_ManagerLink.RemoveFromList();
}

void Animation::InitializeClass()
{
    AnimationClip::SetClipChangedCallback(&LegacyClipChanged);
    InitializeLegacyAnimationModule();
}

// The callback is reset only while it is still the one InitializeClass installed, so a callback
// set by someone else in between survives.
void Animation::CleanupClass()
{
    if (AnimationClip::GetClipChangedCallback() == &LegacyClipChanged)
        AnimationClip::SetClipChangedCallback(nullptr);
    CleanupLegacyAnimationModule();
}

// The order of the calls is the order of the serialized data, so a field that is moved, added or
// removed here changes the layout that version 3 stands for.
template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kMetaManagerSettings);
    transfer.Transfer(m_Animations, "m_Animations", kMetaManagerSettings);
    // A pass that only remaps references needs just the two clip references above; the plain
    // values are skipped.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kMetaManagerSettings);
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Align();
        transfer.Transfer(m_CullingType, "m_CullingType");
        if constexpr (TransferFunction::IsReading())
        {
            // Stored values 2 and 3 are folded into WhileRendererVisible on reading, because the
            // code below compares the culling type only with Always and WhileRendererVisible.
            if (m_CullingType == 2 || m_CullingType == 3)
                m_CullingType = int32_t(AnimationCullingType::WhileRendererVisible);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)

void Animation::DeleteAllStates()
{
    for (AnimationState* state : m_States)
        DeleteState(state);
    m_States.clear();
    // The fast path's active list may still point at the deleted states; a zero count makes
    // PrepareFastPath fill it again before use.
    m_ActiveStateCount = 0;
}

// Does nothing once states exist, so callers can run it first at little cost. Null clips and clips
// that are not legacy are skipped; if none is left, the list stays empty and the next call tries
// again.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    DeleteAllStates();
    m_States.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (clip->GetAnimationType() != AnimationClip::kLegacy)
        {
            WarningFormatObject(
                clip->GetInstanceID(),
                "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                clip->GetName(), GetName());
            continue;
        }
        // The clip's own wrap mode wins and 0 falls back to the component's: with the component at
        // 1, a clip at 2 gives 2 and a clip at 0 gives 1.
        const int32_t clipMode = clip->GetWrapMode();
        AnimationState* state = KAVRA_NEW(AnimationState, kMemAnimation)();
        state->Init(clip->GetName(), clip, WrapMode(clipMode != 0 ? clipMode : m_WrapMode), false, now);
        m_States.push_back(state);
    }
    // OnAfterLoad collects renderers only when states already exist, so the first build has to do
    // it here.
    if (m_CullingType == int32_t(AnimationCullingType::WhileRendererVisible))
        RefreshRenderers();
    // The new states have no curve tables yet; the rebind bit makes the next sampling create them.
    // Linking comes last because AddToManager refuses a component without states in play mode.
    m_DirtyBits |= AnimationState::kDirtyRebind;
    AddToManager();
}

// The name must not be null, as its length is taken at once. Length and bytes must both match, and
// the first match wins when two states share a name.
AnimationState* Animation::GetState(const char* name)
{
    BuildAnimationStates();
    const size_t length = std::strlen(name);
    for (AnimationState* state : m_States)
        if (state->GetName().size() == length && std::memcmp(state->GetName().data(), name, length) == 0)
            return state;
    return nullptr;
}

AnimationState* Animation::GetStateWithClip(const AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_States.size());
}

// An index outside the list gives null. Indices are not lasting handles: SortStates reorders the
// list and deleted clones shift it.
AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    return index >= 0 && size_t(index) < m_States.size() ? m_States[size_t(index)] : nullptr;
}

// Compares addresses only, so two states with the same name or clip are still told apart.
bool Animation::HasState(const AnimationState& state) const
{
    for (const AnimationState* each : m_States)
        if (each == &state)
            return true;
    return false;
}

bool Animation::IsPlaying()
{
    BuildAnimationStates();
    for (const AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

// A clone also answers to the name of its source: while "Walk - Queued Clone" is enabled, asking
// for "Walk" gives true even if the original state is stopped.
bool Animation::IsPlaying(const char* name)
{
    BuildAnimationStates();
    for (const AnimationState* state : m_States)
        if (state->GetEnabled() &&
            (state->GetName() == name || (state->IsClone() && state->GetSourceName() == name)))
            return true;
    return false;
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    ErrorFormatObject(
        GetInstanceID(),
        "The animation state %s could not be played because it is not attached to the animation "
        "component!\nYou have to provide an animation state that is attached to the same animation "
        "component.",
        state.GetName().c_str());
}

void Animation::ReportNotFound(const char* name)
{
    ErrorFormatObject(
        GetInstanceID(),
        "The animation state %s could not be played because it couldn't be found!\nPlease attach an "
        "animation clip with the name '%s' or call this function only for existing animations.",
        name, name);
}

bool Animation::Play(const char* name, PlayMode mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return true;
    }
    PlayState(*state, mode);
    return true;
}

// Queueing leaves the current states alone and appends a clone that will later start with
// StopSameLayer and no fade; the other modes take effect at once and drop the queued plays they
// cover.
void Animation::PlayState(AnimationState& state, PlayMode mode)
{
    if (mode == PlayMode::QueueBehindLayer)
        QueueClone(state, false, PlayMode::StopSameLayer, 0.0f);
    else
        PlayOrCrossFade(state, mode, true, 0.0f);
}

void Animation::CrossFade(const char* name, float fadeLength, PlayMode mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return;
    }
    PlayOrCrossFade(*state, mode, true, fadeLength);
}

// Raises the target and lowers the other states in its layer, or in all layers if the mode says
// so. States in layers that are not covered keep playing untouched. ProcessQueue passes false for
// clearQueue, since starting one queued play must not discard those waiting behind it.
void Animation::PlayOrCrossFade(AnimationState& target, PlayMode mode, bool clearQueue, float fadeLength)
{
    BuildAnimationStates();
    const bool allLayers = StopsAllLayers(mode);
    // Decided once for the whole walk, so the target fades in over the same length as the others
    // fade out, or all of them switch together.
    const bool fades = fadeLength > kFadeThreshold;
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            if (fades)
                state->FadeTo(1.0f, fadeLength, false);
            else
                state->SetWeight(1.0f, false);
            state->SetAutoFadeLength(fadeLength);
            found = true;
        }
        else if (fades)
        {
            state->FadeTo(0.0f, fadeLength, true);
        }
        else
        {
            state->Stop();
            state->SetWeightAsIs(0.0f);
        }
    }
    if (clearQueue)
    {
        // Keeps the surviving entries in order by moving them forward: with a target in layer 0
        // and queued layers 0, 1, 0, the middle entry moves to index 0 and the queue shrinks to
        // one.
        size_t kept = 0;
        for (size_t i = 0; i < m_Queue.size(); ++i)
        {
            QueuedPlay& entry = m_Queue[i];
            if (allLayers || entry.state->GetLayer() == target.GetLayer())
            {
                // The dropped clone is only marked here. UpdateAnimation deletes it during its
                // walk over m_States, so this call is possible from a handler that runs inside
                // that walk.
                entry.state->Stop();
                entry.state->SetQueuedClone(true);
                entry.state->SetMarkedForDestruction();
            }
            else
            {
                m_Queue[kept++] = entry;
            }
        }
        m_Queue.resize(kept);
    }
    if (!found)
        ReportNotAttached(target);
}

// Makes a second state for the same clip, so that the clip can be queued behind itself while the
// original still plays. m_States owns the clone; a state of another component gives null.
AnimationState* Animation::CloneState(AnimationState& state)
{
    BuildAnimationStates();
    if (!HasState(state))
        return nullptr;
    AnimationState* clone = KAVRA_NEW(AnimationState, kMemAnimation)();
    const EngineString name = state.GetName() + kQueuedCloneSuffix;
    clone->Init(name.c_str(), state.GetClip(), state.GetWrapMode(), true, CurrentTime());
    clone->SetSourceName(state.GetName().c_str());
    clone->SetLayer(state.GetLayer());
    // Both states play the same clip, so the source's curve slots fit the clone as they are and no
    // rebind is needed. Clearing the clone's dirty bits keeps it from asking for one.
    clone->ShareCurveTable(state);
    clone->SetDirtyBits(0);
    m_States.push_back(clone);
    // The clone was appended at the end, which need not be its place in the layer and name order
    // that blending relies on.
    m_DirtyBits |= AnimationState::kDirtySort;
    return clone;
}

// The caller's state is never queued itself, only a clone of it, so its own time and weight stay
// untouched. With playNow the clone starts at once and bypasses the queue.
void Animation::QueueClone(AnimationState& state, bool playNow, PlayMode mode, float fadeLength)
{
    AnimationState* clone = CloneState(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state);
        return;
    }
    clone->SetQueuedClone(true);
    if (playNow)
        PlayOrCrossFade(*clone, mode, true, fadeLength);
    else
        m_Queue.push_back(QueuedPlay{mode, fadeLength, clone});
}

// Gives the longest time left among the enabled states of a layer, 0 if there are none. A state at
// 1.7 of a range ending at 2.0 gives 0.3, and one past its end cannot pull the result below 0.
float Animation::GetRemainingTime(int32_t layer) const
{
    float remaining = 0.0f;
    for (const AnimationState* state : m_States)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer)
            continue;
        if (state->GetWrapMode() == WrapMode::Inherit || state->GetWrapMode() == WrapMode::PlayOnce)
            remaining = std::max(remaining, float(double(state->GetRange().end) - state->GetTime()));
        else
            remaining = std::numeric_limits<float>::infinity();
    }
    return remaining;
}

// Starts the queued plays whose layer has no more time left than their fade needs, so that the
// fade overlaps the end of the running clip: a fade of 0.3 waits at 0.5 remaining and starts at
// 0.25. A fade of 0 waits until nothing remains.
bool Animation::ProcessQueue()
{
    bool started = false;
    int32_t cachedLayer = -1;
    float cachedRemaining = -1.0f;
    for (size_t i = 0; i < m_Queue.size();)
    {
        const QueuedPlay entry = m_Queue[i];
        const int32_t layer = entry.state->GetLayer();
        // Neighbouring entries of one layer share a single lookup; a negative time means that
        // nothing is cached.
        if (layer != cachedLayer || cachedRemaining < 0.0f)
        {
            cachedLayer = layer;
            cachedRemaining = GetRemainingTime(layer);
        }
        if (entry.fadeLength < cachedRemaining)
        {
            ++i;
            continue;
        }
        PlayOrCrossFade(*entry.state, entry.mode, false, entry.fadeLength);
        m_Queue.erase(m_Queue.begin() + long(i));
        started = true;
        // The clone just started now counts towards its layer's remaining time. Looking it up
        // again makes a second entry of that layer wait behind this one instead of starting
        // together with it.
        cachedLayer = -1;
        cachedRemaining = -1.0f;
    }
    return started;
}

// A missing default clip is an ordinary case and gives false without a message; a clip that is set
// but has no state is logged.
bool Animation::PlayDefaultAnimation(PlayMode mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = GetStateWithClip(clip);
    if (state == nullptr)
    {
        LogStringObject("Default clip could not be found in attached animations list.", GetInstanceID());
        return false;
    }
    PlayState(*state, mode);
    return true;
}

void Animation::StopAll()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

// A reload may have changed the hierarchy or the culling type, so the old renderer subscriptions
// are dropped before new ones are made. Without states this is left to BuildAnimationStates.
void Animation::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    ClearRenderers();
    if (m_CullingType == int32_t(AnimationCullingType::WhileRendererVisible) && !m_States.empty())
        RefreshRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    // The default clip starts only in play mode, on an active object and for the listed awake
    // modes. An after-load call with mode 0, such as the one AfterLoadRun makes, therefore does
    // not restart it.
    if (m_PlayAutomatically && (awakeMode & kPlayAutomaticallyAwakeModes) != 0 && gameObject != nullptr &&
        gameObject->IsActiveInHierarchy() && IsInPlayMode())
        PlayDefaultAnimation(PlayMode::StopAllLayers);
}

void Animation::Deactivate(int operation)
{
    Super::Deactivate(operation);
    if (operation == 1)
        return;
    StopAll();
    // Bound curves hold raw addresses into other objects, which may change while this component is
    // off, so they are dropped and looked up again at the next sampling.
    ClearBoundCurves();
    m_DirtyBits |= AnimationState::kDirtyRebind;
}

void Animation::SetAnimatePhysics(bool physics)
{
    m_AnimatePhysics = physics;
    // The two kinds of update use different lists, so a linked component has to be linked again;
    // one that is not linked picks the flag up when it is next added.
    if (IsInUpdateList())
        AddToManager();
}

// Unlinking first keeps the component in one list at most and also serves as removal: if the
// conditions below fail, it simply stays out. In play mode it must be enabled, active, have
// states, and be visible or set to Always.
void Animation::AddToManager()
{
    m_ManagerLink.RemoveFromList();
    GameObject* gameObject = GetGameObjectPtr();
    if (!IsInPlayMode())
    {
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            LinkToLegacyAnimationList(m_ManagerLink, false);
        return;
    }
    const bool visible = m_Visible || m_CullingType == int32_t(AnimationCullingType::Always);
    if (GetEnabled() && visible && gameObject != nullptr && gameObject->IsActiveInHierarchy() &&
        !m_States.empty())
        LinkToLegacyAnimationList(m_ManagerLink, m_AnimatePhysics);
}

void Animation::RemoveFromManager()
{
    m_ManagerLink.RemoveFromList();
}

// The steps depend on their order: time advances and dead clones go first, then the queue starts
// new plays, and only then is the pose sampled. States that stopped here get one last sample, so
// that a clip ends on its final pose rather than on the one from the update before.
void Animation::UpdateAnimation(double now)
{
    bool needsSampling = false;
    // The states that stopped in this update, for their final sample: on the stack below 2000 bytes.
    constexpr size_t kStackStates = 2000 / sizeof(AnimationState*) - 1;
    AnimationState* onStack[kStackStates];
    const size_t capacity = m_States.size();
    AnimationState** stopped =
        capacity <= kStackStates
            ? onStack
            : static_cast<AnimationState**>(KAVRA_MALLOC(kMemTempAlloc, capacity * sizeof(AnimationState*)));
    size_t stoppedCount = 0;
    // Walks by index because a handler that adds states can reallocate the vector and invalidate
    // iterators.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // A handler may add states during the walk: only as many as there were can be remembered.
        if (state->GetEnabled() && state->UpdateTime(now, *this) && !state->IsMarkedForDestruction() &&
            stoppedCount < capacity)
            stopped[stoppedCount++] = state;
        if (state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > kActiveWeight)
            needsSampling = true;
        // The bits move from the state to the component before the state may be deleted, so a
        // pending rebind or sort is not lost with it.
        m_DirtyBits |= state->GetDirtyBits();
        state->SetDirtyBits(0);
        if (!state->IsMarkedForDestruction())
        {
            ++i;
            continue;
        }
        // A stopped clone goes; the state that moves into this index is looked at next.
        m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                     [state](const QueuedPlay& entry) { return entry.state == state; }),
                      m_Queue.end());
        // The stopped list is dereferenced after the walk, so a state about to be deleted must not
        // stay in it. The last entry fills the gap, as order does not matter here.
        for (size_t k = stoppedCount; k-- > 0;)
            if (stopped[k] == state)
                stopped[k] = stopped[--stoppedCount];
        DeleteState(state);
        m_States.erase(m_States.begin() + long(i));
        m_DirtyBits |= AnimationState::kDirtySort;
        // A later state could be allocated at the freed address and look like the old one to
        // PrepareFastPath, which would then keep outdated masks.
        m_ActiveStateCount = 0;
    }
    // Runs after the walk, so remaining times are current and a play started here is already part
    // of this update's sample.
    if (ProcessQueue())
        needsSampling = true;
    // Each stopped state is prepared just before sampling and restored right after it; the two
    // loops must cover the same states.
    for (size_t k = 0; k < stoppedCount; ++k)
        stopped[k]->PrepareFinalSample();
    if (stoppedCount > 0)
        needsSampling = true;
    if (needsSampling)
    {
        SampleInternal();
        for (size_t k = 0; k < stoppedCount; ++k)
            stopped[k]->RestoreAfterFinalSample();
    }
    if (stopped != onStack)
        KAVRA_FREE(kMemTempAlloc, stopped);
}

// Must run before the list is rebuilt or this object goes away, since each listed renderer keeps a
// callback with this object as its data.
void Animation::ClearRenderers()
{
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEvent(&Animation::RendererEvent, this);
    m_Renderers.clear();
}

// Subscribes to the renderers of this object and all its descendants. Without a GameObject or
// transform the list stays empty and the visibility is left as it was.
void Animation::RefreshRenderers()
{
    ClearRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetTransformPtr() == nullptr)
        return;
    // Depth first, parents before children: an explicit stack keeps deep hierarchies off the call stack.
    std::vector<Transform*> pending{gameObject->GetTransformPtr()};
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        GameObject& holder = transform->GetGameObject();
        for (int i = 0; i < holder.GetComponentCount(); ++i)
        {
            if (!Object::IsDerivedFromClassID(holder.GetComponentClassIDAtIndex(i), ClassID::Renderer))
                continue;
            auto* renderer = static_cast<Renderer*>(holder.GetComponentPtrAtIndex(i));
            renderer->AddEvent(&Animation::RendererEvent, this);
            m_Renderers.push_back(renderer);
            // One renderer per GameObject is enough; the search goes on with the next object.
            break;
        }
        // Pushed in reverse so that the first child is popped first.
        for (size_t c = transform->GetChildrenCount(); c-- > 0;)
            if (Transform* child = transform->GetChildPtr(c))
                pending.push_back(child);
    }
    CheckVisibility();
}

void Animation::CheckVisibility()
{
    bool visible = false;
    for (const Renderer* renderer : m_Renderers)
        visible |= renderer->IsVisibleInScene();
    SetVisible(visible);
}

// One renderer becoming visible is enough to show the whole component, but one becoming hidden
// proves nothing about the others, so that case asks them all.
void Animation::RendererEvent(void* userData, Object* sender, int eventCode)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventCode)
    {
    case 0:
        animation.SetVisible(true);
        break;
    case 1:
        animation.CheckVisibility();
        break;
    case kObjectWillBeDestroyed:
    {
        std::vector<Renderer*>& renderers = animation.m_Renderers;
        for (size_t i = 0; i < renderers.size(); ++i)
            if (static_cast<Object*>(renderers[i]) == sender)
            {
                // Order has no meaning in this list, so the last entry fills the gap. The removal
                // comes before the visibility check, which would otherwise still query the
                // renderer being destroyed.
                renderers[i] = renderers.back();
                renderers.pop_back();
                break;
            }
        animation.CheckVisibility();
        break;
    }
    default:
        break;
    }
}

// Outside play mode the flag is only stored. In play mode, a component that this change links to
// the update list is updated at once, so its pose does not wait for the next regular update.
void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsInPlayMode())
        return;
    // Has to be read before AddToManager, which unlinks first in every case.
    const bool wasLinked = IsInUpdateList();
    AddToManager();
    if (!wasLinked && IsInUpdateList())
        UpdateAnimation(CurrentTime());
}

// Writes the current pose without advancing time. Dirty bits are collected from all states even
// when none is active, so a later sampling still sees them.
void Animation::Sample()
{
    BuildAnimationStates();
    bool active = false;
    for (AnimationState* state : m_States)
    {
        m_DirtyBits |= state->GetDirtyBits();
        state->SetDirtyBits(0);
        active |= state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > kActiveWeight;
    }
    if (active)
        SampleInternal();
}

// Orders the states by falling layer, then by falling name. Higher layers must come first because
// ComputeLayerWeights hands out influence from the front of the list.
void Animation::SortStates()
{
    // Insertion sort: stable for states of one clip listed twice, and nothing to allocate.
    const auto before = [](const AnimationState* a, const AnimationState* b)
    {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName().compare(b->GetName()) > 0;
    };
    for (size_t i = 1; i < m_States.size(); ++i)
    {
        AnimationState* state = m_States[i];
        size_t j = i;
        // Only a strictly earlier state moves past its neighbour, which is what keeps equal ones
        // in their order.
        for (; j > 0 && before(state, m_States[j - 1]); --j)
            m_States[j] = m_States[j - 1];
        m_States[j] = state;
    }
}

namespace
{
bool IsActiveState(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kActiveWeight;
}

// Scratch of the general mix: on the stack for fewer than 2000 bytes, else under TempAlloc.
constexpr size_t kStackMixStates = 2000 / (sizeof(float) + sizeof(bool)) - 1;

// The kind a curve-table slot's curve must have for the record's kind: vector curves for positions and
// scales, rotation curves for rotations, float curves for every other bound kind.
enum class SlotCurve
{
    Vector,
    Rotation,
    Float,
};

// Unbound records also land in Float, so callers must rule out kCurveTargetUnbound before they
// trust the answer.
SlotCurve SlotCurveOf(uint32_t kind)
{
    switch (kind)
    {
    case kCurveTargetLocalPosition:
    case kCurveTargetLocalScale:
        return SlotCurve::Vector;
    case kCurveTargetLocalRotation:
        return SlotCurve::Rotation;
    default:
        return SlotCurve::Float;
    }
}

// Stores the hash in the curve itself, so later rebinds skip the computation. Values 0 and 1 count
// as not computed; the unsigned comparison lets negative stored values pass as valid hashes.
uint32_t CachedKeyHash(int32_t& cached, const std::string& path, const char* attribute)
{
    if (uint32_t(cached) < 2)
        cached = int32_t(CurveKey::ComputeHash(path.c_str(), attribute));
    return uint32_t(cached);
}

CurveKey TransformCurveKey(const std::string& path, const char* attribute, int32_t& cachedHash)
{
    CurveKey key;
    key.path = path.c_str();
    key.classID = ClassID::Transform;
    key.attribute = attribute;
    key.hash = CachedKeyHash(cachedHash, path, attribute);
    return key;
}

// Unlike the transform keys, a float curve also carries its class and script, so equal paths and
// attributes on different components stay separate keys.
CurveKey FloatCurveKey(FloatCurve& curve)
{
    CurveKey key;
    key.path = curve.path.c_str();
    key.classID = curve.classID;
    key.attribute = curve.attribute.c_str();
    key.script = curve.script;
    key.hash = CachedKeyHash(curve.hash, curve.path, curve.attribute.c_str());
    return key;
}

// Runs the after-load operation of the last float or bool target when the next one is another object.
struct AfterLoadRun
{
    Object* pending = nullptr;

    // Writing two properties of object A and then one of B calls A once, when B's write arrives,
    // and leaves B to Finish. Transform records are ignored here because SampleInternal notifies
    // the transforms itself.
    void Wrote(const CurveTarget& record)
    {
        const uint32_t kind = record.Kind();
        if (kind != kCurveTargetFloat && kind != kCurveTargetBool)
            return;
        if (pending != nullptr && pending != record.targetObject)
            pending->OnAfterLoad(0);
        pending = record.targetObject;
    }
    // Must follow the last write, or the last target would miss its after-load call.
    void Finish()
    {
        if (pending != nullptr)
            pending->OnAfterLoad(0);
        pending = nullptr;
    }
};

// The mix of one record over the states marked in use, each with its normalised weight: true when it
// wrote.
bool MixRecord(const CurveTarget& record, size_t slot, AnimationState* const* states, const float* weights,
               const bool* use, size_t count)
{
    const uint32_t kind = record.Kind();
    switch (SlotCurveOf(kind))
    {
    case SlotCurve::Vector:
    {
        Vector3f sum(0.0f, 0.0f, 0.0f);
        for (size_t k = 0; k < count; ++k)
            if (use[k])
            {
                auto* curve = static_cast<AnimationCurveVec3*>(states[k]->GetCurveTable()[slot]);
                sum += curve->EvaluateClamp(states[k]->GetSampleTime()) * weights[k];
            }
        *reinterpret_cast<Vector3f*>(record.target) = sum;
        // The value was written straight into the transform's memory, so the scale type derived
        // from it has to be brought up to date by hand.
        if (kind == kCurveTargetLocalScale)
            static_cast<Transform*>(record.targetObject)->RecalculateScaleType();
        return true;
    }
    case SlotCurve::Rotation:
    {
        Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (size_t k = 0; k < count; ++k)
            if (use[k])
            {
                auto* curve = static_cast<AnimationCurveQuat*>(states[k]->GetCurveTable()[slot]);
                Quaternionf q = curve->EvaluateClamp(states[k]->GetSampleTime());
                // A quaternion and its negative are the same rotation, but adding opposite signs
                // would cancel them out, so each one is flipped to the side of the sum so far. The
                // first is never flipped, as its dot product with the zero sum is 0.
                if (Dot(q, sum) < 0.0f)
                    q = q * -1.0f;
                sum = sum + q * weights[k];
            }
        // A weighted sum of rotations is generally shorter than unit length and must be
        // normalised. A sum near zero has no usable direction, so it becomes the identity instead
        // of being divided by almost nothing.
        const float length = Magnitude(sum);
        *reinterpret_cast<Quaternionf*>(record.target) =
            length < 0.00001f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : sum / length;
        return true;
    }
    case SlotCurve::Float:
    {
        float sum = 0.0f;
        for (size_t k = 0; k < count; ++k)
            if (use[k])
            {
                auto* curve = static_cast<AnimationCurve*>(states[k]->GetCurveTable()[slot]);
                sum += curve->EvaluateClamp(states[k]->GetSampleTime()) * weights[k];
            }
        return SetCurveTargetFloat(record, sum);
    }
    }
    return false;
}
} // namespace

// Records, transforms and mask belong to one binding and are dropped together; the zero count
// discards the per-record state masks as well.
void Animation::ClearBoundCurves()
{
    m_BoundCurves.clear();
    m_AnimatedTransforms.clear();
    m_BoundMask = 0;
    m_ActiveStateCount = 0;
}

// Records keep raw pointers, so each target is looked up by its instance ID before use. One target
// that is gone or replaced discards the whole binding and requests a new one.
bool Animation::ValidateBoundCurves()
{
    for (const CurveTarget& record : m_BoundCurves)
    {
        if (record.targetObject == nullptr)
            continue;
        if (Object::LookupInstanceID(record.targetInstanceID) != record.targetObject)
        {
            ClearBoundCurves();
            m_DirtyBits |= AnimationState::kDirtyRebind;
            return false;
        }
    }
    return true;
}

// Works in two passes, because the curve tables can be allocated only when the number of distinct
// keys is known. The first gathers the keys of all clips and binds them; the second gives each
// state a table in which slot i belongs to bound record i.
void Animation::RebuildBindings()
{
    ClearBoundCurves();
    CurveKeySet keys;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (root != nullptr)
    {
        for (AnimationState* state : m_States)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            for (QuaternionCurve& curve : clip->GetRotationCurves())
                keys.Insert(TransformCurveKey(curve.path, "m_LocalRotation", curve.hash));
            for (Vector3Curve& curve : clip->GetPositionCurves())
                keys.Insert(TransformCurveKey(curve.path, "m_LocalPosition", curve.hash));
            for (Vector3Curve& curve : clip->GetScaleCurves())
                keys.Insert(TransformCurveKey(curve.path, "m_LocalScale", curve.hash));
            for (FloatCurve& curve : clip->GetFloatCurves())
                keys.Insert(FloatCurveKey(curve));
        }
        BindCurveKeys(GetLegacyTypeTreeCache(), keys, *root, m_BoundCurves, m_AnimatedTransforms,
                      m_BoundMask);
        // Each curve of two keys or more goes into its key's slot when the key bound a property of the
        // curve's own kind: a float curve naming a whole transform vector is not written as one.
        for (AnimationState* state : m_States)
        {
            // Also replaces a table that a clone shared with its source, so each state with a clip
            // ends up with one of its own.
            state->ReleaseCurveTable();
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            state->AllocateCurveTable(int(keys.size()));
            void** table = state->GetCurveTable();
            const auto place = [&](const CurveKey& key, void* curve, int keyCount, SlotCurve slotCurve)
            {
                // A curve with fewer than two keys keeps an empty slot, so its state does not
                // influence that property.
                if (keyCount < 2)
                    return;
                // The key went in during the first pass, so inserting it again serves as the
                // lookup of its slot.
                const int index = keys.Insert(key);
                if (index < 0 || size_t(index) >= m_BoundCurves.size())
                    return;
                const uint32_t kind = m_BoundCurves[size_t(index)].Kind();
                // The blend casts the slot's untyped pointer by the record's kind, so a curve of
                // another kind must never be stored here.
                if (kind != kCurveTargetUnbound && SlotCurveOf(kind) == slotCurve)
                    table[index] = curve;
            };
            for (QuaternionCurve& curve : clip->GetRotationCurves())
                place(TransformCurveKey(curve.path, "m_LocalRotation", curve.hash), &curve.curve,
                      curve.curve.GetKeyCount(), SlotCurve::Rotation);
            for (Vector3Curve& curve : clip->GetPositionCurves())
                place(TransformCurveKey(curve.path, "m_LocalPosition", curve.hash), &curve.curve,
                      curve.curve.GetKeyCount(), SlotCurve::Vector);
            for (Vector3Curve& curve : clip->GetScaleCurves())
                place(TransformCurveKey(curve.path, "m_LocalScale", curve.hash), &curve.curve,
                      curve.curve.GetKeyCount(), SlotCurve::Vector);
            for (FloatCurve& curve : clip->GetFloatCurves())
                place(FloatCurveKey(curve), &curve.curve, curve.curve.GetKeyCount(), SlotCurve::Float);
        }
    }
    m_ActiveStateCount = 0;
    m_DirtyBits &= ~AnimationState::kDirtyRebind;
}

// Succeeds when the active states fit in the fixed array, and refreshes the per-record masks only
// if the set or its order changed. More active states than that give false and leave the stored
// list as it was.
bool Animation::PrepareFastPath()
{
    AnimationState* active[kMaxFastStates];
    size_t count = 0;
    for (AnimationState* state : m_States)
    {
        if (!IsActiveState(*state))
            continue;
        if (count == kMaxFastStates)
            return false;
        active[count++] = state;
    }
    // The same states in the same order mean the same masks. This holds only because code that
    // rebinds, sorts or deletes states resets the count to 0.
    const bool same = size_t(m_ActiveStateCount) == count &&
                      std::equal(active, active + count, static_cast<AnimationState* const*>(m_ActiveStates));
    if (same)
        return true;
    std::copy(active, active + count, m_ActiveStates);
    m_ActiveStateCount = int32_t(count);
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        // Bit k stands for active state k: if states 0 and 2 have a curve for this record, the
        // mask is 5. The array size must therefore not exceed 32.
        uint32_t mask = 0;
        for (size_t k = 0; k < count; ++k)
        {
            void** table = active[k]->GetCurveTable();
            if (table != nullptr && table[i] != nullptr)
                mask |= 1u << k;
        }
        m_BoundCurves[i].activeStateMask = mask;
    }
    return true;
}

void Animation::BlendFast()
{
    ++m_FastBlendCount;
    const size_t count = size_t(m_ActiveStateCount);
    float weights[kMaxFastStates];
    bool takesPart[kMaxFastStates];
    uint32_t weightsMask = 0;
    bool haveWeights = false;
    AfterLoadRun afterLoad;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        const CurveTarget& record = m_BoundCurves[i];
        const uint32_t mask = record.activeStateMask;
        if (mask == 0 || record.Kind() == kCurveTargetUnbound)
            continue;
        // State weights do not change during a blend, so neighbouring records with the same mask
        // share one computation.
        if (!haveWeights || mask != weightsMask)
        {
            for (size_t k = 0; k < count; ++k)
                takesPart[k] = (mask & (1u << k)) != 0;
            ComputeLayerWeights(m_ActiveStates, count, takesPart, weights);
            weightsMask = mask;
            haveWeights = true;
        }
        if (MixRecord(record, i, m_ActiveStates, weights, takesPart, count))
            afterLoad.Wrote(record);
    }
    afterLoad.Finish();
}

// Handles more active states than the fast path can hold. It walks all states and works out
// participation and weights anew for each record, without using the masks.
void Animation::BlendGeneral()
{
    ++m_GeneralBlendCount;
    const size_t count = m_States.size();
    float stackWeights[kStackMixStates];
    bool stackUse[kStackMixStates];
    float* weights = stackWeights;
    bool* use = stackUse;
    void* heap = nullptr;
    if (count > kStackMixStates)
    {
        heap = KAVRA_MALLOC(kMemTempAlloc, count * (sizeof(float) + sizeof(bool)));
        weights = static_cast<float*>(heap);
        // The flags follow the floats in the same block; this order keeps the floats aligned,
        // while the flags need no alignment.
        use = reinterpret_cast<bool*>(weights + count);
    }
    AnimationState* const* states = m_States.data();
    AfterLoadRun afterLoad;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        const CurveTarget& record = m_BoundCurves[i];
        if (record.Kind() == kCurveTargetUnbound)
            continue;
        for (size_t k = 0; k < count; ++k)
        {
            void** table = states[k]->GetCurveTable();
            use[k] = IsActiveState(*states[k]) && table != nullptr && table[i] != nullptr;
        }
        ComputeLayerWeights(states, count, use, weights);
        bool any = false;
        for (size_t k = 0; k < count; ++k)
        {
            // A state that gets next to no share, for instance below a layer of full weight, is
            // left out before its curve is evaluated. If no state remains, the property keeps its
            // value.
            use[k] = use[k] && weights[k] > kActiveWeight;
            any |= use[k];
        }
        if (any && MixRecord(record, i, states, weights, use, count))
            afterLoad.Wrote(record);
    }
    afterLoad.Finish();
    if (heap != nullptr)
        KAVRA_FREE(kMemTempAlloc, heap);
}

// Bindings are checked and rebuilt before anything is written, and sorting comes before the active
// list is taken, since that list copies the order of m_States.
void Animation::SampleInternal()
{
    // The result can be ignored: a failed check sets the rebind bit, which the next line acts on.
    ValidateBoundCurves();
    if ((m_DirtyBits & AnimationState::kDirtyRebind) != 0)
        RebuildBindings();
    if ((m_DirtyBits & AnimationState::kDirtySort) != 0)
    {
        SortStates();
        m_DirtyBits &= ~AnimationState::kDirtySort;
        // The stored active list has the old order, so its masks no longer match bit for bit.
        m_ActiveStateCount = 0;
    }
    if (m_BoundCurves.empty())
        return;
    if (PrepareFastPath())
    {
        if (m_ActiveStateCount != 0)
            BlendFast();
    }
    else
    {
        BlendGeneral();
    }
    // The blend wrote into the transforms' memory without telling them, so the change is announced
    // here, once per transform and after all values are in place.
    const uint32_t mask = m_BoundMask | (m_AnimatePhysics ? 0x10u : 0u);
    for (Transform* transform : m_AnimatedTransforms)
        transform->SendTransformChanged(mask);
}

// Turns state weights into shares that add up to 1, with earlier layers served first. If a state
// of weight 0.6 in layer 1 and one of weight 1.0 in layer 0 both take part, the first gets 0.6 and
// the second the remaining 0.4. States that do not take part get 0.
void ComputeLayerWeights(const AnimationState* const* states, size_t count, const bool* takesPart,
                         float* weights)
{
    float remaining = 1.0f;
    float total = 0.0f;
    size_t groupStart = 0;
    float groupSum = 0.0f;
    bool groupOpen = false;
    const auto closeGroup = [&](size_t end)
    {
        // Sums above 1 are scaled down to what is left, smaller sums are kept: with 1.0 left,
        // weights 1 and 3 give 0.25 and 0.75, while a single 0.5 stays 0.5.
        const float factor = remaining / std::max(groupSum, 1.0f);
        for (size_t j = groupStart; j < end; ++j)
        {
            if (!takesPart[j])
                continue;
            weights[j] = factor * states[j]->GetWeight();
            total += weights[j];
        }
        // A sum of 0.25 leaves 0.75 of the influence for the layers below; a sum of 1 or more
        // leaves nothing, and the max keeps the rest from going negative.
        remaining = std::max(remaining - remaining * groupSum, 0.0f);
    };
    for (size_t i = 0; i < count; ++i)
    {
        weights[i] = 0.0f;
        if (!takesPart[i])
            continue;
        if (groupOpen && states[i - 1]->GetLayer() != states[i]->GetLayer())
        {
            closeGroup(i);
            groupOpen = false;
        }
        if (!groupOpen)
        {
            groupOpen = true;
            groupStart = i;
            groupSum = 0.0f;
        }
        groupSum += states[i]->GetWeight();
    }
    if (groupOpen)
        closeGroup(count);
    // Dividing by the total lets a lone state of weight 0.5 count fully, so a value is not pulled
    // towards zero. A tiny total gives all zeros instead of a division by almost nothing.
    const bool significant = total > 0.0001f;
    for (size_t i = 0; i < count; ++i)
        weights[i] = significant ? weights[i] / total : 0.0f;
}
