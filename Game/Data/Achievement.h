#pragma once

// The achievement catalogue: 36 completion milestones (career series 1 and 2, modes 1 and 2 by variant),
// each with a threshold percentage and a reward, and 18 plain definitions with a key and a fixed text,
// 93 entries in the full list (some plain definitions repeated). Nothing is cached: every request builds
// new objects, with the milestone texts and reward labels in the language current at the request. What has
// been awarded lives in the profile (PlayerProfile::IsAchievementAwarded).

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct Reward;

struct Achievement : vantor::Object
{
    VANTOR_DECLARE_CLASS(Achievement);
    using List = vantor::List<vantor::Ref<Achievement>>;

    vantor::Ref<vantor::ManagedString> key; // stored by the profile
    int32_t kind;                           // list 0, 1 or 2; every milestone is 0
    int32_t modeId;                         // 0 career, 1 or 2; 0 for plain entries
    int32_t variantId;                      // series 1-2 or variant 1-3; 0 for plain entries
    vantor::Ref<vantor::ManagedString> text;
    vantor::Ref<Reward> reward; // null for plain entries

    static Achievement* New();

    // The 93 entries: milestones 1-36, then the plain definitions with their copies side by side.
    static List* BuildAll();
    static List* FindByKind(int32_t kind);
    static List* FindByModeAndVariant(int32_t modeId, int32_t variantId);
    // The milestones of the pair's group whose threshold the completion reaches (ascending, stopping at the
    // first above it) and whose key is not yet awarded. A pair without a group (modes 3 and above, variant
    // 4, series 3) gives an empty list and computes nothing. Records nothing.
    static List* CollectNewlyReached(int32_t modeId, int32_t variantId, int32_t raceOptionId);
    // Appends the milestone unless the profile has its key awarded.
    static void AddIfNotAwarded(List* list, Achievement* achievement);

    vantor::ManagedString* GetKey() const { return key.Get(); }
    void SetKey(vantor::ManagedString* v) { key = v; }
    int32_t GetKind() const { return kind; }
    void SetKind(int32_t v) { kind = v; }
    int32_t GetModeId() const { return modeId; }
    void SetModeId(int32_t v) { modeId = v; }
    int32_t GetVariantId() const { return variantId; }
    void SetVariantId(int32_t v) { variantId = v; }
    vantor::ManagedString* GetText() const { return text.Get(); }
    void SetText(vantor::ManagedString* v) { text = v; }
    Reward* GetReward() const { return reward.Get(); }
    void SetReward(Reward* v) { reward = v; }
};
} // namespace game
