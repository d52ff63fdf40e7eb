// The outputs: the OpenAL sink rendered through OpenAL Soft's loopback device against the capture
// output, a device that does not open, and the null output's real-time mixer thread.

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;
using AudioKit::Channel;
using AudioKit::ChannelGroup;
using AudioKit::Sound;
using AudioKit::System;

// The same scene on a system: resampled mono clips in 3D through two nested groups with units, and a
// reverb zone.
void BuildScene(System* system, std::vector<Sound*>& sounds)
{
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    outer->addGroup(inner);
    outer->setVolume(0.8f);
    inner->setVolume(0.5f);
    // Units on both groups and a reverb zone around the listener.
    AudioKit::DSP* low = nullptr;
    AudioKit::DSP* echo = nullptr;
    AudioKit::DSP* chorus = nullptr;
    system->createDSPByType(AudioKit::kDSPTypeLowPass, &low);
    system->createDSPByType(AudioKit::kDSPTypeEcho, &echo);
    system->createDSPByType(AudioKit::kDSPTypeChorus, &chorus);
    low->setParameter(0, 2000.0f);
    echo->setParameter(0, 30.0f);
    inner->addDSP(low);
    outer->addDSP(echo);
    outer->addDSP(chorus);
    AudioKit::Reverb* zone = nullptr;
    system->createReverb(&zone);
    AudioKit::ReverbProperties generic;
    generic.environment = 0;
    zone->setProperties(&generic);
    const AudioKit::Vector centre{0.0f, 1.0f, 0.0f};
    zone->set3DAttributes(&centre, 5.0f, 20.0f);
    const AudioKit::Vector listener{0.0f, 1.0f, 0.0f};
    system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr);
    for (int i = 0; i < 8; ++i)
    {
        const std::vector<unsigned char> wav = FloatWav(Sine(200.0 + 50.0 * i, 12000, 0.4f), 1, 44100);
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(wav.size());
        Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data()),
                            AudioKit::kModeOpenMemory | AudioKit::kMode3D | AudioKit::kModeLoopNormal, &info, &sound);
        sounds.push_back(sound);
        Channel channel;
        system->playSound(AudioKit::kChannelFree, sound, false, &channel);
        channel.setChannelGroup(i % 2 == 0 ? inner : outer);
        channel.setFrequency(44100.0f * (0.9f + 0.025f * float(i)));
        const AudioKit::Vector position{float(i) - 4.0f, 0.0f, 3.0f + float(i)};
        const AudioKit::Vector velocity{0.0f, 0.0f, -2.0f * float(i)};
        channel.set3DAttributes(&position, &velocity);
        channel.setDelay(AudioKit::kDelayDSPClockStart, 0, unsigned(i * 700));
    }
    system->update();
}

// OpenAL Soft with its null back end only: the loopback device needs none, and probing the desktop's sound
// server (PulseAudio's library, not built for the thread checker) is nothing these tests look at. Set before
// the library's first call in the process, which reads it once; a value already set is kept.
void UseOpenALWithoutSoundServer()
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
}

TEST(AudioKitOpenAL, LoopbackDeviceRendersTheCaptureOutputBitForBit)
{
    UseOpenALWithoutSoundServer();
    AudioKit::TestHooks::Reset();
    System* capture = nullptr;
    System* loopback = nullptr;
    AudioKit::System_Create(&capture);
    AudioKit::System_Create(&loopback);
    capture->setOutput(AudioKit::kOutputCapture);
    ASSERT_EQ(loopback->setOutput(AudioKit::kOutputOpenALLoopback), AudioKit::kOk);
    ASSERT_EQ(capture->init(100, 0, nullptr), AudioKit::kOk);
    ASSERT_EQ(loopback->init(100, 0, nullptr), AudioKit::kOk);
    int output = -1;
    loopback->getOutput(&output);
    ASSERT_EQ(output, AudioKit::kOutputOpenALLoopback) << "OpenAL Soft's loopback device did not open";
    std::vector<Sound*> a, b;
    BuildScene(capture, a);
    BuildScene(loopback, b);
    capture->mixBlocks(10);
    std::vector<float> rendered(10 * kBlock * 2);
    for (unsigned block = 0; block < 10; ++block)
        ASSERT_EQ(AudioKit::RenderLoopback(loopback, rendered.data() + block * kBlock * 2, kBlock), AudioKit::kOk);
    size_t count = 0;
    const float* captured = capture->capturedFrames(&count);
    ASSERT_EQ(count, 10 * kBlock);
    size_t differing = 0;
    for (size_t i = 0; i < rendered.size(); ++i)
        differing += std::memcmp(&rendered[i], &captured[i], sizeof(float)) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(CountSounding(rendered), 9 * kBlock);
    capture->release();
    loopback->release();
}

TEST(AudioKitOpenAL, DeviceThatDoesNotExistGivesNoDriverAndTheNullOutput)
{
    UseOpenALWithoutSoundServer();
    AudioKit::TestHooks::Reset();
    AudioKit::TestHooks::SetDeviceName("Kavra: no such audio device");
    System* system = nullptr;
    AudioKit::System_Create(&system);
    int drivers = -1;
    ASSERT_EQ(system->getNumDrivers(&drivers), AudioKit::kOk);
    EXPECT_EQ(drivers, 0);
    ASSERT_EQ(system->init(100, 0, nullptr), AudioKit::kOk);
    int output = -1;
    system->getOutput(&output);
    EXPECT_EQ(output, AudioKit::kOutputNoSound);
    system->release();
    AudioKit::TestHooks::Reset();
}

// The real-time mixer thread while the main thread plays, stops and moves channels.
TEST(AudioKitRealTime, NullOutputMixesWhileTheMainThreadChangesChannels)
{
    AudioKit::TestHooks::Reset();
    System* system = nullptr;
    AudioKit::System_Create(&system);
    system->setOutput(AudioKit::kOutputNoSound);
    system->setDSPBufferSize(256, 4);
    ASSERT_EQ(system->init(100, 0, nullptr), AudioKit::kOk);
    std::vector<Sound*> sounds;
    for (size_t frames : {200u, 3000u, 48000u})
    {
        const std::vector<unsigned char> wav = FloatWav(Sine(440.0, frames, 0.3f));
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(wav.size());
        Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data()), AudioKit::kModeOpenMemory | AudioKit::kMode3D, &info,
                            &sound);
        sounds.push_back(sound);
    }
    ChannelGroup* groups[3] = {};
    for (ChannelGroup*& group : groups)
        system->createChannelGroup("g", &group);
    groups[0]->addGroup(groups[1]);
    std::mt19937 random(7);
    std::vector<Channel> live(50);
    std::vector<Channel> stale;
    unsigned high = 0, low = 0;
    system->getDSPClock(&high, &low);
    const uint64_t startClock = uint64_t(high) << 32 | low;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        for (Channel& channel : live)
        {
            switch (random() % 6)
            {
            case 0:
                if (channel.stop() == AudioKit::kOk)
                    stale.push_back(channel);
                [[fallthrough]];
            case 1:
                system->playSound(AudioKit::kChannelFree, sounds[random() % 3], false, &channel);
                break;
            case 2:
                channel.setChannelGroup(groups[random() % 3]);
                break;
            case 3:
                channel.setFrequency(float(24000 + random() % 48000));
                break;
            default:
                channel.setVolume(float(random() % 100) / 100.0f);
                break;
            }
        }
        ASSERT_EQ(system->update(), AudioKit::kOk);
        ++rounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A short sound ends on the mixer thread; the update after its end retires it.
    Channel ending;
    ASSERT_EQ(system->playSound(AudioKit::kChannelFree, sounds[0], false, &ending), AudioKit::kOk);
    system->update();
    bool playing = true;
    for (int i = 0; i < 2000 && playing; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ending.isPlaying(&playing);
    }
    EXPECT_FALSE(playing);
    system->update();
    stale.push_back(ending);
    for (Channel& channel : stale)
    {
        bool paused = false;
        ASSERT_EQ(channel.getPaused(&paused), AudioKit::kErrInvalidChannel);
        ASSERT_EQ(channel.isPlaying(&playing), AudioKit::kErrInvalidChannel);
    }
    system->getDSPClock(&high, &low);
    const uint64_t clock = uint64_t(high) << 32 | low;
    // The mixer thread ran all along (how far it got depends on the machine, not checked here).
    EXPECT_GT(clock, startClock);
    EXPECT_GT(stale.size(), 100u);
    // Releasing a sound the mixer may still be reading waits for the mixer to let go of it.
    ASSERT_EQ(sounds[2]->release(), AudioKit::kOk);
    system->update();
    system->release();
}
} // namespace
