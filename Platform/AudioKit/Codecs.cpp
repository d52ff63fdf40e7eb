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

} // namespace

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

// One decoder over bytes in memory, front to back: the sample form decodes it whole, a stream as it
// plays. Ogg is opened without seeking: a damaged page is a hole that is skipped, where the library's
// seeking open would lose the pages after it; the length is what decodes.
struct StreamDecoder
{
    int type = kSoundTypeUnknown;
    int channels = 0;
    long rate = 0;
    unsigned mode = 0;
    const unsigned char* bytes = nullptr;
    size_t length = 0;
    size_t start = 0; // MPEG: where the frames begin
    MemoryReader reader{nullptr, 0, 0};
    bool open = false;
    OggVorbis_File ogg;
    mpg123_handle* mpeg = nullptr;
    float scratch[kStreamDecodeFrames * kMaxInputChannels];

    ~StreamDecoder() { Close(); }
    void Close()
    {
        if (open && type == kSoundTypeOggVorbis)
            ov_clear(&ogg);
        if (mpeg != nullptr)
        {
            mpg123_close(mpeg);
            mpg123_delete(mpeg);
            mpeg = nullptr;
        }
        open = false;
    }

    // (Again) from the beginning; a layout other than the first open's is refused.
    Result Open()
    {
        Close();
        reader = MemoryReader{bytes, length, type == kSoundTypeMPEG ? start : 0};
        int gotChannels = 0;
        long gotRate = 0;
        if (type == kSoundTypeOggVorbis)
        {
            if (ov_open_callbacks(&reader, &ogg, nullptr, 0, ov_callbacks{OggRead, nullptr, nullptr, nullptr}) != 0)
                return kErrFormat;
            open = true;
            const vorbis_info* info = ov_info(&ogg, -1);
            if (info == nullptr)
                return kErrFormat;
            gotChannels = info->channels;
            gotRate = info->rate;
        }
        else
        {
            if (!InitMPG123())
                return kErrFormat;
            int headerRate = 0, headerChannels = 0;
            MPEGFrameLength(bytes + start, &headerRate, &headerChannels);
            int error = 0;
            mpeg = mpg123_new(nullptr, &error);
            if (mpeg == nullptr)
                return kErrMemory;
            mpg123_param(mpeg, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
            int encoding = 0;
            // float32 at the file's rate and channels.
            if (mpg123_format_none(mpeg) != MPG123_OK ||
                mpg123_format(mpeg, headerRate, headerChannels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32) !=
                    MPG123_OK ||
                mpg123_replace_reader_handle(mpeg, MPEGRead, MPEGSeek, nullptr) != MPG123_OK ||
                mpg123_open_handle(mpeg, &reader) != MPG123_OK ||
                mpg123_getformat(mpeg, &gotRate, &gotChannels, &encoding) != MPG123_OK || gotRate != headerRate ||
                gotChannels != headerChannels || encoding != MPG123_ENC_FLOAT_32)
                return kErrFormat;
            open = true;
        }
        if (gotChannels < 1 || gotChannels > kMaxInputChannels || gotRate < 1 || gotRate > kMaxCodecRate ||
            (channels != 0 && (gotChannels != channels || gotRate != rate)))
            return kErrFormat;
        channels = gotChannels;
        rate = gotRate;
        return kOk;
    }

    // Up to frames frames (interleaved) into out; 0 at the end, or on a read error (which ends the sound).
    size_t Decode(float* out, size_t frames)
    {
        if (!open)
            return 0;
        if (type == kSoundTypeOggVorbis)
        {
            for (;;)
            {
                float** pcm = nullptr;
                int section = 0;
                const long got = ov_read_float(&ogg, &pcm, int(std::min<size_t>(frames, 4096)), &section);
                if (got == OV_HOLE)
                    continue;
                if (got <= 0)
                    return 0;
                const vorbis_info* now = ov_info(&ogg, -1);
                if (now == nullptr || now->channels != channels)
                    return 0; // a chained stream of another layout: the sound ends with the first
                if (channels == 2)
                {
                    const float* left = pcm[0];
                    const float* right = pcm[1];
                    for (long i = 0; i < got; ++i)
                    {
                        out[2 * i] = left[i];
                        out[2 * i + 1] = right[i];
                    }
                }
                else
                    for (long i = 0; i < got; ++i)
                        for (int c = 0; c < channels; ++c)
                            out[size_t(i) * size_t(channels) + size_t(c)] = pcm[c][i];
                return size_t(got);
            }
        }
        for (;;)
        {
            size_t bytesOut = 0;
            const int answer = mpg123_read(mpeg, reinterpret_cast<unsigned char*>(out),
                                           frames * size_t(channels) * sizeof(float), &bytesOut);
            const size_t got = bytesOut / (sizeof(float) * size_t(channels));
            if (got > 0)
                return got;
            if (answer != MPG123_NEW_FORMAT)
                return 0; // the end, or bad data past the accepted start
        }
    }
};

StreamDecoder* CreateStreamDecoder(int type, const unsigned char* bytes, size_t length, unsigned mode, Result* result)
{
    *result = kErrFormat;
    const size_t start = type == kSoundTypeMPEG ? FindMPEGStart(bytes, length, (mode & kModeMPEGSearch) != 0) : 0;
    if (start == SIZE_MAX || (type != kSoundTypeOggVorbis && type != kSoundTypeMPEG))
        return nullptr;
    StreamDecoder* decoder = KitNew<StreamDecoder>(kMemoryStreamDecode);
    if (decoder == nullptr)
    {
        *result = kErrMemory;
        return nullptr;
    }
    decoder->type = type;
    decoder->bytes = bytes;
    decoder->length = length;
    decoder->mode = mode;
    decoder->start = start;
    *result = decoder->Open();
    if (*result != kOk)
    {
        DestroyStreamDecoder(decoder);
        return nullptr;
    }
    return decoder;
}

void DestroyStreamDecoder(StreamDecoder* decoder)
{
    KitDelete(decoder, kMemoryStreamDecode);
}

Result StreamDecoderOpen(StreamDecoder* decoder)
{
    return decoder->Open();
}

size_t StreamDecoderRead(StreamDecoder* decoder, const float** frames, size_t count)
{
    const size_t got = decoder->Decode(decoder->scratch, std::min<size_t>(count, kStreamDecodeFrames));
    *frames = decoder->scratch;
    return got;
}

Result DecodeCompressed(int type, const unsigned char* data, size_t length, unsigned mode, DecodedSound& out)
{
    Result result;
    StreamDecoder* decoder = CreateStreamDecoder(type, data, length, mode, &result);
    if (decoder == nullptr)
        return result;
    const int channels = decoder->channels;
    SampleSink sink(out);
    for (;;)
    {
        float* o = sink.Reserve(size_t(kStreamDecodeFrames) * size_t(channels), channels);
        if (o == nullptr)
        {
            result = kErrFormat;
            break;
        }
        const size_t got = decoder->Decode(o, kStreamDecodeFrames);
        if (got == 0)
            break;
        sink.Added(got * size_t(channels));
    }
    const long rate = decoder->rate;
    DestroyStreamDecoder(decoder);
    if (result != kOk)
        return result;
    if (sink.Size() == 0)
        return kErrFormat;
    sink.Finish(type, channels, float(rate));
    return kOk;
}

bool LooksLikeOgg(const unsigned char* data, size_t length)
{
    return length >= 4 && std::memcmp(data, "OggS", 4) == 0;
}
} // namespace AudioKit
