#pragma once

// The animation scrubber, on an animated part of a car model (a steering wheel): it holds an animation
// state at the pose of the car's steering angle, normalised time clamp(angle / (maximum x 2.2) + 0.5,
// 0.05, 0.95) with speed 0 (a maximum of 0 makes the quotient NaN or infinite; the clamp gives 0.05 for
// NaN). An empty state name leaves the animation alone.
//
// Beside it, the game's annotation types: five without data and one holding a note.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct Animation;
} // namespace kavraengine

namespace game
{
struct CarSteering;

struct AnimationScrubber : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(AnimationScrubber);

    static constexpr float kLockSpan = 2.2f;
    static constexpr float kMinimumTime = 0.05f;
    static constexpr float kMaximumTime = 0.95f;

    vantor::Ref<vantor::ManagedString> StateName;
    float NormalizedTime;
    vantor::Ref<kavraengine::Animation> AnimationComponent;
    vantor::Ref<CarSteering> Source;

    // The normalised time of a steering angle (NaN gives the lower bound).
    static float TimeOfAngle(float angle, float maximum);

    void Start();
    void Update();
};

// Marks a member the saved profile stores.
struct ProfileValueAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(ProfileValueAttribute);
};
// Marks a member that never changes at run time.
struct FixedSettingAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(FixedSettingAttribute);
};
struct DebugOnlyAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(DebugOnlyAttribute);
};
struct SceneDataAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SceneDataAttribute);
};
struct ServerDataAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(ServerDataAttribute);
};
// A note on a member; nothing at run time reads it.
struct SettingNoteAttribute : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SettingNoteAttribute);
    vantor::Ref<vantor::ManagedString> m_Note;
    vantor::ManagedString* GetNote() { return m_Note.Get(); }
};
} // namespace game
