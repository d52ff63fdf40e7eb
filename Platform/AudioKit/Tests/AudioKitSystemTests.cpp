// The system's set-up, its memory, the call record with fault injection, and the test hooks.

#include <map>
#include <mutex>
#include <sstream>

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
using namespace audiokittest;
using AudioKit::Channel;
using AudioKit::ChannelGroup;
using AudioKit::Sound;
using AudioKit::System;

// Memory ------------------------------------------------------------------------------------------------

struct MemoryCounts
{
    // CountingAlloc and CountingFree hold this around each change to the counts, and the test
    // holds it around its reads. It is not recursive, so no kit call that may allocate or free can
    // run while the test holds it.
    std::mutex mutex;
    // Each block handed out and not yet freed, with the type it was allocated under. CountingFree
    // compares that type with the one it is given.
    std::map<void*, unsigned> live;
    std::map<unsigned, int> liveByType;
    // Only ever grows, so it still shows that a type was used after all its blocks have gone back.
    std::map<unsigned, int> allocationsByType;
    // Frees of a pointer that is not in live, or of a live one under another type than its own.
    int mismatchedFrees = 0;
};
// At file level because the allocator callbacks are plain functions without a context argument.
// Nothing clears it, so the counts add up for the whole run of the program.
MemoryCounts s_Memory;

// The size is rounded up to a multiple of 16 because aligned_alloc wants a multiple of the
// alignment: 100 becomes 115 & ~15 = 112, and 16 stays 16. Widening to size_t comes before the
// addition, so that a size near the top of unsigned does not wrap to a small one.
void* CountingAlloc(unsigned size, unsigned type)
{
    void* memory = std::aligned_alloc(16, (size_t(size) + 15) & ~size_t(15));
    std::lock_guard<std::mutex> lock(s_Memory.mutex);
    s_Memory.live[memory] = type;
    ++s_Memory.liveByType[type];
    ++s_Memory.allocationsByType[type];
    return memory;
}

// A free under the wrong type leaves the entry in live, so it shows twice at the end of the test:
// as a mismatch and as a block that never came back. The memory itself is freed in either case.
void CountingFree(void* memory, unsigned type)
{
    {
        // The entry has to go before the memory does. Once freed, the address can be handed to
        // another thread's CountingAlloc, and a late erase would then remove that thread's new
        // entry.
        std::lock_guard<std::mutex> lock(s_Memory.mutex);
        auto found = s_Memory.live.find(memory);
        if (found == s_Memory.live.end() || found->second != type)
            ++s_Memory.mismatchedFrees;
        else
        {
            --s_Memory.liveByType[type];
            s_Memory.live.erase(found);
        }
    }
    std::free(memory);
}

// Counts as one allocation and one free of the same type, so the old block must have been
// allocated under that type or it adds a mismatch. A null block makes this a plain allocation.
void* CountingRealloc(void* memory, unsigned size, unsigned type)
{
    void* moved = CountingAlloc(size, type);
    if (memory != nullptr)
    {
        std::memcpy(moved, memory, size);
        CountingFree(memory, type);
    }
    return moved;
}

// Runs a whole life of a system on the counting callbacks: a sample and a stream are created, the
// sample is played in a group and released while it sounds, then everything is closed. The counts
// are read twice, once while the system lives and once after it is gone.
TEST(AudioKitMemory, EveryAllocationCarriesItsTypeAndAllReturnAfterRelease)
{
    AudioKit::TestHooks::Reset();
    // Has to come before System_Create, so that the system's own blocks are counted and are later
    // returned to the same callbacks.
    ASSERT_EQ(AudioKit::Memory_Initialize(nullptr, 0, CountingAlloc, CountingRealloc, CountingFree, AudioKit::kMemoryAll),
              AudioKit::kOk);
    System* system = nullptr;
    ASSERT_EQ(AudioKit::System_Create(&system), AudioKit::kOk);
    // With a system alive the allocator cannot be swapped: blocks taken from one set of callbacks
    // would be given back to another.
    EXPECT_EQ(AudioKit::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, AudioKit::kMemoryAll),
              AudioKit::kErrInitialized);
    system->setOutput(AudioKit::kOutputCapture);
    ASSERT_EQ(system->init(100, 0, nullptr), AudioKit::kOk);
    const std::vector<unsigned char> wav = FloatWav(Ramp(5000));
    AudioKit::CreateSoundExInfo info;
    // The pointer carries no size and the bytes contain zeros, so the length must be told: 44
    // header bytes and 5000 floats make 20044.
    info.length = unsigned(wav.size());
    Sound* sample = nullptr;
    Sound* stream = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), AudioKit::kModeOpenMemory, &info, &sample),
              AudioKit::kOk);
    // The test never releases the stream or the group itself. The empty live map at the end
    // therefore also shows that close and release give their memory back.
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream,
                                  &info, &stream),
              AudioKit::kOk);
    ChannelGroup* group = nullptr;
    system->createChannelGroup("group", &group);
    Channel channel;
    system->playSound(AudioKit::kChannelFree, sample, false, &channel);
    channel.setChannelGroup(group);
    system->update();
    // Three default blocks are 3072 of the clip's 5000 frames, so the sample is still playing when
    // it is released below.
    system->mixBlocks(3);
    sample->release();
    // The sample's memory is expected back only after one more update and one more mixed block,
    // not straight from release().
    system->update();
    system->mixBlocks(1);
    {
        // This scope must end before close(): freeing goes through CountingFree, which takes the
        // same mutex, and the thread would wait for itself.
        std::lock_guard<std::mutex> lock(s_Memory.mutex);
        EXPECT_GT(s_Memory.allocationsByType[AudioKit::kMemorySample], 0);
        EXPECT_GT(s_Memory.allocationsByType[AudioKit::kMemoryStreamDecode], 0);
        EXPECT_GT(s_Memory.allocationsByType[AudioKit::kMemoryNormal], 0);
        // Read together with the first expectation: sample memory was used, and none of it is left
        // although the system is still running.
        EXPECT_EQ(s_Memory.liveByType[AudioKit::kMemorySample], 0);
    }
    system->close();
    system->release();
    {
        std::lock_guard<std::mutex> lock(s_Memory.mutex);
        EXPECT_TRUE(s_Memory.live.empty());
        EXPECT_EQ(s_Memory.mismatchedFrees, 0);
    }
    // With the last system gone the call is accepted again. Null callbacks also take the counters
    // out of use for the tests that follow.
    EXPECT_EQ(AudioKit::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, AudioKit::kMemoryAll), AudioKit::kOk);
    // The address 16 is no real block, so the call has to refuse it from its arguments alone.
    EXPECT_EQ(AudioKit::Memory_Initialize(reinterpret_cast<void*>(16), 64, nullptr, nullptr, nullptr, AudioKit::kMemoryAll),
              AudioKit::kErrInvalidParam);
}

// Set-up -------------------------------------------------------------------------------------------------

class AudioKitSetup : public ::testing::Test
{
protected:
    // Creates the system but leaves init to each test, since several of the calls below are to be
    // checked before it.
    void SetUp() override
    {
        AudioKit::TestHooks::Reset();
        ASSERT_EQ(AudioKit::System_Create(&system), AudioKit::kOk);
    }
    void TearDown() override
    {
        system->release();
        AudioKit::TestHooks::Reset();
    }
    System* system = nullptr;
};

// Goes through three states in order: created, initialised, and closed then initialised again. The
// same call can have a different right answer in each, so moving a line across an init or close
// changes what it should expect.
TEST_F(AudioKitSetup, SetupCallsAnswerTheKitsNumbers)
{
    EXPECT_EQ(system->setDebugLevel(5), AudioKit::kOk);
    unsigned length = 0;
    int count = 0;
    system->getDSPBufferSize(&length, &count);
    EXPECT_EQ(length, 1024u);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(system->setDSPBufferSize(512, 4), AudioKit::kOk);
    // The refused 100 must leave the 512 in force. The length read after init, and the clock,
    // depend on that.
    EXPECT_EQ(system->setDSPBufferSize(100, 4), AudioKit::kErrInvalidParam);
    EXPECT_EQ(system->setSpeakerMode(2), AudioKit::kOk);
    EXPECT_EQ(system->setSpeakerMode(1), AudioKit::kOk);
    EXPECT_EQ(system->setSpeakerMode(6), AudioKit::kErrInvalidSpeakerMode);
    // The same mode 6 that was refused a line earlier is now accepted, which shows that the hook
    // lifts the check.
    AudioKit::TestHooks::AcceptAnySpeakerMode(true);
    EXPECT_EQ(system->setSpeakerMode(6), AudioKit::kOk);
    AudioKit::TestHooks::SetDriverSpeakerMode(5);
    int speakerMode = 0;
    unsigned caps = 0;
    // The driver reports the mode given to the hook, 5, and not the 6 set on the system. Outputs
    // the caller does not want may be null.
    EXPECT_EQ(system->getDriverCaps(0, &caps, nullptr, nullptr, &speakerMode), AudioKit::kOk);
    EXPECT_EQ(speakerMode, 5);
    AudioKit::TestHooks::SetDriverCount(3);
    int drivers = 0;
    system->getNumDrivers(&drivers);
    EXPECT_EQ(drivers, 3);
    EXPECT_EQ(system->setStreamBufferSize(64000, AudioKit::kTimeUnitRawBytes), AudioKit::kOk);
    // The expected answer is about the arguments although the system is not initialised either, so
    // the arguments are judged first.
    EXPECT_EQ(system->playSound(-1, reinterpret_cast<Sound*>(system), false, nullptr), AudioKit::kErrInvalidParam);
    EXPECT_EQ(system->update(), AudioKit::kErrNotInitialized);
    ChannelGroup* master = nullptr;
    EXPECT_EQ(system->getMasterChannelGroup(&master), AudioKit::kErrNotInitialized);

    system->setOutput(AudioKit::kOutputCapture);
    // A refused init leaves the system uninitialised; otherwise the next line would get
    // kErrInitialized.
    EXPECT_EQ(system->init(0, 0, nullptr), AudioKit::kErrInvalidParam);
    // The last argument points at no object, so this init must succeed without reading through it.
    ASSERT_EQ(system->init(100, AudioKit::kInitEnableProfile, reinterpret_cast<void*>(8)), AudioKit::kOk);
    EXPECT_EQ(system->init(100, 0, nullptr), AudioKit::kErrInitialized);
    EXPECT_EQ(system->setDSPBufferSize(1024, 4), AudioKit::kErrInitialized);
    int rate = 0, outputs = 0, inputs = 0;
    system->getSoftwareFormat(&rate, nullptr, &outputs, &inputs, nullptr, nullptr);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(inputs, 8);
    system->getDSPBufferSize(&length, nullptr);
    EXPECT_EQ(length, 512u);
    // The clock counts mixed frames.
    system->mixBlocks(3);
    // high starts at 1 so that the 0 expected below proves the call wrote it.
    unsigned high = 1, low = 0;
    system->getDSPClock(&high, &low);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 3u * 512u);
    EXPECT_EQ(system->set3DSettings(1.0f, 0.0f, 1.0f), AudioKit::kErrInvalidParam);
    EXPECT_EQ(system->set3DSettings(1.0f, 1.0f, 1.0f), AudioKit::kOk);
    EXPECT_EQ(system->set3DListenerAttributes(1, nullptr, nullptr, nullptr, nullptr), AudioKit::kErrInvalidParam);
    // Close and set up again.
    EXPECT_EQ(system->close(), AudioKit::kOk);
    EXPECT_EQ(system->init(100, 0, nullptr), AudioKit::kOk);
    // The clock starts from zero with the new init instead of going on from 1536.
    system->getDSPClock(&high, &low);
    EXPECT_EQ(low, 0u);
}

// The callback is a plain function, so it leaves its count and the last kind it saw in these two
// variables for the test to read.
int s_DeviceCalls = 0;
int s_DeviceKind = -1;
int DeviceListChanged(System*, int kind, void*, void*)
{
    ++s_DeviceCalls;
    s_DeviceKind = kind;
    return 0;
}

// The trigger only notes the change. The count stays 0 until update() makes the call, and a second
// update() does not repeat it.
TEST_F(AudioKitSetup, DeviceChangeCallsTheCallbackFromTheNextUpdate)
{
    system->setOutput(AudioKit::kOutputCapture);
    system->init(100, 0, nullptr);
    system->setCallback(DeviceListChanged);
    s_DeviceCalls = 0;
    AudioKit::TestHooks::TriggerDeviceChange(system);
    EXPECT_EQ(s_DeviceCalls, 0);
    system->update();
    EXPECT_EQ(s_DeviceCalls, 1);
    EXPECT_EQ(s_DeviceKind, AudioKit::kSystemCallbackDeviceListChanged);
    system->update();
    EXPECT_EQ(s_DeviceCalls, 1);
}

// Each fault is checked in a pair: the named call returns the injected number once, then state or
// a second call shows that the real work was not done.
TEST_F(AudioKitSetup, InjectedFaultsAnswerOnceAndChangeNothing)
{
    system->setOutput(AudioKit::kOutputCapture);
    AudioKit::TestHooks::FailNext("System::init", AudioKit::kErrOutputInit);
    EXPECT_EQ(system->init(100, 0, nullptr), AudioKit::kErrOutputInit);
    // Would answer kErrInitialized if the failed init had set anything up.
    ASSERT_EQ(system->init(100, 0, nullptr), AudioKit::kOk);
    const std::vector<unsigned char> wav = FloatWav(Ramp(100));
    AudioKit::CreateSoundExInfo info;
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(wav.data()), AudioKit::kModeOpenMemory, &info, &sound);
    Channel channel;
    system->playSound(-1, sound, false, &channel);
    // The number comes back exactly as injected, and the volume read afterwards is still the 1.0
    // of a new channel.
    AudioKit::TestHooks::FailNext("Channel::setVolume", 77);
    EXPECT_EQ(channel.setVolume(0.5f), 77);
    float volume = 0.0f;
    channel.getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(channel.setVolume(0.5f), AudioKit::kOk);
    AudioKit::TestHooks::FailNext("System::createSound", AudioKit::kErrFormat);
    Sound* refused = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), AudioKit::kModeOpenMemory, &info, &refused),
              AudioKit::kErrFormat);
}

// The call record ------------------------------------------------------------------------------------------

struct Call
{
    std::string name;
    // The argument texts as recorded, quotes included. For a call on a channel or group the first
    // one is the handle it was made on.
    std::vector<std::string> args;
    int result;
};

// Expects one call a line, as name(arg, arg) = result. "Channel::setDelay(channel#1.2, 1, 0, 1500)
// = 0" gives the name before the bracket, four arguments and the result 0. An argument must not
// contain a comma and a space itself, since that is where the list is cut.
std::vector<Call> ParseRecord(const std::string& text)
{
    std::vector<Call> calls;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        Call call;
        const size_t open = line.find('(');
        // Searched from the end, so that the same characters inside a string argument do not cut
        // the call short.
        const size_t close = line.rfind(") = ");
        call.name = line.substr(0, open);
        std::string args = line.substr(open + 1, close - open - 1);
        call.result = std::stoi(line.substr(close + 4));
        // No arguments means no pass at all; otherwise the loop ends at the argument with no
        // separator after it.
        for (size_t start = 0; !args.empty();)
        {
            size_t comma = args.find(", ", start);
            call.args.push_back(args.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 2;
        }
        calls.push_back(call);
    }
    return calls;
}

// Taking also empties the record: the replay test relies on this to compare the second run alone
// with the first.
std::string TakeRecord()
{
    std::string text(1 << 20, '\0');
    text.resize(AudioKit::TestHooks::TakeRecording(text.data(), text.size()));
    return text;
}

// Runs a recorded sequence again on another system: sounds by their order of creation, groups and
// channels by the handles the replay makes.
void Replay(System* system, ChannelGroup* master, const std::vector<Call>& calls, const std::vector<Sound*>& sounds)
{
    // Both maps go from a handle's text in the record to the object the replay made for it.
    std::map<std::string, ChannelGroup*> groups;
    std::map<std::string, Channel> channels;
    groups["group#" + std::to_string(1)] = master;
    // Groups and sounds share one run of ids. The master is 1 and the sounds follow, so with two
    // sounds they are 2 and 3 and the first new group is 4.
    unsigned nextGroup = 1 + unsigned(sounds.size()) + 1;
    auto f = [](const std::string& text) { return std::stof(text); };
    for (const Call& call : calls)
    {
        const auto& a = call.args;
        if (call.name == "System::playSound")
        {
            Channel channel;
            // "sound#2" without its first six characters is 2, and id 2 is the first sound, at
            // index 0.
            const size_t id = std::stoul(a[1].substr(6));
            system->playSound(std::stoi(a[0]), sounds[id - 2], a[2] == "true", &channel);
            // The fourth argument is the handle the first run was given. Later calls in the record
            // name the channel by it.
            channels[a[3]] = channel;
        }
        else if (call.name == "System::createChannelGroup")
        {
            ChannelGroup* group = nullptr;
            // Takes the quotes off the recorded name.
            system->createChannelGroup(a[0].substr(1, a[0].size() - 2).c_str(), &group);
            groups["group#" + std::to_string(nextGroup++)] = group;
        }
        else if (call.name == "System::update")
            system->update();
        else if (call.name == "System::mixBlocks")
            system->mixBlocks(unsigned(std::stoul(a[0])));
        else if (call.name == "ChannelGroup::addGroup")
            groups[a[0]]->addGroup(groups[a[1]]);
        else if (call.name == "ChannelGroup::setVolume")
            groups[a[0]]->setVolume(f(a[1]));
        else if (call.name == "Channel::setChannelGroup")
            channels[a[0]].setChannelGroup(groups[a[1]]);
        else if (call.name == "Channel::setVolume")
            channels[a[0]].setVolume(f(a[1]));
        else if (call.name == "Channel::setPan")
            channels[a[0]].setPan(f(a[1]));
        else if (call.name == "Channel::setFrequency")
            channels[a[0]].setFrequency(f(a[1]));
        else if (call.name == "Channel::setPaused")
            channels[a[0]].setPaused(a[1] == "true");
        else if (call.name == "Channel::setDelay")
            channels[a[0]].setDelay(std::stoi(a[1]), unsigned(std::stoul(a[2])), unsigned(std::stoul(a[3])));
        else if (call.name == "Channel::stop")
            channels[a[0]].stop();
        else
            FAIL() << "not replayed: " << call.name;
    }
}

// Two systems get the same sounds in the same order. A sequence is recorded on the first and
// replayed from its text on the second, and then both the records and the mixed frames must match
// exactly.
TEST(AudioKitCallRecord, RecordedSequenceReplaysToTheSameRecordAndMix)
{
    AudioKit::TestHooks::Reset();
    System* systems[2] = {};
    std::vector<Sound*> sounds[2];
    const std::vector<unsigned char> a = FloatWav(Sine(330.0, 9000, 0.5f));
    const std::vector<unsigned char> b = FloatWav(Ramp(7000));
    for (int i = 0; i < 2; ++i)
    {
        AudioKit::System_Create(&systems[i]);
        systems[i]->setOutput(AudioKit::kOutputCapture);
        systems[i]->init(100, 0, nullptr);
        for (const auto* bytes : {&a, &b})
        {
            AudioKit::CreateSoundExInfo info;
            info.length = unsigned(bytes->size());
            Sound* sound = nullptr;
            systems[i]->createSound(reinterpret_cast<const char*>(bytes->data()), AudioKit::kModeOpenMemory | AudioKit::kMode2D,
                                    &info, &sound);
            sounds[i].push_back(sound);
        }
    }
    // Switched on only after the sounds exist, because Replay has no branch for createSound and
    // would fail on it.
    AudioKit::TestHooks::SetRecording(true);
    System* system = systems[0];
    ChannelGroup* group = nullptr;
    ChannelGroup* master = nullptr;
    ChannelGroup* replayMaster = nullptr;
    system->getMasterChannelGroup(&master);
    systems[1]->getMasterChannelGroup(&replayMaster);
    // Throws away whatever the two master group queries recorded, so that the record starts with
    // createChannelGroup.
    TakeRecord();
    system->createChannelGroup("music", &group);
    master->addGroup(group);
    group->setVolume(0.5f);
    Channel first, second;
    // Started paused, so the group, frequency and pan are in place before its first frame is
    // mixed.
    system->playSound(-1, sounds[0][0], true, &first);
    first.setChannelGroup(group);
    first.setFrequency(52000.0f);
    first.setPan(-0.25f);
    first.setPaused(false);
    system->playSound(-1, sounds[0][1], false, &second);
    second.setDelay(1, 0, 1500);
    second.setVolume(0.75f);
    system->update();
    system->mixBlocks(3);
    // Stopped in the middle of the clip: 3072 frames at 52000 against 48000 use about 3328 of its
    // 9000.
    first.stop();
    system->update();
    system->mixBlocks(2);
    const std::string record = TakeRecord();
    const std::vector<Call> calls = ParseRecord(record);
    ASSERT_EQ(calls.size(), 16u);
    EXPECT_EQ(calls[0].name, "System::createChannelGroup");
    EXPECT_EQ(calls[3].name, "System::playSound");
    EXPECT_EQ(calls[3].args[1], "sound#2");
    EXPECT_EQ(calls[9].args, (std::vector<std::string>{"channel#1.2", "1", "0", "1500"}));
    for (const Call& call : calls)
        EXPECT_EQ(call.result, 0) << call.name;

    Replay(systems[1], replayMaster, calls, sounds[1]);
    // Recording is still on, so the replay wrote a record of its own. Equal text means that it
    // also produced the same handles and results.
    EXPECT_EQ(TakeRecord(), record);
    size_t n0 = 0, n1 = 0;
    const float* f0 = systems[0]->capturedFrames(&n0);
    const float* f1 = systems[1]->capturedFrames(&n1);
    ASSERT_EQ(n0, n1);
    // A frame is two floats, 8 bytes. The comparison is bit for bit, without a tolerance.
    EXPECT_EQ(std::memcmp(f0, f1, n0 * 8), 0);
    // Two silent mixes would be equal as well, so at least one frame has to sound.
    EXPECT_GT(CountSounding(std::vector<float>(f0, f0 + 2 * n0)), 0u);
    AudioKit::TestHooks::Reset();
    systems[0]->release();
    systems[1]->release();
}
} // namespace
