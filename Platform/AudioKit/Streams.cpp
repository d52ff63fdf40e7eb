// Stream sounds: one stream thread per system reads each playing stream's source and decodes it into a
// ring of its own, and the mixer reads the ring without ever waiting (a ring without the frames of a
// block plays silence for it and counts an underrun).
//
// Sources: bytes in memory (a sound made from memory or a file keeps them), the user file callbacks and
// the user PCM callbacks. The callbacks run on the stream thread (the mixing thread under the outputs
// without a thread of their own), under the system's stream lock, and answer "not ready" (54) rather than
// block: the turn ends and the next one asks again. A user file is read a stream buffer's worth of raw
// bytes per turn into a window that drops what the decoder has passed; a compressed decoder is called
// only with two pages' worth of bytes ahead of it (or the file's end in), so the library never sees a
// false end of file.
//
// A ring is addressed by absolute frame: a play from frame f starts a new ring whose first frame is f
// (the decoder starts again from the beginning and passes over the frames before f). A looping stream
// goes on decoding from the beginning after its end, into the same ring, so the join is the sample
// form's join frame for frame. The main thread changes the list of streams and asks for a restart only
// under the stream lock, so a ring or decoder taken off the list is no longer touched by the thread.

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
thread_local bool t_InStreamCallback = false;

namespace
{
constexpr auto kStreamTurn = std::chrono::milliseconds(2);
// A window drops the bytes its decoder has passed once there are this many.
constexpr size_t kWindowDrop = 64 * 1024;

// The largest ring: 2^20 frames (22 s at 48 kHz; 32 MiB for eight channels with the mixer's window).
constexpr unsigned kMaxRingFrames = 1u << 20;

unsigned PowerOfTwoAtLeast(uint64_t frames)
{
    unsigned capacity = 1;
    while (capacity < frames && capacity < kMaxRingFrames)
        capacity <<= 1;
    return capacity;
}

// Runs a user callback with the thread marked (a release from inside it is refused).
template <class F>
int InCallback(F&& call)
{
    t_InStreamCallback = true;
    const int answer = call();
    t_InStreamCallback = false;
    return answer;
}

void CloseUserFile(StreamJob& job)
{
    if (!job.opened)
        return;
    FileCloseCallback close = job.exinfo.fileClose;
    void* handle = job.handle;
    void* data = job.handleData;
    InCallback([&] { return close(handle, data); });
    job.opened = false;
    job.handle = job.handleData = nullptr;
}

void ResetWindow(StreamJob& job)
{
    job.window.bytes.clear();
    job.window.base = 0;
    job.window.ended = false;
}

// Opens the user file and goes to the sound's offset. kErrNotReady: ask again next turn.
Result OpenUserFile(StreamJob& job)
{
    unsigned size = 0;
    void* handle = nullptr;
    void* data = nullptr;
    const CreateSoundExInfo& info = job.exinfo;
    const int opened = InCallback([&] { return info.fileOpen(job.name, job.unicode ? 1 : 0, &size, &handle, &data); });
    if (opened != kOk)
        return Result(opened);
    job.opened = true;
    job.handle = handle;
    job.handleData = data;
    ResetWindow(job);
    if (info.fileOffset > size)
        return kErrFileCouldNotSeek;
    job.window.declared = info.length != 0 ? std::min<uint64_t>(info.length, size - info.fileOffset) : size - info.fileOffset;
    if (info.fileSeek == nullptr)
    {
        job.seekable.store(false, std::memory_order_relaxed);
        return info.fileOffset == 0 ? kOk : kErrFileCouldNotSeek;
    }
    const unsigned offset = info.fileOffset;
    const int sought = InCallback([&] { return info.fileSeek(handle, offset, data); });
    if (sought == kErrFileCouldNotSeek)
    {
        // Read on from where the file opened; the sound cannot be repositioned.
        job.seekable.store(false, std::memory_order_relaxed);
        return offset == 0 ? kOk : kErrFileCouldNotSeek;
    }
    if (sought == kErrNotReady)
    {
        CloseUserFile(job);
        return kErrNotReady;
    }
    return sought == kOk ? kOk : Result(sought);
}

// Up to a stream buffer of raw bytes from the user file into the window; kErrNotReady when the file
// had none for now.
Result FeedUserFile(StreamJob& job)
{
    ByteWindow& w = job.window;
    const uint64_t needed = job.decoder != nullptr ? StreamDecoderInputPosition(job.decoder) : w.base;
    const uint64_t ahead = w.End() - std::max(needed, w.base);
    const uint64_t target = uint64_t(job.readBudget) + (job.decoder != nullptr ? StreamDecoderMargin(job.decoder) : 0);
    if (w.ended || (job.decoder != nullptr && ahead >= target))
        return kOk;
    size_t read = 0;
    while (read < job.readBudget && !w.ended)
    {
        if (w.declared != UINT64_MAX && w.End() >= w.declared)
        {
            w.ended = true;
            break;
        }
        unsigned ask = unsigned(std::min<size_t>(job.readBudget - read, 65536));
        if (w.declared != UINT64_MAX)
            ask = unsigned(std::min<uint64_t>(ask, w.declared - w.End()));
        const size_t at = w.bytes.size();
        w.bytes.resize(at + ask);
        unsigned got = 0;
        const CreateSoundExInfo& info = job.exinfo;
        const int answer = InCallback([&] { return info.fileRead(job.handle, w.bytes.data() + at, ask, &got, job.handleData); });
        got = std::min(got, ask); // a callback that claims more than it was asked for
        w.bytes.resize(at + got);
        read += got;
        if (answer == kErrNotReady)
            return kErrNotReady;
        if (answer == kErrFileEOF || (answer == kOk && got == 0))
            w.ended = true; // a read that brings nothing ends the file too: no turn spins on it
        else if (answer != kOk)
        {
            w.ended = true;
            return Result(answer);
        }
    }
    return kOk;
}

// Drops the window's bytes the decoder has passed (a user file's; memory keeps them for the next play).
void DropPassed(StreamJob& job)
{
    ByteWindow& w = job.window;
    if (job.kind != StreamSourceKind::kUserFile || job.decoder == nullptr)
        return;
    const uint64_t position = StreamDecoderInputPosition(job.decoder);
    if (position <= w.base || position - w.base < kWindowDrop)
        return;
    const size_t drop = size_t(std::min<uint64_t>(position - w.base, w.bytes.size()));
    w.bytes.erase(w.bytes.begin(), w.bytes.begin() + std::ptrdiff_t(drop));
    w.base += drop;
}

void Finish(StreamJob& job)
{
    job.finished = true;
    job.ring->total.store(job.ring->written.load(std::memory_order_relaxed), std::memory_order_release);
}

// Back to the beginning for a new play or a loop round.
void Restart(StreamJob& job)
{
    job.restart = false;
    job.finished = false;
    job.decodedSinceOpen = 0;
    switch (job.kind)
    {
    case StreamSourceKind::kMemory:
        if (job.decoder != nullptr && StreamDecoderOpen(job.decoder) != kOk)
            job.finished = true;
        break;
    case StreamSourceKind::kUserFile:
    {
        DestroyStreamDecoder(job.decoder);
        job.decoder = nullptr;
        if (!job.opened)
            break;
        // Seek back to the offset; a file that cannot seek is opened again.
        const CreateSoundExInfo& info = job.exinfo;
        int sought = kErrFileCouldNotSeek;
        if (job.seekable.load(std::memory_order_relaxed))
        {
            const unsigned offset = info.fileOffset;
            sought = InCallback([&] { return info.fileSeek(job.handle, offset, job.handleData); });
            if (sought == kErrFileCouldNotSeek)
                job.seekable.store(false, std::memory_order_relaxed);
        }
        if (sought == kOk)
            ResetWindow(job);
        else
            CloseUserFile(job);
        break;
    }
    case StreamSourceKind::kUserPCM:
        // The position callback takes the sound back; without one the PCM goes on where it is.
        if (job.decoder != nullptr && StreamDecoderOpen(job.decoder) != kOk)
            job.finished = true;
        break;
    }
}

// Makes the job's decoder when its source has told enough; false while it has not (or it failed).
bool EnsureDecoder(StreamJob& job)
{
    if (job.decoder != nullptr)
        return true;
    Result result;
    if (job.kind == StreamSourceKind::kUserPCM)
        job.decoder = CreateUserPCMDecoder(job.sound, job.exinfo, &result);
    else
        job.decoder = CreateWindowDecoder(job.suggestedType, job.raw, job.exinfo, job.mode, &job.window, &result);
    if (job.decoder == nullptr && result != kErrNotReady)
        Finish(job);
    return job.decoder != nullptr;
}

// Copies decoded frames into the ring in its layout: channels past the decoder's are silent, a mono
// source feeds all of them.
void Store(StreamRing& ring, uint64_t written, const float* from, size_t frames, int sourceChannels)
{
    const size_t channels = ring.channels;
    for (size_t i = 0; i < frames; ++i)
    {
        float* to = ring.frames + size_t((written + i) & (ring.capacity - 1)) * channels;
        const float* frame = from + i * size_t(sourceChannels);
        if (size_t(sourceChannels) == channels)
            std::memcpy(to, frame, sizeof(float) * channels);
        else
            for (size_t c = 0; c < channels; ++c)
                to[c] = c < size_t(sourceChannels) ? frame[c] : sourceChannels == 1 ? frame[0] : 0.0f;
    }
}

// Reads and decodes into the job's ring as far as it has room; true when it did anything.
bool Refill(StreamJob& job)
{
    StreamRing* ring = job.ring;
    if (ring == nullptr)
        return false;
    if (job.restart)
        Restart(job);
    if (job.finished)
        return false;
    bool worked = false;
    // A loop round that needs the file again waits for the next turn.
    for (int round = 0; round < 2; ++round)
    {
        if (job.kind == StreamSourceKind::kUserFile)
        {
            if (!job.opened)
            {
                const Result opened = OpenUserFile(job);
                if (opened == kErrNotReady)
                {
                    job.notReady.fetch_add(1, std::memory_order_relaxed);
                    return worked;
                }
                if (opened != kOk)
                {
                    Finish(job);
                    return true;
                }
            }
            const Result fed = FeedUserFile(job);
            if (fed == kErrNotReady)
                job.notReady.fetch_add(1, std::memory_order_relaxed);
        }
        if (!EnsureDecoder(job))
            return worked;
        const int sourceChannels = StreamDecoderChannels(job.decoder);
        for (;;)
        {
            const uint64_t written = ring->written.load(std::memory_order_relaxed);
            const uint64_t consumed = ring->consumed.load(std::memory_order_acquire);
            const uint64_t room = ring->capacity - (written - consumed);
            if (room == 0)
            {
                DropPassed(job);
                return worked;
            }
            // A compressed decoder waits for its margin unless the file's end is in.
            if (!job.window.ended && job.kind == StreamSourceKind::kUserFile &&
                job.window.End() - StreamDecoderInputPosition(job.decoder) < StreamDecoderMargin(job.decoder))
            {
                DropPassed(job);
                return worked;
            }
            const float* from = nullptr;
            size_t got = 0;
            const StreamRead read =
                StreamDecoderRead(job.decoder, &from, size_t(std::min<uint64_t>(room, kStreamDecodeFrames)), &got);
            worked = true;
            if (read == StreamRead::kNotReady)
            {
                job.notReady.fetch_add(1, std::memory_order_relaxed);
                DropPassed(job);
                return worked;
            }
            if (read == StreamRead::kEnd)
            {
                if (ring->loop && job.decodedSinceOpen > 0)
                {
                    Restart(job);
                    if (job.finished)
                        break;
                    if (job.kind == StreamSourceKind::kUserFile)
                        break; // the file again: read from the next round on
                    continue;
                }
                Finish(job);
                return true;
            }
            job.decodedSinceOpen += got;
            // Frames before the play's origin are passed over.
            if (job.skip > 0)
            {
                const size_t skipped = size_t(std::min<uint64_t>(job.skip, got));
                job.skip -= skipped;
                from += skipped * size_t(sourceChannels);
                got -= skipped;
            }
            Store(*ring, written, from, got, sourceChannels);
            ring->written.store(written + got, std::memory_order_release);
        }
        if (job.finished)
        {
            Finish(job);
            return true;
        }
    }
    return worked;
}
} // namespace

StreamRing* CreateStreamRing(int channels, unsigned capacity, uint64_t origin, bool loop)
{
    StreamRing* ring = KitNew<StreamRing>(kMemoryStreamDecode);
    if (ring == nullptr)
        return nullptr;
    ring->channels = uint16_t(channels);
    ring->capacity = capacity;
    ring->origin = origin;
    ring->loop = loop;
    ring->written.store(origin);
    ring->consumed.store(origin);
    ring->frames = static_cast<float*>(KitAlloc(sizeof(float) * capacity * size_t(channels), kMemoryStreamDecode));
    ring->window = static_cast<float*>(KitAlloc(sizeof(float) * (capacity + 2) * size_t(channels), kMemoryStreamDecode));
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
    StreamRing* ring = CreateStreamRing(sound->channels, job->ringFrames, origin, (sound->mode & kModeLoopNormal) != 0);
    if (ring == nullptr)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        if (job->ring != nullptr)
            retiredRings.emplace_back(job->ring, commitSerial + 1);
        job->ring = ring;
        job->restart = true;
        // A loop passes over whole rounds of the sound before the origin.
        const uint64_t length = sound->data != nullptr ? sound->data->frames : 0;
        job->skip = ring->loop && length > 0 ? origin % length : origin;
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
        auto found = std::find(streamJobs.begin(), streamJobs.end(), job);
        if (found != streamJobs.end())
            streamJobs.erase(found);
        if (job->ring != nullptr)
            retiredRings.emplace_back(job->ring, commitSerial + 1);
    }
    // Off the list: the stream thread no longer touches it, so the file closes here.
    CloseUserFile(*job);
    DestroyStreamDecoder(job->decoder);
    KitDelete(job, kMemoryStreamDecode);
    sound->stream = nullptr;
}

Result SystemState::MakeStream(SoundObject* sound, StreamSourceKind kind, const unsigned char* bytes, size_t length,
                               const char* name, unsigned mode, const CreateSoundExInfo* exinfo)
{
    StreamJob* job = KitNew<StreamJob>(kMemoryStreamDecode);
    if (job == nullptr)
        return kErrMemory;
    job->kind = kind;
    job->sound = sound;
    job->mode = mode;
    job->raw = (mode & kModeOpenRaw) != 0;
    job->unicode = (mode & kModeUnicode) != 0;
    if (exinfo != nullptr)
    {
        job->exinfo = *exinfo;
        job->suggestedType = exinfo->suggestedSoundType;
    }
    if (kind == StreamSourceKind::kMemory)
    {
        job->window.bytes.assign(bytes, bytes + length);
        job->window.declared = length;
        job->window.ended = true;
        job->suggestedType = sound->type; // the decode at creation told it
    }
    // The name goes to the open callback as it came (an object of the caller's, or a path): it has to
    // outlive the sound.
    job->name = name;
    job->seekable.store(kind == StreamSourceKind::kMemory ||
                            (kind == StreamSourceKind::kUserFile && job->exinfo.fileSeek != nullptr) ||
                            (kind == StreamSourceKind::kUserPCM && job->exinfo.pcmSetPositionCallback != nullptr),
                        std::memory_order_relaxed);
    // The ring holds the stream buffer's PCM (raw bytes count as 16-bit PCM) and at least eight blocks
    // (four blocks ahead at twice the output rate, or one block read at eight times it); each turn reads
    // a stream buffer of raw bytes.
    const uint64_t channels = uint64_t(std::max(1, sound->channels));
    const uint64_t frameBytes = channels * 2;
    uint64_t bufferFrames = streamBufferSize;
    uint64_t bufferBytes = streamBufferSize;
    switch (streamBufferUnit)
    {
    case kTimeUnitMS:
        bufferFrames = uint64_t(double(streamBufferSize) * double(sound->frequency) / 1000.0);
        bufferBytes = bufferFrames * frameBytes;
        break;
    case kTimeUnitPCM:
        bufferBytes = bufferFrames * frameBytes;
        break;
    case kTimeUnitPCMBytes:
        bufferFrames = streamBufferSize / (channels * sizeof(float));
        bufferBytes = bufferFrames * frameBytes;
        break;
    default:
        bufferFrames = streamBufferSize / frameBytes;
        break;
    }
    job->ringFrames = PowerOfTwoAtLeast(std::max<uint64_t>(bufferFrames, uint64_t(8) * blockLength + 2));
    job->readBudget = unsigned(std::clamp<uint64_t>(bufferBytes, 4096, 16u << 20));
    sound->stream = job;
    std::lock_guard<std::mutex> lock(streamMutex);
    streamJobs.push_back(job);
    return kOk;
}

unsigned TestHooks::StreamRingFrames(const Sound* sound)
{
    const SoundObject* object = static_cast<const SoundObject*>(sound);
    return object != nullptr && object->stream != nullptr ? object->stream->ringFrames : 0;
}

unsigned TestHooks::StreamNotReadyTurns(const Sound* sound)
{
    const SoundObject* object = static_cast<const SoundObject*>(sound);
    return object != nullptr && object->stream != nullptr ? object->stream->notReady.load(std::memory_order_relaxed) : 0;
}
} // namespace AudioKit
