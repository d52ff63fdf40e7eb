/*
 * Holds the technical data of the cars as one constant table and fills specification objects from
 * it. Each numbered class first runs the base Construct for the defaults and then ApplyRow, which
 * copies its table row into the fields and creates the lists, suspension settings and finishes
 * that belong to that object. The table is never written, so changing one specification leaves
 * later ones unaffected. The file also turns the aspiration, drive layout and brand values into
 * texts and parses a brand from its name.
 */
#include "Game/Data/CarSpec.h"

#include <iterator>

#include "Game/Data/ContentText.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;

namespace
{
// Pairs each number with its text. The numbers have to agree with the enum's values, because the
// text functions cast the enum to an integer and look it up here.
constexpr EnumValueName kAspirationNames[] = {
    {0, "NaturallyAspirated"}, {1, "Turbocharged"}, {2, "Supercharged"}, {3, "TwinTurbo"}};
constexpr EnumValueName kDriveLayoutNames[] = {{0, "FWD"}, {1, "RWD"}, {2, "AWD"}};
// The numbers are not consecutive: Unbranded is 999, so an entry's place in this table cannot
// stand for its value. No specification row uses Unbranded.
constexpr EnumValueName kCarBrandNames[] = {
    {0, "Kazeno"}, {1, "Rendo"}, {2, "Solvik"}, {3, "Marlen"}, {999, "Unbranded"}};

// Texts that two rows share.
constexpr const char* kRaidenEngine = "1998 cc inline-6 Bore x stroke 78 x 69.7 mm"; // rows 2 and 3
// Shared by two rows, so an edit here changes both cars; give a row its own literal if only one is
// meant to change. The same holds for the constants below.
constexpr const char* kRaidenTorque = "245Nm@6500";                                  // rows 2 and 3
constexpr const char* kRaidenExtras = "Extras/RaidenWing";                           // rows 2 and 3
constexpr const char* kFjordExtras = "Extras/FjordRearWing";                         // rows 10 and 13
constexpr const char* kKestraSecondName = "SX";                                      // rows 8 and 9
constexpr const char* kHikariTyre = "195/55R15";                                     // row 1, row 3 front
constexpr const char* kRallyTyre = "215/45R17";                                      // rows 6 and 9
constexpr const char* kPicoExtras = "Extras/PicoSpoiler"; // row 14's extras and second name

// A null marks a text the car does not have. Row 5 has no second name, and rows 1, 4, 6 to 9 and
// 11 have no extras; ApplyRow hands the null to ContentText like any other entry.
struct SpecTexts
{
    const char* modelName;
    const char* secondName;
    const char* engineText;
    const char* torqueText;
    const char* frontTyreSize;
    const char* rearTyreSize;
    const char* extrasName;
};

// One suspension setup as plain numbers. From setup 0 to setup 2 the ride height falls in each
// row, the spring value never falls and the damper value never rises.
struct Suspension
{
    float rideHeight;
    float spring;
    float damper;
};

// The rows are filled by position, so the member order here is the column order of the table. A
// member added in the middle shifts the values after it, and two neighbours of the same type can
// be swapped without a compile error.
struct SpecRow
{
    SpecTexts texts;
    // Identity and body.
    CarBrand brand;
    int32_t year;
    // Millimetres and kilograms, as the names say. Row 1 reads 1725 wide, 1385 high, 4385 long,
    // wheelbase 2570, both tracks 1490 and a mass of 1170.
    int32_t widthMm, heightMm, lengthMm, wheelbaseMm, frontTrackMm, rearTrackMm, massKg;
    // Engine and drive.
    Aspiration aspiration;
    // Has to agree with the two drive shares that follow, which are entered separately: FWD rows
    // have 1 and 0, RWD rows 0 and 1, AWD rows 0.5 and 0.5.
    DriveLayout driveLayout;
    float frontDriveShare, rearDriveShare;
    // The two shares add up to 1 in each row, for example 0.45 and 0.55 in row 4; change them
    // together.
    float frontWeightShare, rearWeightShare;
    // The redline lies below the maximum in each row, from 6500 against 7000 in row 14 to 9000
    // against 10000 in row 5.
    int32_t redlineRpm, maxRpm;
    int32_t engineFigureA, engineFigureB;
    float shiftTime, outputScale, outputBlend, finalDrive;
    // Signed: the rows range from -70 in row 14 to 83 in row 6, with 0 in rows 5 and 12.
    int32_t powerCorrection;
    // Reverse, neutral, then the forward gears; 0 past the last gear.
    float gears[8];
    // Tyres and suspension.
    int32_t frontTyreType, rearTyreType;
    // Indexed by setup number; ApplyRow turns the three entries into suspension0, suspension1 and
    // suspension2.
    Suspension suspension[3];
    // Finishes (list positions; paint 0: none), wheel angles and positions.
    int32_t stockBody, stockRim, detailPaint;
    // Both are 0 except in row 5, where the rear is 170, and row 12, where both are 180.
    float frontWheelAngle, rearWheelAngle;
    // The cabin camera has x 0 and y 0.94 in each row, and only its z varies, from -0.26 in row 4
    // to 0.71. The attachment differs in all three coordinates.
    ke::Vector3 cabinCamera, attachment;
    // Upgrade figures and the rest.
    float torqueFactorKind2, torqueFactorKind3, torqueFactorKind8;
    // The highest level for each upgrade kind. There is no column for kind 6, so the last two
    // columns are kinds 7 and 8. Row 5 is the exception among the rows with 0 for kinds 2 and 4.
    int32_t maxKind0, maxKind1, maxKind2, maxKind3, maxKind4, maxKind5, maxKind7, maxKind8;
    // True only for row 4.
    bool keepDetailObjects;
    float centreOfMassOffset, defaultTuning;
    // The drive code cannot be worked out from the layout: FWD rows have 1 and AWD rows 4, but RWD
    // rows have 3 (rows 2, 3 and 5) or 0 (rows 4, 10 and 13).
    int32_t driveCode, extraCode;
};

// Short names that keep the table rows readable. The rows use only these two of the four
// aspirations.
constexpr auto kNA = Aspiration::NaturallyAspirated;
constexpr auto kTurbo = Aspiration::Turbocharged;
constexpr auto FWD = DriveLayout::FWD;
constexpr auto RWD = DriveLayout::RWD;
constexpr auto AWD = DriveLayout::AWD;

// clang-format off
const SpecRow kSpecs[] = {
    // 1
    {{texts::kCarName02, "EK4", "1797 cc inline-4 DOHC Bore x stroke 81 x 87.2 mm", "178Nm@7400", kHikariTyre,
      kHikariTyre, nullptr},
     CarBrand::Kazeno, 2001, 1725, 1385, 4385, 2570, 1490, 1490, 1170,
     kNA, FWD, 1, 0, 0.5f, 0.5f, 8500, 9000, 280, 14, 0.12f, 1.22f, 0.3f, 4.764f, -58,
     {3.583f, 3.266f, 3.266f, 2.13f, 1.517f, 1.212f, 0.972f, 0.78f},
     1, 1, {{0.5f, 54000, 500}, {0.49f, 58000, 350}, {0.48f, 62000, 200}},
     1, 1, 3, 0, 0, {0, 0.94f, 0.46f}, {0.44f, -0.35f, 0.05f},
     0.4f, 0, 0, 4, 2, 4, 4, 2, 2, 3, 4, false, -0.2f, 0.3f, 1, 1},
    // 2
    {{texts::kCarName05, "FD2", kRaidenEngine, kRaidenTorque, "225/50R16", "245/45R16", kRaidenExtras},
     CarBrand::Kazeno, 1993, 1810, 1160, 4430, 2530, 1510, 1540, 1270,
     kNA, RWD, 0, 1, 0.5f, 0.5f, 8500, 9000, 280, 14, 0.1f, 1.22f, 0.3f, 4.24f, -31,
     {3.07f, 3.07f, 3.07f, 1.96f, 1.43f, 1.13f, 0.91f, 0.72f},
     1, 1, {{0.5f, 54000, 50}, {0.48f, 58000, 35}, {0.46f, 62000, 20}},
     1, 1, 0, 0, 0, {0, 0.94f, 0.42f}, {0.34f, -0.52f, 0.11f},
     0.4f, 0, 0, 4, 2, 4, 4, 2, 2, 3, 4, false, -0.3f, 0.3f, 3, 1},
    // 3
    {{texts::kCarName04, "FD3", kRaidenEngine, kRaidenTorque, kHikariTyre, "225/45R17", kRaidenExtras},
     CarBrand::Kazeno, 1997, 1810, 1160, 4430, 2530, 1510, 1540, 1320,
     kNA, RWD, 0, 1, 0.5f, 0.5f, 8500, 9000, 280, 14, 0.1f, 1.1f, 0.3f, 4.062f, -31,
     {3.186f, 3.066f, 3.066f, 1.956f, 1.428f, 1.125f, 0.914f, 0.717f},
     1, 1, {{0.5f, 54000, 50}, {0.48f, 58000, 35}, {0.46f, 62000, 20}},
     7, 3, 0, 0, 0, {0, 0.94f, 0.42f}, {0.33f, -0.42f, 0.05f},
     0.4f, 0, 0, 4, 2, 4, 4, 2, 2, 3, 4, false, -0.3f, 0.3f, 3, 1},
    // 4
    {{texts::kCarName03, "AE9", "1839 cc inline-4 Bore x stroke 84 x 83 mm", "196Nm@6800", "205/50R15",
      "205/50R15", nullptr},
     CarBrand::Kazeno, 1998, 1750, 1270, 4120, 2400, 1471, 1509, 1275,
     kNA, RWD, 0, 1, 0.45f, 0.55f, 8500, 9000, 280, 14, 0.15f, 1.29f, 0.4f, 4.1f, -45,
     {2.8f, 3.133f, 3.133f, 2.045f, 1.481f, 1.161f, 0.942f, 0.763f},
     1, 1, {{0.5f, 54000, 50}, {0.48f, 58000, 35}, {0.46f, 62000, 20}},
     17, 3, 1, 0, 0, {0, 0.94f, -0.26f}, {-0.35f, -0.46f, -0.35f},
     0.4f, 0, 0, 4, 2, 4, 4, 2, 2, 3, 4, true, -0.2f, 0.3f, 0, 1},
    // 5
    {{texts::kCarName01, nullptr, "3996 cc V12 Bore x stroke 86 x 57.3 mm", "480Nm@7000", "245/40ZR18",
      "285/35ZR18", "Extras/ZenkaiDiffuser"},
     CarBrand::Kazeno, 1998, 1895, 1220, 4505, 2605, 1580, 1610, 1480,
     kNA, RWD, 0, 1, 0.5f, 0.5f, 9000, 10000, 280, 14, 0.05f, 1.05f, 0.4f, 4.24f, 0,
     {3.231f, 3.231f, 3.231f, 2.188f, 1.609f, 1.233f, 0.97f, 0.795f},
     2, 2, {{0.46f, 34000, 1000}, {0.45f, 36000, 1000}, {0.44f, 38000, 1000}},
     1, 3, 3, 0, 170, {0, 0.94f, 0.42f}, {-0.39f, -0.36f, -0.15f},
     0.1f, 0, 0, 4, 2, 0, 4, 0, 2, 2, 4, false, -0.3f, 0.42f, 3, 2},
    // 6
    {{texts::kCarName07, "VR6", "1994 cc inline-4 turbo Bore x stroke 85 x 88 mm", "353Nm@3500", kRallyTyre,
      kRallyTyre, nullptr},
     CarBrand::Rendo, 1997, 1840, 1285, 4575, 2470, 1560, 1580, 1680,
     kTurbo, AWD, 0.5f, 0.5f, 0.5f, 0.5f, 7000, 9000, 280, 12, 0.13f, 1.0f, 0.4f, 4.154f, 83,
     {3.153f, 3.266f, 3.266f, 1.904f, 1.241f, 0.918f, 0.733f, 0.589f},
     0, 0, {{0.45f, 82000, 100}, {0.44f, 84000, 50}, {0.43f, 86000, 0}},
     9, 2, 0, 0, 0, {0, 0.94f, 0.71f}, {0.36f, -0.46f, -0.11f},
     0.2f, 0.3f, 0, 4, 2, 2, 2, 2, 2, 3, 4, false, -0.3f, 0.3f, 4, 0},
    // 7
    {{texts::kCarName06, "VT2", "1984 cc inline-4 turbo Bore x stroke 82.5 x 92.8 mm", "280Nm@2200",
      "195/60R15", "195/60R15", nullptr},
     CarBrand::Rendo, 1995, 1735, 1275, 4375, 2560, 1515, 1505, 1432,
     kTurbo, FWD, 1, 0, 0.5f, 0.5f, 7000, 9000, 180, 12, 0.13f, 1.27f, 0.4f, 3.94f, 32,
     {3.54f, 3.54f, 3.54f, 2.13f, 1.36f, 1.03f, 0.81f, 0},
     0, 0, {{0.45f, 82000, 100}, {0.44f, 84000, 50}, {0.43f, 86000, 0}},
     16, 2, 0, 0, 0, {0, 0.94f, 0.71f}, {-0.3f, -0.41f, 0.19f},
     0.2f, 0.4f, 0, 4, 2, 3, 3, 2, 2, 3, 4, false, -0.2f, 0.3f, 1, 0},
    // 8
    {{texts::kCarName09, kKestraSecondName, "2457 cc flat-4 turbo Bore x stroke 99.5 x 79 mm", "407Nm@4000",
      "225/40R18", "225/40R18", nullptr},
     CarBrand::Rendo, 2012, 1810, 1480, 4495, 2650, 1545, 1545, 1530,
     kTurbo, AWD, 0.5f, 0.5f, 0.5f, 0.5f, 8000, 10000, 180, 12, 0.15f, 0.95f, 0.4f, 4.062f, -54,
     {3.655f, 3.655f, 3.655f, 2.368f, 1.754f, 1.322f, 1.008f, 0},
     1, 1, {{0.43f, 42000, 100}, {0.42f, 44000, 50}, {0.41f, 46000, 0}},
     9, 3, 0, 0, 0, {0, 0.94f, 0.71f}, {-0.37f, -0.25f, 0.17f},
     1.0f, 1.0f, 0, 4, 2, 2, 3, 2, 2, 3, 4, false, -0.2f, 0.3f, 4, 1},
    // 9
    {{texts::kCarName08, kKestraSecondName, "1994 cc flat-4 turbo Bore x stroke 92 x 75 mm", "343Nm@4400",
      kRallyTyre, kRallyTyre, nullptr},
     CarBrand::Rendo, 2006, 1770, 1450, 4490, 2625, 1515, 1515, 1410,
     kTurbo, AWD, 0.5f, 0.5f, 0.5f, 0.5f, 7000, 9000, 180, 12, 0.15f, 0.95f, 0.4f, 4.062f, -54,
     {3.655f, 3.655f, 3.655f, 2.368f, 1.754f, 1.322f, 1.008f, 0},
     1, 1, {{0.43f, 42000, 100}, {0.42f, 44000, 50}, {0.41f, 46000, 0}},
     1, 3, 0, 0, 0, {0, 0.94f, 0.58f}, {0.37f, -0.28f, 0.23f},
     1.0f, 1.0f, 0, 4, 2, 2, 3, 2, 2, 3, 4, false, -0.2f, 0.3f, 4, 1},
    // 10
    {{texts::kCarName11, texts::kCarName11, "2996 cc inline-6 Bore x stroke 86 x 86 mm", "300Nm@4400",
      "235/45R17", "255/40R17", kFjordExtras},
     CarBrand::Solvik, 1998, 1845, 1315, 4250, 2550, 1550, 1595, 1480,
     kNA, RWD, 0, 1, 0.4f, 0.6f, 8000, 10000, 180, 12, 0.15f, 1.23f, 0.25f, 3.692f, -25,
     {3.382f, 3.794f, 3.794f, 2.324f, 1.624f, 1.271f, 1.0f, 0.794f},
     1, 1, {{0.45f, 120000, 100}, {0.43f, 120000, 75}, {0.41f, 120000, 0}},
     3, 3, 0, 0, 0, {0, 0.94f, 0.42f}, {-0.36f, -0.42f, -0.11f},
     2.0f, 0, 0, 4, 2, 4, 4, 2, 2, 3, 4, false, -0.2f, 0.3f, 0, 1},
    // 11: the second name is body kit 12's display name
    {{texts::kCarName12, texts::kCarName12, "2435 cc inline-5 turbo Bore x stroke 83 x 90 mm", "330Nm@2800",
      "225/45 ZR17", "225/45 ZR17", nullptr},
     CarBrand::Solvik, 1998, 1785, 1360, 4600, 2665, 1480, 1490, 1560,
     kTurbo, AWD, 0.5f, 0.5f, 0.5f, 0.5f, 8000, 10000, 180, 12, 0.1f, 1.0f, 0.25f, 3.545f, -52,
     {3.827f, 3.827f, 3.827f, 2.36f, 1.685f, 1.312f, 1.0f, 0.793f},
     1, 1, {{0.41f, 30000, 100}, {0.38f, 32000, 75}, {0.36f, 34000, 50}},
     11, 4, 0, 0, 0, {0, 0.94f, 0.42f}, {0.36f, -0.26f, 0.02f},
     0.3f, 0.7f, 0, 4, 2, 4, 4, 2, 2, 3, 4, false, -0.2f, 0.3f, 4, 1},
    // 12
    {{texts::kCarName13, "FG10", "2994 cc V6 twin-turbo Bore x stroke 84 x 90 mm", "550Nm@3200", "255/40ZR19",
      "285/35ZR19", "Extras/FjordGTScoop"},
     CarBrand::Solvik, 2010, 1810, 1274, 4521, 2780, 1590, 1600, 1730,
     kTurbo, AWD, 0.5f, 0.5f, 0.5f, 0.5f, 8500, 10000, 340, 17, 0.08f, 1.0f, 0.4f, 3.7f, 0,
     {3.383f, 4.056f, 4.056f, 2.301f, 1.595f, 1.248f, 1.001f, 0.796f},
     1, 1, {{0.41f, 30000, 150}, {0.38f, 32000, 100}, {0.36f, 34000, 50}},
     1, 3, 5, 180, 180, {0, 0.94f, 0.42f}, {-0.35f, -0.22f, -0.03f},
     1.0f, 1.0f, 0, 4, 2, 4, 4, 2, 2, 3, 4, false, -0.2f, 0.3f, 4, 1},
    // 13
    {{texts::kCarName10, "FC98", "2316 cc inline-4 turbo Bore x stroke 93 x 85.2 mm", "350Nm@3000", "205/55R16",
      "205/55R16", kFjordExtras},
     CarBrand::Solvik, 1998, 1695, 1285, 4445, 2525, 1470, 1460, 1240,
     kTurbo, RWD, 0, 1, 0.4f, 0.6f, 8000, 10000, 180, 12, 0.15f, 1.32f, 0.3f, 3.692f, -4,
     {3.626f, 3.626f, 3.626f, 2.2f, 1.541f, 1.213f, 1.0f, 0.767f},
     0, 0, {{0.45f, 30000, 100}, {0.43f, 34000, 75}, {0.41f, 38000, 50}},
     9, 2, 0, 0, 0, {0, 0.94f, 0.42f}, {-0.36f, -0.42f, -0.01f},
     0.8f, 1.0f, 0, 4, 2, 2, 4, 2, 2, 3, 4, false, -0.2f, 0.3f, 0, 0},
    // 14
    {{texts::kCarName14, kPicoExtras, "1598 cc inline-4 turbo Bore x stroke 77 x 85.8 mm", "240Nm@1600",
      "205/45R17", "205/45R17", kPicoExtras},
     CarBrand::Marlen, 2010, 1845, 1359, 4287, 2612, 1580, 1593, 1372,
     kTurbo, FWD, 1, 0, 0.5f, 0.5f, 6500, 7000, 280, 14, 0.15f, 1.19f, 0.32f, 4.53f, -70,
     {3.54f, 3.54f, 3.54f, 1.92f, 1.32f, 1.03f, 0.82f, 0.68f},
     1, 1, {{0.5f, 54000, 200}, {0.49f, 58000, 150}, {0.48f, 62000, 75}},
     16, 7, 3, 0, 0, {0, 0.94f, 0.46f}, {-0.33f, -0.36f, 0.19f},
     1.0f, 1.0f, 0, 4, 2, 2, 1, 2, 2, 3, 4, false, -0.2f, 0.3f, 1, 1},
};
// clang-format on
static_assert(std::size(kSpecs) == 14);

// Rows 7 to 9 have five forward gears, the others six.
int32_t GearEntryCount(int row)
{
    // Counts reverse and neutral too, so five forward gears make 7 entries and six make 8. The row
    // numbers are written out here, so a row that gains or loses its sixth gear, or moves in the
    // table, needs this test changed as well.
    return row >= 7 && row <= 9 ? 7 : 8;
}

// Makes a new object per call, so each specification has its own settings and a change to one
// cannot reach the table or another car.
SuspensionSetting* MakeSuspension(const Suspension& values)
{
    vantor::Ref<SuspensionSetting> setting = SuspensionSetting::New();
    setting->rideHeight = values.rideHeight;
    setting->spring = values.spring;
    setting->damper = values.damper;
    return setting.Get();
}
} // namespace

vantor::ManagedString* AspirationText(Aspiration value)
{
    return EnumValueText(kAspirationNames, static_cast<int32_t>(value));
}

vantor::ManagedString* DriveLayoutText(DriveLayout value)
{
    return EnumValueText(kDriveLayoutNames, static_cast<int32_t>(value));
}

vantor::ManagedString* CarBrandText(CarBrand value)
{
    return EnumValueText(kCarBrandNames, static_cast<int32_t>(value));
}

// The span refers to the constant table itself, so it stays valid for the life of the program and
// nothing has to be released.
std::span<const EnumValueName> CarBrandValues()
{
    return kCarBrandNames;
}

// Searches the brand table by name: "Kazeno" gives 0 and "Unbranded" gives 999. On a null or
// unknown text it returns false and leaves the value as the caller set it, so the caller must test
// the result or preset the value.
bool TryParseCarBrand(vantor::ManagedString* text, CarBrand& value)
{
    vantor::Ref<vantor::ManagedString> held(text);
    if (!held)
        return false;
    for (const EnumValueName& entry : kCarBrandNames)
        if (vantor::StringEqualsUtf8(held.Get(), entry.name))
        {
            value = static_cast<CarBrand>(entry.value);
            return true;
        }
    return false;
}

// Gives a specification with the defaults only; its texts, lists and suspension settings are not
// filled in, since no row is applied.
CarSpec* CarSpec::New()
{
    vantor::Ref<CarSpec> spec = vantor::New<CarSpec>();
    spec->Construct();
    return spec.Get();
}

// Sets the defaults that are not zero. For the numbered classes ApplyRow then replaces all of them
// except spareMaxLevel, which has no column in the table and stays 4.
void CarSpec::Construct()
{
    frontWeightShare = 0.5f;
    rearWeightShare = 0.5f;
    centreOfMassOffset = -0.2f;
    defaultTuning = 0.3f;
    spareMaxLevel = 4;
    maxLevelKind0 = 4;
    maxLevelKind2 = 4;
    maxLevelKind8 = 4;
    maxLevelKind3 = 4;
    maxLevelKind1 = 2;
    maxLevelKind4 = 2;
    maxLevelKind5 = 2;
    maxLevelKind7 = 3;
}

// Copies one table row into this object. It must run after the base Construct, whose defaults
// would otherwise overwrite the row's values. The upgrade levels are not touched here; only their
// maximums come from the table.
void CarSpec::ApplyRow(int row)
{
    // Rows count from 1 as in the table's comments, and the number is not checked: it must lie in
    // 1 to 14, and row 14 reads index 13.
    const SpecRow& r = kSpecs[row - 1];
    brand = r.brand;
    modelName = ContentText(r.texts.modelName);
    year = r.year;
    secondName = ContentText(r.texts.secondName);
    widthMm = r.widthMm;
    heightMm = r.heightMm;
    lengthMm = r.lengthMm;
    wheelbaseMm = r.wheelbaseMm;
    frontTrackMm = r.frontTrackMm;
    rearTrackMm = r.rearTrackMm;
    massKg = r.massKg;
    frontTyreSize = ContentText(r.texts.frontTyreSize);
    rearTyreSize = ContentText(r.texts.rearTyreSize);
    frontTyreType = r.frontTyreType;
    rearTyreType = r.rearTyreType;
    aspiration = r.aspiration;
    engineText = ContentText(r.texts.engineText);
    torqueText = ContentText(r.texts.torqueText);
    redlineRpm = r.redlineRpm;
    maxRpm = r.maxRpm;
    engineFigureA = r.engineFigureA;
    engineFigureB = r.engineFigureB;
    shiftTime = r.shiftTime;
    outputScale = r.outputScale;
    outputBlend = r.outputBlend;
    driveLayout = r.driveLayout;
    driveCode = r.driveCode;
    frontDriveShare = r.frontDriveShare;
    rearDriveShare = r.rearDriveShare;
    // A new list each time, so applying a row again replaces the gears instead of adding to them.
    // Index 0 is reverse, index 1 neutral and index 2 the first forward gear.
    gearRatios = FloatList::New();
    // Stops at the row's own count, not at the array's size. In rows 7 to 9 the eighth slot is a
    // filler 0, which would otherwise join the list as a gear with ratio 0.
    for (int32_t i = 0; i < GearEntryCount(row); ++i)
        gearRatios->Add(r.gears[i]);
    finalDrive = r.finalDrive;
    suspension0 = MakeSuspension(r.suspension[0]);
    suspension1 = MakeSuspension(r.suspension[1]);
    suspension2 = MakeSuspension(r.suspension[2]);
    // The stock finishes are lists, each holding the single finish whose number the row gives: row
    // 3 gets body finish 7 and rim finish 3.
    stockBodyFinishes = BodyFinishList::New();
    stockBodyFinishes->Add(BodyFinishOption::CreateFinish(r.stockBody));
    stockRimFinishes = RimFinishList::New();
    stockRimFinishes->Add(RimFinishOption::CreateFinish(r.stockRim));
    // The number 0 means no paint and gives null, as in row 2; row 1 has 3 and gets
    // CreateColor(3). Readers of the field have to allow for null.
    detailPaint = r.detailPaint != 0 ? PaintColor::CreateColor(r.detailPaint) : nullptr;
    frontWheelAngle = r.frontWheelAngle;
    rearWheelAngle = r.rearWheelAngle;
    cabinCameraPosition = r.cabinCamera;
    // This offset and the side camera position are the same for all cars, so they are set here and
    // have no column in the table.
    spareOffset = ke::Vector3::Zero();
    sideCameraPosition = ke::Vector3::Make(-1.3f, 0.01f, -1.85f);
    attachmentPosition = r.attachment;
    extrasName = ContentText(r.texts.extrasName);
    torqueFactorKind2 = r.torqueFactorKind2;
    torqueFactorKind3 = r.torqueFactorKind3;
    torqueFactorKind8 = r.torqueFactorKind8;
    // Replaces the even split set by Construct; row 10, for example, ends with 0.4 and 0.6.
    frontWeightShare = r.frontWeightShare;
    rearWeightShare = r.rearWeightShare;
    keepDetailObjects = r.keepDetailObjects;
    centreOfMassOffset = r.centreOfMassOffset;
    defaultTuning = r.defaultTuning;
    powerCorrection = r.powerCorrection;
    extraCode = r.extraCode;
    // Replaces the default maximums. Row 5 thereby ends with 0 for kinds 2 and 4 and with 2 for
    // kind 7, where Construct had set 4, 2 and 3.
    maxLevelKind0 = r.maxKind0;
    maxLevelKind1 = r.maxKind1;
    maxLevelKind2 = r.maxKind2;
    maxLevelKind3 = r.maxKind3;
    maxLevelKind4 = r.maxKind4;
    maxLevelKind5 = r.maxKind5;
    maxLevelKind7 = r.maxKind7;
    maxLevelKind8 = r.maxKind8;
}

// Defines one numbered class: its factory, its Construct, its runtime constructor and its
// registration. The factory and the runtime constructor both go through Construct, so an object
// made either way has the same data. The class number and the row are separate arguments because
// the two-digit form is only pasted into names: as a number, 08 or 09 would be an invalid octal
// literal.
#define KAVRA_DEFINE_CAR_SPEC(N, ROW)                                                                        \
    CarSpec##N* CarSpec##N::New()                                                                            \
    {                                                                                                        \
        vantor::Ref<CarSpec##N> spec = vantor::New<CarSpec##N>();                                            \
        spec->Construct();                                                                                   \
        return spec.Get();                                                                                   \
    }                                                                                                        \
    void CarSpec##N::Construct()                                                                             \
    {                                                                                                        \
        CarSpec::Construct();                                                                                \
        ApplyRow(ROW);                                                                                       \
    }                                                                                                        \
    namespace                                                                                                \
    {                                                                                                        \
    void CarSpec##N##_ctor(CarSpec##N* self, const vantor::Method*)                                          \
    {                                                                                                        \
        vantor::Ref<CarSpec##N>(self)->Construct();                                                          \
    }                                                                                                        \
    }                                                                                                        \
    VANTOR_CLASS_BEGIN(CarSpec##N, "", "CarSpec" #N, CarSpec, vantor::kTypePublic)                           \
    VANTOR_METHOD(".ctor", &CarSpec##N##_ctor)                                                               \
    VANTOR_CLASS_END()
// Ties each class to its table row. The order of the rows differs from the car numbers in
// CarInfo.cpp: CarSpec01 describes kCarName02 and CarSpec05 describes kCarName01.
KAVRA_DEFINE_CAR_SPEC(01, 1)
KAVRA_DEFINE_CAR_SPEC(02, 2)
KAVRA_DEFINE_CAR_SPEC(03, 3)
KAVRA_DEFINE_CAR_SPEC(04, 4)
KAVRA_DEFINE_CAR_SPEC(05, 5)
KAVRA_DEFINE_CAR_SPEC(06, 6)
KAVRA_DEFINE_CAR_SPEC(07, 7)
KAVRA_DEFINE_CAR_SPEC(08, 8)
KAVRA_DEFINE_CAR_SPEC(09, 9)
KAVRA_DEFINE_CAR_SPEC(10, 10)
KAVRA_DEFINE_CAR_SPEC(11, 11)
KAVRA_DEFINE_CAR_SPEC(12, 12)
KAVRA_DEFINE_CAR_SPEC(13, 13)
KAVRA_DEFINE_CAR_SPEC(14, 14)
#undef KAVRA_DEFINE_CAR_SPEC

namespace
{
// Runs when the runtime creates a plain CarSpec and gives the same defaults as New; the numbered
// classes register constructors of their own.
void CarSpec_ctor(CarSpec* self, const vantor::Method*)
{
    vantor::Ref<CarSpec>(self)->Construct();
}
} // namespace

// Registers the fields under their names for the runtime; the numbered classes name this class as
// their parent. The upgradeLevelKind fields, kind 6 among them, are listed here but set by neither
// Construct nor ApplyRow, so they keep the value they have after allocation.
VANTOR_CLASS_BEGIN(CarSpec, "", "CarSpec", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(brand, vantor::kFieldPublic)
VANTOR_FIELD(modelName, vantor::kFieldPublic)
VANTOR_FIELD(year, vantor::kFieldPublic)
VANTOR_FIELD(secondName, vantor::kFieldPublic)
VANTOR_FIELD(widthMm, vantor::kFieldPublic)
VANTOR_FIELD(heightMm, vantor::kFieldPublic)
VANTOR_FIELD(lengthMm, vantor::kFieldPublic)
VANTOR_FIELD(wheelbaseMm, vantor::kFieldPublic)
VANTOR_FIELD(frontTrackMm, vantor::kFieldPublic)
VANTOR_FIELD(rearTrackMm, vantor::kFieldPublic)
VANTOR_FIELD(massKg, vantor::kFieldPublic)
VANTOR_FIELD(frontTyreSize, vantor::kFieldPublic)
VANTOR_FIELD(rearTyreSize, vantor::kFieldPublic)
VANTOR_FIELD(frontTyreType, vantor::kFieldPublic)
VANTOR_FIELD(rearTyreType, vantor::kFieldPublic)
VANTOR_FIELD(aspiration, vantor::kFieldPublic)
VANTOR_FIELD(engineText, vantor::kFieldPublic)
VANTOR_FIELD(torqueText, vantor::kFieldPublic)
VANTOR_FIELD(redlineRpm, vantor::kFieldPublic)
VANTOR_FIELD(maxRpm, vantor::kFieldPublic)
VANTOR_FIELD(engineFigureA, vantor::kFieldPublic)
VANTOR_FIELD(engineFigureB, vantor::kFieldPublic)
VANTOR_FIELD(shiftTime, vantor::kFieldPublic)
VANTOR_FIELD(outputScale, vantor::kFieldPublic)
VANTOR_FIELD(outputBlend, vantor::kFieldPublic)
VANTOR_FIELD(driveLayout, vantor::kFieldPublic)
VANTOR_FIELD(driveCode, vantor::kFieldPublic)
VANTOR_FIELD(frontDriveShare, vantor::kFieldPublic)
VANTOR_FIELD(rearDriveShare, vantor::kFieldPublic)
VANTOR_FIELD(gearRatios, vantor::kFieldPublic)
VANTOR_FIELD(finalDrive, vantor::kFieldPublic)
VANTOR_FIELD(suspension0, vantor::kFieldPublic)
VANTOR_FIELD(suspension1, vantor::kFieldPublic)
VANTOR_FIELD(suspension2, vantor::kFieldPublic)
VANTOR_FIELD(stockBodyFinishes, vantor::kFieldPublic)
VANTOR_FIELD(stockRimFinishes, vantor::kFieldPublic)
VANTOR_FIELD(detailPaint, vantor::kFieldPublic)
VANTOR_FIELD(frontWheelAngle, vantor::kFieldPublic)
VANTOR_FIELD(rearWheelAngle, vantor::kFieldPublic)
VANTOR_FIELD(cabinCameraPosition, vantor::kFieldPublic)
VANTOR_FIELD(spareOffset, vantor::kFieldPublic)
VANTOR_FIELD(sideCameraPosition, vantor::kFieldPublic)
VANTOR_FIELD(attachmentPosition, vantor::kFieldPublic)
VANTOR_FIELD(extrasName, vantor::kFieldPublic)
VANTOR_FIELD(torqueFactorKind2, vantor::kFieldPublic)
VANTOR_FIELD(torqueFactorKind3, vantor::kFieldPublic)
VANTOR_FIELD(torqueFactorKind8, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind0, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind1, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind2, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind8, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind3, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind4, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind5, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind6, vantor::kFieldPublic)
VANTOR_FIELD(upgradeLevelKind7, vantor::kFieldPublic)
VANTOR_FIELD(frontWeightShare, vantor::kFieldPublic)
VANTOR_FIELD(rearWeightShare, vantor::kFieldPublic)
VANTOR_FIELD(keepDetailObjects, vantor::kFieldPublic)
VANTOR_FIELD(centreOfMassOffset, vantor::kFieldPublic)
VANTOR_FIELD(defaultTuning, vantor::kFieldPublic)
VANTOR_FIELD(powerCorrection, vantor::kFieldPublic)
VANTOR_FIELD(extraCode, vantor::kFieldPublic)
VANTOR_FIELD(spareMaxLevel, vantor::kFieldPublic)
VANTOR_FIELD(maxLevelKind0, vantor::kFieldPublic)
VANTOR_FIELD(maxLevelKind2, vantor::kFieldPublic)
VANTOR_FIELD(maxLevelKind8, vantor::kFieldPublic)
VANTOR_FIELD(maxLevelKind3, vantor::kFieldPublic)
VANTOR_FIELD(maxLevelKind1, vantor::kFieldPublic)
VANTOR_FIELD(maxLevelKind4, vantor::kFieldPublic)
VANTOR_FIELD(maxLevelKind5, vantor::kFieldPublic)
VANTOR_FIELD(maxLevelKind7, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarSpec_ctor)
VANTOR_CLASS_END()
} // namespace game

// The enums are registered outside the namespace, hence the qualified names. These blocks list no
// values; the texts come from the name tables at the top, so a new enum value needs an entry
// there.
VANTOR_ENUM_BEGIN(game::Aspiration, "", "Aspiration")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(game::DriveLayout, "", "DriveLayout")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(game::CarBrand, "", "CarBrand")
VANTOR_CLASS_END()
