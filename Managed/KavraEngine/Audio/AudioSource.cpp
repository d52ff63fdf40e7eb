/*
 * Passes the mixer clock and the audio source's members on to the engine's internal calls. A call
 * from the runtime enters through a thunk, which for a source wraps the pointer in a Ref and calls
 * the C++ member; the member fetches the native function and calls it with the source as first
 * argument. No playback state is kept on this side, so each getter asks the engine again. The
 * tables at the end bind the managed names to the thunks.
 */
#include "Managed/KavraEngine/Audio/AudioSource.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

// The first pair of parentheses fetches the native function and the second calls it. The clock
// belongs to no source, so no object is passed.
double AudioSettings::get_dspTime()
{
    return icall::Get_AudioSettings_get_dspTime()();
}

float AudioSource::get_volume()
{
    return icall::Get_AudioSource_get_volume()(this);
}

void AudioSource::set_volume(float value)
{
    icall::Get_AudioSource_set_volume()(this, value);
}

void AudioSource::set_pitch(float value)
{
    icall::Get_AudioSource_set_pitch()(this, value);
}

void AudioSource::set_clip(AudioClip* value)
{
    icall::Get_AudioSource_set_clip()(this, value);
}

// Passes a delay of 0, so both forms of Play end in the same internal call.
void AudioSource::Play()
{
    Play(0);
}

void AudioSource::Play(uint64_t delay)
{
    icall::Get_AudioSource_Play()(this, delay);
}

void AudioSource::PlayScheduled(double time)
{
    icall::Get_AudioSource_PlayScheduled()(this, time);
}

void AudioSource::Stop()
{
    icall::Get_AudioSource_Stop()(this);
}

// The native result passes through BoolResult rather than being returned directly as a C++ bool.
bool AudioSource::get_isPlaying()
{
    return icall::BoolResult(icall::Get_AudioSource_get_isPlaying()(this));
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    icall::Get_AudioSource_PlayOneShot()(this, clip, volumeScale);
}

void AudioSource::set_priority(int32_t value)
{
    icall::Get_AudioSource_set_priority()(this, value);
}

namespace
{
// Static thunks have an unused pointer where an instance thunk has self.
double AudioSettings_get_dspTime_thunk(void*, const Method*)
{
    return AudioSettings::get_dspTime();
}

// The temporary Ref lives to the end of the full expression, so it spans the whole member call.
// The other source thunks rely on the same lifetime.
float AudioSource_get_volume_thunk(AudioSource* self, const Method*)
{
    return Ref<AudioSource>(self)->get_volume();
}
void AudioSource_set_volume_thunk(AudioSource* self, float value, const Method*)
{
    Ref<AudioSource>(self)->set_volume(value);
}
void AudioSource_set_pitch_thunk(AudioSource* self, float value, const Method*)
{
    Ref<AudioSource>(self)->set_pitch(value);
}
void AudioSource_set_clip_thunk(AudioSource* self, AudioClip* value, const Method*)
{
    Ref<AudioSource>(self)->set_clip(value);
}
void AudioSource_Play_thunk(AudioSource* self, const Method*)
{
    Ref<AudioSource>(self)->Play();
}
void AudioSource_Play_delay_thunk(AudioSource* self, uint64_t delay, const Method*)
{
    Ref<AudioSource>(self)->Play(delay);
}
void AudioSource_PlayScheduled_thunk(AudioSource* self, double time, const Method*)
{
    Ref<AudioSource>(self)->PlayScheduled(time);
}
void AudioSource_Stop_thunk(AudioSource* self, const Method*)
{
    Ref<AudioSource>(self)->Stop();
}
bool AudioSource_get_isPlaying_thunk(AudioSource* self, const Method*)
{
    return Ref<AudioSource>(self)->get_isPlaying();
}
void AudioSource_PlayOneShot_thunk(AudioSource* self, AudioClip* clip, float volumeScale, const Method*)
{
    Ref<AudioSource>(self)->PlayOneShot(clip, volumeScale);
}
// Leaves out the scale, so the header's default of 1.0f applies and the native side still receives
// both arguments.
void AudioSource_PlayOneShot_clip_thunk(AudioSource* self, AudioClip* clip, const Method*)
{
    Ref<AudioSource>(self)->PlayOneShot(clip);
}
void AudioSource_set_priority_thunk(AudioSource* self, int32_t value, const Method*)
{
    Ref<AudioSource>(self)->set_priority(value);
}
} // namespace

// In the AudioSource table, Play and PlayOneShot are each entered twice under one name. Those
// entries differ only in their thunk, whose parameter list is what separates the overloads.
VANTOR_CLASS_BEGIN(AudioSettings, "KavraEngine", "AudioSettings", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("get_dspTime", &AudioSettings_get_dspTime_thunk)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AudioSource, "KavraEngine", "AudioSource", Behaviour, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD("get_volume", &AudioSource_get_volume_thunk)
VANTOR_METHOD("set_volume", &AudioSource_set_volume_thunk)
VANTOR_METHOD("set_pitch", &AudioSource_set_pitch_thunk)
VANTOR_METHOD("set_clip", &AudioSource_set_clip_thunk)
VANTOR_METHOD("Play", &AudioSource_Play_thunk)
VANTOR_METHOD("Play", &AudioSource_Play_delay_thunk)
VANTOR_METHOD("PlayScheduled", &AudioSource_PlayScheduled_thunk)
VANTOR_METHOD("Stop", &AudioSource_Stop_thunk)
VANTOR_METHOD("get_isPlaying", &AudioSource_get_isPlaying_thunk)
VANTOR_METHOD("PlayOneShot", &AudioSource_PlayOneShot_clip_thunk)
VANTOR_METHOD("PlayOneShot", &AudioSource_PlayOneShot_thunk)
VANTOR_METHOD("set_priority", &AudioSource_set_priority_thunk)
VANTOR_CLASS_END()
} // namespace kavraengine
