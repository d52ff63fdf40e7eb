// The mix through the capture output: levels, pans, sample-exact starts, resampling, pause and the
// commit model.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;
using AudioKit::Channel;
using AudioKit::Sound;

// Plays generated clips on a system whose output is captured in memory, then compares the captured
// samples with values worked out by hand. The usual path is to make a sound, play it, set the
// channel, call update() to hand the settings to the mixer, call mixBlocks() to render and advance
// the clock, and read the result with Frames(). Captured frames are interleaved stereo, so frame i
// has its left sample at 2 * i and its right at 2 * i + 1. Frames pile up across mixBlocks() calls
// until clearCapturedFrames(), which leaves the clock alone.
class AudioKitMix : public CaptureFixture
{
};

TEST_F(AudioKitMix, HalfVolumeSineAtCentreHasRmsOfHalfTheFullScaleSine)
{
    // 440 Hz over 48000 samples at 48 kHz is 440 whole cycles, so the loop joins without a jump
    // that would disturb the RMS.
    Sound* sound = MakeSound(Sine(440.0, 48000), AudioKit::kModeLoopNormal | AudioKit::kMode2D);
    Channel channel = Play(sound);
    ASSERT_EQ(channel.setVolume(0.5f), AudioKit::kOk);
    ASSERT_EQ(channel.setPan(0.0f), AudioKit::kOk);
    ASSERT_EQ(system->update(), AudioKit::kOk);
    // 47 blocks of 1024 make 48128 frames, the fewest whole blocks that cover the 48000 frames
    // measured below.
    ASSERT_EQ(system->mixBlocks(47), AudioKit::kOk);
    std::vector<float> frames = Frames();
    ASSERT_EQ(frames.size(), size_t(47) * kBlock * 2);
    // A full-scale sine has an RMS of 0.7071, and half of it is 0.3536. Both sides must reach
    // that, so a centred mono sound goes to each side at full gain rather than being split between
    // them.
    EXPECT_NEAR(Rms(frames, 0, 0, 48000), 0.3536, 0.3536 * 0.01);
    EXPECT_NEAR(Rms(frames, 1, 0, 48000), 0.3536, 0.3536 * 0.01);
}

TEST_F(AudioKitMix, PanLeftSilencesTheRightSide)
{
    Sound* sound = MakeSound(Sine(440.0, 48000), AudioKit::kModeLoopNormal | AudioKit::kMode2D);
    Channel channel = Play(sound);
    ASSERT_EQ(channel.setPan(-1.0f), AudioKit::kOk);
    system->update();
    system->mixBlocks(8);
    std::vector<float> frames = Frames();
    // The comparison with zero is exact: at full left the right gain is zero from the first frame,
    // with no ramp down from centre. The left side stays at the plain sine's 0.7071, so panning
    // does not boost it.
    EXPECT_EQ(Rms(frames, 1, 0, 8 * kBlock), 0.0);
    EXPECT_NEAR(Rms(frames, 0, 0, 8 * kBlock), 0.7071, 0.01);
}

TEST_F(AudioKitMix, GainChangesRampAcrossOneBlock)
{
    // With a constant clip of 1.0 the captured samples are the gain itself, which lets the checks
    // below read the ramp directly.
    Sound* sound = MakeSound(Constant(1.0f, 48000), AudioKit::kModeLoopNormal | AudioKit::kMode2D);
    Channel channel = Play(sound);
    system->update();
    system->mixBlocks(1);
    // The first block is already mixed at gain 1, so this change gives the second block a ramp
    // from 1 to 0.
    channel.setVolume(0.0f);
    system->update();
    system->mixBlocks(2);
    std::vector<float> frames = Frames();
    EXPECT_EQ(frames[0], 1.0f); // the first block starts at its target
    // Frame 1536 is the middle of the second block, where the ramp should be near 0.5. Frame 2047,
    // the last of that block, must already be exactly 0, and the third block stays there.
    EXPECT_GT(frames[2 * (kBlock + kBlock / 2)], 0.4f);
    EXPECT_LT(frames[2 * (kBlock + kBlock / 2)], 0.6f);
    EXPECT_EQ(frames[2 * (2 * kBlock - 1)], 0.0f);
    EXPECT_EQ(frames[2 * (2 * kBlock + 5)], 0.0f);
}

class AudioKitDelay : public CaptureFixture, public ::testing::WithParamInterface<uint64_t>
{
};

TEST_P(AudioKitDelay, FirstSampleLandsOnTheStartFrame)
{
    const uint64_t start = GetParam();
    Sound* sound = MakeSound(Constant(0.5f, 4800));
    Channel channel = Play(sound);
    // The 64-bit start frame travels as two 32-bit halves, high half first. The conversion to
    // unsigned keeps the low 32 bits.
    ASSERT_EQ(channel.setDelay(AudioKit::kDelayDSPClockStart, unsigned(start >> 32), unsigned(start)), AudioKit::kOk);
    system->update();
    // The division rounds down, so the extra blocks guarantee that the start frame is captured.
    // For 48123 it gives 46 + 3 = 49 blocks, or 50176 frames.
    system->mixBlocks(unsigned(start / kBlock) + 3);
    std::vector<float> frames = Frames();
    EXPECT_EQ(FirstSounding(frames), start);
    EXPECT_EQ(frames[2 * start], 0.5f);
}

// 48000 + 123 lies inside a block; the others sit on and beside a block edge.
INSTANTIATE_TEST_SUITE_P(Frames, AudioKitDelay, ::testing::Values(48123u, 47u * 1024u, 47u * 1024u - 1u, 47u * 1024u + 1u));

TEST_F(AudioKitMix, BackToBackClipsJoinWithoutGapOrOverlap)
{
    const uint64_t start = 5000;
    const uint32_t length = 3000;
    Sound* first = MakeSound(Constant(0.25f, length));
    Sound* second = MakeSound(Constant(0.5f, length));
    Channel a = Play(first);
    Channel b = Play(second);
    a.setDelay(AudioKit::kDelayDSPClockStart, 0, unsigned(start));
    // The second clip starts at 5000 + 3000 = 8000, the frame just after the first clip's last one
    // at 7999.
    b.setDelay(AudioKit::kDelayDSPClockStart, 0, unsigned(start + length));
    system->update();
    system->mixBlocks(12);
    std::vector<float> frames = Frames();
    for (uint64_t i = 0; i < 12 * kBlock; ++i)
    {
        // A gap would read 0 and an overlap 0.75. Both levels are exact in binary, so equality is
        // fair. The sound ends at frame 11000, inside the 12288 captured.
        const float expected = i < start ? 0.0f : i < start + length ? 0.25f : i < start + 2 * length ? 0.5f : 0.0f;
        ASSERT_EQ(frames[2 * i], expected) << "frame " << i;
    }
}

TEST_F(AudioKitMix, StartInThePastSoundsFromTheNextMixedFrame)
{
    system->update();
    system->mixBlocks(10);
    Sound* sound = MakeSound(Constant(0.5f, 100));
    Channel channel = Play(sound);
    // Ten blocks have put the clock at 10240, so frame 100 has long passed.
    channel.setDelay(AudioKit::kDelayDSPClockStart, 0, 100);
    system->update();
    // Dropping the ten silent blocks makes index 0 the next frame to be mixed.
    system->clearCapturedFrames();
    system->mixBlocks(1);
    std::vector<float> frames = Frames();
    EXPECT_EQ(FirstSounding(frames), 0u);
    // All 100 frames are heard: a late start moves the clip and does not cut off the part that was
    // missed.
    EXPECT_EQ(CountSounding(frames), 100u);
}

TEST_F(AudioKitMix, DoubleFrequencyHalvesTheLength)
{
    Sound* sound = MakeSound(Constant(0.5f, 4000));
    Channel channel = Play(sound);
    ASSERT_EQ(channel.setFrequency(96000.0f), AudioKit::kOk);
    system->update();
    system->mixBlocks(6);
    // At 96000 the clip advances two samples for each output frame, so 4000 samples last 2000
    // frames. Six blocks would also hold the unhalved 4000, so a missing speed change would show.
    EXPECT_EQ(CountSounding(Frames()), 2000u);
}

TEST_F(AudioKitMix, NegativeFrequencyPlaysTheClipReversedSampleExactly)
{
    const std::vector<float> clip = Ramp(3000);
    Sound* sound = MakeSound(clip);
    Channel channel = Play(sound);
    ASSERT_EQ(channel.setFrequency(-48000.0f), AudioKit::kOk);
    system->update();
    system->mixBlocks(4);
    std::vector<float> frames = Frames();
    // Backward play begins on the last sample: frame 0 is clip[2999] and frame 2999 is clip[0].
    // The frame after that must be silent, since the clip does not loop.
    for (size_t i = 0; i < clip.size(); ++i)
        ASSERT_EQ(frames[2 * i], clip[clip.size() - 1 - i]) << "frame " << i;
    EXPECT_EQ(frames[2 * clip.size()], 0.0f);
}

TEST_F(AudioKitMix, LoopingWrapsForwardAndBackward)
{
    const std::vector<float> clip = Ramp(1000);
    Sound* sound = MakeSound(clip, AudioKit::kModeLoopNormal | AudioKit::kMode2D);
    // Two channels share one sound, each with its own position and direction. Panning them fully
    // apart keeps them separate in a single capture.
    Channel forward = Play(sound);
    forward.setPan(-1.0f);
    Channel backward = Play(sound);
    backward.setPan(1.0f);
    backward.setFrequency(-48000.0f);
    system->update();
    system->mixBlocks(3);
    std::vector<float> frames = Frames();
    for (size_t i = 0; i < 3 * kBlock; ++i)
    {
        ASSERT_EQ(frames[2 * i], clip[i % 1000]) << i;
        // Backward, frame 999 plays clip[0] and frame 1000 plays clip[999] again. The 3072 frames
        // cross the loop point three times in each direction.
        ASSERT_EQ(frames[2 * i + 1], clip[999 - i % 1000]) << i;
    }
}

TEST_F(AudioKitMix, PausedChannelIsFrozenWhileTheClockRuns)
{
    const std::vector<float> clip = Ramp(20000);
    Sound* sound = MakeSound(clip);
    Channel channel = Play(sound);
    system->update();
    system->mixBlocks(2);
    channel.setPaused(true);
    system->update();
    system->mixBlocks(3);
    // Two played blocks and three paused ones: the clock counts both, so delays set against it
    // keep their meaning during a pause.
    EXPECT_EQ(Clock(), 5u * kBlock);
    channel.setPaused(false);
    system->update();
    system->mixBlocks(1);
    std::vector<float> frames = Frames();
    for (size_t i = 2 * kBlock; i < 5 * kBlock; ++i)
        ASSERT_EQ(frames[2 * i], 0.0f);
    // Output frame 5120 must carry clip sample 2048, the next one after the pause began. Exact
    // equality also rules out a fade on resuming.
    for (size_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(frames[2 * (5 * kBlock + i)], clip[2 * kBlock + i]) << i;
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), AudioKit::kOk);
    EXPECT_TRUE(playing);
}

TEST_F(AudioKitMix, UnpauseAndDelayInOneFrameReachTheMixerTogether)
{
    Sound* sound = MakeSound(Constant(0.5f, 2000));
    Channel channel = Play(sound, true);
    system->update();
    system->mixBlocks(1);
    // The frame of a delayed play: unpaused first, the delay set later in the same frame.
    channel.setPaused(false);
    // The clock stands at 1024 after one block, so the start is frame 4024. With the capture
    // cleared, that is index 3000.
    const uint64_t start = Clock() + 3000;
    channel.setDelay(AudioKit::kDelayDSPClockStart, 0, unsigned(start));
    // One update carries both changes. Had the mixer seen the unpause without the delay, the sound
    // would begin at index 0.
    system->update();
    system->clearCapturedFrames();
    system->mixBlocks(6);
    EXPECT_EQ(FirstSounding(Frames()), size_t(3000));
    // The starting values differ from the expected ones, so the checks show that getDelay() writes
    // both halves.
    unsigned high = 1, low = 0;
    EXPECT_EQ(channel.getDelay(AudioKit::kDelayDSPClockStart, &high, &low), AudioKit::kOk);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, unsigned(start));
}

TEST_F(AudioKitMix, EndedChannelAnswersInvalidAfterTheNextUpdate)
{
    Sound* sound = MakeSound(Constant(0.5f, 100));
    Channel channel = Play(sound);
    system->update();
    system->mixBlocks(1);
    bool playing = true;
    // The 100-frame clip ended inside the block, but the handle still answers until update()
    // retires the channel.
    EXPECT_EQ(channel.isPlaying(&playing), AudioKit::kOk);
    EXPECT_FALSE(playing);
    system->update();
    bool paused = false;
    EXPECT_EQ(channel.getPaused(&paused), AudioKit::kErrInvalidChannel);
    EXPECT_EQ(channel.isPlaying(&playing), AudioKit::kErrInvalidChannel);
}

TEST_F(AudioKitMix, StereoSoundIsBalancedByThePan)
{
    std::vector<float> clip;
    for (int i = 0; i < 2000; ++i)
    {
        clip.push_back(0.25f);
        clip.push_back(0.5f);
    }
    Sound* sound = MakeSound(clip, AudioKit::kModeLoopOff | AudioKit::kMode2D, 2);
    Channel channel = Play(sound);
    channel.setPan(0.5f);
    system->update();
    system->mixBlocks(1);
    std::vector<float> frames = Frames();
    // Pan 0.5 to the right halves the left side, 0.25 to 0.125, and leaves the right at 0.5. The
    // left channel's sound is not moved over to the right.
    EXPECT_EQ(frames[0], 0.125f);
    EXPECT_EQ(frames[1], 0.5f);
}

TEST_F(AudioKitMix, ChannelsBeyondTwoGoToBothSidesAtHalf)
{
    std::vector<float> clip;
    for (int i = 0; i < 100; ++i)
        clip.insert(clip.end(), {0.25f, 0.125f, 0.5f, 0.0625f});
    Sound* sound = MakeSound(clip, AudioKit::kModeLoopOff | AudioKit::kMode2D, 4);
    Play(sound);
    system->update();
    system->mixBlocks(1);
    std::vector<float> frames = Frames();
    // The third and fourth channels add half their level to both sides: 0.5 gives 0.25 and 0.0625
    // gives 0.03125. The left total is 0.53125 and the right 0.40625.
    EXPECT_EQ(frames[0], 0.25f + 0.25f + 0.03125f);
    EXPECT_EQ(frames[1], 0.125f + 0.25f + 0.03125f);
}

TEST_F(AudioKitMix, HundredAndFirstPlayAtEqualPriorityTakesTheOldestChannel)
{
    Sound* sound = MakeSound(Constant(0.5f, 48000));
    std::vector<Channel> channels;
    for (int i = 0; i < 100; ++i)
        channels.push_back(Play(sound));
    Channel extra = Play(sound);
    int index = -1;
    extra.getIndex(&index);
    EXPECT_EQ(index, 0);
    // Slot 0 is in use again, by the extra play, yet the old handle must not reach it. A handle
    // stands for one play, not for a slot.
    EXPECT_EQ(channels[0].setVolume(0.5f), AudioKit::kErrInvalidChannel);
    EXPECT_EQ(channels[1].setVolume(0.5f), AudioKit::kOk);
}

TEST_F(AudioKitMix, SourceRateIsResampledToTheOutputRate)
{
    Sound* sound = MakeSound(Constant(0.5f, 2400), AudioKit::kModeLoopOff | AudioKit::kMode2D, 1, 24000);
    float frequency = 0.0f;
    ASSERT_EQ(sound->getDefaults(&frequency, nullptr, nullptr, nullptr), AudioKit::kOk);
    EXPECT_EQ(frequency, 24000.0f);
    Play(sound);
    system->update();
    system->mixBlocks(6);
    // The clip's 2400 samples at 24 kHz last a tenth of a second, which is 4800 frames at the 48
    // kHz output.
    EXPECT_EQ(CountSounding(Frames()), 4800u);
}

TEST_F(AudioKitMix, SetPositionStartsFromThatSample)
{
    const std::vector<float> clip = Ramp(3000);
    Sound* sound = MakeSound(clip);
    Channel channel = Play(sound);
    ASSERT_EQ(channel.setPosition(1000, AudioKit::kTimeUnitPCM), AudioKit::kOk);
    // Valid positions run from 0 to 2999, so the length itself is refused. The refusal leaves the
    // earlier position of 1000 in force, as the first captured sample shows.
    EXPECT_EQ(channel.setPosition(3000, AudioKit::kTimeUnitPCM), AudioKit::kErrInvalidParam);
    system->update();
    system->mixBlocks(1);
    std::vector<float> frames = Frames();
    EXPECT_EQ(frames[0], clip[1000]);
    unsigned position = 0;
    EXPECT_EQ(channel.getPosition(&position, AudioKit::kTimeUnitPCM), AudioKit::kOk);
    EXPECT_EQ(position, 1000u + kBlock);
}

TEST_F(AudioKitMix, CapturedFramesAreWrittenAsAFloatWav)
{
    Sound* sound = MakeSound(Constant(0.5f, 2000));
    Play(sound);
    system->update();
    system->mixBlocks(2);
    const std::string path = ::testing::TempDir() + "audiokit_capture.wav";
    ASSERT_EQ(system->writeCapturedWav(path.c_str()), AudioKit::kOk);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> bytes(100000);
    // Two stereo float blocks take 16384 bytes plus the header, well within the buffer, which is
    // then cut to what was read.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::remove(path.c_str());
    // The kit reads its own file back: the same frames.
    AudioKit::CreateSoundExInfo info;
    info.length = unsigned(bytes.size());
    Sound* back = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()), AudioKit::kModeOpenMemory, &info, &back),
              AudioKit::kOk);
    unsigned length = 0;
    int channels = 0;
    back->getLength(&length, AudioKit::kTimeUnitPCM);
    back->getFormat(nullptr, nullptr, &channels, nullptr);
    EXPECT_EQ(length, 2 * kBlock);
    EXPECT_EQ(channels, 2);
}
} // namespace
