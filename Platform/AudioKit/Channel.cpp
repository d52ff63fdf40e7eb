// Channel operations: each changes the main thread's mirror; System::update commits it to the mixer.

#include <cmath>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Upper bound setVolume accepts, itself included; the lower bound there is 0, so a negative volume
// is refused, not treated as a phase flip.
constexpr float kMaxVolume = 16.0f;
// Bounds setFrequency on both sides of zero: negative rates down to -4194304 are accepted as well.
constexpr float kMaxFrequency = 4194304.0f;

// Both ends count as inside. A NaN fails both comparisons and so is out of range.
bool InRange(float value, float low, float high)
{
    return value >= low && value <= high;
}
} // namespace

// Shared prologue of the Channel methods. It puts call_ and m into the caller's scope, so it must
// stand once at the top of a method, never under an unbraced if. A handle without a system, or one
// Lookup does not find, returns kErrInvalidChannel before any argument is judged. The last line
// has no semicolon; the one after the macro's use ends the return.
#define AUDIOKIT_CHANNEL(name, ...)                                                                                \
    AUDIOKIT_CALL(name, *this, ##__VA_ARGS__);                                                                     \
    ChannelMirror* m = m_System != nullptr ? StateOf(m_System)->Lookup(*this) : nullptr;                           \
    if (m == nullptr)                                                                                              \
    return call_.Done(kErrInvalidChannel)

Result Channel::setVolume(float volume)
{
    AUDIOKIT_CHANNEL("Channel::setVolume", volume);
    // The prologue has already received the caller's raw value; from here on only Finite's result
    // is judged and stored.
    volume = Finite(volume);
    if (!InRange(volume, 0.0f, kMaxVolume))
        return call_.Done(kErrInvalidParam);
    m->volume = volume;
    return call_.Done(kOk);
}

Result Channel::getVolume(float* volume) const
{
    AUDIOKIT_CHANNEL("Channel::getVolume");
    // The handle is judged first, so a dead channel with a null pointer answers
    // kErrInvalidChannel, not kErrInvalidParam. On either error nothing is written; the other
    // getters keep the same order.
    if (volume == nullptr)
        return call_.Done(kErrInvalidParam);
    *volume = m->volume;
    return call_.Done(kOk);
}

Result Channel::setFrequency(float frequency)
{
    AUDIOKIT_CHANNEL("Channel::setFrequency", frequency);
    frequency = Finite(frequency);
    if (!InRange(frequency, -kMaxFrequency, kMaxFrequency))
        return call_.Done(kErrInvalidParam);
    m->frequency = frequency;
    return call_.Done(kOk);
}

Result Channel::getFrequency(float* frequency) const
{
    AUDIOKIT_CHANNEL("Channel::getFrequency");
    if (frequency == nullptr)
        return call_.Done(kErrInvalidParam);
    *frequency = m->frequency;
    return call_.Done(kOk);
}

Result Channel::setPan(float pan)
{
    AUDIOKIT_CHANNEL("Channel::setPan", pan);
    pan = Finite(pan);
    if (!InRange(pan, -1.0f, 1.0f))
        return call_.Done(kErrInvalidParam);
    m->pan = pan;
    return call_.Done(kOk);
}

Result Channel::setMute(bool mute)
{
    AUDIOKIT_CHANNEL("Channel::setMute", mute);
    m->mute = mute;
    return call_.Done(kOk);
}

// Loop and dimension are two independent groups, and a group the caller leaves out keeps its
// current bits. With normal looping and 2D set, setMode(kMode3D) gives normal looping and 3D. A
// mode of 0 succeeds and changes nothing.
Result Channel::setMode(unsigned mode)
{
    AUDIOKIT_CHANNEL("Channel::setMode", mode);
    constexpr unsigned kLoop = kModeLoopOff | kModeLoopNormal;
    constexpr unsigned kDimension = kMode2D | kMode3D;
    // Refuses bits outside the two groups, and both bits of one group at once, since these
    // contradict each other. After this test each group holds at most one bit, so the merges below
    // cannot store a contradictory mode.
    if ((mode & ~(kLoop | kDimension)) != 0 || (mode & kLoop) == kLoop || (mode & kDimension) == kDimension)
        return call_.Done(kErrInvalidParam);
    if ((mode & kLoop) != 0)
        m->mode = (m->mode & ~kLoop) | (mode & kLoop);
    if ((mode & kDimension) != 0)
        m->mode = (m->mode & ~kDimension) | (mode & kDimension);
    return call_.Done(kOk);
}

Result Channel::getMode(unsigned* mode) const
{
    AUDIOKIT_CHANNEL("Channel::getMode");
    if (mode == nullptr)
        return call_.Done(kErrInvalidParam);
    *mode = m->mode;
    return call_.Done(kOk);
}

Result Channel::setPriority(int priority)
{
    AUDIOKIT_CHANNEL("Channel::setPriority", priority);
    // Both ends are valid, so there are 257 priorities, not 256.
    if (priority < 0 || priority > 256)
        return call_.Done(kErrInvalidParam);
    m->priority = priority;
    return call_.Done(kOk);
}

Result Channel::getPriority(int* priority) const
{
    AUDIOKIT_CHANNEL("Channel::getPriority");
    if (priority == nullptr)
        return call_.Done(kErrInvalidParam);
    *priority = m->priority;
    return call_.Done(kOk);
}

Result Channel::setPaused(bool paused)
{
    AUDIOKIT_CHANNEL("Channel::setPaused", paused);
    m->paused = paused;
    return call_.Done(kOk);
}

Result Channel::getPaused(bool* paused) const
{
    AUDIOKIT_CHANNEL("Channel::getPaused");
    if (paused == nullptr)
        return call_.Done(kErrInvalidParam);
    *paused = m->paused;
    return call_.Done(kOk);
}

// The answer comes from the mixer, not from the mirror: the channel plays until the mixer reports
// this handle's generation as ended on its slot. For a handle of generation 7, an ended generation
// of 6 gives true and 7 gives false. The paused flag is not consulted, so pausing alone does not
// make this false.
Result Channel::isPlaying(bool* playing) const
{
    AUDIOKIT_CHANNEL("Channel::isPlaying");
    if (playing == nullptr)
        return call_.Done(kErrInvalidParam);
    *playing = StateOf(m_System)->mixer.EndedGeneration(m_Slot) != m_Generation;
    return call_.Done(kOk);
}

Result Channel::stop()
{
    AUDIOKIT_CHANNEL("Channel::stop");
    (void)m;
    // Acts on the system state at once instead of setting a mirror field. The looked-up m served
    // only to prove the handle valid and must not be used after this call.
    StateOf(m_System)->FreeSlot(m_Slot);
    return call_.Done(kOk);
}

Result Channel::setPosition(unsigned position, unsigned timeUnit)
{
    AUDIOKIT_CHANNEL("Channel::setPosition", position, timeUnit);
    if (m->sound == nullptr)
        return call_.Done(kErrInvalidParam); // a unit's channel has no position
    uint64_t frame;
    // Milliseconds convert with the sound's own frequency, not the channel's current one, and
    // round down: at 44100 Hz, 1500 ms is frame 66150 and 1 ms is frame 44.
    if (timeUnit == kTimeUnitPCM)
        frame = position;
    else if (timeUnit == kTimeUnitMS)
        frame = uint64_t(double(position) * double(m->sound->frequency) / 1000.0);
    else
        return call_.Done(kErrInvalidParam);
    const uint32_t frames = m->sound->data != nullptr ? m->sound->data->frames : 0;
    // The last valid target is frames - 1: with 1000 frames, 999 passes and 1000 fails. The
    // exception lets a sound with no frames, or no data, still be set to 0.
    if (frame >= frames && !(frame == 0 && frames == 0))
        return call_.Done(kErrInvalidParam);
    // Everything that can fail for a stream comes before the first write to the mirror, so a
    // refused seek leaves ring, seekSerial and seekPosition as they were.
    if (m->sound->stream != nullptr)
    {
        // A source that cannot seek cannot be repositioned (a seek callback answered 20, or none).
        if (!m->sound->stream->seekable.load(std::memory_order_relaxed))
            return call_.Done(kErrFileCouldNotSeek);
        // A stream plays on from a new ring that starts at the frame.
        StreamRing* ring = StateOf(m_System)->RestartStream(m->sound, frame);
        if (ring == nullptr)
            return call_.Done(kErrMemory);
        m->ring = ring;
    }
    // Counting up makes a repeated seek to the same frame distinguishable from no new seek.
    // getPosition also reads a non-zero serial as "a seek was requested".
    m->seekSerial += 1;
    // Fixed point with the frame in the upper 32 bits and a zero fraction below; getPosition
    // shifts right by 32 to get the frame back.
    m->seekPosition = int64_t(frame) << 32;
    return call_.Done(kOk);
}

Result Channel::getPosition(unsigned* position, unsigned timeUnit) const
{
    AUDIOKIT_CHANNEL("Channel::getPosition", timeUnit);
    if (position == nullptr || (timeUnit != kTimeUnitPCM && timeUnit != kTimeUnitMS))
        return call_.Done(kErrInvalidParam);
    // A channel without a sound reports 0 with kOk, whereas setPosition refuses it. The unit was
    // checked above, so a bad unit fails here too.
    if (m->sound == nullptr)
    {
        *position = 0;
        return call_.Done(kOk);
    }
    // One 64-bit value carries the generation in its upper half and the frame in its lower half,
    // so the two are read together.
    const uint64_t reported = StateOf(m_System)->mixer.PositionOf(m_Slot);
    // For generation 5, a reported 0x0000000500000064 gives frame 100. Any other generation in the
    // upper half means the figure is not this channel's, and it counts as 0.
    uint64_t frame = uint32_t(reported >> 32) == m_Generation ? (reported & 0xffffffffu) : 0;
    // Until the mixer reports for this generation, a requested seek answers with its target
    // instead of 0. Afterwards the mixer's figure is used.
    if (m->seekSerial != 0 && uint32_t(reported >> 32) != m_Generation)
        frame = uint64_t(m->seekPosition >> 32);
    // A looping stream's frames run on across its rounds.
    if (m->sound->stream != nullptr && m->sound->data != nullptr && m->sound->data->frames > 0)
        frame %= m->sound->data->frames;
    *position = timeUnit == kTimeUnitPCM ? unsigned(frame)
                                         : unsigned(double(frame) * 1000.0 / double(m->sound->frequency));
    return call_.Done(kOk);
}

Result Channel::setDelay(int delayType, unsigned high, unsigned low)
{
    AUDIOKIT_CHANNEL("Channel::setDelay", delayType, high, low);
    if (delayType != kDelayDSPClockStart)
        return call_.Done(kErrInvalidParam);
    // A separate flag, because a start of 0 is also a legal clock value.
    m->hasDelay = true;
    // Widening before the shift matters: shifting a 32-bit value by 32 is undefined. High 1 and
    // low 2 make 4294967298.
    m->delayStart = uint64_t(high) << 32 | low;
    return call_.Done(kOk);
}

Result Channel::getDelay(int delayType, unsigned* high, unsigned* low) const
{
    AUDIOKIT_CHANNEL("Channel::getDelay", delayType);
    // Both halves are required, so a caller never gets just one of them. hasDelay is not looked
    // at; the result is whatever delayStart holds.
    if (delayType != kDelayDSPClockStart || high == nullptr || low == nullptr)
        return call_.Done(kErrInvalidParam);
    *high = unsigned(m->delayStart >> 32);
    *low = unsigned(m->delayStart);
    return call_.Done(kOk);
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    AUDIOKIT_CHANNEL("Channel::setChannelGroup", static_cast<const ChannelGroup*>(group));
    SystemState* s = StateOf(m_System);
    if (group == nullptr)
        return call_.Done(kErrInvalidParam);
    // Must precede the downcast below, which checks nothing itself. An unknown pointer answers
    // kErrInvalidHandle, a null one kErrInvalidParam, so null cannot be used to leave a group.
    if (!s->IsGroup(group))
        return call_.Done(kErrInvalidHandle);
    m->group = static_cast<GroupObject*>(group);
    return call_.Done(kOk);
}

Result Channel::getChannelGroup(ChannelGroup** group) const
{
    AUDIOKIT_CHANNEL("Channel::getChannelGroup");
    if (group == nullptr)
        return call_.Done(kErrInvalidParam);
    *group = m->group;
    return call_.Done(kOk);
}

Result Channel::setUserData(void* userData)
{
    AUDIOKIT_CHANNEL("Channel::setUserData", static_cast<const void*>(userData));
    m->userData = userData;
    return call_.Done(kOk);
}

Result Channel::getUserData(void** userData) const
{
    AUDIOKIT_CHANNEL("Channel::getUserData");
    if (userData == nullptr)
        return call_.Done(kErrInvalidParam);
    *userData = m->userData;
    return call_.Done(kOk);
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    AUDIOKIT_CHANNEL("Channel::set3DAttributes", position, velocity);
    // Each pointer is optional: null keeps the current value, and two nulls succeed without a
    // change.
    if (position != nullptr)
        m->position = Finite(*position);
    if (velocity != nullptr)
        m->velocity = Finite(*velocity);
    return call_.Done(kOk);
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    AUDIOKIT_CHANNEL("Channel::set3DMinMaxDistance", minDistance, maxDistance);
    minDistance = Finite(minDistance);
    maxDistance = Finite(maxDistance);
    // Equal distances pass, including 0 and 0; a minimum of 5 with a maximum of 3 fails. Both are
    // judged before either is stored, so the mirror never holds a mixed pair from here.
    if (minDistance < 0.0f || maxDistance < minDistance || maxDistance > 1e9f)
        return call_.Done(kErrInvalidParam);
    m->minDistance = minDistance;
    m->maxDistance = maxDistance;
    return call_.Done(kOk);
}

Result Channel::set3DDopplerLevel(float level)
{
    AUDIOKIT_CHANNEL("Channel::set3DDopplerLevel", level);
    level = Finite(level);
    if (!InRange(level, 0.0f, 5.0f))
        return call_.Done(kErrInvalidParam);
    m->dopplerLevel = level;
    return call_.Done(kOk);
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    AUDIOKIT_CHANNEL("Channel::set3DConeSettings", insideAngle, outsideAngle, outsideVolume);
    insideAngle = Finite(insideAngle);
    outsideAngle = Finite(outsideAngle);
    outsideVolume = Finite(outsideVolume);
    // The inside angle is the lower bound of the outside one: 90 and 90 pass, 90 and 45 fail. The
    // three values are stored together or not at all.
    if (!InRange(insideAngle, 0.0f, 360.0f) || !InRange(outsideAngle, insideAngle, 360.0f) ||
        !InRange(outsideVolume, 0.0f, 1.0f))
        return call_.Done(kErrInvalidParam);
    m->coneInside = insideAngle;
    m->coneOutside = outsideAngle;
    m->coneOutsideVolume = outsideVolume;
    return call_.Done(kOk);
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
    AUDIOKIT_CHANNEL("Channel::set3DConeOrientation", orientation);
    // Unlike in set3DAttributes, null is an error here, as there is nothing else to set.
    if (orientation == nullptr)
        return call_.Done(kErrInvalidParam);
    m->coneOrientation = Finite(*orientation);
    return call_.Done(kOk);
}

Result Channel::set3DPanLevel(float level)
{
    AUDIOKIT_CHANNEL("Channel::set3DPanLevel", level);
    level = Finite(level);
    if (!InRange(level, 0.0f, 1.0f))
        return call_.Done(kErrInvalidParam);
    m->panLevel = level;
    return call_.Done(kOk);
}

Result Channel::set3DSpread(float angle)
{
    AUDIOKIT_CHANNEL("Channel::set3DSpread", angle);
    angle = Finite(angle);
    if (!InRange(angle, 0.0f, 360.0f))
        return call_.Done(kErrInvalidParam);
    m->spread = angle;
    return call_.Done(kOk);
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    AUDIOKIT_CHANNEL("Channel::setReverbProperties");
    if (properties == nullptr)
        return call_.Done(kErrInvalidParam);
    // The whole structure is copied with no check of its fields.
    m->reverb = *properties;
    return call_.Done(kOk);
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties) const
{
    AUDIOKIT_CHANNEL("Channel::getReverbProperties");
    if (properties == nullptr)
        return call_.Done(kErrInvalidParam);
    *properties = m->reverb;
    return call_.Done(kOk);
}

Result Channel::getCurrentSound(Sound** sound) const
{
    AUDIOKIT_CHANNEL("Channel::getCurrentSound");
    // Only the output pointer is checked; a channel without a sound yields a null sound with kOk.
    if (sound == nullptr)
        return call_.Done(kErrInvalidParam);
    *sound = m->sound;
    return call_.Done(kOk);
}

// The index is the slot alone, without the generation, so it does not identify a channel once its
// slot is used again.
Result Channel::getIndex(int* index) const
{
    AUDIOKIT_CHANNEL("Channel::getIndex");
    if (index == nullptr)
        return call_.Done(kErrInvalidParam);
    *index = int(m_Slot);
    return call_.Done(kOk);
}
// Repeats the prologue's lookup by hand, because the macro returns a Result and this returns a
// count. A dead handle, a channel without a ring and a stream without underruns all give 0. The
// count belongs to the current ring, so it changes source when setPosition installs a new one.
unsigned TestHooks::StreamUnderruns(const Channel& channel)
{
    ChannelMirror* m = channel.m_System != nullptr ? StateOf(channel.m_System)->Lookup(channel) : nullptr;
    return m != nullptr && m->ring != nullptr ? m->ring->underruns.load(std::memory_order_relaxed) : 0;
}
} // namespace AudioKit
