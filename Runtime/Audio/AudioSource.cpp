/*
 * Plays an object's clip, or its first script filter when it has no clip, on one main channel, and
 * layers one-shot sounds on further channels that each keep their own record. Setters store a
 * value and send it to the channels at once through ForEachChannel. All channels feed the dry
 * group, which runs through the wet group holding the object's filters unless effects are
 * bypassed. Play and PlayOneShot set up groups, channel, filters and settings before unpausing,
 * then hand the source to the manager's lists. DoUpdate moves the sounds in 3D and drops finished
 * one-shots; the kit asks RolloffCallback for distance gain.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioValues.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ScriptBehaviour.h"

namespace
{
// Lets Update3D find a body by class ID alone; its velocity is then asked of the physics module
// interface.
constexpr int kRigidbodyClassID = 54;
constexpr float kMinMaxDistanceGap = 0.000001f;

// Reports a failed kit call and carries on. A caller that has to stop on failure checks the result
// itself, as PlayScriptFilter does.
void LogKitFailure(int result, int instanceID)
{
    if (result != AudioKit::kOk)
        ErrorStringObject(KitErrorText(result), instanceID);
}

// Channel user data holds either a source or a one-shot record, told apart by the lowest address
// bit: 0x1001 is the record at 0x1000, while 0x1000 is a source and gives null here. This needs
// both types at even addresses.
AudioSource::OneShot* OneShotFromUserData(void* user)
{
    const uintptr_t bits = reinterpret_cast<uintptr_t>(user);
    return (bits & 1u) != 0 ? reinterpret_cast<AudioSource::OneShot*>(bits & ~uintptr_t(1)) : nullptr;
}

// Sets the tag bit that OneShotFromUserData tests and strips. A record stored untagged would be
// taken for an AudioSource by FromChannel.
void* UserDataOf(AudioSource::OneShot* shot)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(shot) | 1u);
}

// A one-key curve gives its value; otherwise the curve at x held inside its time range.
float EvaluateHeld(AnimationCurve& curve, float x)
{
    // The single key's value is read directly, so x plays no part, not even when it is NaN.
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    float begin = 0.0f, end = 0.0f;
    curve.GetRange(begin, end);
    // NaN passes through min and max unpredictably, so it is replaced first. With keys from 0 to
    // 1, an x of 1.4 is evaluated at 1 and NaN at 0.
    if (std::isnan(x))
        x = begin;
    return curve.Evaluate(std::min(std::max(x, begin), end));
}

// Fills only an empty curve, so stored keys survive. Reset depends on this: it empties the curves
// and lets CheckConsistency put the default keys back.
void DefaultKeys(AnimationCurve& curve, std::initializer_list<AnimationCurve::Key> keys)
{
    if (curve.GetKeyCount() == 0)
        curve.Assign(keys.begin(), keys.size());
}

// Registered under this class's ID, which is what makes the static cast valid. A filter added
// while the source exists joins the wet group without waiting for the next Play.
void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->AttachFiltersToWetGroup();
}

// The sound's default frequency, not the channel's current one. False when the channel has no
// current sound or the kit call fails; SetPitch then leaves that channel's frequency alone.
bool FrequencyOf(AudioKit::Channel channel, float& frequency)
{
    AudioKit::Sound* sound = nullptr;
    return channel.getCurrentSound(&sound) == AudioKit::kOk && sound != nullptr &&
           sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == AudioKit::kOk;
}
} // namespace

// Besides the ranges, this gives the three curves their default keys, so a new source can be
// evaluated before anything is loaded into it.
AudioSource::AudioSource(MemoryLabel label, ObjectCreateMode mode) : AudioBehaviour(label, mode)
{
    ClampStoredValues();
}

AudioSource::~AudioSource()
{
    // Channels still playing would hand the kit's rolloff callback a source or record that is gone.
    if (m_Channel)
        m_Channel.stop();
    for (OneShot* shot : m_OneShots)
    {
        shot->channel.stop();
        KAVRA_DELETE(shot, kMemAudio);
    }
    // Released after the loops above have stopped the channels that play into these groups.
    ReleaseGroups();
    m_OneShots.clear();
    m_PlayingNode.Unlink();
    m_ScheduledNode.Unlink();
}

void AudioSource::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidAddComponent, &OnDidAddComponent,
                                       ClassID::Component);
}

// The strings are the names in stored data and differ from several fields ("Pan2D" for m_Pan), so
// renaming one loses the stored value. The cone angles and cone volume are not stored.
template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kMetaManagerSettings);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    // Reading can bring in values out of range or empty curves, so they are corrected here;
    // writing leaves the fields as they are.
    if constexpr (TransferFunction::IsReading())
        ClampStoredValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    ClampStoredValues();
}

// Shared by the constructor, loading and CheckConsistency. The minimum distance has to be settled
// before the maximum, whose lower bound is computed from it.
void AudioSource::ClampStoredValues()
{
    m_Volume = AudioClampOr(m_Volume, 0.0f, 1.0f, 1.0f);
    m_Pitch = AudioClampOr(m_Pitch, -3.0f, 3.0f, 1.0f);
    m_Priority = std::min(std::max(m_Priority, 0), 255);
    m_DopplerLevel = AudioClampOr(m_DopplerLevel, 0.0f, 5.0f, 1.0f);
    m_MinDistance = AudioAtLeastOr(m_MinDistance, 0.0f, 1.0f);
    m_MaxDistance = AudioAtLeastOr(m_MaxDistance, m_MinDistance + kMinMaxDistanceGap, 500.0f);
    // The fallback of 500 can itself lie below a large minimum: with a minimum of 800 it is raised
    // here to about 800.
    if (m_MaxDistance < m_MinDistance + kMinMaxDistanceGap)
        m_MaxDistance = m_MinDistance + kMinMaxDistanceGap;
    m_Pan = AudioClampOr(m_Pan, -1.0f, 1.0f, 0.0f);
    DefaultKeys(m_RolloffCustomCurve, {AnimationCurve::Key(0.0f, 1.0f), AnimationCurve::Key(1.0f, 0.0f)});
    DefaultKeys(m_PanLevelCustomCurve, {AnimationCurve::Key(0.0f, 1.0f)});
    DefaultKeys(m_SpreadCustomCurve, {AnimationCurve::Key(0.0f, 0.0f)});
    // A one-key curve acts as a plain constant in EvaluateHeld, so its value is held to 0 to 1; a
    // stored 1.5 becomes 1. The key is changed in place, hence the cache invalidation. Curves with
    // more keys are left as stored.
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
        if (curve->GetKeyCount() == 1)
        {
            curve->GetKey(0).value = AudioClampOr(curve->GetKey(0).value, 0.0f, 1.0f, 0.0f);
            curve->InvalidateCache();
        }
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_InsideConeAngle = 360.0f;
    m_OutsideConeAngle = 360.0f;
    m_OutsideConeVolume = 1.0f;
    m_Loop = m_Mute = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    // Emptied rather than given keys here, because CheckConsistency below fills empty curves with
    // the defaults.
    m_RolloffCustomCurve.Assign(nullptr, 0);
    m_PanLevelCustomCurve.Assign(nullptr, 0);
    m_SpreadCustomCurve.Assign(nullptr, 0);
    CheckConsistency();
}

// The game object is tested before IsActive, so a source without one counts as inactive.
bool AudioSource::IsActiveAndEnabled() const
{
    return GetEnabled() && GetGameObjectPtr() != nullptr && IsActive();
}

void AudioSource::OnAfterLoad(int awakeMode)
{
    const bool active = GetGameObjectPtr() != nullptr && IsActive();
    if (active)
        SetupChannelGroups();
    ApplyAllSettings();
    // Seeds the position from which Update3D measures movement. If m_LastPosition still held the
    // origin, a source loaded at (100, 0, 0) would seem to have travelled 100 units in one step
    // and get a huge Doppler velocity.
    if (active && (awakeMode & (1 | 4 | 8)) != 0)
        if (Transform* transform = GetGameObject().QueryComponent<Transform>())
            m_LastPosition = transform->GetPosition();
    Super::OnAfterLoad(awakeMode);
}

// Operation 1 keeps the channel groups. After any other they are gone, and SetupChannelGroups
// makes new ones at the next use.
void AudioSource::Deactivate(int operation)
{
    Super::Deactivate(operation);
    if (operation != 1)
        ReleaseGroups();
}

// 0 means undecided. The manager is asked once a game object exists and the answer is kept. Mode 1
// is served by FixedUpdate and mode 2 by Update, so at most one of them runs DoUpdate for a
// source.
int AudioSource::GetVelocityUpdateMode()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    return m_VelocityUpdateMode;
}

void AudioSource::Update()
{
    if (GetVelocityUpdateMode() == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    if (GetVelocityUpdateMode() == 1)
        DoUpdate();
}

// The IsPlaying test keeps a source that already plays from being restarted when it is enabled.
void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsInPlayMode() && !IsPlaying() && IsActiveAndEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

// Calls f for the main channel with a null record, then for each one-shot with its record; that
// null is how callers tell the two apart. f must not add or remove one-shots, since the list is
// being walked.
template <class F> void AudioSource::ForEachChannel(F&& f)
{
    if (m_Channel)
        f(m_Channel, static_cast<OneShot*>(nullptr));
    for (OneShot* shot : m_OneShots)
        f(shot->channel, shot);
}

// Clips are compared by instance ID, so setting the same clip again does not interrupt it. A
// different clip, or null, stops everything first, one-shots included.
void AudioSource::SetClip(AudioClip* clip)
{
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip.SetInstanceID(id);
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip.IsNull() ? nullptr : m_AudioClip.Get();
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = AudioClampOr(volume, 0.0f, 1.0f, 1.0f);
    // One-shots keep their own scale under the source's volume: a volume of 0.5 and a scale of 0.8
    // give 0.4.
    ForEachChannel([&](AudioKit::Channel channel, OneShot* shot)
                   { channel.setVolume(shot != nullptr ? m_Volume * shot->volumeScale : m_Volume); });
}

// Infinite and NaN values are logged and dropped, leaving the previous pitch in force. Movie clips
// are limited to 0 to 3, so they cannot run backwards.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        ErrorStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                          GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!",
                          GetInstanceID());
        return;
    }
    AudioClip* clip = GetClip();
    if (clip != nullptr && clip->IsMovie())
        pitch = std::min(std::max(pitch, 0.0f), 3.0f);
    m_Pitch = pitch;
    ForEachChannel(
        [&](AudioKit::Channel channel, OneShot*)
        {
            float frequency = 0.0f;
            // Multiplies the sound's default frequency, so repeated calls do not build up: at
            // 44100 Hz a pitch of 0.5 gives 22050 however often it is set.
            if (FrequencyOf(channel, frequency))
                channel.setFrequency(m_Pitch * frequency);
        });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::min(std::max(priority, 0), 255);
    ForEachChannel([&](AudioKit::Channel channel, OneShot*) { channel.setPriority(m_Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = AudioClampOr(level, 0.0f, 5.0f, 1.0f);
    ForEachChannel([&](AudioKit::Channel channel, OneShot*) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::ApplyDistances()
{
    ForEachChannel([&](AudioKit::Channel channel, OneShot*)
                   { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = AudioAtLeastOr(distance, 0.0f, 1.0f);
    ApplyDistances();
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = AudioAtLeastOr(distance, m_MinDistance, 500.0f);
    ApplyDistances();
}

void AudioSource::SetPan(float pan)
{
    m_Pan = AudioClampOr(pan, -1.0f, 1.0f, 0.0f);
    ForEachChannel([&](AudioKit::Channel channel, OneShot*) { channel.setPan(m_Pan); });
}

// One-shots have looping turned off whatever m_Loop says. A looping one would never finish, and
// DoUpdate would never delete its record.
void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ForEachChannel(
        [&](AudioKit::Channel channel, OneShot* shot)
        { channel.setMode(shot == nullptr && m_Loop ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff); });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([&](AudioKit::Channel channel, OneShot*) { channel.setMute(m_Mute); });
}

void AudioSource::ApplyCone()
{
    ForEachChannel(
        [&](AudioKit::Channel channel, OneShot*)
        { channel.set3DConeSettings(m_InsideConeAngle, m_OutsideConeAngle, m_OutsideConeVolume); });
}

void AudioSource::SetInsideConeAngle(float angle)
{
    m_InsideConeAngle = AudioClampOr(angle, 0.0f, 360.0f, 360.0f);
    ApplyCone();
}

void AudioSource::SetOutsideConeAngle(float angle)
{
    m_OutsideConeAngle = AudioClampOr(angle, 0.0f, 360.0f, 360.0f);
    ApplyCone();
}

void AudioSource::SetOutsideConeVolume(float volume)
{
    m_OutsideConeVolume = AudioClampOr(volume, 0.0f, 1.0f, 1.0f);
    ApplyCone();
}

// Changes the routing of the groups, not of single channels, so sounds already playing follow at
// once. The other two bypass setters work through the same call.
void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    SetupChannelGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    SetupChannelGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    SetupChannelGroups();
}

// Sends the stored values again through the setters, for channels that have just been created or
// resumed. Every channel is touched, not only the newest, but the closing 2D or 3D mode goes to
// the main channel alone.
void AudioSource::ApplyAllSettings()
{
    ApplyCone();
    SetupChannelGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    ApplyDistances();
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    if (AudioClip* clip = GetClip())
        if (m_Channel)
            m_Channel.setMode(clip->Get3D() ? AudioKit::kMode3D : AudioKit::kMode2D);
}

// Without the bypass, default properties are still sent, which is what undoes an earlier bypass on
// a playing channel.
void AudioSource::ApplyReverbSend()
{
    AudioKit::ReverbChannelProperties properties;
    if (m_BypassReverbZones)
        properties.room = -10000;
    ForEachChannel([&](AudioKit::Channel channel, OneShot*) { channel.setReverbProperties(&properties); });
}

// Makes the two groups when missing, then connects them: dry to wet to the manager's group, or dry
// straight to the manager's group when effects are bypassed, so the filters on the wet group are
// skipped. Repeated calls reuse the groups and only renew the connections. Does nothing until the
// kit is initialized.
void AudioSource::SetupChannelGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || !manager->IsKitInitialized())
        return;
    AudioKit::System* system = manager->GetKitSystem();
    if (m_DryGroup == nullptr)
        LogKitFailure(system->createChannelGroup("Dry Group", &m_DryGroup), GetInstanceID());
    if (m_WetGroup == nullptr)
        LogKitFailure(system->createChannelGroup("Wet Group", &m_WetGroup), GetInstanceID());
    AudioKit::ChannelGroup* parent =
        m_BypassListenerEffects ? manager->GetNoFXUseVolGroup() : manager->GetFXUseVolGroup();
    // A group that could not be created was logged above and is still null, so no connection is
    // attempted.
    if (parent != nullptr && m_DryGroup != nullptr && m_WetGroup != nullptr)
    {
        if (m_BypassEffects)
            LogKitFailure(parent->addGroup(m_DryGroup), GetInstanceID());
        else
        {
            LogKitFailure(m_WetGroup->addGroup(m_DryGroup), GetInstanceID());
            LogKitFailure(parent->addGroup(m_WetGroup), GetInstanceID());
        }
    }
    ApplyReverbSend();
}

// Replaces the contents of out and tells whether any DSP was found. Without a game object the
// result is empty and false.
bool AudioSource::CollectFilterDSPs(std::vector<AudioKit::DSP*>& out, bool create)
{
    out.clear();
    if (GameObject* gameObject = GetGameObjectPtr())
        CollectAudioFilterDSPs(*gameObject, out, create);
    return !out.empty();
}

// Each DSP is removed from its present place before it is added, so calling this on every play
// does not stack filters up.
void AudioSource::AttachFiltersToWetGroup()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<AudioKit::DSP*> filters;
    CollectFilterDSPs(filters, true);
    for (AudioKit::DSP* dsp : filters)
    {
        // This DSP is the sound source of the main channel itself; moving it into the group would
        // take it away from that channel.
        if (dsp == m_ScriptFilterDSP)
            continue;
        dsp->remove();
        LogKitFailure(m_WetGroup->addDSP(dsp), GetInstanceID());
    }
}

// Used by Play when there is no clip: the first filter on the object generates the sound, and it
// has to be a custom script filter. With no filters at all it returns false without a warning. On
// success m_Channel is set but still paused, so Play can configure it before it is heard.
bool AudioSource::PlayScriptFilter(AudioManager& manager)
{
    std::vector<AudioKit::DSP*> filters;
    if (!CollectFilterDSPs(filters, true))
        return false;
    AudioCustomFilter* filter = AudioCustomFilter::FromDSP(filters[0]);
    if (filter == nullptr)
    {
        WarningFormatObject(
            GetInstanceID(),
            "Only custom filters can be played. Please add a custom filter or an audioclip to "
            "the audiosource (%s).",
            GetGameObject().GetName());
        return false;
    }
    AudioKit::DSP* dsp = filters[0];
    filter->SetPlayingSource(this);
    // Recorded before the kit is asked to play, because ForgetScriptFilterDSP uses it to undo the
    // claim on the filter if that fails.
    m_ScriptFilterDSP = dsp;
    LogKitFailure(dsp->remove(), GetInstanceID());
    AudioKit::Channel channel;
    const int played = manager.GetKitSystem()->playDSP(AudioKit::kChannelFree, dsp, true, &channel);
    LogKitFailure(played, GetInstanceID());
    if (played != AudioKit::kOk || !channel)
    {
        ForgetScriptFilterDSP();
        return false;
    }
    m_Channel = channel;
    // Set here because ApplyAllSettings chooses a mode only when there is a clip.
    m_Channel.setMode(AudioKit::kMode3D);
    return true;
}

// Takes the DSP out of the kit's graph and gives up the filter, but only if it still names this
// source; a claim made since by another source is left alone. Harmless to call when no script
// filter plays.
void AudioSource::ForgetScriptFilterDSP()
{
    if (m_ScriptFilterDSP == nullptr)
        return;
    LogKitFailure(m_ScriptFilterDSP->remove(), GetInstanceID());
    if (AudioCustomFilter* filter = AudioCustomFilter::FromDSP(m_ScriptFilterDSP))
        if (filter->GetPlayingSource() == this)
            filter->SetPlayingSource(nullptr);
    m_ScriptFilterDSP = nullptr;
}

// Starts the main channel, or resumes it if it is paused; a resume keeps the position and ignores
// time. A main channel that is not paused is stopped and started afresh while one-shots ring on.
// Returns quietly when audio is disabled, the clip fails to load or no channel is obtained.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    SetupChannelGroups();
    AudioClip* clip = GetClip();
    if (clip != nullptr && !clip->EnsureLoaded())
        return;
    if (m_Channel)
    {
        // The groups may have been released and made again since this channel started, so it is
        // attached to the current one.
        m_Channel.setChannelGroup(m_DryGroup);
        bool paused = false;
        if (m_Channel.getPaused(&paused) == AudioKit::kOk && paused)
        {
            ApplyAllSettings();
            m_Channel.setPaused(manager->GetPause());
            if (clip != nullptr)
                m_Channel.setMode(clip->Get3D() ? AudioKit::kMode3D : AudioKit::kMode2D);
            manager->MoveToPlayingOrPausedList(*this, manager->GetPause());
            return;
        }
        Stop(false);
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel();
    else if (!PlayScriptFilter(*manager))
        return;
    if (!m_Channel)
        return;
    m_Channel.setChannelGroup(m_DryGroup);
    AttachFiltersToWetGroup();
    // RolloffCallback finds the source through this pointer; without it the gain would be 0 at any
    // distance. It is stored untagged, unlike a one-shot's.
    m_Channel.setUserData(this);
    ApplyAllSettings();
    Update3D(m_Channel);
    m_Channel.setPosition(0, AudioKit::kTimeUnitPCM);
    manager->ScheduleSource(*this, time);
    m_PausedByManager = false;
    // Comes after the settings, 3D attributes, start position and schedule, so the first samples
    // are already right. While the manager is paused the channel stays paused and the source goes
    // to the paused list.
    m_Channel.setPaused(manager->GetPause());
    manager->MoveToPlayingOrPausedList(*this, manager->GetPause());
}

// Adds a channel beside whatever already plays. The record made for it belongs to this source and
// is deleted by Stop(true), RemoveChannel, DoUpdate or the destructor, whichever comes first.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    SetupChannelGroups();
    if (!clip.EnsureLoaded())
        return;
    AudioKit::Channel channel = clip.CreateChannel();
    AttachFiltersToWetGroup();
    // A play the kit could not give a channel (all busy with more important sounds) keeps no record.
    if (!channel)
        return;
    OneShot* shot = KAVRA_NEW(OneShot, kMemAudio)();
    shot->channel = channel;
    shot->clip = &clip;
    shot->volumeScale = volumeScale;
    shot->owner = this;
    channel.setUserData(UserDataOf(shot));
    channel.setChannelGroup(m_DryGroup);
    Vector3f position;
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        position = transform->GetPosition();
    const AudioKit::Vector kitPosition{position.x, position.y, position.z};
    channel.set3DAttributes(&kitPosition, nullptr);
    // Must precede ApplyAllSettings, which reaches the new channel only through this list and so
    // gives it its scaled volume, pitch and routing.
    m_OneShots.push_back(shot);
    ApplyAllSettings();
    channel.setPaused(manager->GetPause());
    manager->MoveToPlayingOrPausedList(*this, manager->GetPause());
}

// Always ends the main channel; one-shots end only when asked. While any of them remain, the
// source keeps its filters attached and its place with the manager.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStart = false;
    if (m_Channel)
        m_Channel.stop();
    m_Channel = AudioKit::Channel();
    // Follows the channel's stop, so the script filter is no longer being played when its DSP is
    // removed.
    ForgetScriptFilterDSP();
    if (stopOneShots)
    {
        for (OneShot* shot : m_OneShots)
        {
            shot->channel.stop();
            KAVRA_DELETE(shot, kMemAudio);
        }
        m_OneShots.clear();
    }
    if (m_OneShots.empty())
        BecomeIdle();
}

// Ends one channel, main or one-shot, and leaves the others playing. A channel that belongs to
// neither removes nothing. Once the last is gone the source goes idle.
void AudioSource::RemoveChannel(AudioKit::Channel channel)
{
    if (channel == m_Channel)
    {
        m_HasScheduledStart = false;
        m_Channel.stop();
        m_Channel = AudioKit::Channel();
        ForgetScriptFilterDSP();
    }
    else
    {
        for (size_t i = 0; i < m_OneShots.size(); ++i)
            if (m_OneShots[i]->channel == channel)
            {
                m_OneShots[i]->channel.stop();
                KAVRA_DELETE(m_OneShots[i], kMemAudio);
                m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
                break;
            }
    }
    if (!m_Channel && m_OneShots.empty())
        BecomeIdle();
}

// Takes the object's filter DSPs out of the graph and leaves the manager's lists. Collecting
// passes false for create, as there is no point in making a DSP only to remove it; the next play
// attaches them again.
void AudioSource::BecomeIdle()
{
    std::vector<AudioKit::DSP*> filters;
    CollectFilterDSPs(filters, false);
    for (AudioKit::DSP* dsp : filters)
        LogKitFailure(dsp->remove(), GetInstanceID());
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
}

// The tag has to be tested before the cast, since a one-shot's pointer leads to a record, not a
// source. Null for an empty or invalid channel and for one without user data.
AudioSource* AudioSource::FromChannel(AudioKit::Channel channel)
{
    void* user = nullptr;
    if (!channel || channel.getUserData(&user) != AudioKit::kOk || user == nullptr)
        return nullptr;
    if (OneShot* shot = OneShotFromUserData(user))
        return shot->owner;
    return static_cast<AudioSource*>(user);
}

bool AudioSource::IsPlaying() const
{
    if (!m_Channel)
        return false;
    bool paused = false;
    // Doubles as a check that the kit still knows the channel. One-shots are not considered: a
    // source with only those playing reports false.
    if (m_Channel.getPaused(&paused) != AudioKit::kOk)
        return false;
    if (!m_PausedByManager)
        return true;
    bool playing = false;
    return m_Channel.isPlaying(&playing) == AudioKit::kOk && playing && !paused;
}

void AudioSource::DoUpdate()
{
    if (!IsActiveAndEnabled())
        return;
    // The index advances only when a record is kept, because erasing moves the next one into the
    // same place.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* shot = m_OneShots[i];
        bool playing = false;
        if (shot->channel.isPlaying(&playing) != AudioKit::kOk || !playing || !Update3D(shot->channel))
        {
            shot->channel.stop();
            KAVRA_DELETE(shot, kMemAudio);
            m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
    if (!m_Channel)
        return;
    bool paused = false;
    const int result = m_Channel.getPaused(&paused);
    // The kit has already given up this channel, so the handle is dropped without a stop.
    if (result == AudioKit::kErrInvalidChannel)
    {
        m_HasScheduledStart = false;
        m_Channel = AudioKit::Channel();
    }
    else if (result == AudioKit::kOk && !paused)
        Update3D(m_Channel);
}

// False means the channel is no longer valid, and DoUpdate then deletes a one-shot. A missing
// transform returns true, so the sound plays on where it was last placed.
bool AudioSource::Update3D(AudioKit::Channel channel)
{
    bool playing = false;
    if (!channel || channel.isPlaying(&playing) == AudioKit::kErrInvalidChannel)
        return false;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return true;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity;
    // Dynamic sources (mode 2) have no body on their game object or above it: no search per frame.
    Component* body =
        GetVelocityUpdateMode() == 1 ? gameObject->FindComponentDerivedFrom(kRigidbodyClassID) : nullptr;
    // A body's own velocity is used if there is one; otherwise movement since m_LastPosition is
    // scaled by the inverse frame time, so 0.1 units in 0.02 s give 5 units per second.
    if (body != nullptr && GetIPhysics() != nullptr)
        velocity = GetIPhysics()->GetRigidbodyVelocity(*body);
    else if (TimeManager* time = GetTimeManagerPtr())
        velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    // The cone points along the transform's forward axis.
    Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    const float length = Magnitude(forward);
    // A transform scaled to almost nothing gives a zero direction instead of a division by nearly
    // zero.
    forward = length > 0.00001f ? forward / length : Vector3f();
    const AudioKit::Vector kitForward{forward.x, forward.y, forward.z};
    const AudioKit::Vector kitPosition{position.x, position.y, position.z};
    const AudioKit::Vector kitVelocity{velocity.x, velocity.y, velocity.z};
    channel.set3DConeOrientation(&kitForward);
    channel.set3DAttributes(&kitPosition, &kitVelocity);

    AudioManager* manager = GetAudioManagerPtr();
    Behaviour* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    if (listener != nullptr && listener->GetGameObjectPtr() != nullptr)
        if (Transform* listenerTransform = listener->GetGameObject().QueryComponent<Transform>())
        {
            const float distance = Magnitude(position - listenerTransform->GetPosition());
            // 1 at the maximum distance. Beyond the last key EvaluateHeld keeps the end value, so
            // pan level and spread stop changing there. A spread value of 0.25 becomes 90 degrees.
            const float x = distance / m_MaxDistance;
            channel.set3DPanLevel(EvaluateHeld(m_PanLevelCustomCurve, x));
            if (!m_AudioClip.IsNull())
                channel.set3DSpread(EvaluateHeld(m_SpreadCustomCurve, x) * 360.0f);
            auto* lowPass = static_cast<AudioLowPassFilter*>(
                gameObject->FindComponentExactClass(AudioLowPassFilter::kClassID));
            // The filter's cutoff is driven by distance only when its curve has at least two keys;
            // otherwise its own setting stays. Level 0 gives 22000, 0.5 gives 11005 and 1 gives
            // 10.
            if (lowPass != nullptr && lowPass->GetLowpassLevelCurve().GetKeyCount() > 1)
                lowPass->SetCutoffFrequency(22000.0f - 21990.0f * EvaluateHeld(lowPass->GetLowpassLevelCurve(), x));
        }
    m_LastPosition = position;
    return true;
}

// Turns a distance into a gain from 0 to 1; an unknown mode gives full volume.
float AudioSource::CalculateRolloff(float distance)
{
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        const AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
        // The manager's scale stretches only the part beyond the minimum: with minimum 1, scale 2
        // and distance 3 the distance becomes 5 and the gain 0.2.
        if (distance > m_MinDistance && scale != 1.0f)
            distance = m_MinDistance + scale * (distance - m_MinDistance);
        // Inside the minimum distance the quotient exceeds 1 and the final clamp brings it to full
        // volume. The floor avoids dividing by 0 at the listener.
        gain = m_MinDistance / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
    {
        const float range = m_MaxDistance - m_MinDistance;
        // With distances 1 and 5, a listener 2 away gets 3/4 = 0.75. An empty range would divide
        // by 0, so it gives full volume.
        gain = range <= 0.0f ? 1.0f : (m_MaxDistance - distance) / range;
        break;
    }
    case kRolloffCustom:
        gain = m_MaxDistance > 0.0f ? m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance) : 1.0f;
        break;
    default:
        break;
    }
    return AudioClampOr(gain, 0.0f, 1.0f, 0.0f);
}

// Called by the kit for main and one-shot channels alike; both lead back to the source whose
// rolloff settings apply. A channel without a source is silent.
float AudioSource::RolloffCallback(AudioKit::Channel channel, float distance)
{
    AudioSource* source = FromChannel(channel);
    return source != nullptr ? source->CalculateRolloff(distance) : 0.0f;
}

// The pointers are cleared whether or not the kit is live, so SetupChannelGroups makes new groups
// when the kit is initialized again.
void AudioSource::ReleaseGroups()
{
    // Groups of a closed kit were released with it.
    AudioManager* manager = GetAudioManagerPtr();
    const bool live = manager != nullptr && manager->IsKitInitialized();
    for (AudioKit::ChannelGroup** group : {&m_DryGroup, &m_WetGroup})
    {
        if (*group != nullptr && live)
            LogKitFailure((*group)->release(), GetInstanceID());
        *group = nullptr;
    }
}

// Stops all sound before releasing the DSPs it ran through, both those of filter components and
// those of script behaviours on the same object. The groups go last, once nothing plays into them.
void AudioSource::Cleanup()
{
    Stop(true);
    if (GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (auto* filter = ObjectDynamicCast<AudioFilter>(component))
                filter->ReleaseDSP();
            else if (auto* behaviour = ObjectDynamicCast<ScriptBehaviour>(component))
                if (AudioCustomFilter* script = AudioCustomFilter::FromDSP(
                        static_cast<AudioKit::DSP*>(behaviour->GetAudioFilterDSP())))
                    script->Cleanup();
        }
    ReleaseGroups();
}
