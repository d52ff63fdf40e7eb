// The system: set-up, outputs, the commit of the main thread's mirror to the mixer, and update.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Changes made through the System calls land in plain mirror objects first, and nothing reaches
// the mixer until Commit flattens them into a snapshot of voices, buses and unit runs and
// publishes it. Output kind and block size have to be set before init, which allocates the
// channels, commits once and only then starts an output; after that each update sweeps ended
// channels, commits, mixes any blocks due by a virtual clock and frees what was retired. Memory a
// snapshot may still point to is queued with a commit serial and freed once that serial has been
// reached. The host's choice of backend is shared by the whole process under a mutex and is read
// when an output opens. close and release both end in FreeAll, which stops the threads before it
// frees anything they use.
std::mutex s_HostMutex;
HostAudioChoice s_Host;
// An owned copy of the path, so the caller's string may go away after SetHostAudioBackend returns.
std::string s_HostWavPath;
bool s_HostInstalled = false;

HostAudioChoice HostChoice()
{
    std::lock_guard<std::mutex> lock(s_HostMutex);
    HostAudioChoice choice = s_Host;
    // The pointer leads into s_HostWavPath, not into the caller's string. It stays valid only
    // until the next set or reset, and an empty path is handed out as null.
    choice.wavPath = s_HostWavPath.empty() ? nullptr : s_HostWavPath.c_str();
    return choice;
}

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector Sub(const Vector& a, const Vector& b)
{
    return Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector Cross(const Vector& a, const Vector& b)
{
    return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vector& v)
{
    return std::sqrt(Dot(v, v));
}
constexpr float kSpeedOfSound = 343.0f;
constexpr float kRadiansToDegrees = 57.2957795f;
} // namespace

void SetHostAudioBackend(const HostAudioChoice& choice)
{
    std::lock_guard<std::mutex> lock(s_HostMutex);
    s_Host = choice;
    // s_Host still holds the caller's own pointer after the plain copy; HostChoice replaces it
    // with this string's on each read.
    s_HostWavPath = choice.wavPath != nullptr ? choice.wavPath : "";
    s_HostInstalled = true;
}

HostAudioChoice GetHostAudioBackend()
{
    return HostChoice();
}

bool HostAudioBackendInstalled()
{
    std::lock_guard<std::mutex> lock(s_HostMutex);
    return s_HostInstalled;
}

void ResetHostAudioBackend()
{
    std::lock_guard<std::mutex> lock(s_HostMutex);
    s_Host = HostAudioChoice();
    s_HostWavPath.clear();
    s_HostInstalled = false;
}

SystemState::SystemState()
{
    // Counts live systems across the process; the destructor takes this one off again after
    // FreeAll has run.
    g_LiveSystems.fetch_add(1);
}

SystemState::~SystemState()
{
    FreeAll();
    g_LiveSystems.fetch_sub(1);
}

Result System_Create(System** system)
{
    // The macro declares call_, and each return goes through call_.Done so that the result passes
    // through the same object. It therefore stands first in the entry points that use it.
    AUDIOKIT_CALL("System_Create");
    if (system == nullptr)
        return call_.Done(kErrInvalidParam);
    SystemState* state = KitNew<SystemState>(kMemoryNormal);
    if (state == nullptr)
        return call_.Done(kErrMemory);
    *system = state;
    return call_.Done(kOk);
}

// Objects ------------------------------------------------------------------------------------------------

ChannelMirror* SystemState::Lookup(const Channel& channel)
{
    // Turns a caller's handle into its mirror, or null when the handle is stale. The slot is range
    // checked before the array is indexed, and the generation must match: a handle for slot 3,
    // generation 7 stops working once FreeSlot has moved slot 3 on to generation 8.
    if (!initialized || channel.m_System != this || channel.m_Slot >= uint32_t(maxChannels))
        return nullptr;
    ChannelMirror& mirror = channels[channel.m_Slot];
    if (!mirror.inUse || mirror.generation != channel.m_Generation)
        return nullptr;
    return &mirror;
}

// Empties a slot for reuse and makes the handles to it stale. The mixer learns of it at the next
// Commit, which writes default voice parameters for an unused slot.
void SystemState::FreeSlot(uint32_t slot)
{
    ChannelMirror& mirror = channels[slot];
    // The unit keeps the number of the slot it plays on, so it has to be told before the mirror
    // that points to it is wiped.
    if (mirror.dsp != nullptr)
        mirror.dsp->playSlot = -1;
    uint32_t generation = mirror.generation + 1;
    // Generation 0 is skipped on wrap-around: 0xffffffff is followed by 1.
    if (generation == 0)
        generation = 1;
    // The assignment also wipes the generation, which is why the new one was worked out beforehand
    // and is put back afterwards.
    mirror = ChannelMirror();
    mirror.generation = generation;
}

void SystemState::StopChannelsOf(SoundObject* sound)
{
    for (int slot = 0; slot < maxChannels; ++slot)
        if (channels[slot].inUse && channels[slot].sound == sound)
            FreeSlot(uint32_t(slot));
}

bool SystemState::IsGroup(const ChannelGroup* group) const
{
    // Only pointer values are compared, so a pointer to a deleted group can be tested without
    // reading through it. A new group at the same address would pass.
    return group != nullptr && std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool SystemState::IsSound(const Sound* sound) const
{
    return sound != nullptr && std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
}

// Takes a sound out of use. The object itself goes at once, but its sample data may still be named
// by a published snapshot and so is usually retired. The sound must be in the sounds list, as the
// erase relies on finding it.
void SystemState::ReleaseSound(SoundObject* sound)
{
    if (initialized)
        StopChannelsOf(sound);
    // The stream thread lets go of its decoder and ring before they go.
    if (sound->stream != nullptr)
        EndStream(sound);
    sounds.erase(std::find(sounds.begin(), sounds.end(), sound));
    if (sound->data != nullptr)
    {
        // With commitSerial at 7, snapshots up to 7 may point to the data and number 8 is the
        // first built without it, so 8 is the serial to wait for. With neither an output nor an
        // initialized system there is no mixing to wait for, and the data is freed directly.
        if (out != nullptr || initialized)
            retiredData.emplace_back(sound->data, commitSerial + 1);
        else
        {
            KitFree(sound->data->samples, sound->data->memoryType);
            KitDelete(sound->data, sound->data->memoryType);
        }
    }
    KitDelete(sound, kMemoryNormal);
}

// Deletes a group while its channels and child groups live on under the master. It must not be
// called for the master itself: the loop over the children appends to the master's list while it
// walks the group's own.
void SystemState::ReleaseGroup(GroupObject* group)
{
    // The units are only detached here, not deleted; they stay in the system's own list.
    for (DSPObject* dsp : group->dsps)
        dsp->group = nullptr;
    for (int slot = 0; slot < maxChannels; ++slot)
        if (channels[slot].inUse && channels[slot].group == group)
            channels[slot].group = masterGroup;
    for (GroupObject* child : group->children)
    {
        child->parent = masterGroup;
        masterGroup->children.push_back(child);
    }
    // The parent's list has to forget the group before the delete, or the next Commit would walk
    // into freed memory.
    if (group->parent != nullptr)
    {
        auto& siblings = group->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), group));
    }
    groups.erase(std::find(groups.begin(), groups.end(), group));
    KitDelete(group, kMemoryNormal);
}

// Frees retired samples, units and stream rings whose serial has been reached, and packs the
// remaining entries to the front of each list in their old order. Passing all skips the serial
// test, which is only right once no thread mixes any more, as in FreeAll.
void SystemState::FreeRetiredData(bool all)
{
    // An output with its own thread may still be mixing from an older snapshot, so the serial the
    // mixer has actually acquired decides. Otherwise it is enough that the commit with that serial
    // was made.
    const bool threaded = out != nullptr && out->Threaded();
    const uint64_t acquired = mixer.AcquiredSerial();
    size_t kept = 0;
    for (size_t i = 0; i < retiredData.size(); ++i)
    {
        auto [data, serial] = retiredData[i];
        if (all || (threaded ? acquired >= serial : commitSerial >= serial))
        {
            KitFree(data->samples, data->memoryType);
            KitDelete(data, data->memoryType);
        }
        else
            retiredData[kept++] = retiredData[i];
    }
    retiredData.resize(kept);
    kept = 0;
    for (size_t i = 0; i < retiredUnits.size(); ++i)
    {
        auto [dsp, serial] = retiredUnits[i];
        if (all || (threaded ? acquired >= serial : commitSerial >= serial))
        {
            // The unit's state is reached through the object, so it is destroyed before the object
            // is deleted.
            DestroyDSPUnitState(dsp->state);
            KitDelete(dsp, kMemoryNormal);
        }
        else
            retiredUnits[kept++] = retiredUnits[i];
    }
    retiredUnits.resize(kept);
    kept = 0;
    for (size_t i = 0; i < retiredRings.size(); ++i)
    {
        auto [ring, serial] = retiredRings[i];
        if (all || (threaded ? acquired >= serial : commitSerial >= serial))
            DestroyStreamRing(ring);
        else
            retiredRings[kept++] = retiredRings[i];
    }
    retiredRings.resize(kept);
}

// The commit --------------------------------------------------------------------------------------------------

void SystemState::Commit()
{
    // Groups breadth first from the master (a fixed order of the tree); the volume product follows the
    // parents, which come first.
    preorder.clear();
    preorder.push_back(masterGroup);
    // The list grows while it is walked, so the loop goes by index and reads the size afresh;
    // iterators would break when push_back reallocates.
    for (size_t i = 0; i < preorder.size(); ++i)
    {
        GroupObject* group = preorder[i];
        group->order = uint32_t(i);
        // A master at 0.5 with a child at 0.8 gives the child 0.4, and a grandchild at 0.5 then
        // gets 0.2.
        group->chainVolume = group->parent != nullptr ? group->parent->chainVolume * group->volume : group->volume;
        for (GroupObject* child : group->children)
            preorder.push_back(child);
    }

    Snapshot& snapshot = mixer.Back();
    // This number ties the snapshot to the retired lists: an object retired while commitSerial was
    // one lower is waiting for exactly this commit.
    snapshot.serial = ++commitSerial;
    snapshot.runs.clear();
    snapshot.buses.clear();
    snapshot.reverbBus = -1;
    // Parameters are copied by value, so later changes to the unit do not reach this snapshot. The
    // handle still points to the unit object itself, which is why units are retired rather than
    // deleted at once.
    auto addRun = [&](DSPObject* dsp) {
        DSPRun run;
        run.handle = dsp;
        run.state = dsp->state;
        run.read = dsp->read;
        std::memcpy(run.params, dsp->params, sizeof(run.params));
        run.resetSerial = dsp->resetSerial;
        run.bypass = dsp->bypass;
        snapshot.runs.push_back(run);
    };
    // A group with units mixes into a bus of its own; the others mix into their parent's.
    for (GroupObject* group : preorder)
    {
        // The parent stands earlier in the list, so its bus is already known. A master without
        // units has no bus, written as -1, and groups below it inherit that until one has units of
        // its own.
        const int32_t parentBus = group->parent != nullptr ? group->parent->bus : -1;
        if (group->dsps.empty())
        {
            group->bus = parentBus;
            continue;
        }
        BusParams bus;
        bus.parent = parentBus;
        bus.firstRun = uint32_t(snapshot.runs.size());
        // Inactive units are left out of the runs, yet the group keeps its bus even if that leaves
        // the run count at 0.
        for (DSPObject* dsp : group->dsps)
            if (dsp->active)
                addRun(dsp);
        bus.runCount = uint32_t(snapshot.runs.size()) - bus.firstRun;
        group->bus = int32_t(snapshot.buses.size());
        snapshot.buses.push_back(bus);
    }
    // The reverb bus is added after the group buses and before the voices, because the voices
    // check reverbBus to decide whether they send to it.
    if (reverbUnit != nullptr && reverbOn)
    {
        BusParams bus;
        bus.firstRun = uint32_t(snapshot.runs.size());
        addRun(reverbUnit);
        bus.runCount = 1;
        snapshot.reverbBus = int32_t(snapshot.buses.size());
        snapshot.buses.push_back(bus);
    }
    orderKeys.clear();
    // Up crossed with forward points to the listener's right: up (0,1,0) and forward (0,0,1) give
    // (1,0,0). The vectors need not be of unit length, since the pan divides by the length of this
    // one.
    const Vector right = Cross(listenerUp, listenerForward);
    const float rightLength = Length(right);
    for (int slot = 0; slot < maxChannels; ++slot)
    {
        ChannelMirror& m = channels[slot];
        VoiceParams& p = snapshot.voices[slot];
        if (!m.inUse)
        {
            // Defaults are written even for unused slots, so that a voice left in this buffer by
            // an earlier commit does not come back.
            p = VoiceParams();
            continue;
        }
        // Packs group order above slot number so that one plain sort orders by group and then by
        // slot. Group order 2 with slot 5 gives 0x20005, and the low 16 bits return the slot
        // afterwards.
        orderKeys.push_back(m.group->order << 16 | uint32_t(slot));
        p.generation = m.generation;
        p.seekSerial = m.seekSerial;
        p.seekPosition = m.seekPosition;
        p.data = m.sound != nullptr ? m.sound->data : nullptr;
        p.ring = m.ring;
        p.bus = m.group->bus;
        // Two separate facts: unit says that the channel plays a unit rather than a sound, while
        // run stays at -1 as long as that unit is inactive.
        p.unit = m.dsp != nullptr;
        p.run = -1;
        if (m.dsp != nullptr && m.dsp->active)
        {
            p.run = int32_t(snapshot.runs.size());
            addRun(m.dsp);
        }
        p.loop = (m.mode & kModeLoopNormal) != 0;
        p.paused = m.paused;
        p.hasStart = m.hasDelay;
        p.startClock = m.delayStart;

        float gain = m.mute ? 0.0f : m.volume * m.group->chainVolume;
        float pan = m.pan;
        double doppler = 1.0;
        if ((m.mode & kMode3D) != 0)
        {
            const Vector offset = Sub(m.position, listenerPosition);
            const float distance = Length(offset);
            float attenuation;
            if (m.sound != nullptr && (m.sound->mode & kMode3DCustomRolloff) != 0 && rolloff != nullptr)
            {
                // The callback runs inside Commit, on the thread that commits. Its result is made
                // finite and negative values become 0, but there is no upper limit, so a callback
                // can also amplify.
                attenuation = Finite(rolloff(HandleOf(uint32_t(slot)), distance));
                attenuation = attenuation < 0.0f ? 0.0f : attenuation;
            }
            else
            {
                // Inverse rolloff with the distance held between minimum and maximum. With minimum
                // 1, maximum 100 and scale 1, a distance of 4 gives 1 / (1 + 3) = 0.25, and beyond
                // 100 the level stays at 0.01. A denominator of 0 falls back to full level.
                const float d = std::min(std::max(distance, m.minDistance), m.maxDistance);
                const float denominator = m.minDistance + rolloffScale * (d - m.minDistance);
                attenuation = denominator > 0.0f ? m.minDistance / denominator : 1.0f;
            }
            float cone = 1.0f;
            const float orientationLength = Length(m.coneOrientation);
            if (orientationLength > 0.0f && distance > 0.0f &&
                (m.coneInside < 360.0f || m.coneOutside < 360.0f))
            {
                // The offset runs from listener to source, so the minus sign measures the cone's
                // axis against the direction back to the listener.
                const float c = -Dot(m.coneOrientation, offset) / (orientationLength * distance);
                // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp.
                // The angle is doubled because the cone limits are full opening angles: a listener
                // 45 degrees off the axis counts as 90.
                const float angle = std::acos(std::min(1.0f, std::max(-1.0f, c))) * kRadiansToDegrees * 2.0f;
                if (angle <= m.coneInside)
                    cone = 1.0f;
                else if (angle >= m.coneOutside)
                    cone = m.coneOutsideVolume;
                else
                    cone = 1.0f + (m.coneOutsideVolume - 1.0f) * (angle - m.coneInside) / (m.coneOutside - m.coneInside);
            }
            float pan3D = 0.0f;
            // The sine of the angle to the side: 0 ahead or behind, 1 directly to the right, about
            // 0.71 at 45 degrees. A source at the listener's position, or an up vector parallel to
            // forward, has no side and stays centred.
            if (distance > 0.0f && rightLength > 0.0f)
                pan3D = std::min(1.0f, std::max(-1.0f, Dot(offset, right) / (distance * rightLength)));
            // Spread pulls the source towards the centre: 180 halves the pan and 360 removes it.
            pan3D *= 1.0f - m.spread / 360.0f;
            // A pan level of 0 leaves the channel's own pan, 1 uses the position alone, and values
            // between mix the two.
            pan = pan * (1.0f - m.panLevel) + pan3D * m.panLevel;
            const float k = m.dopplerLevel * dopplerScale;
            if (distance > 0.0f && k > 0.0f)
            {
                // The distance factor brings the speed of sound into the same units per second as
                // the velocities.
                const float c = kSpeedOfSound * distanceFactor;
                // Speeds towards each other along the line listener -> source.
                const float listenerToward = Dot(listenerVelocity, offset) / distance;
                const float sourceToward = -Dot(m.velocity, offset) / distance;
                const double numerator = double(c) + double(k) * listenerToward;
                const double denominator = double(c) - double(k) * sourceToward;
                // With both scales at 1, a source approaching a still listener at 34.3 gives 343 /
                // 308.7, or about 1.11 times the pitch. A source at or above the scaled speed of
                // sound makes the denominator zero or negative and takes the upper limit directly;
                // the result is held between a quarter and four times.
                doppler = denominator <= 0.0 ? 4.0 : numerator / denominator;
                doppler = std::min(4.0, std::max(0.25, doppler));
            }
            gain *= attenuation * cone;
        }
        // Pan only lowers the far side and leaves the near side at full gain: 0.5 gives left 0.5
        // and right 1, and the centre gives 1 on both.
        p.gainLeft = gain * std::min(1.0f, 1.0f - pan);
        p.gainRight = gain * std::min(1.0f, 1.0f + pan);
        // A room level of -10000 or lower counts as no send at all. 2D channels do not feed the
        // reverb.
        p.send = snapshot.reverbBus >= 0 && (m.mode & kMode3D) != 0 && m.reverb.room > -10000;
        if (p.send)
        {
            // The room level is in hundredths of a decibel: -2000 gives a factor of 0.1 and 0
            // gives 1. Positive levels are cut to 0, so the send is no louder than the dry voice.
            const float send = std::pow(10.0f, float(std::min(m.reverb.room, 0)) / 2000.0f);
            p.sendLeft = p.gainLeft * send;
            p.sendRight = p.gainRight * send;
        }
        // The step through the source per output frame, in fixed point with 32 fractional bits. A
        // source at the output rate gives 4294967296, one at half that rate 2147483648.
        p.step = std::llround(double(m.frequency) * doppler / double(kOutputRate) * 4294967296.0);
    }
    // Room for one interleaved block per bus, sized once the reverb bus has been counted as well.
    snapshot.busBuffers.resize(snapshot.buses.size() * blockLength * kOutputChannels);
    std::sort(orderKeys.begin(), orderKeys.end());
    snapshot.orderCount = uint32_t(orderKeys.size());
    for (size_t i = 0; i < orderKeys.size(); ++i)
        snapshot.order[i] = uint16_t(orderKeys[i] & 0xffffu);
    // Comes last because the snapshot has to be complete before the mixer can pick it up.
    mixer.Publish();
}

// Frees the slots whose voice the mixer has reported as ended. Comparing generations keeps an old
// report from stopping a newer sound that has since taken the same slot.
void SystemState::RetireEnded()
{
    for (int slot = 0; slot < maxChannels; ++slot)
        if (channels[slot].inUse && mixer.EndedGeneration(uint32_t(slot)) == channels[slot].generation)
            FreeSlot(uint32_t(slot));
}

// Mixes on the calling thread. Scratch holds a single block and is used again for each one; longer
// recordings go through the keep buffer or the tee set on the mixer.
void SystemState::MixCaptureBlocks(uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
        mixer.MixBlock(scratch);
}

// Outputs ------------------------------------------------------------------------------------------------------

Result SystemState::StartOutput()
{
    // Outputs with a thread of their own get the stream thread; the others decode before each block
    // (set once no thread of an output runs).
    mixer.SetBeforeBlock(nullptr, nullptr);
    const Result result = OpenOutput();
    streamsBeforeBlock = out == nullptr || !out->Threaded();
    if (streamsBeforeBlock)
        mixer.SetBeforeBlock(&SystemState::RefillStreams, this);
    return result;
}

// Picks the output and falls back to the null output when a device or the loopback cannot be
// opened. The error result is left for the case where even the null output cannot be created.
// StopOutput must have run before a second call, since out is overwritten.
Result SystemState::OpenOutput()
{
    HostAudioChoice host = HostChoice();
    virtualTime = false;
    clockSeconds = nullptr;
    mixer.SetKeep(nullptr);
    int chosen = output;
    // The host's choice counts only under auto-detect; an output set explicitly through setOutput
    // wins over it.
    if (chosen == kOutputAutoDetect)
    {
        if (host.output == HostOutput::kNull)
            chosen = kOutputNoSound;
        else if (host.output == HostOutput::kCaptureVirtual)
        {
            chosen = kOutputCapture;
            // Without a clock function the virtual capture acts as plain capture, driven by
            // mixBlocks.
            virtualTime = host.clockSeconds != nullptr;
            clockSeconds = host.clockSeconds;
            virtualBlocks = 0;
        }
    }
    if (chosen == kOutputCapture)
    {
        // Frames are kept only for plain capture. Under virtual time update goes on mixing for as
        // long as the program runs, and keeping them would grow the buffer without end.
        if (!virtualTime)
            mixer.SetKeep(&captured);
        // Capture has no output object, so out stays null; other code reads that as an output
        // without a thread.
        activeOutput = kOutputCapture;
        return kOk;
    }
    if (chosen == kOutputOpenALLoopback)
    {
        out = CreateOpenALLoopbackSink(mixer, blockCount);
        activeOutput = out != nullptr ? kOutputOpenALLoopback : kOutputNoSound;
        if (out != nullptr)
            return kOk;
        chosen = kOutputNoSound;
    }
    if (chosen == kOutputAutoDetect)
    {
        std::string name = HookDeviceName();
        // A device name from the hook takes precedence over the driver index. Index 0, or an index
        // no longer in the list, leaves the name empty.
        if (name.empty() && driver > 0)
        {
            KitVector<KitString> names = ListOpenALDevices();
            if (size_t(driver) < names.size())
                name = names[size_t(driver)].c_str();
        }
        out = CreateOpenALSink(mixer, name.c_str(), blockCount);
        if (out != nullptr)
        {
            activeOutput = kOutputAutoDetect;
            return kOk;
        }
        if (host.log != nullptr)
            host.log("no audio device: sound is off");
    }
    out = CreateNullOutput(mixer);
    activeOutput = kOutputNoSound;
    return out != nullptr ? kOk : kErrMemory;
}

void SystemState::StopOutput()
{
    // Stopped first, so that its thread no longer mixes when the object is deleted.
    if (out != nullptr)
        out->Stop();
    DeleteOutput(out);
    out = nullptr;
}

// Tears everything down in dependency order and leaves the system ready for another init. It also
// serves the destructor and a failed init, so it has to cope with members that are still null.
// Settings such as the driver, output and block size are kept.
void SystemState::FreeAll()
{
    // Both threads stop before anything is released, because they read the sounds, units and rings
    // freed below.
    StopOutput();
    StopStreamThread();
    if (tee != nullptr)
    {
        // The mixer is made to drop the writer before the writer is deleted.
        mixer.SetTee(nullptr);
        KitDelete(tee, kMemoryNormal);
        tee = nullptr;
    }
    // ReleaseSound takes its sound off the list, which is what ends the loop. Since initialized is
    // still set here, the sample data goes to the retired list and is freed a few steps further
    // down.
    while (!sounds.empty())
        ReleaseSound(sounds.back());
    while (!reverbs.empty())
        ReleaseReverb(reverbs.back());
    while (!dsps.empty())
        ReleaseDSP(dsps.back());
    if (reverbUnit != nullptr)
    {
        // The serial is irrelevant here, as the next step frees every entry regardless.
        retiredUnits.emplace_back(reverbUnit, 0);
        reverbUnit = nullptr;
    }
    FreeRetiredData(true);
    // The groups are deleted directly rather than through ReleaseGroup, which would only hang
    // children under a master that is going too. The master is in this list as well.
    for (GroupObject* group : groups)
        KitDelete(group, kMemoryNormal);
    groups.clear();
    masterGroup = nullptr;
    if (channels != nullptr)
    {
        // The array was allocated raw and filled by placement new, so the destructors are called
        // by hand before the memory is returned.
        for (int i = 0; i < maxChannels; ++i)
            channels[i].~ChannelMirror();
        KitFree(channels, kMemoryNormal);
    }
    channels = nullptr;
    maxChannels = 0;
    KitFree(scratch, kMemoryNormal);
    scratch = nullptr;
    mixer.SetKeep(nullptr);
    mixer.Shutdown();
    initialized = false;
    // Give the containers' memory back so that the counts return to zero.
    KitVector<float>().swap(captured);
    KitVector<uint32_t>().swap(orderKeys);
    KitVector<GroupObject*>().swap(preorder);
    KitVector<SoundObject*>().swap(sounds);
    KitVector<GroupObject*>().swap(groups);
    KitVector<std::pair<SoundData*, uint64_t>>().swap(retiredData);
    KitVector<std::pair<DSPObject*, uint64_t>>().swap(retiredUnits);
    KitVector<std::pair<StreamRing*, uint64_t>>().swap(retiredRings);
    KitVector<StreamJob*>().swap(streamJobs);
    KitVector<DSPObject*>().swap(dsps);
    KitVector<ReverbObject*>().swap(reverbs);
}

// System operations ---------------------------------------------------------------------------------------------

Result System::setDebugLevel(unsigned level)
{
    AUDIOKIT_CALL("System::setDebugLevel", level);
    return call_.Done(kOk);
}

Result System::getNumDrivers(int* count)
{
    AUDIOKIT_CALL("System::getNumDrivers");
    if (count == nullptr)
        return call_.Done(kErrInvalidParam);
    SystemState* s = StateOf(this);
    // A count of 0 or more from the hook overrides everything below; a negative one means that the
    // hook has no say.
    const int hooked = HookDriverCount();
    if (hooked >= 0)
    {
        *count = hooked;
        return call_.Done(kOk);
    }
    if (s->output == kOutputCapture || s->output == kOutputOpenALLoopback)
    {
        *count = 1;
        return call_.Done(kOk);
    }
    HostAudioChoice host = HostChoice();
    if (host.output == HostOutput::kNull)
        *count = 0;
    else if (host.output == HostOutput::kCaptureVirtual)
        *count = 1;
    else
    {
        KitVector<KitString> names = ListOpenALDevices();
        std::string name = HookDeviceName();
        bool listed = name.empty();
        // A device name from the hook has to appear in the list, while an empty name passes. The
        // device must also answer the probe, and then at least 1 is reported even if the list came
        // back empty.
        for (const KitString& known : names)
            listed = listed || name == known.c_str();
        *count = listed && ProbeOpenALDevice(name.c_str()) ? std::max<int>(1, int(names.size())) : 0;
    }
    return call_.Done(kOk);
}

Result System::getDriver(int* driver) const
{
    AUDIOKIT_CALL("System::getDriver");
    if (driver == nullptr)
        return call_.Done(kErrInvalidParam);
    *driver = static_cast<const SystemState*>(this)->driver;
    return call_.Done(kOk);
}

Result System::getDriverInfo(int driver, char* name, int nameLength) const
{
    AUDIOKIT_CALL("System::getDriverInfo", driver, nameLength);
    if (name == nullptr || nameLength <= 0 || driver < 0)
        return call_.Done(kErrInvalidParam);
    KitVector<KitString> names = ListOpenALDevices();
    // Index 0 is given the name "default" when no device is listed; any other index outside the
    // list is an error.
    std::string text = size_t(driver) < names.size() ? std::string(names[size_t(driver)].c_str())
                       : driver == 0                 ? std::string("default")
                                                     : std::string();
    if (text.empty())
        return call_.Done(kErrInvalidParam);
    // Cuts a long name to nameLength - 1 characters and still ends it with a zero.
    std::snprintf(name, size_t(nameLength), "%s", text.c_str());
    return call_.Done(kOk);
}

Result System::getDriverCaps(int driver, unsigned* caps, int* minFrequency, int* maxFrequency, int* speakerMode)
{
    AUDIOKIT_CALL("System::getDriverCaps", driver);
    if (driver < 0)
        return call_.Done(kErrInvalidParam);
    if (caps != nullptr)
        *caps = kDriverCapsSoftwareMixing | kDriverCapsFloatOutput;
    if (minFrequency != nullptr)
        *minFrequency = kOutputRate;
    if (maxFrequency != nullptr)
        *maxFrequency = kOutputRate;
    if (speakerMode != nullptr)
    {
        const int hooked = HookDriverSpeakerMode();
        *speakerMode = hooked >= 0 ? hooked : kSpeakerModeStereo;
    }
    return call_.Done(kOk);
}

Result System::setDriver(int driver)
{
    AUDIOKIT_CALL("System::setDriver", driver);
    SystemState* s = StateOf(this);
    if (driver < 0)
        return call_.Done(kErrInvalidParam);
    const size_t listed = ListOpenALDevices().size();
    // Index 0 is accepted even when the list is empty, matching getDriverInfo.
    if (driver > 0 && size_t(driver) >= listed)
        return call_.Done(kErrInvalidParam);
    s->driver = driver;
    // Only a running device output is moved at once; otherwise the index is stored for the next
    // OpenOutput.
    if (!s->initialized || s->activeOutput != kOutputAutoDetect)
        return call_.Done(kOk);
    // Moves the real-time mix to the newly chosen device; the null output takes over when it fails.
    s->StopOutput();
    s->StartOutput();
    // An error here does not mean the system has stopped: it goes on with the null output, and
    // sounds keep their channels.
    return call_.Done(s->activeOutput == kOutputAutoDetect ? kOk : kErrOutputInit);
}

Result System::setOutput(int output)
{
    AUDIOKIT_CALL("System::setOutput", output);
    SystemState* s = StateOf(this);
    if (s->initialized)
        return call_.Done(kErrInitialized);
    if (output != kOutputAutoDetect && output != kOutputNoSound && output != kOutputCapture && output != kOutputOpenALLoopback)
        return call_.Done(kErrInvalidParam);
    s->output = output;
    return call_.Done(kOk);
}

Result System::getOutput(int* output) const
{
    AUDIOKIT_CALL("System::getOutput");
    if (output == nullptr)
        return call_.Done(kErrInvalidParam);
    const SystemState* s = static_cast<const SystemState*>(this);
    *output = s->initialized ? s->activeOutput : s->output;
    return call_.Done(kOk);
}

Result System::setSpeakerMode(int mode)
{
    AUDIOKIT_CALL("System::setSpeakerMode", mode);
    SystemState* s = StateOf(this);
    if (s->initialized)
        return call_.Done(kErrInitialized);
    if (mode != kSpeakerModeMono && mode != kSpeakerModeStereo && !HookAcceptAnySpeakerMode())
        return call_.Done(kErrInvalidSpeakerMode);
    s->speakerMode = mode;
    return call_.Done(kOk);
}

Result System::getSpeakerMode(int* mode) const
{
    AUDIOKIT_CALL("System::getSpeakerMode");
    if (mode == nullptr)
        return call_.Done(kErrInvalidParam);
    *mode = static_cast<const SystemState*>(this)->speakerMode;
    return call_.Done(kOk);
}

Result System::setDSPBufferSize(unsigned length, int count)
{
    AUDIOKIT_CALL("System::setDSPBufferSize", length, count);
    SystemState* s = StateOf(this);
    if (s->initialized)
        return call_.Done(kErrInitialized);
    // The length must be a multiple of 16: 1008 passes and 1000 does not. Changes are refused
    // after init because scratch and the mixer are sized from it there.
    if (length < 64 || length > 16384 || length % 16 != 0 || count < 2 || count > 16)
        return call_.Done(kErrInvalidParam);
    s->blockLength = length;
    s->blockCount = count;
    return call_.Done(kOk);
}

Result System::getDSPBufferSize(unsigned* length, int* count) const
{
    AUDIOKIT_CALL("System::getDSPBufferSize");
    const SystemState* s = static_cast<const SystemState*>(this);
    if (length != nullptr)
        *length = s->blockLength;
    if (count != nullptr)
        *count = s->blockCount;
    return call_.Done(kOk);
}

// Allocates, builds the master group, commits a first snapshot and starts the output last, so that
// a mixing thread finds a complete state. A failure on the way undoes the work through FreeAll and
// leaves the system uninitialized.
Result System::init(int maxChannels, unsigned flags, void* extraDriverData)
{
    AUDIOKIT_CALL("System::init", maxChannels, flags, static_cast<const void*>(extraDriverData));
    SystemState* s = StateOf(this);
    if (s->initialized)
        return call_.Done(kErrInitialized);
    if (maxChannels < 1 || maxChannels > kMaxChannels)
        return call_.Done(kErrInvalidParam);
    s->channels = static_cast<ChannelMirror*>(KitAlloc(sizeof(ChannelMirror) * size_t(maxChannels), kMemoryNormal));
    s->scratch = static_cast<float*>(KitAlloc(sizeof(float) * s->blockLength * kOutputChannels, kMemoryNormal));
    s->masterGroup = KitNew<GroupObject>(kMemoryNormal);
    if (s->channels == nullptr || s->scratch == nullptr || s->masterGroup == nullptr ||
        !s->mixer.Init(maxChannels, s->blockLength))
    {
        // Freed by hand because no mirror has been constructed yet, and the master is not in the
        // groups list from which FreeAll would delete it.
        KitFree(s->channels, kMemoryNormal);
        s->channels = nullptr;
        KitDelete(s->masterGroup, kMemoryNormal);
        s->masterGroup = nullptr;
        s->FreeAll();
        return call_.Done(kErrMemory);
    }
    s->maxChannels = maxChannels;
    for (int i = 0; i < maxChannels; ++i)
        new (&s->channels[i]) ChannelMirror();
    s->masterGroup->system = s;
    s->masterGroup->id = s->nextObjectId++;
    s->masterGroup->name = "master";
    s->masterGroup->master = true;
    s->groups.push_back(s->masterGroup);
    // The first commit therefore carries serial 1.
    s->commitSerial = 0;
    s->initialized = true;
    // The mixer starts from an empty snapshot.
    s->Commit();
    HostAudioChoice host = HostChoice();
    if (host.wavPath != nullptr)
    {
        s->tee = KitNew<WavWriter>(kMemoryNormal);
        // A file that cannot be opened costs only the recording, not the init. The unused writer
        // stays in tee until FreeAll deletes it.
        if (s->tee != nullptr && s->tee->Open(host.wavPath))
            s->mixer.SetTee(s->tee);
        else if (host.log != nullptr)
            host.log("the audio file for --audio-wav cannot be written");
    }
    Result started = s->StartOutput();
    if (started != kOk)
    {
        s->FreeAll();
        return call_.Done(started);
    }
    return call_.Done(kOk);
}

Result System::setStreamBufferSize(unsigned size, unsigned timeUnit)
{
    AUDIOKIT_CALL("System::setStreamBufferSize", size, timeUnit);
    SystemState* s = StateOf(this);
    // Size and unit are checked and stored together, and may be changed both before and after
    // init.
    if (size == 0 || (timeUnit != kTimeUnitMS && timeUnit != kTimeUnitPCM && timeUnit != kTimeUnitPCMBytes &&
                      timeUnit != kTimeUnitRawBytes))
        return call_.Done(kErrInvalidParam);
    s->streamBufferSize = size;
    s->streamBufferUnit = timeUnit;
    return call_.Done(kOk);
}

Result System::getStreamBufferSize(unsigned* size, unsigned* timeUnit) const
{
    AUDIOKIT_CALL("System::getStreamBufferSize");
    const SystemState* s = static_cast<const SystemState*>(this);
    if (size != nullptr)
        *size = s->streamBufferSize;
    if (timeUnit != nullptr)
        *timeUnit = s->streamBufferUnit;
    return call_.Done(kOk);
}

Result System::setCallback(SystemCallback callback)
{
    AUDIOKIT_CALL("System::setCallback", reinterpret_cast<const void*>(callback));
    StateOf(this)->callback = callback;
    return call_.Done(kOk);
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    AUDIOKIT_CALL("System::set3DRolloffCallback", reinterpret_cast<const void*>(callback));
    StateOf(this)->rolloff = callback;
    return call_.Done(kOk);
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    AUDIOKIT_CALL("System::getMasterChannelGroup");
    SystemState* s = StateOf(this);
    if (group == nullptr)
        return call_.Done(kErrInvalidParam);
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    *group = s->masterGroup;
    return call_.Done(kOk);
}

// Each new group starts under the master. It goes into two lists: the master's children, which
// Commit walks, and groups, which owns it and lets IsGroup recognise it.
Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    AUDIOKIT_CALL("System::createChannelGroup", name);
    SystemState* s = StateOf(this);
    if (group == nullptr)
        return call_.Done(kErrInvalidParam);
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    GroupObject* created = KitNew<GroupObject>(kMemoryNormal);
    if (created == nullptr)
        return call_.Done(kErrMemory);
    created->system = s;
    created->id = s->nextObjectId++;
    // Copies at most 255 bytes, and strnlen looks no further than that for the end.
    if (name != nullptr)
        created->name.assign(name, strnlen(name, 255));
    created->parent = s->masterGroup;
    s->masterGroup->children.push_back(created);
    s->groups.push_back(created);
    *group = created;
    return call_.Done(kOk);
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    AUDIOKIT_CALL("System::set3DSettings", dopplerScale, distanceFactor, rolloffScale);
    // Values are made finite before the range checks, since NaN compares false with everything and
    // would slip through. Nothing is stored unless all three pass.
    dopplerScale = Finite(dopplerScale);
    distanceFactor = Finite(distanceFactor);
    rolloffScale = Finite(rolloffScale);
    if (dopplerScale < 0.0f || dopplerScale > 10.0f || distanceFactor <= 0.0f || distanceFactor > 1e6f ||
        rolloffScale < 0.0f || rolloffScale > 1e6f)
        return call_.Done(kErrInvalidParam);
    SystemState* s = StateOf(this);
    s->dopplerScale = dopplerScale;
    s->distanceFactor = distanceFactor;
    s->rolloffScale = rolloffScale;
    return call_.Done(kOk);
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const
{
    AUDIOKIT_CALL("System::get3DSettings");
    const SystemState* s = static_cast<const SystemState*>(this);
    if (dopplerScale != nullptr)
        *dopplerScale = s->dopplerScale;
    if (distanceFactor != nullptr)
        *distanceFactor = s->distanceFactor;
    if (rolloffScale != nullptr)
        *rolloffScale = s->rolloffScale;
    return call_.Done(kOk);
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    AUDIOKIT_CALL("System::set3DListenerAttributes", listener, position, velocity, forward, up);
    // There is one listener. A null pointer leaves that attribute as it was, so a caller can move
    // the listener without repeating its orientation.
    if (listener != 0)
        return call_.Done(kErrInvalidParam);
    SystemState* s = StateOf(this);
    if (position != nullptr)
        s->listenerPosition = Finite(*position);
    if (velocity != nullptr)
        s->listenerVelocity = Finite(*velocity);
    if (forward != nullptr)
        s->listenerForward = Finite(*forward);
    if (up != nullptr)
        s->listenerUp = Finite(*up);
    return call_.Done(kOk);
}

Result System::getDSPClock(unsigned* high, unsigned* low) const
{
    AUDIOKIT_CALL("System::getDSPClock");
    if (high == nullptr || low == nullptr)
        return call_.Done(kErrInvalidParam);
    const SystemState* s = static_cast<const SystemState*>(this);
    const uint64_t clock = s->initialized ? s->mixer.Clock() : 0;
    *high = unsigned(clock >> 32);
    *low = unsigned(clock);
    return call_.Done(kOk);
}

Result System::getSoftwareFormat(int* sampleRate, int* format, int* outputChannels, int* maxInputChannels,
                                 int* resampleMethod, int* bits) const
{
    AUDIOKIT_CALL("System::getSoftwareFormat");
    if (sampleRate != nullptr)
        *sampleRate = kOutputRate;
    if (format != nullptr)
        *format = kFormatPCMFloat;
    if (outputChannels != nullptr)
        *outputChannels = kOutputChannels;
    if (maxInputChannels != nullptr)
        *maxInputChannels = kMaxInputChannels;
    if (resampleMethod != nullptr)
        *resampleMethod = 1; // linear
    if (bits != nullptr)
        *bits = 32;
    return call_.Done(kOk);
}

// Finds a slot for a new sound, empties it and returns its number, or -1 if the busy channels are
// all more important. An explicit index is taken over whatever plays there; the caller has to have
// checked its range.
int SystemState::TakeSlot(int channelIndex)
{
    int slot = channelIndex;
    if (slot == kChannelFree)
    {
        for (int i = 0; i < maxChannels && slot < 0; ++i)
        {
            const ChannelMirror& m = channels[i];
            // A voice the mixer has finished counts as free even if RetireEnded has not swept it
            // yet.
            if (!m.inUse || mixer.EndedGeneration(uint32_t(i)) == m.generation)
                slot = i;
        }
        if (slot < 0)
        {
            // The least important channel; among equals the one playing longest.
            int victim = -1;
            for (int i = 0; i < maxChannels; ++i)
            {
                const ChannelMirror& m = channels[i];
                // A higher number means less important, and a lower play serial means started
                // earlier. Priorities 128, 200, 200 with serials 1, 9, 4 pick the third slot.
                if (victim < 0 || m.priority > channels[victim].priority ||
                    (m.priority == channels[victim].priority && m.playSerial < channels[victim].playSerial))
                    victim = i;
            }
            if (victim < 0 || channels[victim].priority < kNewChannelPriority)
                return -1;
            slot = victim;
        }
    }
    FreeSlot(uint32_t(slot));
    return slot;
}

Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel* channel)
{
    AUDIOKIT_CALL("System::playSound", channelIndex, static_cast<const Sound*>(sound), paused);
    SystemState* s = StateOf(this);
    if (channel == nullptr || sound == nullptr)
        return call_.Done(kErrInvalidParam);
    *channel = Channel();
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    if (!s->IsSound(sound))
        return call_.Done(kErrInvalidHandle);
    if (channelIndex < kChannelFree || channelIndex >= s->maxChannels)
        return call_.Done(kErrInvalidParam);
    SoundObject* object = static_cast<SoundObject*>(sound);
    // One channel per stream sound: a new play stops the earlier one and starts from the beginning.
    if ((object->mode & kModeCreateStream) != 0)
        s->StopChannelsOf(object);
    const int slot = s->TakeSlot(channelIndex);
    if (slot < 0)
        return call_.Done(kErrNoFreeChannel);
    ChannelMirror& m = s->channels[slot];
    m.inUse = true;
    m.sound = object;
    m.group = s->masterGroup;
    m.frequency = object->frequency;
    // Only the loop and dimension bits are copied to the channel, with no loop and 2D as defaults.
    // The custom rolloff bit stays on the sound, where Commit looks it up.
    m.mode = object->mode & (kModeLoopOff | kModeLoopNormal | kMode2D | kMode3D);
    if ((m.mode & (kModeLoopOff | kModeLoopNormal)) == 0)
        m.mode |= kModeLoopOff;
    if ((m.mode & (kMode2D | kMode3D)) == 0)
        m.mode |= kMode2D;
    m.priority = kNewChannelPriority;
    m.paused = paused;
    m.playSerial = ++s->playSerial;
    if (object->stream != nullptr)
    {
        m.ring = s->RestartStream(object, 0);
        if (m.ring == nullptr)
        {
            // The slot is already marked as in use, so it has to be given back when the stream has
            // no ring.
            s->FreeSlot(uint32_t(slot));
            return call_.Done(kErrMemory);
        }
    }
    *channel = s->HandleOf(uint32_t(slot));
    call_.Args(*channel);
    return call_.Done(kOk);
}

Result System::update()
{
    AUDIOKIT_CALL("System::update");
    SystemState* s = StateOf(this);
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    // Both sources are asked before the callback runs, so a change flagged by both leads to one
    // call.
    bool deviceChange = TakeDeviceChangeTrigger(this);
    if (s->out != nullptr && s->out->TakeDeviceChange())
        deviceChange = true;
    if (deviceChange && s->callback != nullptr)
        s->callback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
    // The callback may have closed the system, in which case the mirrors are gone.
    if (!s->initialized)
        return call_.Done(kOk);
    // Ended channels leave before the commit so that the new snapshot does not carry them, and the
    // reverb is blended first so that its values are in it.
    s->RetireEnded();
    s->BlendReverbs();
    s->Commit();
    if (s->virtualTime && s->clockSeconds != nullptr)
    {
        const double elapsed = s->clockSeconds();
        // Counts whole blocks since the clock's zero, not since the last update, so remainders are
        // not lost. At a block length of 1024, 5000 elapsed frames make 4 blocks, and with 3
        // already mixed one more is due. A negative, NaN or huge time gives 0.
        const uint64_t due = elapsed > 0.0 && elapsed < 1e9 ? uint64_t(elapsed * kOutputRate) / s->blockLength : 0;
        if (due > s->virtualBlocks)
        {
            s->MixCaptureBlocks(due - s->virtualBlocks);
            s->virtualBlocks = due;
        }
    }
    // Runs after the commit and any virtual mixing, so objects released since the previous update
    // can already have reached their serial.
    s->FreeRetiredData(false);
    return call_.Done(kOk);
}

Result System::getChannelsPlaying(int* count) const
{
    AUDIOKIT_CALL("System::getChannelsPlaying");
    if (count == nullptr)
        return call_.Done(kErrInvalidParam);
    const SystemState* s = static_cast<const SystemState*>(this);
    int playing = 0;
    // Leaves out voices that have ended but still hold their slot until the next update.
    for (int i = 0; i < s->maxChannels; ++i)
        if (s->channels[i].inUse && s->mixer.EndedGeneration(uint32_t(i)) != s->channels[i].generation)
            ++playing;
    *count = playing;
    return call_.Done(kOk);
}

// Ends playback but keeps the system object and its settings, so init can be called again. Sounds
// and groups made by this system are deleted with it, and the caller's pointers to them become
// invalid.
Result System::close()
{
    AUDIOKIT_CALL("System::close");
    // A stream callback runs on the thread close would join.
    if (t_InStreamCallback)
        return call_.Done(kErrInvalidParam);
    SystemState* s = StateOf(this);
    s->FreeAll();
    return call_.Done(kOk);
}

Result System::release()
{
    AUDIOKIT_CALL("System::release");
    // As in close: the destructor's FreeAll stops the stream thread, which cannot wait for itself.
    if (t_InStreamCallback)
        return call_.Done(kErrInvalidParam);
    KitDelete(StateOf(this), kMemoryNormal);
    return call_.Done(kOk);
}

// The capture output ------------------------------------------------------------------------------------------

Result System::mixBlocks(unsigned count)
{
    AUDIOKIT_CALL("System::mixBlocks", count);
    SystemState* s = StateOf(this);
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    // Manual mixing is for plain capture only; under virtual time update alone decides how many
    // blocks are mixed.
    if (s->activeOutput != kOutputCapture || s->virtualTime)
        return call_.Done(kErrInvalidParam);
    try
    {
        // Reserves the whole growth up front, so running out of memory is reported before the
        // first block is mixed and not half way through.
        s->captured.reserve(s->captured.size() + size_t(count) * s->blockLength * kOutputChannels);
    }
    catch (const std::bad_alloc&)
    {
        return call_.Done(kErrMemory);
    }
    s->MixCaptureBlocks(count);
    return call_.Done(kOk);
}

// Returns the buffer itself, not a copy. The pointer holds until the buffer next grows, or until
// close empties it. A frame is one sample for each output channel, hence the division.
const float* System::capturedFrames(size_t* frameCount) const
{
    const SystemState* s = static_cast<const SystemState*>(this);
    if (frameCount != nullptr)
        *frameCount = s->captured.size() / kOutputChannels;
    return s->captured.data();
}

Result System::clearCapturedFrames()
{
    AUDIOKIT_CALL("System::clearCapturedFrames");
    StateOf(this)->captured.clear();
    return call_.Done(kOk);
}

Result System::writeCapturedWav(const char* path) const
{
    AUDIOKIT_CALL("System::writeCapturedWav", path);
    if (path == nullptr)
        return call_.Done(kErrInvalidParam);
    const SystemState* s = static_cast<const SystemState*>(this);
    // Any failure to write the file is reported as kErrFileNotFound.
    return call_.Done(WriteFloatWav(path, s->captured.data(), s->captured.size() / kOutputChannels) ? kOk : kErrFileNotFound);
}

Result RenderLoopback(System* system, float* out, unsigned frames)
{
    SystemState* s = StateOf(system);
    // Works only while the loopback is really running: if it could not be opened, activeOutput has
    // become kOutputNoSound and the call is refused.
    if (!s->initialized || s->activeOutput != kOutputOpenALLoopback || out == nullptr)
        return kErrInvalidParam;
    return RenderOpenALLoopback(s->out, out, frames);
}
} // namespace AudioKit
