#pragma once

// KavraEngine.Animation and KavraEngine.AnimationClip: the managed wrappers of the legacy animation
// component and of animation clips. Their members reach the engine through the "KavraEngine.Animation",
// "KavraEngine.AnimationState" and "KavraEngine.AnimationClip" internal calls; a null or destroyed
// component or clip raises System.NullReferenceException from the native side.

#include <cstdint>

#include "Managed/KavraEngine/Animation/AnimationState.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
// KavraEngine.PlayMode: 0 stops the other states of the same layer (every default here), 4 stops every
// layer.
enum class PlayMode : int32_t
{
    StopSameLayer = 0,
    StopAll = 4,
};

struct AnimationClip : Object
{
    VANTOR_DECLARE_CLASS(AnimationClip);

    float get_length();
};

struct Animation : Behaviour
{
    VANTOR_DECLARE_CLASS(Animation);

    // Samples every enabled state at its current time now.
    void Sample();
    bool get_isPlaying();
    bool IsPlaying(vantor::ManagedString* name);
    // The indexer: the state of that name, or null.
    AnimationState* get_Item(vantor::ManagedString* name);

    // The default clip.
    bool Play();
    bool Play(PlayMode mode);
    bool Play(vantor::ManagedString* name, PlayMode mode = PlayMode::StopSameLayer);
    void CrossFade(vantor::ManagedString* name, float fadeLength = 0.3f,
                   PlayMode mode = PlayMode::StopSameLayer);

    // A new Animation.Enumerator (System.Collections.IEnumerator) over the states.
    vantor::Object* GetEnumerator();

    // Index -1 at the start; MoveNext reads the state count at each step, so states added during the
    // loop are visited. A null component raises System.NullReferenceException.
    struct Enumerator : vantor::Object
    {
        VANTOR_DECLARE_CLASS(Enumerator);
        vantor::Ref<Animation> m_Outer;
        int32_t m_CurrentIndex;

        bool MoveNext();
        // [Limit: 0 <= index < state count, else KavraException "Animation State out of bounds!"]
        vantor::Object* get_Current();
        void Reset();
    };

private:
    AnimationState* GetState(vantor::ManagedString* name);
    bool PlayDefaultAnimation(PlayMode mode);
    int32_t GetStateCount();
    AnimationState* GetStateAtIndex(int32_t index);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::PlayMode);
