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

// Bytes fixed in memory, or a stream's window (positions then are source offsets; the window holds the
// bytes from the reader's position on).
struct MemoryReader
{
    const unsigned char* data = nullptr;
    size_t length = 0;
    uint64_t position = 0;
    const ByteWindow* window = nullptr;

    uint64_t Available() const
    {
        const uint64_t end = window != nullptr ? window->End() : length;
        return end > position ? end - position : 0;
    }
    const unsigned char* At() const
    {
        return window != nullptr ? window->bytes.data() + (position - window->base) : data + position;
    }
    size_t Take(void* out, size_t n)
    {
        n = size_t(std::min<uint64_t>(n, Available()));
        if (n > 0)
            std::memcpy(out, At(), n);
        position += n;
        return n;
    }
};

// libvorbisfile's callbacks --------------------------------------------------------------------------------

size_t OggRead(void* buffer, size_t size, size_t count, void* source)
{
    MemoryReader& r = *static_cast<MemoryReader*>(source);
    if (size == 0)
        return 0;
    const size_t items = size_t(std::min<uint64_t>(count, r.Available() / size));
    return r.Take(buffer, items * size) / size;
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
    return mpg123_ssize_t(static_cast<MemoryReader*>(source)->Take(buffer, bytes));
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

// One decoder front to back: the sample form decodes it whole, a stream as it plays. Ogg is opened
// without seeking: a damaged page is a hole that is skipped, where the library's seeking open would lose
// the pages after it; the length is what decodes.
enum class DecoderKind
{
    kCompressed, // Ogg Vorbis or MPEG
    kPCM,        // WAV, AIFF or raw frames in the bytes
    kUserPCM,    // the user PCM read callback
};

struct StreamDecoder
{
    DecoderKind kind = DecoderKind::kCompressed;
    int type = kSoundTypeUnknown;
    int channels = 0;
    long rate = 0;
    unsigned mode = 0;
    const unsigned char* bytes = nullptr;
    size_t length = 0;
    const ByteWindow* window = nullptr; // a stream's bytes in place of bytes / length
    size_t start = 0; // MPEG: where the frames begin
    MemoryReader reader;
    bool open = false;
    OggVorbis_File ogg;
    mpg123_handle* mpeg = nullptr;
    // PCM: the layout and the frames passed.
    PCMLayout layout;
    uint64_t framesDone = 0;
    // User PCM.
    Sound* sound = nullptr;
    PCMReadCallback pcmRead = nullptr;
    PCMSetPositionCallback pcmSetPosition = nullptr;
    size_t frameBytes = 0;
    unsigned char* chunk = nullptr; // chunkFrames x frameBytes
    size_t chunkFrames = 0;
    float scratch[kStreamDecodeFrames * kMaxInputChannels];

    ~StreamDecoder()
    {
        Close();
        KitFree(chunk, kMemoryStreamDecode);
    }
    void Close()
    {
        if (open && kind == DecoderKind::kCompressed && type == kSoundTypeOggVorbis)
            ov_clear(&ogg);
        if (mpeg != nullptr)
        {
            mpg123_close(mpeg);
            mpg123_delete(mpeg);
            mpeg = nullptr;
        }
        open = false;
    }

    void Rewind(uint64_t position)
    {
        reader = MemoryReader{bytes, length, position, window};
    }

    // (Again) from the beginning; a layout other than the first open's is refused.
    Result Open()
    {
        Close();
        framesDone = 0;
        if (kind == DecoderKind::kUserPCM)
        {
            // Back to the start through the position callback, when there is one.
            if (pcmSetPosition != nullptr)
            {
                t_InStreamCallback = true;
                const int answer = pcmSetPosition(sound, 0, 0, kTimeUnitPCM);
                t_InStreamCallback = false;
                if (answer != kOk)
                    return Result(answer);
            }
            open = true;
            return kOk;
        }
        if (kind == DecoderKind::kPCM)
        {
            Rewind(layout.offset);
            open = true;
            return kOk;
        }
        Rewind(type == kSoundTypeMPEG ? start : 0);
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
            MPEGFrameLength(window != nullptr ? window->bytes.data() + start : bytes + start, &headerRate, &headerChannels);
            int error = 0;
            mpeg = mpg123_new(nullptr, &error);
            if (mpeg == nullptr)
                return kErrMemory;
            mpg123_param(mpeg, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
            int encoding = 0;
            // float32 at the file's rate and channels. A window reads forwards only (no seek).
            if (mpg123_format_none(mpeg) != MPG123_OK ||
                mpg123_format(mpeg, headerRate, headerChannels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32) !=
                    MPG123_OK ||
                mpg123_replace_reader_handle(mpeg, MPEGRead, window != nullptr ? nullptr : MPEGSeek, nullptr) != MPG123_OK ||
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

    // PCM frames of the bytes at hand; not ready while the source has more to come.
    StreamRead DecodePCM(float* out, size_t frames, size_t* got)
    {
        const size_t bytesPerFrame = size_t(BytesOfFormat(layout.format)) * size_t(layout.channels);
        const uint64_t left = layout.frames - framesDone;
        const uint64_t atHand = reader.Available() / bytesPerFrame;
        const size_t n = size_t(std::min<uint64_t>(std::min<uint64_t>(frames, left), atHand));
        if (n == 0)
        {
            const bool ended = left == 0 || window == nullptr || window->ended;
            return ended ? StreamRead::kEnd : StreamRead::kNotReady;
        }
        ConvertPCM(reader.At(), n, layout.channels, layout.format, layout.bigEndian, layout.unsigned8, out);
        reader.position += n * bytesPerFrame;
        framesDone += n;
        *got = n;
        return StreamRead::kFrames;
    }

    // The user's PCM, one callback per chunk; 54 asks again later, any other failure ends the sound.
    StreamRead DecodeUserPCM(float* out, size_t frames, size_t* got)
    {
        const uint64_t left = layout.frames - framesDone;
        const size_t n = size_t(std::min<uint64_t>(std::min<uint64_t>(frames, chunkFrames), left));
        if (n == 0)
            return StreamRead::kEnd;
        std::memset(chunk, 0, n * frameBytes);
        t_InStreamCallback = true;
        const int answer = pcmRead(sound, chunk, unsigned(n * frameBytes));
        t_InStreamCallback = false;
        if (answer == kErrNotReady)
            return StreamRead::kNotReady;
        if (answer != kOk)
            return StreamRead::kEnd;
        ConvertPCM(chunk, n, layout.channels, layout.format, false, false, out);
        framesDone += n;
        *got = n;
        return StreamRead::kFrames;
    }

    // Up to frames frames (interleaved) into out; the end also on a read error (which ends the sound).
    StreamRead Decode(float* out, size_t frames, size_t* got)
    {
        *got = 0;
        if (!open)
            return StreamRead::kEnd;
        if (kind == DecoderKind::kPCM)
            return DecodePCM(out, frames, got);
        if (kind == DecoderKind::kUserPCM)
            return DecodeUserPCM(out, frames, got);
        if (type == kSoundTypeOggVorbis)
        {
            for (;;)
            {
                float** pcm = nullptr;
                int section = 0;
                const long n = ov_read_float(&ogg, &pcm, int(std::min<size_t>(frames, 4096)), &section);
                if (n == OV_HOLE)
                    continue;
                if (n <= 0)
                    return StreamRead::kEnd;
                const vorbis_info* now = ov_info(&ogg, -1);
                if (now == nullptr || now->channels != channels)
                    return StreamRead::kEnd; // a chained stream of another layout: the sound ends with the first
                if (channels == 2)
                {
                    const float* left = pcm[0];
                    const float* right = pcm[1];
                    for (long i = 0; i < n; ++i)
                    {
                        out[2 * i] = left[i];
                        out[2 * i + 1] = right[i];
                    }
                }
                else
                    for (long i = 0; i < n; ++i)
                        for (int c = 0; c < channels; ++c)
                            out[size_t(i) * size_t(channels) + size_t(c)] = pcm[c][i];
                *got = size_t(n);
                return StreamRead::kFrames;
            }
        }
        for (;;)
        {
            size_t bytesOut = 0;
            const int answer = mpg123_read(mpeg, reinterpret_cast<unsigned char*>(out),
                                           frames * size_t(channels) * sizeof(float), &bytesOut);
            *got = bytesOut / (sizeof(float) * size_t(channels));
            if (*got > 0)
                return StreamRead::kFrames;
            if (answer != MPG123_NEW_FORMAT)
                return StreamRead::kEnd; // the end, or bad data past the accepted start
        }
    }
};

namespace
{
StreamDecoder* NewDecoder(Result* result)
{
    StreamDecoder* decoder = KitNew<StreamDecoder>(kMemoryStreamDecode);
    if (decoder == nullptr)
        *result = kErrMemory;
    return decoder;
}

// Opens a decoder made by the callers below; null with the result when it does not open.
StreamDecoder* Opened(StreamDecoder* decoder, Result* result)
{
    *result = decoder->Open();
    if (*result != kOk)
    {
        DestroyStreamDecoder(decoder);
        return nullptr;
    }
    return decoder;
}

// Bytes at hand before a window's content is judged: ID3 tag, MPEG search and three frames, or an Ogg
// stream's first pages with their headers.
constexpr size_t kDetectBytes = 128 * 1024;
// Past this many bytes without a decoder the window's content is refused.
constexpr size_t kMaxDetectBytes = 16 * 1024 * 1024;
} // namespace

StreamDecoder* CreateStreamDecoder(int type, const unsigned char* bytes, size_t length, unsigned mode, Result* result)
{
    *result = kErrFormat;
    const size_t start = type == kSoundTypeMPEG ? FindMPEGStart(bytes, length, (mode & kModeMPEGSearch) != 0) : 0;
    if (start == SIZE_MAX || (type != kSoundTypeOggVorbis && type != kSoundTypeMPEG))
        return nullptr;
    StreamDecoder* decoder = NewDecoder(result);
    if (decoder == nullptr)
        return nullptr;
    decoder->type = type;
    decoder->bytes = bytes;
    decoder->length = length;
    decoder->mode = mode;
    decoder->start = start;
    return Opened(decoder, result);
}

StreamDecoder* CreateWindowDecoder(int suggestedType, bool raw, const CreateSoundExInfo& exinfo, unsigned mode,
                                   ByteWindow* window, Result* result)
{
    const unsigned char* data = window->bytes.data();
    const size_t available = window->bytes.size();
    const uint64_t declared = window->ended ? available : window->declared;
    // Compressed data is judged only with enough at hand (or all of it); PCM files by their headers.
    const size_t enough = size_t(std::min<uint64_t>(declared, kDetectBytes + ID3v2Length(data, available)));
    const bool judged = window->ended || available >= enough;
    if (!window->ended && available < 12)
    {
        *result = kErrNotReady;
        return nullptr;
    }
    auto makePCM = [&](const PCMLayout& layout) -> StreamDecoder* {
        StreamDecoder* decoder = NewDecoder(result);
        if (decoder == nullptr)
            return nullptr;
        decoder->kind = DecoderKind::kPCM;
        decoder->type = layout.type;
        decoder->window = window;
        decoder->layout = layout;
        decoder->channels = layout.channels;
        decoder->rate = long(layout.rate);
        return Opened(decoder, result);
    };
    if (raw || suggestedType == kSoundTypeRaw)
    {
        PCMLayout layout;
        *result = ParseRawLayout(&exinfo, declared, layout);
        return *result == kOk ? makePCM(layout) : nullptr;
    }
    if (suggestedType == kSoundTypeAudioQueue)
        suggestedType = kSoundTypeMPEG;
    auto tryType = [&](int type) -> StreamDecoder* {
        if (type == kSoundTypeWAV || type == kSoundTypeAIFF)
        {
            PCMLayout layout;
            *result = ParsePCMLayout(type, data, available, declared, layout);
            if (*result == kOk)
                *result = layout.frames > kMaxSoundFrames ? kErrFormat : kOk;
            return *result == kOk ? makePCM(layout) : nullptr;
        }
        *result = kErrFormat;
        if (type != kSoundTypeOggVorbis && type != kSoundTypeMPEG)
            return nullptr;
        if (!judged)
        {
            *result = available >= kMaxDetectBytes ? kErrFormat : kErrNotReady;
            return nullptr;
        }
        const size_t start = type == kSoundTypeMPEG ? FindMPEGStart(data, available, (mode & kModeMPEGSearch) != 0) : 0;
        if (start == SIZE_MAX)
            return nullptr;
        StreamDecoder* decoder = NewDecoder(result);
        if (decoder == nullptr)
            return nullptr;
        decoder->type = type;
        decoder->window = window;
        decoder->mode = mode;
        decoder->start = start;
        return Opened(decoder, result);
    };
    if (suggestedType != kSoundTypeUnknown)
    {
        StreamDecoder* decoder = tryType(suggestedType);
        if (decoder != nullptr || (*result != kErrFormat && *result != kErrNotReady))
            return decoder;
        if (*result == kErrNotReady)
            return nullptr;
    }
    int detected = kSoundTypeUnknown;
    if (available >= 12 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "RIFX", 4) == 0) &&
        std::memcmp(data + 8, "WAVE", 4) == 0)
        detected = kSoundTypeWAV;
    else if (available >= 12 && std::memcmp(data, "FORM", 4) == 0 &&
             (std::memcmp(data + 8, "AIFF", 4) == 0 || std::memcmp(data + 8, "AIFC", 4) == 0))
        detected = kSoundTypeAIFF;
    else if (LooksLikeOgg(data, available))
        detected = kSoundTypeOggVorbis;
    else if (!judged)
    {
        *result = available >= kMaxDetectBytes ? kErrFormat : kErrNotReady;
        return nullptr;
    }
    else if (FindMPEGStart(data, available, (mode & kModeMPEGSearch) != 0) != SIZE_MAX)
        detected = kSoundTypeMPEG;
    *result = kErrFormat;
    if (detected == kSoundTypeUnknown || detected == suggestedType)
        return nullptr;
    return tryType(detected);
}

StreamDecoder* CreateUserPCMDecoder(Sound* sound, const CreateSoundExInfo& exinfo, Result* result)
{
    PCMLayout layout;
    *result = kErrInvalidParam;
    if (exinfo.pcmReadCallback == nullptr)
        return nullptr;
    // Length 0: the callback's PCM has no end.
    *result = ParseRawLayout(&exinfo, exinfo.length != 0 ? exinfo.length : UINT64_MAX, layout);
    if (*result != kOk)
        return nullptr;
    StreamDecoder* decoder = NewDecoder(result);
    if (decoder == nullptr)
        return nullptr;
    decoder->kind = DecoderKind::kUserPCM;
    decoder->type = kSoundTypeRaw;
    decoder->layout = layout;
    decoder->channels = layout.channels;
    decoder->rate = long(layout.rate);
    decoder->sound = sound;
    decoder->pcmRead = exinfo.pcmReadCallback;
    decoder->pcmSetPosition = exinfo.pcmSetPositionCallback;
    decoder->frameBytes = size_t(BytesOfFormat(layout.format)) * size_t(layout.channels);
    decoder->chunkFrames = (exinfo.decodeBufferSize != 0 ? exinfo.decodeBufferSize : 16384) / decoder->frameBytes;
    decoder->chunkFrames = std::max<size_t>(1, std::min<size_t>(decoder->chunkFrames, kStreamDecodeFrames));
    decoder->chunk = static_cast<unsigned char*>(KitAlloc(decoder->chunkFrames * decoder->frameBytes, kMemoryStreamDecode));
    if (decoder->chunk == nullptr)
    {
        DestroyStreamDecoder(decoder);
        *result = kErrMemory;
        return nullptr;
    }
    decoder->open = true; // the first read starts where the callback is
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

StreamRead StreamDecoderRead(StreamDecoder* decoder, const float** frames, size_t count, size_t* got)
{
    *frames = decoder->scratch;
    return decoder->Decode(decoder->scratch, std::min<size_t>(count, kStreamDecodeFrames), got);
}

int StreamDecoderType(const StreamDecoder* decoder)
{
    return decoder->type;
}

int StreamDecoderChannels(const StreamDecoder* decoder)
{
    return decoder->channels;
}

uint64_t StreamDecoderInputPosition(const StreamDecoder* decoder)
{
    return decoder->kind == DecoderKind::kUserPCM ? 0 : decoder->reader.position;
}

size_t StreamDecoderMargin(const StreamDecoder* decoder)
{
    // A compressed read may need the rest of a page and the whole next one (Ogg pages: < 64 KiB).
    return decoder->kind == DecoderKind::kCompressed ? 2 * 65536 : 0;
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
        size_t got = 0;
        if (decoder->Decode(o, kStreamDecodeFrames, &got) != StreamRead::kFrames)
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
