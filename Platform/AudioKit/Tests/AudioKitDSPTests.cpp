// DSP units through the capture output at 48 kHz: the filters' responses, echo, bypass and activity,
// custom units and their pre-filled output, units played as channels, the SFX reverb's decay and the 3D
// reverb zones.

#include <atomic>

#include "Platform/AudioKit/Tests/AudioKitEncoders.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;

// Gives the tests two ways in: GroupWith puts a unit in a fresh group, and Through plays samples
// in that group and returns what was captured. GainDb builds on Through to measure one frequency.
// The unit is the one difference between a run through its group and a run with a null group,
// which is what makes exact comparison of the two possible.
class AudioKitDSP : public CaptureFixture
{
protected:
    // A group with the unit, and a channel of the sound playing in it.
    AudioKit::ChannelGroup* GroupWith(AudioKit::DSP* dsp)
    {
        // A null unit leaves the group's chain empty, which gives a plain group to compare with or
        // to add a unit to later.
        AudioKit::ChannelGroup* group = nullptr;
        EXPECT_EQ(system->createChannelGroup("fx", &group), AudioKit::kOk);
        if (dsp != nullptr)
        {
            EXPECT_EQ(group->addDSP(dsp), AudioKit::kOk);
        }
        return group;
    }
    AudioKit::DSP* Unit(int type)
    {
        AudioKit::DSP* dsp = nullptr;
        EXPECT_EQ(system->createDSPByType(type, &dsp), AudioKit::kOk);
        return dsp;
    }
    // The captured frames of the samples played in group (null: the master) for blocks.
    std::vector<float> Through(AudioKit::ChannelGroup* group, const std::vector<float>& samples, unsigned blocks)
    {
        AudioKit::Sound* sound = MakeSound(samples);
        // The channel is moved to its group before setPaused(false), so its first frame is already
        // heard through the group's units.
        AudioKit::Channel channel = Play(sound, true);
        if (group != nullptr)
        {
            EXPECT_EQ(channel.setChannelGroup(group), AudioKit::kOk);
        }
        channel.setPaused(false);
        // Cleared before the mixing, so frame 0 of the result is the first frame of this run and
        // tests can index by exact frame.
        system->clearCapturedFrames();
        system->update();
        system->mixBlocks(blocks);
        // Stopped before the next run, because GainDb is called twice on the same group and an
        // earlier tone still sounding there would add to the second measurement.
        channel.stop();
        system->update();
        sound->release();
        return Frames();
    }
    double GainDb(AudioKit::ChannelGroup* group, double frequency)
    {
        const std::vector<float> tone = Sine(frequency, 48000, 0.5f);
        const std::vector<float> frames = Through(group, tone, 40);
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, so 0 dB means
        // unchanged and -20 dB means a tenth of the amplitude. Measuring starts at frame 24000,
        // half a second in, to leave out the filter's settling.
        return 20.0 * std::log10(Rms(frames, 0, 24000, 40000) / (0.5 / std::sqrt(2.0)));
    }
};

TEST_F(AudioKitDSP, LowPassAndHighPassResponses)
{
    AudioKit::DSP* low = Unit(AudioKit::kDSPTypeLowPass);
    // With 1000 in parameter 0, the tones a decade below and above it must come out nearly
    // untouched and at least 20 dB down.
    ASSERT_EQ(low->setParameter(0, 1000.0f), AudioKit::kOk);
    AudioKit::ChannelGroup* lowGroup = GroupWith(low);
    EXPECT_LT(std::fabs(GainDb(lowGroup, 100.0)), 0.5);
    EXPECT_LT(GainDb(lowGroup, 10000.0), -20.0);

    AudioKit::DSP* high = Unit(AudioKit::kDSPTypeHighPass);
    ASSERT_EQ(high->setParameter(0, 5000.0f), AudioKit::kOk);
    AudioKit::ChannelGroup* highGroup = GroupWith(high);
    EXPECT_LT(std::fabs(GainDb(highGroup, 10000.0)), 0.5);
    EXPECT_LT(GainDb(highGroup, 100.0), -20.0);
}

TEST_F(AudioKitDSP, EchoRepeatsAnImpulseAtItsDelayAtDecayLevels)
{
    AudioKit::DSP* echo = Unit(AudioKit::kDSPTypeEcho);
    // 250 ms at 48 kHz is 12000 frames. Captured frames are interleaved stereo, so the first
    // repeat is at samples 24000 and 24001, and the second at sample 48000.
    ASSERT_EQ(echo->setParameter(0, 250.0f), AudioKit::kOk);
    // Each repeat is half the one before: 1, 0.5, 0.25. A third repeat would fall on frame 36000,
    // so the count of three sounding frames below holds just as long as the 30 blocks end before
    // it.
    ASSERT_EQ(echo->setParameter(1, 0.5f), AudioKit::kOk);
    std::vector<float> impulse(48000, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> frames = Through(GroupWith(echo), impulse, 30);
    EXPECT_EQ(frames[0], 1.0f);
    EXPECT_EQ(frames[2 * 12000], 0.5f);
    EXPECT_EQ(frames[2 * 12000 + 1], 0.5f);
    EXPECT_EQ(frames[2 * 24000], 0.25f);
    EXPECT_EQ(CountSounding(frames), 3u);
}

TEST_F(AudioKitDSP, BypassPassesSamplesBitExactly)
{
    const std::vector<float> ramp = Ramp(10000);
    // The reference run comes straight from the master, so each bypassed unit is compared sample
    // by sample with a signal that met no unit.
    const std::vector<float> plain = Through(nullptr, ramp, 10);
    for (int type : {AudioKit::kDSPTypeLowPass, AudioKit::kDSPTypeEcho, AudioKit::kDSPTypeChorus,
                     AudioKit::kDSPTypeDistortion, AudioKit::kDSPTypeSFXReverb})
    {
        AudioKit::DSP* dsp = Unit(type);
        ASSERT_EQ(dsp->setBypass(true), AudioKit::kOk);
        EXPECT_EQ(Through(GroupWith(dsp), ramp, 10), plain) << type;
        ASSERT_EQ(dsp->setBypass(false), AudioKit::kOk);
        EXPECT_NE(Through(GroupWith(nullptr), ramp, 1), std::vector<float>()) << type;
    }
}

TEST_F(AudioKitDSP, ParametersAreClampedAndNaNIsRefused)
{
    AudioKit::DSP* low = Unit(AudioKit::kDSPTypeLowPass);
    float value = 0.0f;
    // A finite value out of range is accepted and stored as the nearest limit: 50000 reads back as
    // 22000, and 0 in parameter 1 reads back as 1.
    EXPECT_EQ(low->setParameter(0, 50000.0f), AudioKit::kOk);
    low->getParameter(0, &value);
    EXPECT_EQ(value, 22000.0f);
    EXPECT_EQ(low->setParameter(1, 0.0f), AudioKit::kOk);
    low->getParameter(1, &value);
    EXPECT_EQ(value, 1.0f);
    // NaN has no nearest limit, so it is refused and the stored 22000 stays.
    EXPECT_EQ(low->setParameter(0, kNaN), AudioKit::kErrInvalidParam);
    low->getParameter(0, &value);
    EXPECT_EQ(value, 22000.0f);
    // This unit takes indices 0 and 1, so 2 and -1 are the first ones outside on either side.
    EXPECT_EQ(low->setParameter(2, 1.0f), AudioKit::kErrInvalidParam);
    EXPECT_EQ(low->setParameter(-1, 1.0f), AudioKit::kErrInvalidParam);
    int count = 0;
    AudioKit::DSP* reverb = Unit(AudioKit::kDSPTypeSFXReverb);
    reverb->getNumParameters(&count);
    EXPECT_EQ(count, 14);
    // Index 13 is the last of the 14, so it is clamped like the others while 14 is refused.
    EXPECT_EQ(reverb->setParameter(13, 5000.0f), AudioKit::kOk);
    reverb->getParameter(13, &value);
    EXPECT_EQ(value, 1000.0f);
    EXPECT_EQ(reverb->setParameter(14, 1.0f), AudioKit::kErrInvalidParam);
    AudioKit::DSP* none = nullptr;
    // A type that cannot be created must also leave the output pointer null.
    EXPECT_EQ(system->createDSPByType(4, &none), AudioKit::kErrInvalidParam);
    EXPECT_EQ(none, nullptr);
}

TEST_F(AudioKitDSP, ChainsRefuseASecondGroupAndSurviveRemovalAndRelease)
{
    AudioKit::DSP* echo = Unit(AudioKit::kDSPTypeEcho);
    AudioKit::ChannelGroup* first = GroupWith(echo);
    AudioKit::ChannelGroup* second = GroupWith(nullptr);
    // A unit belongs to one chain at a time; it has to be removed from the first group before the
    // second accepts it.
    EXPECT_EQ(second->addDSP(echo), AudioKit::kErrInvalidParam);
    EXPECT_EQ(echo->remove(), AudioKit::kOk);
    // Removing a unit that is in no chain is still kOk, so callers need not track whether it was
    // attached.
    EXPECT_EQ(echo->remove(), AudioKit::kOk);
    int count = -1;
    first->getNumDSPs(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(second->addDSP(echo), AudioKit::kOk);
    // Released while in a chain and while the mixer still holds it: the chain goes on without it.
    system->update();
    EXPECT_EQ(echo->release(), AudioKit::kOk);
    second->getNumDSPs(&count);
    EXPECT_EQ(count, 0);
    // Calls through the old pointer after release must answer with an error code, so the pointer
    // is used here on purpose.
    EXPECT_EQ(echo->setBypass(true), AudioKit::kErrInvalidHandle);
    const std::vector<float> ramp = Ramp(5000);
    EXPECT_EQ(Through(second, ramp, 6), Through(nullptr, ramp, 6));
    // A group released with units in it lets them go.
    AudioKit::DSP* low = Unit(AudioKit::kDSPTypeLowPass);
    AudioKit::ChannelGroup* third = GroupWith(low);
    EXPECT_EQ(third->release(), AudioKit::kOk);
    // Since a unit still in a chain would be refused, kOk here shows that the group's release
    // detached it without releasing the unit itself.
    EXPECT_EQ(first->addDSP(low), AudioKit::kOk);
}

// Shared between a test and ProbeRead, which finds it through the unit's user data. It lives on
// the test's stack, so its unit must not be mixed once the test body has ended.
struct CustomProbe
{
    // ProbeRead adds one for each call, which lets tests compare it with the number of blocks
    // mixed.
    std::atomic<int> calls{0};
    // Starts true and is only ever set to false, so one differing sample in one block is enough to
    // fail the check at the end.
    std::atomic<bool> prefilled{true};
    float write = 0.0f;
    // While false, ProbeRead leaves out untouched, and what was already in it becomes the unit's
    // output.
    bool writes = false;
};

// Checks out against in first and overwrites it afterwards; in the other order the probe would
// compare its own values with the input.
int ProbeRead(AudioKit::DSP* dsp, float* in, float* out, unsigned length, int channels)
{
    void* user = nullptr;
    dsp->getUserData(&user);
    CustomProbe& probe = *static_cast<CustomProbe*>(user);
    probe.calls.fetch_add(1);
    // length counts frames and the buffers are interleaved, so a block holds length * channels
    // samples.
    for (unsigned i = 0; i < length * unsigned(channels); ++i)
        if (out[i] != in[i])
            probe.prefilled.store(false);
    if (probe.writes)
        for (unsigned i = 0; i < length * unsigned(channels); ++i)
            out[i] = probe.write;
    // Releasing itself from its own callback is refused.
    EXPECT_EQ(dsp->release(), AudioKit::kErrInvalidParam);
    return 0;
}

AudioKit::DSP* CustomUnit(AudioKit::System* system, CustomProbe* probe)
{
    AudioKit::DSPDescription description;
    // The fields not set here keep the description's defaults, so the unit consists of the read
    // callback and its user data.
    description.read = ProbeRead;
    description.userData = probe;
    AudioKit::DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSP(&description, &dsp), AudioKit::kOk);
    return dsp;
}

TEST_F(AudioKitDSP, CustomUnitsSeeTheirInputInOutAndWriteNothingSafely)
{
    CustomProbe probe;
    AudioKit::DSP* dsp = CustomUnit(system, &probe);
    const std::vector<float> ramp = Ramp(8000);
    // The probe writes nothing here, so equality with the plain run shows that an untouched out
    // carries the signal through.
    EXPECT_EQ(Through(GroupWith(dsp), ramp, 8), Through(nullptr, ramp, 8));
    // One call for each mixed block.
    EXPECT_EQ(probe.calls.load(), 8);
    EXPECT_TRUE(probe.prefilled.load());

    // Inactive: never called; bypassed: not called either, the signal passes.
    ASSERT_EQ(dsp->setActive(false), AudioKit::kOk);
    // Writing is switched on while the unit is inactive, so a stray call would show up in the
    // sound as well as in the count.
    probe.writes = true;
    probe.write = 3.0f;
    // Taken out of its old group first, because addDSP refuses a unit that is already in a chain.
    dsp->remove();
    AudioKit::ChannelGroup* inactive = GroupWith(dsp);
    probe.calls.store(0);
    EXPECT_EQ(Through(inactive, ramp, 4), Through(nullptr, ramp, 4));
    EXPECT_EQ(probe.calls.load(), 0);
    ASSERT_EQ(dsp->setActive(true), AudioKit::kOk);
    const std::vector<float> written = Through(inactive, ramp, 4);
    EXPECT_EQ(probe.calls.load(), 4);
    // 3.0 replaces the ramp and arrives unchanged, so the captured frames are not limited to the
    // range -1 to 1.
    EXPECT_EQ(written[100], 3.0f);
}

TEST_F(AudioKitDSP, NonFiniteSamplesOfACustomUnitBecomeZero)
{
    CustomProbe probe;
    probe.writes = true;
    // ProbeRead fills the whole block with this value, so one sounding frame is enough to show
    // that a NaN got through.
    probe.write = kNaN;
    AudioKit::ChannelGroup* group = GroupWith(CustomUnit(system, &probe));
    const std::vector<float> frames = Through(group, Ramp(4000), 4);
    EXPECT_EQ(CountSounding(frames), 0u);
    // The same unit in the same group now writes infinity, which covers the other kind of
    // non-finite value.
    probe.write = kInf;
    EXPECT_EQ(CountSounding(Through(group, Ramp(4000), 4)), 0u);
}

TEST_F(AudioKitDSP, PlayDSPCarriesTheUnitsOutputAndMovesIn3D)
{
    CustomProbe probe;
    probe.writes = true;
    probe.write = 0.25f;
    AudioKit::DSP* dsp = CustomUnit(system, &probe);
    AudioKit::Channel channel;
    ASSERT_EQ(system->playDSP(AudioKit::kChannelFree, dsp, true, &channel), AudioKit::kOk);
    AudioKit::ChannelGroup* group = GroupWith(nullptr);
    EXPECT_EQ(group->addDSP(dsp), AudioKit::kErrInvalidParam); // played: not in a chain as well
    // Starts as a pointer that is not null, so the check below passes only if the call really
    // writes null for a channel that plays a unit.
    AudioKit::Sound* current = reinterpret_cast<AudioKit::Sound*>(1);
    channel.getCurrentSound(&current);
    EXPECT_EQ(current, nullptr);
    channel.setPaused(false);
    system->update();
    system->mixBlocks(2);
    std::vector<float> frames = Frames();
    EXPECT_EQ(frames[0], 0.25f);
    EXPECT_EQ(frames[1], 0.25f);
    // The last sample of the two blocks: 2 blocks of kBlock frames with 2 samples each.
    EXPECT_EQ(frames[4 * kBlock - 1], 0.25f);

    // 3D, 5 m to the listener's right: all on the right side, at 1 / (1 + 4) of the gain.
    ASSERT_EQ(channel.setMode(AudioKit::kMode3D), AudioKit::kOk);
    const AudioKit::Vector right{5.0f, 0.0f, 0.0f};
    ASSERT_EQ(channel.set3DAttributes(&right, nullptr), AudioKit::kOk);
    system->update();
    system->mixBlocks(1);
    // The first block after the move is thrown away, so the checks look only at the block that
    // follows it.
    system->clearCapturedFrames();
    system->mixBlocks(1);
    frames = Frames();
    // Samples 10 and 11 are the left and right of frame 5. The right one is 0.25 * 1 / 5 = 0.05.
    EXPECT_EQ(frames[10], 0.0f);
    EXPECT_FLOAT_EQ(frames[11], 0.05f);

    // Removing the unit stops its channel.
    EXPECT_EQ(dsp->remove(), AudioKit::kOk);
    bool playing = true;
    // The channel handle has ended with the unit's removal, so even asking whether it plays is an
    // error. The unit itself lives on and can join a chain again.
    EXPECT_EQ(channel.isPlaying(&playing), AudioKit::kErrInvalidChannel);
    EXPECT_EQ(group->addDSP(dsp), AudioKit::kOk);
}

// Frames from the first where the signal's energy (10 ms windows) is 60 dB below its loudest window.
double SecondsToFall60dB(const std::vector<float>& frames)
{
    // 480 frames are 10 ms at 48 kHz. A remainder shorter than a window at the end is not
    // measured.
    const size_t window = 480;
    std::vector<double> energy;
    for (size_t start = 0; start + window <= frames.size() / 2; start += window)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += double(frames[2 * i]) * double(frames[2 * i]) + double(frames[2 * i + 1]) * double(frames[2 * i + 1]);
        energy.push_back(sum);
    }
    size_t loudest = 0;
    for (size_t i = 0; i < energy.size(); ++i)
        if (energy[i] > energy[loudest])
            loudest = i;
    // Scans backwards, so a dip in the middle of the tail does not end the measurement early. An
    // energy ratio of 1e-6 is -60 dB. The result is the end of the last window above that, counted
    // from the first frame: window 148 gives 149 * 480 / 48000 = 1.49 s. In pure silence each
    // window passes the test, so the result is the full length.
    for (size_t i = energy.size(); i-- > loudest;)
        if (energy[i] >= energy[loudest] * 1e-6)
            return double((i + 1) * window) / 48000.0;
    // Reached when the frames do not fill a single window.
    return 0.0;
}

TEST_F(AudioKitDSP, SfxReverbTailFalls60dBInItsDecayTime)
{
    AudioKit::DSP* reverb = Unit(AudioKit::kDSPTypeSFXReverb);
    // Indexed by parameter number. The 1.49 at index 3 is the decay in seconds that the limits
    // below allow 20% around, from 1.192 to 1.788.
    const float values[14] = {-10000.0f, -1000.0f, -100.0f, 1.49f, 0.83f, -2602.0f, 0.007f,
                              200.0f,    0.011f,   100.0f,  100.0f, 5000.0f, 0.0f,   250.0f};
    for (int i = 0; i < 14; ++i)
        ASSERT_EQ(reverb->setParameter(i, values[i]), AudioKit::kOk) << i;
    std::vector<float> impulse(4 * 48000, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> frames = Through(GroupWith(reverb), impulse, 180);
    const double seconds = SecondsToFall60dB(frames);
    EXPECT_GT(seconds, 1.49 * 0.8);
    EXPECT_LT(seconds, 1.49 * 1.2);
    for (float v : frames)
        ASSERT_TRUE(std::isfinite(v));
}

// The shared reverb unit run straight on a stereo signal made of the mono input, with the parameters a
// zone's record gives it (dry level off).
std::vector<float> ThroughRecord(const AudioKit::ReverbProperties& record, const std::vector<float>& input, size_t frames)
{
    float params[AudioKit::kDSPParameterSlots];
    AudioKit::ReverbRecordToParameters(record, params);
    // The state carries the reverb's memory from block to block. A new one for each call keeps
    // runs independent, so two results can be compared for equality.
    AudioKit::DSPUnitState* state = AudioKit::CreateDSPUnitState(AudioKit::kDSPTypeSFXReverb);
    std::vector<float> block(2 * frames, 0.0f);
    // Input shorter than frames is followed by silence, which leaves room for the tail; longer
    // input is cut off.
    for (size_t i = 0; i < std::min(frames, input.size()); ++i)
        block[2 * i] = block[2 * i + 1] = input[i];
    // The unit works in place on whole blocks. frames should be a multiple of kBlock, or the last
    // frames would keep the unprocessed input.
    for (size_t at = 0; at + kBlock <= frames; at += kBlock)
        AudioKit::RunBuiltInDSP(state, params, 0, block.data() + 2 * at, kBlock);
    AudioKit::DestroyDSPUnitState(state);
    return block;
}

TEST(AudioKitReverbRecord, LFRatioModulationAndEnvironmentDiffusionShapeTheTail)
{
    const size_t frames = 96 * kBlock; // 2 s
    std::vector<float> impulse(1, 1.0f);
    AudioKit::ReverbProperties generic;
    generic.environment = 0;

    // The LF ratio stretches or shortens the decay below the LF reference: a 60 Hz burst's tail a second
    // on is far louder with ratio 2 than with ratio 0.5, while the default ratio of 1 lies between.
    const std::vector<float> low = Sine(60.0, 9600, 0.5f);
    auto lateLow = [&](float ratio) {
        AudioKit::ReverbProperties record = generic;
        record.decayLFRatio = ratio;
        // The burst is 9600 frames long, so this window runs from 1 s to 1.5 s after its end and
        // holds nothing but tail.
        return Rms(ThroughRecord(record, low, frames), 0, 48000 + 9600, 72000 + 9600);
    };
    const double short_ = lateLow(0.5f), plain = lateLow(1.0f), long_ = lateLow(2.0f);
    // A factor of 10 in RMS is 20 dB, so the three ratios must be clearly apart and in order, not
    // merely different.
    EXPECT_GT(long_, 10.0 * plain);
    EXPECT_GT(plain, 10.0 * short_);

    // Modulation sweeps the tail (it differs from the unswept one) but keeps its decay time.
    AudioKit::ReverbProperties swept = generic;
    swept.modulationTime = 0.25f;
    swept.modulationDepth = 1.0f;
    const std::vector<float> still = ThroughRecord(generic, impulse, frames);
    const std::vector<float> moving = ThroughRecord(swept, impulse, frames);
    EXPECT_NE(moving, still);
    for (float v : moving)
        ASSERT_TRUE(std::isfinite(v));
    // The two decay times may differ by up to 0.298 s, a fifth of the 1.49 s decay.
    EXPECT_NEAR(SecondsToFall60dB(moving), SecondsToFall60dB(still), 0.2 * 1.49);
    EXPECT_NEAR(SecondsToFall60dB(moving), 1.49, 0.2 * 1.49);

    // Environment diffusion scales the diffusion %: 0 of it is no diffusion at all, bit for bit.
    AudioKit::ReverbProperties noEnvironment = generic, noDiffusion = generic;
    noEnvironment.environmentDiffusion = 0.0f;
    noDiffusion.diffusion = 0.0f;
    EXPECT_EQ(ThroughRecord(noEnvironment, impulse, frames), ThroughRecord(noDiffusion, impulse, frames));
    EXPECT_NE(ThroughRecord(noEnvironment, impulse, frames), still);
}

// Burst plays the same noise for a given listener position, and Zone sets up a reverb around the
// origin. Comparing bursts with and without a zone, or at different distances, isolates what the
// zone adds.
class AudioKitReverbZones : public CaptureFixture
{
protected:
    // A 3D noise burst at the listener, then silence: the frames with the zone's reverb.
    std::vector<float> Burst(const AudioKit::Vector& listener, int sendRoom = 0)
    {
        // Listener and sound share one position, so the distance between them is zero wherever
        // they stand. The dry part is then the same everywhere and only the distance to the zone
        // changes the result.
        system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr);
        std::vector<float> noise(4800);
        // The seed is fixed, so each call makes identical noise and results can be compared
        // exactly.
        uint32_t seed = 1;
        for (float& v : noise)
        {
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, 0 to 2^24 - 1; subtracting 2^23 and dividing by 2^24 gives
            // -0.5 to just under 0.5.
            v = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 24);
        }
        AudioKit::Sound* sound = MakeSound(noise, AudioKit::kModeLoopOff | AudioKit::kMode3D);
        AudioKit::Channel channel = Play(sound, true);
        channel.set3DAttributes(&listener, nullptr);
        AudioKit::ReverbChannelProperties send;
        send.room = sendRoom;
        channel.setReverbProperties(&send);
        channel.setPaused(false);
        system->clearCapturedFrames();
        system->update();
        system->mixBlocks(30);
        sound->release();
        system->update();
        return Frames();
    }
    AudioKit::Reverb* Zone(float minDistance, float maxDistance)
    {
        AudioKit::Reverb* reverb = nullptr;
        EXPECT_EQ(system->createReverb(&reverb), AudioKit::kOk);
        AudioKit::ReverbProperties preset; // the "generic" environment
        preset.environment = 0;
        EXPECT_EQ(reverb->setProperties(&preset), AudioKit::kOk);
        const AudioKit::Vector origin;
        EXPECT_EQ(reverb->set3DAttributes(&origin, minDistance, maxDistance), AudioKit::kOk);
        return reverb;
    }
};

TEST_F(AudioKitReverbZones, AZoneReachesAsFarAsItsMaxDistance)
{
    // Both dry references are taken before the zone exists; their equality shows that position
    // alone changes nothing.
    const std::vector<float> dry = Burst(AudioKit::Vector{20.0f, 0.0f, 0.0f});
    const std::vector<float> dryAt5 = Burst(AudioKit::Vector{5.0f, 0.0f, 0.0f});
    EXPECT_EQ(dryAt5, dry);
    EXPECT_EQ(CountSounding(std::vector<float>(dry.begin() + 2 * 4800, dry.end())), 0u);
    AudioKit::Reverb* zone = Zone(10.0f, 15.0f);
    // At 20 m: nothing of the zone.
    EXPECT_EQ(Burst(AudioKit::Vector{20.0f, 0.0f, 0.0f}), dry);
    // At 5 m: inside min distance, the zone's full reverb (the same as at its centre); at 12.5 m, between.
    const std::vector<float> inside = Burst(AudioKit::Vector{5.0f, 0.0f, 0.0f});
    // The window opens 2400 frames (50 ms) after the 4800-frame burst ends, so it measures the
    // tail and none of the dry sound.
    EXPECT_GT(Rms(inside, 0, 4800 + 2400, 4800 + 24000), 1e-4);
    // Out of reach for a while (the tail starts afresh when back), then at the centre.
    EXPECT_EQ(Burst(AudioKit::Vector{20.0f, 0.0f, 0.0f}), dry);
    EXPECT_EQ(Burst(AudioKit::Vector{0.0f, 0.0f, 0.0f}), inside);
    const std::vector<float> between = Burst(AudioKit::Vector{12.5f, 0.0f, 0.0f});
    EXPECT_LT(Rms(between, 0, 4800 + 2400, 4800 + 24000), Rms(inside, 0, 4800 + 2400, 4800 + 24000));
    EXPECT_GT(Rms(between, 0, 4800 + 2400, 4800 + 24000), 1e-5);
    // A channel whose send is room -10000 sends nothing; -2000 sends a tenth.
    EXPECT_EQ(Burst(AudioKit::Vector{20.0f, 0.0f, 0.0f}), dry);
    EXPECT_EQ(Burst(AudioKit::Vector{5.0f, 0.0f, 0.0f}, -10000), dry);
    EXPECT_EQ(Burst(AudioKit::Vector{20.0f, 0.0f, 0.0f}), dry);
    // The send level is in hundredths of a dB: -2000 is -20 dB, a factor of 0.1. The check allows
    // 0.09 to 0.11 of the full tail.
    const std::vector<float> tenth = Burst(AudioKit::Vector{5.0f, 0.0f, 0.0f}, -2000);
    EXPECT_NEAR(Rms(tenth, 0, 4800 + 2400, 4800 + 24000), 0.1 * Rms(inside, 0, 4800 + 2400, 4800 + 24000),
                0.01 * Rms(inside, 0, 4800 + 2400, 4800 + 24000));
    // Inactive or off (environment -1): nothing.
    zone->setActive(false);
    EXPECT_EQ(Burst(AudioKit::Vector{5.0f, 0.0f, 0.0f}), dry);
    zone->setActive(true);
    AudioKit::ReverbProperties off;
    off.environment = -1;
    zone->setProperties(&off);
    EXPECT_EQ(Burst(AudioKit::Vector{5.0f, 0.0f, 0.0f}), dry);
}

TEST_F(AudioKitReverbZones, AZonesLFRatioAndModulationReachTheSharedUnit)
{
    AudioKit::Reverb* zone = Zone(10.0f, 15.0f);
    const AudioKit::Vector listener{1.0f, 0.0f, 0.0f};
    const AudioKit::Vector far{30.0f, 0.0f, 0.0f};
    auto burst = [&](float lfRatio, float depth) {
        // A fresh record each time, so nothing but the two arguments differs between bursts.
        AudioKit::ReverbProperties record;
        record.environment = 0;
        record.decayLFRatio = lfRatio;
        record.modulationDepth = depth;
        EXPECT_EQ(zone->setProperties(&record), AudioKit::kOk);
        Burst(far); // out of reach for a while: the tail starts afresh
        return Burst(listener);
    };
    const std::vector<float> plain = burst(1.0f, 0.0f);
    // The same settings must first repeat exactly; otherwise the differences expected below could
    // come from leftover state and would prove nothing.
    EXPECT_EQ(burst(1.0f, 0.0f), plain);
    EXPECT_NE(burst(0.5f, 0.0f), plain);
    EXPECT_NE(burst(1.0f, 0.5f), plain);
}

TEST_F(AudioKitReverbZones, AStreamSendsToTheZoneLikeItsSample)
{
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(700.0, 9600, 0.5f), 1, 48000, 0.1f);
    Zone(10.0f, 15.0f);
    auto played = [&](unsigned mode) {
        AudioKit::CreateSoundExInfo info;
        // With kModeOpenMemory the name argument is a pointer to the data, and its size in bytes
        // has to come from here.
        info.length = unsigned(ogg.size());
        AudioKit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(ogg.data()),
                                      mode | AudioKit::kModeOpenMemory | AudioKit::kMode3D, &info, &sound),
                  AudioKit::kOk);
        // Out of the zone's reach for an update first: its tail starts afresh.
        const AudioKit::Vector far{30.0f, 0.0f, 0.0f};
        system->set3DListenerAttributes(0, &far, nullptr, nullptr, nullptr);
        system->update();
        const AudioKit::Vector near{2.0f, 0.0f, 0.0f};
        system->set3DListenerAttributes(0, &near, nullptr, nullptr, nullptr);
        AudioKit::Channel channel = Play(sound, true);
        channel.set3DAttributes(&near, nullptr);
        channel.setPaused(false);
        system->clearCapturedFrames();
        system->update();
        system->mixBlocks(30);
        sound->release();
        system->update();
        return Frames();
    };
    const std::vector<float> sample = played(0);
    // The tone is 9600 frames long, so the window from 12000 holds the tail alone. This keeps the
    // comparison below from passing on two clips without reverb.
    EXPECT_GT(Rms(sample, 0, 12000, 24000), 1e-4); // the tail after the tone
    EXPECT_EQ(played(AudioKit::kModeCreateStream), sample);
}

TEST_F(AudioKitReverbZones, RecordsAreCheckedAndClamped)
{
    // The minimum is larger than the maximum on purpose: the call is accepted and the maximum is
    // raised to 8.
    AudioKit::Reverb* zone = Zone(8.0f, 5.0f);
    float minDistance = 0.0f, maxDistance = 0.0f;
    zone->get3DAttributes(nullptr, &minDistance, &maxDistance);
    EXPECT_EQ(minDistance, 8.0f);
    EXPECT_EQ(maxDistance, 8.0f);
    AudioKit::ReverbProperties record;
    // One NaN field refuses the record, and the decay of 1.49 set before stays in force.
    record.decayTime = kNaN;
    EXPECT_EQ(zone->setProperties(&record), AudioKit::kErrInvalidParam);
    AudioKit::ReverbProperties kept;
    zone->getProperties(&kept);
    EXPECT_EQ(kept.decayTime, 1.49f);
    // Finite values are clamped instead: a decay of 100 becomes 20 and a room of 5000 becomes 0.
    record.decayTime = 100.0f;
    record.room = 5000;
    EXPECT_EQ(zone->setProperties(&record), AudioKit::kOk);
    zone->getProperties(&kept);
    EXPECT_EQ(kept.decayTime, 20.0f);
    EXPECT_EQ(kept.room, 0);
    const AudioKit::Vector origin;
    EXPECT_EQ(zone->set3DAttributes(&origin, kNaN, 1.0f), AudioKit::kErrInvalidParam);
    EXPECT_EQ(zone->release(), AudioKit::kOk);
}
} // namespace
