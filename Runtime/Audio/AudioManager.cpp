/*
 * Owns the kit's system object and drives all audio from it. Loading the settings creates the
 * system, picks output and speaker mode, and builds four channel groups; a changed speaker mode
 * tears everything down and rebuilds it on the same system object. Sources wait in a scheduled
 * list until Update gives them a start clock and moves them to the playing or paused list. Pausing
 * records DSP clock ticks, which are later subtracted from reported time and added to pending
 * starts. Sound creation goes through three paths, for names or memory, web requests and movie
 * clips, and each reports failure as null plus a recorded error.
 */
#include "Runtime/Audio/AudioManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptAudioBuffer.h"
#include "Runtime/Audio/WebSoundFile.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/CommandLine.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Utilities/UTF8.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Scripting/ScriptBehaviour.h"

namespace
{
constexpr int kRigidbodyClassID = 54;
constexpr int kScriptBehaviourClassID = 114;
constexpr unsigned kWebDecodeBufferSize = 16384;
constexpr unsigned kMovieDecodeBufferSize = 4096;

// CheckKitResult puts one of these in front of the kit's own error text, so the log tells which
// setup step failed.
const char* const kPrefixInit = "FMOD failed to initialize ... ";
const char* const kPrefixDrivers = "FMOD failed to get number of drivers ... ";
const char* const kPrefixNoSound = "FMOD failed to initialize nosound device ... ";
const char* const kPrefixCaps = "FMOD failed to get driver capabilities ... ";
const char* const kPrefixSpeakerMode = "FMOD failed to set speaker mode ... ";
const char* const kPrefixBufferSize = "FMOD failed to set DSP Buffer size ... ";
const char* const kPrefixSystemCallbacks = "FMOD failed to setup system callbacks ... ";
const char* const kPrefixChannelCallbacks = "FMOD failed to setup channel callbacks ... ";
const char* const kPrefixGroups = "FMOD failed to setup channel groups ... ";

// Kit memory by the kit's memory type.
MemoryLabel KitMemoryLabel(unsigned type)
{
    // Allocation, reallocation and freeing all derive the label here, so a block is freed under
    // the label it was allocated with as long as the kit passes the same type.
    switch (type)
    {
    case AudioKit::kMemoryStreamFile:
    case AudioKit::kMemoryStreamDecode:
        return kMemFMODStream;
    case AudioKit::kMemorySample:
        return kMemFMODSample;
    case AudioKit::kMemoryDSPBuffer:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}

void* KitAllocate(unsigned size, unsigned type)
{
    // Running out of memory comes back to the kit as null, which it can turn into an error result.
    return AllocateLabeled(size, 16, KitMemoryLabel(type), kAllocateOptionReturnNullIfOutOfMemory, "",
                           __LINE__);
}

void* KitReallocate(void* memory, unsigned size, unsigned type)
{
    return ReallocateLabeled(memory, size, 16, KitMemoryLabel(type), kAllocateOptionReturnNullIfOutOfMemory,
                             "", __LINE__);
}

void KitFree(void* memory, unsigned type)
{
    FreeLabeled(memory, KitMemoryLabel(type));
}

uint64_t ClockOf(unsigned high, unsigned low)
{
    // The high word is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    // High 1 and low 5 give 4294967301.
    return uint64_t(high) << 32 | low;
}

int OutputRate(AudioKit::System& system)
{
    int rate = 0;
    // The result is not checked: rate stays 0 if the kit doesn't fill it in, and callers have to
    // cope with that. GetDSPTime returns its default, and SecondsToFrames yields 0 frames.
    system.getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

// Seconds of DSP time to frames: truncated toward zero, and held inside the clock's range (a NaN or an
// infinite time would otherwise be undefined in the conversion).
uint64_t SecondsToFrames(double seconds, double rate)
{
    // 0.5 seconds at 48000 gives 24000 frames.
    const double frames = seconds * rate;
    // Written as a negated comparison so that NaN, which fails every comparison, lands here along
    // with zero and negative times.
    if (!(frames > 0.0))
        return 0;
    // As a double this literal rounds up to 2^64, so whatever passes the test is below 2^64 and
    // the cast is defined.
    if (frames >= 18446744073709551615.0)
        return UINT64_MAX;
    return uint64_t(frames);
}

// A start clock never wraps into the past: a sum beyond the clock's range stays at its end.
uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    // The test subtracts instead of adding, because UINT64_MAX - b can't wrap while a + b can.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The movie's PCM from the front of the clip's stream buffer, once enough of it is there.
int MoviePCMRead(AudioKit::Sound* sound, void* data, unsigned length)
{
    // The user data is the clip that CreateMovieStreamSound stored, so the clip has to outlive the
    // sound that reads from it.
    void* user = nullptr;
    if (sound == nullptr || sound->getUserData(&user) != AudioKit::kOk || user == nullptr)
        return AudioKit::kErrInvalidParam;
    return static_cast<AudioClip*>(user)->ReadMovieStreamBuffer(data, length);
}

// Released groups are forgotten.
void ReleaseGroup(AudioKit::ChannelGroup*& group)
{
    // Taking the pointer by reference clears the caller's member as well. Null is accepted, since
    // a setup that stopped partway leaves some groups unmade.
    if (group != nullptr)
        group->release();
    group = nullptr;
}

// The cast is unchecked: classID must be the ID of T or of a class derived from it. A class that
// isn't registered gives an empty list.
template <class T> std::vector<T*> FindObjectsOfClass(int classID)
{
    std::vector<Object*> found;
    if (Object::IsClassRegistered(classID))
        Object::FindAllDerivedObjects(classID, &found, true);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Object* object : found)
        out.push_back(static_cast<T*>(object));
    return out;
}
} // namespace

const char* KitErrorText(int result)
{
    // Parenthesised: the engine's log header has a macro of the same name.
    return (AudioKit::ErrorString)(result);
}

AudioManager::AudioManager(MemoryLabel label, ObjectCreateMode mode) : GlobalGameManager(label, mode) {}

AudioManager::~AudioManager()
{
    // Closing needs the system object alive, so its release comes second.
    CloseAudioSystem();
    if (m_System != nullptr)
        m_System->release();
    m_System = nullptr;
    // Sources, listeners and zones may outlive the manager. Clearing unlinks their nodes, so none
    // keeps pointing at a list root that is about to be destroyed.
    m_PlayingSources.Clear();
    m_PausedSources.Clear();
    m_ScheduledSources.Clear();
    m_Listeners.Clear();
    m_ReverbZones.Clear();
}

template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kMetaManagerSettings);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    // The build target is asked for only in writers, hence the compile-time test. Targets 18 and
    // 20 are written without the four middle fields, while readers always request them.
    bool middleFields = true;
    if constexpr (TransferFunction::IsWriting())
        middleFields = transfer.GetBuildTarget() != 18 && transfer.GetBuildTarget() != 20;
    if (middleFields)
    {
        transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    }
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

bool AudioManager::CheckKitResult(int result, const char* prefix)
{
    if (result == AudioKit::kOk)
        return true;
    // Recording comes first because the message below is built from m_LastErrorText.
    RecordKitError(result);
    LogEngineMessage(EngineString(prefix) + m_LastErrorText, 0, "", __LINE__, kLogError, 0);
    return false;
}

void AudioManager::RecordKitError(int result)
{
    m_LastErrorText = KitErrorText(result);
    m_LastErrorCode = result;
}

void AudioManager::BuildPlatformData(bool prepareForRecording, bool overrideMusic, unsigned char out[8])
{
    // Recording wins over the music override: with both set the category is 4, yet byte 5 is still
    // 0 because it follows overrideMusic alone.
    const uint32_t category = prepareForRecording ? 4u : overrideMusic ? 2u : 1u;
    std::memcpy(out, &category, 4);
    out[4] = 0;
    out[5] = overrideMusic ? 0 : 1;
    out[6] = 0;
    out[7] = 0;
}

bool AudioManager::InitAudioSystem()
{
    const EngineString debugLevel = GetFirstCommandLineArgumentValue("fmoddebuglevel");
    // A missing argument gives level 0, and so does text that doesn't start with a number, since
    // strtol returns 0 for it.
    const unsigned level = debugLevel.empty() ? 0u : unsigned(std::strtol(debugLevel.c_str(), nullptr, 10));
    // CloseAudioSystem closes the system but doesn't release it, so a reload skips this block and
    // configures the same object again.
    if (m_System == nullptr)
    {
        // Refused while another system of the process exists: the kit keeps the callbacks it has.
        AudioKit::Memory_Initialize(nullptr, 0, &KitAllocate, &KitReallocate, &KitFree, AudioKit::kMemoryAll);
        AudioKit::System* system = nullptr;
        if (!CheckKitResult(AudioKit::System_Create(&system), kPrefixInit))
            return false;
        // Stored only after creation succeeded. A null m_System is how the other methods recognise
        // that there is no audio.
        m_System = system;
    }
    // The kit's debug level is a setting of its system object (result ignored).
    m_System->setDebugLevel(level);
    // Output, speaker mode and buffer size have to be set before the kit's init, which is the last
    // step of InitOutput. Groups and sounds can only be made after it.
    if (!InitOutput())
        return false;
    m_KitInitialized = true;
    if (!CheckKitResult(m_System->setStreamBufferSize(kStreamBufferSize, AudioKit::kTimeUnitRawBytes),
                        kPrefixInit))
        return false;
    if (!CheckKitResult(m_System->setCallback(&AudioManager::DeviceListCallback), kPrefixSystemCallbacks))
        return false;
    if (!CheckKitResult(m_System->set3DRolloffCallback(&AudioSource::RolloffCallback),
                        kPrefixChannelCallbacks))
        return false;

    // Two branches hang below the master group: FX_IgnoreVol holds FX_UseVol, and NoFX_IgnoreVol
    // holds NoFX_UseVol. Master volume is set on the two inner groups, so sounds placed directly
    // in an outer group escape it, while listener filters on FX_IgnoreVol also process what comes
    // up from FX_UseVol. The chain stops at the first failure, leaving later groups unmade.
    if (!CheckKitResult(m_System->getMasterChannelGroup(&m_MasterGroup), kPrefixGroups) ||
        !CheckKitResult(m_System->createChannelGroup("FX_IgnoreVol", &m_FXIgnoreVol), kPrefixGroups) ||
        !CheckKitResult(m_System->createChannelGroup("FX_UseVol", &m_FXUseVol), kPrefixGroups) ||
        !CheckKitResult(m_System->createChannelGroup("NoFX_IgnoreVol", &m_NoFXIgnoreVol), kPrefixGroups) ||
        !CheckKitResult(m_System->createChannelGroup("NoFX_UseVol", &m_NoFXUseVol), kPrefixGroups) ||
        !CheckKitResult(m_MasterGroup->addGroup(m_FXIgnoreVol), kPrefixGroups) ||
        !CheckKitResult(m_FXIgnoreVol->addGroup(m_FXUseVol), kPrefixGroups) ||
        !CheckKitResult(m_MasterGroup->addGroup(m_NoFXIgnoreVol), kPrefixGroups) ||
        !CheckKitResult(m_NoFXIgnoreVol->addGroup(m_NoFXUseVol), kPrefixGroups))
        return false;

    // A later settings check compares against the project's value, not the one the driver forced.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    return true;
}

bool AudioManager::InitOutput()
{
    int drivers = 0;
    if (!CheckKitResult(m_System->getNumDrivers(&drivers), kPrefixDrivers))
        return false;
    // With no driver, or with audio disabled, the system still runs on the silent output, so the
    // rest of the setup and the callers need no special case.
    if (drivers == 0 || m_DisableAudio)
        if (!CheckKitResult(m_System->setOutput(AudioKit::kOutputNoSound), kPrefixNoSound))
            return false;
    int driver = 0;
    int driverMode = AudioKit::kSpeakerModeStereo;
    unsigned caps = 0;
    if (!CheckKitResult(m_System->getDriver(&driver), kPrefixCaps) ||
        !CheckKitResult(m_System->getDriverCaps(driver, &caps, nullptr, nullptr, &driverMode), kPrefixCaps))
        return false;
    m_DriverCaps = caps;
    m_DriverSpeakerMode = driverMode;

    // Takes the smaller of driver mode and project mode, except that a project value of 7 is kept
    // whatever the driver reports. Project 6 on a driver reporting 3 gives 3; project 2 on the
    // same driver stays 2.
    const int mode = m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != 7
                         ? m_DriverSpeakerMode
                         : m_DefaultSpeakerMode;
    m_ActiveSpeakerMode = mode;
    int result = m_System->setSpeakerMode(mode);
    // A refused mode isn't fatal by itself. Setup fails only if stereo is refused too, because
    // result is overwritten by the second attempt.
    if (result != AudioKit::kOk)
    {
        ErrorString(
            "FMOD could not set speaker mode to the one specified in the project settings. Falling back "
            "to stereo.");
        result = m_System->setSpeakerMode(AudioKit::kSpeakerModeStereo);
    }
    if (!CheckKitResult(result, kPrefixSpeakerMode))
        return false;

    const bool profiler = HasCommandLineArgument("fmodprofiler");
    // Zero keeps the kit's default buffer size.
    if (m_DSPBufferSize != 0)
        if (!CheckKitResult(
                m_System->setDSPBufferSize(unsigned(m_DSPBufferSize), AudioKit::kDefaultDSPBufferCount),
                kPrefixBufferSize))
            return false;

    unsigned char platformData[8];
    // Both stay false when there are no player settings, which makes category 1.
    bool recording = false;
    bool overrideMusic = false;
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        recording = settings->GetPrepareIOSForRecording();
        overrideMusic = settings->GetOverrideIPodMusic();
    }
    BuildPlatformData(recording, overrideMusic, platformData);
    return CheckKitResult(
        m_System->init(kMaxChannels, profiler ? AudioKit::kInitEnableProfile : 0u, platformData),
        kPrefixInit);
}

void AudioManager::CloseAudioSystem()
{
    if (m_System != nullptr)
    {
        // Teardown runs from users to resources: sources, filters and reverbs let go of their kit
        // objects first, then the groups go, then the clips' sounds, and the system closes last.
        // Closing earlier would leave those objects holding handles into a closed system.
        for (AudioSource* source : FindObjectsOfClass<AudioSource>(AudioSource::kClassID))
            source->Cleanup();
        for (AudioListener* listener : FindObjectsOfClass<AudioListener>(AudioListener::kClassID))
            listener->ReleaseFilterDSPs();
        for (AudioReverbZone* zone : FindObjectsOfClass<AudioReverbZone>(AudioReverbZone::kClassID))
            zone->ReleaseReverb();
        // Script filters whose units no source held; the behaviours make them again on the next request.
        for (ScriptBehaviour* behaviour : FindObjectsOfClass<ScriptBehaviour>(kScriptBehaviourClassID))
            if (AudioCustomFilter* filter =
                    AudioCustomFilter::FromDSP(static_cast<AudioKit::DSP*>(behaviour->GetAudioFilterDSP())))
                filter->Cleanup();
        ReleaseGroup(m_FXIgnoreVol);
        ReleaseGroup(m_NoFXIgnoreVol);
        ReleaseGroup(m_FXUseVol);
        ReleaseGroup(m_NoFXUseVol);
        // The master group was obtained from the system, not created here, so it is forgotten
        // without a release.
        m_MasterGroup = nullptr;
        for (AudioClip* clip : FindObjectsOfClass<AudioClip>(AudioClip::kClassID))
            clip->ReleaseSound();
        m_System->close();
        m_KitInitialized = false;
    }
    // The buffer was sized from the DSP block length and output channels, both of which may differ
    // after a reload. GetScriptAudioBuffer makes a new one on demand.
    if (m_ScriptBuffer != nullptr)
        KAVRA_DELETE(m_ScriptBuffer, kMemAudio);
    m_ScriptBuffer = nullptr;
}

void AudioManager::ReloadAudioSystem()
{
    CloseAudioSystem();
    InitAudioSystem();
    // Rebuilding goes the other way round from closing. Clips get their sounds back before the
    // sources are loaded again, and script filter units exist before ApplyFilters collects them
    // for the listeners.
    for (AudioClip* clip : FindObjectsOfClass<AudioClip>(AudioClip::kClassID))
        clip->Reload();
    for (ScriptBehaviour* behaviour : FindObjectsOfClass<ScriptBehaviour>(kScriptBehaviourClassID))
        if (behaviour->GetOrCreateAudioFilterDSP() != nullptr)
            behaviour->SetAudioFilterBypass(!behaviour->GetEnabled());
    for (AudioSource* source : FindObjectsOfClass<AudioSource>(AudioSource::kClassID))
        source->OnAfterLoad(0);
    m_Listeners.ForEach([](Behaviour& listener) { static_cast<AudioListener&>(listener).ApplyFilters(); });
    m_ReverbZones.ForEach([](Behaviour& zone) { static_cast<AudioReverbZone&>(zone).Init(); });
}

void AudioManager::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    if (m_System == nullptr)
    {
        InitAudioSystem();
        m_IsPaused = false;
        if (m_System == nullptr)
            return;
    }
    // A completed InitAudioSystem sets the active mode equal to the project's, so this fires when
    // the setting has changed and not on each load.
    if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
    {
        ReloadAudioSystem();
        if (m_System == nullptr)
            return;
    }
    // Done on every load, since volume, Doppler and rolloff can change without a reload, and
    // groups rebuilt by a reload need the volume again.
    ApplyVolume();
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::ApplyVolume()
{
    m_AppliedVolume = m_Volume;
    // The groups are null when setup stopped early; the value is remembered in m_AppliedVolume
    // either way.
    if (m_FXUseVol != nullptr)
        m_FXUseVol->setVolume(m_AppliedVolume);
    if (m_NoFXUseVol != nullptr)
        m_NoFXUseVol->setVolume(m_AppliedVolume);
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_System == nullptr)
        return 0;
    unsigned high = 0, low = 0;
    m_System->getDSPClock(&high, &low);
    return ClockOf(high, low);
}

void AudioManager::SetPause(bool pause)
{
    // A repeated call must not get past this: a second pause would move m_PauseStartTicks, and a
    // second resume would count the same pause twice.
    if (pause == m_IsPaused)
        return;
    m_IsPaused = pause;
    const uint64_t now = GetDSPClock();
    if (pause)
    {
        m_PauseStartTicks = now;
        m_PlayingSources.ForEach(
            [&](AudioSource& source)
            {
                // A source whose main channel isn't playing stays in the playing list, but its
                // one-shots are still paused below.
                if (source.IsPlaying())
                {
                    source.SetPausedByManager(true);
                    source.GetMainChannel().setPaused(true);
                    // The playing node is shared by both lists, so this push takes the source out
                    // of the list being walked. ForEach allows it because it has already read the
                    // next link.
                    m_PausedSources.PushBack(source.GetPlayingNode());
                }
                for (AudioSource::OneShot* shot : source.GetOneShots())
                    shot->channel.setPaused(true);
            });
        return;
    }
    // Paused at clock 48000 and resumed at 144000 adds 96000 ticks. At 48000 Hz the reported time
    // was 1 second before the pause and is 1 second again right after it.
    const uint64_t paused = now - m_PauseStartTicks;
    m_PausedDSPTicks += paused;
    m_PausedSources.ForEach(
        [&](AudioSource& source)
        {
            source.Play(0.0);
            // The kit's clock kept running during the pause, so a pending start is pushed back by
            // its length. With the pause above, a start at 60000 becomes 156000, still 12000 ticks
            // ahead.
            if (source.HasScheduledStart())
            {
                AudioKit::Channel channel = source.GetMainChannel();
                unsigned high = 0, low = 0;
                if (channel.getDelay(AudioKit::kDelayDSPClockStart, &high, &low) == AudioKit::kOk)
                {
                    const uint64_t start = ClockOf(high, low) + paused;
                    channel.setDelay(AudioKit::kDelayDSPClockStart, unsigned(start >> 32), unsigned(start));
                }
            }
        });
    m_PlayingSources.ForEach(
        [](AudioSource& source)
        {
            for (AudioSource::OneShot* shot : source.GetOneShots())
                shot->channel.setPaused(false);
        });
}

AudioManager::DSPTime AudioManager::GetDSPTime() const
{
    DSPTime time;
    if (m_System == nullptr)
        return time;
    const int rate = OutputRate(*m_System);
    // Guards the division below; the caller gets a default DSPTime, as it does without a system.
    if (rate <= 0)
        return time;
    // During a pause the clock is held at the tick where it began, because the current pause isn't
    // in m_PausedDSPTicks until SetPause ends it.
    const uint64_t clock = m_IsPaused ? m_PauseStartTicks : GetDSPClock();
    time.rate = double(rate);
    time.seconds = double(clock - m_PausedDSPTicks) / time.rate;
    return time;
}

void AudioManager::StartScheduledSources()
{
    // Dereferences m_System unchecked; Update tests it before calling.
    const double rate = double(OutputRate(*m_System));
    m_ScheduledSources.ForEach(
        [&](AudioSource& source)
        {
            AudioKit::Channel channel = source.GetMainChannel();
            const double t = source.GetScheduledTime();
            // The sign selects the meaning: positive is an absolute time on the scale GetDSPTime
            // reports, negative is a delay from now, and zero starts at once with no delay set.
            if (t != 0.0)
            {
                // Reported time leaves out pauses, so the absolute case adds them back to reach
                // the raw clock. At 48000 Hz with 96000 paused ticks, t = 2 starts at 192000; t =
                // -0.5 at clock 100000 starts at 124000.
                const uint64_t start = t > 0.0 ? SaturatingAdd(SecondsToFrames(t, rate), m_PausedDSPTicks)
                                               : SaturatingAdd(SecondsToFrames(-t, rate), GetDSPClock());
                channel.setDelay(AudioKit::kDelayDSPClockStart, unsigned(start >> 32), unsigned(start));
                source.SetHasScheduledStart(true);
            }
            const bool paused = source.IsPausedByManager() || m_IsPaused;
            // Unpausing follows setDelay, otherwise the channel could be heard before its start
            // clock is in place.
            channel.setPaused(paused);
            MoveToPlayingOrPausedList(source, paused);
        });
    // The loop moved the playing nodes only. The scheduled nodes are still linked and would be
    // started again next frame without this.
    m_ScheduledSources.Clear();
}

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    // Runs first so that sources started now are already in the playing list when it is updated
    // below. The kit's own update comes last and picks up the positions and settings written by
    // everything before it.
    StartScheduledSources();
    m_Listeners.ForEach([](Behaviour& listener) { listener.Update(); });
    m_PlayingSources.ForEach([](AudioSource& source) { source.Update(); });
    m_ReverbZones.ForEach([](Behaviour& zone) { zone.Update(); });
    m_System->update();
}

void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    // Reverb zones and the kit's update belong to the frame pass alone. Listeners and sources get
    // both calls.
    m_Listeners.ForEach([](Behaviour& listener) { listener.FixedUpdate(); });
    m_PlayingSources.ForEach([](AudioSource& source) { source.FixedUpdate(); });
}

void AudioManager::ScheduleSource(AudioSource& source, double time)
{
    source.SetScheduledTime(time);
    // Clears the mark of an earlier start, so a resume doesn't shift a delay that belongs to the
    // previous playback.
    source.SetHasScheduledStart(false);
    // Scheduling a source that is already waiting moves it to the end with its new time; it is
    // never queued twice.
    m_ScheduledSources.PushBack(source.GetScheduledNode());
}

void AudioManager::RemoveSource(AudioSource& source)
{
    // Two nodes cover all three lists, as playing and paused share one. Unlinking a node that is
    // in no list does nothing, so the source may be in any state.
    source.GetScheduledNode().Unlink();
    source.GetPlayingNode().Unlink();
}

void AudioManager::MoveToPlayingOrPausedList(AudioSource& source, bool paused)
{
    (paused ? m_PausedSources : m_PlayingSources).PushBack(source.GetPlayingNode());
}

bool AudioManager::IsInPlayingList(AudioSource& source) const
{
    // Walks the list, at a cost that grows with its length. The node's own IsInList couldn't tell
    // playing from paused.
    return m_PlayingSources.Contains(source.GetPlayingNode());
}

bool AudioManager::IsInPausedList(AudioSource& source) const
{
    return m_PausedSources.Contains(source.GetPlayingNode());
}

bool AudioManager::IsScheduled(AudioSource& source) const
{
    return m_ScheduledSources.Contains(source.GetScheduledNode());
}

AudioKit::Channel AudioManager::PlaySound(AudioKit::Sound* sound, bool startPaused)
{
    AudioKit::Channel channel;
    if (m_System == nullptr || sound == nullptr)
        return channel;
    // While the manager is paused, a new sound starts paused whatever the caller asked for.
    const int result =
        m_System->playSound(AudioKit::kChannelFree, sound, startPaused || m_IsPaused, &channel);
    if (result != AudioKit::kOk)
    {
        RecordKitError(result);
        // Returns a fresh channel and not the one handed to the failed call, which the kit may
        // have touched.
        return AudioKit::Channel();
    }
    return channel;
}

AudioKit::Sound* AudioManager::CreateSound(const char* nameOrData, AudioKit::CreateSoundExInfo& info,
                                           unsigned mode, bool hardware)
{
    if (m_System == nullptr)
        return nullptr;
    // Declared at function level because nameOrData may point into it, and both createSound
    // attempts below read that pointer.
    DynamicArray<uint16_t> wideName(kMemAudio);
    const unsigned openBits = AudioKit::kModeOpenUser | AudioKit::kModeOpenMemory |
                              AudioKit::kModeOpenMemoryPoint | AudioKit::kModeUnicode;
    // Only a plain name is converted to UTF-16. With any of these bits set the pointer is memory,
    // unused, or already wide, and converting it would corrupt it.
    if ((mode & openBits) == 0 && nameOrData != nullptr)
    {
        UTF8ToUTF16Array(EngineString(nameOrData), wideName);
        wideName.push_back(0);
        wideName.push_back(0);
        nameOrData = reinterpret_cast<const char*>(wideName.data());
        mode |= AudioKit::kModeUnicode;
    }
    if ((mode & AudioKit::kModeCreateStream) != 0)
    {
        // No hardware audio queue on this host: the kit decodes the queue type as MPEG.
        if (info.suggestedSoundType == AudioKit::kSoundTypeMPEG)
            info.suggestedSoundType = AudioKit::kSoundTypeAudioQueue;
        info.audioQueuePolicy = hardware ? 0 : 1;
    }
    AudioKit::Sound* sound = nullptr;
    int result = m_System->createSound(nameOrData, mode, &info, &sound);
    // Only a format error earns a second try, this time with MPEG suggested; other errors go
    // straight to the failure path.
    if (result == AudioKit::kErrFormat)
    {
        info.suggestedSoundType = AudioKit::kSoundTypeMPEG;
        result = m_System->createSound(nameOrData, mode, &info, &sound);
    }
    if (result != AudioKit::kOk)
    {
        RecordKitError(result);
        return nullptr;
    }
    sound->setMode(AudioKit::kModeLoopOff);
    return sound;
}

AudioKit::Sound* AudioManager::CreateWebStreamSound(WWW& request, bool threeD, int type, int format,
                                                    int frequency, int channels, bool stream,
                                                    bool keepCompressed)
{
    if (m_System == nullptr)
        return nullptr;
    AudioKit::CreateSoundExInfo info;
    info.decodeBufferSize = kWebDecodeBufferSize;
    info.suggestedSoundType = type;
    info.defaultFrequency = frequency;
    info.format = format;
    info.numChannels = channels;
    // The kit does its file access through these callbacks, so the data comes from the request,
    // which must stay alive for as long as the kit can still read.
    info.fileOpen = &WebSoundFileOpen;
    info.fileClose = &WebSoundFileClose;
    info.fileRead = &WebSoundFileRead;
    info.fileSeek = &WebSoundFileSeek;
    info.userData = &request;
    unsigned mode = AudioKit::kModeLoopNormal | AudioKit::kMode3DCustomRolloff | AudioKit::kModeSoftware |
                    (threeD ? AudioKit::kMode3D : AudioKit::kMode2D);
    // Raw data has no header, so the kit relies on the format, channel count and frequency filled
    // in above.
    if (type == AudioKit::kSoundTypeRaw)
        mode |= AudioKit::kModeOpenRaw;
    mode |= type == AudioKit::kSoundTypeMPEG ? AudioKit::kModeMPEGSearch : AudioKit::kModeIgnoreTags;
    // Streams are decoded while playing; otherwise the whole sound is loaded, compressed or
    // decoded as keepCompressed says. Accurate length, which requires scanning the MPEG data, is
    // requested only for loaded sounds.
    if (stream)
        mode |= AudioKit::kModeCreateStream;
    else
    {
        mode |= keepCompressed ? AudioKit::kModeCreateCompressedSample : AudioKit::kModeCreateSample;
        if (type == AudioKit::kSoundTypeMPEG)
            mode |= AudioKit::kModeAccurateTime;
    }
    AudioKit::Sound* sound = nullptr;
    // The request pointer stands in for the file name and is cast back to a string type only to
    // fit the parameter.
    const int result = m_System->createSound(reinterpret_cast<const char*>(&request), mode, &info, &sound);
    if (result != AudioKit::kOk)
    {
        RecordKitError(result);
        return nullptr;
    }
    sound->setMode(AudioKit::kModeLoopOff);
    return sound;
}

AudioKit::Sound* AudioManager::CreateMovieStreamSound(AudioClip& clip, bool threeD)
{
    if (m_System == nullptr)
        return nullptr;
    AudioKit::CreateSoundExInfo info;
    info.length = 0;
    info.decodeBufferSize = kMovieDecodeBufferSize;
    info.format = AudioKit::kFormatPCM16;
    info.defaultFrequency = clip.GetFrequency();
    info.numChannels = clip.GetChannelCount();
    // With open-user mode there is no file, hence the null name below: the kit pulls 16-bit PCM
    // through MoviePCMRead, which finds the clip in the user data.
    info.pcmReadCallback = &MoviePCMRead;
    info.userData = &clip;
    const unsigned mode = AudioKit::kModeLoopNormal | (threeD ? AudioKit::kMode3D : AudioKit::kMode2D) |
                          AudioKit::kModeSoftware | AudioKit::kModeCreateStream | AudioKit::kModeOpenUser |
                          AudioKit::kModeIgnoreTags | AudioKit::kMode3DCustomRolloff;
    AudioKit::Sound* sound = nullptr;
    const int result = m_System->createSound(nullptr, mode, &info, &sound);
    if (result != AudioKit::kOk)
    {
        RecordKitError(result);
        return nullptr;
    }
    sound->setMode(AudioKit::kModeLoopOff);
    return sound;
}

void AudioManager::UpdateListenerAttributes(const Vector3f& position, const Vector3f& velocity,
                                            const Vector3f& forward, const Vector3f& up)
{
    if (m_System == nullptr)
        return;
    const AudioKit::Vector p{position.x, position.y, position.z};
    const AudioKit::Vector v{velocity.x, velocity.y, velocity.z};
    const AudioKit::Vector f{forward.x, forward.y, forward.z};
    const AudioKit::Vector u{up.x, up.y, up.z};
    // Every listener writes to index 0, so if several update in one pass, the last in the list
    // determines what is heard.
    m_System->set3DListenerAttributes(0, &p, &v, &f, &u);
}

int AudioManager::GetVelocityUpdateMode(GameObject& gameObject)
{
    if (gameObject.FindComponentDerivedFrom(kRigidbodyClassID) != nullptr)
        return 1;
    // Climbs from the object's own transform to the root, so a listener on a camera three levels
    // below a Rigidbody also gets mode 1. Such objects move with the fixed step, and measuring
    // them per frame would give uneven velocities.
    for (Transform* transform = gameObject.QueryComponent<Transform>(); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner != nullptr && owner->FindComponentDerivedFrom(kRigidbodyClassID) != nullptr)
            return 1;
    }
    return 2;
}

ScriptAudioBuffer* AudioManager::GetScriptAudioBuffer()
{
    // Made on first use and then reused until CloseAudioSystem deletes it. Null is returned while
    // there is no system.
    if (m_ScriptBuffer != nullptr || m_System == nullptr)
        return m_ScriptBuffer;
    unsigned length = 0;
    int count = 0;
    int outputChannels = 0;
    m_System->getDSPBufferSize(&length, &count);
    m_System->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr, nullptr, nullptr);
    // Script filters run in the mix, whose blocks have the output's channels: a filter array sized for the
    // largest input would never be the one handed out, and the mixer thread would allocate every block.
    ScriptAudioBuffer* buffer = KAVRA_NEW(ScriptAudioBuffer, kMemAudio)();
    // A block of 1024 frames with 2 output channels asks for 2048 samples. On failure nothing is
    // cached, so the next call tries again.
    if (!buffer->Init(kScriptReaderArrayLength, int(length) * outputChannels))
    {
        KAVRA_DELETE(buffer, kMemAudio);
        return nullptr;
    }
    m_ScriptBuffer = buffer;
    return m_ScriptBuffer;
}

int AudioManager::DeviceListCallback(AudioKit::System* system, int kind, void* /*data1*/, void* /*data2*/)
{
    if (kind != AudioKit::kSystemCallbackDeviceListChanged || system == nullptr)
        return AudioKit::kOk;
    int drivers = 0;
    int result = system->getNumDrivers(&drivers);
    if (result != AudioKit::kOk)
        return result;
    // With no device left there is nothing to switch to, and that isn't reported as an error.
    if (drivers == 0)
        return AudioKit::kOk;
    // Driver 0 is the system's default device. If the switch fails, the message is logged and the
    // kit also gets the error code.
    result = system->setDriver(0);
    if (result == AudioKit::kOk)
        return AudioKit::kOk;
    ErrorFormat(
        "Default audio device was changed, but the audio system failed to initialize it (%s). This may be "
        "because the audio device that Kavra was started on and the device switched to have different "
        "sampling rates or speaker configurations. To get sound back you can either adjust the sampling "
        "rate on the new device (on Windows using the control panel, on Mac via the Audio MIDI Setup "
        "application), switch back to the old device or restart Kavra.",
        KitErrorText(result));
    return result;
}

AudioManager& GetAudioManager()
{
    return static_cast<AudioManager&>(GetManagerFromContext(ManagerContext::kAudioManager));
}

AudioManager* GetAudioManagerPtr()
{
    // The pointer form is for callers that can run without a manager, such as the listener's
    // hooks, which test it for null.
    return static_cast<AudioManager*>(GetManagerPtrFromContext(ManagerContext::kAudioManager));
}
