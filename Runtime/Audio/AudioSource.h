#pragma once

// AudioSource: the component that plays clips at a place in the scene. It holds one main kit channel
// (the clip started by Play) and any number of one-shot channels, gives each of them its settings, routes
// them through a private "Dry Group" and "Wet Group" below one of the manager's volume groups, moves them
// in 3D every frame and answers the kit's rolloff callback with its own attenuation. Stored NaN values
// load as the field's default, never reaching the kit. Main thread only (the kit calls the rolloff
// callback from System::update, on the main thread).

#include "Platform/AudioKit/AudioKit.h"

#include <vector>

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class AudioClip;
class AudioManager;

class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)

    enum RolloffMode : int
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    AudioSource(MemoryLabel label, ObjectCreateMode mode);
    // Releases the groups and the one-shot records and leaves the manager's lists.
    ~AudioSource() override;

    // Registers the "OnDidAddComponent" handler (filters join the wet group).
    static void InitializeClass();

    // One play of PlayOneShot; its channel's user data is the record's address with bit 0 set.
    struct OneShot
    {
        AudioKit::Channel channel;
        AudioClip* clip = nullptr;
        float volumeScale = 1.0f;
        AudioSource* owner = nullptr;
    };

    // Stored form (version 3) after the behaviour's: "m_audioClip", "m_PlayOnAwake" (meta 2048), align,
    // "m_Volume", "m_Pitch", "Loop", "Mute", align, "Priority", "DopplerLevel", "MinDistance",
    // "MaxDistance", "Pan2D", "rolloffMode", "BypassEffects", "BypassListenerEffects",
    // "BypassReverbZones", align, "rolloffCustomCurve", "panLevelCustomCurve", "spreadCustomCurve".
    DECLARE_OBJECT_SERIALIZE()
    // The clamps of the stored values (NaN gives the field's default) and the curves' default keys.
    void CheckConsistency() override;
    void Reset() override;
    // Groups when active, all settings, the last position for loads, activations and creations.
    void OnAfterLoad(int awakeMode) override;
    // Releases the groups unless the operation is 1.
    void Deactivate(int operation) override;
    // Each runs DoUpdate in the pass of the cached velocity update mode (2 per frame, 1 per fixed step).
    void Update() override;
    void FixedUpdate() override;

    // t: 0 now, -d in d seconds, t > 0 an absolute script DSP time. A paused main channel resumes.
    void Play(double time);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    // Stops the main channel, and the one-shots when asked; a source left without channels leaves the
    // manager's lists.
    void Stop(bool stopOneShots);
    // False without a main channel or when the kit has ended it; while paused by the manager, true only
    // while the channel plays unpaused.
    bool IsPlaying() const;
    // The manager's close: stop everything and release the groups.
    void Cleanup();
    // Forgets a channel the kit has ended or another play took over: the main channel or a one-shot's.
    void RemoveChannel(AudioKit::Channel channel);
    // The source of a channel through its user data: the source itself, or a one-shot record marked by
    // bit 0. Null for a channel of no source.
    static AudioSource* FromChannel(AudioKit::Channel channel);

    // Settings: each stores (clamped) and applies at once to the main channel and every one-shot.
    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const;
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    // Infinite and NaN pitches are refused with their messages; a movie clip's pitch is held to 0..3.
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan(float pan);
    float GetPan() const { return m_Pan; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetInsideConeAngle(float angle);
    void SetOutsideConeAngle(float angle);
    void SetOutsideConeVolume(float volume);
    float GetInsideConeAngle() const { return m_InsideConeAngle; }
    float GetOutsideConeAngle() const { return m_OutsideConeAngle; }
    float GetOutsideConeVolume() const { return m_OutsideConeVolume; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetBypassEffects(bool bypass);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassReverbZones(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }

    // In the order: cone, groups, Doppler level, pitch, priority, distances, pan, volume, loop, mute; then
    // the main channel's 3D or 2D mode after the clip.
    void ApplyAllSettings();
    // The dry and wet groups (made when missing) under "NoFX_UseVol" with BypassListenerEffects, else
    // "FX_UseVol"; dry straight under the parent with BypassEffects, else dry -> wet -> parent; the
    // reverb send (room -10000 with BypassReverbZones) on every channel.
    void SetupChannelGroups();
    // The signal-processing units of the game object's filters, in component order (script filters made
    // when create is set); whether any was found.
    bool CollectFilterDSPs(std::vector<AudioKit::DSP*>& out, bool create);
    // Moves every filter unit into the wet group's chain.
    void AttachFiltersToWetGroup();

    // The per-frame work: ended one-shots dropped, a main channel the kit ended forgotten, 3D updated.
    void DoUpdate();
    // Position, velocity and cone of the channel; the pan level and spread by distance to the active
    // listener. False for no channel or one the kit ended.
    bool Update3D(AudioKit::Channel channel);
    // The gain at distance d after the rolloff mode, clamped to 0..1.
    float CalculateRolloff(float distance);
    // The kit's rolloff callback: 0 for a channel of no source.
    static float RolloffCallback(AudioKit::Channel channel, float distance);

    AudioKit::Channel GetMainChannel() const { return m_Channel; }
    void SetMainChannel(AudioKit::Channel channel) { m_Channel = channel; }
    std::vector<OneShot*>& GetOneShots() { return m_OneShots; }
    bool IsPausedByManager() const { return m_PausedByManager; }
    void SetPausedByManager(bool paused) { m_PausedByManager = paused; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    void SetHasScheduledStart(bool scheduled) { m_HasScheduledStart = scheduled; }
    double GetScheduledTime() const { return m_ScheduledTime; }
    void SetScheduledTime(double time) { m_ScheduledTime = time; }
    AudioKit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode();

    AudioListNode<AudioSource>& GetPlayingNode() { return m_PlayingNode; }
    AudioListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }

protected:
    // Enable hook: play on awake. Disable hook: stop everything.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The clamps and default keys of CheckConsistency, also applied to every read.
    void ClampStoredValues();
    bool IsActiveAndEnabled() const;
    void ReleaseGroups();
    // Without channels: the filter units leave the wet group, the source leaves the manager's lists.
    void BecomeIdle();
    void ApplyCone();
    void ApplyDistances();
    void ApplyReverbSend();
    // Without a clip: the main channel from the first filter unit of the game object when it is a script
    // filter's (played as a channel of its own); a built-in filter first warns. Answers whether a channel
    // was made.
    bool PlayScriptFilter(AudioManager& manager);
    // Detaches the played script filter unit and tells its filter.
    void ForgetScriptFilterDSP();
    // Calls f(channel, one-shot record or null) for the main channel and every one-shot.
    template <class F> void ForEachChannel(F&& f);

    // Stored.
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    int m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan = 0.0f;
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;

    // Run-time.
    float m_InsideConeAngle = 360.0f;
    float m_OutsideConeAngle = 360.0f;
    float m_OutsideConeVolume = 1.0f;
    AudioKit::Channel m_Channel;
    std::vector<OneShot*> m_OneShots;
    AudioKit::ChannelGroup* m_DryGroup = nullptr;
    AudioKit::ChannelGroup* m_WetGroup = nullptr;
    // The script filter unit played as the main channel while there is no clip.
    AudioKit::DSP* m_ScriptFilterDSP = nullptr;
    bool m_HasScheduledStart = false;
    bool m_PausedByManager = true;
    double m_ScheduledTime = 0.0;
    int m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition;
    AudioListNode<AudioSource> m_PlayingNode{this};
    AudioListNode<AudioSource> m_ScheduledNode{this};
};
