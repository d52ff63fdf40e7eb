// One block (1024 frames, 48 kHz stereo) of 32 voices: mono clips resampled at pitches 0.9 to 1.1,
// placed in 3D, through two nested groups. The kit mixes into its capture output (with the frame's
// update and commit); OpenAL Soft renders the same buffers from 32 sources with its linear resampler on
// its loopback device; the plain loop multiplies and adds the same samples without resampling, the
// memory-bound limit. Counter: audio seconds mixed per CPU second.
// The same 32 voices with a low-pass on each of eight source groups and an SFX reverb on the listener's
// group, plus four looping Ogg streams, beside the plain loop. Ogg decoding by the kit (a sound made
// from memory) beside a plain ov_read_float loop over the same file.

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitEncoders.h"

namespace
{
// Builds one set of 32 synthetic voices and renders it a block at a time, so each timed iteration
// stands for the same 1024 output frames whichever mixer does the work. Clip, Pitch and Position
// are pure functions of the voice number, which is how the separate benchmarks get matching input
// without sharing state. PlayVoices and MixBlocksWhileTimed carry the kit's side, and SetAudioRate
// turns iterations into audio seconds. The two Ogg benchmarks stand apart from the voices and
// decode the one clip OggClip keeps. main then pairs the results by benchmark name, so a renamed
// function has to be renamed there too.
constexpr int kVoices = 32;
constexpr unsigned kBlock = 1024;
constexpr int kClipRate = 44100;
// At kClipRate this is exactly one second, which Clip and the wrap in BM_PlainMultiplyAdd both
// build on.
constexpr size_t kClipFrames = 44100;

// One second of a sine at 110 + 20 * voice Hz, so voice 0 has 110 Hz and voice 31 has 730 Hz. The
// frequencies are whole numbers and the clip lasts one second, so it holds a whole number of
// cycles and loops without a jump at the seam.
std::vector<float> Clip(int voice)
{
    std::vector<float> samples(kClipFrames);
    for (size_t i = 0; i < kClipFrames; ++i)
        samples[i] = 0.2f * float(std::sin(6.283185307179586 * (110.0 + 20.0 * voice) * double(i) / kClipRate));
    return samples;
}

// Spreads the voices evenly over the range. Dividing by kVoices - 1 rather than kVoices lets the
// last voice reach the end: voice 0 gets 0.9, voice 31 gets 0.9 + 0.2 = 1.1.
float Pitch(int voice)
{
    return 0.9f + 0.2f * float(voice) / float(kVoices - 1);
}

// A grid of eight columns and four rows at one height. The integer division picks the row: voice 0
// stands at (-3.5, 0.5, 2), voice 31 at column 7, row 3, which is (3.5, 0.5, 11).
void Position(int voice, float out[3])
{
    out[0] = float(voice % 8) - 3.5f;
    out[1] = 0.5f;
    out[2] = 2.0f + float(voice / 8) * 3.0f;
}

// Wraps mono float samples in a minimal WAV file: a 44-byte header, then the raw floats. The
// buffer gets its full size first, and tag and put advance the shared offset, so their calls must
// stay in file order and add up to 44 bytes before the samples are copied.
std::vector<unsigned char> FloatWav(const std::vector<float>& samples)
{
    const uint32_t data = uint32_t(samples.size() * 4);
    std::vector<unsigned char> out(44 + size_t(data));
    size_t at = 0;
    auto tag = [&](const char* t) {
        std::memcpy(out.data() + at, t, 4);
        at += 4;
    };
    // Writes the low bytes of v, lowest first, as RIFF wants, whatever the byte order of the host.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at++] = uint8_t(v >> (8 * i));
    };
    tag("RIFF");
    // The RIFF size leaves out its own eight leading bytes: 44 - 8 = 36 plus the samples. One clip
    // has 44100 * 4 = 176400 bytes of data, so 176436 is written.
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    // Format tag 3 is IEEE float. The fields after it have to agree with each other: one channel,
    // the rate, rate * 4 bytes a second, 4 bytes a frame, 32 bits a sample.
    put(3, 2);
    put(1, 2);
    put(kClipRate, 4);
    put(kClipRate * 4, 4);
    put(4, 2);
    put(32, 2);
    tag("data");
    put(data, 4);
    std::memcpy(out.data() + at, samples.data(), data);
    return out;
}

// Call it after the timed loop, when the iteration count is final. One block is 1024 / 48000 =
// 21.3 ms of audio, so a block that costs 0.1 ms of CPU time gives a counter of about 213. It
// holds only if an iteration renders exactly one block of kBlock frames.
void SetAudioRate(benchmark::State& state)
{
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(double(state.iterations()) * kBlock / 48000.0, benchmark::Counter::kIsRate);
}

// The frame's update and one block a timed iteration; releases the system.
void MixBlocksWhileTimed(benchmark::State& state, AudioKit::System* system)
{
    for (auto _ : state)
    {
        system->update();
        system->mixBlocks(1);
        // Drops the captured block in every iteration, so output does not pile up over a long run.
        // The cost of this counts as part of the kit's time.
        system->clearCapturedFrames();
    }
    SetAudioRate(state);
    system->release();
}

// The 32 voices on the kit, each in the group groupOf(voice) gives.
template <class GroupOf>
void PlayVoices(AudioKit::System* system, GroupOf groupOf)
{
    for (int v = 0; v < kVoices; ++v)
    {
        const std::vector<unsigned char> wav = FloatWav(Clip(v));
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(wav.size());
        AudioKit::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data()),
                            AudioKit::kModeOpenMemory | AudioKit::kMode3D | AudioKit::kModeLoopNormal, &info, &sound);
        AudioKit::Channel channel;
        system->playSound(AudioKit::kChannelFree, sound, false, &channel);
        channel.setChannelGroup(groupOf(v));
        // The kit takes a rate in Hz where OpenAL takes a factor, hence the product: 39690 Hz for
        // voice 0, 48510 Hz for voice 31.
        channel.setFrequency(float(kClipRate) * Pitch(v));
        float p[3];
        Position(v, p);
        const AudioKit::Vector position{p[0], p[1], p[2]};
        channel.set3DAttributes(&position, nullptr);
    }
}

// Every voice goes into the inner group, so each passes both volumes, 0.7 * 0.8 = 0.56.
// BM_OpenALSoftMix has no groups and sets that product as the gain of each source; change the
// volumes and the gain together.
void BM_KitMix(benchmark::State& state)
{
    AudioKit::System* system = nullptr;
    AudioKit::System_Create(&system);
    system->setOutput(AudioKit::kOutputCapture);
    system->init(100, 0, nullptr);
    AudioKit::ChannelGroup* outer = nullptr;
    AudioKit::ChannelGroup* inner = nullptr;
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    outer->addGroup(inner);
    outer->setVolume(0.8f);
    inner->setVolume(0.7f);
    PlayVoices(system, [inner](int) { return inner; });
    MixBlocksWhileTimed(state, system);
}
BENCHMARK(BM_KitMix)->Unit(benchmark::kMicrosecond);

// Five seconds of a stereo chord, encoded once.
const std::vector<unsigned char>& OggClip()
{
    // A function static, so the encoding happens on the first call alone, and the bytes stay valid
    // for streams that read them while they play. The benchmarks call this before their timed
    // loops, which keeps the encoder out of the times.
    static const std::vector<unsigned char> clip = [] {
        std::vector<float> samples(2 * 5 * 48000);
        for (size_t i = 0; i < samples.size() / 2; ++i)
        {
            const double t = double(i) / 48000.0;
            // The left channel adds two tones and the right has one, so the channels differ. The
            // peak stays within 0.3 * (1 + 0.5) = 0.45, well below clipping.
            samples[2 * i] = 0.3f * float(std::sin(6.283185307179586 * 220.0 * t) + 0.5 * std::sin(6.283185307179586 * 330.0 * t));
            samples[2 * i + 1] = 0.3f * float(std::sin(6.283185307179586 * 277.0 * t));
        }
        return audiokittest::EncodeOgg(samples, 2, 48000, 0.5f);
    }();
    return clip;
}

void BM_KitMixWithUnits(benchmark::State& state)
{
    AudioKit::System* system = nullptr;
    AudioKit::System_Create(&system);
    system->setOutput(AudioKit::kOutputCapture);
    system->init(100, 0, nullptr);
    AudioKit::ChannelGroup* listener = nullptr;
    system->createChannelGroup("listener", &listener);
    AudioKit::DSP* reverb = nullptr;
    system->createDSPByType(AudioKit::kDSPTypeSFXReverb, &reverb);
    // One value for each parameter index from 0 to 13; the loop below relies on the position in
    // this array.
    const float values[14] = {0.0f, -1000.0f, -100.0f, 1.49f, 0.83f, -2602.0f, 0.007f,
                              200.0f, 0.011f, 100.0f, 100.0f, 5000.0f, 0.0f, 250.0f};
    for (int i = 0; i < 14; ++i)
        reverb->setParameter(i, values[i]);
    listener->addDSP(reverb);
    AudioKit::ChannelGroup* sources[8] = {};
    for (int g = 0; g < 8; ++g)
    {
        system->createChannelGroup("source", &sources[g]);
        listener->addGroup(sources[g]);
        AudioKit::DSP* low = nullptr;
        system->createDSPByType(AudioKit::kDSPTypeLowPass, &low);
        // Each group gets its own cutoff, from 2000 Hz for group 0 up to 9000 Hz for group 7.
        low->setParameter(0, 2000.0f + 1000.0f * float(g));
        sources[g]->addDSP(low);
    }
    // The remainder puts four voices in each group: 0, 8, 16 and 24 share group 0.
    PlayVoices(system, [&sources](int v) { return sources[v % 8]; });
    for (int s = 0; s < 4; ++s)
    {
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(OggClip().size());
        AudioKit::Sound* stream = nullptr;
        system->createSound(reinterpret_cast<const char*>(OggClip().data()),
                            AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream | AudioKit::kMode2D |
                                AudioKit::kModeLoopNormal,
                            &info, &stream);
        AudioKit::Channel channel;
        system->playSound(AudioKit::kChannelFree, stream, false, &channel);
        // Streams join the listener's group directly, so they pass the reverb but none of the
        // low-passes.
        channel.setChannelGroup(listener);
    }
    MixBlocksWhileTimed(state, system);
}
BENCHMARK(BM_KitMixWithUnits)->Unit(benchmark::kMicrosecond);

// Nothing is played or mixed here; the time is that of creating and releasing a sound. A failed
// creation ends the run with an error, since its short time would otherwise pass for a fast
// decode.
void BM_KitOggDecode(benchmark::State& state)
{
    AudioKit::System* system = nullptr;
    AudioKit::System_Create(&system);
    system->setOutput(AudioKit::kOutputCapture);
    system->init(8, 0, nullptr);
    const std::vector<unsigned char>& clip = OggClip();
    for (auto _ : state)
    {
        AudioKit::CreateSoundExInfo info;
        info.length = unsigned(clip.size());
        AudioKit::Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(clip.data()), AudioKit::kModeOpenMemory, &info, &sound) !=
            AudioKit::kOk)
        {
            state.SkipWithError("the clip did not decode");
            break;
        }
        sound->release();
    }
    system->release();
}
BENCHMARK(BM_KitOggDecode)->Unit(benchmark::kMillisecond);

// A read cursor over bytes it does not own. position never exceeds size, which keeps the
// subtraction in OggMemoryRead from wrapping.
struct OggMemory
{
    const unsigned char* data;
    size_t size, position;
};

// Follows fread's contract: it hands over whole items only and returns their count, with 0 at the
// end of the data. With 10 bytes left and items of 4, it copies 8 bytes and returns 2. size must
// not be 0, as it divides.
size_t OggMemoryRead(void* buffer, size_t size, size_t count, void* source)
{
    OggMemory& m = *static_cast<OggMemory*>(source);
    const size_t items = std::min(count, (m.size - m.position) / size);
    std::memcpy(buffer, m.data + m.position, items * size);
    m.position += items * size;
    return items;
}

// The plain loop: the library's float decoder into one interleaved buffer, a new one per decode as the
// kit makes a new sound's.
void BM_PlainOvReadFloat(benchmark::State& state)
{
    const std::vector<unsigned char>& clip = OggClip();
    for (auto _ : state)
    {
        std::vector<float> out;
        OggMemory memory{clip.data(), clip.size(), 0};
        OggVorbis_File file;
        // Without a seek callback the library treats the source as a stream and reads it front to
        // back. Without a close callback ov_clear leaves the memory alone, which is right as the
        // cursor lives on the stack.
        if (ov_open_callbacks(&memory, &file, nullptr, 0, ov_callbacks{OggMemoryRead, nullptr, nullptr, nullptr}) != 0)
        {
            state.SkipWithError("the clip did not open");
            break;
        }
        const int channels = ov_info(&file, -1)->channels;
        for (;;)
        {
            float** pcm = nullptr;
            int section = 0;
            const long got = ov_read_float(&file, &pcm, 4096, &section);
            // 0 means the end of the stream and a negative value an error; either one ends the
            // decode.
            if (got <= 0)
                break;
            const size_t at = out.size();
            out.resize(at + size_t(got) * size_t(channels));
            // The library returns one array per channel, so the samples are interleaved here. With
            // 2048 floats already in out and two channels, frame 3 of the right channel lands at
            // 2048 + 3 * 2 + 1 = 2055.
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < channels; ++c)
                    out[at + size_t(i) * size_t(channels) + size_t(c)] = pcm[c][i];
        }
        ov_clear(&file);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainOvReadFloat)->Unit(benchmark::kMillisecond);

void BM_OpenALSoftMix(benchmark::State& state)
{
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    // Key and value pairs closed by a 0. Stereo and float fix the layout alcRenderSamplesSOFT
    // writes, so out needs kBlock * 2 floats. HRTF is off so that its filtering does not add to
    // the time.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, 48000, ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kVoices, 0};
    ALCcontext* context = device != nullptr ? alcCreateContext(device, attributes) : nullptr;
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE)
    {
        state.SkipWithError("OpenAL Soft's loopback device did not open");
        return;
    }
    // Resamplers are chosen by index, and the index is found by name. If no name matches, index 0
    // stays in use.
    ALint linear = 0;
    const ALint resamplers = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < resamplers; ++i)
        if (std::strcmp(alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i), "Linear") == 0)
            linear = i;
    ALuint buffers[kVoices];
    ALuint sources[kVoices];
    alGenBuffers(kVoices, buffers);
    alGenSources(kVoices, sources);
    for (int v = 0; v < kVoices; ++v)
    {
        const std::vector<float> clip = Clip(v);
        // alBufferData copies the samples, so the clip may go at the end of each pass.
        alBufferData(buffers[v], AL_FORMAT_MONO_FLOAT32, clip.data(), ALsizei(clip.size() * 4), kClipRate);
        alSourcei(sources[v], AL_BUFFER, ALint(buffers[v]));
        alSourcei(sources[v], AL_LOOPING, AL_TRUE);
        alSourcei(sources[v], AL_SOURCE_RESAMPLER_SOFT, linear);
        alSourcef(sources[v], AL_PITCH, Pitch(v));
        alSourcef(sources[v], AL_GAIN, 0.56f);
        float p[3];
        Position(v, p);
        // OpenAL's default listener looks along negative z, so the depth changes sign: 2 becomes
        // -2, in front of the listener.
        alSource3f(sources[v], AL_POSITION, p[0], p[1], -p[2]);
        alSourcePlay(sources[v]);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        alcRenderSamplesSOFT(device, out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    SetAudioRate(state);
    // Sources go first, because OpenAL refuses to delete a buffer that a source still uses. The
    // context likewise has to be released as current before it is destroyed, and destroyed before
    // its device closes.
    alDeleteSources(kVoices, sources);
    alDeleteBuffers(kVoices, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(BM_OpenALSoftMix)->Unit(benchmark::kMicrosecond);

void BM_PlainMultiplyAdd(benchmark::State& state)
{
    std::vector<std::vector<float>> clips;
    for (int v = 0; v < kVoices; ++v)
        clips.push_back(Clip(v));
    std::vector<float> out(kBlock * 2);
    size_t position = 0;
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v)
        {
            const float* s = clips[size_t(v)].data() + position;
            // The gains add up to 1 for every voice and move from 0.5 / 0.5 for voice 0 to 0.81 /
            // 0.19 for voice 31.
            const float left = 0.5f + 0.01f * float(v), right = 0.5f - 0.01f * float(v);
            for (unsigned i = 0; i < kBlock; ++i)
            {
                out[2 * i] += s[i] * left;
                out[2 * i + 1] += s[i] * right;
            }
        }
        // Keeps position below 44100 - 1024 = 43076, so a whole block can be read from there
        // without a wrap inside the inner loop. From 43008 the next step gives 44032, which wraps
        // to 956.
        position = (position + kBlock) % (kClipFrames - kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    SetAudioRate(state);
}
BENCHMARK(BM_PlainMultiplyAdd)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Pairs with nullptr carry no limit, as the plain loop does far less work than the kit and
    // serves only as a reference.
    const int result = BenchmarkRatios::Main(argc, argv,
                                             {{"BM_KitMix", "BM_OpenALSoftMix", "<= 1.5"},
                                              {"BM_KitMix", "BM_PlainMultiplyAdd", nullptr},
                                              {"BM_KitMixWithUnits", "BM_PlainMultiplyAdd", nullptr},
                                              {"BM_KitOggDecode", "BM_PlainOvReadFloat", "<= 1.1"}});
    std::printf("goal: the kit's time per block <= 1.5 x OpenAL Soft's\n");
    std::printf("goal: the kit's Ogg decoding <= 1.1 x a plain ov_read_float loop\n");
    return result;
}
