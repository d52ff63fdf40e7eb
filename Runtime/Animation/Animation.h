#pragma once

// Animation: the legacy animation component. It keeps one AnimationState per clip of its list (built on
// first need), plays, cross-fades, queues and stops them, and is updated by the legacy animation module
// every frame (or every fixed step with m_AnimatePhysics) while it is enabled, active and has states:
// the enabled states advance and deliver their events, queued plays start when their layer has played
// out, and stopped clones go. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"

class Renderer;
class Transform;

// Only the value 1 and bit 4 of a play mode are looked at.
enum class PlayMode : int32_t
{
    StopSameLayer = 0,
    QueueBehindLayer = 1,
    StopAllLayers = 4,
};

enum class AnimationCullingType : int32_t
{
    Always = 0,
    WhileRendererVisible = 1,
};

// The normalised mixing weight of each state for one bound curve. The states are in sorted order (higher
// layer first) and takesPart says which of them have a value for the curve; the others get 0. Layers are
// grouped from the top: a group takes the part of what is left that its raw weights sum to (all of it at
// a sum of 1 or more), and the weights are then normalised to sum to 1, or are all 0 when they sum to no
// more than 0.0001. A group ends where a taking-part state's layer differs from the state just before it
// in the list. Allocates nothing.
void ComputeLayerWeights(const AnimationState* const* states, size_t count, const bool* takesPart,
                         float* weights);

class Animation : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animation, Behaviour)

    Animation(MemoryLabel label, ObjectCreateMode mode);
    ~Animation() override;

    // The class's start-up installs the clip-changed callback and the legacy animation module; its
    // clean-up removes both.
    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int awakeMode) override;
    // Any operation but 1 stops every state and empties the queue.
    void Deactivate(int operation) override;

    // Makes the states from the clip list when there are none yet.
    void BuildAnimationStates();
    AnimationState* GetState(const char* name);
    AnimationState* GetStateWithClip(const AnimationClip* clip);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    bool IsPlaying();
    bool IsPlaying(const char* name);
    bool Play(const char* name, PlayMode mode);
    void PlayState(AnimationState& state, PlayMode mode);
    void CrossFade(const char* name, float fadeLength, PlayMode mode);
    bool PlayDefaultAnimation(PlayMode mode);
    void StopAll();
    // Writes the current mix of the states without advancing time (scripts' request): the states' dirty
    // bits are collected and the mix written when some state is active.
    void Sample();

    // The per-update step of the module: states advanced, the queue processed, stopped clones deleted.
    void UpdateAnimation(double now);

    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool physics);
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type) { m_CullingType = type; }
    PPtr<AnimationClip> GetDefaultClip() const { return m_Animation; }
    void SetDefaultClip(AnimationClip* clip) { m_Animation = clip; }
    std::vector<PPtr<AnimationClip>>& GetClipList() { return m_Animations; }
    int32_t GetDirtyBits() const { return m_DirtyBits; }
    size_t GetQueueLength() const { return m_Queue.size(); }
    bool IsInUpdateList() const { return m_ManagerLink.IsInList(); }
    bool IsVisible() const { return m_Visible; }
    size_t GetRendererCount() const { return m_Renderers.size(); }
    // Culling: stores the visibility; in play mode the component joins or leaves its update list, and one
    // that joins is brought up to date at once.
    void SetVisible(bool visible);
    BehaviourListNode& GetManagerLink() { return m_ManagerLink; }

    // The bound curves: one target per curve key of the states' clips, in key order, the transforms they
    // animate and the kinds bound there (position 1, rotation 2, scale 8).
    const std::vector<CurveTarget>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAnimatedTransforms() const { return m_AnimatedTransforms; }
    uint32_t GetBoundMask() const { return m_BoundMask; }
    // The states the last fast-path mix used; 0 after a rebuild, a re-sort or a state's deletion.
    int32_t GetActiveStateCount() const { return m_ActiveStateCount; }
    // Counts the mixes by path, for tests.
    uint32_t GetFastBlendCount() const { return m_FastBlendCount; }
    uint32_t GetGeneralBlendCount() const { return m_GeneralBlendCount; }

    // Stored form after the Behaviour fields (type-tree version 3).
    DECLARE_OBJECT_SERIALIZE()

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct QueuedPlay
    {
        PlayMode mode;
        float fadeLength;
        AnimationState* state;
    };

    void PlayOrCrossFade(AnimationState& target, PlayMode mode, bool clearQueue, float fadeLength);
    void QueueClone(AnimationState& state, bool playNow, PlayMode mode, float fadeLength);
    AnimationState* CloneState(AnimationState& state);
    float GetRemainingTime(int32_t layer) const;
    bool ProcessQueue();
    void DeleteAllStates();
    void ReportNotAttached(const AnimationState& state);
    void ReportNotFound(const char* name);
    bool HasState(const AnimationState& state) const;
    // Checks the bound targets, rebuilds or re-sorts as the dirty bits ask, mixes the active states into
    // the bound properties and notifies the animated transforms.
    void SampleInternal();
    bool ValidateBoundCurves();
    void ClearBoundCurves();
    void RebuildBindings();
    // True with the active states collected (at most 32); false when there are more.
    bool PrepareFastPath();
    void BlendFast();
    void BlendGeneral();
    // Higher layer first; within a layer by name, descending byte order.
    void SortStates();
    // The first renderer of each game object below this one (depth first), each with this component as
    // its event listener, and the visibility they give.
    void RefreshRenderers();
    void ClearRenderers();
    void CheckVisibility();
    static void RendererEvent(void* userData, Object* sender, int eventCode);

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    int32_t m_CullingType;

    std::vector<AnimationState*> m_States;
    std::vector<QueuedPlay> m_Queue;
    std::vector<Renderer*> m_Renderers;
    std::vector<CurveTarget> m_BoundCurves;
    std::vector<Transform*> m_AnimatedTransforms;
    uint32_t m_BoundMask;
    static constexpr size_t kMaxFastStates = 32;
    AnimationState* m_ActiveStates[kMaxFastStates];
    uint32_t m_FastBlendCount;
    uint32_t m_GeneralBlendCount;
    bool m_Visible;
    int32_t m_ActiveStateCount;
    int32_t m_DirtyBits;
    BehaviourListNode m_ManagerLink;
};
