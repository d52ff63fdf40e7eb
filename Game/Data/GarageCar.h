#pragma once

// A car the player owns, with everything the player can change on it: finishes, body kit, upgrade levels,
// tyres and setup values, tuning, final drive and gear ratios, and the marks of the upgrades bought for it.
// The account's owned cars and its selected car are GarageCars. The catalogue record, specification, kit
// and finishes it points to are shared with the content tables and read only.
//
// Figures (torque [Nm], power, mass [kg]) round to the nearest integer with halves to even, and float sums
// that become integers truncate toward zero, as the upgrade shop and the class badges show them.

#include <cstdint>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/Finishes.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct CarClass;
struct JsonNode;
struct UpgradeLevel;

struct GarageCar : vantor::Object
{
    VANTOR_DECLARE_CLASS(GarageCar);
    using FloatList = vantor::List<float>;

    // The nine upgrade level slots, in the car's order of kinds.
    static constexpr int32_t kLevelSlotCount = 9;
    static constexpr int32_t kSlotKinds[kLevelSlotCount] = {0, 1, 2, 8, 3, 4, 5, 6, 7};

    vantor::Ref<vantor::ManagedString> modelName; // the specification's model name
    vantor::Ref<vantor::ManagedString> brandText; // the CarBrand value's name
    vantor::Ref<CarInfo> carInfo;
    vantor::Ref<CarBodyKit> bodyKit;
    vantor::Ref<CarSpec> spec;
    int32_t year;        // copied from the specification when bought; not saved
    int32_t spareNumber; // not saved
    vantor::Ref<BodyFinishOption> bodyFinish;
    vantor::Ref<RimFinishOption> rimFinish;
    int32_t upgradeLevelKind0;
    int32_t upgradeLevelKind1;
    int32_t upgradeLevelKind2;
    int32_t upgradeLevelKind8;
    int32_t upgradeLevelKind3;
    int32_t upgradeLevelKind4;
    int32_t upgradeLevelKind5; // suspension level 0-2
    int32_t upgradeLevelKind6;
    int32_t upgradeLevelKind7;
    int32_t frontTyreType;
    int32_t rearTyreType;
    float setupFactor;
    float setupValue; // 20 .. GarageRules::GetSetupValueLimit of the suspension level
    float reserveValue1;
    float frontGripPenalty;
    float rearGripPenalty;
    float frontGripScale;
    float rearGripScale;
    float reserveValue2;
    bool hasTuningOverride;
    float tuningOverride; // 0..1, read while hasTuningOverride
    bool hasFinalDriveOverride;
    float finalDriveOverride;
    vantor::Ref<FloatList> gearRatios;  // the car's own ratios; empty: the specification's
    vantor::Ref<JsonNode> upgradeMarks; // marks[categoryKey][titleKey] = titleKey; null until first use

    // Body finish 9 and rim finish 2 (new copies), setup 45, factor 1, reserve 0.25, grip penalties 22,
    // grip scales 0, no overrides, no ratios, levels 0.
    static GarageCar* New();
    void Construct();

    // The model of catalogue position 14 with tyre types 1 and 1 (where no car is selected).
    static GarageCar* CreateDefaultCar();
    // The model of catalogue position 13 with body finish 4, kit 24, rim finish 7, tyres 1 and 1, reserve 0,
    // setup factor 1 and setup 50.
    static GarageCar* CreateStockCar();

    float GetTuningValue();
    void SetTuningValue(float value);
    float GetFinalDriveRatio();
    void SetFinalDriveRatio(float value);
    // The car's own list when not empty, else the specification's list object itself.
    FloatList* GetGearRatios();
    void AddGearRatio(float ratio);
    // The model name alone for an unbranded specification, else brand, separator and model.
    vantor::ManagedString* GetFullName();
    // The catalogue name; null without a catalogue record.
    vantor::ManagedString* GetModelName();
    int32_t GetSpecInt();
    int32_t GetSoftPrice();
    int32_t GetHardPrice();
    // The marks node, made a new empty object first when there is none.
    JsonNode* GetUpgradeMarks();
    void SetUpgradeMarks(JsonNode* marks);

    // The level index of an upgrade kind (0-8); 0 for another kind, which stores nothing.
    int32_t GetUpgradeLevel(int32_t kind) const;
    void SetUpgradeLevel(int32_t kind, int32_t level);
    // The car's level record of a kind (kinds 0, 2, 3, 7 and 8; a new record each call).
    UpgradeLevel* GetCurrentLevel(int32_t kind) const;

    int32_t GetEffectiveTorque();
    int32_t GetPower();
    int32_t GetEffectiveMass();
    float GetPerformanceRatio();
    CarClass* GetCarClass();
    int32_t PreviewTorque(UpgradeLevel* current, UpgradeLevel* candidate);
    int32_t PreviewPower(UpgradeLevel* current, UpgradeLevel* candidate);
    int32_t PreviewMass(UpgradeLevel* candidate);

private:
    // The specification's engine speed [rpm] at peak torque (the part after '@'); 0 without one.
    float EngineSpeed();
};

// The garage's rules of selling and setup.
struct GarageRules : vantor::Object
{
    VANTOR_DECLARE_CLASS(GarageRules);
    // 45 for suspension level 0, 50 for 1, 60 for 2, 45 for anything else.
    static float GetSetupValueLimit(int32_t suspensionLevel);
    // price x 30 / 100 in floating point, truncated toward zero.
    static int32_t GetSellPrice(int32_t price);
};
} // namespace game
