#pragma once

// Our audio kit: one mixer of our own (float32 stereo at 48 kHz, in blocks of the DSP buffer length)
// behind the operations the engine's audio classes call, with OpenAL Soft only as the output device.
// Only this library includes OpenAL. Every operation answers a result code, 0 = ok (ErrorString gives
// its text); a refused call changes nothing.
//
// Threads: every operation is called on one thread (the engine's main thread). Calls change a mirror of
// the channel and group state; System::update hands the mixer one snapshot of it (a lock-free exchange:
// the mixer never waits for the main thread) and retires the channels that ended. A real-time output
// mixes on a thread of its own; the capture output mixes on the caller's thread. Mixing a block depends
// only on the snapshots it was given, so every output gets the same samples.
// Stream sounds (kModeCreateStream) of Ogg Vorbis and MPEG audio keep their bytes and decode as they
// play, into a ring per play: on one stream thread per system under a real-time output, before each
// block on the mixing thread under the capture and loopback outputs. The mixer never waits for a ring:
// a block whose frames are not decoded yet is silent and the stream catches up. Other stream sounds
// (WAV, AIFF, raw, user PCM) are decoded at creation like samples. A stream sound has one channel: a new
// play stops the earlier one and starts from the beginning.
// DSP units run on the mixer thread: a group with units mixes its channels and child groups into a bus
// of its own, runs its chain on it and adds it into its parent's; custom units' callbacks run there one
// at a time.
//
// Laws of the mix (ours):
// - gain = volume x (mute ? 0 : 1) x the group volumes up to the master x 3D gain x cone gain;
// - pan p in -1..1: left = gain x min(1, 1 - p), right = gain x min(1, 1 + p) (full on both at 0); a
//   stereo sound is balanced by the same factors; channels 3 to 8 of a sound go to both sides at 0.5;
// - 3D gain: the rolloff callback's answer for sounds with kMode3DCustomRolloff, otherwise
//   min / (min + rolloff scale x (clamp(distance, min, max) - min));
// - 3D pan: the source's direction in listener space (right = up x forward) gives p3 = the direction's
//   right component, narrowed by the spread (p3 x (1 - spread / 360)); pan = 2D pan x (1 - pan level) +
//   p3 x pan level;
// - cone: the angle between the cone orientation and the way to the listener: inside half of the inside
//   angle 1, beyond half of the outside angle the outside volume, linear between; a zero orientation has
//   no cone;
// - Doppler: frequency x (c + k vl) / (c - k vs), vl and vs the listener's and the source's speeds towards
//   each other along the line between them, k = the channel's Doppler level x the system's Doppler scale,
//   c = 343 m/s x the distance factor; the factor is clamped to 0.25..4;
// - resampling: linear interpolation on a 32.32 fixed-point frame position; gains and pans ramp linearly
//   across a block, the first block of a channel starts at its target.

#include <cstddef>
#include <cstdint>

namespace AudioKit
{
class System;
class Sound;
class ChannelGroup;
class DSP;
class Reverb;
struct SystemState;

// Results ---------------------------------------------------------------------------------------------
enum Result : int
{
    kOk = 0,
    kErrFileBad = 19,          // the data is corrupt or its headers lie
    kErrFileCouldNotSeek = 20, // a file offset past the end
    kErrFileEOF = 22,          // a read ran past the end of the data
    kErrFileNotFound = 23,
    kErrFormat = 25,              // unsupported file or audio format
    kErrInvalidChannel = 36,      // a channel handle that is invalid, stopped or ended
    kErrInvalidParam = 37,        // an argument out of its range
    kErrInvalidHandle = 38,       // a sound or group of another system, or released
    kErrMemory = 40,              // an allocation callback answered nothing
    kErrNoFreeChannel = 44,       // every channel busy with a more important sound
    kErrNotInitialized = 46,      // System::init has not run (or close has)
    kErrInitialized = 47,         // an operation allowed only before System::init
    kErrInvalidSpeakerMode = 48,  // a speaker mode other than mono and stereo
    kErrOutputInit = 49,          // the output device could not be opened
    kErrNotReady = 54,            // a user callback has no data yet
};
constexpr int kLastKnownResult = 95;
// "Unknown error." beyond kLastKnownResult and below 0. (The name is parenthesised so that a function-like
// macro of the same name in an includer's headers leaves the declaration alone.)
const char*(ErrorString)(int result);

// Numbers -------------------------------------------------------------------------------------------
enum Mode : unsigned
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeAccurateTime = 0x4000,
    kModeMPEGSearch = 0x8000,
    kModeUnicode = 0x1000000,
    kModeIgnoreTags = 0x2000000,
    kMode3DCustomRolloff = 0x4000000,
    kModeOpenMemoryPoint = 0x10000000,
};

enum SoundType : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeAIFF = 2,
    kSoundTypeIT = 10,
    kSoundTypeMOD = 12,
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeS3M = 17,
    kSoundTypeWAV = 20,
    kSoundTypeXM = 21,
    kSoundTypeXMA = 22,
    kSoundTypeAudioQueue = 24,
};

enum SoundFormat : int
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};

enum TimeUnit : unsigned
{
    kTimeUnitMS = 1,
    kTimeUnitPCM = 2,
    kTimeUnitPCMBytes = 4, // of the decoded float32 frames
    kTimeUnitRawBytes = 8, // of the data the sound was made from
};

enum OutputType : int
{
    kOutputAutoDetect = 0, // the OpenAL device (or the null output when none opens)
    kOutputNoSound = 2,
    kOutputCapture = 64, // ours: the deterministic capture output (no thread)
};

enum SpeakerMode : int
{
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
};

enum MemoryType : unsigned
{
    kMemoryNormal = 0,
    kMemoryStreamFile = 1,
    kMemoryStreamDecode = 2,
    kMemorySample = 4,
    kMemoryDSPBuffer = 8,
    kMemoryAll = 0xffffffffu,
};

enum DelayType : int
{
    kDelayDSPClockStart = 1, // the channel's first sample lands on this DSP clock frame
};

constexpr int kChannelFree = -1;
constexpr unsigned kInitEnableProfile = 0x20; // accepted, ignored
constexpr int kSystemCallbackDeviceListChanged = 0;
constexpr unsigned kDriverCapsSoftwareMixing = 0x1;
constexpr unsigned kDriverCapsFloatOutput = 0x2;

constexpr int kOutputRate = 48000;
constexpr int kOutputChannels = 2;
constexpr int kMaxInputChannels = 8;
constexpr unsigned kDefaultDSPBufferLength = 1024;
constexpr int kDefaultDSPBufferCount = 4;
constexpr int kMaxChannels = 4095;

// Memory ------------------------------------------------------------------------------------------------
using MemoryAllocCallback = void* (*)(unsigned size, unsigned type);
using MemoryReallocCallback = void* (*)(void* memory, unsigned size, unsigned type);
using MemoryFreeCallback = void (*)(void* memory, unsigned type);

// Every allocation of the kit goes through these with its MemoryType. No pool (pool null, length 0);
// typeFlags -1 for every type. Only while no System exists (kErrInitialized otherwise); null callbacks go
// back to the C library.
Result Memory_Initialize(void* pool, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, unsigned typeFlags);

// Math and records --------------------------------------------------------------------------------------
struct Vector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The sound creation record: the fields of our own that createSound reads. size must be 216.
class Channel;
using PCMReadCallback = int (*)(Sound* sound, void* data, unsigned dataLength);
using PCMSetPositionCallback = int (*)(Sound* sound, int subsound, unsigned position, unsigned timeUnit);
using FileOpenCallback = int (*)(const char* name, int unicode, unsigned* fileSize, void** handle,
                                 void** userData);
using FileCloseCallback = int (*)(void* handle, void* userData);
using FileReadCallback = int (*)(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
using FileSeekCallback = int (*)(void* handle, unsigned position, void* userData);

struct CreateSoundExInfo
{
    int size = 216;
    unsigned length = 0;     // bytes to read (memory: the data's length; files: 0 = to the end)
    unsigned fileOffset = 0; // where the sound's bytes begin in a file
    int numChannels = 0;     // raw and user PCM
    int defaultFrequency = 0;
    int format = kFormatNone;
    unsigned decodeBufferSize = 0; // user PCM: bytes per read callback (0: 16384)
    int suggestedSoundType = kSoundTypeUnknown;
    int audioQueuePolicy = 0; // accepted, ignored
    void* userData = nullptr;
    PCMReadCallback pcmReadCallback = nullptr;
    PCMSetPositionCallback pcmSetPositionCallback = nullptr;
    FileOpenCallback fileOpen = nullptr;
    FileCloseCallback fileClose = nullptr;
    FileReadCallback fileRead = nullptr;
    FileSeekCallback fileSeek = nullptr;
    unsigned char reserved[120] = {};
};
static_assert(sizeof(CreateSoundExInfo) == 216, "the creation record is 216 bytes");

// Stored by Channel::setReverbProperties; the reverbs of part 2 read it.
struct ReverbChannelProperties
{
    int direct = 0;
    int room = 0;
    unsigned flags = 0;
    DSP* connectionPoint = nullptr;
};

using RolloffCallback = float (*)(Channel channel, float distance);
using SystemCallback = int (*)(System* system, int type, void* data1, void* data2);

// DSP units ---------------------------------------------------------------------------------------------------
// Built-in units (ours; every unit works on the stereo mix at 48 kHz):
// - kDSPTypeLowPass / kDSPTypeHighPass: an RBJ biquad; 0 cutoff Hz [10..22000], 1 resonance [1..10]
//   (Q = resonance / sqrt(2): 1 is the flat Butterworth response).
// - kDSPTypeEcho: a delay line per side, fed back by the decay ratio; 0 delay ms [10..5000], 1 decay ratio
//   [0..1], 2 maximum channels [0..16] (accepted, ignored), 3 dry mix [0..1], 4 wet mix [0..1]:
//   out = dry x in + wet x line, line input = decay x (in + line): the k-th repeat has decay^k.
// - kDSPTypeDistortion: 0 level [0..1]; out = tanh(k x in) / tanh(k), k = 1 + 49 x level (level 0 passes).
// - kDSPTypeChorus: three delay taps swept by one sine at phases 0, 120 and 240 degrees; 0 dry [0..1],
//   1-3 wet mixes of the taps [0..1], 4 delay ms [0.1..100], 5 rate Hz [0..20], 6 depth [0..1]: tap delay =
//   delay x (1 + depth x sin(phase)).
// - kDSPTypeSFXReverb: room HF and room LF shape the input (one-pole splits at the HF and LF references);
//   early reflections are six taps of a delay line from the reflections delay on; the tail (after the
//   reflections delay + the reverb delay, through two all-pass diffusers of gain 0.6 x diffusion) is eight
//   feedback delay lines mixed by a Hadamard matrix, their lengths scaled by 0.6 + 0.4 x density, each
//   line's gain giving 60 dB of decay over the decay time below the HF reference and over decay time x HF
//   ratio above it; reflections gain = room x reflections, tail gain = room x reverb / 4; 0 dry level mB [-10000..0], 1 room mB
//   [-10000..0], 2 room HF mB [-10000..0], 3 decay time s [0.1..20], 4 decay HF ratio [0.1..2], 5 reflections
//   mB [-10000..1000], 6 reflections delay s [0..0.3], 7 reverb mB [-10000..2000], 8 reverb delay s
//   [0..0.1], 9 diffusion % [0..100], 10 density % [0..100], 11 HF reference Hz [20..20000], 12 room LF mB
//   [-10000..0], 13 LF reference Hz [20..1000]. Levels in millibels: gain = 10^(mB / 2000).
// Values are clamped to each parameter's range; NaN is refused (kErrInvalidParam) and the value kept.
enum DSPType : int
{
    kDSPTypeLowPass = 3,
    kDSPTypeHighPass = 5,
    kDSPTypeEcho = 6,
    kDSPTypeDistortion = 8,
    kDSPTypeChorus = 12,
    kDSPTypeSFXReverb = 17,
    kDSPTypeCustom = 1000, // ours: what getType answers for a unit of createDSP
};
constexpr int kMaxDSPParameters = 14;

// A custom unit's processing, on the mixer thread, one unit at a time: length frames of channels
// (interleaved) from in to out. out arrives holding a copy of in, so a callback that writes nothing
// passes the signal; non-finite samples it writes become 0. The answer is ignored.
using DSPReadCallback = int (*)(DSP* dsp, float* in, float* out, unsigned length, int channels);

// The description of a custom unit: read and userData are used, the rest must stay zero.
struct DSPDescription
{
    char name[32] = {};
    unsigned version = 0;
    int channels = 0;
    DSPReadCallback read = nullptr;
    int numParameters = 0;
    void* userData = nullptr;
};

class DSP
{
public:
    // [Limit: the unit's parameter count] The value is clamped to the parameter's range.
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value) const;
    Result getNumParameters(int* count) const;
    // Bypassed: the input passes unchanged; the unit's state is kept.
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass) const;
    // Inactive: skipped altogether (a custom unit's callback is not called); activating again resets
    // the unit's state.
    Result setActive(bool active);
    Result getActive(bool* active) const;
    // Detaches the unit from its group's chain or from the channel that plays it (that channel stops).
    Result remove();
    Result getType(int* type) const;
    Result setUserData(void* userData);
    Result getUserData(void** userData) const;
    // Detaches, then frees the unit once the mixer has let go of it. Refused from inside its own callback.
    Result release();

protected:
    DSP() = default;
    ~DSP() = default;
};

// 3D reverbs ------------------------------------------------------------------------------------------------
// The reverb property record (80 bytes). Levels in millibels, times in seconds, references in Hz.
struct ReverbProperties
{
    int instance = 0;
    int environment = -1; // -1: off
    float environmentDiffusion = 1.0f;
    int room = -1000;
    int roomHF = -100;
    int roomLF = 0;
    float decayTime = 1.49f;
    float decayHFRatio = 0.83f;
    float decayLFRatio = 1.0f;
    int reflections = -2602;
    float reflectionsDelay = 0.007f;
    int reverb = 200;
    float reverbDelay = 0.011f;
    float modulationTime = 0.25f;
    float modulationDepth = 0.0f;
    float hfReference = 5000.0f;
    float lfReference = 250.0f;
    float diffusion = 100.0f;
    float density = 100.0f;
    unsigned flags = 0x3f;
};
static_assert(sizeof(ReverbProperties) == 80, "the reverb property record is 80 bytes");

// One shared SFX reverb takes the sends of all 3D channels (Channel::setReverbProperties: room mB is the
// send level, -10000 no send). Its properties are the active zones' records weighted by the listener's
// distance from each (1 inside min distance, falling linearly to 0 at max distance), recomputed at
// System::update; zones of environment -1 count as off.
class Reverb
{
public:
    Result setActive(bool active);
    Result getActive(bool* active) const;
    // Non-finite components read as 0. [Limit: 0 <= min; max below min reads as min]
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance) const;
    // Every field clamped to its range (the DSP ranges above); NaN fields refuse the record.
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties) const;
    Result release();

protected:
    Reverb() = default;
    ~Reverb() = default;
};

namespace TestHooks
{
unsigned StreamUnderruns(const Channel& channel);
}

// Channels ------------------------------------------------------------------------------------------------
// A value handle: a channel slot and its generation. A handle of a stopped, stolen or retired channel
// answers kErrInvalidChannel and never touches the slot's next user. A default handle is no channel.
class Channel
{
public:
    Channel() = default;
    explicit operator bool() const { return m_System != nullptr; }
    friend bool operator==(const Channel& a, const Channel& b)
    {
        return a.m_System == b.m_System && a.m_Slot == b.m_Slot && a.m_Generation == b.m_Generation;
    }
    friend bool operator!=(const Channel& a, const Channel& b) { return !(a == b); }

    // [Limit: 0..16] Non-finite reads as 0.
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    // Hz; negative plays backwards (from the end when at position 0). [Limit: |f| <= 4194304] Non-finite reads as 0.
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency) const;
    // [Limit: -1..1]
    Result setPan(float pan);
    Result setMute(bool mute);
    // kModeLoopOff / kModeLoopNormal and kMode2D / kMode3D; other bits are refused.
    Result setMode(unsigned mode);
    Result getMode(unsigned* mode) const;
    // [Limit: 0..256] 0 most important. A play with every channel busy takes the channel with the
    // largest number when that number is at least the new one's.
    Result setPriority(int priority);
    Result getPriority(int* priority) const;
    // Paused = frozen: the position holds; the DSP clock runs on.
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result isPlaying(bool* playing) const;
    Result stop();
    // [Limit: below the sound's length] kTimeUnitPCM or kTimeUnitMS.
    Result setPosition(unsigned position, unsigned timeUnit);
    Result getPosition(unsigned* position, unsigned timeUnit) const;
    // kDelayDSPClockStart: the first sample lands on DSP clock (high << 32 | low); a clock already past
    // plays from the next mixed frame.
    Result setDelay(int delayType, unsigned high, unsigned low);
    Result getDelay(int delayType, unsigned* high, unsigned* low) const;
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group) const;
    Result setUserData(void* userData);
    Result getUserData(void** userData) const;
    // Non-finite components read as 0. Either pointer may be null (kept).
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    // [Limit: 0 <= min <= max]
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    // [Limit: 0..5]
    Result set3DDopplerLevel(float level);
    // Degrees [Limit: 0 <= inside <= outside <= 360], outside volume [Limit: 0..1].
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DConeOrientation(const Vector* orientation);
    // [Limit: 0..1] 1 = fully 3D.
    Result set3DPanLevel(float level);
    // Degrees [Limit: 0..360].
    Result set3DSpread(float angle);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties) const;
    Result getCurrentSound(Sound** sound) const;
    Result getIndex(int* index) const;

private:
    friend struct SystemState;
    friend class System;
    friend class CallScope;
    friend unsigned TestHooks::StreamUnderruns(const Channel& channel);
    Channel(System* system, uint32_t slot, uint32_t generation)
        : m_System(system), m_Slot(slot), m_Generation(generation)
    {
    }
    System* m_System = nullptr;
    uint32_t m_Slot = 0;
    uint32_t m_Generation = 0;
};

// Groups ----------------------------------------------------------------------------------------------------
class ChannelGroup
{
public:
    // [Limit: 0..16] Non-finite reads as 0.
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    // Moves group under this one; a cycle (group is this one or one of its parents) is refused.
    Result addGroup(ChannelGroup* group);
    Result getParentGroup(ChannelGroup** parent) const;
    Result getNumGroups(int* count) const;
    Result getName(char* name, int length) const;
    // Appends the unit to the group's chain (run in add order on the sum of the group's channels and
    // child groups). A unit already in a chain or played by a channel is refused: remove it first.
    Result addDSP(DSP* dsp);
    Result getNumDSPs(int* count) const;
    // Its channels and child groups move to the master group, its units are detached. The master group
    // cannot be released.
    Result release();

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

// Sounds --------------------------------------------------------------------------------------------------
class Sound
{
public:
    // Any pointer may be null.
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority) const;
    Result getLength(unsigned* length, unsigned timeUnit) const;
    Result getFormat(int* type, int* format, int* channels, int* bits) const;
    // kModeLoopOff / kModeLoopNormal and kMode2D / kMode3D; later plays take them.
    Result setMode(unsigned mode);
    Result getMode(unsigned* mode) const;
    Result getUserData(void** userData) const;
    Result setUserData(void* userData);
    // Stops its channels, then frees the sound once the mixer has let go of it.
    Result release();

protected:
    Sound() = default;
    ~Sound() = default;
};

// System --------------------------------------------------------------------------------------------------
class System
{
public:
    Result setDebugLevel(unsigned level); // accepted, ignored
    Result getNumDrivers(int* count);
    Result getDriver(int* driver) const;
    Result getDriverInfo(int driver, char* name, int nameLength) const;
    Result getDriverCaps(int driver, unsigned* caps, int* minFrequency, int* maxFrequency, int* speakerMode);
    Result setDriver(int driver);
    Result setOutput(int output);
    Result getOutput(int* output) const;
    Result setSpeakerMode(int mode);
    Result getSpeakerMode(int* mode) const;
    // [Limit: length 64..16384, a multiple of 16; count 2..16] Before init.
    Result setDSPBufferSize(unsigned length, int count);
    Result getDSPBufferSize(unsigned* length, int* count) const;
    // [Limit: maxChannels 1..kMaxChannels] extraDriverData: ignored.
    Result init(int maxChannels, unsigned flags, void* extraDriverData);
    Result setStreamBufferSize(unsigned size, unsigned timeUnit);
    Result getStreamBufferSize(unsigned* size, unsigned* timeUnit) const;
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const;
    // Listener 0 only. Any pointer may be null (kept); non-finite components read as 0.
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    Result getDSPClock(unsigned* high, unsigned* low) const;
    Result getSoftwareFormat(int* sampleRate, int* format, int* outputChannels, int* maxInputChannels,
                             int* resampleMethod, int* bits) const;
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    Result createSound(const char* nameOrData, unsigned mode, CreateSoundExInfo* exinfo, Sound** sound);
    // A built-in unit of a kDSPType (any other type: kErrInvalidParam).
    Result createDSPByType(int type, DSP** dsp);
    // A custom unit (read callback required).
    Result createDSP(const DSPDescription* description, DSP** dsp);
    // A channel whose signal is the unit's output fed with silence; 3D like any channel.
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel);
    Result createReverb(Reverb** reverb);
    // Commits the frame's changes to the mixer, retires ended channels, calls the device-list callback
    // after a device change; the capture output in virtual time mixes the blocks that are due.
    Result update();
    Result getChannelsPlaying(int* channels) const;
    // Stops the output and frees every sound, group and channel; init may run again.
    Result close();
    Result release();

    // The capture output: mixes count blocks now (kErrInvalidParam on another output).
    Result mixBlocks(unsigned count);
    // The capture output's frames so far (interleaved stereo float32) and their count.
    const float* capturedFrames(size_t* frameCount) const;
    Result clearCapturedFrames();
    // Writes the captured frames as a RIFF WAV file (float32 stereo 48 kHz).
    Result writeCapturedWav(const char* path) const;

protected:
    System() = default;
    ~System() = default;
};

Result System_Create(System** system);

// Host choice ---------------------------------------------------------------------------------------------
// What the host installs before the engine creates its system: which output auto-detection (output 0)
// becomes, the clock of the capture output's virtual-time mode, and a WAV file every mixed block goes to.
enum class HostOutput
{
    kDevice,        // the OpenAL device; the null output when none opens
    kNull,          // the null output
    kCaptureVirtual // the capture output; System::update mixes the blocks the clock says are due
};
struct HostAudioChoice
{
    HostOutput output = HostOutput::kDevice;
    double (*clockSeconds)() = nullptr; // the capture output's elapsed time in seconds
    const char* wavPath = nullptr;      // copied; every mixed block is written there (float32 WAV)
    // Logs "no audio device: sound is off" when the device does not open.
    void (*log)(const char* line) = nullptr;
};
void SetHostAudioBackend(const HostAudioChoice& choice);
HostAudioChoice GetHostAudioBackend();
// Whether a host installed its choice (SetHostAudioBackend since the last ResetHostAudioBackend).
bool HostAudioBackendInstalled();
void ResetHostAudioBackend();

// Test hooks (compiled in, off by default) -------------------------------------------------------------------
namespace TestHooks
{
// Recording: every operation logs one line "Name(arguments) = result".
void SetRecording(bool on);
// The recorded lines, one per call, each ended by "\n"; clears the record.
size_t TakeRecording(char* text, size_t capacity);
// The next call of the operation ("Channel::setVolume") answers code without doing anything.
void FailNext(const char* operation, int code);
// The next System::update calls the device-list callback (kind 0) as after a device change.
void TriggerDeviceChange(System* system);
// The driver's speaker mode (getDriverCaps) and the driver count (getNumDrivers); -1 = the real one.
void SetDriverSpeakerMode(int mode);
void SetDriverCount(int count);
// setSpeakerMode accepts any mode (the mix stays stereo).
void AcceptAnySpeakerMode(bool accept);
// Names an OpenAL playback device in place of KAVRA_AUDIO_DEVICE (null: the environment's).
void SetDeviceName(const char* name);
// The blocks a stream channel played silent because its frames were not decoded yet (0 for others).
unsigned StreamUnderruns(const Channel& channel);
void Reset();
} // namespace TestHooks
} // namespace AudioKit
