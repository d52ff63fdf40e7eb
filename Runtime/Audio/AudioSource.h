#pragma once

// AudioSource: the component that plays clips at a place in the scene, with one main kit channel and any
// number of one-shot channels. This is the part of it that the audio manager drives: the run-time
// channels, the pause and scheduled-start flags, the list links, and the operations the manager's pause,
// resume, update, close and reload call. Main thread only.

#include "Platform/AudioKit/AudioKit.h"

#include <vector>

#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Audio/AudioBehaviour.h"

class AudioClip;

class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)

    AudioSource(MemoryLabel label, ObjectCreateMode mode);
    // Unlinks the source from the manager's lists.
    ~AudioSource() override;

    // One play of PlayOneShot: its channel, clip, volume scale and owner.
    struct OneShot
    {
        AudioKit::Channel channel;
        AudioClip* clip = nullptr;
        float volumeScale = 1.0f;
        AudioSource* owner = nullptr;
    };

    // t: 0 now, -d in d seconds, t > 0 an absolute script DSP time. A paused main channel resumes (the
    // manager's resume calls it with 0).
    void Play(double time);
    // Stops the main channel, and the one-shots when asked; a source left without channels leaves the
    // manager's lists.
    void Stop(bool stopOneShots);
    // False without a main channel or when the kit has ended it; while paused by the manager, true only
    // while the channel plays unpaused.
    bool IsPlaying() const;
    // The manager's close: stop everything.
    void Cleanup();
    // Forgets a channel the kit has ended or another play took over: the main channel or a one-shot's.
    void RemoveChannel(AudioKit::Channel channel);
    // The source of a channel through its user data: the source itself, or a one-shot record marked by
    // bit 0. Null for a channel of no source.
    static AudioSource* FromChannel(AudioKit::Channel channel);

    AudioKit::Channel GetMainChannel() const { return m_Channel; }
    void SetMainChannel(AudioKit::Channel channel) { m_Channel = channel; }
    std::vector<OneShot>& GetOneShots() { return m_OneShots; }
    bool IsPausedByManager() const { return m_PausedByManager; }
    void SetPausedByManager(bool paused) { m_PausedByManager = paused; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    void SetHasScheduledStart(bool scheduled) { m_HasScheduledStart = scheduled; }
    double GetScheduledTime() const { return m_ScheduledTime; }
    void SetScheduledTime(double time) { m_ScheduledTime = time; }

    AudioListNode<AudioSource>& GetPlayingNode() { return m_PlayingNode; }
    AudioListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }

    DECLARE_OBJECT_SERIALIZE()

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    AudioKit::Channel m_Channel;
    std::vector<OneShot> m_OneShots;
    bool m_HasScheduledStart = false;
    bool m_PausedByManager = true;
    double m_ScheduledTime = 0.0;
    AudioListNode<AudioSource> m_PlayingNode{this};
    AudioListNode<AudioSource> m_ScheduledNode{this};
};
