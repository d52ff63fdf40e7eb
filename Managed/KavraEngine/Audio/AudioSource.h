#pragma once

// KavraEngine.AudioSettings and KavraEngine.AudioSource: the mixer's clock and the audio source component.
// Every member reaches the engine through the "KavraEngine.AudioSettings" and "KavraEngine.AudioSource"
// internal calls; a null or destroyed source raises System.NullReferenceException from the native side.

#include <cstdint>

#include "Managed/KavraEngine/Audio/AudioClip.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct AudioSettings : vantor::Object
{
    VANTOR_DECLARE_CLASS(AudioSettings);

    // The mixer's sample clock in seconds: what PlayScheduled times count against.
    static double get_dspTime();
};

struct AudioSource : Behaviour
{
    VANTOR_DECLARE_CLASS(AudioSource);

    float get_volume();
    void set_volume(float value);
    // An infinite or NaN pitch is refused with a warning and the pitch stays.
    void set_pitch(float value);
    // A null clip clears the source's clip.
    void set_clip(AudioClip* value);
    // Starts at once. The delay form (samples at 44100 Hz) is the deprecated one: a delay other than 0
    // warns.
    void Play();
    void Play(uint64_t delay);
    // Starts at that time of the mixer's clock (AudioSettings.dspTime); times before 0 start at once.
    void PlayScheduled(double time);
    // Stops the source and its one-shots.
    void Stop();
    bool get_isPlaying();
    // Plays the clip once over whatever plays, at the volume times the scale; a null clip plays nothing.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    void set_priority(int32_t value);
};
} // namespace kavraengine
