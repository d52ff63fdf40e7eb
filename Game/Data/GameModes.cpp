/*
 * Builds the car classes, game modes, mode variants and race options from constant tables, text
 * constants and localised titles. Nothing is cached: each factory call makes new objects, and
 * GameMode::BuildList makes the whole tree of modes, their variants and the variants' car classes.
 * FindById and FindVariant search such a fresh tree by id, so objects from two calls are never the
 * same and should be compared by id. Car class numbers, variant ids and the ids of modes 1 to 4
 * are 1-based and index their tables as number - 1; race option ids start at 0.
 */
#include "Game/Data/GameModes.h"

#include <initializer_list>

#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/ContentText.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace
{
// The colour of a car class without alpha, which BuildClass sets to 1.
struct ClassRow
{
    float r, g, b;
};
constexpr ClassRow kClassColours[] = {
    {1.0f, 0.43f, 0.38f},     {1.0f, 0.635f, 0.262f},  {0.858f, 0.831f, 0.196f}, {0.694f, 0.737f, 0.203f},
    {0.294f, 0.588f, 0.325f}, {0.376f, 0.635f, 0.58f}, {0.447f, 0.615f, 0.749f},
};
// Upper bounds (exclusive) of classes 1-6; anything not below the last is class 7.
constexpr float kClassBounds[] = {0.25f, 0.255f, 0.295f, 0.35f, 0.45f, 0.6f};

// The number must be 1 to 7, as it indexes three tables unchecked. The stored index is one lower
// than the number: class 4 has index 3, and GetTier works on that index.
CarClass* BuildClass(int32_t number)
{
    vantor::Ref<CarClass> carClass = CarClass::New();
    carClass->SetName(ContentText(texts::kCarClassNames[number - 1]));
    carClass->SetClassKey(ContentText(texts::kCarClassKeys[number - 1]));
    carClass->SetIndex(number - 1);
    const ClassRow& c = kClassColours[number - 1];
    carClass->SetColour(kavraengine::Color::Make(c.r, c.g, c.b, 1.0f));
    return carClass.Get();
}

// Entry number - 1 creates class number. BuildClasses and FromPerformanceRatio both rely on this
// order, so it must follow the class numbers.
CarClass* (*const kClassFactories[])() = {
    &CarClass::CreateClass1, &CarClass::CreateClass2, &CarClass::CreateClass3, &CarClass::CreateClass4,
    &CarClass::CreateClass5, &CarClass::CreateClass6, &CarClass::CreateClass7};

// Keeps the given order and makes a new CarClass for each number, so two variants never share a
// class object.
CarClass::List* BuildClasses(std::initializer_list<int32_t> numbers)
{
    vantor::Ref<CarClass::List> list = CarClass::List::New();
    for (int32_t number : numbers)
        list->Add(kClassFactories[number - 1]());
    return list.Get();
}

// Medal counts stored on a variant, one figure for each kind of medal.
struct Requirements
{
    int32_t bronze, silver, gold;
};
// Indexed by variant id - 1 and shared by modes 1 and 2: variant 1 requires nothing, variant 2 has
// 8 bronze, 4 silver and 3 gold, variant 3 has 24, 18 and 14.
constexpr Requirements kVariantRequirements[] = {{0, 0, 0}, {8, 4, 3}, {24, 18, 14}};

// A variant of mode 1 or 2 (variant id 1-3): its own key, the shared title of its id, the id's classes.
GameModeVariant* BuildModeVariant(int32_t modeId, int32_t variantId, const char* const* keys)
{
    vantor::Ref<GameModeVariant> variant = GameModeVariant::New();
    // The title is looked up when the variant is built and shared by both modes for the same id;
    // the keys passed in are what tells the modes' variants apart.
    variant->SetTitle(Localisation::Get(texts::kVariantTitleKeys[variantId - 1]));
    variant->SetExtraKey(ContentText(keys[variantId - 1]));
    variant->SetKey(ContentText(keys[variantId - 1]));
    variant->SetModeId(modeId);
    variant->SetVariantId(variantId);
    // The split into classes 1-2, 3-4 and 5-7 matches CarClass::GetTier, where the tier equals the
    // variant id - 1. Change both together.
    switch (variantId)
    {
    case 1:
        variant->SetCarClasses(BuildClasses({1, 2}));
        break;
    case 2:
        variant->SetCarClasses(BuildClasses({3, 4}));
        break;
    // Reached by id 3 only, since the factories pass 1 to 3 and the table reads around this switch
    // allow nothing else.
    default:
        variant->SetCarClasses(BuildClasses({5, 6, 7}));
        break;
    }
    const Requirements& need = kVariantRequirements[variantId - 1];
    variant->SetRequiredBronzeMedals(need.bronze);
    variant->SetRequiredSilverMedals(need.silver);
    variant->SetRequiredGoldMedals(need.gold);
    return variant.Get();
}

// The career series carry neither title nor classes (an empty class list) and no requirements.
GameModeVariant* BuildCareerSeries(int32_t variantId)
{
    vantor::Ref<GameModeVariant> variant = GameModeVariant::New();
    variant->SetKey(ContentText(texts::kCareerSeriesKeys[variantId - 1]));
    variant->SetModeId(0);
    variant->SetVariantId(variantId);
    // An empty list rather than none, so code that loops over a variant's classes finds a list
    // with no entries.
    variant->SetCarClasses(CarClass::List::New());
    return variant.Get();
}

// Builds modes 1 to 4. The variants are passed as factories and called here in the given order, so
// the order in the braces is the order in the mode; an empty pair of braces gives a mode with an
// empty variant list.
GameMode* BuildOfferedMode(int32_t modeId, int32_t badge,
                           std::initializer_list<GameModeVariant* (*)()> variantFactories)
{
    vantor::Ref<GameMode> mode = GameMode::New();
    // One text constant serves three purposes: it is looked up for the title and stored
    // unlocalised as picture key and as mode key. Changing it affects all three.
    const char* titleKey = texts::kModeTitleKeys[modeId - 1];
    mode->SetTitle(Localisation::Get(titleKey));
    mode->SetPictureKey(ContentText(titleKey));
    mode->SetExtraText(ContentText(texts::kModeExtraTexts[modeId - 1]));
    mode->SetKey(ContentText(titleKey));
    mode->SetModeId(modeId);
    mode->SetBadge(badge);
    vantor::Ref<GameModeVariant::List> variants = GameModeVariant::List::New();
    for (GameModeVariant* (*make)() : variantFactories)
        variants->Add(make());
    mode->SetVariants(variants.Get());
    return mode.Get();
}

// The id indexes the name table directly, without the - 1 used for classes and modes, so only 0
// and 1 are passed in.
RaceOption* BuildRaceOption(int32_t optionId)
{
    vantor::Ref<RaceOption> option = RaceOption::New();
    option->SetId(optionId);
    option->SetName(ContentText(texts::kRaceOptionNames[optionId]));
    return option.Get();
}
} // namespace

CarClass* CarClass::New()
{
    return vantor::New<CarClass>();
}

// Defines CreateClass1 to CreateClass7 as calls to BuildClass with the same number; their
// addresses fill kClassFactories above.
#define KAVRA_CLASS_FACTORY(N)                                                                               \
    CarClass* CarClass::CreateClass##N()                                                                     \
    {                                                                                                        \
        return BuildClass(N);                                                                                \
    }
KAVRA_CLASS_FACTORY(1)
KAVRA_CLASS_FACTORY(2)
KAVRA_CLASS_FACTORY(3)
KAVRA_CLASS_FACTORY(4)
KAVRA_CLASS_FACTORY(5)
KAVRA_CLASS_FACTORY(6)
KAVRA_CLASS_FACTORY(7)
#undef KAVRA_CLASS_FACTORY

CarClass* CarClass::FromPerformanceRatio(float ratio)
{
    // Takes the first bound that lies above the ratio, so the bounds must stay in rising order. A
    // ratio of 0.25 is not below the first bound and gives class 2; 0.3 passes 0.295, is below
    // 0.35 and gives class 4. A negative ratio gives class 1.
    for (int32_t i = 0; i < 6; ++i)
        if (ratio < kClassBounds[i])
            return kClassFactories[i]();
    // Reached from 0.6 upwards, and also by a NaN, for which each comparison above is false.
    return CreateClass7();
}

// Groups the classes into three tiers by their 0-based index: classes 1 and 2 give 0, classes 3
// and 4 give 1, classes 5 to 7 give 2. A null class or an index outside the table also gives 0, so
// 0 does not prove that a class was present.
int32_t CarClass::GetTier(CarClass* carClass)
{
    if (carClass == nullptr)
        return 0;
    switch (carClass->GetIndex())
    {
    case 2:
    case 3:
        return 1;
    case 4:
    case 5:
    case 6:
        return 2;
    default:
        return 0;
    }
}

GameModeVariant* GameModeVariant::New()
{
    return vantor::New<GameModeVariant>();
}

RaceOption* RaceOption::New()
{
    return vantor::New<RaceOption>();
}

GameMode* GameMode::New()
{
    return vantor::New<GameMode>();
}

// With the career included, it comes first and moves the other modes up by one: mode 1 is at index
// 1 instead of 0. Identify a mode by its id, not by its place in the list.
GameMode::List* GameMode::BuildList(bool includeCareer)
{
    vantor::Ref<List> list = List::New();
    if (includeCareer)
        list->Add(CreateCareerMode());
    list->Add(CreateMode1());
    list->Add(CreateMode2());
    list->Add(CreateMode3());
    list->Add(CreateMode4());
    return list.Get();
}

// Ids 0 to 4 are found, 0 being the career; other ids give null. Each call builds all five modes
// with their variants, so keep the result rather than calling this in a loop.
GameMode* GameMode::FindById(int32_t modeId)
{
    vantor::Ref<List> modes = BuildList(true);
    for (int32_t i = 0; i < modes->Count(); ++i)
        if (modes->At(i)->GetModeId() == modeId)
            return modes->At(i).Get();
    return nullptr;
}

// Null when the mode is unknown or has no such variant. FindVariant(0, 2) gives the second career
// series, while modes 3 and 4 have empty variant lists and give null for any variant id.
GameModeVariant* GameMode::FindVariant(int32_t modeId, int32_t variantId)
{
    vantor::Ref<GameMode> mode = FindById(modeId);
    if (!mode)
        return nullptr;
    GameModeVariant::List* variants = mode->GetVariants();
    // The null test belongs to the loop condition, so a mode without a variant list falls through
    // to the null result.
    for (int32_t i = 0; variants != nullptr && i < variants->Count(); ++i)
    {
        GameModeVariant* variant = variants->At(i).Get();
        if (variant->GetModeId() == modeId && variant->GetVariantId() == variantId)
            return variant;
    }
    return nullptr;
}

// Every id other than 1, including negative ones, falls back to option 0, so callers need no check
// for an unknown id.
RaceOption* GameMode::GetRaceOption(int32_t optionId)
{
    return optionId == 1 ? CreateRaceOption1() : CreateRaceOption0();
}

// Does not go through BuildOfferedMode, whose table lookups start at mode 1 and would read before
// the start for id 0. Title, picture key, extra text and badge are left as New leaves them.
GameMode* GameMode::CreateCareerMode()
{
    vantor::Ref<GameMode> mode = New();
    mode->SetKey(ContentText(texts::kCareerGroupKey));
    mode->SetModeId(0);
    vantor::Ref<GameModeVariant::List> variants = GameModeVariant::List::New();
    variants->Add(CreateCareerSeries1Variant());
    variants->Add(CreateCareerSeries2Variant());
    mode->SetVariants(variants.Get());
    return mode.Get();
}

GameMode* GameMode::CreateMode1()
{
    return BuildOfferedMode(1, 0, {&CreateMode1Variant1, &CreateMode1Variant2, &CreateMode1Variant3});
}
GameMode* GameMode::CreateMode2()
{
    return BuildOfferedMode(2, 0, {&CreateMode2Variant1, &CreateMode2Variant2, &CreateMode2Variant3});
}
// Modes 3 and 4 are offered without variants; mode 3 is the only one with a badge value of 1.
GameMode* GameMode::CreateMode3()
{
    return BuildOfferedMode(3, 1, {});
}
GameMode* GameMode::CreateMode4()
{
    return BuildOfferedMode(4, 0, {});
}

GameModeVariant* GameMode::CreateCareerSeries1Variant()
{
    return BuildCareerSeries(1);
}
GameModeVariant* GameMode::CreateCareerSeries2Variant()
{
    return BuildCareerSeries(2);
}
GameModeVariant* GameMode::CreateMode1Variant1()
{
    return BuildModeVariant(1, 1, texts::kMode1VariantKeys);
}
GameModeVariant* GameMode::CreateMode1Variant2()
{
    return BuildModeVariant(1, 2, texts::kMode1VariantKeys);
}
GameModeVariant* GameMode::CreateMode1Variant3()
{
    return BuildModeVariant(1, 3, texts::kMode1VariantKeys);
}
GameModeVariant* GameMode::CreateMode2Variant1()
{
    return BuildModeVariant(2, 1, texts::kMode2VariantKeys);
}
GameModeVariant* GameMode::CreateMode2Variant2()
{
    return BuildModeVariant(2, 2, texts::kMode2VariantKeys);
}
GameModeVariant* GameMode::CreateMode2Variant3()
{
    return BuildModeVariant(2, 3, texts::kMode2VariantKeys);
}

RaceOption* GameMode::CreateRaceOption0()
{
    return BuildRaceOption(0);
}
RaceOption* GameMode::CreateRaceOption1()
{
    return BuildRaceOption(1);
}

namespace
{
// The constructors do nothing; the builders above set the fields after New.
void CarClass_ctor(CarClass*, const vantor::Method*) {}
void GameModeVariant_ctor(GameModeVariant*, const vantor::Method*) {}
void RaceOption_ctor(RaceOption*, const vantor::Method*) {}
void GameMode_ctor(GameMode*, const vantor::Method*) {}
} // namespace

// Registration of the four classes with the runtime. None has a static field or a .cctor, in
// contrast to the finishes, because modes and classes are built on each request and not held in
// class-wide lists.
VANTOR_CLASS_BEGIN(CarClass, "", "CarClass", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(name, vantor::kFieldPrivate)
VANTOR_FIELD(classKey, vantor::kFieldPrivate)
VANTOR_FIELD(index, vantor::kFieldPrivate)
VANTOR_FIELD(colour, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CarClass_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GameModeVariant, "", "GameModeVariant", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(title, vantor::kFieldPrivate)
VANTOR_FIELD(extraKey, vantor::kFieldPrivate)
VANTOR_FIELD(key, vantor::kFieldPrivate)
VANTOR_FIELD(modeId, vantor::kFieldPrivate)
VANTOR_FIELD(variantId, vantor::kFieldPrivate)
VANTOR_FIELD(carClasses, vantor::kFieldPrivate)
VANTOR_FIELD(requiredBronzeMedals, vantor::kFieldPrivate)
VANTOR_FIELD(requiredSilverMedals, vantor::kFieldPrivate)
VANTOR_FIELD(requiredGoldMedals, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GameModeVariant_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceOption, "", "RaceOption", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(optionId, vantor::kFieldPrivate)
VANTOR_FIELD(name, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceOption_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GameMode, "", "GameMode", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(title, vantor::kFieldPrivate)
VANTOR_FIELD(pictureKey, vantor::kFieldPrivate)
VANTOR_FIELD(extraText, vantor::kFieldPrivate)
VANTOR_FIELD(key, vantor::kFieldPrivate)
VANTOR_FIELD(modeId, vantor::kFieldPrivate)
VANTOR_FIELD(badge, vantor::kFieldPrivate)
VANTOR_FIELD(variants, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &GameMode_ctor)
VANTOR_CLASS_END()
} // namespace game
