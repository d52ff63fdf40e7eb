// Stream sounds of Ogg Vorbis and MPEG audio: the compressed bytes stay in the sound, one stream thread
// per system decodes each playing stream into a ring of its own, and the mixer reads the ring without
// ever waiting (a ring without the frames of a block plays silence for it and counts an underrun).
//
// A ring is addressed by absolute frame: a play from frame f starts a new ring whose first frame is f
// (the decoder starts again from the beginning and passes over the frames before f). A looping stream
// goes on decoding from the beginning after its end, into the same ring, so the join is the sample
// form's join frame for frame. The thread holds the system's stream lock while it decodes; the main
// thread changes the list of streams only under that lock, so a ring or decoder taken off the list is
// no longer touched by the thread.

#include <algorithm>
#include <chrono>
#include <cstring>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
constexpr unsigned kRingFrames = 32768;     // at least four blocks of the longest at the fastest step
constexpr unsigned kDecodeFrames = 4096;    // frames decoded at a time
constexpr auto kStreamTurn = std::chrono::milliseconds(2);

struct ByteReader
{
    const unsigned char* data;
    size_t length;
    size_t position;
};

size_t StreamOggRead(void* buffer, size_t size, size_t count, void* source)
{
    ByteReader& r = *static_cast<ByteReader*>(source);
    if (size == 0)
        return 0;
    const size_t items = std::min(count, (r.length - r.position) / size);
    std::memcpy(buffer, r.data + r.position, items * size);
    r.position += items * size;
    return items;
}

mpg123_ssize_t StreamMPEGRead(void* source, void* buffer, size_t bytes)
{
    ByteReader& r = *static_cast<ByteReader*>(source);
    const size_t n = std::min(bytes, r.length - r.position);
    std::memcpy(buffer, r.data + r.position, n);
    r.position += n;
    return mpg123_ssize_t(n);
}

off_t StreamMPEGSeek(void* source, off_t offset, int whence)
{
    ByteReader& r = *static_cast<ByteReader*>(source);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(r.position) : off_t(r.length);
    const off_t target = base + offset;
    if (target < 0 || target > off_t(r.length))
        return -1;
    r.position = size_t(target);
    return target;
}
} // namespace

// One stream's decoder over the sound's bytes.
struct StreamDecoder
{
    int type = kSoundTypeUnknown;
    int channels = 0;
    unsigned mode = 0;
    const unsigned char* bytes = nullptr;
    size_t length = 0;
    size_t start = 0; // MPEG: where the frames begin
    ByteReader reader{nullptr, 0, 0};
    bool open = false;
    OggVorbis_File ogg;
    mpg123_handle* mpeg = nullptr;
    float scratch[kDecodeFrames * kMaxInputChannels];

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
    // From the beginning.
    bool Open()
    {
        Close();
        reader = ByteReader{bytes, length, 0};
        if (type == kSoundTypeOggVorbis)
        {
            open = ov_open_callbacks(&reader, &ogg, nullptr, 0, ov_callbacks{StreamOggRead, nullptr, nullptr, nullptr}) == 0;
            return open;
        }
        reader.position = start;
        int error = 0;
        mpeg = mpg123_new(nullptr, &error);
        if (mpeg == nullptr)
            return false;
        long rate = 0;
        int mpegChannels = 0, encoding = 0;
        mpg123_param(mpeg, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        open = mpg123_format_none(mpeg) == MPG123_OK &&
               mpg123_replace_reader_handle(mpeg, StreamMPEGRead, StreamMPEGSeek, nullptr) == MPG123_OK;
        // The same output as the sample form: float32 at the file's rate and channels.
        if (open)
        {
            int firstRate = 0, firstChannels = 0;
            MPEGHeaderFormat(bytes + start, &firstRate, &firstChannels);
            open = mpg123_format(mpeg, firstRate, firstChannels == 1 ? MPG123_MONO : MPG123_STEREO,
                                 MPG123_ENC_FLOAT_32) == MPG123_OK &&
                   mpg123_open_handle(mpeg, &reader) == MPG123_OK &&
                   mpg123_getformat(mpeg, &rate, &mpegChannels, &encoding) == MPG123_OK && mpegChannels == channels;
        }
        return open;
    }
    // Up to frames frames into scratch; 0 at the end (or on an error, which ends the stream).
    size_t Decode(size_t frames)
    {
        if (!open)
            return 0;
        frames = std::min<size_t>(frames, kDecodeFrames);
        if (type == kSoundTypeOggVorbis)
        {
            for (;;)
            {
                float** pcm = nullptr;
                int section = 0;
                const long got = ov_read_float(&ogg, &pcm, int(frames), &section);
                if (got == OV_HOLE)
                    continue;
                if (got <= 0)
                    return 0;
                const vorbis_info* info = ov_info(&ogg, -1);
                if (info == nullptr || info->channels != channels)
                    return 0;
                for (long i = 0; i < got; ++i)
                    for (int c = 0; c < channels; ++c)
                        scratch[size_t(i) * size_t(channels) + size_t(c)] = pcm[c][i];
                return size_t(got);
            }
        }
        for (;;)
        {
            size_t bytesOut = 0;
            const int answer = mpg123_read(mpeg, reinterpret_cast<unsigned char*>(scratch),
                                           frames * size_t(channels) * sizeof(float), &bytesOut);
            const size_t got = bytesOut / (sizeof(float) * size_t(channels));
            if (got > 0)
                return got;
            if (answer != MPG123_NEW_FORMAT)
                return 0;
        }
    }
};

StreamDecoder* CreateStreamDecoder(int type, const unsigned char* bytes, size_t length, int channels, unsigned mode)
{
    StreamDecoder* decoder = KitNew<StreamDecoder>(kMemoryStreamDecode);
    if (decoder == nullptr)
        return nullptr;
    decoder->type = type;
    decoder->bytes = bytes;
    decoder->length = length;
    decoder->channels = channels;
    decoder->mode = mode;
    if (type == kSoundTypeMPEG)
        decoder->start = FindMPEGStart(bytes, length, (mode & kModeMPEGSearch) != 0);
    if (decoder->start == SIZE_MAX || !decoder->Open())
    {
        DestroyStreamDecoder(decoder);
        return nullptr;
    }
    return decoder;
}

void DestroyStreamDecoder(StreamDecoder* decoder)
{
    if (decoder == nullptr)
        return;
    decoder->Close();
    KitDelete(decoder, kMemoryStreamDecode);
}

StreamRing* CreateStreamRing(int channels, uint64_t origin, bool loop)
{
    StreamRing* ring = KitNew<StreamRing>(kMemoryStreamDecode);
    if (ring == nullptr)
        return nullptr;
    ring->channels = uint16_t(channels);
    ring->capacity = kRingFrames;
    ring->origin = origin;
    ring->loop = loop;
    ring->written.store(origin);
    ring->consumed.store(origin);
    ring->frames = static_cast<float*>(KitAlloc(sizeof(float) * kRingFrames * size_t(channels), kMemoryStreamDecode));
    ring->window = static_cast<float*>(KitAlloc(sizeof(float) * (kRingFrames + 2) * size_t(channels), kMemoryStreamDecode));
    if (ring->frames == nullptr || ring->window == nullptr)
    {
        DestroyStreamRing(ring);
        return nullptr;
    }
    return ring;
}

void DestroyStreamRing(StreamRing* ring)
{
    if (ring == nullptr)
        return;
    KitFree(ring->frames, kMemoryStreamDecode);
    KitFree(ring->window, kMemoryStreamDecode);
    KitDelete(ring, kMemoryStreamDecode);
}

// The stream thread -------------------------------------------------------------------------------------------

namespace
{
// Decodes into the job's ring as far as it has room; true when it did anything.
bool Refill(StreamJob& job)
{
    StreamRing* ring = job.ring;
    if (ring == nullptr || job.finished)
        return false;
    bool worked = false;
    const int channels = ring->channels;
    for (;;)
    {
        const uint64_t written = ring->written.load(std::memory_order_relaxed);
        const uint64_t consumed = ring->consumed.load(std::memory_order_acquire);
        const uint64_t room = ring->capacity - (written - consumed);
        if (room == 0)
            return worked;
        size_t got = job.decoder->Decode(size_t(std::min<uint64_t>(room, kDecodeFrames)));
        worked = true;
        if (got == 0)
        {
            if (ring->loop && job.decodedSinceOpen > 0)
            {
                job.decodedSinceOpen = 0;
                if (job.decoder->Open())
                    continue;
            }
            job.finished = true;
            ring->total.store(written, std::memory_order_release);
            return true;
        }
        job.decodedSinceOpen += got;
        const float* from = job.decoder->scratch;
        // Frames before the play's origin are passed over.
        if (job.skip > 0)
        {
            const size_t skipped = size_t(std::min<uint64_t>(job.skip, got));
            job.skip -= skipped;
            from += skipped * size_t(channels);
            got -= skipped;
        }
        for (size_t i = 0; i < got; ++i)
        {
            const size_t at = size_t((written + i) & (ring->capacity - 1));
            std::memcpy(ring->frames + at * size_t(channels), from + i * size_t(channels), sizeof(float) * size_t(channels));
        }
        ring->written.store(written + got, std::memory_order_release);
    }
}
} // namespace

void StreamThreadMain(SystemState* system)
{
    std::unique_lock<std::mutex> lock(system->streamMutex);
    while (!system->streamStop)
    {
        for (StreamJob* job : system->streamJobs)
            Refill(*job);
        system->streamWake.wait_for(lock, kStreamTurn);
    }
}

void SystemState::RefillStreams(void* system)
{
    SystemState* s = static_cast<SystemState*>(system);
    std::lock_guard<std::mutex> lock(s->streamMutex);
    for (StreamJob* job : s->streamJobs)
        Refill(*job);
}

void SystemState::StartStreamThread()
{
    if (streamsBeforeBlock || streamThread.joinable())
        return;
    streamStop = false;
    streamThread = std::thread(StreamThreadMain, this);
}

void SystemState::StopStreamThread()
{
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        streamStop = true;
    }
    streamWake.notify_all();
    if (streamThread.joinable())
        streamThread.join();
}

StreamRing* SystemState::RestartStream(SoundObject* sound, uint64_t origin)
{
    StreamJob* job = sound->stream;
    StreamRing* ring = CreateStreamRing(sound->channels, origin, (sound->mode & kModeLoopNormal) != 0);
    if (ring == nullptr)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        if (job->ring != nullptr)
            retiredRings.emplace_back(job->ring, commitSerial + 1);
        job->ring = ring;
        job->finished = false;
        job->decodedSinceOpen = 0;
        // A loop passes over whole rounds of the sound before the origin.
        const uint64_t length = sound->data != nullptr ? sound->data->frames : 0;
        job->skip = ring->loop && length > 0 ? origin % length : origin;
        if (!job->decoder->Open())
            job->finished = true;
    }
    StartStreamThread();
    streamWake.notify_all();
    return ring;
}

void SystemState::EndStream(SoundObject* sound)
{
    StreamJob* job = sound->stream;
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        streamJobs.erase(std::find(streamJobs.begin(), streamJobs.end(), job));
        if (job->ring != nullptr)
            retiredRings.emplace_back(job->ring, commitSerial + 1);
    }
    DestroyStreamDecoder(job->decoder);
    KitDelete(job, kMemoryStreamDecode);
    sound->stream = nullptr;
}

Result SystemState::MakeStream(SoundObject* sound, const unsigned char* bytes, size_t length, unsigned mode)
{
    StreamJob* job = KitNew<StreamJob>(kMemoryStreamDecode);
    if (job == nullptr)
        return kErrMemory;
    job->bytes.assign(bytes, bytes + length);
    job->decoder = CreateStreamDecoder(sound->type, job->bytes.data(), job->bytes.size(), sound->channels, mode);
    if (job->decoder == nullptr)
    {
        KitDelete(job, kMemoryStreamDecode);
        return kErrFormat;
    }
    sound->stream = job;
    std::lock_guard<std::mutex> lock(streamMutex);
    streamJobs.push_back(job);
    return kOk;
}
} // namespace AudioKit
