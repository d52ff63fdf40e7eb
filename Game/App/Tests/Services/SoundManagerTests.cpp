// The sound manager: music switching and fades on the rig's frames of 1/60 s with the music players
// recording their volume and state, the effects fades, the interface sounds by kind and the instance.

#include <cmath>
#include <limits>

#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace servicestest
{
namespace
{
using game::MusicLoopPlayer;
using game::SoundManager;
using scriptingtest::Catch;

class SoundManagerTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        ::GameObject& holder = MakeObject("Sounds");
        sound = AddBehaviour<SoundManager>(holder);
        MusicLoopPlayer** players[] = {&player1, &player3, &player4, &player5, &player6};
        for (MusicLoopPlayer** player : players)
            *player = AddBehaviour<MusicLoopPlayer>(MakeObject("Music"));
        sound->MusicPlayer1 = player1;
        sound->MusicPlayer3 = player3;
        sound->MusicPlayer4 = player4;
        sound->MusicPlayer5 = player5;
        sound->MusicPlayer6 = player6;
    }
    void TearDown() override
    {
        kavraengine::Time::set_timeScale(1.0f);
        SoundManager::Instance = nullptr;
        ServicesTest::TearDown();
    }
    // Frames until the fade state is 0 (at most `limit`); the count.
    int FramesUntilMusicFadeEnds(int limit = 1000)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            RunFrame();
            if (sound->MusicFadeState == 0)
                return frame;
        }
        return -1;
    }

    SoundManager* sound = nullptr;
    MusicLoopPlayer* player1 = nullptr;
    MusicLoopPlayer* player3 = nullptr;
    MusicLoopPlayer* player4 = nullptr;
    MusicLoopPlayer* player5 = nullptr;
    MusicLoopPlayer* player6 = nullptr;
};

TEST_F(SoundManagerTest, ConstructionValuesAndTheInstance)
{
    EXPECT_EQ(SoundManager::Instance.Get(), sound);
    EXPECT_EQ(SoundManager::GetInstance(), sound);
    const float factors[] = {sound->SoundFactorA, sound->SoundFactorB, sound->SoundFactorC, sound->SoundFactorD,
                             sound->SoundFactorE, sound->SoundFactorF, sound->SoundFactorG, sound->SoundFactorH};
    const float expected[] = {1, 1, 1, 1, 0.9f, 0.9f, 1, 0.7f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(factors[i], expected[i]) << i;
    EXPECT_EQ(sound->GetSoundVolume(), 0.0f);
    EXPECT_EQ(sound->GetEffectsVolume(), 1.0f);
    EXPECT_EQ(sound->GetMusicVolume(), 0.5f);
    EXPECT_EQ(sound->MusicLevel, 1.0f);
    EXPECT_EQ(sound->EffectsLevel, 1.0f);
    EXPECT_EQ(sound->CurrentMusicTrack, 0);
    // Gone: the prefab's copy, whose Awake made it the instance, kept across scene loads.
    ::GameObject& prefab = MakeObject("Sound prefab");
    AddBehaviour<SoundManager>(prefab)->SoundFactorH = 0.25f;
    AddResource(game::texts::kSoundManagerPrefab, prefab);
    SoundManager::Instance = nullptr;
    SoundManager* made = SoundManager::GetInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, sound);
    EXPECT_EQ(SoundManager::Instance.Get(), made);
    EXPECT_EQ(made->SoundFactorH, 0.25f);
    EXPECT_EQ(SoundManager::GetInstance(), made);
    // Gone, and no prefab among the resources: the instantiation's argument failure.
    ResetResources();
    kavraengine::Object::DestroyImmediate(made, false);
    EXPECT_EQ(Catch([] { SoundManager::GetInstance(); }).className, "ArgumentException");
}

TEST_F(SoundManagerTest, PlayMusicSelectsThePlayerOfTheTrackAndKeepsTheLastOneForOtherNumbers)
{
    sound->SetMusicVolume(0.8f);
    sound->PlayMusic(3);
    EXPECT_EQ(sound->ActivePlayer.Get(), player3);
    EXPECT_TRUE(player3->playing);
    EXPECT_EQ(player3->volume, 0.8f * 0.8f);
    // The current track again: nothing happens.
    player3->volume = 0.25f;
    sound->PlayMusic(3);
    EXPECT_EQ(player3->volume, 0.25f);
    // Track 2 has no player: the one just stopped starts again with the level back at 1.
    sound->MusicLevel = 0.5f;
    sound->PlayMusic(2);
    EXPECT_EQ(sound->CurrentMusicTrack, 2);
    EXPECT_EQ(sound->ActivePlayer.Get(), player3);
    EXPECT_TRUE(player3->playing);
    EXPECT_EQ(player3->volume, 0.8f);
    sound->PlayMusic(2);
    EXPECT_EQ(sound->CurrentMusicTrack, 2);
    sound->PlayMusic(6);
    EXPECT_FALSE(player3->playing);
    EXPECT_EQ(player3->volume, 1.0f) << "a stopped player's volume goes back to 1";
    EXPECT_TRUE(player6->playing);
    for (int32_t other : {0, -1, 7})
    {
        sound->PlayMusic(other);
        EXPECT_EQ(sound->ActivePlayer.Get(), player6) << other;
        EXPECT_EQ(sound->CurrentMusicTrack, other);
    }
}

TEST_F(SoundManagerTest, PlayMusicWithoutAnyPlayerRaisesNullReference)
{
    sound->MusicPlayer4 = nullptr;
    EXPECT_EQ(Catch([this] { sound->PlayMusic(4); }).className, "NullReferenceException");
    EXPECT_EQ(Catch([this] { sound->PlayMusic(2); }).className, "NullReferenceException");
}

TEST_F(SoundManagerTest, ChangeMusicPlaysAtOnceWithoutATrackAndAfterTheFadeWithOne)
{
    sound->ChangeMusic(1, 0.5f);
    EXPECT_EQ(sound->CurrentMusicTrack, 1);
    EXPECT_TRUE(player1->playing);
    EXPECT_EQ(sound->MusicFadeState, 0);
    sound->ChangeMusic(1, 0.5f);
    EXPECT_EQ(sound->MusicFadeState, 0) << "the same track: nothing";
    sound->ChangeMusic(4, 0.5f);
    EXPECT_EQ(sound->MusicFadeState, 2);
    EXPECT_FALSE(player4->playing);
    // Half a second of frames of 1/60 s: the level reaches 0 in the 30th or 31st frame.
    const int frames = FramesUntilMusicFadeEnds();
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    EXPECT_EQ(sound->CurrentMusicTrack, 4);
    EXPECT_TRUE(player4->playing);
    EXPECT_FALSE(player1->playing);
    EXPECT_EQ(sound->MusicLevel, 1.0f);
    EXPECT_EQ(player4->volume, 0.5f);
}

TEST_F(SoundManagerTest, FadesWithoutATrackDoNothingAndTheirCallbacksNeverRun)
{
    CallCounter* done = NewCounter();
    sound->FadeOutMusicThen(CountingAction(done), 0.1f);
    sound->FadeInMusicThen(CountingAction(done), 0.1f);
    EXPECT_EQ(sound->MusicFadeState, 0);
    RunFrames(20);
    EXPECT_EQ(done->calls, 0);
    // A track whose player is gone counts as none too.
    sound->PlayMusic(5);
    kavraengine::Object::DestroyImmediate(player5, false);
    sound->FadeOutMusicThen(CountingAction(done), 0.1f);
    EXPECT_EQ(sound->MusicFadeState, 0);
}

TEST_F(SoundManagerTest, AFinishedFadeLeavesItsLevelUnclampedAndANewFadeReplacesTheCallback)
{
    CallCounter* first = NewCounter();
    CallCounter* second = NewCounter();
    sound->PlayMusic(1);
    sound->FadeOutMusicThen(CountingAction(first), 0.25f);
    RunFrames(5);
    // The running fade's callback is replaced; the level carries on from where it is.
    const float level = sound->MusicLevel;
    EXPECT_LT(level, 1.0f);
    sound->FadeOutMusicThen(CountingAction(second), 0.25f);
    EXPECT_EQ(sound->MusicLevel, level);
    FramesUntilMusicFadeEnds();
    EXPECT_EQ(first->calls, 0);
    EXPECT_EQ(second->calls, 1);
    EXPECT_LE(sound->MusicLevel, 0.0f);
    EXPECT_GT(sound->MusicLevel, -0.1f);
    EXPECT_EQ(player1->volume, sound->MusicVolume * sound->MusicLevel);
    EXPECT_TRUE(player1->playing) << "a fade-out does not stop the player";
    RunFrames(3);
    EXPECT_EQ(second->calls, 1);
    // Fading in goes beyond 1 the same way.
    sound->FadeInMusic(0.1f);
    FramesUntilMusicFadeEnds();
    EXPECT_GE(sound->MusicLevel, 1.0f);
    EXPECT_LT(sound->MusicLevel, 1.2f);
    // The stop form ends with no track.
    sound->FadeOutMusicThenStop(0.1f);
    FramesUntilMusicFadeEnds();
    EXPECT_EQ(sound->CurrentMusicTrack, 0);
    EXPECT_FALSE(player1->playing);
}

TEST_F(SoundManagerTest, ATinyTimeScaleNearlyStopsAFade)
{
    sound->PlayMusic(1);
    kavraengine::Time::set_timeScale(0.0001f);
    sound->FadeOutMusic(1.0f);
    RunFrames(60);
    EXPECT_GT(sound->MusicLevel, 0.99f);
    EXPECT_EQ(sound->MusicFadeState, 2);
}

TEST_F(SoundManagerTest, EffectsFadesFollowTheLevelThatTheVolumeSetterSets)
{
    CallCounter* done = NewCounter();
    sound->FadeOutEffectsThen(CountingAction(done), 0.1f);
    RunFrames(3);
    EXPECT_LT(sound->GetEffectsVolume(), 1.0f);
    EXPECT_EQ(sound->GetEffectsVolume(), sound->EffectsLevel);
    RunFrames(5);
    EXPECT_EQ(done->calls, 1);
    EXPECT_EQ(sound->EffectsFadeState, 0);
    EXPECT_LE(sound->GetEffectsVolume(), 0.0f);
    // A fade-in after a volume of 0.3 continues upwards from 0.3.
    sound->FadeInEffects(1.0f);
    RunFrame();
    sound->SetEffectsVolume(0.3f);
    RunFrame();
    EXPECT_GT(sound->GetEffectsVolume(), 0.3f);
    EXPECT_LT(sound->GetEffectsVolume(), 0.32f);
    sound->SetMusicVolume(0.7f);
    EXPECT_EQ(sound->MusicLevel, 0.7f);
}

TEST_F(SoundManagerTest, ZeroAndNegativeFadeLengths)
{
    // 0 s: dt / 0 is infinite, the fade ends in the first frame and the infinite level reaches the player.
    sound->PlayMusic(1);
    sound->FadeInMusic(0.0f);
    RunFrame();
    EXPECT_EQ(sound->MusicFadeState, 0);
    EXPECT_EQ(sound->MusicLevel, std::numeric_limits<float>::infinity());
    EXPECT_EQ(player1->volume, std::numeric_limits<float>::infinity());
    // -1 s: the level moves the other way and the fade never ends.
    sound->SetEffectsVolume(0.5f);
    sound->FadeOutEffects(-1.0f);
    RunFrames(30);
    EXPECT_EQ(sound->EffectsFadeState, 2);
    EXPECT_GT(sound->EffectsLevel, 0.9f);
    // NaN volumes are stored as they are.
    sound->SetSoundVolume(std::nanf(""));
    EXPECT_TRUE(std::isnan(sound->GetSoundVolume()));
}

TEST_F(SoundManagerTest, InterfaceSoundsPlayTheSourceOfTheirKind)
{
    // Without sources, every kind 0-7 reaches its (missing) source; other kinds touch none.
    for (int32_t kind = 0; kind <= 7; ++kind)
        EXPECT_EQ(Catch([this, kind] { sound->PlaySound(kind); }).className, "NullReferenceException") << kind;
    for (int32_t kind : {8, -1, 100})
        EXPECT_EQ(Catch([this, kind] { sound->PlaySound(kind); }).className, "(nothing raised)") << kind;
    // A source whose engine object is gone in the first slot: kinds 0 and 4 reach it (the engine's call
    // refuses it with its own failure), the others still find none.
    sound->UiSource0 = vantor::New<kavraengine::AudioSource>();
    const scriptingtest::Raised missing = Catch([this] { sound->PlaySound(1); });
    const scriptingtest::Raised first = Catch([this] { sound->PlaySound(0); });
    EXPECT_NE(first.className, "(nothing raised)");
    EXPECT_NE(first.message, missing.message);
    const scriptingtest::Raised fourth = Catch([this] { sound->PlaySound(4); });
    EXPECT_EQ(fourth.className, first.className);
    EXPECT_EQ(fourth.message, first.message);
    for (int32_t kind : {1, 2, 3, 5, 6, 7})
        EXPECT_EQ(Catch([this, kind] { sound->PlaySound(kind); }).message, missing.message) << kind;
}
} // namespace
} // namespace servicestest
