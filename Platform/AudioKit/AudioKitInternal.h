#pragma once

// The kit's private side: memory, the records the main thread keeps (the mirror), the snapshot the
// mixer reads, the mixer and the outputs. Tests include it to drive the OpenAL sink on a loopback device.

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

namespace AudioKit
{
// Memory --------------------------------------------------------------------------------------------------
void* KitAlloc(size_t size, unsigned type);
void* KitRealloc(void* memory, size_t size, unsigned type);
void KitFree(void* memory, unsigned type);

template <class T, unsigned Type>
struct KitAllocator
{
    using value_type = T;
    template <class U>
    struct rebind
    {
        using other = KitAllocator<U, Type>;
    };
    KitAllocator() = default;
    template <class U>
    KitAllocator(const KitAllocator<U, Type>&)
    {
    }
    T* allocate(size_t count)
    {
        void* memory = KitAlloc(count * sizeof(T), Type);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { KitFree(memory, Type); }
    template <class U>
    bool operator==(const KitAllocator<U, Type>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const KitAllocator<U, Type>&) const
    {
        return false;
    }
};
template <class T, unsigned Type = kMemoryNormal>
using KitVector = std::vector<T, KitAllocator<T, Type>>;
using KitString = std::basic_string<char, std::char_traits<char>, KitAllocator<char, kMemoryNormal>>;

template <class T, class... Args>
T* KitNew(unsigned type, Args&&... args)
{
    void* memory = KitAlloc(sizeof(T), type);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}
template <class T>
void KitDelete(T* object, unsigned type)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object, type);
}

// Systems alive (Memory_Initialize is refused while any is).
extern std::atomic<int> g_LiveSystems;

// Results and the call record ---------------------------------------------------------------------------------
bool HooksActive();
// The code the next call of name answers by injection, or 0.
int TakeInjectedFault(const char* name);
bool RecordingOn();
void RecordLine(const std::string& line);
int HookDriverSpeakerMode();
int HookDriverCount();
bool HookAcceptAnySpeakerMode();
std::string HookDeviceName(); // empty: KAVRA_AUDIO_DEVICE or the default device
bool TakeDeviceChangeTrigger(const System* system);

struct SoundObject;
struct GroupObject;

// One operation's record: its arguments when recording, the injected fault when one is armed.
class CallScope
{
public:
    explicit CallScope(const char* name);
    template <class... A>
    void Args(const A&... values)
    {
        if (m_Recording)
            (Arg(values), ...);
    }
    // An injected code to answer at once, or 0.
    int Injected() const { return m_Injected; }
    Result Done(int code);

private:
    void Arg(float value);
    void Arg(double value);
    void Arg(int value);
    void Arg(unsigned value);
    void Arg(bool value);
    void Arg(const char* value);
    void Arg(const Vector* value);
    void Arg(const void* value);
    void Arg(const Sound* value);
    void Arg(const ChannelGroup* value);
    void Arg(const Channel& value);
    void Next();
    const char* m_Name;
    bool m_Recording = false;
    int m_Injected = 0;
    std::string m_Arguments;
};

#define AUDIOKIT_CALL(name, ...)                                                                                   \
    ::AudioKit::CallScope call_(name);                                                                             \
    call_.Args(__VA_ARGS__);                                                                                       \
    if (call_.Injected() != 0)                                                                                     \
    return call_.Done(call_.Injected())

// Sounds ------------------------------------------------------------------------------------------------------
// Decoded frames: interleaved float32, never changed after creation; the mixer reads them.
struct SoundData
{
    float* samples = nullptr;
    uint32_t frames = 0;
    uint16_t channels = 0;
    unsigned memoryType = kMemorySample;
};

// What a decoder makes of the bytes.
struct DecodedSound
{
    explicit DecodedSound(unsigned type) : memoryType(type) {}
    ~DecodedSound() { KitFree(samples, memoryType); }
    DecodedSound(const DecodedSound&) = delete;
    DecodedSound& operator=(const DecodedSound&) = delete;
    // Allocates frames x channels floats (kErrMemory when the callback gives nothing).
    Result Allocate(size_t frameCount, int channelCount);

    int type = kSoundTypeUnknown;
    int format = kFormatNone;
    int channels = 0;
    int bits = 0;
    float frequency = 0.0f;
    unsigned memoryType;
    float* samples = nullptr; // interleaved; owned until handed to a SoundData
    size_t frames = 0;
};

// Decodes WAV (RIFF/RIFX), AIFF/AIFC, Ogg Vorbis, MPEG audio or raw PCM from bytes. The suggested type
// is tried first; then the content decides, in the order WAV, AIFF, Ogg, MPEG. mode: kModeMPEGSearch.
Result DecodeSound(const unsigned char* data, size_t length, int suggestedType, const CreateSoundExInfo* exinfo,
                   bool raw, unsigned mode, DecodedSound& out);
// Ogg Vorbis or MPEG audio decoded whole.
Result DecodeCompressed(int type, const unsigned char* data, size_t length, unsigned mode, DecodedSound& out);
bool LooksLikeOgg(const unsigned char* data, size_t length);
// Where three chained MPEG frame headers begin (after an ID3v2 tag; search: anywhere in the first 64 KiB
// after it), SIZE_MAX when they are not there.
size_t FindMPEGStart(const unsigned char* data, size_t length, bool search);

// Streams ----------------------------------------------------------------------------------------------------
// The frames of one play of a stream sound, addressed by absolute frame (see Streams.cpp).
struct StreamRing
{
    float* frames = nullptr; // capacity x channels
    float* window = nullptr; // the mixer's linear copy of a block's frames
    unsigned capacity = 0;   // a power of two
    uint16_t channels = 0;
    uint64_t origin = 0;
    bool loop = false;
    std::atomic<uint64_t> written{0};          // the stream thread's
    std::atomic<uint64_t> consumed{0};         // the mixer's: frames before it may be overwritten
    std::atomic<uint64_t> total{UINT64_MAX};   // where a stream that does not loop ends
    std::atomic<uint32_t> underruns{0};        // blocks the mixer played silent for want of frames
};
// Where a PCM file's frames lie and how they are laid out.
struct PCMLayout
{
    int type = kSoundTypeUnknown;
    int format = kFormatNone;
    int channels = 0;
    float rate = 0.0f;
    bool bigEndian = false;
    bool unsigned8 = false;
    size_t offset = 0;        // of the first frame
    uint64_t frames = 0;      // UINT64_MAX: raw data of unknown length
};
// A WAV or AIFF file's layout from the first available of its declared bytes (kErrNotReady: more are needed).
Result ParsePCMLayout(int type, const unsigned char* data, size_t available, uint64_t declared, PCMLayout& layout);
// Raw PCM as the creation record describes it (declared UINT64_MAX: of unknown length).
Result ParseRawLayout(const CreateSoundExInfo* exinfo, uint64_t declared, PCMLayout& layout);

// The bytes of a stream's source read so far that its decoder has not passed yet, addressed by their
// offset in the source. A source in memory is all there from the start and never drops any.
struct ByteWindow
{
    KitVector<unsigned char, kMemoryStreamFile> bytes;
    uint64_t base = 0;             // the source offset of bytes[0]
    uint64_t declared = UINT64_MAX; // the source's length, when known
    bool ended = false;            // every byte of the source is in (or was)
    uint64_t End() const { return base + bytes.size(); }
};

// A stream's decoder: Ogg Vorbis and MPEG (through the libraries) and PCM files over a byte window, or a
// user PCM callback. Made when the window holds enough to tell what it is.
constexpr unsigned kStreamDecodeFrames = 4096;
struct StreamDecoder;
// An Ogg or MPEG decoder over bytes in memory (which outlive it), open at the beginning; null with the
// result code when the bytes do not open.
StreamDecoder* CreateStreamDecoder(int type, const unsigned char* bytes, size_t length, unsigned mode, Result* result);
// A decoder over the window from its source offset 0: the suggested type first, then by content in the
// order WAV, AIFF, Ogg, MPEG (raw: the record's layout). kErrNotReady: too few bytes yet to tell.
StreamDecoder* CreateWindowDecoder(int suggestedType, bool raw, const CreateSoundExInfo& exinfo, unsigned mode,
                                   ByteWindow* window, Result* result);
// A decoder of a user PCM callback (called with the sound, as bytes of the record's format).
StreamDecoder* CreateUserPCMDecoder(Sound* sound, const CreateSoundExInfo& exinfo, Result* result);
void DestroyStreamDecoder(StreamDecoder* decoder);
// From the beginning again (decoders over memory).
Result StreamDecoderOpen(StreamDecoder* decoder);
enum class StreamRead
{
    kFrames,
    kNotReady, // the source has no data yet: ask again later
    kEnd,
};
// Up to count frames, interleaved, in the decoder's own buffer (*got of them).
StreamRead StreamDecoderRead(StreamDecoder* decoder, const float** frames, size_t count, size_t* got);
// The facts of what the decoder opened.
int StreamDecoderType(const StreamDecoder* decoder);
int StreamDecoderChannels(const StreamDecoder* decoder);
// The source offset before which the decoder needs no byte any more.
uint64_t StreamDecoderInputPosition(const StreamDecoder* decoder);
// Bytes the decoder wants in the window past its position before it is called (unless the source ended).
size_t StreamDecoderMargin(const StreamDecoder* decoder);

StreamRing* CreateStreamRing(int channels, unsigned capacity, uint64_t origin, bool loop);
void DestroyStreamRing(StreamRing* ring);

// Where a stream's bytes come from.
enum class StreamSourceKind
{
    kMemory,   // the window holds them all
    kUserFile, // the user file callbacks, on the stream thread
    kUserPCM,  // the user PCM callbacks, on the stream thread
};

// A stream sound's source, decoder and current ring (the stream thread's, under the stream lock).
struct StreamJob
{
    StreamSourceKind kind = StreamSourceKind::kMemory;
    ByteWindow window;
    CreateSoundExInfo exinfo;  // the creation record (its callbacks, layout and user data)
    const char* name = nullptr; // what the user open callback is given (the caller's, kept alive by it)
    bool unicode = false;
    bool raw = false;
    int suggestedType = kSoundTypeUnknown;
    unsigned mode = 0;
    Sound* sound = nullptr;
    // User files: the handle while open.
    bool opened = false;
    void* handle = nullptr;
    void* handleData = nullptr;
    std::atomic<bool> seekable{true}; // false once a seek was answered 20 (or there is no seek callback)
    unsigned readBudget = 64000;      // source bytes read per turn
    unsigned ringFrames = 16384;
    StreamDecoder* decoder = nullptr;
    StreamRing* ring = nullptr;
    uint64_t skip = 0;
    uint64_t decodedSinceOpen = 0;
    bool restart = false;  // the stream thread goes back to the beginning at its next turn
    bool finished = false;
    std::atomic<uint32_t> notReady{0}; // turns a user callback answered 54 (tests)
};
// Set on the stream thread while a user callback runs.
extern thread_local bool t_InStreamCallback;
// Bytes per sample of a kFormat*, 0 for none.
int BytesOfFormat(int format);
// Converts one frame run of PCM bytes to float32 (format kFormat*; bigEndian for RIFX and AIFF).
Result ConvertPCM(const unsigned char* data, size_t frames, int channels, int format, bool bigEndian,
                  bool unsigned8, float* out);

// Longest sound in frames (the mixer's 32.32 positions stay inside 64 bits).
constexpr uint32_t kMaxSoundFrames = 1u << 30;

struct SoundObject final : Sound
{
    SystemState* system = nullptr;
    uint32_t id = 0;
    unsigned mode = 0;
    int type = kSoundTypeUnknown;
    int format = kFormatNone;
    int channels = 0;
    int bits = 0;
    float frequency = 48000.0f;
    unsigned rawLength = 0;
    void* userData = nullptr;
    SoundData* data = nullptr; // a stream's has no samples, only its length
    StreamJob* stream = nullptr;
};

// DSP units ------------------------------------------------------------------------------------------------------
// The mixer's own state of a unit (filters, delay lines); made with the unit, freed after it.
struct DSPUnitState;
DSPUnitState* CreateDSPUnitState(int type);
void DestroyDSPUnitState(DSPUnitState* state);
// Runs one unit on a stereo block in place (built-in types).
void RunBuiltInDSP(DSPUnitState* state, const float* params, uint32_t resetSerial, float* block, unsigned frames);
// The number of parameters of a type a caller may set and the range of one (the slots past the count
// are the unit's own: the shared reverb's record fields without an SFX-reverb parameter).
int DSPParameterCount(int type);
constexpr int kDSPParameterSlots = 18;
constexpr int kReverbDecayLFRatio = 14;          // [0.1..2] the decay time below the LF reference, x decay time
constexpr int kReverbModulationTime = 15;        // s [0.04..4] the period of the tail's delay sweep
constexpr int kReverbModulationDepth = 16;       // [0..1] the sweep's depth (1: 24 frames either way)
constexpr int kReverbEnvironmentDiffusion = 17;  // [0..1] scales the diffusers with the diffusion %
// Every slot of a type that holds a value (its parameters and its own slots).
int DSPParameterSlotCount(int type);
void DSPParameterRange(int type, int index, float* low, float* high, float* initial);

struct GroupObject;
struct DSPObject final : DSP
{
    SystemState* system = nullptr;
    int type = kDSPTypeCustom;
    float params[kDSPParameterSlots] = {};
    bool bypass = false;
    bool active = true;
    uint32_t resetSerial = 0;
    std::atomic<void*> userData{nullptr};
    DSPReadCallback read = nullptr;
    GroupObject* group = nullptr; // the chain it is in
    int playSlot = -1;            // the channel slot that plays it
    DSPUnitState* state = nullptr;
};

// What the mixer runs of a unit for a block.
struct DSPRun
{
    DSPObject* handle = nullptr; // custom units: handed to the callback
    DSPUnitState* state = nullptr;
    DSPReadCallback read = nullptr;
    float params[kDSPParameterSlots] = {};
    uint32_t resetSerial = 0;
    bool bypass = false;
};

// A group with units (or the reverb): its channels and child groups mix into its buffer, its chain runs
// on it, and it adds into its parent's buffer (or the output).
struct BusParams
{
    int32_t parent = -1;
    uint32_t firstRun = 0, runCount = 0;
};

// Groups --------------------------------------------------------------------------------------------------------
struct GroupObject final : ChannelGroup
{
    SystemState* system = nullptr;
    uint32_t id = 0;
    KitString name;
    GroupObject* parent = nullptr;
    KitVector<GroupObject*> children;
    float volume = 1.0f;
    bool master = false;
    KitVector<DSPObject*> dsps;
    // Filled at each commit: the place in the tree's pre-order, the volume product up to the master and
    // the bus its channels mix into (-1: the output).
    uint32_t order = 0;
    float chainVolume = 1.0f;
    int32_t bus = -1;
};

constexpr int kNewChannelPriority = 128;

// The mirror of one channel slot (main thread).
struct ChannelMirror
{
    uint32_t generation = 1;
    bool inUse = false;
    SoundObject* sound = nullptr;
    DSPObject* dsp = nullptr; // a channel of System::playDSP (no sound)
    StreamRing* ring = nullptr; // a channel of a stream sound
    GroupObject* group = nullptr;
    float volume = 1.0f;
    float frequency = 48000.0f;
    float pan = 0.0f;
    bool mute = false;
    unsigned mode = kModeLoopOff | kMode2D;
    int priority = 128;
    bool paused = false;
    bool hasDelay = false;
    uint64_t delayStart = 0;
    void* userData = nullptr;
    Vector position, velocity;
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float dopplerLevel = 1.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    Vector coneOrientation;
    float panLevel = 1.0f;
    float spread = 0.0f;
    ReverbChannelProperties reverb;
    uint32_t seekSerial = 0;
    int64_t seekPosition = 0;
    uint64_t playSerial = 0;
};

// Snapshot -------------------------------------------------------------------------------------------------------
// What the mixer needs of one channel for a block: all gains, pans, 3D and Doppler already applied.
struct VoiceParams
{
    uint32_t generation = 0; // 0: no voice in this slot
    uint32_t seekSerial = 0;
    const SoundData* data = nullptr;
    StreamRing* ring = nullptr; // a stream's frames (data then holds only the length)
    int64_t step = 0; // source frames per output frame, 32.32
    int64_t seekPosition = 0;
    uint64_t startClock = 0;
    float gainLeft = 0.0f, gainRight = 0.0f;
    float sendLeft = 0.0f, sendRight = 0.0f; // into the reverb bus
    int32_t bus = -1;                        // -1: the output
    int32_t run = -1;                        // a channel of playDSP: its unit's run (-1: inactive)
    bool unit = false;                       // a channel of playDSP
    bool send = false;
    bool loop = false;
    bool paused = false;
    bool hasStart = false;
};

struct Snapshot
{
    uint64_t serial = 0;
    VoiceParams* voices = nullptr; // maxChannels
    uint16_t* order = nullptr;     // the slots to mix, in group tree order
    uint32_t orderCount = 0;
    KitVector<DSPRun> runs;
    KitVector<BusParams> buses; // parents before children
    int32_t reverbBus = -1;
    KitVector<float, kMemoryDSPBuffer> busBuffers; // a stereo block per bus: the mixer's while it holds it
};
// Set on the mixer thread while a custom unit's callback runs.
extern thread_local const DSPObject* t_RunningCallback;

// The mixer's own record of a voice.
struct VoiceState
{
    uint32_t generation = 0;
    uint32_t seekSerial = 0;
    int64_t position = 0;
    float gainLeft = 0.0f, gainRight = 0.0f;
    float sendLeft = 0.0f, sendRight = 0.0f;
    bool started = false;
    bool sendStarted = false;
    bool ended = false;
    bool fresh = true;
};

class WavWriter
{
public:
    ~WavWriter();
    bool Open(const char* path);
    void Append(const float* frames, size_t frameCount);
    void Close();

private:
    FILE* m_File = nullptr;
    uint64_t m_Frames = 0;
};
// A whole float32 stereo 48 kHz RIFF WAV file.
bool WriteFloatWav(const char* path, const float* frames, size_t frameCount);

// The mixer: snapshots in, stereo blocks out. MixBlock runs on one thread at a time (the output's).
class Mixer
{
public:
    bool Init(int maxChannels, unsigned blockLength);
    void Shutdown();
    ~Mixer() { Shutdown(); }

    // Main thread: the snapshot to fill, then Publish hands it over.
    Snapshot& Back() { return m_Buffers[m_Back]; }
    void Publish();
    // The newest snapshot the mixer has taken.
    uint64_t AcquiredSerial() const { return m_Acquired.load(std::memory_order_acquire); }

    // Output thread: mixes one block of blockLength frames into out (interleaved stereo).
    void MixBlock(float* out);

    uint64_t Clock() const { return m_Clock.load(std::memory_order_acquire); }
    unsigned BlockLength() const { return m_BlockLength; }
    // The generation of the slot's voice that ended, 0 when none.
    uint32_t EndedGeneration(uint32_t slot) const { return m_Ended[slot].load(std::memory_order_acquire); }
    // (generation << 32 | frame) of the slot's voice after the last block.
    uint64_t PositionOf(uint32_t slot) const { return m_Positions[slot].load(std::memory_order_acquire); }
    void SetTee(WavWriter* tee) { m_Tee = tee; }
    // Called at the start of every block on the mixing thread (outputs without a thread of their own
    // decode their streams there).
    void SetBeforeBlock(void (*beforeBlock)(void*), void* argument)
    {
        m_BeforeBlock = beforeBlock;
        m_BeforeArgument = argument;
    }
    void SetKeep(KitVector<float>* keep) { m_Keep = keep; }

    // The custom unit whose callback runs now, or null (another thread may ask).
    const DSPObject* InCallback() const { return m_InCallback.load(std::memory_order_acquire); }

private:
    void MixVoice(const VoiceParams& params, VoiceState& voice, unsigned first, float* out);
    void MixStreamVoice(const VoiceParams& params, VoiceState& voice, unsigned first, float* out, float* sendOut);
    // The voice's reverb send into sendOut (null: no send), leaving its position as it was.
    void MixSend(const VoiceParams& params, VoiceState& voice, unsigned first, float* sendOut);
    void MixDSPVoice(const Snapshot& snapshot, const VoiceParams& params, VoiceState& voice, unsigned first, float* out);
    void RunChain(const Snapshot& snapshot, uint32_t firstRun, uint32_t runCount, float* block);

    int m_MaxChannels = 0;
    unsigned m_BlockLength = 0;
    Snapshot m_Buffers[3];
    uint32_t m_Back = 0;
    std::atomic<uint32_t> m_Middle{1};
    uint32_t m_Front = 2;
    std::atomic<uint64_t> m_Acquired{0};
    std::atomic<uint64_t> m_Clock{0};
    VoiceState* m_Voices = nullptr;
    std::atomic<uint32_t>* m_Ended = nullptr;
    std::atomic<uint64_t>* m_Positions = nullptr;
    WavWriter* m_Tee = nullptr;
    KitVector<float>* m_Keep = nullptr;
    float* m_Work = nullptr; // two stereo blocks: a unit's input and output
    void (*m_BeforeBlock)(void*) = nullptr;
    void* m_BeforeArgument = nullptr;
    std::atomic<const DSPObject*> m_InCallback{nullptr};
};

// Outputs ---------------------------------------------------------------------------------------------------------
class Output
{
public:
    virtual ~Output() = default;
    // True when a thread of the output calls MixBlock.
    virtual bool Threaded() const = 0;
    // Stops the thread, if any; MixBlock is no longer called afterwards.
    virtual void Stop() = 0;
    // A device change noticed since the last call (OpenAL's disconnect).
    virtual bool TakeDeviceChange() { return false; }
};

Output* CreateNullOutput(Mixer& mixer);
// A playback device (name empty: the default); null when it does not open.
Output* CreateOpenALSink(Mixer& mixer, const char* deviceName, int bufferCount);
// The sink on OpenAL Soft's loopback device (48 kHz float stereo, limiter and HRTF off): no thread;
// RenderOpenALLoopback renders frames through it.
Output* CreateOpenALLoopbackSink(Mixer& mixer, int bufferCount);
Result RenderOpenALLoopback(Output* sink, float* out, unsigned frames);
void DeleteOutput(Output* output);

// The playback devices OpenAL lists, the default first.
KitVector<KitString> ListOpenALDevices();
// Whether the device (empty: the default) opens.
bool ProbeOpenALDevice(const char* deviceName);

// Ours, beside kOutputCapture: the OpenAL sink on a loopback device, for tests (System::update does not
// render; RenderLoopback does).
constexpr int kOutputOpenALLoopback = 65;
Result RenderLoopback(System* system, float* out, unsigned frames);

// 3D reverbs ------------------------------------------------------------------------------------------------------
struct ReverbObject final : Reverb
{
    SystemState* system = nullptr;
    bool active = true;
    Vector position;
    float minDistance = 0.0f, maxDistance = 0.0f;
    ReverbProperties properties;
};
// The SFX reverb parameters (kDSPTypeSFXReverb's indices) of a record.
void ReverbRecordToParameters(const ReverbProperties& record, float* params);

// System ----------------------------------------------------------------------------------------------------------
struct SystemState final : System
{
    SystemState();
    ~SystemState();

    // Set-up
    int output = kOutputAutoDetect;
    int driver = 0;
    int speakerMode = kSpeakerModeStereo;
    unsigned blockLength = kDefaultDSPBufferLength;
    int blockCount = kDefaultDSPBufferCount;
    unsigned streamBufferSize = 16384;
    unsigned streamBufferUnit = kTimeUnitRawBytes;
    SystemCallback callback = nullptr;
    RolloffCallback rolloff = nullptr;
    bool initialized = false;
    int activeOutput = kOutputNoSound; // what init chose
    bool virtualTime = false;
    double (*clockSeconds)() = nullptr;
    uint64_t virtualBlocks = 0;
    KitString deviceName;

    // 3D
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    Vector listenerPosition, listenerVelocity, listenerForward{0.0f, 0.0f, 1.0f}, listenerUp{0.0f, 1.0f, 0.0f};

    // Objects
    int maxChannels = 0;
    ChannelMirror* channels = nullptr;
    uint64_t playSerial = 0;
    KitVector<SoundObject*> sounds;
    KitVector<GroupObject*> groups;
    GroupObject* masterGroup = nullptr;
    uint32_t nextObjectId = 1;
    // Freed once the mixer has taken the snapshot of serial >= the paired value.
    KitVector<std::pair<SoundData*, uint64_t>> retiredData;
    uint64_t commitSerial = 0;

    Mixer mixer;
    Output* out = nullptr;
    WavWriter* tee = nullptr;
    KitVector<float> captured;
    float* scratch = nullptr;
    KitVector<uint32_t> orderKeys;
    KitVector<GroupObject*> preorder; // the groups, breadth first from the master
    KitVector<DSPObject*> dsps;
    KitVector<ReverbObject*> reverbs;
    DSPObject* reverbUnit = nullptr; // the shared SFX reverb of the 3D reverbs
    // Units freed once the mixer has taken the snapshot of serial >= the paired value.
    KitVector<std::pair<DSPObject*, uint64_t>> retiredUnits;
    bool reverbOn = false; // some zone reaches the listener
    // Streams: the stream thread decodes the jobs under the lock.
    std::mutex streamMutex;
    std::condition_variable streamWake;
    std::thread streamThread;
    bool streamStop = false;
    KitVector<StreamJob*> streamJobs;
    KitVector<std::pair<StreamRing*, uint64_t>> retiredRings;

    // Helpers
    ChannelMirror* Lookup(const Channel& channel);
    void FreeSlot(uint32_t slot);
    void StopChannelsOf(SoundObject* sound);
    bool IsGroup(const ChannelGroup* group) const;
    bool IsSound(const Sound* sound) const;
    void Commit();
    void RetireEnded();
    void FreeRetiredData(bool all);
    void MixCaptureBlocks(uint64_t count);
    void ReleaseSound(SoundObject* sound);
    void ReleaseGroup(GroupObject* group);
    bool IsDSP(const DSP* dsp) const;
    bool IsReverb(const Reverb* reverb) const;
    void DetachDSP(DSPObject* dsp);
    void ReleaseDSP(DSPObject* dsp);
    void ReleaseReverb(ReverbObject* reverb);
    // The shared reverb unit's parameters from the active zones around the listener.
    void BlendReverbs();
    DSPObject* NewDSP(int type);
    // A stream job for the sound: bytes in memory (copied), the user file callbacks of exinfo (name
    // handed to their open) or its user PCM callbacks.
    Result MakeStream(SoundObject* sound, StreamSourceKind kind, const unsigned char* bytes, size_t length,
                      const char* name, unsigned mode, const CreateSoundExInfo* exinfo);
    // A new ring for a play of the stream from frame origin (the earlier one retired); null without memory.
    StreamRing* RestartStream(SoundObject* sound, uint64_t origin);
    void EndStream(SoundObject* sound);
    void StartStreamThread();
    // Outputs without a thread: the streams are decoded before each block on the mixing thread, so
    // the mix does not depend on how far a thread got.
    bool streamsBeforeBlock = true;
    static void RefillStreams(void* system);
    void StopStreamThread();
    // A channel slot for a new play (FreeSlot done), -1 when every channel is busy with a more important one.
    int TakeSlot(int channelIndex);
    void StopOutput();
    Result StartOutput();
    Result OpenOutput();
    void FreeAll();
    Channel HandleOf(uint32_t slot) { return Channel(this, slot, channels[slot].generation); }
};

inline SystemState* StateOf(System* system)
{
    return static_cast<SystemState*>(system);
}

// Non-finite reads as 0.
inline float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
inline Vector Finite(const Vector& v)
{
    return Vector{Finite(v.x), Finite(v.y), Finite(v.z)};
}
} // namespace AudioKit
