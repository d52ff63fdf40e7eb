#pragma once

// The music behaviour the sound manager owns one of per track. It loops the track as alternating
// segments of its two clips, each queued about a second ahead on the mixer's clock so that it joins the
// previous one to the sample; the first segment starts at once. Its two sources are made under its own
// object on the first Play and kept: Stop leaves them in place, and a later Play continues with the clip
// the loop had come to. SetVolume sets the player's and the sources' volume; Stop puts it back to 1.
// A segment of no length or without end (bpm or beats per segment not above 0) queues nothing and is
// logged once.

#include <cstdint>

#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct MusicLoopPlayer : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(MusicLoopPlayer);
    using ClipArray = vantor::ArrayOf<vantor::Ref<kavraengine::AudioClip>>;
    using SourceArray = vantor::ArrayOf<vantor::Ref<kavraengine::AudioSource>>;

    float bpm;
    int32_t beatsPerSegment;
    vantor::Ref<ClipArray> clips;
    double nextSegmentTime; // [s] of the mixer's clock
    int32_t flip;
    vantor::Ref<SourceArray> sources;
    bool playing;
    float volume;
    bool emptySegmentLogged;

    void Construct();
    float GetVolume() const { return volume; }
    void SetVolume(float value);
    void Play();
    void Update();
    void Stop();
    void StopPlayback() { Stop(); }
    // 60 / bpm x beats per segment, in seconds.
    double SegmentLength() const;
};
} // namespace game
