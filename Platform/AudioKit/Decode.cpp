// Decoders of this part: WAV (RIFF and RIFX; PCM 8/16/24/32-bit and float32), AIFF and AIFC
// (uncompressed, both byte orders, float32) and raw PCM. Every size is checked against the bytes there
// are before anything is read; a header that lies is refused, never followed.

#include <cmath>
#include <cstring>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
constexpr int kMaxRate = 768000;

uint32_t Read32(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                     : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

uint16_t Read16(const unsigned char* p, bool bigEndian)
{
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

int BytesOf(int format)
{
    switch (format)
    {
    case kFormatPCM8:
        return 1;
    case kFormatPCM16:
        return 2;
    case kFormatPCM24:
        return 3;
    case kFormatPCM32:
    case kFormatPCMFloat:
        return 4;
    default:
        return 0;
    }
}

// The 80-bit extended float of an AIFF sample rate; 0 for anything not a finite positive number.
double ReadExtended(const unsigned char* p)
{
    int exponent = ((p[0] & 0x7f) << 8) | p[1];
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = mantissa << 8 | p[2 + i];
    if ((p[0] & 0x80) != 0 || exponent == 0x7fff || mantissa == 0)
        return 0.0;
    return std::ldexp(double(mantissa), exponent - 16383 - 63);
}

struct Chunk
{
    const unsigned char* body = nullptr;
    uint32_t size = 0;
};

// Walks the chunks after a 12-byte RIFF or FORM header and finds the first of each of two ids. A chunk
// whose size runs past the data is refused; chunks are padded to an even size, and a missing pad byte at
// the very end is tolerated.
Result FindChunks(const unsigned char* data, size_t length, bool bigEndian, const char* firstId, Chunk& first,
                  const char* secondId, Chunk& second)
{
    size_t position = 12;
    while (length - position >= 8)
    {
        const uint32_t size = Read32(data + position + 4, bigEndian);
        const size_t left = length - position - 8;
        if (size > left)
            return kErrFileBad;
        Chunk* found = std::memcmp(data + position, firstId, 4) == 0    ? &first
                       : std::memcmp(data + position, secondId, 4) == 0 ? &second
                                                                        : nullptr;
        if (found != nullptr && found->body == nullptr)
            *found = Chunk{data + position + 8, size};
        const size_t advance = size_t(size) + (size & 1u);
        if (advance > left)
            break;
        position += 8 + advance;
    }
    return kOk;
}

Result Fill(const unsigned char* data, size_t frames, int channels, int format, bool bigEndian, bool unsigned8,
            float rate, int type, DecodedSound& out)
{
    if (channels < 1 || channels > kMaxInputChannels || BytesOf(format) == 0)
        return kErrFormat;
    if (!(rate >= 1.0f && rate <= float(kMaxRate)))
        return kErrFormat;
    if (frames > kMaxSoundFrames)
        return kErrFormat;
    Result result = out.Allocate(frames, channels);
    if (result != kOk)
        return result;
    result = ConvertPCM(data, frames, channels, format, bigEndian, unsigned8, out.samples);
    if (result != kOk)
        return result;
    out.type = type;
    out.format = format;
    out.channels = channels;
    out.bits = BytesOf(format) * 8;
    out.frequency = rate;
    return kOk;
}

Result DecodeWav(const unsigned char* data, size_t length, DecodedSound& out)
{
    if (length < 12)
        return kErrFormat;
    bool bigEndian;
    if (std::memcmp(data, "RIFF", 4) == 0)
        bigEndian = false;
    else if (std::memcmp(data, "RIFX", 4) == 0)
        bigEndian = true;
    else
        return kErrFormat;
    if (std::memcmp(data + 8, "WAVE", 4) != 0)
        return kErrFormat;
    Chunk format, samples;
    if (Result walked = FindChunks(data, length, bigEndian, "fmt ", format, "data", samples); walked != kOk)
        return walked;
    if (format.body == nullptr || samples.body == nullptr || format.size < 16)
        return kErrFileBad;
    const unsigned char* fmt = format.body;
    uint16_t tag = Read16(fmt, bigEndian);
    int channels = Read16(fmt + 2, bigEndian);
    uint32_t rate = Read32(fmt + 4, bigEndian);
    int bits = Read16(fmt + 14, bigEndian);
    if (tag == 0xfffe)
    {
        if (format.size < 26)
            return kErrFileBad;
        tag = Read16(fmt + 24, bigEndian);
    }
    int pcmFormat = kFormatNone;
    if (tag == 1)
        pcmFormat = bits == 8 ? kFormatPCM8 : bits == 16 ? kFormatPCM16 : bits == 24 ? kFormatPCM24 : bits == 32 ? kFormatPCM32 : kFormatNone;
    else if (tag == 3 && bits == 32)
        pcmFormat = kFormatPCMFloat;
    if (pcmFormat == kFormatNone || channels < 1 || channels > kMaxInputChannels || rate == 0 || rate > uint32_t(kMaxRate))
        return kErrFormat;
    size_t frameBytes = size_t(channels) * size_t(BytesOf(pcmFormat));
    if (samples.size % frameBytes != 0)
        return kErrFileBad;
    return Fill(samples.body, samples.size / frameBytes, channels, pcmFormat, bigEndian, true, float(rate), kSoundTypeWAV, out);
}

Result DecodeAiff(const unsigned char* data, size_t length, DecodedSound& out)
{
    if (length < 12 || std::memcmp(data, "FORM", 4) != 0)
        return kErrFormat;
    bool aifc;
    if (std::memcmp(data + 8, "AIFF", 4) == 0)
        aifc = false;
    else if (std::memcmp(data + 8, "AIFC", 4) == 0)
        aifc = true;
    else
        return kErrFormat;
    Chunk common, sound;
    if (Result walked = FindChunks(data, length, true, "COMM", common, "SSND", sound); walked != kOk)
        return walked;
    if (common.body == nullptr || sound.body == nullptr || common.size < (aifc ? 22u : 18u) || sound.size < 8)
        return kErrFileBad;
    const unsigned char* comm = common.body;
    const unsigned char* ssnd = sound.body;
    const uint32_t ssndSize = sound.size;
    int channels = Read16(comm, true);
    uint32_t frames = Read32(comm + 2, true);
    int bits = Read16(comm + 6, true);
    double rate = ReadExtended(comm + 8);
    bool bigEndian = true;
    int format = bits == 8 ? kFormatPCM8 : bits == 16 ? kFormatPCM16 : bits == 24 ? kFormatPCM24 : bits == 32 ? kFormatPCM32 : kFormatNone;
    if (aifc)
    {
        const unsigned char* compression = comm + 18;
        if (std::memcmp(compression, "sowt", 4) == 0)
            bigEndian = false;
        else if (std::memcmp(compression, "fl32", 4) == 0 || std::memcmp(compression, "FL32", 4) == 0)
            format = bits == 32 ? kFormatPCMFloat : kFormatNone;
        else if (std::memcmp(compression, "NONE", 4) != 0 && std::memcmp(compression, "twos", 4) != 0)
            return kErrFormat;
    }
    if (format == kFormatNone || channels < 1 || channels > kMaxInputChannels || !(rate >= 1.0 && rate <= kMaxRate))
        return kErrFormat;
    uint32_t offset = Read32(ssnd, true);
    if (offset > ssndSize - 8)
        return kErrFileBad;
    size_t available = ssndSize - 8 - offset;
    size_t frameBytes = size_t(channels) * size_t(BytesOf(format));
    if (uint64_t(frames) * frameBytes > available)
        return kErrFileBad;
    return Fill(ssnd + 8 + offset, frames, channels, format, bigEndian, false, float(rate), kSoundTypeAIFF, out);
}

Result DecodeRaw(const unsigned char* data, size_t length, const CreateSoundExInfo* exinfo, DecodedSound& out)
{
    if (exinfo == nullptr)
        return kErrInvalidParam;
    int bytes = BytesOf(exinfo->format);
    if (bytes == 0 || exinfo->numChannels < 1 || exinfo->numChannels > kMaxInputChannels ||
        exinfo->defaultFrequency < 1 || exinfo->defaultFrequency > kMaxRate)
        return kErrInvalidParam;
    size_t frameBytes = size_t(bytes) * size_t(exinfo->numChannels);
    if (length % frameBytes != 0)
        return kErrFileBad;
    return Fill(data, length / frameBytes, exinfo->numChannels, exinfo->format, false, false,
                float(exinfo->defaultFrequency), kSoundTypeRaw, out);
}
} // namespace

Result DecodedSound::Allocate(size_t frameCount, int channelCount)
{
    KitFree(samples, memoryType);
    samples = nullptr;
    frames = 0;
    // A sound of more than a gigabyte of frames is refused before it is asked of the allocator.
    const size_t bytes = sizeof(float) * frameCount * size_t(channelCount);
    if (bytes > (size_t(1) << 30))
        return kErrMemory;
    samples = static_cast<float*>(KitAlloc(bytes, memoryType));
    frames = samples != nullptr ? frameCount : 0;
    return samples != nullptr ? kOk : kErrMemory;
}

int BytesOfFormat(int format)
{
    return BytesOf(format);
}

Result ConvertPCM(const unsigned char* data, size_t frames, int channels, int format, bool bigEndian,
                  bool unsigned8, float* out)
{
    size_t count = frames * size_t(channels);
    switch (format)
    {
    case kFormatPCM8:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(unsigned8 ? int(data[i]) - 128 : int(int8_t(data[i]))) * (1.0f / 128.0f);
        return kOk;
    case kFormatPCM16:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(int16_t(Read16(data + 2 * i, bigEndian))) * (1.0f / 32768.0f);
        return kOk;
    case kFormatPCM24:
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* p = data + 3 * i;
            uint32_t u = bigEndian ? (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
                                   : (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
            int32_t v = int32_t(u << 8) >> 8;
            out[i] = float(v) * (1.0f / 8388608.0f);
        }
        return kOk;
    case kFormatPCM32:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(double(int32_t(Read32(data + 4 * i, bigEndian))) * (1.0 / 2147483648.0));
        return kOk;
    case kFormatPCMFloat:
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t bits = Read32(data + 4 * i, bigEndian);
            float v;
            std::memcpy(&v, &bits, 4);
            // Non-finite samples never reach the mix.
            out[i] = Finite(v);
        }
        return kOk;
    default:
        return kErrFormat;
    }
}

Result DecodeSound(const unsigned char* data, size_t length, int suggestedType, const CreateSoundExInfo* exinfo,
                   bool raw, unsigned mode, DecodedSound& out)
{
    if (raw || suggestedType == kSoundTypeRaw)
        return DecodeRaw(data, length, exinfo, out);
    // The engine asks for streamed MPEG by the audio-queue type.
    if (suggestedType == kSoundTypeAudioQueue)
        suggestedType = kSoundTypeMPEG;
    auto decodeAs = [&](int type) -> Result {
        switch (type)
        {
        case kSoundTypeWAV:
            return DecodeWav(data, length, out);
        case kSoundTypeAIFF:
            return DecodeAiff(data, length, out);
        case kSoundTypeOggVorbis:
            return DecodeCompressed(kSoundTypeOggVorbis, data, length, mode, out);
        case kSoundTypeMPEG:
            return DecodeCompressed(kSoundTypeMPEG, data, length, mode, out);
        default:
            // Tracker modules (IT, MOD, S3M, XM) and XMA: no decoder.
            return kErrFormat;
        }
    };
    if (suggestedType != kSoundTypeUnknown)
    {
        const Result result = decodeAs(suggestedType);
        if (result != kErrFormat)
            return result;
    }
    // By content, in the order WAV, AIFF, Ogg, MPEG (the suggested type was tried already).
    int detected = kSoundTypeUnknown;
    if (length >= 12 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "RIFX", 4) == 0) &&
        std::memcmp(data + 8, "WAVE", 4) == 0)
        detected = kSoundTypeWAV;
    else if (length >= 12 && std::memcmp(data, "FORM", 4) == 0 &&
             (std::memcmp(data + 8, "AIFF", 4) == 0 || std::memcmp(data + 8, "AIFC", 4) == 0))
        detected = kSoundTypeAIFF;
    else if (LooksLikeOgg(data, length))
        detected = kSoundTypeOggVorbis;
    else if (FindMPEGStart(data, length, (mode & kModeMPEGSearch) != 0) != SIZE_MAX)
        detected = kSoundTypeMPEG;
    if (detected == kSoundTypeUnknown || detected == suggestedType)
        return kErrFormat;
    return decodeAs(detected);
}
} // namespace AudioKit
