#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"

namespace
{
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
    void ReapplyAudioSettings() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->ReapplyAudioSettings();
    }
};

IAudio* CreateAudioModule()
{
    static AudioModule s_Module;
    return &s_Module;
}
} // namespace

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
    SetAudioModuleFactory(&CreateAudioModule);
}
