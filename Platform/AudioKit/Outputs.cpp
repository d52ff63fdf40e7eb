// The real-time outputs: the null output (mixes in real time into nothing) and the OpenAL sink (one
// streaming source with direct channels, float32 stereo buffers of one block each, refilled by the
// mixer thread as OpenAL finishes them). Only this file includes OpenAL.

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// A thread that calls a step until stopped, sleeping between steps (woken at once by Stop).
class Worker
{
public:
    // The step runs at once and then again after each sleep, so a cycle lasts the period plus the
    // step's own time. The worker must not be running already: assigning to a joinable std::thread
    // ends the program.
    template <class Step>
    void Start(std::chrono::microseconds period, Step step)
    {
        m_Stop = false;
        m_Thread = std::thread([this, period, step]() mutable {
            std::unique_lock<std::mutex> lock(m_Mutex);
            while (!m_Stop)
            {
                // The step runs without the lock, so Stop can set the flag meanwhile; it then
                // waits in join until the step has finished.
                lock.unlock();
                step();
                lock.lock();
                // The condition is checked before sleeping, so a Stop that came during the step is
                // noticed although its notification found nobody waiting.
                m_Wake.wait_for(lock, period, [this] { return m_Stop; });
            }
        });
    }
    // May be called again or without a Start, as joinable is then false. It must not be called
    // from the step, which would make the thread join itself.
    void Stop()
    {
        {
            // Setting the flag under the lock keeps it from falling between the thread's check and
            // its sleep, where the wake-up would be lost for a whole period.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    // Guarded by m_Mutex while the thread runs.
    bool m_Stop = false;
};

// Mixes blocks at the pace of the steady clock and throws the result away, so playback advances
// without a device.
class NullOutput final : public Output
{
public:
    explicit NullOutput(Mixer& mixer) : m_Mixer(mixer) {}
    ~NullOutput() override { Stop(); }
    bool Start()
    {
        m_Block = static_cast<float*>(KitAlloc(sizeof(float) * m_Mixer.BlockLength() * kOutputChannels, kMemoryNormal));
        if (m_Block == nullptr)
            return false;
        m_Begin = std::chrono::steady_clock::now();
        // Half the time of a block, so a due block is not noticed much late. For 480 frames at
        // 48000 Hz this would be 5000 microseconds.
        const auto period = std::chrono::microseconds(int64_t(m_Mixer.BlockLength()) * 1000000 / kOutputRate / 2);
        m_Worker.Start(period, [this] {
            // The blocks real time has reached; a stall is caught up at most one second at a time.
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Begin).count();
            // Counted from the start and not from the last step, so sleeping inaccuracies do not
            // add up.
            const uint64_t due = uint64_t(elapsed * kOutputRate) / m_Mixer.BlockLength();
            const uint64_t limit = kOutputRate / m_Mixer.BlockLength() + 1;
            for (uint64_t n = 0; m_Mixed < due && n < limit; ++n, ++m_Mixed)
                m_Mixer.MixBlock(m_Block);
            // Blocks beyond the limit are skipped and counted as mixed; otherwise a long stall
            // would keep the thread mixing at full speed for many steps.
            if (m_Mixed < due)
                m_Mixed = due;
        });
        return true;
    }
    bool Threaded() const override { return true; }
    void Stop() override
    {
        // The thread must have ended before the block is freed, since its step writes there.
        // Clearing the pointer matters because DeleteOutput and the destructor both lead here.
        m_Worker.Stop();
        KitFree(m_Block, kMemoryNormal);
        m_Block = nullptr;
    }

private:
    Mixer& m_Mixer;
    Worker m_Worker;
    float* m_Block = nullptr;
    std::chrono::steady_clock::time_point m_Begin;
    // Blocks mixed or skipped so far; used by the worker's step only.
    uint64_t m_Mixed = 0;
};

// Works in one of two ways: with a device, the worker thread calls Pump; with a loopback device
// there is no thread, and the caller drives it through Render.
class OpenALSink final : public Output
{
public:
    OpenALSink(Mixer& mixer, int bufferCount) : m_Mixer(mixer), m_BufferCount(bufferCount) {}
    ~OpenALSink() override
    {
        // The worker uses the context and the buffers, so it has to end before Close destroys
        // them.
        Stop();
        Close();
    }

    // May return false with the device, context or memory already acquired; the destructor's Close
    // gives them back, so the callers just delete the sink.
    bool Open(const char* deviceName, bool loopback)
    {
        m_Loopback = loopback;
        if (loopback)
        {
            m_Device = alcLoopbackOpenDeviceSOFT(nullptr);
            if (m_Device == nullptr ||
                alcIsRenderFormatSupportedSOFT(m_Device, kOutputRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE)
                return false;
            // Key and value pairs ended by a 0. With HRTF and the output limiter off, OpenAL
            // leaves the finished mix unprocessed by them.
            const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY, kOutputRate, ALC_HRTF_SOFT, ALC_FALSE,
                                         ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
            m_Context = alcCreateContext(m_Device, attributes);
        }
        else
        {
            // A null or empty name opens the default device.
            m_Device = alcOpenDevice(deviceName != nullptr && deviceName[0] != 0 ? deviceName : nullptr);
            if (m_Device == nullptr)
                return false;
            const ALCint attributes[] = {ALC_FREQUENCY, kOutputRate, ALC_HRTF_SOFT, ALC_FALSE,
                                         ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
            m_Context = alcCreateContext(m_Device, attributes);
        }
        // The context is set per thread, so the process-wide current context is left alone. That
        // needs this extension.
        if (m_Context == nullptr || alcIsExtensionPresent(m_Device, "ALC_EXT_thread_local_context") != ALC_TRUE)
            return false;
        if (alcSetThreadContext(m_Context) != ALC_TRUE)
            return false;
        if (alIsExtensionPresent("AL_EXT_FLOAT32") != AL_TRUE || alIsExtensionPresent("AL_SOFT_direct_channels") != AL_TRUE)
        {
            alcSetThreadContext(nullptr);
            return false;
        }
        // Drops any older error, so that the check after the allocations speaks for alGenSources
        // alone.
        alGetError();
        alGenSources(1, &m_Source);
        m_Buffers = static_cast<ALuint*>(KitAlloc(sizeof(ALuint) * size_t(m_BufferCount), kMemoryNormal));
        m_Block = static_cast<float*>(KitAlloc(sizeof(float) * m_Mixer.BlockLength() * kOutputChannels, kMemoryNormal));
        bool ok = m_Buffers != nullptr && m_Block != nullptr && alGetError() == AL_NO_ERROR;
        if (ok)
        {
            alGenBuffers(m_BufferCount, m_Buffers);
            alSourcei(m_Source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
            alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(m_Source, AL_GAIN, 1.0f);
            alSourcef(m_Source, AL_PITCH, 1.0f);
            ok = alGetError() == AL_NO_ERROR;
            // Tells Close that the source and all the buffers exist and have to be deleted.
            m_Generated = ok;
        }
        alcSetThreadContext(nullptr);
        return ok;
    }

    bool StartThread()
    {
        // A quarter of a block's time, so finished buffers are refilled well before the queue runs
        // dry. For 480 frames at 48000 Hz this would be 2500 microseconds.
        const auto period = std::chrono::microseconds(int64_t(m_Mixer.BlockLength()) * 1000000 / kOutputRate / 4);
        m_Worker.Start(period, [this] {
            // The context belongs to a thread, so it must be set from within the step; it is tried
            // again until it succeeds.
            if (!m_ThreadContextSet)
                m_ThreadContextSet = alcSetThreadContext(m_Context) == ALC_TRUE;
            Pump();
            // Starts as 1, so a query that writes nothing counts as connected.
            ALCint connected = 1;
            alcGetIntegerv(m_Device, ALC_CONNECTED, 1, &connected);
            // The loss is seen again on each later step, but the exchange lets only the first one
            // raise the flag.
            if (connected == 0 && !m_Disconnected.exchange(true))
                m_DeviceChange.store(true);
        });
        m_Running = true;
        return true;
    }

    // Refills every buffer OpenAL has finished (all of them the first time) and keeps the source playing.
    void Pump()
    {
        ALint processed = 0;
        if (m_Queued < m_BufferCount)
        {
            // m_Queued rises to the buffer count and stays there, so this filling happens once;
            // later calls take the other branch.
            while (m_Queued < m_BufferCount)
                Queue(m_Buffers[m_Queued++]);
        }
        else
        {
            alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
            for (ALint i = 0; i < processed; ++i)
            {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(m_Source, 1, &buffer);
                Queue(buffer);
            }
        }
        ALint state = AL_STOPPED;
        alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
        // Covers the first start and a source that stopped because its queue ran dry. The refill
        // comes first, so there is something to play.
        if (state != AL_PLAYING)
            alSourcePlay(m_Source);
        alGetError();
    }

    Result Render(float* out, unsigned frames)
    {
        // Refused while a worker runs, as both would call Pump on the same queue and block.
        if (!m_Loopback || m_Running)
            return kErrInvalidParam;
        if (alcSetThreadContext(m_Context) != ALC_TRUE)
            return kErrOutputInit;
        // Fills the queue before rendering takes from it; the second call refills what was used
        // up. A request longer than the queued blocks runs dry and ends in silence: 4 buffers of
        // 480 frames cover 1920.
        Pump();
        alcRenderSamplesSOFT(m_Device, out, ALCsizei(frames));
        Pump();
        alcSetThreadContext(nullptr);
        return kOk;
    }

    bool Threaded() const override { return m_Running; }
    void Stop() override
    {
        m_Worker.Stop();
        m_Running = false;
    }
    // Reading clears the flag, so a lost device is reported once.
    bool TakeDeviceChange() override { return m_DeviceChange.exchange(false); }

private:
    // Mixes one block into a buffer that is not in the queue. alBufferData copies the samples, so
    // the one m_Block serves all buffers.
    void Queue(ALuint buffer)
    {
        m_Mixer.MixBlock(m_Block);
        alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, m_Block,
                     ALsizei(sizeof(float) * m_Mixer.BlockLength() * kOutputChannels), kOutputRate);
        alSourceQueueBuffers(m_Source, 1, &buffer);
    }

    void Close()
    {
        if (m_Context != nullptr && alcSetThreadContext(m_Context) == ALC_TRUE)
        {
            if (m_Generated)
            {
                // OpenAL does not delete a buffer that is still attached, so the source is
                // stopped, emptied and deleted first.
                alSourceStop(m_Source);
                alSourcei(m_Source, AL_BUFFER, 0);
                alDeleteSources(1, &m_Source);
                alDeleteBuffers(m_BufferCount, m_Buffers);
            }
            alcSetThreadContext(nullptr);
        }
        // The context goes before its device, and only after it has been released from this thread
        // above.
        if (m_Context != nullptr)
            alcDestroyContext(m_Context);
        if (m_Device != nullptr)
            alcCloseDevice(m_Device);
        m_Context = nullptr;
        m_Device = nullptr;
        KitFree(m_Buffers, kMemoryNormal);
        KitFree(m_Block, kMemoryNormal);
        m_Buffers = nullptr;
        m_Block = nullptr;
    }

    Mixer& m_Mixer;
    int m_BufferCount;
    bool m_Loopback = false;
    bool m_Running = false;
    bool m_Generated = false;
    // Used by the worker's step only.
    bool m_ThreadContextSet = false;
    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    ALuint m_Source = 0;
    ALuint* m_Buffers = nullptr;
    int m_Queued = 0;
    float* m_Block = nullptr;
    Worker m_Worker;
    // Stays set after the loss, while m_DeviceChange is cleared by whoever takes it. Both are
    // atomic because the worker sets them and another thread may read.
    std::atomic<bool> m_Disconnected{false};
    std::atomic<bool> m_DeviceChange{false};
};
} // namespace

// Returns null when memory runs out, for the object or for its block. The mixer is held by
// reference and must outlive the output.
Output* CreateNullOutput(Mixer& mixer)
{
    NullOutput* output = KitNew<NullOutput>(kMemoryNormal, mixer);
    if (output != nullptr && !output->Start())
    {
        KitDelete(output, kMemoryNormal);
        return nullptr;
    }
    return output;
}

Output* CreateOpenALSink(Mixer& mixer, const char* deviceName, int bufferCount)
{
    OpenALSink* sink = KitNew<OpenALSink>(kMemoryNormal, mixer, bufferCount);
    if (sink == nullptr)
        return nullptr;
    if (!sink->Open(deviceName, false) || !sink->StartThread())
    {
        KitDelete(sink, kMemoryNormal);
        return nullptr;
    }
    return sink;
}

// Starts no thread: blocks are mixed only when RenderOpenALLoopback is called.
Output* CreateOpenALLoopbackSink(Mixer& mixer, int bufferCount)
{
    OpenALSink* sink = KitNew<OpenALSink>(kMemoryNormal, mixer, bufferCount);
    if (sink != nullptr && !sink->Open(nullptr, true))
    {
        KitDelete(sink, kMemoryNormal);
        return nullptr;
    }
    return sink;
}

Result RenderOpenALLoopback(Output* sink, float* out, unsigned frames)
{
    // A null output or one of another kind gives null here and is answered with kErrInvalidParam.
    OpenALSink* al = dynamic_cast<OpenALSink*>(sink);
    return al != nullptr ? al->Render(out, frames) : kErrInvalidParam;
}

void DeleteOutput(Output* output)
{
    if (output == nullptr)
        return;
    // Stops the thread while the object is still whole, before its destruction begins.
    output->Stop();
    KitDelete(output, kMemoryNormal);
}

// Puts the default device first and then the others, each name once.
KitVector<KitString> ListOpenALDevices()
{
    KitVector<KitString> names;
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    const ALCchar* preferred = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
    if (preferred != nullptr && preferred[0] != 0)
        names.emplace_back(preferred);
    // The list is a row of terminated strings ended by an empty one, such as "A", "B", "", so each
    // step skips a name and its terminator.
    for (const ALCchar* name = list; name != nullptr && name[0] != 0; name += std::strlen(name) + 1)
    {
        bool known = false;
        for (const KitString& existing : names)
            known = known || existing == name;
        if (!known)
            names.emplace_back(name);
    }
    return names;
}

// Tells whether a device opens by opening it and closing it again at once; a null or empty name
// tries the default one.
bool ProbeOpenALDevice(const char* deviceName)
{
    ALCdevice* device = alcOpenDevice(deviceName != nullptr && deviceName[0] != 0 ? deviceName : nullptr);
    if (device == nullptr)
        return false;
    alcCloseDevice(device);
    return true;
}
} // namespace AudioKit
