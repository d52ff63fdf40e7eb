// Audio data handed to the audio kit from memory: the input is the bytes of a file, tried as a sound of
// unknown type (detected by content), as WAV and as raw PCM (its format, channel count and rate taken
// from the first three bytes). Every sound that is made plays a few blocks through the capture output;
// the mix holds only finite samples, and a refused sound answers a known result code.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/AudioKit/AudioKit.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what, int code)
{
    std::fprintf(stderr, "fuzz: audio decode %s (%d)\n", what, code);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioKit::System* system = nullptr;
    if (AudioKit::System_Create(&system) != AudioKit::kOk)
        Fail("system not created", 0);
    system->setOutput(AudioKit::kOutputCapture);
    system->setDSPBufferSize(256, 4);
    if (system->init(8, 0, nullptr) != AudioKit::kOk)
        Fail("system not initialised", 0);
    const int types[] = {AudioKit::kSoundTypeUnknown, AudioKit::kSoundTypeWAV, AudioKit::kSoundTypeRaw};
    for (int type : types)
    {
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(size);
        info.suggestedSoundType = type;
        unsigned mode = AudioKit::kModeOpenMemory | AudioKit::kMode2D;
        if (type == AudioKit::kSoundTypeRaw)
        {
            mode |= AudioKit::kModeOpenRaw;
            info.format = size > 0 ? 1 + data[0] % 5 : AudioKit::kFormatPCM16;
            info.numChannels = size > 1 ? 1 + data[1] % 8 : 1;
            info.defaultFrequency = size > 2 ? 8000 + 100 * data[2] : 48000;
        }
        AudioKit::Sound* sound = nullptr;
        // An empty input has no bytes to point at: the kit refuses a length of 0.
        const char* bytes = size > 0 ? reinterpret_cast<const char*>(data) : "";
        const AudioKit::Result result = system->createSound(bytes, mode, &info, &sound);
        if (result != AudioKit::kOk)
        {
            if (sound != nullptr)
                Fail("sound handed out with a failure", result);
            if (std::string(AudioKit::ErrorString(result)) == "Unknown error.")
                Fail("unknown result code", result);
            continue;
        }
        AudioKit::Channel channel;
        if (system->playSound(AudioKit::kChannelFree, sound, false, &channel) != AudioKit::kOk)
            Fail("sound does not play", 0);
        channel.setFrequency(size > 3 ? float(data[3]) * 1000.0f - 128000.0f : 48000.0f);
        system->update();
        system->mixBlocks(3);
        size_t frames = 0;
        const float* mixed = system->capturedFrames(&frames);
        for (size_t i = 0; i < 2 * frames; ++i)
            if (!std::isfinite(mixed[i]))
                Fail("non-finite sample in the mix", int(i));
        system->clearCapturedFrames();
        sound->release();
    }
    system->release();
    return 0;
}
