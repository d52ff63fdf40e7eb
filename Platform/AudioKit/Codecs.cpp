// Compressed decoders: Ogg Vorbis through libvorbisfile and MPEG audio through libmpg123, both reading
// from bytes in memory through callbacks of ours (every read bounded by the bytes there are).
//
// MPEG acceptance is ours, before a byte reaches the library: after an optional ID3v2 tag, three frame
// headers must follow each other with lengths that chain (with kModeMPEGSearch the first of them may
// lie up to 64 KiB into the data). The library alone takes almost any noise for MPEG.

#include <algorithm>
#include <cstring>
#include <mutex>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
constexpr int kMaxCodecRate = 768000;
constexpr size_t kMPEGSearchBytes = 64 * 1024;

struct MemoryReader
{
    const unsigned char* data;
    size_t length;
    size_t position;
};

// libvorbisfile's callbacks --------------------------------------------------------------------------------

size_t OggRead(void* buffer, size_t size, size_t count, void* source)
{
    MemoryReader& r = *static_cast<MemoryReader*>(source);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (r.length - r.position) / size);
    std::memcpy(buffer, r.data + r.position, items * size);
    r.position += items * size;
    return items;
}


// MPEG frame headers ---------------------------------------------------------------------------------------

// The length in bytes of the frame whose header is at p, 0 when p holds no valid header (free-format
// bitrates and reserved fields included).
size_t MPEGFrameLength(const unsigned char* p, int* rate = nullptr, int* channels = nullptr)
{
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0)
        return 0;
    const int version = (p[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (p[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int layerIndex = 3 - layer; // 0: I, 1: II, 2: III
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][layerIndex][bitrateIndex] * 1000;
    const int sampleRate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    if (rate != nullptr)
        *rate = sampleRate;
    if (channels != nullptr)
        *channels = (p[3] >> 6) == 3 ? 1 : 2;
    if (layerIndex == 0)
        return size_t((12 * bitrate / sampleRate + padding) * 4);
    const int factor = layerIndex == 2 && !mpeg1 ? 72 : 144;
    return size_t(factor * bitrate / sampleRate + padding);
}

// The bytes of an ID3v2 tag at the start (its header, body and footer), 0 without one; a tag longer than
// the data answers the data's length (nothing follows it).
size_t ID3v2Length(const unsigned char* data, size_t length)
{
    if (length < 10 || std::memcmp(data, "ID3", 3) != 0 || data[3] == 0xff || data[4] == 0xff)
        return 0;
    if (((data[6] | data[7] | data[8] | data[9]) & 0x80) != 0)
        return 0;
    const size_t body = size_t(data[6]) << 21 | size_t(data[7]) << 14 | size_t(data[8]) << 7 | size_t(data[9]);
    const size_t total = 10 + body + ((data[5] & 0x10) != 0 ? 10 : 0);
    return std::min(total, length);
}

// Decoded floats gathered straight into the sound's buffer, grown geometrically (no copy at the end,
// no zero-filling): the output of decoders that learn the length only by decoding.
class SampleSink
{
public:
    explicit SampleSink(DecodedSound& out) : m_Out(out) {}
    ~SampleSink()
    {
        if (m_Buffer != nullptr)
            KitFree(m_Buffer, m_Out.memoryType);
    }
    // Room for count more floats, null when the allocator gives none or the sound would grow too long.
    float* Reserve(size_t count, int channels)
    {
        // The same bounds as a PCM sound's: at most kMaxSoundFrames frames and a gigabyte of floats.
        if ((m_Size + count) / size_t(channels) > kMaxSoundFrames || (m_Size + count) * sizeof(float) > (size_t(1) << 30))
            return nullptr;
        if (m_Size + count > m_Capacity)
        {
            const size_t capacity = std::max(m_Size + count, std::max<size_t>(m_Capacity * 2, 65536));
            float* grown = static_cast<float*>(KitRealloc(m_Buffer, capacity * sizeof(float), m_Out.memoryType));
            if (grown == nullptr)
                return nullptr;
            m_Buffer = grown;
            m_Capacity = capacity;
        }
        return m_Buffer + m_Size;
    }
    void Added(size_t count) { m_Size += count; }
    size_t Size() const { return m_Size; }
    // Hands the frames to the sound, with its type and layout (compressed sounds report 16 bits).
    void Finish(int type, int channels, float rate)
    {
        KitFree(m_Out.samples, m_Out.memoryType);
        m_Out.samples = m_Buffer;
        m_Out.frames = m_Size / size_t(channels);
        m_Buffer = nullptr;
        m_Out.type = type;
        m_Out.format = kFormatPCM16;
        m_Out.channels = channels;
        m_Out.bits = 16;
        m_Out.frequency = rate;
    }

private:
    DecodedSound& m_Out;
    float* m_Buffer = nullptr;
    size_t m_Size = 0, m_Capacity = 0;
};

std::mutex g_MPG123Init;
bool g_MPG123Ready = false;

bool InitMPG123()
{
    std::lock_guard<std::mutex> lock(g_MPG123Init);
    if (!g_MPG123Ready)
        g_MPG123Ready = mpg123_init() == MPG123_OK;
    return g_MPG123Ready;
}

mpg123_ssize_t MPEGRead(void* source, void* buffer, size_t bytes)
{
    MemoryReader& r = *static_cast<MemoryReader*>(source);
    const size_t n = std::min(bytes, r.length - r.position);
    std::memcpy(buffer, r.data + r.position, n);
    r.position += n;
    return mpg123_ssize_t(n);
}

off_t MPEGSeek(void* source, off_t offset, int whence)
{
    MemoryReader& r = *static_cast<MemoryReader*>(source);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(r.position) : off_t(r.length);
    const off_t target = base + offset;
    if (target < 0 || target > off_t(r.length))
        return -1;
    r.position = size_t(target);
    return target;
}

struct MPG123Handle
{
    mpg123_handle* handle = nullptr;
    ~MPG123Handle()
    {
        if (handle != nullptr)
        {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
};
} // namespace

void MPEGHeaderFormat(const unsigned char* header, int* rate, int* channels)
{
    MPEGFrameLength(header, rate, channels);
}

size_t FindMPEGStart(const unsigned char* data, size_t length, bool search)
{
    size_t start = ID3v2Length(data, length);
    const size_t limit = search ? std::min(length, start + kMPEGSearchBytes) : start + 1;
    for (size_t at = start; at < limit && length - at >= 4; ++at)
    {
        size_t position = at;
        int found = 0;
        while (found < 3 && length - position >= 4)
        {
            const size_t frame = MPEGFrameLength(data + position);
            if (frame == 0)
                break;
            ++found;
            position += frame;
            // The third frame needs only its header inside the data.
            if (found < 3 && position > length)
                break;
        }
        if (found == 3)
            return at;
    }
    return SIZE_MAX;
}

// Decoded front to back as a stream (no seeking): a damaged page is a hole that is skipped, where the
// library's seeking open would lose the pages after it. The length is what decodes.
Result DecodeOgg(const unsigned char* data, size_t length, DecodedSound& out)
{
    MemoryReader reader{data, length, 0};
    const ov_callbacks callbacks{OggRead, nullptr, nullptr, nullptr};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return kErrFormat;
    Result result = kOk;
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > kMaxInputChannels || info->rate < 1 ||
        info->rate > kMaxCodecRate)
        result = kErrFormat;
    const int channels = result == kOk ? info->channels : 0;
    const long rate = result == kOk ? info->rate : 0;
    SampleSink sink(out);
    while (result == kOk)
    {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got == OV_HOLE)
            continue;
        if (got <= 0)
            break; // the end, or a read error: the sound ends here
        const vorbis_info* now = ov_info(&file, -1);
        if (now == nullptr || now->channels != channels)
            break; // a chained stream of another layout: the sound ends with the first
        float* o = sink.Reserve(size_t(got) * size_t(channels), channels);
        if (o == nullptr)
        {
            result = kErrFormat;
            break;
        }
        if (channels == 2)
        {
            const float* left = pcm[0];
            const float* right = pcm[1];
            for (long i = 0; i < got; ++i)
            {
                o[2 * i] = left[i];
                o[2 * i + 1] = right[i];
            }
        }
        else
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < channels; ++c)
                    *o++ = pcm[c][i];
        sink.Added(size_t(got) * size_t(channels));
    }
    ov_clear(&file);
    if (result != kOk)
        return result;
    if (sink.Size() == 0)
        return kErrFormat;
    sink.Finish(kSoundTypeOggVorbis, channels, float(rate));
    return kOk;
}

Result DecodeMPEG(const unsigned char* data, size_t length, unsigned mode, DecodedSound& out)
{
    const size_t start = FindMPEGStart(data, length, (mode & kModeMPEGSearch) != 0);
    if (start == SIZE_MAX)
        return kErrFormat;
    if (!InitMPG123())
        return kErrFormat;
    int rate = 0, channels = 0;
    MPEGFrameLength(data + start, &rate, &channels);
    MPG123Handle h;
    int error = 0;
    h.handle = mpg123_new(nullptr, &error);
    if (h.handle == nullptr)
        return kErrMemory;
    MemoryReader reader{data, length, start};
    mpg123_param(h.handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_format_none(h.handle) != MPG123_OK ||
        mpg123_format(h.handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK ||
        mpg123_replace_reader_handle(h.handle, MPEGRead, MPEGSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(h.handle, &reader) != MPG123_OK)
        return kErrFormat;
    long gotRate = 0;
    int gotChannels = 0, encoding = 0;
    if (mpg123_getformat(h.handle, &gotRate, &gotChannels, &encoding) != MPG123_OK || gotRate != rate ||
        gotChannels != channels || encoding != MPG123_ENC_FLOAT_32)
        return kErrFormat;
    // Decoded in pieces into a growing buffer: the header's estimate is only an estimate.
    SampleSink sink(out);
    for (;;)
    {
        float* o = sink.Reserve(16384 / sizeof(float), channels);
        if (o == nullptr)
            return kErrFormat;
        size_t bytes = 0;
        const int answer = mpg123_read(h.handle, o, 16384, &bytes);
        sink.Added(bytes / sizeof(float));
        if (answer == MPG123_NEW_FORMAT)
            continue;
        if (answer != MPG123_OK)
            break; // the end, or bad data past the accepted start: the sound ends here
    }
    if (sink.Size() / size_t(channels) == 0)
        return kErrFormat;
    sink.Finish(kSoundTypeMPEG, channels, float(rate));
    return kOk;
}

bool LooksLikeOgg(const unsigned char* data, size_t length)
{
    return length >= 4 && std::memcmp(data, "OggS", 4) == 0;
}
} // namespace AudioKit
