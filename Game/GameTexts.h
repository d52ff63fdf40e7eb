#pragma once

// The game's fixed texts: names of objects, layers, resources, input axes and buttons, sprites and markers
// that the scene content and the code share, and the fixed texts of its parsers. One constant per text;
// the comment names the field or place that uses it. Texts that saved profiles or ghost files store never
// change once they are here.

namespace game::texts
{
// Input names (the engine's input configuration has axes and buttons of these names).
inline constexpr const char* kSteerAxis = "Horizontal";       // InputNames.steerAxisName
inline constexpr const char* kShiftUpButton = "Shift Up";     // InputNames.shiftUpButtonName
inline constexpr const char* kShiftDownButton = "Shift Down"; // InputNames.shiftDownButtonName
inline constexpr const char* kHandbrakeButton = "Handbrake";  // InputNames.handbrakeButtonName
inline constexpr const char* kSpareInput = "Spare";           // InputNames.spareName
inline constexpr const char* kThrottleAxis = "Throttle";      // InputNames.throttleAxisName
inline constexpr const char* kBrakeAxis = "Brake";            // InputNames.brakeAxisName

// Tyre size texts ("205/55R16", "225/40 ZR18"): removed from width and rest, the separator between aspect
// and rim, and what the first separator becomes before the rest is split.
inline constexpr const char* kTyreSizeRemoved = " ";      // TyreSize.Parse: removed text
inline constexpr const char* kTyreSizeSeparator = "ZR|R"; // TyreSize.Parse: separator pattern
inline constexpr const char* kTyreSizeReplacement = "_";  // TyreSize.Parse: separator replacement

// The tween engine: the game object TweenManager.GetInstance makes when the scene has no manager, and the
// lead of the log line for a property that a property tween's object does not have (the name follows).
inline constexpr const char* kTweenManagerObjectName = "Tween Manager"; // TweenManager.GetInstance
inline constexpr const char* kMainColorProperty = "_Color"; // Tween.ThenColor: the materials' main colour
inline constexpr const char* kMissingTweenProperty = "Tween property not found: "; // PropertyAccessor

// Global settings: the stamp written first into saved profiles and ghost headers, the last part of every
// leaderboard key, and the advertising client's identifier.
inline constexpr const char* kStampText = "KavraRacing";      // GameGlobals.StampText
inline constexpr const char* kBoardKeySuffix = ".ios";        // GameGlobals.BoardKeySuffix
inline constexpr const char* kAdServiceId = "kavra-racing-1"; // GameGlobals.AdServiceId

// Localisation: the text asset of the table (resources), the dynamic font of languages 6 and 7
// (resources), and the members of one row: the key, then languages 0-7.
inline constexpr const char* kLocalisationAsset = "Localisation/Texts"; // Localisation.Load
inline constexpr const char* kFallbackFont = "Fonts/FallbackFont";       // LocalisedLabel.Refresh
inline constexpr const char* kLocalisationKeyMember = "key";             // Localisation.Load
inline constexpr const char* kLocalisationLanguageMembers[] = {"en", "fr", "de", "it",
                                                               "es", "pt", "ja", "zh"};

// The quit prompt's title and message (localisation keys).
inline constexpr const char* kQuitTitleKey = "quit_title";     // AppManager.Update
inline constexpr const char* kQuitMessageKey = "quit_message"; // AppManager.Update

// Player account: the race-time text (hours, minutes, seconds).
inline constexpr const char* kRaceTimeFormat = "{0:D2}:{1:D2}:{2:D2}"; // PlayerAccount.FormatRaceTime

// Sound manager: its prefab (resources).
inline constexpr const char* kSoundManagerPrefab = "Prefabs/SoundManager"; // SoundManager.GetInstance

// Tint behaviours: the child parts they colour (the third tint name of FivePartTint is TwoPartTint's).
inline constexpr const char* kTintPartName = "Tint";           // TwoPartTint.TintPart, FivePartTint.TintPart3
inline constexpr const char* kTintBaseName = "Base";           // TwoPartTint.BasePart, FivePartTint.BasePart
inline constexpr const char* kTintPart1Name = "TintFront";     // FivePartTint.TintPart1
inline constexpr const char* kTintPart2Name = "TintRear";      // FivePartTint.TintPart2
inline constexpr const char* kTintPart4Name = "TintTrim";      // FivePartTint.TintPart4

// Car and track content (Game/Data). The content's own names, keys and paths stand beside their
// factories; the texts here are the ones that other areas read as well.
// TrackSetup.LoadLightmaps splits a track's prefab name at the last occurrence: configuration name before,
// lightmap variant after ("Tracks/Paddock_Day": configuration "Tracks/Paddock", variant "Day").
inline constexpr const char* kLightmapSeparator = "_";
// The fourteen catalogue car names (CarInfo.name, by catalogue position): the key of roster look-ups,
// saved garage cars and ghost recordings. The stock body kits carry them as keys (all but kit 7) and as
// display names, and the specifications as model names.
inline constexpr const char* kCarName01 = "Zenkai R";
inline constexpr const char* kCarName02 = "Hikari Type S";
inline constexpr const char* kCarName03 = "Yume 1.8";
inline constexpr const char* kCarName04 = "Raiden Twin";
inline constexpr const char* kCarName05 = "Raiden RS";
inline constexpr const char* kCarName06 = "Vireo T";
inline constexpr const char* kCarName07 = "Vireo Rally";
inline constexpr const char* kCarName08 = "Kestra X";
inline constexpr const char* kCarName09 = "Kestra XR";
inline constexpr const char* kCarName10 = "Fjord Coupe";
inline constexpr const char* kCarName11 = "Fjord Roadster";
inline constexpr const char* kCarName12 = "Fjord Estate T";
inline constexpr const char* kCarName13 = "Fjord GT";
inline constexpr const char* kCarName14 = "Pico Turbo";
// The profile's medal keys (gold marks all three, silver two); rim finishes 4 and 8 use the bronze and gold
// keys as their own.
inline constexpr const char* kGoldKey = "Gold";
inline constexpr const char* kSilverKey = "Silver";
inline constexpr const char* kBronzeKey = "Bronze";
// The unit in a specification's torque text ("178Nm@7400"), removed before the text is split at '@'.
inline constexpr const char* kPowerUnitText = "Nm";

// The object the popup manager makes when the scene has none.
inline constexpr const char* kPopupManagerObjectName = "Popup Manager"; // PopupManager.GetInstance

// The menus' widgets (Game/Menus): the scene's UI root, under which the popups and the screen fader's
// overlay are placed (found by name), the overlay prefab, and the rev counter's sprites (digits and gears
// are the prefix followed by the digit or the gear text; the two units sprites).
inline constexpr const char* kUiRootName = "UI Root";                                 // ScreenFader, popups
inline constexpr const char* kScreenFaderOverlayPrefab = "Prefabs/UI/ScreenOverlay"; // ScreenFader
inline constexpr const char* kGaugeSpritePrefix = "gauge_";                           // RevCounterGauge
inline constexpr const char* kGaugeUnitsSpriteFirst = "gauge_units_kmh";              // RevCounterGauge.SetUnits(0)
inline constexpr const char* kGaugeUnitsSpriteSecond = "gauge_units_mph";             // RevCounterGauge.SetUnits(1)

// Game modes, variants, race options and car classes (Game/Data). The mode, variant and race option keys
// are the first three levels of the profile's medal records; the career mode's key groups the career
// medals and its two series keys are the achievement texts' series title keys. Modes 1-4 use their title
// key (a localisation key) as their key and picture key.
inline constexpr const char* kCareerGroupKey = "career";
inline constexpr const char* kModeTitleKeys[] = {"mode_circuit", "mode_time_attack", "mode_drift",
                                                 "mode_free_drive"}; // modes 1-4
inline constexpr const char* kModeExtraTexts[] = {"circuit", "time_attack", "drift", "free_drive"};
inline constexpr const char* kCareerSeriesKeys[] = {"career_series_1", "career_series_2"};
// Variant keys of modes 1 and 2 (three each, by variant id).
inline constexpr const char* kMode1VariantKeys[] = {"circuit_entry", "circuit_sport", "circuit_elite"};
inline constexpr const char* kMode2VariantKeys[] = {"time_attack_entry", "time_attack_sport",
                                                    "time_attack_elite"};
// The variant titles (localisation keys), shared by modes 1 and 2: variants 1, 2 and 3.
inline constexpr const char* kVariantTitleKeys[] = {"variant_entry", "variant_sport", "variant_elite"};
inline constexpr const char* kRaceOptionNames[] = {"standard", "reverse"}; // RaceOption 0 and 1
// The seven car classes: badge names and keys, by class (index + 1).
inline constexpr const char* kCarClassNames[] = {"E", "D", "C", "B", "A", "S", "X"};
inline constexpr const char* kCarClassKeys[] = {"class_e", "class_d", "class_c", "class_b",
                                                "class_a", "class_s", "class_x"};

// Owned cars: the separator of brand and model in a full name, and the saved car object. A profile keeps
// each car at garage.cars[i].car; the car object's members stand below in the order they are written.
inline constexpr const char* kNameSeparator = " ";
inline constexpr const char* kGarageMember = "garage";
inline constexpr const char* kGarageCarsMember = "cars";
inline constexpr const char* kGarageCarMember = "car";
inline constexpr const char* kCarBrandMember = "brand";
inline constexpr const char* kCarModelNameMember = "modelName";
inline constexpr const char* kCarModelMember = "model";
inline constexpr const char* kCarBodyFinishMember = "bodyFinish";
inline constexpr const char* kCarBodyKitMember = "bodyKit";
inline constexpr const char* kCarRimFinishMember = "rimFinish";
inline constexpr const char* kCarFrontTyreMember = "frontTyre";
inline constexpr const char* kCarRearTyreMember = "rearTyre";
// The nine upgrade level indexes, in the car's order of kinds (0, 1, 2, 8, 3, 4, 5, 6, 7).
inline constexpr const char* kCarLevelMembers[] = {"level0", "level1", "level2", "level8", "level3",
                                                   "level4", "level5", "level6", "level7"};
inline constexpr const char* kCarUpgradesMember = "upgrades";
inline constexpr const char* kCarSetupValueMember = "setupValue";
inline constexpr const char* kCarReserve1Member = "reserve1";
inline constexpr const char* kCarFrontGripPenaltyMember = "frontGripPenalty";
inline constexpr const char* kCarRearGripPenaltyMember = "rearGripPenalty";
inline constexpr const char* kCarFrontGripScaleMember = "frontGripScale";
inline constexpr const char* kCarRearGripScaleMember = "rearGripScale";
inline constexpr const char* kCarReserve2Member = "reserve2";
inline constexpr const char* kCarTuningMember = "tuning";
inline constexpr const char* kCarSetupFactorMember = "setupFactor";
inline constexpr const char* kCarFinalDriveMember = "finalDrive";
inline constexpr const char* kCarGearRatiosMember = "gearRatios";
// Log lines of the car reader (the stored text follows).
inline constexpr const char* kUnknownCarModelLog = "Saved car skipped, unknown model: ";
inline constexpr const char* kUnknownCarKeyLog = "Saved car keeps its default, unknown key: ";
inline constexpr const char* kBadGearRatiosLog = "Saved car keeps the specification's gear ratios: ";

// Driver input: the layer of the on-screen touch controls (the control-layout editor's copies use it too)
// and the colour property the steering wheel's fades tween.
inline constexpr const char* kTouchControlLayer = "TouchControls"; // AcceleratorButton.Start and the others
inline constexpr const char* kWheelFadeProperty = "_Color";        // SteeringWheel.FadeIn, FadeOut
// The car rig and its wheels (Game/Vehicle). The body and wheel object names are the rig's (the car
// controller, the wheels and the car's builder find the objects by them); the pivot text is matched inside
// the wheel's child names (and is the wheel layer's name); the spinner is the pivot's child, the skid-mark
// object the wheel's child, and the skid marks move under the scene object of the last name.
inline constexpr const char* kCarBodyName = "Body";                  // CarWheel.Start
inline constexpr const char* kWheelNameFL = "WheelFL";               // CarWheel.Start, TyreHud bar order
inline constexpr const char* kWheelNameFR = "WheelFR";
inline constexpr const char* kWheelNameRL = "WheelRL";
inline constexpr const char* kWheelNameRR = "WheelRR";
inline constexpr const char* kWheelPivotText = "Wheels";             // CarWheel.Start (contained)
inline constexpr const char* kWheelSpinnerName = "Spinner";          // CarWheel.Start
inline constexpr const char* kSkidMarksChildName = "SkidMarks";      // CarWheel.Start
inline constexpr const char* kSkidMarksSceneObject = "SkidMarkRoot"; // CarWheel.Start
// Surface kinds from the track's material names (contained, a later kind wins): two texts for kind 0, three
// for kind 1, two for 2, two for 3 and two for 4.
inline constexpr const char* kSurfaceNamesKind0[] = {"Asphalt", "Road"};
inline constexpr const char* kSurfaceNamesKind1[] = {"Kerb", "Rumble", "Stripe"};
inline constexpr const char* kSurfaceNamesKind2[] = {"Verge", "Dirt"};
inline constexpr const char* kSurfaceNamesKind3[] = {"Grass", "Gravel"};
inline constexpr const char* kSurfaceNamesKind4[] = {"Pit", "Concrete"};
// Logged once by a wheel whose contact force is not finite (the force is not applied that step).
inline constexpr const char* kWheelForceNotFiniteLog = "A wheel force is not finite and is not applied";
// The car sounds and the music player (Game/Vehicle/Sound, MusicLoopPlayer): the objects the music player
// makes for its two sources, the type name it adds to them, and its warning for a segment of no length
// or without end.
inline constexpr const char* kMusicSourceObjectName = "MusicSource";    // MusicLoopPlayer.Play
inline constexpr const char* kMusicSourceTypeName = "AudioSource";      // MusicLoopPlayer.Play
inline constexpr const char* kMusicSegmentEmptyLog =
    "The music segment has no length (bpm and beats per segment must be above 0); nothing is queued";
} // namespace game::texts
