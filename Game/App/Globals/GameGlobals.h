#pragma once

// The game's global settings and the state of the current run: the options the saved profile carries,
// the current track, the race phase, the scene history of scene navigation and a few constants. A static
// class: its initialiser sets every field, in declaration order, before the first use. Native callers
// run it with GameGlobals::EnsureInitialized() before they touch a field (converted code's class-init
// check); fields are read and written directly. Main thread only.
//
// Beside the settings stand the screen-aspect classifiers that menu screens choose layouts by: the
// screen's width divided by its height as floats, compared with float constants.

#include <cstdint>

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"

namespace game
{
struct TrackDefinition;

struct GameGlobals : vantor::Object
{
    VANTOR_DECLARE_CLASS(GameGlobals);

    static vantor::Ref<vantor::ManagedString> StampText;
    static vantor::Ref<vantor::ManagedString> BoardKeySuffix;
    static bool ProfileExists;
    static vantor::Ref<vantor::ManagedString> AdServiceId;
    static int32_t LanguageIndex; // 0-7; 0 is the fallback language
    static int32_t DriveModeOption;
    static int32_t ControlScheme;
    static int32_t ChosenCameraView;
    static int32_t GraphicsLevel;
    static int32_t GaugeStyle;
    static vantor::Ref<TrackDefinition> CurrentTrack; // of the next or current race
    static int32_t RacePhase; // 0 menus, 1 race running, 2 ghost replay
    static bool CameraTiltOption;
    static bool TargetChecksEnabled;
    static vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> SceneHistory; // oldest first
    static bool RaceActive;
    static bool TrackLightmapsEnabled;
    static uint8_t TouchButtonShade;
    static float TouchSteerRange;
    static float ReservedSteerValue;
    static float SteerResponse;
    static int32_t FrameRateOption;
    static int32_t DetailLevel;
    static int32_t LastRaceSetting;
    static int32_t LapCount; // laps of the last race started (the results screen's distance reward)
    static bool GarageToggleA;
    static bool GarageToggleB;
    static bool SavingEnabled;
    static bool RatingOfferShown;
    static float TouchSteerRangeDefault;
    static float ReservedSteerDefault;
    static float SteerResponseDefault;
    static int32_t StartingSoftCurrency;
    static int32_t BonusHardCurrency;
    static int32_t StartingGarageSlots;

    // Runs the class initialiser once (the first call).
    static void EnsureInitialized();

    // Aspect classes of width / height: up to 1.45 → 1, up to 1.7 → 2, wider (and not a number, as a
    // height of 0 gives) → 0.
    static int32_t AspectClassOf(float width, float height);
    // Of the screen.
    static int32_t GetAspectClass();
    // 4 columns up to 1.7, else 5.
    static int32_t GetColumnCount();
    // Always 10 (the screen size is read and not used).
    static int32_t GetRowCount();
    // (10, 0) up to 1.7, else (0, 0).
    static kavraengine::Vector2 GetLayoutOffset();
    // Year + month + day + hour of the local date and time now.
    static int32_t GetTimeStamp();
};
} // namespace game
