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

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
constexpr unsigned kRingFrames = 32768; // at least four blocks of the longest at the fastest step
constexpr auto kStreamTurn = std::chrono::milliseconds(2);
} // namespace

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
        const float* from = nullptr;
        size_t got = StreamDecoderRead(job.decoder, &from, size_t(std::min<uint64_t>(room, kStreamDecodeFrames)));
        worked = true;
        if (got == 0)
        {
            if (ring->loop && job.decodedSinceOpen > 0)
            {
                job.decodedSinceOpen = 0;
                if (StreamDecoderOpen(job.decoder) == kOk)
                    continue;
            }
            job.finished = true;
            ring->total.store(written, std::memory_order_release);
            return true;
        }
        job.decodedSinceOpen += got;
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
        if (StreamDecoderOpen(job->decoder) != kOk)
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
    Result result;
    job->decoder = CreateStreamDecoder(sound->type, job->bytes.data(), job->bytes.size(), mode, &result);
    if (job->decoder == nullptr)
    {
        KitDelete(job, kMemoryStreamDecode);
        return result;
    }
    sound->stream = job;
    std::lock_guard<std::mutex> lock(streamMutex);
    streamJobs.push_back(job);
    return kOk;
}
} // namespace AudioKit
