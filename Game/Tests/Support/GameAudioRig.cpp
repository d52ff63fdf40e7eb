/*
 * Runs game audio through the real mixer without a sound device and measures what comes out. SetUp
 * selects the capture output and then starts an audio manager; a test makes clips and sources,
 * calls Mix to render, and reads the result through Left or Captured. Nothing is rendered between
 * calls to Mix, so the results do not depend on real time. The two free functions reduce samples
 * to a loudness and a pitch figure.
 */
#include "Game/Tests/Support/GameAudioRig.h"

#include <cmath>

#include "Game/App/Sound/SoundManager.h"
#include "Managed/KavraEngine/Audio/AudioClip.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace gametest
{
namespace
{
// The collector scans the stack conservatively: references the test body left in the frames the
// tear-down reuses would keep its objects, and their native records, alive past the collections.
__attribute__((noinline)) void ScrubStack()
{
    // The volatile writes cannot be optimised away, and noinline gives the buffer a frame of its
    // own over the stack that earlier calls used.
    volatile char frames[64 * 1024];
    for (size_t i = 0; i < sizeof(frames); ++i)
        frames[i] = 0;
}
} // namespace

void GameAudioTest::SetUp()
{
    // The hooks and the output are set before the manager loads, so that its kit system starts on
    // the capture output.
    AudioKit::TestHooks::Reset();
    AudioKit::HostAudioChoice choice;
    choice.output = AudioKit::HostOutput::kCaptureVirtual;
    AudioKit::SetHostAudioBackend(choice);
    GameTest::SetUp();
    audio = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    audio->Reset();
    SetManagerPtrInContext(ManagerContext::kAudioManager, audio);
    audio->OnAfterLoad(0);
    // Mix and Captured use the kit system without a null check, so a test must not go on without
    // it.
    ASSERT_NE(audio->GetKitSystem(), nullptr);
}

void GameAudioTest::TearDown()
{
    // Has to come before the base tear-down, which runs the collections.
    ScrubStack();
    game::SoundManager::Instance = nullptr;
    // Sources and clips go before the manager, whose destruction releases the kit.
    DestroyEveryGameObjectHierarchy();
    // The fixture owns the clips from MakeClip, so a test must not destroy them itself.
    for (AudioClip* clip : clips)
        DestroySingleObject(clip);
    clips.clear();
    GameTest::TearDown();
    AudioKit::ResetHostAudioBackend();
    AudioKit::TestHooks::Reset();
}

// A failed load is recorded as a test failure, but the clip is still tracked and returned.
AudioClip* GameAudioTest::MakeClip(const std::vector<float>& samples)
{
    auto* clip = static_cast<AudioClip*>(
        Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName("clip");
    clip->SetStreamMode(AudioClip::kDecompressOnLoad);
    const std::vector<unsigned char> bytes = audiokittest::FloatWav(samples);
    clip->SetAudioData(bytes.data(), bytes.size());
    EXPECT_TRUE(clip->LoadSound());
    clips.push_back(clip);
    return clip;
}

kavraengine::AudioClip* GameAudioTest::Managed(AudioClip* clip)
{
    return reinterpret_cast<kavraengine::AudioClip*>(ScriptingWrapperForObject(clip));
}

// Returns both views of one source: the native component and its managed wrapper.
GameAudioTest::RigSource GameAudioTest::AddSource(::GameObject& target, AudioClip* clip, bool loop)
{
    auto* native = static_cast<::AudioSource*>(AddComponentByName(target, "AudioSource", nullptr));
    native->SetPlayOnAwake(false);
    native->SetLoop(loop);
    if (clip != nullptr)
        native->SetClip(clip);
    return {native, reinterpret_cast<kavraengine::AudioSource*>(ScriptingWrapperForObject(native))};
}

void GameAudioTest::Mix(size_t frames)
{
    // Rounds up to whole blocks: one frame renders a full block, an exact multiple adds none, and
    // zero renders nothing.
    const unsigned blocks = unsigned((frames + audiokittest::kBlock - 1) / audiokittest::kBlock);
    ASSERT_EQ(audio->GetKitSystem()->mixBlocks(blocks), AudioKit::kOk);
}

const float* GameAudioTest::Captured(size_t& frames) const
{
    return audio->GetKitSystem()->capturedFrames(&frames);
}

std::vector<float> GameAudioTest::Left(size_t first, size_t count) const
{
    size_t frames = 0;
    const float* captured = Captured(frames);
    std::vector<float> out;
    // Frames are left-right pairs, so frame i has its left sample at 2 * i: first = 100 and count
    // = 3 read 200, 202 and 204. A start past the end gives an empty result.
    for (size_t i = first; i < first + count && i < frames; ++i)
        out.push_back(captured[2 * i]);
    return out;
}

size_t GameAudioTest::MixerClock() const
{
    return size_t(audio->GetDSPClock());
}

float RootMeanSquare(const std::vector<float>& samples)
{
    // Summed in double so that a long run of small squares does not lose precision. Alternating 1
    // and -1 gives 1, and no samples give 0.
    double sum = 0.0;
    for (float value : samples)
        sum += double(value) * value;
    return samples.empty() ? 0.0f : float(std::sqrt(sum / double(samples.size())));
}

double CrossingRate(const std::vector<float>& samples)
{
    size_t crossings = 0;
    // Counts only steps from below zero to zero or above, so a periodic tone counts once per
    // cycle: 10 crossings in 480 samples give 1000 per second.
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            ++crossings;
    return samples.size() < 2 ? 0.0 : double(crossings) * kMixRate / double(samples.size());
}
} // namespace gametest
