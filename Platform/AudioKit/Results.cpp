// Result texts (ours) and the test hooks: the call record and fault injection.

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Codes the kit answers have their own text; the others of 0..95 are reserved for later parts.
struct ResultText
{
    int code;
    const char* text;
};
// ErrorString searches this in order, and a code inside the known range without an entry here gets
// the reserved text.
constexpr ResultText kTexts[] = {
    {kOk, "No error."},
    {kErrFileBad, "The audio data is damaged or its headers do not match its contents."},
    {kErrFileCouldNotSeek, "The audio file cannot be positioned there."},
    {kErrFileEOF, "The audio data ended before the read was complete."},
    {kErrFileNotFound, "The audio file could not be opened."},
    {kErrFormat, "Unsupported file or audio format. "},
    {kErrInvalidChannel, "The channel handle is invalid, or its channel was stopped or has ended."},
    {kErrInvalidParam, "An argument is outside the range the operation accepts."},
    {kErrInvalidHandle, "The sound or channel group is not one of this audio system's."},
    {kErrMemory, "The audio kit ran out of memory."},
    {kErrNoFreeChannel, "Every channel is busy with a sound of higher priority."},
    {kErrNotInitialized, "The audio system is not initialised."},
    {kErrInitialized, "The operation is only allowed before the audio system is initialised."},
    {kErrInvalidSpeakerMode, "The speaker mode is not supported: the mix is mono or stereo."},
    {kErrOutputInit, "The audio output device could not be started."},
    {kErrNotReady, "The audio data is not ready yet."},
};

// The mutex guards every field except active, which callers read without it. The record and the
// faults grow under the lock and are emptied under it.
struct Hooks
{
    std::mutex mutex;
    // Derived from the other fields by Refresh, never set on its own.
    std::atomic<bool> active{false};
    bool recording = false;
    std::string record;
    struct Fault
    {
        std::string operation;
        int code;
    };
    std::vector<Fault> faults;
    // Only compared with the asking system here, never dereferenced.
    const System* deviceChange = nullptr;
    // A negative value means no hook, so 0 counts as a set speaker mode, and likewise a set driver
    // count.
    int driverSpeakerMode = -1;
    int driverCount = -1;
    bool acceptAnySpeakerMode = false;
    bool hasDeviceName = false;
    std::string deviceName;

    // Call with the mutex held after each edit. A hook field left out of this condition would be
    // ignored while it is the only one set, because the readers give up early on a false flag. The
    // record is left out on purpose: TakeRecording reads it without looking at the flag.
    void Refresh()
    {
        active.store(recording || !faults.empty() || deviceChange != nullptr || driverSpeakerMode >= 0 ||
                     driverCount >= 0 || acceptAnySpeakerMode || hasDeviceName);
    }
};
Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

// Changes the hooks under their lock and refreshes the flag every call looks at first.
template <class Edit>
void Change(Edit edit)
{
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    // The edit runs with the lock held and std::mutex is not recursive, so it must not call a
    // function here that locks the hooks again.
    edit(hooks);
    hooks.Refresh();
}
} // namespace

const char* ErrorString(int result)
{
    if (result < 0 || result > kLastKnownResult)
        return "Unknown error.";
    for (const ResultText& entry : kTexts)
        if (entry.code == result)
            return entry.text;
    return "Reserved audio kit result.";
}

bool HooksActive()
{
    // Relaxed order is enough because the flag only decides whether to look further; the values
    // themselves are read under the mutex.
    return TheHooks().active.load(std::memory_order_relaxed);
}

namespace
{
// A hook's value under the lock, or the fallback when no hook is set at all.
template <class T>
T Read(T Hooks::*field, T fallback)
{
    // The fallback has to equal the field's initial value. With only recording on, for example,
    // HookDriverCount passes this test and returns the field's own -1.
    if (!HooksActive())
        return fallback;
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    return TheHooks().*field;
}
} // namespace

// Takes the oldest queued fault with this name, so two faults queued for one operation come out in
// the order they were added. Other operations' faults stay queued; 0 means nothing matched.
int TakeInjectedFault(const char* name)
{
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    for (size_t i = 0; i < hooks.faults.size(); ++i)
    {
        if (hooks.faults[i].operation == name)
        {
            int code = hooks.faults[i].code;
            hooks.faults.erase(hooks.faults.begin() + long(i));
            // Taking the last fault may leave no hook set, which drops the flag again.
            hooks.Refresh();
            return code;
        }
    }
    return 0;
}

bool RecordingOn()
{
    if (!HooksActive())
        return false;
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    return hooks.recording;
}

void RecordLine(const std::string& line)
{
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    // Tested again under the lock, since recording may have been switched off after the call's
    // scope noted it was on; the line is then dropped.
    if (hooks.recording)
        hooks.record += line;
}

int HookDriverSpeakerMode()
{
    return Read(&Hooks::driverSpeakerMode, -1);
}

int HookDriverCount()
{
    return Read(&Hooks::driverCount, -1);
}

bool HookAcceptAnySpeakerMode()
{
    return Read(&Hooks::acceptAnySpeakerMode, false);
}

// A name set by hook wins, then the environment variable, then an empty string.
std::string HookDeviceName()
{
    if (HooksActive())
    {
        std::lock_guard<std::mutex> lock(TheHooks().mutex);
        if (TheHooks().hasDeviceName)
            return TheHooks().deviceName;
    }
    const char* named = std::getenv("KAVRA_AUDIO_DEVICE");
    return named != nullptr ? std::string(named) : std::string();
}

// Fires once, and only for the system it was set for; another system asking leaves the trigger in
// place.
bool TakeDeviceChangeTrigger(const System* system)
{
    if (!HooksActive())
        return false;
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    if (hooks.deviceChange != system)
        return false;
    hooks.deviceChange = nullptr;
    hooks.Refresh();
    return true;
}

CallScope::CallScope(const char* name) : m_Name(name)
{
    if (!HooksActive())
        return;
    // Each of these two calls takes the lock for itself, so neither may run with it held. The
    // fault is used up here, when the scope is made, not in Done.
    m_Recording = RecordingOn();
    m_Injected = TakeInjectedFault(name);
}

// Arguments 3 and true with code 0 give a line ending in "(3, true) = 0". The code logged is the
// one passed in.
Result CallScope::Done(int code)
{
    if (m_Recording)
        RecordLine(std::string(m_Name) + "(" + m_Arguments + ") = " + std::to_string(code) + "\n");
    return Result(code);
}

// Puts the separator before every argument but the first, which relies on each Arg overload
// appending some text.
void CallScope::Next()
{
    if (!m_Arguments.empty())
        m_Arguments += ", ";
}

void CallScope::Arg(float value)
{
    Next();
    char text[32];
    // Nine significant digits bring any float back exactly: 0.1f is written as 0.100000001. A
    // double needs seventeen.
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    m_Arguments += text;
}

void CallScope::Arg(double value)
{
    Next();
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", value);
    m_Arguments += text;
}

void CallScope::Arg(int value)
{
    Next();
    m_Arguments += std::to_string(value);
}

void CallScope::Arg(unsigned value)
{
    Next();
    m_Arguments += std::to_string(value);
}

void CallScope::Arg(bool value)
{
    Next();
    m_Arguments += value ? "true" : "false";
}

void CallScope::Arg(const char* value)
{
    Next();
    if (value == nullptr)
    {
        m_Arguments += "null";
        return;
    }
    m_Arguments += '"';
    // Stops after 256 characters without marking the cut. Quotes, backslashes and control
    // characters become '?', so the text cannot end its quotes or its line early. The cast keeps
    // bytes from 0x80 up from comparing as negative where char is signed.
    for (const char* c = value; *c != 0 && c - value < 256; ++c)
        m_Arguments += (*c == '"' || *c == '\\' || uint8_t(*c) < 0x20) ? '?' : *c;
    m_Arguments += '"';
}

void CallScope::Arg(const Vector* value)
{
    Next();
    if (value == nullptr)
    {
        m_Arguments += "null";
        return;
    }
    char text[96];
    // Spaces rather than commas keep the vector readable as one argument.
    std::snprintf(text, sizeof(text), "(%.9g %.9g %.9g)", double(value->x), double(value->y), double(value->z));
    m_Arguments += text;
}

void CallScope::Arg(const void* value)
{
    Next();
    // The address is left out because it can differ from run to run.
    m_Arguments += value == nullptr ? "null" : "pointer";
}

void CallScope::Arg(const Sound* value)
{
    Next();
    m_Arguments += value == nullptr ? std::string("null")
                                    : "sound#" + std::to_string(static_cast<const SoundObject*>(value)->id);
}

void CallScope::Arg(const ChannelGroup* value)
{
    Next();
    m_Arguments += value == nullptr ? std::string("null")
                                    : "group#" + std::to_string(static_cast<const GroupObject*>(value)->id);
}

void CallScope::Arg(const Channel& value)
{
    Next();
    if (!value)
    {
        m_Arguments += "none";
        return;
    }
    // The generation tells apart two handles that share a slot.
    m_Arguments += "channel#" + std::to_string(value.m_Slot) + "." + std::to_string(value.m_Generation);
}

namespace TestHooks
{
void SetRecording(bool on)
{
    Change([&](Hooks& hooks) { hooks.recording = on; });
}

// Returns the full length, even when less was copied. A null buffer or zero capacity only asks for
// the size and keeps the record. Otherwise the whole record is cleared: with 10 bytes recorded and
// a capacity of 8, 7 are copied, 10 is returned and the last 3 are gone.
size_t TakeRecording(char* text, size_t capacity)
{
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    size_t length = hooks.record.size();
    if (text != nullptr && capacity > 0)
    {
        size_t copied = length < capacity - 1 ? length : capacity - 1;
        std::memcpy(text, hooks.record.data(), copied);
        text[copied] = 0;
        hooks.record.clear();
    }
    return length;
}

void FailNext(const char* operation, int code)
{
    Change([&](Hooks& hooks) { hooks.faults.push_back({operation, code}); });
}

void TriggerDeviceChange(System* system)
{
    Change([&](Hooks& hooks) { hooks.deviceChange = system; });
}

void SetDriverSpeakerMode(int mode)
{
    Change([&](Hooks& hooks) { hooks.driverSpeakerMode = mode; });
}

void SetDriverCount(int count)
{
    Change([&](Hooks& hooks) { hooks.driverCount = count; });
}

void AcceptAnySpeakerMode(bool accept)
{
    Change([&](Hooks& hooks) { hooks.acceptAnySpeakerMode = accept; });
}

void SetDeviceName(const char* name)
{
    Change([&](Hooks& hooks) {
        // Null removes the hook, and must not reach the string assignment below.
        hooks.hasDeviceName = name != nullptr;
        hooks.deviceName = name != nullptr ? name : "";
    });
}

// The values must match the field initialisers above; the mutex and the atomic rule out assigning
// a fresh Hooks.
void Reset()
{
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    hooks.recording = false;
    hooks.record.clear();
    hooks.faults.clear();
    hooks.deviceChange = nullptr;
    hooks.driverSpeakerMode = -1;
    hooks.driverCount = -1;
    hooks.acceptAnySpeakerMode = false;
    hooks.hasDeviceName = false;
    hooks.deviceName.clear();
    hooks.Refresh();
}
} // namespace TestHooks
} // namespace AudioKit
