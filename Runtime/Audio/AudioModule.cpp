/*
 * Ties the audio classes to the engine: registration hands each class's callbacks to the module
 * list and installs a factory that answers the one IAudio object. That object keeps no state of
 * its own; its calls go on to the audio manager, the video texture functions, a clip or a script
 * filter. Calls that need the manager look it up each time and do nothing while it is null. A clip
 * made here comes back loaded or not at all, since one whose loading fails is destroyed before the
 * call returns.
 */
#include "Runtime/Audio/AudioModule.h"

#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Video/BaseVideoTexture.h"
#include "Runtime/Audio/Video/WebCamTexture.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/ScriptBehaviour.h"

namespace
{
// A new clip as engine objects made by code are: a fresh instance ID, then its reset.
AudioClip* NewClip()
{
    auto* clip = static_cast<AudioClip*>(ProduceObjectOfClass<AudioClip>(kMemAudio, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    Object::AllocateInstanceID(clip);
    clip->Reset();
    return clip;
}

// The text after the last "/" of a URL's path (the path ends at the first "?" or "#").
EngineString LastPathElement(const EngineString& url)
{
    // For "media/intro.ogg?x=a/b" the scan stops at the "?" (15), so the slash in the query is not
    // seen; walking back stops at 6 and answers "intro.ogg". Without a slash the whole path is the
    // answer, and a path ending in a slash gives an empty string.
    const char* text = url.c_str();
    const size_t end = std::strcspn(text, "?#");
    size_t start = end;
    while (start > 0 && text[start - 1] != '/')
        --start;
    return EngineString(text + start, end - start);
}

class AudioModule : public IAudio
{
public:
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }
    // The leading :: reaches the free functions; without it each of these overrides would call
    // itself without end.
    void StopVideoTextures() override { ::StopVideoTextures(); }
    void UpdateVideoTextures() override { ::UpdateVideoTextures(); }
    void PauseVideoTextures() override { ::PauseVideoTextures(); }
    AudioClip* CreateAudioClipFromWWW(WWW& request, bool threeD, bool stream, bool keepCompressed,
                                      int audioType) override
    {
        AudioClip* clip = NewClip();
        if (clip == nullptr)
            return nullptr;
        // InitWebStream is not told whether the sound is 3D, so the choice is stored on the clip
        // first.
        clip->Set3D(threeD);
        if (!clip->InitWebStream(&request, nullptr, stream, keepCompressed, audioType))
        {
            // The clip already has an instance ID here, so it has to be destroyed as an engine
            // object and not just dropped.
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }
    AudioClip* CreateAudioClipFromMovie(MovieAudioSource& movie) override
    {
        AudioClip* clip = NewClip();
        if (clip == nullptr)
            return nullptr;
        clip->SetName(LastPathElement(movie.url).c_str());
        if (!clip->InitFromMemory(movie.audioBytes.data(), movie.audioBytes.size(), false, false, 1, false,
                                  AudioKit::kSoundTypeOggVorbis, 2))
        {
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }
    bool IsFormatSupported(const char* extension) override
    {
        // A null extension is answered here and never reaches the free function.
        return extension != nullptr && ::IsFormatSupported(extension);
    }
    void* GetOrCreateFilterDSP(AudioCustomFilter& filter) override { return filter.GetOrCreateDSP(); }
    AudioCustomFilter* CreateAudioCustomFilter(Object& behaviour) override
    {
        // Answers null when the object is not a script behaviour. The filter is allocated under
        // kMemAudio and belongs to the caller, who gives it back through DestroyAudioCustomFilter,
        // which frees under the same label.
        ScriptBehaviour* script = CastToScriptBehaviour(&behaviour);
        return script != nullptr ? KAVRA_NEW(AudioCustomFilter, kMemAudio)(*script) : nullptr;
    }
    void* GetFilterDSP(AudioCustomFilter& filter) override { return filter.GetDSP(); }
    void SetDSPBypass(void* dsp, bool bypass) override
    {
        // The cast checks nothing, so the pointer must be a kit DSP or null. A unit that belongs
        // to a script filter is switched through its filter; another unit is switched directly.
        auto* unit = static_cast<AudioKit::DSP*>(dsp);
        if (AudioCustomFilter* filter = AudioCustomFilter::FromDSP(unit))
            filter->SetBypass(bypass);
        else if (unit != nullptr)
            unit->setBypass(bypass);
    }
    void ReapplyAudioSettings() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->ReapplyAudioSettings();
    }
    void DestroyAudioCustomFilter(AudioCustomFilter* filter) override
    {
        if (filter != nullptr)
            KAVRA_DELETE(filter, kMemAudio);
    }
};

IAudio* CreateAudioModule()
{
    // Built on the first call and shared by later ones, so a caller must not delete the answer.
    static AudioModule s_Module;
    return &s_Module;
}
} // namespace

// T must offer kClassID and a static RegisterClass. The initialize callback is optional, and the
// last two callback slots stay null.
template <class T> void SetAudioClassCallbacks(void (*initialize)() = nullptr)
{
    SetModuleClassCallbacks(T::kClassID, ClassCallbacks{&T::RegisterClass, initialize, nullptr, nullptr});
}

void RegisterAudioModule()
{
    SetAudioClassCallbacks<AudioManager>();
    SetAudioClassCallbacks<AudioListener>(&AudioListener::InitializeClass);
    SetAudioClassCallbacks<AudioSource>(&AudioSource::InitializeClass);
    SetAudioClassCallbacks<AudioClip>();
    SetAudioClassCallbacks<AudioBehaviour>();
    SetAudioClassCallbacks<AudioReverbFilter>();
    SetAudioClassCallbacks<AudioHighPassFilter>();
    SetAudioClassCallbacks<AudioChorusFilter>();
    SetAudioClassCallbacks<AudioReverbZone>();
    SetAudioClassCallbacks<AudioEchoFilter>();
    SetAudioClassCallbacks<AudioLowPassFilter>();
    SetAudioClassCallbacks<AudioDistortionFilter>();
    SetAudioClassCallbacks<AudioFilter>();
    // Last: the webcam texture (its registration makes sure the texture base is there first).
    SetAudioClassCallbacks<WebCamTexture>();
    SetAudioModuleFactory(&CreateAudioModule);
}
