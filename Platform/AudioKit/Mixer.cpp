// The mixer: one block at a time from the newest snapshot the main thread published.
//
// Snapshots travel through three buffers: the main thread fills the back one and swaps it with the
// middle one (marked fresh); the mixer swaps a fresh middle one with its front one at the start of a
// block. Neither side ever waits for the other.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Flag bit in m_Middle above the buffer index: indices 0 to 2 fit in the low two bits, so 4 | 1 =
// 5 means buffer 1, not yet taken by the mixer.
constexpr uint32_t kFresh = 4;
// Positions are 32.32 fixed point. This is 2^-32, which turns the low half into a fraction:
// 0x80000000 becomes 0.5.
constexpr float kFractionScale = 1.0f / 4294967296.0f;
} // namespace

// Returns false at the first failed allocation and keeps what it already got; Shutdown, also run
// at the start of the next Init, releases it. The buffers and indices are replaced without
// synchronisation, so no other thread may publish or mix meanwhile.
bool Mixer::Init(int maxChannels, unsigned blockLength)
{
    Shutdown();
    m_MaxChannels = maxChannels;
    m_BlockLength = blockLength;
    for (Snapshot& snapshot : m_Buffers)
    {
        snapshot = Snapshot();
        snapshot.voices = static_cast<VoiceParams*>(KitAlloc(sizeof(VoiceParams) * size_t(maxChannels), kMemoryNormal));
        snapshot.order = static_cast<uint16_t*>(KitAlloc(sizeof(uint16_t) * size_t(maxChannels), kMemoryNormal));
        if (snapshot.voices == nullptr || snapshot.order == nullptr)
            return false;
        // KitAlloc returns raw memory, so each element has to be constructed in place before it is
        // read.
        for (int i = 0; i < maxChannels; ++i)
            new (&snapshot.voices[i]) VoiceParams();
    }
    // Two blocks in one allocation: the first holds a DSP voice's signal, the second the input
    // copy RunChain hands to a callback. Sharing one half would let a callback overwrite its own
    // input.
    m_Work = static_cast<float*>(KitAlloc(sizeof(float) * blockLength * kOutputChannels * 2, kMemoryDSPBuffer));
    if (m_Work == nullptr)
        return false;
    m_Voices = static_cast<VoiceState*>(KitAlloc(sizeof(VoiceState) * size_t(maxChannels), kMemoryNormal));
    m_Ended = static_cast<std::atomic<uint32_t>*>(KitAlloc(sizeof(std::atomic<uint32_t>) * size_t(maxChannels), kMemoryNormal));
    m_Positions = static_cast<std::atomic<uint64_t>*>(KitAlloc(sizeof(std::atomic<uint64_t>) * size_t(maxChannels), kMemoryNormal));
    if (m_Voices == nullptr || m_Ended == nullptr || m_Positions == nullptr)
        return false;
    for (int i = 0; i < maxChannels; ++i)
    {
        new (&m_Voices[i]) VoiceState();
        new (&m_Ended[i]) std::atomic<uint32_t>(0);
        new (&m_Positions[i]) std::atomic<uint64_t>(0);
    }
    // The three indices must stay distinct. Later changes are swaps through m_Middle, so each
    // buffer has exactly one holder.
    m_Back = 0;
    m_Middle.store(1);
    m_Front = 2;
    m_Acquired.store(0);
    m_Clock.store(0);
    return true;
}

// Works on a half-built mixer too, since KitFree ignores null, and a second call finds only nulls.
// The memory types must match those used in Init.
void Mixer::Shutdown()
{
    for (Snapshot& snapshot : m_Buffers)
    {
        KitFree(snapshot.voices, kMemoryNormal);
        KitFree(snapshot.order, kMemoryNormal);
        snapshot = Snapshot();
    }
    KitFree(m_Work, kMemoryDSPBuffer);
    m_Work = nullptr;
    KitFree(m_Voices, kMemoryNormal);
    KitFree(m_Ended, kMemoryNormal);
    KitFree(m_Positions, kMemoryNormal);
    m_Voices = nullptr;
    m_Ended = nullptr;
    m_Positions = nullptr;
    m_MaxChannels = 0;
}

void Mixer::Publish()
{
    // Release makes the filled snapshot visible to the mixer; acquire makes the returned buffer
    // ours to refill. With back 0 and middle 1, middle becomes 4 and back becomes 1. If the mixer
    // has not taken the last snapshot, that one comes back here and is dropped unheard.
    uint32_t previous = m_Middle.exchange(m_Back | kFresh, std::memory_order_acq_rel);
    // The mask removes the fresh bit an untaken snapshot still carries. The new back buffer holds
    // older contents, not a copy of what was just published.
    m_Back = previous & 3u;
}

// Set only on the thread that is inside a DSP callback, so code called from there can recognise
// its own unit, whereas m_InCallback shows the running unit to other threads.
thread_local const DSPObject* t_RunningCallback = nullptr;

namespace
{
// A block's linear gain ramp from the voice's last gains to the snapshot's (the first block of a voice
// starts at its target).
struct GainRamp
{
    float startLeft, startRight, stepLeft, stepRight;
};

// Needs count above zero, which holds because callers pass first below the block length. Mixers
// apply step x (i + 1), so the last frame lands on the target: from 0 to 1 over 4 frames gives
// 0.25, 0.5, 0.75, 1.
GainRamp BeginRamp(const VoiceParams& params, VoiceState& voice, unsigned count)
{
    if (!voice.started)
    {
        voice.gainLeft = params.gainLeft;
        voice.gainRight = params.gainRight;
        voice.started = true;
    }
    return GainRamp{voice.gainLeft, voice.gainRight, (params.gainLeft - voice.gainLeft) / float(count),
                    (params.gainRight - voice.gainRight) / float(count)};
}
} // namespace

// Applies the runs in order, in place: each one's output in block is the next one's input. A
// bypassed run leaves the signal as it is.
void Mixer::RunChain(const Snapshot& snapshot, uint32_t firstRun, uint32_t runCount, float* block)
{
    const size_t floats = size_t(m_BlockLength) * kOutputChannels;
    for (uint32_t r = firstRun; r < firstRun + runCount; ++r)
    {
        const DSPRun& run = snapshot.runs[r];
        if (run.bypass)
            continue;
        if (run.read == nullptr)
        {
            RunBuiltInDSP(run.state, run.params, run.resetSerial, block, m_BlockLength);
            continue;
        }
        // The callback's out arrives holding its in: one that writes nothing passes the signal.
        float* in = m_Work + floats;
        std::memcpy(in, block, floats * sizeof(float));
        // Set before the call and cleared after it, so a thread that reads this handle knows the
        // callback may still be using that unit.
        m_InCallback.store(run.handle, std::memory_order_release);
        t_RunningCallback = run.handle;
        run.read(run.handle, in, block, m_BlockLength, kOutputChannels);
        t_RunningCallback = nullptr;
        m_InCallback.store(nullptr, std::memory_order_release);
        // A NaN or infinity from the callback would spread through every later sum into the
        // output, so such samples become silence.
        for (size_t i = 0; i < floats; ++i)
            if (!std::isfinite(block[i]))
                block[i] = 0.0f;
    }
}

// Must run before the voice's own MixVoice call, which moves the position, clears fresh and may
// set ended. Working on a copy keeps those changes out of the real voice; only the send gains are
// carried back.
void Mixer::MixSend(const VoiceParams& params, VoiceState& voice, unsigned first, float* sendOut)
{
    if (sendOut == nullptr)
    {
        // Forgetting the start makes a send that is switched on again begin at its target gain
        // instead of ramping from a stale one.
        voice.sendStarted = false;
        return;
    }
    // The reverb send: the same frames at the send's gains, from the same position.
    VoiceState sendVoice = voice;
    sendVoice.gainLeft = voice.sendLeft;
    sendVoice.gainRight = voice.sendRight;
    sendVoice.started = voice.sendStarted;
    VoiceParams sendParams = params;
    sendParams.gainLeft = params.sendLeft;
    sendParams.gainRight = params.sendRight;
    MixVoice(sendParams, sendVoice, first, sendOut);
    voice.sendLeft = sendVoice.gainLeft;
    voice.sendRight = sendVoice.gainRight;
    voice.sendStarted = true;
}

// Copies the ring frames this block touches into a flat window and mixes that as an ordinary
// sound. The window must have room for the frames of one block at the voice's step, plus the
// neighbour.
void Mixer::MixStreamVoice(const VoiceParams& params, VoiceState& voice, unsigned first, float* out, float* sendOut)
{
    StreamRing& ring = *params.ring;
    const int64_t step = params.step;
    if (step <= 0)
        return; // a stream plays forwards only: held
    const unsigned count = m_BlockLength - first;
    const uint64_t base = uint64_t(voice.position >> 32);
    // The block's frames and the neighbour of its last one.
    const uint64_t needed = uint64_t((voice.position + step * int64_t(count)) >> 32) + 2 - base;
    const uint64_t written = ring.written.load(std::memory_order_acquire);
    const uint64_t total = ring.total.load(std::memory_order_acquire);
    // Guards the unsigned subtraction: a position beyond the decoded frames counts as zero
    // available instead of wrapping to a huge number.
    const uint64_t have = written > base ? written - base : 0;
    // A total of UINT64_MAX means the length is not known yet. Once it is known, a short window is
    // the tail and is played as far as it goes. On an underrun the position stays put, so no
    // frames are skipped.
    if (have < needed && total == UINT64_MAX)
    {
        // Not decoded yet: this block is silent, the stream catches up.
        ring.underruns.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const uint64_t frames = std::min(needed, have);
    if (frames == 0)
    {
        voice.ended = true;
        return;
    }
    const size_t channels = ring.channels;
    // The mask works as a modulo only for a power-of-two capacity: with capacity 8 and base 6,
    // four frames come from 6, 7, 0 and 1. Flattening the wrap lets MixVoice read neighbours
    // directly.
    for (uint64_t i = 0; i < frames; ++i)
        std::memcpy(ring.window + size_t(i) * channels,
                    ring.frames + size_t((base + i) & (ring.capacity - 1)) * channels, sizeof(float) * channels);
    // The window is a sound of its own, positions relative to its first frame: the same arithmetic as
    // the whole sound's, so a stream plays the frames of its sample form.
    SoundData window;
    window.samples = ring.window;
    window.frames = uint32_t(frames);
    window.channels = uint16_t(channels);
    VoiceParams windowParams = params;
    windowParams.data = &window;
    windowParams.loop = false;
    // Only whole frames are taken off, so the fraction survives: 1000.25 becomes 0.25 for the
    // window and gets its 1000 back after mixing.
    const int64_t offset = int64_t(base) << 32;
    voice.position -= offset;
    MixSend(windowParams, voice, first, sendOut);
    MixVoice(windowParams, voice, first, out);
    voice.position += offset;
    // An end inside the window is the stream's end only when the window reaches it.
    if (voice.ended && base + frames < total)
        voice.ended = false;
    // Stored after the copy and the mix, since it lets the writer reuse the slots before this
    // frame. The frame at the position itself is still needed by the next block.
    ring.consumed.store(uint64_t(voice.position >> 32), std::memory_order_release);
}

// Plays a unit as a voice source: silence goes in and the unit's output is mixed with ramped
// gains. There is no position and no end, so it sounds until the snapshot stops it.
void Mixer::MixDSPVoice(const Snapshot& snapshot, const VoiceParams& params, VoiceState& voice, unsigned first,
                        float* out)
{
    const size_t floats = size_t(m_BlockLength) * kOutputChannels;
    float* signal = m_Work;
    std::memset(signal, 0, floats * sizeof(float));
    // A negative run index means there is no unit to run, and the voice adds silence.
    if (params.run >= 0)
        RunChain(snapshot, uint32_t(params.run), 1, signal);
    const unsigned count = m_BlockLength - first;
    const GainRamp ramp = BeginRamp(params, voice, count);
    const float startLeft = ramp.startLeft, startRight = ramp.startRight;
    const float stepLeft = ramp.stepLeft, stepRight = ramp.stepRight;
    // The unit's output lines up with the block (its first frames are dropped with a start delay).
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned f = first + i;
        out[2 * f] += signal[2 * f] * (startLeft + stepLeft * float(i + 1));
        out[2 * f + 1] += signal[2 * f + 1] * (startRight + stepRight * float(i + 1));
    }
    voice.gainLeft = params.gainLeft;
    voice.gainRight = params.gainRight;
}

// Mixes voices into their buses or the output, then folds the buses together, then advances the
// clock. Per-voice progress lives in m_Voices, outside the snapshots, so swapping a snapshot does
// not restart a voice.
void Mixer::MixBlock(float* out)
{
    // Runs before the snapshot is picked up, so anything published from inside it is heard in this
    // same block.
    if (m_BeforeBlock != nullptr)
        m_BeforeBlock(m_BeforeArgument);
    // Only Publish sets the flag and only this exchange clears it, so between the load and the
    // exchange the middle buffer can only get newer. The front index goes back without the flag,
    // so a snapshot is not taken twice.
    if ((m_Middle.load(std::memory_order_acquire) & kFresh) != 0)
    {
        uint32_t previous = m_Middle.exchange(m_Front, std::memory_order_acq_rel);
        m_Front = previous & 3u;
        // Tells readers which snapshot is in use; the front buffer held before has already been
        // given up.
        m_Acquired.store(m_Buffers[m_Front].serial, std::memory_order_release);
    }
    Snapshot& snapshot = m_Buffers[m_Front];
    const size_t floats = size_t(m_BlockLength) * kOutputChannels;
    std::memset(out, 0, sizeof(float) * floats);
    const size_t busCount = snapshot.buses.size();
    float* buses = snapshot.busBuffers.data();
    if (busCount > 0)
        std::memset(buses, 0, sizeof(float) * floats * busCount);
    // A negative bus index stands for the output itself.
    auto target = [&](int32_t bus) { return bus < 0 ? out : buses + size_t(bus) * floats; };
    uint64_t clock = m_Clock.load(std::memory_order_relaxed);
    for (uint32_t k = 0; k < snapshot.orderCount; ++k)
    {
        uint32_t slot = snapshot.order[k];
        const VoiceParams& params = snapshot.voices[slot];
        VoiceState& voice = m_Voices[slot];
        if (params.generation == 0)
            continue;
        // A new generation means the slot now belongs to another sound, so position, gains and the
        // ended flag of the former one are dropped.
        if (voice.generation != params.generation)
        {
            voice = VoiceState();
            voice.generation = params.generation;
        }
        // The serial, not the position, marks a request, so seeking twice to the same place works
        // twice. A seek does not clear ended.
        if (voice.seekSerial != params.seekSerial)
        {
            voice.seekSerial = params.seekSerial;
            voice.position = params.seekPosition;
            voice.fresh = true;
        }
        if (voice.ended || params.paused)
            continue;
        unsigned first = 0;
        // The comparison comes first because the clocks are unsigned. With clock 1024 and blocks
        // of 512, a start at 1300 gives first = 276, while a start at 1600 is 576 away and waits
        // for a later block.
        if (params.hasStart && params.startClock > clock)
        {
            if (params.startClock - clock >= m_BlockLength)
                continue;
            first = unsigned(params.startClock - clock);
        }
        if (params.unit)
        {
            MixDSPVoice(snapshot, params, voice, first, target(params.bus));
            continue;
        }
        float* sendOut = params.send && snapshot.reverbBus >= 0 ? target(snapshot.reverbBus) : nullptr;
        if (params.ring != nullptr)
        {
            MixStreamVoice(params, voice, first, target(params.bus), sendOut);
            // Generation and whole frame share one atomic word, so a reader can't pair a new sound
            // with the old one's position: generation 3 at frame 48000 is 3 << 32 | 48000.
            m_Positions[slot].store(uint64_t(voice.generation) << 32 | uint64_t(uint32_t(voice.position >> 32)),
                                    std::memory_order_release);
            // The generation is stored rather than a flag, so a late reader can tell whether the
            // end belongs to the sound now in the slot.
            if (voice.ended)
                m_Ended[slot].store(voice.generation, std::memory_order_release);
            continue;
        }
        MixSend(params, voice, first, sendOut);
        MixVoice(params, voice, first, target(params.bus));
        m_Positions[slot].store(uint64_t(voice.generation) << 32 | uint64_t(uint32_t(voice.position >> 32)),
                                std::memory_order_release);
        if (voice.ended)
            m_Ended[slot].store(voice.generation, std::memory_order_release);
    }
    // Children before parents: each bus runs its chain and adds into its parent (or the output).
    for (size_t b = busCount; b-- > 0;)
    {
        const BusParams& bus = snapshot.buses[b];
        float* block = buses + b * floats;
        RunChain(snapshot, bus.firstRun, bus.runCount, block);
        float* into = target(bus.parent);
        for (size_t i = 0; i < floats; ++i)
            into[i] += block[i];
    }
    if (m_Tee != nullptr)
        m_Tee->Append(out, m_BlockLength);
    if (m_Keep != nullptr)
        m_Keep->insert(m_Keep->end(), out, out + m_BlockLength * kOutputChannels);
    // Advanced last, after the whole block is mixed. Start delays are measured on this clock,
    // which also moves on when no voice sounds.
    m_Clock.store(clock + m_BlockLength, std::memory_order_release);
}

namespace
{
// How many frames from position on read frames [index, index + 1] inside the sound (no wrap, no end):
// every position of the run lies in [0, last), last = (frames - 1) << 32.
int64_t SafeRun(int64_t position, int64_t step, int64_t last)
{
    if (position < 0 || position >= last)
        return 0;
    if (step > 0)
        return (last - 1 - position) / step + 1;
    if (step < 0)
        return position / -step + 1;
    return INT64_MAX;
}

// One frame of the voice: the interpolated sample of each side (channels 3 and up go to both at 0.5).
inline void Interpolate(const float* a, const float* b, int channels, float fraction, float& left, float& right)
{
    left = a[0] + (b[0] - a[0]) * fraction;
    if (channels == 1)
    {
        right = left;
        return;
    }
    right = a[1] + (b[1] - a[1]) * fraction;
    for (int c = 2; c < channels; ++c)
    {
        const float v = (a[c] + (b[c] - a[c]) * fraction) * 0.5f;
        left += v;
        right += v;
    }
}
} // namespace

// Adds the voice to out from frame first on, alternating between long runs that need no bounds
// checks and single frames at the sound's edge. A missing or empty sound ends the voice at once.
void Mixer::MixVoice(const VoiceParams& params, VoiceState& voice, unsigned first, float* out)
{
    const SoundData* data = params.data;
    if (data == nullptr || data->frames == 0)
    {
        voice.ended = true;
        return;
    }
    const float* samples = data->samples;
    const uint32_t frames = data->frames;
    const int channels = data->channels;
    const int64_t length = int64_t(frames) << 32;
    const int64_t last = int64_t(frames - 1) << 32;
    const int64_t step = params.step;
    const unsigned count = m_BlockLength - first;
    const GainRamp ramp = BeginRamp(params, voice, count);
    const float startLeft = ramp.startLeft, startRight = ramp.startRight;
    const float stepLeft = ramp.stepLeft, stepRight = ramp.stepRight;
    int64_t position = voice.position;
    // Playing backwards from the start means from the last frame; otherwise the first step would
    // already leave the sound. The fresh test keeps a backward loop that lands exactly on 0 from
    // jumping and losing that frame.
    if (voice.fresh && step < 0 && position == 0)
        position = last;
    voice.fresh = false;
    float* o = out + size_t(first) * kOutputChannels;
    for (unsigned i = 0; i < count;)
    {
        // Zero sends one frame through the edge branch below. A one-frame sound has last = 0 and
        // takes that branch for every frame.
        const int64_t run = std::min<int64_t>(SafeRun(position, step, last), int64_t(count - i));
        if (run > 0)
        {
            // Inside the sound: no wrap and no end to look for, the same arithmetic per frame as below.
            const unsigned end = i + unsigned(run);
            if (channels == 1 && stepLeft == 0.0f && stepRight == 0.0f)
            {
                // Steady gains: start + 0 x k is start itself, so this is the ramp's arithmetic too.
                for (; i < end; ++i)
                {
                    // Reading a[1] stays inside the sound because SafeRun keeps the position below
                    // last.
                    const float* a = samples + size_t(position >> 32);
                    const float fraction = float(uint32_t(position)) * kFractionScale;
                    const float v = a[0] + (a[1] - a[0]) * fraction;
                    o[2 * i] += v * startLeft;
                    o[2 * i + 1] += v * startRight;
                    position += step;
                }
            }
            else if (channels == 1)
            {
                for (; i < end; ++i)
                {
                    const float* a = samples + size_t(position >> 32);
                    const float fraction = float(uint32_t(position)) * kFractionScale;
                    const float v = a[0] + (a[1] - a[0]) * fraction;
                    o[2 * i] += v * (startLeft + stepLeft * float(i + 1));
                    o[2 * i + 1] += v * (startRight + stepRight * float(i + 1));
                    position += step;
                }
            }
            else
            {
                for (; i < end; ++i)
                {
                    const float* a = samples + size_t(position >> 32) * size_t(channels);
                    float left, right;
                    Interpolate(a, a + channels, channels, float(uint32_t(position)) * kFractionScale, left, right);
                    o[2 * i] += left * (startLeft + stepLeft * float(i + 1));
                    o[2 * i + 1] += right * (startRight + stepRight * float(i + 1));
                    position += step;
                }
            }
        }
        else
        {
            // The last frame (its neighbour is the first when looping, itself otherwise).
            const uint32_t index = uint32_t(position >> 32);
            const uint32_t next = index + 1 < frames ? index + 1 : (params.loop ? 0 : index);
            float left, right;
            Interpolate(samples + size_t(index) * size_t(channels), samples + size_t(next) * size_t(channels), channels,
                        float(uint32_t(position)) * kFractionScale, left, right);
            o[2 * i] += left * (startLeft + stepLeft * float(i + 1));
            o[2 * i + 1] += right * (startRight + stepRight * float(i + 1));
            position += step;
            ++i;
        }
        if (position >= length || position < 0)
        {
            if (!params.loop)
            {
                voice.ended = true;
                break;
            }
            // The modulo handles steps longer than the sound: in a length of 4, 9.25 becomes 1.25.
            // The remainder keeps its sign in C++, so -0.5 stays negative and needs the length
            // added to give 3.5.
            position %= length;
            if (position < 0)
                position += length;
        }
    }
    // Taking the exact target, not the last computed value, keeps rounding errors from building up
    // and gives a zero step next time if the gains do not change.
    voice.gainLeft = params.gainLeft;
    voice.gainRight = params.gainRight;
    voice.position = position;
}

WavWriter::~WavWriter()
{
    Close();
}

namespace
{
// Writes the low byte first on any host, as WAV requires: 0x01020304 is stored as 04 03 02 01.
void Put32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The 58-byte header of a float32 stereo 48 kHz WAV file of frameCount frames (with a fact chunk).
void WavHeader(unsigned char* h, uint64_t frameCount)
{
    uint64_t bytes64 = frameCount * 8;
    // A frame is 8 bytes. The clamp leaves room for the 50 header bytes that the RIFF size adds,
    // so that sum cannot wrap: 48000 frames give 384000 data bytes and a RIFF size of 384050.
    uint32_t bytes = bytes64 > 0xffffffffull - 50 ? 0xffffffffu - 50 : uint32_t(bytes64);
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 50 + bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // The format chunk has 18 bytes: the 16 basic ones and a two-byte extension size, left at zero
    // in bytes 36 and 37.
    Put32(h + 16, 18);
    h[20] = 3; // float
    h[21] = 0;
    h[22] = kOutputChannels;
    h[23] = 0;
    Put32(h + 24, kOutputRate);
    Put32(h + 28, kOutputRate * 8);
    h[32] = 8;
    h[33] = 0;
    h[34] = 32;
    h[35] = 0;
    h[36] = 0;
    h[37] = 0;
    std::memcpy(h + 38, "fact", 4);
    Put32(h + 42, 4);
    Put32(h + 46, uint32_t(frameCount));
    std::memcpy(h + 50, "data", 4);
    Put32(h + 54, bytes);
}
constexpr size_t kWavHeaderBytes = 58;
} // namespace

// Finishes any file still open, then writes a header for zero frames to reserve its space. If that
// write falls short it returns false with the file still open, and Close or the destructor closes
// it.
bool WavWriter::Open(const char* path)
{
    Close();
    m_File = std::fopen(path, "wb");
    if (m_File == nullptr)
        return false;
    unsigned char header[kWavHeaderBytes];
    WavHeader(header, 0);
    m_Frames = 0;
    return std::fwrite(header, 1, sizeof(header), m_File) == sizeof(header);
}

void WavWriter::Append(const float* frames, size_t frameCount)
{
    if (m_File == nullptr)
        return;
    // Little-endian hosts only write floats as they are.
    std::fwrite(frames, sizeof(float) * kOutputChannels, frameCount, m_File);
    m_Frames += frameCount;
}

// Rewrites the header in place, now that the frame count is known; its size is fixed, so the
// samples after it are not touched. Clearing m_File makes a second call, or the destructor, do
// nothing.
void WavWriter::Close()
{
    if (m_File == nullptr)
        return;
    unsigned char header[kWavHeaderBytes];
    WavHeader(header, m_Frames);
    std::fseek(m_File, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), m_File);
    std::fclose(m_File);
    m_File = nullptr;
}

bool WriteFloatWav(const char* path, const float* frames, size_t frameCount)
{
    WavWriter writer;
    if (!writer.Open(path))
        return false;
    writer.Append(frames, frameCount);
    writer.Close();
    return true;
}
} // namespace AudioKit
