#pragma once

// Car upgrades in nine kinds (0-8), each with a category class that builds its levels. A level is an
// UpgradeLevel record with its texts (localised when it is built), its price and the figures that change
// the car; level 0 is the stock state. Every builder, getter and factory call makes new records: nothing
// is cached or shared. Levels 2 and up of kinds 2, 3, 7 and 8 carry a new copy of the level below.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct UpgradeLevel : vantor::Object
{
    VANTOR_DECLARE_CLASS(UpgradeLevel);
    using List = vantor::List<vantor::Ref<UpgradeLevel>>;

    vantor::Ref<List> subLevels; // created empty; nothing fills it
    vantor::Ref<vantor::ManagedString> title;
    vantor::Ref<vantor::ManagedString> titleKey; // the level's key within its category
    vantor::Ref<vantor::ManagedString> categoryName;
    vantor::Ref<vantor::ManagedString> categoryKey;
    vantor::Ref<vantor::ManagedString> description;
    vantor::Ref<UpgradeLevel> previousLevel;
    int32_t kind;
    int32_t price; // soft currency
    int32_t spareAmount;
    int32_t torqueValue; // kinds 0, 2, 3, 8: torque gain before the specification's factor
    int32_t intBonus;    // kind 2: rpm added to the redline
    float floatBonus;    // kind 4: seconds off the shift time
    int32_t value;       // kind 1: the drivetrain's upgrade value
    int32_t massPercent; // kind 7: mass reduction [%]

    // The constructor's state: an empty sub-level list, everything else zero or null.
    static UpgradeLevel* New();
    void Construct();

    vantor::ManagedString* GetTitle() const { return title.Get(); }
    void SetTitle(vantor::ManagedString* v) { title = v; }
    vantor::ManagedString* GetTitleKey() const { return titleKey.Get(); }
    void SetTitleKey(vantor::ManagedString* v) { titleKey = v; }
    vantor::ManagedString* GetCategoryName() const { return categoryName.Get(); }
    void SetCategoryName(vantor::ManagedString* v) { categoryName = v; }
    vantor::ManagedString* GetCategoryKey() const { return categoryKey.Get(); }
    void SetCategoryKey(vantor::ManagedString* v) { categoryKey = v; }
    vantor::ManagedString* GetDescription() const { return description.Get(); }
    void SetDescription(vantor::ManagedString* v) { description = v; }
    UpgradeLevel* GetPreviousLevel() const { return previousLevel.Get(); }
    void SetPreviousLevel(UpgradeLevel* v) { previousLevel = v; }
    int32_t GetKind() const { return kind; }
    void SetKind(int32_t v) { kind = v; }
    int32_t GetPrice() const { return price; }
    void SetPrice(int32_t v) { price = v; }
    int32_t GetSpareAmount() const { return spareAmount; }
    void SetSpareAmount(int32_t v) { spareAmount = v; }
    int32_t GetTorqueValue() const { return torqueValue; }
    void SetTorqueValue(int32_t v) { torqueValue = v; }
    int32_t GetIntBonus() const { return intBonus; }
    void SetIntBonus(int32_t v) { intBonus = v; }
    float GetFloatBonus() const { return floatBonus; }
    void SetFloatBonus(float v) { floatBonus = v; }
    int32_t GetValue() const { return value; }
    void SetValue(int32_t v) { value = v; }
    int32_t GetMassPercent() const { return massPercent; }
    void SetMassPercent(int32_t v) { massPercent = v; }
};

// What every category class has: its kind, the level list builder and the level getter (an index outside
// the category's levels, negatives included, gives level 0).
#define KAVRA_UPGRADE_CATEGORY_COMMON(NAME, KIND)                                                            \
    VANTOR_DECLARE_CLASS(NAME);                                                                              \
    static constexpr int32_t kKind = KIND;                                                                   \
    static UpgradeLevel::List* BuildLevels();                                                                \
    static UpgradeLevel* GetLevel(int32_t index);

// Kind 1: the drivetrain's upgrade value.
struct UpgradeCategoryA : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryA, 1)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
};

// Kind 2: torque (times the specification's factor) and redline bonus.
struct UpgradeCategoryB : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryB, 2)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
    static UpgradeLevel* CreateLevel3();
};

// Kind 4: shift time.
struct UpgradeCategoryC : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryC, 4)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
};

// Kind 0: torque.
struct UpgradeCategoryD : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryD, 0)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
};

// Kind 3: torque (times the specification's factor).
struct UpgradeCategoryE : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryE, 3)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
    static UpgradeLevel* CreateLevel3();
    static UpgradeLevel* CreateLevel4();
};

// Kind 5: which of the specification's three suspension settings.
struct UpgradeCategoryF : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryF, 5)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
};

// Kind 6: tyres. The builder offers levels 0 and 1; the getter knows all four.
struct UpgradeCategoryG : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryG, 6)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
    static UpgradeLevel* CreateLevel3();
};

// Kind 7: mass reduction.
struct UpgradeCategoryH : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryH, 7)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
    static UpgradeLevel* CreateLevel3();
};

// Kind 8: torque times a factor that every specification leaves at 0; all texts fixed.
struct UpgradeCategoryI : vantor::Object
{
    KAVRA_UPGRADE_CATEGORY_COMMON(UpgradeCategoryI, 8)
    static UpgradeLevel* CreateLevel0();
    static UpgradeLevel* CreateLevel1();
    static UpgradeLevel* CreateLevel2();
    static UpgradeLevel* CreateLevel3();
    static UpgradeLevel* CreateLevel4();
};
#undef KAVRA_UPGRADE_CATEGORY_COMMON

struct UpgradeCatalog : vantor::Object
{
    VANTOR_DECLARE_CLASS(UpgradeCatalog);
    // The builder of the kind (0-8); a new empty list for any other number.
    static UpgradeLevel::List* GetLevels(int32_t kind);
    static UpgradeLevel::List* GetKind0Levels() { return UpgradeCategoryD::BuildLevels(); }
    static UpgradeLevel::List* GetKind1Levels() { return UpgradeCategoryA::BuildLevels(); }
    static UpgradeLevel::List* GetKind2Levels() { return UpgradeCategoryB::BuildLevels(); }
    static UpgradeLevel::List* GetKind3Levels() { return UpgradeCategoryE::BuildLevels(); }
    static UpgradeLevel::List* GetKind4Levels() { return UpgradeCategoryC::BuildLevels(); }
    static UpgradeLevel::List* GetKind5Levels() { return UpgradeCategoryF::BuildLevels(); }
    static UpgradeLevel::List* GetKind6Levels() { return UpgradeCategoryG::BuildLevels(); }
    static UpgradeLevel::List* GetKind7Levels() { return UpgradeCategoryH::BuildLevels(); }
    static UpgradeLevel::List* GetKind8Levels() { return UpgradeCategoryI::BuildLevels(); }
};
} // namespace game
