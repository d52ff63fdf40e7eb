/*
 * Builds the target times from constant tables and answers questions about them. Build makes one
 * group per mode and variant, and each group creates the four track definitions just to take their
 * ids. Find builds the whole table again and searches it, so the record it returns is new each
 * time and changing it does not affect later lookups. IsBeaten works on two time texts alone and
 * needs no table.
 */
#include "Game/Data/TargetTimes.h"

#include "Game/Data/Career.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// The reward values by variant, tracks 1-4 (the same for both modes).
constexpr int32_t kRewards[3][4] = {{2, 2, 2, 2}, {4, 3, 4, 4}, {6, 5, 7, 6}};

using TrackFactory = TrackDefinition* (*)();
// The position here is the column in kRewards and in the time texts, so the three must keep the
// same track order.
constexpr TrackFactory kTracks[4] = {&TrackDefinition::CreateTrack1, &TrackDefinition::CreateTrack2,
                                     &TrackDefinition::CreateTrack3, &TrackDefinition::CreateTrack4};

// One group's factory: group = (mode - 1) * 3 + variant - 1.
TargetTimeGroup* BuildGroup(int32_t modeId, int32_t variantId)
{
    // Mode 1 variant 1 gives row 0 and mode 2 variant 3 gives 3 + 3 - 1 = 5, the last of six; the
    // rewards have no mode part and use variantId - 1 alone.
    const int32_t group = (modeId - 1) * 3 + variantId - 1;
    Ref<TargetTimeGroup> result = TargetTimeGroup::New();
    result->modeId = modeId;
    result->variantId = variantId;
    for (int32_t track = 0; track < 4; ++track)
    {
        Ref<TrackDefinition> definition = kTracks[track]();
        result->times->Add(TargetTime::New(definition->id.Get(),
                                           vantor::StringNew(texts::kTargetTimeTexts[group][track]),
                                           kRewards[variantId - 1][track]));
    }
    return result.Get();
}

void TargetTime_ctor(TargetTime*, const Method*) {}
void TargetTimeGroup_ctor(TargetTimeGroup* self, const Method*)
{
    self->times = TargetTime::List::New();
}
} // namespace

TargetTime* TargetTime::New(ManagedString* trackId, ManagedString* timeText, int32_t reward)
{
    Ref<TargetTime> time = vantor::New<TargetTime>();
    time->trackId = trackId;
    time->timeText = timeText;
    time->reward = reward;
    return time.Get();
}

TargetTimeGroup* TargetTimeGroup::New()
{
    Ref<TargetTimeGroup> group = vantor::New<TargetTimeGroup>();
    // Gives the group its empty times list, which BuildGroup adds to straight away.
    TargetTimeGroup_ctor(group.Get(), nullptr);
    return group.Get();
}

TargetTimeGroup::List* TargetTimeTable::Build()
{
    Ref<TargetTimeGroup::List> groups = TargetTimeGroup::List::New();
    for (int32_t mode = 1; mode <= 2; ++mode)
        for (int32_t variant = 1; variant <= 3; ++variant)
            groups->Add(BuildGroup(mode, variant));
    return groups.Get();
}

TargetTime* TargetTimeTable::Find(int32_t modeId, int32_t variantId, ManagedString* trackId)
{
    Ref<TargetTimeGroup::List> groups = Build();
    for (int32_t g = 0; g < groups->Count(); ++g)
    {
        TargetTimeGroup* group = groups->At(g).Get();
        if (group->modeId != modeId || group->variantId != variantId)
            continue;
        for (int32_t t = 0; t < group->times->Count(); ++t)
            if (vantor::StringEquals(group->times->At(t)->trackId.Get(), trackId))
                return group->times->At(t).Get();
        // Build makes one group per mode and variant, so no later group can match.
        return nullptr;
    }
    return nullptr;
}

bool TargetTimeTable::IsBeaten(ManagedString* resultText, ManagedString* targetText)
{
    float result = 0.0f;
    float target = 0.0f;
    // An equal time counts as beaten. With the separators removed 01:23:456 reads as 123456, which
    // beats 01:24:000 as 124000; the largest such value, 9959999, is still exact in a float.
    return CareerEvent::TryReadResult(resultText, result) && CareerEvent::TryReadResult(targetText, target) &&
           result <= target;
}

using vantor::kFieldPublic;
using vantor::kTypePublic;

VANTOR_CLASS_BEGIN(TargetTime, "", "TargetTime", vantor::Object, kTypePublic)
VANTOR_FIELD(trackId, kFieldPublic)
VANTOR_FIELD(timeText, kFieldPublic)
VANTOR_FIELD(reward, kFieldPublic)
VANTOR_METHOD(".ctor", &TargetTime_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TargetTimeGroup, "", "TargetTimeGroup", vantor::Object, kTypePublic)
VANTOR_FIELD(modeId, kFieldPublic)
VANTOR_FIELD(variantId, kFieldPublic)
VANTOR_FIELD(times, kFieldPublic)
VANTOR_METHOD(".ctor", &TargetTimeGroup_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TargetTimeTable, "", "TargetTimeTable", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace game
