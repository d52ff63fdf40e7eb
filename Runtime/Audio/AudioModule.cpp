#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Video/BaseVideoTexture.h"
#include "Runtime/Audio/Video/WebCamTexture.h"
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
    void StopVideoTextures() override { ::StopVideoTextures(); }
    void UpdateVideoTextures() override { ::UpdateVideoTextures(); }
    void PauseVideoTextures() override { ::PauseVideoTextures(); }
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

void RegisterAudioModule()
{
    SetModuleClassCallbacks(AudioManager::kClassID,
                            ClassCallbacks{&AudioManager::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(AudioClip::kClassID,
                            ClassCallbacks{&AudioClip::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(AudioBehaviour::kClassID,
                            ClassCallbacks{&AudioBehaviour::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(
        AudioSource::kClassID,
        ClassCallbacks{&AudioSource::RegisterClass, &AudioSource::InitializeClass, nullptr, nullptr});
    // Last: the webcam texture (its registration makes sure the texture base is there first).
    SetModuleClassCallbacks(WebCamTexture::kClassID,
                            ClassCallbacks{&WebCamTexture::RegisterClass, nullptr, nullptr, nullptr});
    SetAudioModuleFactory(&CreateAudioModule);
}
