/*
 * Runs an AudioSource against a live AudioManager whose kit writes to the capture output, so sound
 * exists only in the blocks a test mixes. Tests drive the source through its public calls and then
 * check its own state, the kit channels behind it, the recorded kit calls or the captured frames.
 * Where timing matters the order is play, manager update, mix, because delayed starts are counted
 * from the clock at the update. A second fixture adds the time manager and a rigid body class to
 * check the velocity handed to the kit.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"

namespace
{
using audiotest::AudioEngineTest;
using audiotest::TakeRecordedNames;

// NaN compares unequal to everything, itself included, so the tests check the value that replaces
// it or the message it causes.
constexpr float kSourceNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSourceInf = std::numeric_limits<float>::infinity();

// Gives each test a fresh manager and a loaded clip of 48000 frames, one second at the clip's
// 48000 Hz, which is longer than any single mix made here.
class AudioSourceTest : public AudioEngineTest
{
protected:
    void SetUp() override
    {
        // The base step comes first because it starts the engine in which the manager and the clip
        // are then created.
        AudioEngineTest::SetUp();
        manager = MakeManager();
        // Constant 0.5 samples make every sounding frame non-zero, so a search for the first
        // non-zero frame finds the exact start. A square or sine wave could begin on a zero.
        clip = MakeClip(audiokittest::FloatWav(audiokittest::Constant(0.5f, 48000)),
                        AudioClip::kDecompressOnLoad);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an
        // unloaded clip.
        ASSERT_TRUE(clip->LoadSound());
    }

    // The source comes back enabled but with play-on-awake off, so nothing sounds until the test
    // asks for it. The cast holds because the lookup is by the exact AudioSource class.
    AudioSource* MakeSource(const char* name = "Source")
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", "AudioSource", nullptr);
        auto* source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(ClassID::AudioSource));
        source->SetPlayOnAwake(false);
        return source;
    }

    // The recorded calls beginning with prefix.
    static std::vector<std::string> Calls(const std::string& prefix)
    {
        std::vector<std::string> lines;
        // The returned names are dropped; the whole lines, arguments included, are what callers
        // need. A prefix should end in "(" so that it cannot match a longer call name.
        TakeRecordedNames(&lines);
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the very start of the line, which
        // makes it a prefix test.
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    // Copies the whole capture since the kit started. The kit counts frames and each holds a left
    // and a right float, so frame i has its left sample at index 2 * i.
    std::vector<float> Captured() const
    {
        size_t count = 0;
        const float* frames = manager->GetKitSystem()->capturedFrames(&count);
        return std::vector<float>(frames, frames + count * 2);
    }

    // Both point at engine objects made in SetUp; the fixture itself never deletes them.
    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
};

TEST_F(AudioSourceTest, RolloffFollowsItsMode)
{
    AudioSource* source = MakeSource();
    struct Row
    {
        int mode;
        float min;
        float max;
        float scale;
        float distance;
        float gain;
    };
    // In mode 1 the gain falls in a straight line: (10 - 5) / (10 - 0) = 0.5, and 0 beyond the
    // maximum. In mode 2 the curve is read at distance over maximum, so 5 / 10 = 0.5 gives 0.5,
    // while 100 / 10 lies past the last key and keeps its value 0.
    const Row rows[] = {
        {0, 1.0f, 500.0f, 2.0f, 3.0f, 0.2f},  // 1 / (1 + 2 x 2)
        {0, 1.0f, 500.0f, 2.0f, 0.5f, 1.0f},  // 2, clamped
        {0, 1.0f, 500.0f, 1.0f, 4.0f, 0.25f}, // no scaling at 1
        {0, 0.0f, 500.0f, 1.0f, 0.0f, 0.0f},  // 0 / 0.000001
        {1, 10.0f, 10.0f, 1.0f, 0.0f, 1.0f},  // an empty range: 1 everywhere
        {1, 10.0f, 10.0f, 1.0f, 50.0f, 1.0f},
        {1, 0.0f, 10.0f, 1.0f, 5.0f, 0.5f},
        {1, 0.0f, 10.0f, 1.0f, 20.0f, 0.0f},
        {2, 1.0f, 10.0f, 1.0f, 5.0f, 0.5f}, // the default curve (0, 1) (1, 0) at its middle
        {2, 1.0f, 10.0f, 1.0f, 100.0f, 0.0f},
        {7, 1.0f, 10.0f, 1.0f, 100.0f, 1.0f}, // an unknown mode
    };
    for (const Row& row : rows)
    {
        // Names the failing row by mode and distance: 1050 is mode 1 at distance 50. No two rows
        // share a number.
        SCOPED_TRACE(row.mode * 1000 + row.distance);
        manager->SetRolloffScale(row.scale);
        source->SetRolloffMode(row.mode);
        source->SetMinDistance(row.min);
        // Set after the minimum because SetMaxDistance raises a smaller value to the current
        // minimum; the other order would measure it against the previous row's minimum.
        source->SetMaxDistance(row.max);
        EXPECT_NEAR(source->CalculateRolloff(row.distance), row.gain, 1e-6f);
    }
    // A channel of no source is silent.
    EXPECT_EQ(AudioSource::RolloffCallback(manager->PlaySound(clip->GetSound(), true), 1.0f), 0.0f);
}

// A movie clip limits the pitch to 0..3, so 5 is stored as 3 and -1 as 0, while an ordinary clip
// stores both unchanged. Infinite and NaN values are refused with a message and leave the old
// pitch in force.
TEST_F(AudioSourceTest, PitchIsStoredAsGivenExceptForMovieClipsAndRefusedWhenNotFinite)
{
    AudioSource* source = MakeSource();
    AudioClip* movie = MakeClip({}, 0);
    MovieAudioSource movieSource{"file:///movie.mp4"};
    movie->InitWebStream(nullptr, &movieSource, true, false, 0);
    struct Row
    {
        bool movieClip;
        float pitch;
        float stored;
    };
    for (const Row& row :
         {Row{false, 5.0f, 5.0f}, Row{true, 5.0f, 3.0f}, Row{false, -1.0f, -1.0f}, Row{true, -1.0f, 0.0f}})
    {
        // The clip goes in before the pitch, since the limit depends on the clip held when
        // SetPitch runs.
        source->SetClip(row.movieClip ? movie : clip);
        source->SetPitch(row.pitch);
        EXPECT_EQ(source->GetPitch(), row.stored) << row.pitch << (row.movieClip ? " movie" : "");
    }
    source->SetClip(clip);
    source->SetPitch(0.5f);
    source->Play(0.0);
    float frequency = 0.0f;
    ASSERT_EQ(source->GetMainChannel().getFrequency(&frequency), AudioKit::kOk);
    // The channel runs at the clip's rate times the pitch: 48000 * 0.5 = 24000.
    EXPECT_EQ(frequency, 24000.0f);
    struct Bad
    {
        float pitch;
        const char* message;
    };
    for (const Bad& bad :
         {Bad{kSourceInf, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
          Bad{-kSourceInf, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
          Bad{kSourceNaN, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"}})
    {
        // A new capture for each row, so the count of one message belongs to that row alone.
        ScopedLogCapture log;
        source->SetPitch(bad.pitch);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_NE(log.All().find(bad.message), std::string::npos);
        EXPECT_EQ(source->GetPitch(), 0.5f);
        source->GetMainChannel().getFrequency(&frequency);
        // The refusal must also keep the value from the playing channel, not only from the stored
        // pitch.
        EXPECT_EQ(frequency, 24000.0f);
    }
}

TEST_F(AudioSourceTest, AOneShotsVolumeFollowsTheSourceTimesItsScale)
{
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->Play(0.0);
    source->PlayOneShot(*clip, 0.5f);
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(source->GetOneShots().size(), 1u);
    AudioKit::Channel shot = source->GetOneShots()[0]->channel;
    // One-shot and main channels both lead back to the source that plays them.
    EXPECT_EQ(AudioSource::FromChannel(shot), source);
    EXPECT_EQ(AudioSource::FromChannel(source->GetMainChannel()), source);
    for (float volume : {0.8f, 0.2f, 1.0f})
    {
        source->SetVolume(volume);
        float main = 0.0f, one = 0.0f;
        source->GetMainChannel().getVolume(&main);
        shot.getVolume(&one);
        EXPECT_EQ(main, volume);
        // The scale given to PlayOneShot stays with the shot and is applied again at each volume
        // change: 0.8 gives 0.4 and 0.2 gives 0.1. Halving a float is exact here, so plain
        // equality holds.
        EXPECT_EQ(one, volume * 0.5f);
    }
    // One-shots never loop.
    source->SetLoop(true);
    unsigned mode = 0;
    shot.getMode(&mode);
    // The mode is a set of bits, so each loop flag is tested alone. SetLoop reaches the main
    // channel, while the shot started earlier keeps its loop-off bit.
    EXPECT_NE(mode & AudioKit::kModeLoopOff, 0u);
    source->GetMainChannel().getMode(&mode);
    EXPECT_NE(mode & AudioKit::kModeLoopNormal, 0u);
    // Clamps on the way in; NaN gives the default.
    source->SetVolume(kSourceNaN);
    EXPECT_EQ(source->GetVolume(), 1.0f);
    source->SetVolume(7.0f);
    EXPECT_EQ(source->GetVolume(), 1.0f);
    source->SetMinDistance(-1.0f);
    EXPECT_EQ(source->GetMinDistance(), 0.0f);
    source->SetMinDistance(5.0f);
    source->SetMaxDistance(2.0f);
    // The maximum never drops below the minimum: asking for 2 with a minimum of 5 stores 5.
    EXPECT_EQ(source->GetMaxDistance(), 5.0f);
}

TEST_F(AudioSourceTest, TheSameClipKeepsPlayingAndAnotherStopsEverything)
{
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->Play(0.0);
    source->PlayOneShot(*clip, 1.0f);
    // Assigning the clip already held must not disturb playback, neither the main channel nor the
    // one-shots.
    source->SetClip(clip);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->GetOneShots().size(), 1u);
    AudioClip* other = MakeClip(audiotest::SquareWav(480), AudioClip::kDecompressOnLoad);
    // A different clip stops the one-shots too, although they were started with a clip of their
    // own, and takes the source off the manager's playing list.
    source->SetClip(other);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->GetOneShots().empty());
    EXPECT_FALSE(manager->IsInPlayingList(*source));
}

TEST_F(AudioSourceTest, IsPlayingWhilePausedByTheManager)
{
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->Play(0.0);
    manager->Update();
    EXPECT_TRUE(source->IsPlaying());
    // The manager's pause moves the source to the paused list, and IsPlaying then answers false.
    // Lifting it puts the source back on the playing list without a new Play.
    manager->SetPause(true);
    EXPECT_TRUE(source->IsPausedByManager());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(manager->IsInPausedList(*source));
    manager->SetPause(false);
    manager->Update();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(manager->IsInPlayingList(*source));
}

// DoUpdate brings the source's records into line with the kit after channels have ended by
// themselves, when no Stop was called to clear them.
TEST_F(AudioSourceTest, DoUpdateDropsEndedOneShotsAndForgetsAnEndedMainChannel)
{
    AudioClip* shortClip =
        MakeClip(audiokittest::FloatWav(audiokittest::Constant(0.5f, 100)), AudioClip::kDecompressOnLoad);
    ASSERT_TRUE(shortClip->LoadSound());
    AudioSource* source = MakeSource();
    source->SetClip(shortClip);
    source->Play(0.0);
    source->PlayOneShot(*shortClip, 1.0f);
    source->PlayOneShot(*clip, 1.0f);
    manager->Update();
    // 4096 frames outlast the 100-frame clip and leave the 48000-frame one sounding, so one
    // one-shot has ended and the other has not.
    Mix(*manager, 4096);
    manager->Update();
    // The short one-shot ended; the long one plays on. The main channel the kit ended is forgotten.
    source->DoUpdate();
    ASSERT_EQ(source->GetOneShots().size(), 1u);
    EXPECT_EQ(source->GetOneShots()[0]->clip, clip);
    // An empty channel handle converts to false, which is how the tests ask whether a source has a
    // main channel.
    EXPECT_FALSE(source->GetMainChannel());
    EXPECT_FALSE(source->HasScheduledStart());
}

// With effects on, the path is channel, dry group, wet group, manager group. Bypassing effects
// hangs the dry group straight under the manager's group and leaves the wet group out. The
// listener flag chooses which manager group ends the path.
TEST_F(AudioSourceTest, ChannelGroupsFollowTheBypassFlags)
{
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->Play(0.0);
    struct Row
    {
        bool effects;
        bool listener;
    };
    for (const Row& row : {Row{false, false}, Row{true, false}, Row{false, true}, Row{true, true}})
    {
        // Numbers the four cases 0 to 3, effects as the high bit and listener as the low one.
        SCOPED_TRACE(row.effects * 2 + row.listener);
        source->SetBypassEffects(row.effects);
        source->SetBypassListenerEffects(row.listener);
        AudioKit::ChannelGroup* parent =
            row.listener ? manager->GetNoFXUseVolGroup() : manager->GetFXUseVolGroup();
        AudioKit::ChannelGroup* dryParent = nullptr;
        ASSERT_EQ(source->GetDryGroup()->getParentGroup(&dryParent), AudioKit::kOk);
        EXPECT_EQ(dryParent, row.effects ? parent : source->GetWetGroup());
        // The wet group's parent matters only while the dry group feeds into it.
        if (!row.effects)
        {
            AudioKit::ChannelGroup* wetParent = nullptr;
            source->GetWetGroup()->getParentGroup(&wetParent);
            EXPECT_EQ(wetParent, parent);
        }
        AudioKit::ChannelGroup* group = nullptr;
        source->GetMainChannel().getChannelGroup(&group);
        // The channel stays in the dry group in every case; only the parents of the groups change.
        EXPECT_EQ(group, source->GetDryGroup());
    }
    // On first, then off, so that restoring the level is tested as well. This bypass works through
    // the room level of the channel's own reverb properties and not through the groups.
    for (bool bypass : {true, false})
    {
        source->SetBypassReverbZones(bypass);
        AudioKit::ReverbChannelProperties properties;
        ASSERT_EQ(source->GetMainChannel().getReverbProperties(&properties), AudioKit::kOk);
        EXPECT_EQ(properties.room, bypass ? -10000 : 0);
    }
}

TEST_F(AudioSourceTest, PlayWarnsOnADisabledSourceAndDoesNothingWithoutAClip)
{
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->SetEnabled(false);
    ScopedLogCapture log;
    source->Play(0.0);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.All().find("Can not play a disabled audio source"), std::string::npos);
    EXPECT_FALSE(source->GetMainChannel());
    // Cleared so that the later count of zero speaks for the play without a clip, which must be
    // silent in the log too.
    log.Clear();
    // Enabled again first, otherwise the play would be refused for being disabled and the missing
    // clip would not be tested.
    source->SetEnabled(true);
    source->SetClip(nullptr);
    source->Play(0.0);
    EXPECT_FALSE(source->GetMainChannel());
    EXPECT_EQ(log.Count(), 0u);
    // A destroyed clip is no clip.
    AudioClip* doomed = MakeClip(audiotest::SquareWav(480), AudioClip::kDecompressOnLoad);
    source->SetClip(doomed);
    // The source still refers to the clip when it is destroyed; Play must find that the reference
    // leads nowhere and start nothing.
    DestroySingleObject(doomed);
    source->Play(0.0);
    EXPECT_FALSE(source->GetMainChannel());
    // Disabled audio refuses every play.
    manager->SetDisableAudio(true);
    // Source enabled and clip alive, so the manager's switch is the only reason left for refusing
    // both plays.
    source->SetClip(clip);
    source->Play(0.0);
    source->PlayOneShot(*clip, 1.0f);
    EXPECT_FALSE(source->GetMainChannel());
    EXPECT_TRUE(source->GetOneShots().empty());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheSourceWhenItIsEnabled)
{
    for (bool playOnAwake : {true, false})
    {
        AudioSource* source = MakeSource();
        source->SetClip(clip);
        // Disabled first so that the later SetEnabled(true) is a real change of state with the
        // flag already set; MakeSource hands out an enabled source.
        source->SetEnabled(false);
        source->SetPlayOnAwake(playOnAwake);
        source->SetEnabled(true);
        EXPECT_EQ(source->IsPlaying(), playOnAwake);
        // Disabling stops everything.
        source->SetEnabled(false);
        EXPECT_FALSE(source->GetMainChannel());
    }
}

TEST_F(AudioSourceTest, PlayingAgainWithADelayRestartsAfterTheNextUpdate)
{
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->Play(0.0);
    manager->Update();
    Mix(*manager, 4 * audiokittest::kBlock);
    const AudioKit::Channel old = source->GetMainChannel();
    // A negative argument is a delay in seconds: -0.5 is 24000 frames at 48000 Hz. The old channel
    // is given up at once, not when the new one starts.
    source->Play(-0.5);
    EXPECT_NE(source->GetMainChannel(), old);
    bool playing = true;
    // The old handle is refused with an error, which is more than reporting a channel that has
    // stopped.
    EXPECT_NE(old.isPlaying(&playing), AudioKit::kOk);
    // Nothing is mixed between this read and the update, so both see the same clock.
    const uint64_t clock = manager->GetDSPClock();
    manager->Update();
    // Two blocks more than the delay, so the first sample falls inside the captured frames.
    Mix(*manager, 24000 + 2 * audiokittest::kBlock);
    const std::vector<float> frames = Captured();
    // Silent from the stop until the new channel's first sample, 24000 frames after the update's clock.
    size_t first = SIZE_MAX;
    // Starts at the clock because the capture still holds the first play's sound before it. If
    // nothing sounds, first stays SIZE_MAX and the comparison fails.
    for (size_t i = size_t(clock); i < frames.size() / 2; ++i)
        if (frames[2 * i] != 0.0f)
        {
            first = i;
            break;
        }
    EXPECT_EQ(first, size_t(clock + 24000));
}

TEST_F(AudioSourceTest, ManyOneShotsInOneFrameKeepOnlyTheChannelsTheKitGave)
{
    AudioSource* source = MakeSource();
    // More plays in one frame than the kit need have channels for, all before any update. The test
    // assumes no fixed channel limit and later compares with the kit's own count.
    for (int i = 0; i < 200; ++i)
        source->PlayOneShot(*clip, 1.0f);
    EXPECT_GT(source->GetOneShots().size(), 0u);
    // Channels the kit took back for later plays are dropped with their records.
    manager->Update();
    source->DoUpdate();
    int playing = 0;
    manager->GetKitSystem()->getChannelsPlaying(&playing);
    // The two counts can be equal because Play was never called: every playing channel is a
    // one-shot.
    EXPECT_EQ(source->GetOneShots().size(), size_t(playing));
    // Destroyed with one-shots still sounding; the update after it must cope with the source being
    // gone.
    DestroyObjectImmediateChecked(&source->GetGameObject(), true);
    manager->Update();
}

TEST_F(AudioSourceTest, ASourceDestroyedWhilePlayingLeavesNoChannelPointingAtIt)
{
    AudioClip* clip3D = MakeClip(audiokittest::FloatWav(audiokittest::Constant(0.5f, 48000)),
                                 AudioClip::kDecompressOnLoad, 0, true);
    ASSERT_TRUE(clip3D->LoadSound());
    ASSERT_TRUE(clip3D->Get3D());
    AudioSource* source = MakeSource();
    source->SetClip(clip3D);
    // A delay of 12000 frames, while only 2048 are mixed below, so the main channel is still
    // waiting for its start when the source goes. The one-shot covers a channel without a delay.
    source->Play(-0.25);
    source->PlayOneShot(*clip3D, 1.0f);
    // The handles are copied out now because the source cannot be asked for them once it is
    // destroyed.
    const AudioKit::Channel main = source->GetMainChannel();
    const AudioKit::Channel shot = source->GetOneShots()[0]->channel;
    // Destroyed without being disabled first: the kit's next update calls the rolloff callback of every
    // 3D channel it still plays.
    DestroySingleObject(source);
    manager->Update();
    Mix(*manager, 2048);
    manager->Update();
    bool playing = true;
    EXPECT_NE(main.isPlaying(&playing), AudioKit::kOk);
    EXPECT_NE(shot.isPlaying(&playing), AudioKit::kOk);
}

TEST_F(AudioSourceTest, ThePanLevelCurveWithOneKeyGivesItsValue)
{
    GameObject* listener = CreateGameObjectWithComponents("Listener", "Transform", "AudioSource", nullptr);
    // The list node lives on the stack, so it has to leave the manager's list before the test
    // returns. Any Behaviour can serve as listener; here it is a second audio source that never
    // plays.
    AudioListNode<Behaviour> node(
        static_cast<Behaviour*>(listener->FindComponentExactClass(ClassID::AudioSource)));
    manager->AddListener(node);
    AudioSource* source = MakeSource();
    source->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, 250.0f));
    // A single key makes the curve constant, so the pan level is 0.25 at whatever distance the
    // source stands.
    AnimationCurve::Key one(0.0f, 0.25f);
    source->GetPanLevelCurve().Assign(&one, 1);
    AnimationCurve::Key spread[2] = {AnimationCurve::Key(0.0f, 0.0f), AnimationCurve::Key(1.0f, 1.0f)};
    source->GetSpreadCurve().Assign(spread, 2);
    source->SetClip(clip);
    AudioKit::TestHooks::SetRecording(true);
    source->Play(0.0);
    const std::vector<std::string> pan = Calls("Channel::set3DPanLevel(");
    // Recorded apart from Play, so the spread calls looked at come from Update3D alone.
    AudioKit::TestHooks::SetRecording(true);
    source->Update3D(source->GetMainChannel());
    const std::vector<std::string> spreads = Calls("Channel::set3DSpread(");
    AudioKit::TestHooks::SetRecording(false);
    // Fatal, because back() on an empty vector is undefined. The last call counts, as it sets what
    // the channel ends up with.
    ASSERT_FALSE(pan.empty());
    EXPECT_NE(pan.back().find("0.25"), std::string::npos) << pan.back();
    ASSERT_FALSE(spreads.empty());
    // Half the maximum distance on a straight spread curve: 180 degrees.
    EXPECT_NE(spreads.back().find("180"), std::string::npos) << spreads.back();
    EXPECT_EQ(source->GetLastPosition(), Vector3f(0.0f, 0.0f, 250.0f));
    manager->RemoveListener(node);
}

// Writes a source with changed settings, reads it into another and compares, then damages one
// stored value at a time. Loading never refuses a value as SetPitch does: it replaces NaN with a
// default and clamps the rest.
TEST_F(AudioSourceTest, StoredFormRoundTripsAndLoadsHostileValuesAsDefinedOnes)
{
    AudioSource* source = MakeSource();
    source->SetClip(clip);
    source->SetVolume(0.5f);
    source->SetPitch(2.0f);
    source->SetPriority(7);
    source->SetMinDistance(2.0f);
    source->SetMaxDistance(20.0f);
    source->SetPan(-0.5f);
    source->SetRolloffMode(AudioSource::kRolloffLinear);
    source->SetLoop(true);
    source->SetBypassReverbZones(true);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*source);
    AudioSource* loaded = MakeSource("Loaded");
    objectmodeltest::ReadStoredForm(*loaded, bytes);
    EXPECT_EQ(loaded->GetClip(), clip);
    EXPECT_EQ(loaded->GetVolume(), 0.5f);
    EXPECT_EQ(loaded->GetPitch(), 2.0f);
    EXPECT_EQ(loaded->GetPriority(), 7);
    EXPECT_EQ(loaded->GetMinDistance(), 2.0f);
    EXPECT_EQ(loaded->GetMaxDistance(), 20.0f);
    EXPECT_EQ(loaded->GetPan(), -0.5f);
    EXPECT_EQ(loaded->GetRolloffMode(), AudioSource::kRolloffLinear);
    EXPECT_TRUE(loaded->GetLoop());
    EXPECT_TRUE(loaded->GetBypassReverbZones());
    // The curves were not touched, so these are the default key counts surviving the round trip.
    EXPECT_EQ(loaded->GetRolloffCurve().GetKeyCount(), 2);
    EXPECT_EQ(loaded->GetPanLevelCurve().GetKeyCount(), 1);

    // Hostile stored values: the offsets of the fields after the behaviour's 4 bytes and the clip's 8.
    struct Row
    {
        size_t offset; // from the volume
        float stored;
        // A pointer to the getter lets one table check fields of different names.
        float (AudioSource::*get)() const;
        float expected;
    };
    // Found by the volume's value: the offsets of the fields before it are the behaviour's and component's.
    auto find = [&](const void* value)
    {
        // Walks in steps of 4 bytes and answers the first match, or the size of the data when
        // there is none, which the assertions below rule out.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            if (std::memcmp(&bytes[i], value, 4) == 0)
                return i;
        return bytes.size();
    };
    const float half = 0.5f;
    const size_t volume = find(&half);
    ASSERT_LT(volume, bytes.size());
    // A stored maximum of 1 below the stored minimum of 2 loads as 2.000001, just above it, where
    // the setter would make them equal. An infinite pitch loads as the limit 3.
    const Row rows[] = {
        {0, kSourceNaN, &AudioSource::GetVolume, 1.0f},
        {0, kSourceInf, &AudioSource::GetVolume, 1.0f},
        {0, -kSourceInf, &AudioSource::GetVolume, 0.0f},
        {4, kSourceNaN, &AudioSource::GetPitch, 1.0f},
        {4, kSourceInf, &AudioSource::GetPitch, 3.0f},
        {16, kSourceNaN, &AudioSource::GetDopplerLevel, 1.0f},
        {16, 9.0f, &AudioSource::GetDopplerLevel, 5.0f},
        {20, kSourceNaN, &AudioSource::GetMinDistance, 1.0f},
        {20, -4.0f, &AudioSource::GetMinDistance, 0.0f},
        {24, kSourceNaN, &AudioSource::GetMaxDistance, 500.0f},
        {24, 1.0f, &AudioSource::GetMaxDistance, 2.000001f},
        {28, kSourceNaN, &AudioSource::GetPan, 0.0f},
        {28, -3.0f, &AudioSource::GetPan, -1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.offset);
        // A fresh copy per row, so a single field is wrong and the others keep their good values.
        std::vector<uint8_t> hostile = bytes;
        std::memcpy(&hostile[volume + row.offset], &row.stored, 4);
        objectmodeltest::ReadStoredForm(*loaded, hostile);
        EXPECT_FLOAT_EQ((loaded->*row.get)(), row.expected);
    }
    // The priority is an int 12 bytes after the volume and is clamped to 0..255.
    for (int priority : {-5, 1000000000})
    {
        std::vector<uint8_t> hostile = bytes;
        std::memcpy(&hostile[volume + 12], &priority, 4);
        objectmodeltest::ReadStoredForm(*loaded, hostile);
        EXPECT_EQ(loaded->GetPriority(), priority < 0 ? 0 : 255);
    }
    // A reference to an object of another class is no clip.
    std::vector<uint8_t> hostile = bytes;
    const int clipID = clip->GetInstanceID();
    const size_t reference = find(&clipID);
    // Checks both that the ID was found and that it lies ahead of the volume, since a failed
    // search answers the full size.
    ASSERT_LT(reference, volume);
    // The ID belongs to a live object, so what must turn it down is its class and not a failed
    // lookup.
    const int otherID = source->GetGameObject().GetInstanceID();
    std::memcpy(&hostile[reference], &otherID, 4);
    objectmodeltest::ReadStoredForm(*loaded, hostile);
    ScopedLogCapture log;
    EXPECT_EQ(loaded->GetClip(), nullptr);
}
} // namespace

namespace
{
// Adds the classes that velocity depends on: the time manager for the frame time and a rigid body
// for the physics path.
class AudioSourceMotionTest : public AudioSourceTest
{
protected:
    AudioSourceMotionTest()
    {
        // Set in the constructor because SetUp passes it to the engine's start. The lambda
        // captures nothing, so it converts to the plain function pointer the base holds.
        extraClasses = []
        {
            RegisterClassCallbacksOf<TimeManager>();
            audiotest::RegisterStandInBodyClass();
        };
    }

    // The velocity handed to the kit with the last set3DAttributes of the source's main channel.
    Vector3f RecordedVelocity(AudioSource& source)
    {
        AudioKit::TestHooks::SetRecording(true);
        EXPECT_TRUE(source.Update3D(source.GetMainChannel()));
        const std::vector<std::string> attributes = Calls("Channel::set3DAttributes(");
        AudioKit::TestHooks::SetRecording(false);
        Vector3f position, velocity;
        // Skips the channel argument and lands on the first vector. The position comes first in
        // the recorded text, so it has to be read to reach the velocity.
        const size_t first = attributes.empty() ? std::string::npos : attributes.back().find(", (");
        // EXPECT and not ASSERT, because gtest's fatal checks can be used only in functions
        // returning void.
        EXPECT_NE(first, std::string::npos);
        if (first != std::string::npos)
        {
            EXPECT_EQ(std::sscanf(attributes.back().c_str() + first, ", (%f %f %f), (%f %f %f)", &position.x,
                                  &position.y, &position.z, &velocity.x, &velocity.y, &velocity.z),
                      6);
        }
        return velocity;
    }
};

TEST_F(AudioSourceMotionTest, VelocityComesFromTheDisplacementOverTheFrameTime)
{
    auto* time = static_cast<TimeManager*>(CreateManagerFromCode(ClassID::TimeManager));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    // Two frames after a reset: one nominal step of the fixed timestep, 0.02 s.
    time->ResetTime();
    time->Update();
    time->Update();
    // The expected velocities below rest on this factor: 0.1 m * 50 = 5 m/s.
    ASSERT_FLOAT_EQ(time->GetInvDeltaTime(), 50.0f);

    AudioSource* source = MakeSource();
    Transform& transform = *source->GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    source->SetClip(clip);
    // Play comes between the two positions so that the displacement is measured from the first
    // one.
    source->Play(0.0);
    transform.SetPosition(Vector3f(1.1f, 0.0f, -0.2f));
    // (0.1, 0, -0.2) m in 0.02 s: (5, 0, -10) m/s.
    const Vector3f velocity = RecordedVelocity(*source);
    // A tolerance for x and z, as 1.1 - 1 is not exactly 0.1 in floats; y never moves and is
    // exactly 0.
    EXPECT_NEAR(velocity.x, 5.0f, 1e-4f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_NEAR(velocity.z, -10.0f, 1e-4f);
    // The last position has advanced, so the next update measures from here.
    EXPECT_EQ(source->GetLastPosition(), Vector3f(1.1f, 0.0f, -0.2f));
}

// The physics module's answer for a body whose game object the source shares.
class FixedVelocityPhysics : public IPhysics
{
public:
    // The same answer for any component, with values that no movement in the test could produce.
    Vector3f GetRigidbodyVelocity(Component&) override { return Vector3f(0.0f, -9.5f, 2.0f); }
};

TEST_F(AudioSourceMotionTest, ABodysVelocityComesFromThePhysicsModule)
{
    FixedVelocityPhysics physics;
    // The previous module is put back at the end because this one lives on the stack.
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    GameObject* gameObject =
        CreateGameObjectWithComponents("Falling", "Transform", "Rigidbody", "AudioSource", nullptr);
    auto* source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(ClassID::AudioSource));
    source->SetClip(clip);
    source->Play(0.0);
    // A body means fixed-step updates.
    EXPECT_EQ(source->GetVelocityUpdateMode(), 1);
    // A jump of 100 m would show up in x if the displacement were used; the recorded x of 0 proves
    // that the module's answer replaces it.
    gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(RecordedVelocity(*source), Vector3f(0.0f, -9.5f, 2.0f));
    SetIPhysics(previous);
}
} // namespace
