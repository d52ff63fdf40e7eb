#pragma once

// The target times of races of game modes 1 and 2: one group per mode and variant (1-3), each a time per
// track (tracks 1-4) in the race timer's "mm:ss:fff" form with the reward value stored when it is beaten.
// Built anew on every request. Results compare as career results do (separators removed, read as floats);
// a result that is empty or does not read never beats a target.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct TargetTime : vantor::Object
{
    VANTOR_DECLARE_CLASS(TargetTime);
    using List = vantor::List<vantor::Ref<TargetTime>>;

    vantor::Ref<vantor::ManagedString> trackId;
    vantor::Ref<vantor::ManagedString> timeText;
    int32_t reward; // 2 to 7

    static TargetTime* New(vantor::ManagedString* trackId, vantor::ManagedString* timeText, int32_t reward);

    vantor::ManagedString* GetTrackId() const { return trackId.Get(); }
    void SetTrackId(vantor::ManagedString* v) { trackId = v; }
    vantor::ManagedString* GetTimeText() const { return timeText.Get(); }
    void SetTimeText(vantor::ManagedString* v) { timeText = v; }
    int32_t GetReward() const { return reward; }
    void SetReward(int32_t v) { reward = v; }
};

struct TargetTimeGroup : vantor::Object
{
    VANTOR_DECLARE_CLASS(TargetTimeGroup);
    using List = vantor::List<vantor::Ref<TargetTimeGroup>>;

    int32_t modeId;
    int32_t variantId;
    vantor::Ref<TargetTime::List> times;

    static TargetTimeGroup* New();

    int32_t GetModeId() const { return modeId; }
    void SetModeId(int32_t v) { modeId = v; }
    int32_t GetVariantId() const { return variantId; }
    void SetVariantId(int32_t v) { variantId = v; }
    TargetTime::List* GetTimes() const { return times.Get(); }
    void SetTimes(TargetTime::List* v) { times = v; }
};

struct TargetTimeTable : vantor::Object
{
    VANTOR_DECLARE_CLASS(TargetTimeTable);

    // The six groups (mode 1 variants 1-3, mode 2 variants 1-3), new records on every call.
    static TargetTimeGroup::List* Build();
    // The track's time in the first group of the mode and variant; null for a track the group does not
    // list and for a mode and variant without a group.
    static TargetTime* Find(int32_t modeId, int32_t variantId, vantor::ManagedString* trackId);
    // result <= target once both are cleaned; false when either is empty or does not read.
    static bool IsBeaten(vantor::ManagedString* resultText, vantor::ManagedString* targetText);
};
} // namespace game
