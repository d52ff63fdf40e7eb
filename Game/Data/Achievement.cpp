#include "Game/Data/Achievement.h"

#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/PlayTimeCounter.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Reward.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::ManagedString;
using vantor::Ref;

namespace
{
enum class Grant
{
    Soft,
    Hard,
    BodyFinish,
    RimFinish,
    BodyKit,
};

struct Milestone
{
    int32_t modeId;
    int32_t variantId;
    int32_t threshold; // [%]
    Grant grant;
    int32_t value; // the amount, or the position of the finish or kit in its catalogue
};

constexpr Milestone kMilestones[36] = {
    {0, 1, 10, Grant::Soft, 500},       {0, 1, 20, Grant::Hard, 5},        {0, 1, 35, Grant::Soft, 700},
    {0, 1, 50, Grant::BodyFinish, 2},   {0, 1, 70, Grant::Hard, 10},       {0, 1, 100, Grant::BodyKit, 23},
    {0, 2, 10, Grant::Soft, 1000},      {0, 2, 20, Grant::Hard, 10},       {0, 2, 35, Grant::Soft, 1500},
    {0, 2, 50, Grant::BodyKit, 24},     {0, 2, 70, Grant::Hard, 20},       {0, 2, 100, Grant::BodyFinish, 13},
    {1, 1, 25, Grant::Soft, 500},       {1, 1, 50, Grant::RimFinish, 5},   {1, 1, 75, Grant::Hard, 5},
    {1, 1, 100, Grant::BodyFinish, 19}, {1, 2, 25, Grant::Soft, 1000},     {1, 2, 50, Grant::BodyFinish, 18},
    {1, 2, 75, Grant::Hard, 10},        {1, 2, 100, Grant::RimFinish, 1},  {1, 3, 25, Grant::Soft, 2000},
    {1, 3, 50, Grant::BodyFinish, 21},  {1, 3, 75, Grant::Hard, 20},       {1, 3, 100, Grant::BodyKit, 25},
    {2, 1, 25, Grant::Soft, 750},       {2, 1, 50, Grant::BodyFinish, 10}, {2, 1, 75, Grant::Hard, 8},
    {2, 1, 100, Grant::RimFinish, 6},   {2, 2, 25, Grant::Soft, 1500},     {2, 2, 50, Grant::BodyFinish, 5},
    {2, 2, 75, Grant::Hard, 15},        {2, 2, 100, Grant::BodyKit, 26},   {2, 3, 25, Grant::Soft, 3000},
    {2, 3, 50, Grant::BodyFinish, 20},  {2, 3, 75, Grant::Hard, 30},       {2, 3, 100, Grant::BodyFinish, 12},
};

// The plain definitions 37-54: kind and number of copies in the full list.
struct Plain
{
    int32_t kind;
    int32_t copies;
};
constexpr Plain kPlain[18] = {
    {0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 4},
    {1, 4}, {1, 4}, {1, 4}, {1, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 1},
};

constexpr int32_t kThresholds[] = {10, 20, 25, 35, 50, 70, 75, 100};

ManagedString* ThresholdText(int32_t threshold)
{
    for (size_t i = 0; i < std::size(kThresholds); ++i)
        if (kThresholds[i] == threshold)
            return vantor::StringNew(texts::kMilestoneThresholdTexts[i]);
    return vantor::StringEmpty();
}

Reward* BuildReward(const Milestone& m)
{
    switch (m.grant)
    {
    case Grant::Soft:
        return Reward::SoftCurrency(m.value);
    case Grant::Hard:
        return Reward::HardCurrency(m.value);
    case Grant::BodyFinish:
        return Reward::BodyFinish(BodyFinishOption::CreateFinish(m.value));
    case Grant::RimFinish:
        return Reward::RimFinish(RimFinishOption::CreateFinish(m.value));
    case Grant::BodyKit:
        break;
    }
    return Reward::BodyKit(CarBodyKit::CreateKit(m.value));
}

// The milestone's mode and variant titles (the career's group and series keys for the career).
void TitleKeys(const Milestone& m, const char*& modeKey, const char*& variantKey)
{
    if (m.modeId == 0)
    {
        modeKey = texts::kCareerGroupKey;
        variantKey = texts::kCareerSeriesKeys[m.variantId - 1];
        return;
    }
    modeKey = texts::kModeTitleKeys[m.modeId - 1];
    variantKey = texts::kVariantTitleKeys[m.variantId - 1];
}

// Position (0-35) of a milestone.
Achievement* BuildMilestone(int32_t position)
{
    const Milestone& m = kMilestones[position];
    Ref<Achievement> achievement = Achievement::New();
    achievement->key = vantor::StringNew(texts::kMilestoneKeys[position]);
    achievement->kind = 0;
    achievement->modeId = m.modeId;
    achievement->variantId = m.variantId;
    const char* modeKey = nullptr;
    const char* variantKey = nullptr;
    TitleKeys(m, modeKey, variantKey);
    Ref<vantor::ArrayOf<Ref<vantor::Object>>> args = vantor::ArrayOf<Ref<vantor::Object>>::New(3);
    (*args)[0] = Localisation::Get(modeKey);
    (*args)[1] = Localisation::Get(variantKey);
    (*args)[2] = ThresholdText(m.threshold);
    achievement->text = Localisation::Format(vantor::StringNew(texts::kMilestoneDescriptionKey), args.Get());
    achievement->reward = BuildReward(m);
    return achievement.Get();
}

Achievement* BuildPlain(int32_t definition)
{
    Ref<Achievement> achievement = Achievement::New();
    achievement->key = vantor::StringNew(texts::kPlainAchievementKeys[definition]);
    achievement->kind = kPlain[definition].kind;
    achievement->text = vantor::StringNew(texts::kPlainAchievementTexts[definition]);
    return achievement.Get();
}

// The milestone positions of the pair: first and count; false for a pair without a group.
bool GroupOf(int32_t modeId, int32_t variantId, int32_t& first, int32_t& count)
{
    if (modeId == 0 && (variantId == 1 || variantId == 2))
    {
        first = (variantId - 1) * 6;
        count = 6;
        return true;
    }
    if ((modeId == 1 || modeId == 2) && variantId >= 1 && variantId <= 3)
    {
        first = 12 + (modeId - 1) * 12 + (variantId - 1) * 4;
        count = 4;
        return true;
    }
    return false;
}

template <class Keep> Achievement::List* Filtered(Keep keep)
{
    Ref<Achievement::List> all = Achievement::BuildAll();
    Ref<Achievement::List> kept = Achievement::List::New();
    for (int32_t i = 0; i < all->Count(); ++i)
        if (keep(all->At(i).Get()))
            kept->Add(all->At(i));
    return kept.Get();
}

void Achievement_ctor(Achievement*, const vantor::Method*) {}
} // namespace

Achievement* Achievement::New()
{
    return vantor::New<Achievement>();
}

Achievement::List* Achievement::BuildAll()
{
    Ref<List> list = List::New();
    for (int32_t position = 0; position < 36; ++position)
        list->Add(BuildMilestone(position));
    for (int32_t definition = 0; definition < 18; ++definition)
        for (int32_t copy = 0; copy < kPlain[definition].copies; ++copy)
            list->Add(BuildPlain(definition));
    return list.Get();
}

Achievement::List* Achievement::FindByKind(int32_t kind)
{
    return Filtered([kind](Achievement* a) { return a->kind == kind; });
}

Achievement::List* Achievement::FindByModeAndVariant(int32_t modeId, int32_t variantId)
{
    return Filtered([modeId, variantId](Achievement* a)
                    { return a->modeId == modeId && a->variantId == variantId; });
}

Achievement::List* Achievement::CollectNewlyReached(int32_t modeId, int32_t variantId, int32_t raceOptionId)
{
    Ref<List> result = List::New();
    int32_t first = 0;
    int32_t count = 0;
    if (!GroupOf(modeId, variantId, first, count))
        return result.Get();
    const int32_t percentage = modeId == 0
                                   ? CompletionCalculator::GetCareerCompletion(variantId)
                                   : CompletionCalculator::GetModeCompletion(modeId, variantId, raceOptionId);
    for (int32_t position = first; position < first + count && kMilestones[position].threshold <= percentage;
         ++position)
        AddIfNotAwarded(result.Get(), Ref<Achievement>(BuildMilestone(position)).Get());
    return result.Get();
}

void Achievement::AddIfNotAwarded(List* list, Achievement* achievement)
{
    if (!PlayerProfile::IsAchievementAwarded(achievement->key.Get()))
        list->Add(achievement);
}

using vantor::kFieldPublic;

VANTOR_CLASS_BEGIN(Achievement, "", "Achievement", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(key, kFieldPublic)
VANTOR_FIELD(kind, kFieldPublic)
VANTOR_FIELD(modeId, kFieldPublic)
VANTOR_FIELD(variantId, kFieldPublic)
VANTOR_FIELD(text, kFieldPublic)
VANTOR_FIELD(reward, kFieldPublic)
VANTOR_METHOD(".ctor", &Achievement_ctor)
VANTOR_CLASS_END()
} // namespace game
