// Units, reverbs and compressed sounds under the real-time mixer thread: the main thread changes,
// removes and releases them while the mixer runs them (run under ThreadSanitizer by `make tsan`).

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "Platform/AudioKit/Tests/AudioKitEncoders.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;

// Runs streams, effect units and a reverb zone on a system whose mixer works on its own thread
// while the test thread changes them. One test checks that a playing stream does not run dry; the
// other makes random changes for a while and then checks that a custom unit still gets called.
// That unit's callback raises this counter, which the test thread reads, so it has to be atomic.
// It is a global so that it outlives the system holding its address, and it is not reset, so
// readers compare it with an earlier value.
std::atomic<int> g_RealTimeCalls{0};

// Finds its counter through the unit's user data, which must therefore point to a
// std::atomic<int>. The buffer holds length frames of interleaved channels, hence the product in
// the loop bound.
int CountingRead(AudioKit::DSP* dsp, float*, float* out, unsigned length, int channels)
{
    void* user = nullptr;
    dsp->getUserData(&user);
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
    for (unsigned i = 0; i < length * unsigned(channels); ++i)
        out[i] *= 0.5f;
    return 0;
}

TEST(AudioKitRealTimeUnits, AStreamOnTheStreamThreadPlaysWithoutGaps)
{
    AudioKit::System* system = StartRealTimeSystem(512, 8);
    ASSERT_NE(system, nullptr);
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 96000, 0.4f), 1, 48000, 0.1f);
    AudioKit::CreateSoundExInfo info;
    info.length = unsigned(ogg.size());
    AudioKit::Sound* stream = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(ogg.data()),
                                  AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream | AudioKit::kModeLoopNormal |
                                      AudioKit::kMode2D,
                                  &info, &stream),
              AudioKit::kOk);
    AudioKit::Channel channel;
    ASSERT_EQ(system->playSound(AudioKit::kChannelFree, stream, false, &channel), AudioKit::kOk);
    // Once it sounds, the thread keeps ahead of the mixer (the ring holds many blocks).
    ASSERT_GT(WaitForPosition(system, channel), 0u);
    // The count is taken only once the stream is moving, so underruns while it was starting up do
    // not matter. From here on it must not grow.
    const unsigned started = AudioKit::TestHooks::StreamUnderruns(channel);
    for (int i = 0; i < 200; ++i)
    {
        system->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(AudioKit::TestHooks::StreamUnderruns(channel), started);
    bool playing = false;
    channel.isPlaying(&playing);
    EXPECT_TRUE(playing);
    // Released while it plays: its channel stops and the decode lets go first.
    EXPECT_EQ(stream->release(), AudioKit::kOk);
    // The handle is already invalid before the next update(): release() stops the channel itself,
    // unlike a sound that reaches its end.
    EXPECT_EQ(channel.isPlaying(&playing), AudioKit::kErrInvalidChannel);
    system->update();
    system->release();
}

TEST(AudioKitRealTimeUnits, UnitsStreamsAndZonesChangeWhileTheMixerRuns)
{
    AudioKit::System* system = StartRealTimeSystem(256, 32);
    ASSERT_NE(system, nullptr);
    const std::vector<unsigned char> ogg = EncodeOgg(Sine(440.0, 24000, 0.4f), 1, 48000, 0.1f);
    // The lambda uses EXPECT because a googletest ASSERT returns without a value, which does not
    // compile in a function that returns one.
    auto makeStream = [&] {
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(ogg.size());
        AudioKit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(ogg.data()),
                                      AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream | AudioKit::kMode3D |
                                          AudioKit::kModeLoopNormal,
                                      &info, &sound),
                  AudioKit::kOk);
        return sound;
    };
    AudioKit::Sound* stream = makeStream();
    AudioKit::ChannelGroup* group = nullptr;
    system->createChannelGroup("fx", &group);
    std::vector<AudioKit::DSP*> units;
    // The order matters: the replacement step in the loop picks the type to create from the index.
    // The custom unit is added last, at index 3.
    for (int type : {AudioKit::kDSPTypeLowPass, AudioKit::kDSPTypeEcho, AudioKit::kDSPTypeSFXReverb})
    {
        AudioKit::DSP* dsp = nullptr;
        system->createDSPByType(type, &dsp);
        units.push_back(dsp);
    }
    AudioKit::DSPDescription description;
    description.read = CountingRead;
    description.userData = &g_RealTimeCalls;
    AudioKit::DSP* custom = nullptr;
    ASSERT_EQ(system->createDSP(&description, &custom), AudioKit::kOk);
    units.push_back(custom);
    AudioKit::Reverb* zone = nullptr;
    system->createReverb(&zone);
    AudioKit::ReverbProperties generic;
    generic.environment = 0;
    zone->setProperties(&generic);
    const AudioKit::Vector origin;
    zone->set3DAttributes(&origin, 1.0f, 10.0f);

    // The fixed seed repeats the same sequence of choices, though how many of them run in the
    // given time depends on the machine.
    std::mt19937 random(11);
    AudioKit::Channel channel;
    AudioKit::Channel unitChannel;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < end)
    {
        // The unit is looked up afresh in each round, so a pointer released by the last branch is
        // not used again.
        AudioKit::DSP* unit = units[random() % units.size()];
        switch (random() % 9)
        {
        case 0:
            system->playSound(AudioKit::kChannelFree, stream, false, &channel);
            channel.setChannelGroup(group);
            break;
        case 1:
            // Released while it plays: the channel stops, the mixer lets go before it is freed.
            stream->release();
            stream = makeStream();
            break;
        case 2:
            // The unit may already be in the group's chain or playing on its own channel, so it is
            // taken out before it is added.
            unit->remove();
            group->addDSP(unit);
            break;
        case 3:
            unit->setBypass(random() % 2 == 0);
            break;
        case 4:
            unit->setActive(random() % 3 != 0);
            break;
        case 5:
            // The value goes to whichever unit was picked, from 0 to 19999, and the result is
            // ignored: the point is the change during mixing, not the sound.
            unit->setParameter(0, float(random() % 20000));
            break;
        case 6:
        {
            // The listener's x runs from 0 to 19 while the zone was given distances of 1 and 10,
            // so the reverb's share keeps changing.
            const AudioKit::Vector listener{float(random() % 20), 0.0f, 0.0f};
            system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr);
            break;
        }
        case 7:
            // Only the custom unit is played on a channel by itself, and it leaves the group
            // first.
            if (unit == custom)
            {
                unit->remove();
                system->playDSP(AudioKit::kChannelFree, unit, false, &unitChannel);
            }
            break;
        default:
        {
            // A unit released while the mixer may run it, and a new one in its place.
            const size_t index = random() % 3;
            units[index]->release();
            system->createDSPByType(index == 0 ? AudioKit::kDSPTypeLowPass
                                    : index == 1 ? AudioKit::kDSPTypeEcho
                                                 : AudioKit::kDSPTypeSFXReverb,
                                    &units[index]);
            break;
        }
        }
        ASSERT_EQ(system->update(), AudioKit::kOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The custom unit runs again on a stream playing into its group: whatever the changes above left it
    // (bypassed, inactive, played alone), it is put back in the chain and switched on.
    custom->remove();
    custom->setBypass(false);
    custom->setActive(true);
    group->addDSP(custom);
    // The random rounds have probably raised the counter already, so only calls made after this
    // point count.
    const int before = g_RealTimeCalls.load();
    system->playSound(AudioKit::kChannelFree, stream, false, &channel);
    channel.setChannelGroup(group);
    system->update();
    // Polls for up to 2000 rounds of 2 ms, about four seconds, and stops at the first new call. A
    // slow machine gets time without slowing a fast one.
    for (int i = 0; i < 2000 && g_RealTimeCalls.load() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(g_RealTimeCalls.load(), before);
    system->release();
}
} // namespace
