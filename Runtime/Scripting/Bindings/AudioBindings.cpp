// The callbacks of KavraEngine.AudioSettings and KavraEngine.AudioSource. A null or destroyed source
// raises the managed null-reference exception and does nothing else.

#include <cmath>
#include <cstdint>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

namespace
{
// The sample rate a script's delay in samples counts at.
constexpr double kScriptDelayRate = 44100.0;
} // namespace

double AudioSettings_get_dspTime()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPTime().seconds : 0.0;
}

float AudioSource_get_volume(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<AudioSource>(self)->GetVolume();
}

void AudioSource_set_volume(ScriptingObjectPtr self, float value)
{
    WrapperToNativeObjectOrThrow<AudioSource>(self)->SetVolume(value);
}

void AudioSource_set_pitch(ScriptingObjectPtr self, float value)
{
    AudioSource* source = WrapperToNativeObjectOrThrow<AudioSource>(self);
    if (std::isinf(value))
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!",
                            source->GetInstanceID());
    else if (std::isnan(value))
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!",
                            source->GetInstanceID());
    else
        source->SetPitch(value);
}

void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    WrapperToNativeObjectOrThrow<AudioSource>(self)->SetClip(WrapperToNativeObject<AudioClip>(clip));
}

// The delay in samples at 44100 Hz. Any delay, however long, is a start in the future: the manager
// saturates the start clock.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource* source = WrapperToNativeObjectOrThrow<AudioSource>(self);
    if (delay != 0)
        WarningStringObject(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed "
            "instead!",
            source->GetInstanceID());
    source->Play(-double(delay) / kScriptDelayRate);
}

// A time before 0 (or NaN) starts at once.
void AudioSource_PlayScheduled(ScriptingObjectPtr self, double time)
{
    WrapperToNativeObjectOrThrow<AudioSource>(self)->Play(time > 0.0 ? time : 0.0);
}

void AudioSource_Stop(ScriptingObjectPtr self)
{
    WrapperToNativeObjectOrThrow<AudioSource>(self)->Stop(true);
}

ScriptingBool AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return ToScriptingBool(WrapperToNativeObjectOrThrow<AudioSource>(self)->IsPlaying());
}

void AudioSource_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource* source = WrapperToNativeObjectOrThrow<AudioSource>(self);
    if (AudioClip* native = WrapperToNativeObject<AudioClip>(clip))
        source->PlayOneShot(*native, volumeScale);
}

void AudioSource_set_priority(ScriptingObjectPtr self, int32_t value)
{
    WrapperToNativeObjectOrThrow<AudioSource>(self)->SetPriority(value);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/AudioBindings.def"
#undef KAVRA_BINDING
