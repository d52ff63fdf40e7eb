// 3D gain, Doppler, cones and non-finite 3D input; the group tree; channel handles and priorities.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;
using AudioKit::Channel;
using AudioKit::ChannelGroup;
using AudioKit::Sound;
using AudioKit::Vector;

// Stands in for a distance curve: the test expects the 3D level to be exactly this fraction of the
// 2D one.
float s_RolloffAnswer = 0.2f;
int s_RolloffCalls = 0;
// Ignores the channel and the distance, so the level it yields cannot depend on a built-in curve.
// It takes no user pointer, which is why the answer and the call count live in file-level
// variables.
float FixedRolloff(Channel, float)
{
    ++s_RolloffCalls;
    return s_RolloffAnswer;
}

class AudioKit3D : public CaptureFixture
{
protected:
    // The left level of a constant 0.5 clip played on a channel set up by prepare, after one block.
    template <class Prepare>
    float LevelOf(unsigned mode, Prepare prepare)
    {
        // Four blocks of clip for one mixed block, so the clip's end cannot colour the level.
        Sound* sound = MakeSound(Constant(0.5f, 4 * kBlock), mode);
        Channel channel = Play(sound);
        // The settings go in before the first update and the first block. A new play starts at its
        // level without a ramp, so the very first frame can be judged.
        prepare(channel);
        system->update();
        // LevelOf runs several times in one test. Without this, Frames()[0] would still be the
        // first frame of the earliest call.
        system->clearCapturedFrames();
        system->mixBlocks(1);
        // Stopped and released before the next call, so that two plays never add up in one block.
        channel.stop();
        sound->release();
        // Frames are interleaved left, right; index 0 is the left side of the first frame.
        return Frames()[0];
    }
};

TEST_F(AudioKit3D, CustomRolloffScalesTheTwoDimensionalLevel)
{
    ASSERT_EQ(system->set3DRolloffCallback(FixedRolloff), AudioKit::kOk);
    // The counter outlives a test, so a repeated run in the same process would otherwise start
    // from the old count.
    s_RolloffCalls = 0;
    // Straight ahead on the z axis: the source is centred, so the left level shows the distance
    // gain with no panning mixed in.
    const Vector at{0.0f, 0.0f, 10.0f};
    // The 2D play also carries the custom rolloff flag, to show that the flag has no effect
    // without the 3D mode.
    const float flat = LevelOf(AudioKit::kMode2D | AudioKit::kMode3DCustomRolloff, [](Channel&) {});
    const float rolled = LevelOf(AudioKit::kMode3D | AudioKit::kMode3DCustomRolloff, [&](Channel& c) {
        c.set3DAttributes(&at, nullptr);
    });
    EXPECT_FLOAT_EQ(rolled, 0.2f * flat);
    // Counts both plays: one call for the 3D play's single update and block, none for the 2D play.
    EXPECT_EQ(s_RolloffCalls, 1);
}

TEST_F(AudioKit3D, InverseDistanceWithMinimumOneAtDistanceFourIsAQuarter)
{
    const Vector at{0.0f, 0.0f, 4.0f};
    const float flat = LevelOf(AudioKit::kMode2D, [](Channel&) {});
    // Inverse distance gives minimum / distance = 1 / 4 = 0.25 of the flat level.
    const float far = LevelOf(AudioKit::kMode3D, [&](Channel& c) {
        c.set3DMinMaxDistance(1.0f, 100.0f);
        c.set3DAttributes(&at, nullptr);
    });
    EXPECT_FLOAT_EQ(far, 0.25f * flat);
    // Beyond the maximum the gain holds at the maximum's.
    const Vector beyond{0.0f, 0.0f, 40.0f};
    // At distance 40 with a maximum of 4 the distance counts as 4, so the gain is 1 / 4. Unclamped
    // it would be 1 / 40 = 0.025.
    const float clamped = LevelOf(AudioKit::kMode3D, [&](Channel& c) {
        c.set3DMinMaxDistance(1.0f, 4.0f);
        c.set3DAttributes(&beyond, nullptr);
    });
    EXPECT_FLOAT_EQ(clamped, 0.25f * flat);
}

TEST_F(AudioKit3D, RolloffScaleStretchesTheDistanceBeyondTheMinimum)
{
    // The third setting is the rolloff scale, here 2; the other two stay at 1.
    ASSERT_EQ(system->set3DSettings(1.0f, 1.0f, 2.0f), AudioKit::kOk);
    const Vector at{0.0f, 0.0f, 3.0f};
    const float flat = LevelOf(AudioKit::kMode2D, [](Channel&) {});
    // The part beyond the minimum is scaled: 1 / (1 + 2 * (3 - 1)) = 0.2, against 1 / 3 at a scale
    // of 1. No minimum is set here, so the result leans on the default minimum of 1.
    const float far = LevelOf(AudioKit::kMode3D, [&](Channel& c) { c.set3DAttributes(&at, nullptr); });
    EXPECT_FLOAT_EQ(far, 0.2f * flat);
}

TEST_F(AudioKit3D, SourceToTheRightPansRight)
{
    const Vector right{5.0f, 0.0f, 0.0f};
    Sound* sound = MakeSound(Constant(0.5f, 4 * kBlock), AudioKit::kMode3D);
    Channel channel = Play(sound);
    // The source is 5 away, inside the minimum of 10, so distance takes nothing off and the levels
    // show panning alone.
    channel.set3DMinMaxDistance(10.0f, 100.0f);
    channel.set3DAttributes(&right, nullptr);
    system->update();
    system->mixBlocks(1);
    std::vector<float> frames = Frames();
    // Fully to one side: the left is exactly silent and the right has the clip's whole 0.5.
    EXPECT_EQ(frames[0], 0.0f);
    EXPECT_EQ(frames[1], 0.5f);
    // Half the pan level: half way back to the centre.
    channel.set3DPanLevel(0.5f);
    system->update();
    system->clearCapturedFrames();
    // The first of these blocks ramps from the old gains to the new ones. The checks therefore
    // look at index 2 * kBlock, the left side of the second block's first frame.
    system->mixBlocks(2);
    frames = Frames();
    // A centred mono clip gives 0.5 on both sides. Half way between that and hard right is (0 +
    // 0.5) / 2 = 0.25 on the left and (0.5 + 0.5) / 2 = 0.5 on the right.
    EXPECT_FLOAT_EQ(frames[2 * kBlock], 0.25f);
    EXPECT_FLOAT_EQ(frames[2 * kBlock + 1], 0.5f);
}

// Frames the channel has consumed after n blocks: the Doppler factor times n blocks.
double DopplerFactor(AudioKit::System* system, Sound* sound, const Vector& position, const Vector& velocity)
{
    // Uses a fresh channel for each measurement, so the position counts from 0 and no earlier
    // pitch is left over.
    Channel channel;
    system->playSound(AudioKit::kChannelFree, sound, false, &channel);
    channel.set3DAttributes(&position, &velocity);
    system->update();
    // The position is read as whole frames. Over ten blocks the rounding of one frame is a small
    // part of the quotient.
    system->mixBlocks(10);
    unsigned consumed = 0;
    channel.getPosition(&consumed, AudioKit::kTimeUnitPCM);
    channel.stop();
    return double(consumed) / double(10 * kBlock);
}

TEST_F(AudioKit3D, DopplerOfAnApproachingSourceRaisesThePitchAndIsClamped)
{
    // At a factor of 4, ten mixed blocks read forty blocks of clip. The clip must be longer than
    // that, or the position would stop growing and the factor would come out too low.
    Sound* sound = MakeSound(Constant(0.1f, 200000), AudioKit::kMode3D);
    const Vector position{0.0f, 0.0f, 50.0f};
    // Moving towards the listener at a tenth of the speed of sound: 343 / (343 - 34.3) = 1.1111.
    EXPECT_NEAR(DopplerFactor(system, sound, position, Vector{0.0f, 0.0f, -34.3f}), 1.1111, 1.1111 * 0.001);
    // Faster than sound, 343 - 1000 is negative and the plain formula has no usable answer; the
    // upper clamp of 4 has to take over.
    EXPECT_NEAR(DopplerFactor(system, sound, position, Vector{0.0f, 0.0f, -1000.0f}), 4.0, 0.001);
    // Receding at 1000 m/s: 343 / 1343, inside the clamp.
    EXPECT_NEAR(DopplerFactor(system, sound, position, Vector{0.0f, 0.0f, 1000.0f}), 343.0 / 1343.0, 0.001);
    // A listener running away faster than sound: clamped at 0.25.
    const Vector away{0.0f, 0.0f, -500.0f};
    system->set3DListenerAttributes(0, nullptr, &away, nullptr, nullptr);
    EXPECT_NEAR(DopplerFactor(system, sound, position, Vector{0.0f, 0.0f, 0.0f}), 0.25, 0.001);
    // The listener's velocity belongs to the system, not to a channel, so it must be put back
    // before the next measurement.
    const Vector still{0.0f, 0.0f, 0.0f};
    system->set3DListenerAttributes(0, nullptr, &still, nullptr, nullptr);
    // A Doppler level of 0 leaves the pitch alone.
    Channel channel = Play(sound);
    // At the normal Doppler level this speed would give 343 / 243, about 1.41, so an ignored level
    // of 0 could not pass unnoticed.
    const Vector fast{0.0f, 0.0f, -100.0f};
    channel.set3DAttributes(&position, &fast);
    channel.set3DDopplerLevel(0.0f);
    system->update();
    system->mixBlocks(2);
    unsigned consumed = 0;
    channel.getPosition(&consumed, AudioKit::kTimeUnitPCM);
    // An exact count is possible here: at a factor of 1 each mixed frame reads one clip frame.
    EXPECT_EQ(consumed, 2 * kBlock);
}

TEST_F(AudioKit3D, ConeOutsideVolumeAppliesBehindTheSource)
{
    const Vector at{0.0f, 0.0f, 1.0f};
    // Plays the clip with the source one unit ahead of the listener and returns the level for the
    // given orientation. The direction from source to listener is (0, 0, -1), so an orientation of
    // -z faces the listener.
    auto facing = [&](const Vector& orientation) {
        return LevelOf(AudioKit::kMode3D, [&](Channel& c) {
            c.set3DAttributes(&at, nullptr);
            // The angles are full widths: the inside cone reaches 45 degrees from the axis and the
            // outside cone 90. Beyond that the volume is 0.25.
            c.set3DConeSettings(90.0f, 180.0f, 0.25f);
            c.set3DConeOrientation(&orientation);
            // Takes the 3D panning out of the level. The cone must still apply at a pan level of
            // 0, as the 0.125 below shows.
            c.set3DPanLevel(0.0f);
        });
    };
    EXPECT_FLOAT_EQ(facing(Vector{0.0f, 0.0f, -1.0f}), 0.5f);
    // Facing away, 180 degrees off: 0.5 * 0.25 = 0.125.
    EXPECT_FLOAT_EQ(facing(Vector{0.0f, 0.0f, 1.0f}), 0.125f);
    // 45 degrees off: on the inside cone's edge (90 degrees wide).
    EXPECT_FLOAT_EQ(facing(Vector{1.0f, 0.0f, -1.0f}), 0.5f);
    // 67.5 degrees off (a cone of 135, half way from 90 to 180): half way in volume.
    const float off = 67.5f / 57.2957795f;
    // (135 - 90) / (180 - 90) = 0.5 of the way from 1 down to 0.25 is a volume of 0.625, and 0.5 *
    // 0.625 = 0.3125. The tolerance allows for the rounding in the sine and cosine.
    EXPECT_NEAR(facing(Vector{std::sin(off), 0.0f, -std::cos(off)}), 0.5f * (1.0f - 0.75f * 0.5f), 1e-4f);
}

TEST_F(AudioKit3D, NonFiniteAttributesNeverReachTheMix)
{
    const Vector bad{kNaN, kInf, -kInf};
    Sound* sound = MakeSound(Constant(0.5f, 4 * kBlock), AudioKit::kMode3D);
    Channel channel = Play(sound);
    // Non-finite input is answered with kOk, not refused, so it is the output that has to prove it
    // was kept out.
    ASSERT_EQ(channel.set3DAttributes(&bad, &bad), AudioKit::kOk);
    ASSERT_EQ(system->set3DListenerAttributes(0, &bad, &bad, &bad, &bad), AudioKit::kOk);
    ASSERT_EQ(channel.setFrequency(kNaN), AudioKit::kOk);
    // Position, velocity, listener vectors and frequency are all bad at once when this update
    // takes them in.
    system->update();
    system->mixBlocks(2);
    for (float v : Frames())
        ASSERT_TRUE(std::isfinite(v));
    ASSERT_EQ(channel.setVolume(kNaN), AudioKit::kOk);
    // Back to a finite frequency, which leaves the NaN volume as the one bad value in the second
    // half.
    ASSERT_EQ(channel.setFrequency(48000.0f), AudioKit::kOk);
    system->update();
    system->clearCapturedFrames();
    system->mixBlocks(2);
    std::vector<float> frames = Frames();
    // The ramp down from the last level, then silence.
    for (size_t i = kBlock; i < 2 * kBlock; ++i)
        ASSERT_EQ(frames[2 * i], 0.0f);
}

// Groups ---------------------------------------------------------------------------------------------------

class AudioKitGroups : public CaptureFixture
{
protected:
    // Groups "a" and "b" below the master, b under a.
    void MakeTree()
    {
        // A new group starts below the master, so a needs no addGroup of its own; b is then moved
        // from the master to a.
        system->createChannelGroup("a", &a);
        system->createChannelGroup("b", &b);
        system->getMasterChannelGroup(&master);
        ASSERT_EQ(a->addGroup(b), AudioKit::kOk);
    }
    ChannelGroup* a = nullptr;
    ChannelGroup* b = nullptr;
    ChannelGroup* master = nullptr;
};

TEST_F(AudioKitGroups, NestedGroupVolumesMultiply)
{
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->createChannelGroup("outer", &outer), AudioKit::kOk);
    ASSERT_EQ(system->createChannelGroup("inner", &inner), AudioKit::kOk);
    ASSERT_EQ(system->getMasterChannelGroup(&master), AudioKit::kOk);
    ASSERT_EQ(outer->addGroup(inner), AudioKit::kOk);
    // Powers of two, so 0.5 * 0.25 = 0.125 is exact in floating point and the level can be
    // compared without a tolerance.
    outer->setVolume(0.5f);
    inner->setVolume(0.25f);
    Sound* sound = MakeSound(Constant(1.0f, 4 * kBlock));
    Channel channel = Play(sound);
    // The channel joins the inner group alone; the outer volume reaches it through the parent.
    ASSERT_EQ(channel.setChannelGroup(inner), AudioKit::kOk);
    system->update();
    system->mixBlocks(1);
    EXPECT_EQ(Frames()[0], 0.125f);
    ChannelGroup* parent = nullptr;
    inner->getParentGroup(&parent);
    EXPECT_EQ(parent, outer);

    // Moving the inner group under the master leaves only its own volume.
    ASSERT_EQ(master->addGroup(inner), AudioKit::kOk);
    inner->getParentGroup(&parent);
    EXPECT_EQ(parent, master);
    system->update();
    system->clearCapturedFrames();
    system->mixBlocks(2);
    // Read from the second block, after the ramp from 0.125 up to 0.25.
    EXPECT_EQ(Frames()[2 * kBlock], 0.25f);
}

TEST_F(AudioKitGroups, CyclesAndTheMastersReleaseAreRefused)
{
    MakeTree();
    // Three ways to close a loop: a parent under its own child, a group under itself, and the
    // master under a group below it.
    EXPECT_EQ(b->addGroup(a), AudioKit::kErrInvalidParam);
    EXPECT_EQ(a->addGroup(a), AudioKit::kErrInvalidParam);
    EXPECT_EQ(b->addGroup(master), AudioKit::kErrInvalidParam);
    EXPECT_EQ(master->release(), AudioKit::kErrInvalidParam);
    ChannelGroup* parent = nullptr;
    // A refused call must leave the tree as it was: a still hangs directly below the master.
    a->getParentGroup(&parent);
    EXPECT_EQ(parent, master);
}

TEST_F(AudioKitGroups, ReleasedGroupHandsItsChannelsAndChildrenToTheMaster)
{
    MakeTree();
    // If the released group's volume lingered on the channel, the last check would read 0.5
    // instead of 1.0.
    a->setVolume(0.5f);
    Sound* sound = MakeSound(Constant(1.0f, 4 * kBlock));
    Channel channel = Play(sound);
    channel.setChannelGroup(a);
    ASSERT_EQ(a->release(), AudioKit::kOk);
    ChannelGroup* group = nullptr;
    channel.getChannelGroup(&group);
    EXPECT_EQ(group, master);
    ChannelGroup* parent = nullptr;
    b->getParentGroup(&parent);
    EXPECT_EQ(parent, master);
    system->update();
    system->mixBlocks(1);
    // Nothing was mixed before the release, so there is no ramp and the first frame already has
    // the full level.
    EXPECT_EQ(Frames()[0], 1.0f);
}

// Handles and priorities --------------------------------------------------------------------------------------

class AudioKitHandles : public CaptureFixture
{
};

TEST_F(AudioKitHandles, StaleHandlesAnswerInvalidAndNeverTouchTheNewUser)
{
    Sound* sound = MakeSound(Constant(0.5f, 48000));
    Channel first = Play(sound);
    // The index is taken while the handle is still valid; after the stop the channel could no
    // longer be asked.
    int index = -1;
    first.getIndex(&index);
    ASSERT_EQ(first.stop(), AudioKit::kOk);
    EXPECT_EQ(first.setVolume(0.1f), AudioKit::kErrInvalidChannel);
    EXPECT_EQ(first.stop(), AudioKit::kErrInvalidChannel);
    Channel second;
    // Plays on the same index on purpose, so that the stale handle points at a slot that is in use
    // again. The two handles must still differ.
    ASSERT_EQ(system->playSound(index, sound, false, &second), AudioKit::kOk);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.setVolume(0.1f), AudioKit::kErrInvalidChannel);
    float volume = 0.0f;
    second.getVolume(&volume);
    // The stale handle's 0.1 must not have arrived: the new channel keeps its default volume of 1.
    EXPECT_EQ(volume, 1.0f);

    // After its sound's release, a channel is gone as well.
    ASSERT_EQ(sound->release(), AudioKit::kOk);
    bool playing = false;
    EXPECT_EQ(second.isPlaying(&playing), AudioKit::kErrInvalidChannel);
    system->update();
    system->mixBlocks(1);
    EXPECT_EQ(CountSounding(Frames()), 0u);
    // A default-built handle, which never named a channel, answers like a stale one.
    EXPECT_EQ(Channel().setVolume(1.0f), AudioKit::kErrInvalidChannel);
}

TEST_F(AudioKitHandles, FullSystemStealsTheLeastImportantChannelOrRefuses)
{
    Sound* sound = MakeSound(Constant(0.5f, 48000));
    std::vector<Channel> channels;
    for (int i = 0; i < 100; ++i)
    {
        channels.push_back(Play(sound));
        // A higher number means less important. Channel 37 is the one victim that a new play at
        // the default of 128 can push out; the others, at 10, outrank it.
        channels.back().setPriority(i == 37 ? 200 : 10);
    }
    Channel extra;
    ASSERT_EQ(system->playSound(AudioKit::kChannelFree, sound, false, &extra), AudioKit::kOk);
    int index = -1;
    extra.getIndex(&index);
    EXPECT_EQ(index, 37);
    // The stolen slot has a new user, so the old handle to it has gone stale.
    EXPECT_EQ(channels[37].setVolume(1.0f), AudioKit::kErrInvalidChannel);
    // Now every channel is more important than a new play (128): the 102nd play is refused.
    extra.setPriority(10);
    Channel refused;
    EXPECT_EQ(system->playSound(AudioKit::kChannelFree, sound, false, &refused), AudioKit::kErrNoFreeChannel);
    EXPECT_FALSE(refused);
    int playing = 0;
    system->getChannelsPlaying(&playing);
    // The steal replaced one channel and the refusal changed nothing, so the count is still 100.
    EXPECT_EQ(playing, 100);
}

// One row of the table below. The call is a plain function pointer, so the lambdas in the rows
// cannot capture anything.
struct SetterCase
{
    const char* name;
    AudioKit::Result (*call)(Channel&);
    AudioKit::Result expected;
};

// Finite values out of range, contradictory flags and a null group are refused, while NaN and
// infinities are accepted with kOk. So 1e30, which is finite, is an error where +inf is not.
const SetterCase kSetterCases[] = {
    {"volume -1", [](Channel& c) { return c.setVolume(-1.0f); }, AudioKit::kErrInvalidParam},
    {"volume 1e30", [](Channel& c) { return c.setVolume(1e30f); }, AudioKit::kErrInvalidParam},
    {"volume NaN", [](Channel& c) { return c.setVolume(kNaN); }, AudioKit::kOk},
    {"frequency +inf", [](Channel& c) { return c.setFrequency(kInf); }, AudioKit::kOk},
    {"frequency -inf", [](Channel& c) { return c.setFrequency(-kInf); }, AudioKit::kOk},
    {"frequency 1e30", [](Channel& c) { return c.setFrequency(1e30f); }, AudioKit::kErrInvalidParam},
    {"priority 300", [](Channel& c) { return c.setPriority(300); }, AudioKit::kErrInvalidParam},
    {"priority -1", [](Channel& c) { return c.setPriority(-1); }, AudioKit::kErrInvalidParam},
    {"pan 2", [](Channel& c) { return c.setPan(2.0f); }, AudioKit::kErrInvalidParam},
    {"mode loop both", [](Channel& c) { return c.setMode(AudioKit::kModeLoopOff | AudioKit::kModeLoopNormal); },
     AudioKit::kErrInvalidParam},
    {"mode stream", [](Channel& c) { return c.setMode(AudioKit::kModeCreateStream); }, AudioKit::kErrInvalidParam},
    {"delay type 2", [](Channel& c) { return c.setDelay(2, 0, 0); }, AudioKit::kErrInvalidParam},
    {"distance max < min", [](Channel& c) { return c.set3DMinMaxDistance(5.0f, 1.0f); }, AudioKit::kErrInvalidParam},
    {"doppler 6", [](Channel& c) { return c.set3DDopplerLevel(6.0f); }, AudioKit::kErrInvalidParam},
    {"cone inside > outside", [](Channel& c) { return c.set3DConeSettings(200.0f, 100.0f, 0.5f); },
     AudioKit::kErrInvalidParam},
    {"spread 400", [](Channel& c) { return c.set3DSpread(400.0f); }, AudioKit::kErrInvalidParam},
    {"pan level 2", [](Channel& c) { return c.set3DPanLevel(2.0f); }, AudioKit::kErrInvalidParam},
    {"position unit 8", [](Channel& c) { return c.setPosition(0, AudioKit::kTimeUnitRawBytes); }, AudioKit::kErrInvalidParam},
    {"group null", [](Channel& c) { return c.setChannelGroup(nullptr); }, AudioKit::kErrInvalidParam},
};

TEST_F(AudioKitHandles, OutOfRangeSettersAreRefusedAndChangeNothing)
{
    Sound* sound = MakeSound(Constant(0.5f, 48000));
    for (const SetterCase& entry : kSetterCases)
    {
        // A new channel for each row, so that an accepted odd value cannot carry over into the
        // next row.
        Channel channel = Play(sound);
        // Differs from the default of 1, so a refused call that reset the volume would show as
        // well as one that stored its argument.
        channel.setVolume(0.75f);
        EXPECT_EQ(entry.call(channel), entry.expected) << entry.name;
        float volume = 0.0f;
        channel.getVolume(&volume);
        // Rows answered with kOk are left out because the NaN volume row may change the volume.
        if (entry.expected != AudioKit::kOk)
        {
            EXPECT_EQ(volume, 0.75f) << entry.name;
        }
        int priority = 0;
        channel.getPriority(&priority);
        // No row sets a valid priority, so the default of 128 must survive each of them.
        EXPECT_EQ(priority, 128) << entry.name;
        channel.stop();
    }
}

TEST_F(AudioKitHandles, DelayInThePastIsKeptAsGiven)
{
    system->update();
    // Moves the DSP clock on, so that a start time of 5 already lies in the past.
    system->mixBlocks(4);
    Sound* sound = MakeSound(Constant(0.5f, 48000));
    Channel channel = Play(sound);
    ASSERT_EQ(channel.setDelay(AudioKit::kDelayDSPClockStart, 0, 5), AudioKit::kOk);
    // Start at 9, so outputs that getDelay failed to write would not pass for the expected 0 and
    // 5.
    unsigned high = 9, low = 9;
    channel.getDelay(AudioKit::kDelayDSPClockStart, &high, &low);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 5u);
}
} // namespace
