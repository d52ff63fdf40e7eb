#pragma once

// The behaviour that the car's builder adds to the body of cars whose engine breathes through an induction
// unit; the drivetrain keeps a link to it for the HUD. It builds up a value while the throttle is held
// (the HUD's auxiliary needle shows it smoothed) and on every throttle release, gear changes included,
// plays a backfire whose loudness is the cube of the build-up and whose sound the garage car's level
// chooses. It takes the pedals' release callback over, replacing any earlier one.

#include <cstdint>

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct CarController;
struct Drivetrain;

// The three backfire sounds of a car (in the body's children) and the one last played.
struct BackfireSoundSet : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BackfireSoundSet);

    vantor::Ref<kavraengine::AudioSource> first;
    vantor::Ref<kavraengine::AudioSource> second;
    vantor::Ref<kavraengine::AudioSource> third;
    vantor::Ref<kavraengine::AudioSource> current;

    // Plays the source at the volume and makes it the current one (null: System.NullReferenceException).
    void PlaySource(kavraengine::AudioSource* source, float volume);
    // Stops the current source; nothing before the first sound.
    void StopCurrent();
};

struct Backfire : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Backfire);

    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<BackfireSoundSet> soundSet;
    vantor::Ref<CarController> car;
    float smoothed;
    float buildUp;
    float riseRate;
    float fallRate;
    float smoothing;
    float releaseFactor;
    int32_t level; // the garage car's backfire level

    void Construct();
    void Start();
    void Update();
    // The throttle limited to 0..1 raises the build-up at riseRate and lets it fall at fallRate per second
    // (kept in 0..1); smoothed follows it. Returns smoothed.
    float Accumulate(float throttle);
    float GetSmoothed() const { return smoothed; }
    void OnThrottleRelease();
};
} // namespace game
