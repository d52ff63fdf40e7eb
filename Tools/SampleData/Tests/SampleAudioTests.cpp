// A player run on the sample bundle: its audio manager sets the kit up on the capture output, level 0's
// hum plays on awake (and again after a reload of the audio system),
// and the mixed output written with --audio-wav is not silent.

#include "Platform/AudioKit/AudioKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Tools/SampleData/SampleContent.h"
#include "Tools/SampleData/Tests/SampleRunSupport.h"

namespace
{
struct HumRun
{
    int frame = 0;
    bool sourceFound = false;
    bool playing = false;
    bool inPlayingList = false;
    bool loops = false;
    bool soundAfterReload = false;
    bool playingAfterReload = false;
    bool heardByTheCamera = false;
    bool threeD = false;
    float rolloffAtTheCamera = 0.0f;
};
HumRun s_Hum;

// After the first frame's time update: the hum started on awake when level 0 loaded.
void LookAtTheHum()
{
    if (++s_Hum.frame != 2)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    std::vector<Object*> sources;
    Object::FindAllDerivedObjects(ClassID::AudioSource, &sources, true);
    for (Object* object : sources)
    {
        auto* source = static_cast<AudioSource*>(object);
        GameObject* gameObject = source->GetGameObjectPtr();
        if (gameObject == nullptr || std::strcmp(gameObject->GetName(), sampledata::kHumNode) != 0)
            continue;
        s_Hum.sourceFound = true;
        s_Hum.playing = source->IsPlaying();
        s_Hum.inPlayingList = manager != nullptr && manager->IsInPlayingList(*source);
        s_Hum.loops = source->GetLoop();
        // Level 0's camera is the active listener, and the hum reaches it in 3D over its own curve.
        Behaviour* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
        s_Hum.heardByTheCamera = listener != nullptr && listener->GetGameObjectPtr() != nullptr &&
                                 listener->GetGameObject().FindComponentExactClass(ClassID::Camera) != nullptr;
        s_Hum.threeD = source->GetClip() != nullptr && source->GetClip()->Get3D() &&
                       source->GetRolloffMode() == AudioSource::kRolloffCustom;
        if (listener != nullptr && listener->GetGameObjectPtr() != nullptr)
            if (Transform* ear = listener->GetGameObject().QueryComponent<Transform>())
                if (Transform* hum = gameObject->QueryComponent<Transform>())
                    s_Hum.rolloffAtTheCamera =
                        source->CalculateRolloff(Magnitude(ear->GetPosition() - hum->GetPosition()));
        // A reload of the audio system (as after a device change) makes the clip's sound again; played
        // again, the hum goes on.
        AudioClip* clip = source->GetClip();
        if (clip == nullptr || manager == nullptr)
            continue;
        manager->ReloadAudioSystem();
        s_Hum.soundAfterReload = clip->GetSound() != nullptr;
        source->Play(0.0);
        s_Hum.playingAfterReload = source->IsPlaying();
    }
}

using SampleAudioTest = sampletest::SampleRunTest;

TEST_F(SampleAudioTest, TheHumPlaysOnAwakeAndIsHeard)
{
    s_Hum = HumRun();
    const std::string wav = folder / "heard.wav";
    options.frames = 30;
    options.extra = {"--audio-wav", wav};
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &LookAtTheHum;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    EXPECT_TRUE(s_Hum.sourceFound);
    EXPECT_TRUE(s_Hum.playing);
    EXPECT_TRUE(s_Hum.inPlayingList);
    EXPECT_TRUE(s_Hum.loops);
    EXPECT_TRUE(s_Hum.soundAfterReload);
    EXPECT_TRUE(s_Hum.playingAfterReload);
    EXPECT_TRUE(s_Hum.heardByTheCamera);
    EXPECT_TRUE(s_Hum.threeD);
    EXPECT_GT(s_Hum.rolloffAtTheCamera, 0.25f);
    EXPECT_LT(s_Hum.rolloffAtTheCamera, 1.0f);

    std::ifstream in(wav, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A float32 stereo WAV: the 44-byte header, then frames of two floats.
    ASSERT_GT(bytes.size(), 44u + 8u * 4800u);
    size_t sounding = 0;
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4)
    {
        float sample = 0.0f;
        std::memcpy(&sample, &bytes[i], 4);
        if (sample != 0.0f)
            ++sounding;
    }
    EXPECT_GT(sounding, (bytes.size() - 44) / 4 / 2) << "the hum should sound through most of the run";
}
} // namespace
