#pragma once

// Shared pieces of the kit's tests: synthetic clips written as WAV bytes, a system on the capture
// output, and the measures the tests read from captured frames.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace audiokittest
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kTwoPi = 6.283185307179586;
constexpr unsigned kBlock = AudioKit::kDefaultDSPBufferLength;

inline void Put16(std::vector<unsigned char>& out, uint32_t v, bool big = false)
{
    if (big)
    {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    else
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
}

inline void Put32(std::vector<unsigned char>& out, uint32_t v, bool big = false)
{
    if (big)
    {
        Put16(out, v >> 16, true);
        Put16(out, v & 0xffff, true);
    }
    else
    {
        Put16(out, v & 0xffff);
        Put16(out, v >> 16);
    }
}

inline void PutTag(std::vector<unsigned char>& out, const char* tag)
{
    // A byte at a time: GCC 12 at -O3 reports a false overflow for a ranged insert into a fresh vector.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}

// A WAV file: fmt tag 1 (PCM) or 3 (float), the given sample bytes as the data chunk.
inline std::vector<unsigned char> WavBytes(int tag, int channels, uint32_t rate, int bits,
                                           const std::vector<unsigned char>& samples, bool rifx = false)
{
    std::vector<unsigned char> out;
    PutTag(out, rifx ? "RIFX" : "RIFF");
    Put32(out, uint32_t(4 + 8 + 16 + 8 + samples.size()), rifx);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16, rifx);
    Put16(out, uint32_t(tag), rifx);
    Put16(out, uint32_t(channels), rifx);
    Put32(out, rate, rifx);
    Put32(out, rate * uint32_t(channels * bits / 8), rifx);
    Put16(out, uint32_t(channels * bits / 8), rifx);
    Put16(out, uint32_t(bits), rifx);
    PutTag(out, "data");
    Put32(out, uint32_t(samples.size()), rifx);
    out.insert(out.end(), samples.begin(), samples.end());
    if (samples.size() % 2 != 0)
        out.push_back(0);
    return out;
}

// An AIFF (or AIFC with the compression tag) file at 48 kHz of the given sample bytes.
inline std::vector<unsigned char> AiffBytes(bool aifc, const char* compression, int bits, const std::vector<unsigned char>& samples,
                                int channels = 1, uint32_t frames = 0)
{
    std::vector<unsigned char> comm;
    Put16(comm, uint32_t(channels), true);
    Put32(comm, frames != 0 ? frames : uint32_t(samples.size() / size_t(channels * bits / 8)), true);
    Put16(comm, uint32_t(bits), true);
    // 48000 as an 80-bit extended float.
    for (int b : {0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0})
        comm.push_back(uint8_t(b));
    if (aifc)
    {
        PutTag(comm, compression);
        comm.push_back(0);
        comm.push_back(0);
    }
    std::vector<unsigned char> out;
    PutTag(out, "FORM");
    Put32(out, uint32_t(4 + 8 + comm.size() + 8 + 8 + samples.size()), true);
    PutTag(out, aifc ? "AIFC" : "AIFF");
    PutTag(out, "COMM");
    Put32(out, uint32_t(comm.size()), true);
    out.insert(out.end(), comm.begin(), comm.end());
    PutTag(out, "SSND");
    Put32(out, uint32_t(8 + samples.size()), true);
    Put32(out, 0, true);
    Put32(out, 0, true);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// A float32 WAV of the given interleaved samples.
inline std::vector<unsigned char> FloatWav(const std::vector<float>& samples, int channels = 1, uint32_t rate = 48000)
{
    std::vector<unsigned char> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return WavBytes(3, channels, rate, 32, bytes);
}

inline std::vector<float> Sine(double frequency, size_t frames, float amplitude = 1.0f, uint32_t rate = 48000)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = amplitude * float(std::sin(kTwoPi * frequency * double(i) / double(rate)));
    return out;
}

inline std::vector<float> Constant(float value, size_t frames)
{
    return std::vector<float>(frames, value);
}

// Distinct values: frame i is (i + 1) / 65536.
inline std::vector<float> Ramp(size_t frames)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = float(i + 1) / 65536.0f;
    return out;
}

// A system on the capture output (frames kept), initialised with 100 channels.
class CaptureFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AudioKit::TestHooks::Reset();
        ASSERT_EQ(AudioKit::System_Create(&system), AudioKit::kOk);
        ASSERT_EQ(system->setOutput(AudioKit::kOutputCapture), AudioKit::kOk);
        ASSERT_EQ(system->init(100, 0, nullptr), AudioKit::kOk);
    }
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
        AudioKit::TestHooks::Reset();
    }

    AudioKit::Sound* MakeSound(const std::vector<float>& samples, unsigned mode = AudioKit::kModeLoopOff | AudioKit::kMode2D,
                               int channels = 1, uint32_t rate = 48000)
    {
        std::vector<unsigned char> bytes = FloatWav(samples, channels, rate);
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(bytes.size());
        AudioKit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | AudioKit::kModeOpenMemory, &info, &sound),
                  AudioKit::kOk);
        return sound;
    }

    AudioKit::Channel Play(AudioKit::Sound* sound, bool paused = false)
    {
        AudioKit::Channel channel;
        EXPECT_EQ(system->playSound(AudioKit::kChannelFree, sound, paused, &channel), AudioKit::kOk);
        return channel;
    }

    // The frames captured so far, interleaved stereo.
    std::vector<float> Frames() const
    {
        size_t count = 0;
        const float* frames = system->capturedFrames(&count);
        return std::vector<float>(frames, frames + count * 2);
    }

    uint64_t Clock() const
    {
        unsigned high = 0, low = 0;
        system->getDSPClock(&high, &low);
        return uint64_t(high) << 32 | low;
    }

    AudioKit::System* system = nullptr;
};

// A system on the null output (a mixer thread of its own) with blocks of blockLength frames and channels
// channels; null when it does not start.
inline AudioKit::System* StartRealTimeSystem(unsigned blockLength, int channels)
{
    AudioKit::TestHooks::Reset();
    AudioKit::System* system = nullptr;
    AudioKit::System_Create(&system);
    system->setOutput(AudioKit::kOutputNoSound);
    system->setDSPBufferSize(blockLength, 4);
    if (system->init(channels, 0, nullptr) != AudioKit::kOk)
    {
        system->release();
        return nullptr;
    }
    return system;
}

// A real-time output's channel: updates the system every millisecond until the channel's position moves
// from 0 (3 s at most) and answers the position.
inline unsigned WaitForPosition(AudioKit::System* system, const AudioKit::Channel& channel)
{
    unsigned position = 0;
    for (int i = 0; i < 3000 && position == 0; ++i)
    {
        system->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        channel.getPosition(&position, AudioKit::kTimeUnitPCM);
    }
    return position;
}

// RMS of one side (0 left, 1 right) over frames [first, last).
inline double Rms(const std::vector<float>& frames, int side, size_t first, size_t last)
{
    double sum = 0.0;
    for (size_t i = first; i < last; ++i)
        sum += double(frames[2 * i + size_t(side)]) * double(frames[2 * i + size_t(side)]);
    return std::sqrt(sum / double(last - first));
}

// The first frame where either side is not zero, or SIZE_MAX.
inline size_t FirstSounding(const std::vector<float>& frames)
{
    for (size_t i = 0; i < frames.size() / 2; ++i)
        if (frames[2 * i] != 0.0f || frames[2 * i + 1] != 0.0f)
            return i;
    return SIZE_MAX;
}

inline size_t CountSounding(const std::vector<float>& frames)
{
    size_t count = 0;
    for (size_t i = 0; i < frames.size() / 2; ++i)
        if (frames[2 * i] != 0.0f || frames[2 * i + 1] != 0.0f)
            ++count;
    return count;
}
} // namespace audiokittest
