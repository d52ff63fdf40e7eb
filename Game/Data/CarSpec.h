#pragma once

// The fixed technical description of a car model: identity, body dimensions and mass, tyres, engine and
// drive, gears, the three suspension settings of the suspension upgrade levels, stock finishes and detail
// paint, camera and attachment points, upgrade factors and highest levels, weight distribution, centre of
// mass and tuning default. A passive record that the car set-up, owned cars, cameras and menus read.
// CarSpec01 ... CarSpec14 each fill one car's values; each construction makes its own lists, suspension
// settings, finishes and paint.

#include <cstdint>
#include <span>

#include "Game/Data/ContentText.h"
#include "Game/Data/Finishes.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// Values 1 and 3 start the torque curve at 0.5 of the peak and add an induction unit; 0 and 2 at 0.8.
enum class Aspiration : int32_t
{
    NaturallyAspirated = 0,
    Turbocharged = 1,
    Supercharged = 2,
    TwinTurbo = 3,
};

enum class DriveLayout : int32_t
{
    FWD = 0,
    RWD = 1,
    AWD = 2,
};

// The maker of a car; Unbranded shows the model name alone.
enum class CarBrand : int32_t
{
    Kazeno = 0,
    Rendo = 1,
    Solvik = 2,
    Marlen = 3,
    Unbranded = 999,
};

// The value names the panels show; the decimal digits for a number outside the enumeration.
vantor::ManagedString* AspirationText(Aspiration value);
vantor::ManagedString* DriveLayoutText(DriveLayout value);
vantor::ManagedString* CarBrandText(CarBrand value);
// Every CarBrand value with its name, in ascending order of value (Unbranded last).
std::span<const EnumValueName> CarBrandValues();
// The value that the text names (compared ordinally); false, value untouched, for any other text or null.
bool TryParseCarBrand(vantor::ManagedString* text, CarBrand& value);

struct CarSpec : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarSpec);
    using FloatList = vantor::List<float>;
    using BodyFinishList = vantor::List<vantor::Ref<BodyFinishOption>>;
    using RimFinishList = vantor::List<vantor::Ref<RimFinishOption>>;

    CarBrand brand;
    vantor::Ref<vantor::ManagedString> modelName;
    int32_t year;
    vantor::Ref<vantor::ManagedString> secondName;
    int32_t widthMm;
    int32_t heightMm;
    int32_t lengthMm;
    int32_t wheelbaseMm;
    int32_t frontTrackMm;
    int32_t rearTrackMm;
    int32_t massKg;
    vantor::Ref<vantor::ManagedString> frontTyreSize; // TyreSize::Parse text
    vantor::Ref<vantor::ManagedString> rearTyreSize;
    int32_t frontTyreType;
    int32_t rearTyreType;
    Aspiration aspiration;
    vantor::Ref<vantor::ManagedString> engineText; // the panel shows the part before the first 'B'
    vantor::Ref<vantor::ManagedString> torqueText; // torque '@' rpm, with or without texts::kPowerUnitText
    int32_t redlineRpm;
    int32_t maxRpm;
    int32_t engineFigureA;
    int32_t engineFigureB;
    float shiftTime; // [s]
    float outputScale;
    float outputBlend;
    DriveLayout driveLayout;
    int32_t driveCode;
    float frontDriveShare;
    float rearDriveShare;
    vantor::Ref<FloatList> gearRatios; // reverse, neutral (= first), first, second, ...
    float finalDrive;
    vantor::Ref<SuspensionSetting> suspension0;
    vantor::Ref<SuspensionSetting> suspension1;
    vantor::Ref<SuspensionSetting> suspension2;
    vantor::Ref<BodyFinishList> stockBodyFinishes; // one entry
    vantor::Ref<RimFinishList> stockRimFinishes;   // one entry
    vantor::Ref<PaintColor> detailPaint;           // null: the default paint colour
    float frontWheelAngle;                         // [degrees]
    float rearWheelAngle;
    kavraengine::Vector3 cabinCameraPosition; // [m]
    kavraengine::Vector3 spareOffset;
    kavraengine::Vector3 sideCameraPosition;
    kavraengine::Vector3 attachmentPosition; // (0, 0, 0): no attachment
    vantor::Ref<vantor::ManagedString> extrasName;
    float torqueFactorKind2;
    float torqueFactorKind3;
    float torqueFactorKind8;
    // Upgrade level per kind in the owned car's order (kinds 0, 1, 2, 8, 3, 4, 5, 6, 7); always 0 here.
    int32_t upgradeLevelKind0;
    int32_t upgradeLevelKind1;
    int32_t upgradeLevelKind2;
    int32_t upgradeLevelKind8;
    int32_t upgradeLevelKind3;
    int32_t upgradeLevelKind4;
    int32_t upgradeLevelKind5;
    int32_t upgradeLevelKind6;
    int32_t upgradeLevelKind7;
    float frontWeightShare;
    float rearWeightShare;
    bool keepDetailObjects;
    float centreOfMassOffset; // [m]
    float defaultTuning;      // 0..1
    int32_t powerCorrection;
    int32_t extraCode;
    int32_t spareMaxLevel;
    int32_t maxLevelKind0;
    int32_t maxLevelKind2;
    int32_t maxLevelKind8;
    int32_t maxLevelKind3;
    int32_t maxLevelKind1;
    int32_t maxLevelKind4;
    int32_t maxLevelKind5;
    int32_t maxLevelKind7;

    // The base constructor's defaults only.
    static CarSpec* New();
    // Weight shares 0.5 / 0.5, centre-of-mass offset -0.2, tuning 0.3, highest levels 4 (kinds 0, 2, 8, 3
    // and the spare), 2 (kinds 1, 4, 5), 3 (kind 7); the rest zero or null.
    void Construct();

protected:
    // Sets every value of a row of the specification tables (1-14).
    void ApplyRow(int row);
};

#define KAVRA_DECLARE_CAR_SPEC(N)                                                                            \
    struct CarSpec##N : CarSpec                                                                              \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(CarSpec##N);                                                                    \
        static CarSpec##N* New();                                                                            \
        void Construct();                                                                                    \
    };
KAVRA_DECLARE_CAR_SPEC(01)
KAVRA_DECLARE_CAR_SPEC(02)
KAVRA_DECLARE_CAR_SPEC(03)
KAVRA_DECLARE_CAR_SPEC(04)
KAVRA_DECLARE_CAR_SPEC(05)
KAVRA_DECLARE_CAR_SPEC(06)
KAVRA_DECLARE_CAR_SPEC(07)
KAVRA_DECLARE_CAR_SPEC(08)
KAVRA_DECLARE_CAR_SPEC(09)
KAVRA_DECLARE_CAR_SPEC(10)
KAVRA_DECLARE_CAR_SPEC(11)
KAVRA_DECLARE_CAR_SPEC(12)
KAVRA_DECLARE_CAR_SPEC(13)
KAVRA_DECLARE_CAR_SPEC(14)
#undef KAVRA_DECLARE_CAR_SPEC
} // namespace game

VANTOR_DECLARE_ENUM(game::Aspiration);
VANTOR_DECLARE_ENUM(game::DriveLayout);
VANTOR_DECLARE_ENUM(game::CarBrand);
