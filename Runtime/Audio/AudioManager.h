#pragma once

// AudioManager: the project's audio settings (manager-context slot 3) and the engine's one hold on the
// audio kit. It sets the kit up from the settings, builds the channel-group tree every sound plays into,
// keeps the lists of listeners, playing, paused and scheduled sources and reverb zones, drives their
// updates, pauses and resumes all sound, answers the DSP clock as script time, and closes and rebuilds
// the kit when the speaker mode or the output device changes. Without a kit system every operation that
// needs one returns at once. Main thread only; the kit calls the memory, device-list and file callbacks
// from its own threads.

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>

#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class AudioClip;
class AudioSource;
class Behaviour;
class GameObject;
class ScriptAudioBuffer;
class WWW;

class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)

    static constexpr int kMaxChannels = 100;
    static constexpr unsigned kStreamBufferSize = 64000;
    static constexpr int kScriptReaderArrayLength = 4096;

    AudioManager(MemoryLabel label, ObjectCreateMode mode);
    // Closes the kit, then releases its system.
    ~AudioManager() override;

    // Sets the kit up when it has no system, reloads it when the speaker mode changed, then applies the
    // volume and the 3D settings.
    void OnAfterLoad(int awakeMode) override;
    void ReapplyAudioSettings() { OnAfterLoad(0); }

    // Stored form after the manager's: "m_Volume" (meta 2048), "Rolloff Scale", "m_SpeedOfSound",
    // "Doppler Factor", "Default Speaker Mode", "m_DSPBufferSize", "m_DisableAudio" (one byte, no
    // alignment). Writing for targets 18 and 20 leaves out the four middle fields.
    DECLARE_OBJECT_SERIALIZE()

    // Set-up. Each failing step logs its prefix and the kit's text once and answers false, leaving what
    // was made in place.
    bool InitAudioSystem();
    bool InitOutput();
    // Releases every kit object the audio classes hold and closes the kit (its system object stays);
    // the script audio buffer is freed in any case.
    void CloseAudioSystem();
    // Close, set up again, and rebuild the kit objects of clips, script filters, sources, listeners and
    // reverb zones.
    void ReloadAudioSystem();
    // True for 0; otherwise records the kit's text and code as the last error, logs prefix + text.
    bool CheckKitResult(int result, const char* prefix);

    // Pauses or resumes all sound; resuming resumes only the sources paused by the pause.
    void SetPause(bool pause);
    bool GetPause() const { return m_IsPaused; }
    // Per frame: scheduled starts, the listeners', playing sources' and zones' updates, then the kit's.
    void Update() override;
    // Per fixed step: the listeners' and playing sources' fixed updates.
    void FixedUpdate();

    // Script DSP time in seconds (it stands still while paused and leaves paused time out) and the
    // output rate in Hz. (0, 0) without a kit system.
    struct DSPTime
    {
        double seconds = 0.0;
        double rate = 0.0;
    };
    DSPTime GetDSPTime() const;
    // The kit's DSP clock in frames (0 without a kit system).
    uint64_t GetDSPClock() const;
    uint64_t GetPausedDSPTicks() const { return m_PausedDSPTicks; }

    // A free channel playing the sound, paused when asked or when all sound is paused; a failure is
    // recorded as the last error (no log) and answers no channel.
    AudioKit::Channel PlaySound(AudioKit::Sound* sound, bool startPaused);
    // Sound creation for clips. A UTF-8 path (no open-user, open-memory, open-memory-point or Unicode
    // bit in mode) goes to the kit as UTF-16 with the Unicode bit; a stream asked as MPEG becomes the
    // audio-queue type; a format the kit refuses is tried once more as MPEG. Failures are recorded as the
    // last error without a log; success turns looping off.
    AudioKit::Sound* CreateSound(const char* nameOrData, AudioKit::CreateSoundExInfo& info, unsigned mode,
                                 bool hardware);
    // A sound read from a web request through the user file callbacks (the kit's stream thread reads
    // the request's partial data under its lock).
    AudioKit::Sound* CreateWebStreamSound(WWW& request, bool threeD, int type, int format, int frequency,
                                          int channels, bool stream, bool keepCompressed);
    // A sound whose PCM comes from the clip's movie stream buffer.
    AudioKit::Sound* CreateMovieStreamSound(AudioClip& clip, bool threeD);

    // The listener's 3D attributes as listener 0.
    void UpdateListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                  const Vector3f& up);
    // 1 (fixed) when the game object or an ancestor has a Rigidbody, else 2 (dynamic).
    static int GetVelocityUpdateMode(GameObject& gameObject);

    // List upkeep. Listeners and zones are kept as behaviours: the manager only runs their updates.
    void AddListener(AudioListNode<Behaviour>& node) { m_Listeners.PushBack(node); }
    void RemoveListener(AudioListNode<Behaviour>& node) { node.Unlink(); }
    // The listener added last, or null.
    Behaviour* GetActiveListener() const { return m_Listeners.Back(); }
    void AddReverbZone(AudioListNode<Behaviour>& node) { m_ReverbZones.PushBack(node); }
    void RemoveReverbZone(AudioListNode<Behaviour>& node) { node.Unlink(); }
    void ScheduleSource(AudioSource& source, double time);
    void RemoveSource(AudioSource& source);
    void MoveToPlayingOrPausedList(AudioSource& source, bool paused);
    bool IsInPlayingList(AudioSource& source) const;
    bool IsInPausedList(AudioSource& source) const;
    bool IsScheduled(AudioSource& source) const;

    // The buffer the script filters and script-generated clips read through, made on first use (null
    // without a script runtime or a kit system).
    ScriptAudioBuffer* GetScriptAudioBuffer();
    // The buffer without making it: what the mixer thread's script filters read (their units are made on
    // the main thread after the buffer).
    ScriptAudioBuffer* GetStoredScriptAudioBuffer() const { return m_ScriptBuffer; }

    AudioKit::System* GetKitSystem() const { return m_System; }
    bool IsKitInitialized() const { return m_System != nullptr && m_KitInitialized; }
    AudioKit::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
    AudioKit::ChannelGroup* GetFXIgnoreVolGroup() const { return m_FXIgnoreVol; }
    AudioKit::ChannelGroup* GetFXUseVolGroup() const { return m_FXUseVol; }
    AudioKit::ChannelGroup* GetNoFXIgnoreVolGroup() const { return m_NoFXIgnoreVol; }
    AudioKit::ChannelGroup* GetNoFXUseVolGroup() const { return m_NoFXUseVol; }
    const EngineString& GetLastErrorText() const { return m_LastErrorText; }
    int GetLastErrorCode() const { return m_LastErrorCode; }
    void RecordKitError(int result);
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    unsigned GetDriverCaps() const { return m_DriverCaps; }
    float GetAppliedVolume() const { return m_AppliedVolume; }

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    float GetRolloffScale() const { return m_RolloffScale; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    float GetSpeedOfSound() const { return m_SpeedOfSound; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
    int GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int length) { m_DSPBufferSize = length; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }

    // The eight bytes of audio-session data handed to System::init (the kit ignores them on this host).
    static void BuildPlatformData(bool prepareForRecording, bool overrideMusic, unsigned char out[8]);
    // The kit's device-list callback (kind 0 handled).
    static int DeviceListCallback(AudioKit::System* system, int kind, void* data1, void* data2);

private:
    void StartScheduledSources();
    void ApplyVolume();

    // Stored settings.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_SpeedOfSound = 347.0f;
    float m_DopplerFactor = 1.0f;
    int m_DefaultSpeakerMode = AudioKit::kSpeakerModeStereo;
    int m_DSPBufferSize = 0;
    bool m_DisableAudio = false;

    // Run-time state.
    float m_AppliedVolume = 1.0f;
    bool m_IsPaused = false;
    bool m_KitInitialized = false;
    AudioList<AudioSource> m_PlayingSources;
    AudioList<AudioSource> m_PausedSources;
    AudioList<AudioSource> m_ScheduledSources;
    AudioList<Behaviour> m_Listeners;
    AudioList<Behaviour> m_ReverbZones;
    AudioKit::System* m_System = nullptr;
    AudioKit::ChannelGroup* m_MasterGroup = nullptr;
    AudioKit::ChannelGroup* m_FXIgnoreVol = nullptr;
    AudioKit::ChannelGroup* m_FXUseVol = nullptr;
    AudioKit::ChannelGroup* m_NoFXIgnoreVol = nullptr;
    AudioKit::ChannelGroup* m_NoFXUseVol = nullptr;
    int m_ActiveSpeakerMode = AudioKit::kSpeakerModeStereo;
    unsigned m_DriverCaps = 0;
    int m_DriverSpeakerMode = AudioKit::kSpeakerModeStereo;
    EngineString m_LastErrorText;
    int m_LastErrorCode = 0;
    ScriptAudioBuffer* m_ScriptBuffer = nullptr;
    uint64_t m_PausedDSPTicks = 0;
    uint64_t m_PauseStartTicks = 0;
};

// Never null once the managers exist.
AudioManager& GetAudioManager();
// Null while the managers are being built.
AudioManager* GetAudioManagerPtr();
// The kit system while the kit is up, else null: kit objects of a closed kit went with it.
inline AudioKit::System* GetLiveAudioKitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->IsKitInitialized() ? manager->GetKitSystem() : nullptr;
}

// The kit's published text for a result code ("Unknown error." beyond the known codes).
const char* KitErrorText(int result);
