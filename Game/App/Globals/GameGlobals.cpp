/*
 * Stores the game's global settings, gives them their starting values in one class initialiser and
 * answers layout questions from the shape of the screen. The definitions below carry no values, so
 * until the initialiser has run the numbers are 0 and the flags false. EnsureInitialized sets it
 * off through the runtime's class check, which finds it as the .cctor entry of the table at the
 * end. The screen and time getters touch none of the fields and work without it.
 */
#include "Game/App/Globals/GameGlobals.h"

#include "Game/App/Globals/AnimationScrubber.h"
#include "Game/App/Tween/Easing.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Platform/Vantor/CoreLibrary/DateTime.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

Ref<vantor::ManagedString> GameGlobals::StampText;
Ref<vantor::ManagedString> GameGlobals::BoardKeySuffix;
bool GameGlobals::ProfileExists;
Ref<vantor::ManagedString> GameGlobals::AdServiceId;
int32_t GameGlobals::LanguageIndex;
int32_t GameGlobals::DriveModeOption;
int32_t GameGlobals::ControlScheme;
int32_t GameGlobals::ChosenCameraView;
int32_t GameGlobals::GraphicsLevel;
int32_t GameGlobals::GaugeStyle;
Ref<TrackDefinition> GameGlobals::CurrentTrack;
int32_t GameGlobals::RacePhase;
bool GameGlobals::CameraTiltOption;
bool GameGlobals::TargetChecksEnabled;
Ref<vantor::List<Ref<vantor::ManagedString>>> GameGlobals::SceneHistory;
bool GameGlobals::RaceActive;
bool GameGlobals::TrackLightmapsEnabled;
uint8_t GameGlobals::TouchButtonShade;
float GameGlobals::TouchSteerRange;
float GameGlobals::ReservedSteerValue;
float GameGlobals::SteerResponse;
int32_t GameGlobals::FrameRateOption;
int32_t GameGlobals::DetailLevel;
int32_t GameGlobals::LastRaceSetting;
int32_t GameGlobals::LapCount;
bool GameGlobals::GarageToggleA;
bool GameGlobals::GarageToggleB;
bool GameGlobals::SavingEnabled;
bool GameGlobals::RatingOfferShown;
float GameGlobals::TouchSteerRangeDefault;
float GameGlobals::ReservedSteerDefault;
float GameGlobals::SteerResponseDefault;
int32_t GameGlobals::StartingSoftCurrency;
int32_t GameGlobals::BonusHardCurrency;
int32_t GameGlobals::StartingGarageSlots;

namespace
{
// The class bounds as floats: a double 1.45 would put 1450 x 1000 (ratio 1.45f) in class 2.
constexpr float kNarrowLimit = 1.45f;
// Lies between 16:10 (1.6) and 16:9 (about 1.78), so a 1280 x 800 screen counts as narrow for
// columns and offset, and a 1920 x 1080 screen as wide.
constexpr float kWideLimit = 1.7f;

float ScreenRatio()
{
    // Both sizes become floats before the division; as integers, 1920 / 1080 would give 1.
    return float(ke::Screen::get_width()) / float(ke::Screen::get_height());
}

void GameGlobals_cctor(void*, const Method*)
{
    using G = GameGlobals;
    G::StampText = vantor::StringNew(texts::kStampText);
    G::BoardKeySuffix = vantor::StringNew(texts::kBoardKeySuffix);
    G::ProfileExists = true;
    G::AdServiceId = vantor::StringNew(texts::kAdServiceId);
    G::LanguageIndex = 0;
    G::DriveModeOption = 0;
    G::ControlScheme = 0;
    G::ChosenCameraView = 0;
    G::GraphicsLevel = 1;
    G::GaugeStyle = 0;
    // Calls into other code halfway through the initialiser. The fields assigned below still hold
    // zero at this point, so nothing reached from here may depend on them.
    G::CurrentTrack = TrackDefinition::CreateTrack1();
    G::RacePhase = 0;
    G::CameraTiltOption = true;
    G::TargetChecksEnabled = true;
    // Starts as an empty list rather than null, so scene names can be added without a check.
    G::SceneHistory = vantor::List<Ref<vantor::ManagedString>>::New();
    G::RaceActive = false;
    G::TrackLightmapsEnabled = true;
    G::TouchButtonShade = 80;
    G::TouchSteerRange = 30.0f;
    // This value and SteerResponse start at 0, not at their defaults below (0.35 and 100).
    // TouchSteerRange alone starts equal to its default, 30.
    G::ReservedSteerValue = 0.0f;
    G::SteerResponse = 0.0f;
    G::FrameRateOption = 1;
    G::DetailLevel = 1;
    G::LastRaceSetting = 2;
    G::LapCount = 1;
    G::GarageToggleA = false;
    G::GarageToggleB = true;
    G::SavingEnabled = false;
    G::RatingOfferShown = false;
    G::TouchSteerRangeDefault = 30.0f;
    G::ReservedSteerDefault = 0.35f;
    G::SteerResponseDefault = 100.0f;
    G::StartingSoftCurrency = 1200;
    G::BonusHardCurrency = 100;
    G::StartingGarageSlots = 3;
}
} // namespace

void GameGlobals::EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<GameGlobals>());
}

int32_t GameGlobals::AspectClassOf(float width, float height)
{
    const float ratio = width / height;
    // The tests run from narrow to wide, and the order matters because a ratio under 1.45 would
    // pass the second test too. 1024 x 768 (1.33) gives 1, 1280 x 800 (1.6) gives 2 and 1920 x
    // 1080 (1.78) gives 0. A portrait screen is below 1 and lands in class 1.
    if (ratio <= kNarrowLimit)
        return 1;
    if (ratio <= kWideLimit)
        return 2;
    return 0;
}

int32_t GameGlobals::GetAspectClass()
{
    return AspectClassOf(float(ke::Screen::get_width()), float(ke::Screen::get_height()));
}

int32_t GameGlobals::GetColumnCount()
{
    // A height of 0 gives infinity or not-a-number; neither passes the test, so the answer is then
    // 5.
    return ScreenRatio() <= kWideLimit ? 4 : 5;
}

int32_t GameGlobals::GetRowCount()
{
    (void)ScreenRatio();
    return 10;
}

ke::Vector2 GameGlobals::GetLayoutOffset()
{
    // Uses the same limit as GetColumnCount, so the 10-unit shift goes with the four-column
    // layout. Change both together.
    return ScreenRatio() <= kWideLimit ? ke::Vector2{10.0f, 0.0f} : ke::Vector2{0.0f, 0.0f};
}

int32_t GameGlobals::GetTimeStamp()
{
    // The clock is read once, so the four parts belong to the same moment even when the hour or
    // day turns over during the call.
    const vantor::DateTime now = vantor::DateTime::GetNow();
    // A plain sum: year 2024, month 3, day 5, hour 14 gives 2046. Other dates can give the same
    // number, and it drops when a new month begins, so it does not order moments in time.
    return now.GetYear() + now.GetMonth() + now.GetDay() + now.GetHour();
}

using vantor::kFieldPublic;
using vantor::kTypePublic;

// Abstract and sealed together make this a static class, which is why the table has a .cctor entry
// but no .ctor.
VANTOR_CLASS_BEGIN(GameGlobals, "", "GameGlobals", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(StampText, kFieldPublic)
VANTOR_STATIC_FIELD(BoardKeySuffix, kFieldPublic)
VANTOR_STATIC_FIELD(ProfileExists, kFieldPublic)
VANTOR_STATIC_FIELD(AdServiceId, kFieldPublic)
VANTOR_STATIC_FIELD(LanguageIndex, kFieldPublic)
VANTOR_FIELD_ATTRIBUTE(ProfileValueAttribute, nullptr)
VANTOR_STATIC_FIELD(DriveModeOption, kFieldPublic)
VANTOR_STATIC_FIELD(ControlScheme, kFieldPublic)
VANTOR_STATIC_FIELD(ChosenCameraView, kFieldPublic)
VANTOR_STATIC_FIELD(GraphicsLevel, kFieldPublic)
VANTOR_STATIC_FIELD(GaugeStyle, kFieldPublic)
VANTOR_STATIC_FIELD(CurrentTrack, kFieldPublic)
VANTOR_STATIC_FIELD(RacePhase, kFieldPublic)
VANTOR_STATIC_FIELD(CameraTiltOption, kFieldPublic)
VANTOR_STATIC_FIELD(TargetChecksEnabled, kFieldPublic)
VANTOR_FIELD_ATTRIBUTE(FixedSettingAttribute, nullptr)
VANTOR_STATIC_FIELD(SceneHistory, kFieldPublic)
VANTOR_STATIC_FIELD(RaceActive, kFieldPublic)
VANTOR_STATIC_FIELD(TrackLightmapsEnabled, kFieldPublic)
VANTOR_STATIC_FIELD(TouchButtonShade, kFieldPublic)
VANTOR_STATIC_FIELD(TouchSteerRange, kFieldPublic)
VANTOR_STATIC_FIELD(ReservedSteerValue, kFieldPublic)
VANTOR_STATIC_FIELD(SteerResponse, kFieldPublic)
VANTOR_STATIC_FIELD(FrameRateOption, kFieldPublic)
VANTOR_STATIC_FIELD(DetailLevel, kFieldPublic)
VANTOR_STATIC_FIELD(LastRaceSetting, kFieldPublic)
VANTOR_STATIC_FIELD(LapCount, kFieldPublic)
VANTOR_STATIC_FIELD(GarageToggleA, kFieldPublic)
VANTOR_STATIC_FIELD(GarageToggleB, kFieldPublic)
VANTOR_STATIC_FIELD(SavingEnabled, kFieldPublic)
VANTOR_STATIC_FIELD(RatingOfferShown, kFieldPublic)
VANTOR_STATIC_FIELD(TouchSteerRangeDefault, kFieldPublic)
VANTOR_STATIC_FIELD(ReservedSteerDefault, kFieldPublic)
VANTOR_STATIC_FIELD(SteerResponseDefault, kFieldPublic)
VANTOR_STATIC_FIELD(StartingSoftCurrency, kFieldPublic)
VANTOR_STATIC_FIELD(BonusHardCurrency, kFieldPublic)
VANTOR_STATIC_FIELD(StartingGarageSlots, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &GameGlobals_cctor)
VANTOR_STATIC_METHOD("GetAspectClass", &StaticEntry<&GameGlobals::GetAspectClass>::Call)
VANTOR_STATIC_METHOD("GetColumnCount", &StaticEntry<&GameGlobals::GetColumnCount>::Call)
VANTOR_STATIC_METHOD("GetRowCount", &StaticEntry<&GameGlobals::GetRowCount>::Call)
VANTOR_STATIC_METHOD("GetLayoutOffset", &StaticEntry<&GameGlobals::GetLayoutOffset>::Call)
VANTOR_STATIC_METHOD("GetTimeStamp", &StaticEntry<&GameGlobals::GetTimeStamp>::Call)
VANTOR_CLASS_END()
} // namespace game
