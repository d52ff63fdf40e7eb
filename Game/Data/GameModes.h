#pragma once

// The game modes the player picks before a race, their variants (each open to some car classes and
// unlocked by medal totals), the two race options and the seven car performance classes. Every look-up
// builds fresh records (titles fetched again, so they follow the current language).
//
// Mode ids: 0 career (not offered on the mode screen; its key groups the career medals), 1-4 the offered
// modes. A race against a ghost recording (id 5) has no record here.

#include <cstdint>

#include "Managed/KavraEngine/Math/Color.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarClass : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarClass);
    using List = vantor::List<vantor::Ref<CarClass>>;

    vantor::Ref<vantor::ManagedString> name; // shown on the class badge
    vantor::Ref<vantor::ManagedString> classKey;
    int32_t index; // 0-6; classes compare by index
    kavraengine::Color colour;

    static CarClass* New();
    static CarClass* CreateClass1();
    static CarClass* CreateClass2();
    static CarClass* CreateClass3();
    static CarClass* CreateClass4();
    static CarClass* CreateClass5();
    static CarClass* CreateClass6();
    static CarClass* CreateClass7();
    // The class of a performance ratio by half-open bands from the lowest up; NaN gives class 7.
    static CarClass* FromPerformanceRatio(float ratio);
    // 0 for indexes 0 and 1, 1 for 2 and 3, 2 for 4-6, 0 for anything else (null included).
    static int32_t GetTier(CarClass* carClass);

    vantor::ManagedString* GetName() const { return name.Get(); }
    void SetName(vantor::ManagedString* v) { name = v; }
    vantor::ManagedString* GetClassKey() const { return classKey.Get(); }
    void SetClassKey(vantor::ManagedString* v) { classKey = v; }
    int32_t GetIndex() const { return index; }
    void SetIndex(int32_t v) { index = v; }
    kavraengine::Color GetColour() const { return colour; }
    void SetColour(kavraengine::Color v) { colour = v; }
};

struct GameModeVariant : vantor::Object
{
    VANTOR_DECLARE_CLASS(GameModeVariant);
    using List = vantor::List<vantor::Ref<GameModeVariant>>;

    vantor::Ref<vantor::ManagedString> title; // localised; null for the career series
    vantor::Ref<vantor::ManagedString> extraKey;
    vantor::Ref<vantor::ManagedString> key; // medal record key, unique per variant
    int32_t modeId;
    int32_t variantId;                      // 1-3
    vantor::Ref<CarClass::List> carClasses; // null for the career series
    int32_t requiredBronzeMedals;
    int32_t requiredSilverMedals;
    int32_t requiredGoldMedals;

    static GameModeVariant* New();

    vantor::ManagedString* GetTitle() const { return title.Get(); }
    void SetTitle(vantor::ManagedString* v) { title = v; }
    vantor::ManagedString* GetExtraKey() const { return extraKey.Get(); }
    void SetExtraKey(vantor::ManagedString* v) { extraKey = v; }
    vantor::ManagedString* GetKey() const { return key.Get(); }
    void SetKey(vantor::ManagedString* v) { key = v; }
    int32_t GetModeId() const { return modeId; }
    void SetModeId(int32_t v) { modeId = v; }
    int32_t GetVariantId() const { return variantId; }
    void SetVariantId(int32_t v) { variantId = v; }
    CarClass::List* GetCarClasses() const { return carClasses.Get(); }
    void SetCarClasses(CarClass::List* v) { carClasses = v; }
    int32_t GetRequiredBronzeMedals() const { return requiredBronzeMedals; }
    void SetRequiredBronzeMedals(int32_t v) { requiredBronzeMedals = v; }
    int32_t GetRequiredSilverMedals() const { return requiredSilverMedals; }
    void SetRequiredSilverMedals(int32_t v) { requiredSilverMedals = v; }
    int32_t GetRequiredGoldMedals() const { return requiredGoldMedals; }
    void SetRequiredGoldMedals(int32_t v) { requiredGoldMedals = v; }
};

struct RaceOption : vantor::Object
{
    VANTOR_DECLARE_CLASS(RaceOption);

    int32_t optionId;                        // 0 or 1
    vantor::Ref<vantor::ManagedString> name; // medal record key

    static RaceOption* New();

    int32_t GetId() const { return optionId; }
    void SetId(int32_t v) { optionId = v; }
    vantor::ManagedString* GetName() const { return name.Get(); }
    void SetName(vantor::ManagedString* v) { name = v; }
};

struct GameMode : vantor::Object
{
    VANTOR_DECLARE_CLASS(GameMode);
    using List = vantor::List<vantor::Ref<GameMode>>;

    vantor::Ref<vantor::ManagedString> title;      // localised; null for the career mode
    vantor::Ref<vantor::ManagedString> pictureKey; // the title key; the mode screen prefixes it
    vantor::Ref<vantor::ManagedString> extraText;
    vantor::Ref<vantor::ManagedString> key; // medal record key
    int32_t modeId;
    int32_t badge; // non-zero: the mode screen marks the entry
    vantor::Ref<GameModeVariant::List> variants;

    static GameMode* New();

    // A new list: the career mode first when asked for, then modes 1-4.
    static List* BuildList(bool includeCareer);
    // Both build the whole table with the career mode; null when nothing matches (mode 5 included).
    static GameMode* FindById(int32_t modeId);
    static GameModeVariant* FindVariant(int32_t modeId, int32_t variantId);
    // Option 1 for 1, option 0 for anything else.
    static RaceOption* GetRaceOption(int32_t optionId);

    static GameMode* CreateCareerMode();
    static GameMode* CreateMode1();
    static GameMode* CreateMode2();
    static GameMode* CreateMode3();
    static GameMode* CreateMode4();
    static GameModeVariant* CreateCareerSeries1Variant();
    static GameModeVariant* CreateCareerSeries2Variant();
    static GameModeVariant* CreateMode1Variant1();
    static GameModeVariant* CreateMode1Variant2();
    static GameModeVariant* CreateMode1Variant3();
    static GameModeVariant* CreateMode2Variant1();
    static GameModeVariant* CreateMode2Variant2();
    static GameModeVariant* CreateMode2Variant3();
    static RaceOption* CreateRaceOption0();
    static RaceOption* CreateRaceOption1();

    vantor::ManagedString* GetTitle() const { return title.Get(); }
    void SetTitle(vantor::ManagedString* v) { title = v; }
    vantor::ManagedString* GetPictureKey() const { return pictureKey.Get(); }
    void SetPictureKey(vantor::ManagedString* v) { pictureKey = v; }
    vantor::ManagedString* GetExtraText() const { return extraText.Get(); }
    void SetExtraText(vantor::ManagedString* v) { extraText = v; }
    vantor::ManagedString* GetKey() const { return key.Get(); }
    void SetKey(vantor::ManagedString* v) { key = v; }
    int32_t GetModeId() const { return modeId; }
    void SetModeId(int32_t v) { modeId = v; }
    int32_t GetBadge() const { return badge; }
    void SetBadge(int32_t v) { badge = v; }
    GameModeVariant::List* GetVariants() const { return variants.Get(); }
    void SetVariants(GameModeVariant::List* v) { variants = v; }
};
} // namespace game
