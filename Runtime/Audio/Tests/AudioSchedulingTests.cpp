#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
using audiotest::AudioEngineTest;

class AudioSchedulingTest : public AudioEngineTest
{
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        manager = MakeManager();
        // A constant 2D clip: its first sample is the first sounding frame of the capture.
        clip = MakeClip(audiokittest::FloatWav(audiokittest::Constant(0.5f, 4800)),
                        AudioClip::kDecompressOnLoad);
        ASSERT_TRUE(clip->LoadSound());
    }

    // A source on a game object of its own playing the clip at the given time.
    AudioSource* ScheduledSource(double time)
    {
        GameObject* gameObject =
            CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
        auto* source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(ClassID::AudioSource));
        source->SetClip(clip);
        source->Play(time);
        return source;
    }

    uint64_t Clock() const { return manager->GetDSPClock(); }

    size_t FirstSounding() const
    {
        size_t count = 0;
        const float* frames = manager->GetKitSystem()->capturedFrames(&count);
        return audiokittest::FirstSounding(std::vector<float>(frames, frames + count * 2));
    }

    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
};

TEST_F(AudioSchedulingTest, AScheduledStartMovesLaterByThePausedTime)
{
    Mix(*manager, 10 * audiokittest::kBlock);
    // Absolute script time 1.5 s: 72000 frames, nothing paused yet.
    AudioSource* source = ScheduledSource(1.5);
    EXPECT_TRUE(manager->IsScheduled(*source));
    manager->Update();
    EXPECT_FALSE(manager->IsScheduled(*source));
    EXPECT_TRUE(manager->IsInPlayingList(*source));
    EXPECT_TRUE(source->HasScheduledStart());

    Mix(*manager, 24 * audiokittest::kBlock);
    const uint64_t pauseStart = Clock();
    ASSERT_LT(pauseStart, 72000u);
    const AudioManager::DSPTime before = manager->GetDSPTime();
    GetIAudio()->SetPause(true);
    EXPECT_TRUE(manager->IsInPausedList(*source));
    EXPECT_TRUE(source->IsPausedByManager());
    // A source started during the pause starts paused.
    AudioSource* during = ScheduledSource(0.0);
    manager->Update();
    EXPECT_TRUE(manager->IsInPausedList(*during));
    bool paused = false;
    during->GetMainChannel().getPaused(&paused);
    EXPECT_TRUE(paused);

    Mix(*manager, 2 * 48000);
    const uint64_t resume = Clock();
    GetIAudio()->SetPause(false);
    EXPECT_EQ(manager->GetDSPTime().seconds, before.seconds);
    // Only the paused list resumes: both sources play on.
    EXPECT_TRUE(manager->IsInPlayingList(*source));
    EXPECT_TRUE(manager->IsInPlayingList(*during));
    during->GetMainChannel().getPaused(&paused);
    EXPECT_FALSE(paused);
    during->Stop(true);
    EXPECT_FALSE(manager->IsInPlayingList(*during));
    manager->Update();

    // The start lay 72000 - pauseStart frames after the pause began; it sounds as long after the resume.
    Mix(*manager, unsigned(72000 + (resume - pauseStart) + 4096 - Clock()));
    size_t count = 0;
    const float* frames = manager->GetKitSystem()->capturedFrames(&count);
    std::vector<float> captured(frames, frames + count * 2);
    // The frames before the resume hold the short sound of the source started during the pause: none,
    // since it was stopped before the next mix.
    EXPECT_EQ(audiokittest::FirstSounding(captured), size_t(resume + (72000 - pauseStart)));
}

TEST_F(AudioSchedulingTest, AbsoluteStartsCountPausedTicksAndRelativeOnesTheClock)
{
    Mix(*manager, 4 * audiokittest::kBlock);
    manager->SetPause(true);
    Mix(*manager, 8 * audiokittest::kBlock);
    manager->SetPause(false);
    const uint64_t pausedTicks = manager->GetPausedDSPTicks();
    ASSERT_EQ(pausedTicks, 8u * audiokittest::kBlock);

    ScheduledSource(0.25);
    manager->Update();
    Mix(*manager, unsigned(12000 + pausedTicks + 4096 - Clock()));
    EXPECT_EQ(FirstSounding(), size_t(12000 + pausedTicks));
}

TEST_F(AudioSchedulingTest, RelativeStartsCountFromTheClockOfTheManagersUpdate)
{
    Mix(*manager, 3 * audiokittest::kBlock);
    ScheduledSource(-0.5);
    const uint64_t clock = Clock();
    manager->Update();
    Mix(*manager, unsigned(24000 + 4096));
    EXPECT_EQ(FirstSounding(), size_t(clock + 24000));
}

TEST_F(AudioSchedulingTest, HugeDelaysSaturateTheStartClockInsteadOfWrappingToThePast)
{
    Mix(*manager, 3 * audiokittest::kBlock);
    manager->SetPause(true);
    Mix(*manager, audiokittest::kBlock);
    manager->SetPause(false);
    // A delay of 2^64 - 1 samples at 44100 Hz, as a script's delayed play gives it, and a huge absolute time.
    for (double time : {-18446744073709551615.0 / 44100.0, 1.0e300})
    {
        AudioSource* source = ScheduledSource(time);
        manager->Update();
        unsigned high = 0, low = 0;
        ASSERT_EQ(source->GetMainChannel().getDelay(AudioKit::kDelayDSPClockStart, &high, &low), AudioKit::kOk);
        EXPECT_EQ((uint64_t(high) << 32) | low, UINT64_MAX) << time;
        source->Stop(true);
    }
    Mix(*manager, 4 * audiokittest::kBlock);
    EXPECT_EQ(FirstSounding(), SIZE_MAX);
}

TEST_F(AudioSchedulingTest, SourcesLeaveTheListsWhenDestroyed)
{
    AudioSource* source = ScheduledSource(0.0);
    manager->Update();
    EXPECT_TRUE(manager->IsInPlayingList(*source));
    DestroyObjectImmediateChecked(&source->GetGameObject(), true);
    // The lists no longer hold it: the next update and pause walk nothing.
    manager->Update();
    manager->SetPause(true);
    manager->SetPause(false);
}
} // namespace

namespace
{
class VelocityUpdateModeTest : public AudioEngineTest
{
protected:
    VelocityUpdateModeTest() { extraClasses = &audiotest::RegisterStandInBodyClass; }
};

TEST_F(VelocityUpdateModeTest, ABodyOnTheObjectOrAnAncestorMeansFixedSteps)
{
    GameObject* root = CreateGameObjectWithComponents("Root", "Transform", "Rigidbody", nullptr);
    GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
    GameObject* grandChild = CreateGameObjectWithComponents("GrandChild", "Transform", nullptr);
    GameObject* alone = CreateGameObjectWithComponents("Alone", "Transform", nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->FindComponentExactClass(ClassID::Rigidbody), nullptr);
    child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
    grandChild->QueryComponent<Transform>()->SetParent(child->QueryComponent<Transform>());
    EXPECT_EQ(AudioManager::GetVelocityUpdateMode(*root), 1);
    EXPECT_EQ(AudioManager::GetVelocityUpdateMode(*child), 1);
    EXPECT_EQ(AudioManager::GetVelocityUpdateMode(*grandChild), 1);
    EXPECT_EQ(AudioManager::GetVelocityUpdateMode(*alone), 2);
}
} // namespace
