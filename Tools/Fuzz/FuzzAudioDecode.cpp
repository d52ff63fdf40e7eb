// Audio data handed to the audio kit: the input is the bytes of a file, tried from memory as a sound of
// unknown type (detected by content), as WAV, Ogg Vorbis, MPEG and raw PCM (its format, channel count and
// rate taken from the first three bytes), each as a sample and as a stream; then served through user file
// callbacks in chunks of random sizes with random "not ready" answers, as a sample (the kit is asked again
// while it answers so, a bounded number of times) and as a stream the kit reads as it plays; last as the
// PCM of a user PCM stream. Every sound that is made plays through the capture output; the mix holds only
// finite samples, and a refused sound answers a known result code.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
// The input served through user file callbacks; chunk sizes and "not ready" answers from a generator
// seeded by the input itself.
struct ServedInput
{
    const uint8_t* data;
    size_t size;
    size_t position;
    uint32_t random;
};

uint32_t Next(ServedInput& input)
{
    input.random = input.random * 1664525u + 1013904223u;
    return input.random >> 8;
}

int ServedOpen(const char* name, int, unsigned* fileSize, void** handle, void** user)
{
    ServedInput* input = reinterpret_cast<ServedInput*>(const_cast<char*>(name));
    input->position = 0;
    *fileSize = unsigned(input->size);
    *handle = input;
    *user = nullptr;
    return Next(*input) % 8 == 0 ? AudioKit::kErrNotReady : AudioKit::kOk;
}

int ServedClose(void*, void*)
{
    return AudioKit::kOk;
}

int ServedRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    ServedInput& input = *static_cast<ServedInput*>(handle);
    *bytesRead = 0;
    if (Next(input) % 16 == 0)
        return AudioKit::kErrNotReady;
    const size_t n = std::min<size_t>({size, input.size - input.position, 1 + Next(input) % 4096});
    if (n > 0)
        std::memcpy(buffer, input.data + input.position, n);
    input.position += n;
    *bytesRead = unsigned(n);
    return input.position == input.size ? AudioKit::kErrFileEOF : AudioKit::kOk;
}

int ServedSeek(void* handle, unsigned position, void*)
{
    ServedInput& input = *static_cast<ServedInput*>(handle);
    if (position > input.size)
        return AudioKit::kErrFileCouldNotSeek;
    input.position = position;
    return AudioKit::kOk;
}

// The user PCM callback: the input's bytes from where it stands (zeros past its end), "not ready" now and
// then.
int ServedPcm(AudioKit::Sound* sound, void* data, unsigned length)
{
    void* user = nullptr;
    sound->getUserData(&user);
    ServedInput& input = *static_cast<ServedInput*>(user);
    if (Next(input) % 8 == 0)
        return AudioKit::kErrNotReady;
    const size_t n = std::min<size_t>(length, input.size - input.position);
    if (n > 0)
        std::memcpy(data, input.data + input.position, n);
    std::memset(static_cast<unsigned char*>(data) + n, 0, length - n);
    input.position += n;
    return AudioKit::kOk;
}

void PlayAndCheck(AudioKit::System* system, AudioKit::Sound* sound, const uint8_t* data, size_t size, unsigned blocks = 3)
{
    AudioKit::Channel channel;
    if (system->playSound(AudioKit::kChannelFree, sound, false, &channel) != AudioKit::kOk)
        Fail("sound does not play", 0);
    channel.setFrequency(size > 3 ? float(data[3]) * 1000.0f - 128000.0f : 48000.0f);
    system->update();
    system->mixBlocks(blocks);
    size_t frames = 0;
    const float* mixed = system->capturedFrames(&frames);
    for (size_t i = 0; i < 2 * frames; ++i)
        if (!std::isfinite(mixed[i]))
            Fail("non-finite sample in the mix", int(i));
    system->clearCapturedFrames();
}

void CheckRefusal(AudioKit::Result result, const AudioKit::Sound* sound)
{
    if (sound != nullptr)
        Fail("sound handed out with a failure", result);
    if (std::string(AudioKit::ErrorString(result)) == "Unknown error.")
        Fail("unknown result code", result);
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
    const int types[] = {AudioKit::kSoundTypeUnknown, AudioKit::kSoundTypeWAV, AudioKit::kSoundTypeOggVorbis,
                         AudioKit::kSoundTypeMPEG, AudioKit::kSoundTypeRaw};
    for (int streamed = 0; streamed < 2; ++streamed)
    for (int type : types)
    {
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(size);
        info.suggestedSoundType = type;
        unsigned mode = AudioKit::kModeOpenMemory | AudioKit::kMode2D | (streamed != 0 ? AudioKit::kModeCreateStream : 0u);
        if (type == AudioKit::kSoundTypeRaw)
        {
            mode |= AudioKit::kModeOpenRaw;
            info.format = size > 0 ? 1 + data[0] % 5 : AudioKit::kFormatPCM16;
            info.numChannels = size > 1 ? 1 + data[1] % 8 : 1;
            info.defaultFrequency = size > 2 ? 8000 + 100 * data[2] : 48000;
        }
        if (type == AudioKit::kSoundTypeMPEG && size > 4 && (data[4] & 1) != 0)
            mode |= AudioKit::kModeMPEGSearch | AudioKit::kModeAccurateTime;
        AudioKit::Sound* sound = nullptr;
        // An empty input has no bytes to point at: the kit refuses a length of 0.
        const char* bytes = size > 0 ? reinterpret_cast<const char*>(data) : "";
        const AudioKit::Result result = system->createSound(bytes, mode, &info, &sound);
        if (result != AudioKit::kOk)
        {
            CheckRefusal(result, sound);
            continue;
        }
        PlayAndCheck(system, sound, data, size);
        sound->release();
    }

    // Through the user file callbacks: as a sample, read at creation, then as a stream read as it plays
    // (a turn a block under the capture output).
    for (int streamed = 0; streamed < 2; ++streamed)
    {
        ServedInput input{data, size, 0, uint32_t(size) * 2654435761u + uint32_t(streamed)};
        for (size_t i = 0; i < std::min<size_t>(size, 64); ++i)
            input.random = input.random * 31u + data[i];
        AudioKit::CreateSoundExInfo info;
        info.fileOpen = ServedOpen;
        info.fileClose = ServedClose;
        info.fileRead = ServedRead;
        info.fileSeek = ServedSeek;
        info.suggestedSoundType = size > 5 ? types[data[5] % 5] : AudioKit::kSoundTypeUnknown;
        if (info.suggestedSoundType == AudioKit::kSoundTypeRaw)
        {
            info.format = AudioKit::kFormatPCM16;
            info.numChannels = 2;
            info.defaultFrequency = 44100;
        }
        const unsigned mode = AudioKit::kMode2D | (streamed != 0 ? AudioKit::kModeCreateStream | AudioKit::kModeLoopNormal : 0u);
        AudioKit::Sound* sound = nullptr;
        AudioKit::Result result = AudioKit::kErrNotReady;
        for (int attempt = 0; attempt < 64 && result == AudioKit::kErrNotReady; ++attempt)
            result = system->createSound(reinterpret_cast<const char*>(&input), mode, &info, &sound);
        if (result != AudioKit::kOk)
            CheckRefusal(result, sound);
        else
        {
            PlayAndCheck(system, sound, data, size, streamed != 0 ? 48 : 3);
            sound->release();
        }
    }

    // The input as the PCM of a user PCM stream (16-bit stereo), a chunk of it a call.
    {
        ServedInput input{data, size, 0, uint32_t(size) * 40503u};
        AudioKit::CreateSoundExInfo info;
        info.format = AudioKit::kFormatPCM16;
        info.numChannels = 2;
        info.defaultFrequency = 22050;
        info.length = unsigned(size / 4 * 4);
        info.decodeBufferSize = 1024;
        info.userData = &input;
        info.pcmReadCallback = ServedPcm;
        AudioKit::Sound* sound = nullptr;
        const AudioKit::Result result = system->createSound(
            nullptr, AudioKit::kModeOpenUser | AudioKit::kModeCreateStream | AudioKit::kMode2D, &info, &sound);
        if (result != AudioKit::kOk)
            CheckRefusal(result, sound);
        else
        {
            PlayAndCheck(system, sound, data, size, 16);
            sound->release();
        }
    }
    system->release();
    return 0;
}
