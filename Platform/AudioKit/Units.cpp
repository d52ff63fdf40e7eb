// DSP units and 3D reverbs: the main thread's objects. Each commit hands the mixer a copy of the
// parameters of every unit in a chain; a released unit (and its state) is freed once the mixer has taken
// a snapshot without it.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
float Distance(const Vector& a, const Vector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Lists the float fields that setProperties clamps; a new one has to be added here too. Without
// this check Clamp would quietly turn a NaN into the lower bound instead of the call being
// refused.
bool AnyNaN(const ReverbProperties& r)
{
    const float fields[] = {r.environmentDiffusion, r.decayTime,     r.decayHFRatio,    r.decayLFRatio,
                            r.reflectionsDelay,     r.reverbDelay,   r.modulationTime,  r.modulationDepth,
                            r.hfReference,          r.lfReference,   r.diffusion,       r.density};
    for (float f : fields)
        if (std::isnan(f))
            return true;
    return false;
}

// Needs low <= high. Infinities land on the nearer bound. A NaN compares false with everything, so
// std::max keeps low and the result is low; callers that want an error must test for NaN first.
float Clamp(float v, float low, float high)
{
    return std::min(high, std::max(low, v));
}

int ClampInt(int v, int low, int high)
{
    return std::min(high, std::max(low, v));
}
} // namespace

// Only compares addresses and never reads through dsp. The unit that BlendReverbs makes for itself
// is not in dsps, so it is not a valid handle here.
bool SystemState::IsDSP(const DSP* dsp) const
{
    return dsp != nullptr && std::find(dsps.begin(), dsps.end(), dsp) != dsps.end();
}

bool SystemState::IsReverb(const Reverb* reverb) const
{
    return reverb != nullptr && std::find(reverbs.begin(), reverbs.end(), reverb) != reverbs.end();
}

// Builds a unit without registering it: the create calls add theirs to dsps, while BlendReverbs
// keeps its own in reverbUnit. Answers null when either the object or its state cannot be made. A
// custom unit gets neither state nor starting parameters, as its work is done by the read
// callback.
DSPObject* SystemState::NewDSP(int type)
{
    DSPObject* dsp = KitNew<DSPObject>(kMemoryNormal);
    if (dsp == nullptr)
        return nullptr;
    dsp->system = this;
    dsp->type = type;
    if (type != kDSPTypeCustom)
    {
        dsp->state = CreateDSPUnitState(type);
        if (dsp->state == nullptr)
        {
            // Nothing else knows the half-built object yet, so it can be deleted directly instead
            // of being retired.
            KitDelete(dsp, kMemoryNormal);
            return nullptr;
        }
        for (int i = 0; i < DSPParameterSlotCount(type); ++i)
        {
            float low, high;
            // Only the initial value is kept; the range is asked for again when a parameter is
            // set.
            DSPParameterRange(type, i, &low, &high, &dsp->params[i]);
        }
    }
    return dsp;
}

// A unit is in one group's chain, or played on one channel slot, or in neither place, in which
// case nothing happens. It stays in dsps, so the handle remains valid and the unit can be added or
// played again.
void SystemState::DetachDSP(DSPObject* dsp)
{
    if (dsp->group != nullptr)
    {
        auto& chain = dsp->group->dsps;
        // Relies on group being set exactly while the unit is in that group's chain. addDSP sets
        // both and this function clears both; erasing a unit that is not found would be undefined.
        chain.erase(std::find(chain.begin(), chain.end(), dsp));
        dsp->group = nullptr;
    }
    if (dsp->playSlot >= 0)
        FreeSlot(uint32_t(dsp->playSlot));
}

// Detaches first, so that no chain or channel still points at the unit, and then takes it out of
// dsps, from which moment IsDSP refuses the handle.
void SystemState::ReleaseDSP(DSPObject* dsp)
{
    DetachDSP(dsp);
    dsps.erase(std::find(dsps.begin(), dsps.end(), dsp));
    // The next commit is the first one without the unit, so its number goes with it: with
    // commitSerial at 7 the unit is tagged 8.
    retiredUnits.emplace_back(dsp, commitSerial + 1);
}

// Deleted at once, unlike a unit. BlendReverbs reads the zones and passes on only blended numbers,
// so there is no snapshot to wait for.
void SystemState::ReleaseReverb(ReverbObject* reverb)
{
    reverbs.erase(std::find(reverbs.begin(), reverbs.end(), reverb));
    KitDelete(reverb, kMemoryNormal);
}

// Turns all zones that reach the listener into the parameters of one shared reverb unit, as a mean
// weighted by distance. With weights 1 and 0.5, values of 0 and -1200 blend to -600 / 1.5 = -400.
// A single zone at weight 0.5 keeps its own values, but its room level drops by 2000 * log10(2),
// about 602.
void SystemState::BlendReverbs()
{
    // Remembered before the flag is cleared. Each early return below then leaves the reverb off,
    // and the end can tell a fresh start from a continued one.
    const bool wasOn = reverbOn;
    reverbOn = false;
    double weightSum = 0.0;
    double blended[kDSPParameterSlots] = {};
    for (const ReverbObject* reverb : reverbs)
    {
        // An environment of -1 takes a zone out of the blend just as inactivity does.
        if (!reverb->active || reverb->properties.environment == -1)
            continue;
        // The weight is 1 up to minDistance, 0 from maxDistance on, and falls in a straight line
        // between: with 10 and 30, a distance of 15 gives 15 / 20 = 0.75. The last branch is
        // reached only strictly between the two, so equal distances never cause a division by
        // zero.
        const float distance = Distance(reverb->position, listenerPosition);
        float weight;
        if (distance <= reverb->minDistance)
            weight = 1.0f;
        else if (distance >= reverb->maxDistance)
            weight = 0.0f;
        else
            weight = (reverb->maxDistance - distance) / (reverb->maxDistance - reverb->minDistance);
        if (weight <= 0.0f)
            continue;
        float params[kDSPParameterSlots];
        // The blend is made over the unit's parameters and not over the record's fields, so that
        // each slot can be averaged in the same way.
        ReverbRecordToParameters(reverb->properties, params);
        for (int i = 0; i < kDSPParameterSlots; ++i)
            blended[i] += double(weight) * double(params[i]);
        weightSum += double(weight);
    }
    // No zone in reach. The unit is kept with its last parameters for the next time, and only
    // reverbOn says that it is off.
    if (weightSum <= 0.0)
        return;
    // Made the first time a zone is in reach and reused from then on. If that fails, the reverb
    // stays off and a later blend tries again.
    if (reverbUnit == nullptr)
    {
        reverbUnit = NewDSP(kDSPTypeSFXReverb);
        if (reverbUnit == nullptr)
            return;
    }
    // Dividing by the sum takes the distance out of the values, so that a lone faint zone keeps
    // its character. Its faintness comes back through the level step below.
    for (int i = 0; i < kDSPParameterSlots; ++i)
        reverbUnit->params[i] = float(blended[i] / weightSum);
    // Less than one zone's worth of weight lowers the room level with it.
    if (weightSum < 1.0)
        reverbUnit->params[1] = std::max(-10000.0f, reverbUnit->params[1] + float(2000.0 * std::log10(weightSum)));
    // Back in reach after a time out of it: the tail starts afresh.
    if (!wasOn)
        reverbUnit->resetSerial += 1;
    // Set last, after the unit exists and has its parameters.
    reverbOn = true;
}

// System operations ----------------------------------------------------------------------------------------------

Result System::createDSPByType(int type, DSP** dsp)
{
    AUDIOKIT_CALL("System::createDSPByType", type);
    SystemState* s = StateOf(this);
    if (dsp == nullptr)
        return call_.Done(kErrInvalidParam);
    *dsp = nullptr;
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    // A type for which no parameters are listed cannot be created here. Custom units have a call
    // of their own, createDSP.
    if (DSPParameterCount(type) == 0)
        return call_.Done(kErrInvalidParam);
    DSPObject* object = s->NewDSP(type);
    if (object == nullptr)
        return call_.Done(kErrMemory);
    // From here on the handle passes IsDSP; until then the other calls would refuse it.
    s->dsps.push_back(object);
    *dsp = object;
    return call_.Done(kOk);
}

// Makes a unit that runs the caller's read function. A description without one is refused, and so
// is one that declares parameters of its own. The output is set to null before the later checks,
// so a caller who ignores the error does not keep an old pointer.
Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    AUDIOKIT_CALL("System::createDSP");
    SystemState* s = StateOf(this);
    if (dsp == nullptr)
        return call_.Done(kErrInvalidParam);
    *dsp = nullptr;
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    if (description == nullptr || description->read == nullptr || description->numParameters != 0)
        return call_.Done(kErrInvalidParam);
    DSPObject* object = s->NewDSP(kDSPTypeCustom);
    if (object == nullptr)
        return call_.Done(kErrMemory);
    object->read = description->read;
    // Atomic because getUserData may read it on the mixer thread. Relaxed order covers the pointer
    // only; it does not publish later changes to what it points at.
    object->userData.store(description->userData, std::memory_order_relaxed);
    s->dsps.push_back(object);
    *dsp = object;
    return call_.Done(kOk);
}

// Plays a unit on a channel in place of a sound. All checks come before TakeSlot, so a refused
// call does not disturb any channel.
Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel)
{
    AUDIOKIT_CALL("System::playDSP", channelIndex, paused);
    SystemState* s = StateOf(this);
    if (channel == nullptr || dsp == nullptr)
        return call_.Done(kErrInvalidParam);
    *channel = Channel();
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    if (!s->IsDSP(dsp))
        return call_.Done(kErrInvalidHandle);
    // kChannelFree is the lowest index allowed, and a fixed index must be below the number of
    // channels given to init.
    if (channelIndex < kChannelFree || channelIndex >= s->maxChannels)
        return call_.Done(kErrInvalidParam);
    DSPObject* object = static_cast<DSPObject*>(dsp);
    // A unit has one place at a time. One that is in a chain or already playing has to be removed
    // first.
    if (object->group != nullptr || object->playSlot >= 0)
        return call_.Done(kErrInvalidParam);
    const int slot = s->TakeSlot(channelIndex);
    if (slot < 0)
        return call_.Done(kErrNoFreeChannel);
    ChannelMirror& m = s->channels[slot];
    m.inUse = true;
    m.dsp = object;
    // Starts in the master group, as a 2D channel that does not loop.
    m.group = s->masterGroup;
    m.mode = kModeLoopOff | kMode2D;
    m.priority = kNewChannelPriority;
    m.paused = paused;
    // Raised before use, so each start gets a number higher than the one before it.
    m.playSerial = ++s->playSerial;
    // The slot points at the unit and the unit at the slot. DetachDSP needs this second link to
    // free the channel when the unit is removed or released.
    object->playSlot = slot;
    *channel = s->HandleOf(uint32_t(slot));
    // The handle is known only now, so it is added to the recorded arguments after the call's own.
    // Refused calls are recorded without it.
    call_.Args(*channel);
    return call_.Done(kOk);
}

// Creates a zone, not a unit: it takes part in the sound only when BlendReverbs counts it in.
Result System::createReverb(Reverb** reverb)
{
    AUDIOKIT_CALL("System::createReverb");
    SystemState* s = StateOf(this);
    if (reverb == nullptr)
        return call_.Done(kErrInvalidParam);
    *reverb = nullptr;
    if (!s->initialized)
        return call_.Done(kErrNotInitialized);
    ReverbObject* object = KitNew<ReverbObject>(kMemoryNormal);
    if (object == nullptr)
        return call_.Done(kErrMemory);
    object->system = s;
    s->reverbs.push_back(object);
    *reverb = object;
    return call_.Done(kOk);
}

// Groups ----------------------------------------------------------------------------------------------------------

Result ChannelGroup::addDSP(DSP* dsp)
{
    AUDIOKIT_CALL("ChannelGroup::addDSP", static_cast<const ChannelGroup*>(this));
    GroupObject* group = static_cast<GroupObject*>(this);
    SystemState* s = group->system;
    if (!s->IsGroup(group) || !s->IsDSP(dsp))
        return call_.Done(kErrInvalidHandle);
    DSPObject* object = static_cast<DSPObject*>(dsp);
    if (object->group != nullptr || object->playSlot >= 0)
        return call_.Done(kErrInvalidParam);
    // Added at the end, so the chain keeps the order in which units were added. The back link on
    // the next line has to be set together with this.
    group->dsps.push_back(object);
    object->group = group;
    return call_.Done(kOk);
}

// Counts the units added with addDSP. A unit played on a channel of the group is not among them.
Result ChannelGroup::getNumDSPs(int* count) const
{
    AUDIOKIT_CALL("ChannelGroup::getNumDSPs", static_cast<const ChannelGroup*>(this));
    if (count == nullptr)
        return call_.Done(kErrInvalidParam);
    *count = int(static_cast<const GroupObject*>(this)->dsps.size());
    return call_.Done(kOk);
}

// DSP units -------------------------------------------------------------------------------------------------------

#define AUDIOKIT_DSP(name, ...)                                                                                    \
    AUDIOKIT_CALL(name, ##__VA_ARGS__);                                                                            \
    DSPObject* d = static_cast<DSPObject*>(const_cast<DSP*>(static_cast<const DSP*>(this)));                     \
    if (!d->system->IsDSP(d))                                                                                      \
    return call_.Done(kErrInvalidHandle)

// A value out of range is not an error: it is moved to the nearest bound, which getParameter then
// returns. A NaN or a bad index is refused and leaves the old value.
Result DSP::setParameter(int index, float value)
{
    AUDIOKIT_DSP("DSP::setParameter", index, value);
    // The index must be checked before it is used, as it goes into both the range lookup and the
    // params array.
    if (index < 0 || index >= DSPParameterCount(d->type) || std::isnan(value))
        return call_.Done(kErrInvalidParam);
    float low, high, initial;
    DSPParameterRange(d->type, index, &low, &high, &initial);
    d->params[index] = Clamp(value, low, high);
    return call_.Done(kOk);
}

Result DSP::getParameter(int index, float* value) const
{
    AUDIOKIT_DSP("DSP::getParameter", index);
    if (value == nullptr || index < 0 || index >= DSPParameterCount(d->type))
        return call_.Done(kErrInvalidParam);
    *value = d->params[index];
    return call_.Done(kOk);
}

Result DSP::getNumParameters(int* count) const
{
    AUDIOKIT_DSP("DSP::getNumParameters");
    if (count == nullptr)
        return call_.Done(kErrInvalidParam);
    *count = DSPParameterCount(d->type);
    return call_.Done(kOk);
}

// Leaves resetSerial alone, so unlike setActive, switching bypass on and off does not ask for a
// fresh start.
Result DSP::setBypass(bool bypass)
{
    AUDIOKIT_DSP("DSP::setBypass", bypass);
    d->bypass = bypass;
    return call_.Done(kOk);
}

Result DSP::getBypass(bool* bypass) const
{
    AUDIOKIT_DSP("DSP::getBypass");
    if (bypass == nullptr)
        return call_.Done(kErrInvalidParam);
    *bypass = d->bypass;
    return call_.Done(kOk);
}

// Going from inactive to active raises resetSerial, the same count that BlendReverbs raises to
// start a tail afresh. Setting an active unit active again leaves it alone, so repeated calls do
// not cut the sound.
Result DSP::setActive(bool active)
{
    AUDIOKIT_DSP("DSP::setActive", active);
    if (active && !d->active)
        d->resetSerial += 1;
    d->active = active;
    return call_.Done(kOk);
}

Result DSP::getActive(bool* active) const
{
    AUDIOKIT_DSP("DSP::getActive");
    if (active == nullptr)
        return call_.Done(kErrInvalidParam);
    *active = d->active;
    return call_.Done(kOk);
}

// Takes the unit out of its chain, or frees the channel it plays on, without releasing it. A unit
// that is in neither place still answers kOk.
Result DSP::remove()
{
    AUDIOKIT_DSP("DSP::remove");
    d->system->DetachDSP(d);
    return call_.Done(kOk);
}

Result DSP::getType(int* type) const
{
    AUDIOKIT_DSP("DSP::getType");
    if (type == nullptr)
        return call_.Done(kErrInvalidParam);
    *type = d->type;
    return call_.Done(kOk);
}

// May run while the unit's callback reads the pointer on the mixer thread, which is why it is an
// atomic store.
Result DSP::setUserData(void* userData)
{
    AUDIOKIT_DSP("DSP::setUserData");
    d->userData.store(userData, std::memory_order_relaxed);
    return call_.Done(kOk);
}

// May be called from the unit's own callback on the mixer thread: touches nothing but the unit.
Result DSP::getUserData(void** userData) const
{
    // The plain call macro is used on purpose: AUDIOKIT_DSP would search dsps, a list the main
    // thread may be changing at that moment.
    AUDIOKIT_CALL("DSP::getUserData");
    if (userData == nullptr)
        return call_.Done(kErrInvalidParam);
    *userData = static_cast<const DSPObject*>(this)->userData.load(std::memory_order_relaxed);
    return call_.Done(kOk);
}

// Refused while a callback is running, since the unit being released could be the one whose
// callback is on the stack. That test comes before the unit is looked at. Afterwards the handle is
// no longer valid, even though the memory may live on until its retirement ends.
Result DSP::release()
{
    AUDIOKIT_CALL("DSP::release");
    if (t_RunningCallback != nullptr)
        return call_.Done(kErrInvalidParam);
    DSPObject* d = static_cast<DSPObject*>(this);
    if (!d->system->IsDSP(d))
        return call_.Done(kErrInvalidHandle);
    d->system->ReleaseDSP(d);
    return call_.Done(kOk);
}

// 3D reverbs ------------------------------------------------------------------------------------------------------

#define AUDIOKIT_REVERB(name, ...)                                                                                 \
    AUDIOKIT_CALL(name, ##__VA_ARGS__);                                                                            \
    ReverbObject* r = static_cast<ReverbObject*>(const_cast<Reverb*>(static_cast<const Reverb*>(this)));         \
    if (!r->system->IsReverb(r))                                                                                   \
    return call_.Done(kErrInvalidHandle)

// Takes effect with the next blend, where an inactive zone is skipped. Position, distances and
// properties are kept.
Result Reverb::setActive(bool active)
{
    AUDIOKIT_REVERB("Reverb::setActive", active);
    r->active = active;
    return call_.Done(kOk);
}

Result Reverb::getActive(bool* active) const
{
    AUDIOKIT_REVERB("Reverb::getActive");
    if (active == nullptr)
        return call_.Done(kErrInvalidParam);
    *active = r->active;
    return call_.Done(kOk);
}

// Checks everything before changing anything, so a refused call leaves the zone as it was. A null
// position keeps the old one and changes only the distances.
Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    AUDIOKIT_REVERB("Reverb::set3DAttributes", position, minDistance, maxDistance);
    // Written as a negation so that NaN is refused together with negative values, because every
    // comparison with NaN is false. maxDistance needs its own test, as std::max below would
    // quietly replace a NaN with minDistance.
    if (!(minDistance >= 0.0f) || std::isnan(maxDistance) || std::isinf(minDistance))
        return call_.Done(kErrInvalidParam);
    if (position != nullptr)
        r->position = Finite(*position);
    r->minDistance = minDistance;
    // A maximum below the minimum is raised to it: 10 and 5 are stored as 10 and 10, a hard edge
    // with full weight up to 10 and none beyond.
    r->maxDistance = std::max(minDistance, maxDistance);
    return call_.Done(kOk);
}

// Each output may be null. The distances are those stored, so a raised maximum comes back raised.
Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance) const
{
    AUDIOKIT_REVERB("Reverb::get3DAttributes");
    if (position != nullptr)
        *position = r->position;
    if (minDistance != nullptr)
        *minDistance = r->minDistance;
    if (maxDistance != nullptr)
        *maxDistance = r->maxDistance;
    return call_.Done(kOk);
}

// One NaN refuses the whole record and keeps the old one. Other values out of range are moved to
// their bounds: a room of 1500 becomes 0 and a decayTime of 0 becomes 0.1.
Result Reverb::setProperties(const ReverbProperties* properties)
{
    AUDIOKIT_REVERB("Reverb::setProperties");
    if (properties == nullptr || AnyNaN(*properties))
        return call_.Done(kErrInvalidParam);
    // Worked on as a copy because the caller's record is const. Fields not clamped below pass
    // through unchanged, among them environment, whose -1 tells BlendReverbs to skip the zone.
    ReverbProperties p = *properties;
    p.environmentDiffusion = Clamp(p.environmentDiffusion, 0.0f, 1.0f);
    p.room = ClampInt(p.room, -10000, 0);
    p.roomHF = ClampInt(p.roomHF, -10000, 0);
    p.roomLF = ClampInt(p.roomLF, -10000, 0);
    p.decayTime = Clamp(p.decayTime, 0.1f, 20.0f);
    p.decayHFRatio = Clamp(p.decayHFRatio, 0.1f, 2.0f);
    p.decayLFRatio = Clamp(p.decayLFRatio, 0.1f, 2.0f);
    p.reflections = ClampInt(p.reflections, -10000, 1000);
    p.reflectionsDelay = Clamp(p.reflectionsDelay, 0.0f, 0.3f);
    p.reverb = ClampInt(p.reverb, -10000, 2000);
    p.reverbDelay = Clamp(p.reverbDelay, 0.0f, 0.1f);
    p.modulationTime = Clamp(p.modulationTime, 0.04f, 4.0f);
    p.modulationDepth = Clamp(p.modulationDepth, 0.0f, 1.0f);
    p.hfReference = Clamp(p.hfReference, 20.0f, 20000.0f);
    p.lfReference = Clamp(p.lfReference, 20.0f, 1000.0f);
    p.diffusion = Clamp(p.diffusion, 0.0f, 100.0f);
    p.density = Clamp(p.density, 0.0f, 100.0f);
    r->properties = p;
    return call_.Done(kOk);
}

// Returns the record after clamping, which can differ from what the caller set.
Result Reverb::getProperties(ReverbProperties* properties) const
{
    AUDIOKIT_REVERB("Reverb::getProperties");
    if (properties == nullptr)
        return call_.Done(kErrInvalidParam);
    *properties = r->properties;
    return call_.Done(kOk);
}

Result Reverb::release()
{
    AUDIOKIT_REVERB("Reverb::release");
    // The zone is deleted inside this call, so r must not be used after it; only call_ is touched.
    r->system->ReleaseReverb(r);
    return call_.Done(kOk);
}
} // namespace AudioKit
