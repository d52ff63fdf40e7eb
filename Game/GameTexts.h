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

// The menus' widgets (Game/Menus): the scene's UI root, under which the popups and the screen fader's
// overlay are placed (found by name), the overlay prefab, and the rev counter's sprites (digits and gears
// are the prefix followed by the digit or the gear text; the two units sprites).
inline constexpr const char* kUiRootName = "UI Root";                                 // ScreenFader, popups
inline constexpr const char* kScreenFaderOverlayPrefab = "Prefabs/UI/ScreenOverlay"; // ScreenFader
inline constexpr const char* kGaugeSpritePrefix = "gauge_";                           // RevCounterGauge
inline constexpr const char* kGaugeUnitsSpriteFirst = "gauge_units_kmh";              // RevCounterGauge.SetUnits(0)
inline constexpr const char* kGaugeUnitsSpriteSecond = "gauge_units_mph";             // RevCounterGauge.SetUnits(1)
inline constexpr const char* kDialGaugeTickPrefab = "Prefabs/UI/DialTick";            // DialGauge.Setup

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

// Menu and showroom pieces of the vehicle library: the scene object whose camera the drag handler and the
// label drums use when none is assigned, the drum label prefab, and the page dots' prefab, object names
// and sprites.
inline constexpr const char* kDragCameraObject = "UICamera";            // DragHandler.Start, LabelDrum.Start
inline constexpr const char* kDrumLabelPrefab = "Prefabs/UI/DrumLabel"; // LabelDrum.Start
inline constexpr const char* kPageDotPrefab = "Prefabs/UI/PageDot";     // PageDots.Build
inline constexpr const char* kPageDotNamePrefix = "Dot";                // PageDots.Build
inline constexpr const char* kPageDotActiveSprite = "page_dot_on";      // PageDots.Build, refresh
inline constexpr const char* kPageDotInactiveSprite = "page_dot_off";   // refresh

// The gauges: the four prefabs the three-dimensional dial is built of and the object the bar gauges'
// anchor follows.
inline constexpr const char* kDialFacePrefab = "Prefabs/Gauges/DialFace";     // RevDialGauge.BuildDial
inline constexpr const char* kDialLabelPrefab = "Prefabs/Gauges/DialLabel";   // the label builds
inline constexpr const char* kDialTickPrefab = "Prefabs/Gauges/DialTick";     // the tick builds
inline constexpr const char* kDialNeedlePrefab = "Prefabs/Gauges/DialNeedle"; // RevDialGauge.BuildNeedle
inline constexpr const char* kBarGaugeTarget = "GaugeBars";                   // BarGauges.Start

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
// The car's assembly (CarAssembler, CarVisual, SuspensionRig, CarController). The visual wheel's three
// mounts, the tyre, hub and angled-part resources, the name the rim instance takes (the builders find the
// rim by it), the object the rig makes per wheel, the rim model's sharp and blur-disc children, the blur
// shader and the material properties the rim paint uses.
inline constexpr const char* kWheelRootName = "WheelRoot";          // CarAssembler.Assemble
inline constexpr const char* kTyreMountName = "TyreMount";          // CarAssembler.Assemble
inline constexpr const char* kAngledMountName = "AngledMount";      // CarAssembler.Assemble
inline constexpr const char* kTyreResource = "Wheels/Tyre";         // CarAssembler.Assemble
inline constexpr const char* kHubPartResource = "Wheels/Hub";       // CarAssembler.Assemble
inline constexpr const char* kAngledPartResource = "Wheels/Caliper"; // CarAssembler.Assemble
inline constexpr const char* kRimObjectName = "Rim";                // CarAssembler.Assemble
inline constexpr const char* kWheelVisualName = "WheelVisual";      // SuspensionRig.Build
inline constexpr const char* kSharpRimName = "RimSharp";            // CarVisual.ApplyPaint (contained)
inline constexpr const char* kBlurDiscName = "RimBlur";             // CarVisual.ApplyPaint (contained)
inline constexpr const char* kRimBlurShader = "Kavra/RimBlur";      // CarVisual.ApplyPaint
inline constexpr const char* kMainTextureProperty = "_MainTex";     // CarVisual.ApplyPaint
inline constexpr const char* kBlurTextureProperty = "_BlurTex";     // CarVisual.ApplyPaint
inline constexpr const char* kReflectionCubeProperty = "_Cube";     // CarVisual.ApplyPaint
inline constexpr const char* kRimPaintFloats[2] = {"_Shininess", "_ReflectAmount"}; // CarVisual.ApplyPaint
inline constexpr const char* kBlurAmountProperty = "_BlurAmount";   // CarVisual.Update
// The car's layers: driven (the whole car), its wheels (the pivot text's name) and frozen.
inline constexpr const char* kCarLayer = "Car";              // CarController.EnablePhysics
inline constexpr const char* kWheelLayer = kWheelPivotText;  // CarAssembler, CarController.EnablePhysics
inline constexpr const char* kFrozenCarLayer = "FrozenCar";  // CarController.FreezePhysics
// The wheels' two physic materials (resources), the text that makes a collision not count, the marked
// texts of collisions (kind 1, then the two of kind 2), the two body-model objects that follow the
// quality level, and the two body shaders by quality.
inline constexpr const char* kWheelPhysicMaterialA = "PhysicMaterials/TyreDry"; // SetPhysicMaterialA
inline constexpr const char* kWheelPhysicMaterialB = "PhysicMaterials/TyreWet"; // SetPhysicMaterialB
inline constexpr const char* kCollisionIgnoreText = "NoImpact";                // OnBodyCollision
inline constexpr const char* kCollisionKind1Text = "Cone";                     // OnBodyCollision
inline constexpr const char* kCollisionKind2Texts[2] = {"Crate", "Barrel"};    // OnBodyCollision
inline constexpr const char* kQualityObjectNameA = "Interior";                 // CarController.Start
inline constexpr const char* kQualityObjectNameB = "Mirrors";                  // CarController.Start
inline constexpr const char* kBodyShaderHigh = "Kavra/CarBody";                // ApplyQualityLevel
inline constexpr const char* kBodyShaderLow = "Kavra/CarBodyLow";              // ApplyQualityLevel

// The saved profile: the preferences key of its one document, the document's members in their written
// order, the mark of a won medal or an awarded achievement and the log lines of loading. Stored texts:
// they never change. The medal keys above occur in no other key or mark of the medal record.
inline constexpr const char* kProfileKey = "playerProfile";
inline constexpr const char* kProfileVersionMember = "version";
inline constexpr const char* kProfileAccountMember = "account";
inline constexpr const char* kProfileOptionsMember = "options";
// The nine records, in the document's order (PlayerProfile's slots).
inline constexpr const char* kProfileRecordMembers[] = {"medals",      "careerBests", "raceBests",
                                                        "pairMarks",   "trackMarks",  "bodyFinishes",
                                                        "rimFinishes", "hubMarks",    "achievements"};
inline constexpr const char* kProfileLayoutMember = "controlLayout";
// account, in the written order.
inline constexpr const char* kAccountReservedNumber = "reservedNumber";
inline constexpr const char* kAccountPlayerName = "playerName";
inline constexpr const char* kAccountReservedText = "reservedText";
inline constexpr const char* kAccountSelectedCar = "selectedCar";
inline constexpr const char* kAccountSoftCurrency = "softCurrency";
inline constexpr const char* kAccountHardCurrency = "hardCurrency";
inline constexpr const char* kAccountGarageSlots = "garageSlots";
inline constexpr const char* kAccountLaunches = "launches";
inline constexpr const char* kAccountVideoRewards = "videoRewards";
inline constexpr const char* kAccountPlayTime = "playTime";
inline constexpr const char* kAccountRacesCompleted = "racesCompleted";
inline constexpr const char* kAccountLastSaveDay = "lastSaveDay";
inline constexpr const char* kAccountRated = "rated";
inline constexpr const char* kAccountNoticeShown = "noticeShown";
// options, in the written order.
inline constexpr const char* kOptionLanguage = "language";
inline constexpr const char* kOptionControlScheme = "controlScheme";
inline constexpr const char* kOptionCameraView = "cameraView";
inline constexpr const char* kOptionFollowCamera = "followCamera";
inline constexpr const char* kOptionSpeedUnit = "speedUnit";
inline constexpr const char* kOptionGearbox = "gearbox";
inline constexpr const char* kOptionTiltSensitivity = "tiltSensitivity";
inline constexpr const char* kOptionSpareOption = "spareOption";
inline constexpr const char* kOptionButtonSteerRate = "buttonSteerRate";
inline constexpr const char* kOptionCameraTilt = "cameraTilt";
inline constexpr const char* kOptionFrameRate = "frameRate";
inline constexpr const char* kOptionDetailLevel = "detailLevel";
inline constexpr const char* kMarkText = "won"; // medals and awarded achievements
// The empty document every save, record and control layout starts from.
inline constexpr const char* kBlankDocumentText = "{}";
inline constexpr const char* kProfileLoadStartLog = "Loading the player profile";
inline constexpr const char* kProfileNoDocumentError = "The stored profile holds no JSON object.";
// The stored selection that lay outside the loaded cars follows.
inline constexpr const char* kProfileSelectionLog =
    "Saved car selection outside the owned cars, first car selected: ";

// The on-screen control layout inside the profile: its root member, the three sets (set B's key is also
// its steering control's key), the controls and the four values of a control. The steer button keys are
// the names of the keyboard keys the race controller and the free camera poll.
inline constexpr const char* kLayoutRootKey = "touchControls";
inline constexpr const char* kLayoutSetAKey = "tiltSet";
inline constexpr const char* kLayoutSetBKey = "wheelSet";
inline constexpr const char* kLayoutSetCKey = "buttonSet";
inline constexpr const char* kLayoutAcceleratorKey = "accelerator";
inline constexpr const char* kLayoutBrakeKey = "brake";
inline constexpr const char* kLayoutHandbrakeKey = "handbrake";
inline constexpr const char* kLayoutGearButton1Key = "gear1";
inline constexpr const char* kLayoutGearButton2Key = "gear2";
inline constexpr const char* kLayoutSteerLeftKey = "left";
inline constexpr const char* kLayoutSteerRightKey = "right";
inline constexpr const char* kLayoutPosXKey = "x";
inline constexpr const char* kLayoutPosYKey = "y";
inline constexpr const char* kLayoutWidthKey = "width";
inline constexpr const char* kLayoutHeightKey = "height";

// The career: the one separator of the race timer's "mm:ss:fff" results (removed before results compare),
// the third series' key, the series icons and the texts of the events (localisation keys built from the
// series and event numbers: "career_1_01_title", "_desc", "_intro") and their zone prefabs.
inline constexpr const char* kResultSeparatorText = ":";
inline constexpr const char* kCareerSeries3Key = "career_series_3";
inline constexpr const char* kCareerSeriesIcons[] = {"CareerIcon1", "CareerIcon2", "CareerIcon3"};
inline constexpr const char* kCareerEventTextFormat = "career_{0}_{1:D2}_{2}";
inline constexpr const char* kCareerEventTitlePart = "title";
inline constexpr const char* kCareerEventDescriptionPart = "desc";
inline constexpr const char* kCareerEventIntroPart = "intro";
// Events of kind 1 load a parking zone, kind 2 a goal ("Prefabs/CareerEvents/1_03").
inline constexpr const char* kCareerEventPrefabFormat = "Prefabs/CareerEvents/{0}_{1:D2}";

// Progression: the target times of modes 1 and 2 (race timer form; groups mode 1 variants 1-3, then mode 2
// variants 1-3, each tracks 1-4), the log line of the career completion, the reward kind labels
// (localisation keys: soft, hard, car, body kit, body finish, rim finish) and the achievements: the
// milestone description (a localisation key taking mode, variant and threshold), the threshold texts,
// the 36 milestone keys (career series 1 and 2, then mode 1 and mode 2 by variant), and the 18 plain
// definitions' keys and texts. Keys are stored by profiles and never change.
inline constexpr const char* kTargetTimeTexts[6][4] = {
    {"01:45:000", "01:30:000", "02:05:000", "01:55:000"},
    {"01:38:000", "01:24:000", "01:56:000", "01:47:000"},
    {"01:32:000", "01:19:000", "01:49:000", "01:30:000"},
    {"01:38:000", "01:27:000", "01:38:000", "01:55:000"},
    {"01:49:000", "01:21:000", "01:32:000", "01:41:000"},
    {"01:43:000", "01:16:000", "01:49:000", "01:35:000"},
};
inline constexpr const char* kCareerCompletionLog = "Career completion of the series";
inline constexpr const char* kRewardKindLabelKeys[] = {"reward_soft_currency", "reward_hard_currency",
                                                       "reward_car",           "reward_body_kit",
                                                       "reward_body_finish",   "reward_rim_finish"};
inline constexpr const char* kMilestoneDescriptionKey = "achievement_milestone";
// By threshold: 10, 20, 25, 35, 50, 70, 75, 100.
inline constexpr const char* kMilestoneThresholdTexts[] = {"10%", "20%", "25%", "35%",
                                                           "50%", "70%", "75%", "100%"};
inline constexpr const char* kMilestoneKeys[] = {
    "career1_10",     "career1_20",      "career1_35",      "career1_50",     "career1_70",
    "career1_100",    "career2_10",      "career2_20",      "career2_35",     "career2_50",
    "career2_70",     "career2_100",     "circuit1_25",     "circuit1_50",    "circuit1_75",
    "circuit1_100",   "circuit2_25",     "circuit2_50",     "circuit2_75",    "circuit2_100",
    "circuit3_25",    "circuit3_50",     "circuit3_75",     "circuit3_100",   "timeattack1_25",
    "timeattack1_50", "timeattack1_75",  "timeattack1_100", "timeattack2_25", "timeattack2_50",
    "timeattack2_75", "timeattack2_100", "timeattack3_25",  "timeattack3_50", "timeattack3_75",
    "timeattack3_100"};
inline constexpr const char* kPlainAchievementKeys[] = {
    "first_race",   "ten_races", "fifty_races", "hundred_races", "first_upgrade", "full_upgrade",
    "first_paint",  "first_kit", "garage_full", "first_drift",   "long_drift",    "drift_master",
    "drift_legend", "clean_lap", "top_speed",   "night_owl",     "collector",     "legend"};
inline constexpr const char* kPlainAchievementTexts[] = {"Finish your first race",
                                                         "Finish 10 races",
                                                         "Finish 50 races",
                                                         "Finish 100 races",
                                                         "Buy your first upgrade",
                                                         "Fit every upgrade to one car",
                                                         "Paint a car",
                                                         "Fit a body kit",
                                                         "Fill every garage slot",
                                                         "Hold your first drift",
                                                         "Hold a drift for 5 seconds",
                                                         "Score 10000 drift points",
                                                         "Score 50000 drift points",
                                                         "Drive a lap without contact",
                                                         "Reach 250 km/h",
                                                         "Race after midnight",
                                                         "Own every car",
                                                         "Win every gold medal"};

// The race scene (Game/Race). The track set-up finds its work by marker texts held anywhere in the track
// root's child names (ordinal): the two start markers, the collider marker that the road, barrier and box
// rules need beside their own marker, the road, shadow, wall, barrier (also the barrier layer's name),
// box, rough-wall and prop markers. The rough-wall marker must not hold the wall marker (walls are
// matched first). The road material is the last renderer material whose name holds either road-material
// marker.
inline constexpr const char* kTrackStartMarker = "StartPoint";        // TrackSetup.Start: startPoint
inline constexpr const char* kTrackAltStartMarker = "AltStart";       // TrackSetup.Start: alternativeStart
inline constexpr const char* kTrackColliderMarker = "Collider";       // TrackSetup.Start
inline constexpr const char* kTrackRoadMarker = "Road";               // TrackSetup.Start
inline constexpr const char* kTrackShadowMarker = "Shadow";           // TrackSetup.Start
inline constexpr const char* kTrackWallMarker = "Wall";               // TrackSetup.Start
inline constexpr const char* kTrackBarrierMarker = "Barrier";         // TrackSetup.Start, the barrier layer
inline constexpr const char* kTrackBoxMarker = "Box";                 // TrackSetup.Start
inline constexpr const char* kTrackRoughWallMarker = "Rough";         // TrackSetup.Start
inline constexpr const char* kTrackPropMarker = "Prop";               // TrackSetup.Start
inline constexpr const char* kRoadMaterialMarkers[] = {"Asphalt", "Tarmac"}; // TrackSetup.roadMaterial
// Physic materials (resources): the road's, the barriers' and the knockable boxes' and cones'.
inline constexpr const char* kRoadPhysicMaterial = "PhysicMaterials/Road";         // TrackSetup.Start
inline constexpr const char* kBarrierPhysicMaterial = "PhysicMaterials/Barrier";   // TrackSetup.Start
inline constexpr const char* kKnockablePhysicMaterial = "PhysicMaterials/Knockable"; // Knockable*.Start
// Track lightmaps: the configuration text asset is the configuration name + the suffix, its root's count
// member the number of lightmaps, and lightmap i of a variant the prefix + variant + infix + i
// ("Tracks/Paddock_Day": "Tracks/Paddock_LightmapConfig", "Lightmaps/Day/Lightmap-0" ...).
inline constexpr const char* kLightmapConfigSuffix = "_LightmapConfig"; // TrackSetup.LoadLightmaps
inline constexpr const char* kLightmapCountKey = "count";               // TrackSetup.LoadLightmaps
inline constexpr const char* kLightmapPrefix = "Lightmaps/";            // TrackSetup.LoadLightmaps
inline constexpr const char* kLightmapInfix = "/Lightmap-";             // TrackSetup.LoadLightmaps
// The four layers ground conforming casts against (ParkingZone, GroundConformMesh).
inline constexpr const char* kGroundLayerNames[] = {"Default", "Ground", "Terrain", "Kerb"};
// The frame-rate label's suffix, and the text store's sub-folder of the documents folder.
inline constexpr const char* kFpsSuffix = " FPS";            // FpsDisplay
inline constexpr const char* kTextStoreFolder = "KavraRacing"; // TextFileStore

// Popups (Game/Menus/Popups): the three popup prefabs (resources), placed under the UI root; the button
// captions by kind 0-9 (localisation keys); the two message icons; the token a message writes for a line
// break; the amount labels' number pattern and the first amount's suffix; the lead of the log line of an
// opened link.
inline constexpr const char* kStandardPopupPrefab = "Prefabs/UI/Popup";       // PopupManager.standardPopup
inline constexpr const char* kPagePopupPrefab = "Prefabs/UI/PagePopup";       // PopupManager.pagePopup
inline constexpr const char* kChoicePopupPrefab = "Prefabs/UI/ChoicePopup";   // PopupManager.choicePopup
inline constexpr const char* kPopupCaptionKeys[10] = {"popup_ok",    "popup_cancel", "popup_quit", // PopupButton
                                                      "popup_yes",   "popup_no",     "popup_buy",
                                                      "popup_sell",  "popup_later",  "popup_retry",
                                                      "popup_close"};
inline constexpr const char* kPopupIconInfo = "icon_info";       // PopupWindow.SetIcon(0)
inline constexpr const char* kPopupIconWarning = "icon_warning"; // PopupWindow.SetIcon(1)
inline constexpr const char* kPopupLineBreak = "[br]";           // PopupWindow.SetMessage
inline constexpr const char* kPopupAmountPattern = "N0";         // PopupAmountPanel.SetAmount1/2
inline constexpr const char* kPopupAmountSuffix = " CR";         // PopupAmountPanel.SetAmount1
inline constexpr const char* kPopupLinkLogPrefix = "Opening link: "; // PopupWindow.OnMessageClicked
inline constexpr const char* kPopupLinkRefused = "Popup link not opened (not http or https): "; // the same
// The sprites of the page popup's next button and the choice popup's close button (Game/Menus/Prefabs).
inline constexpr const char* kPopupNextSprite = "button_next";   // BuildPagePopupPrefab
inline constexpr const char* kPopupCloseSprite = "button_close"; // BuildChoicePopupPrefab
// The sprite the prefab builders give every sprite of theirs when an atlas is handed to them.
inline constexpr const char* kPrefabPlainSprite = "white"; // PrefabHooks.atlas

// Ready-made popup messages (Game/Menus/Popups/PopupMessages): the title and text keys of each builder
// (localisation keys), the five item kinds of the not-enough notice, the class lists' joining word, the
// hard currency's two words, the welcome pages and the paint confirmation's two texts; the fixed texts
// (quote, list separators, soft-currency word, hard-currency and bonus suffixes, the car-required
// notice) and the names of the two currencies.
inline constexpr const char* kMsgSkipAccountTitle = "msg_skip_account_title";     // PopupMessages
inline constexpr const char* kMsgSkipAccountText = "msg_skip_account_text";
inline constexpr const char* kMsgResetProgressTitle = "msg_reset_progress_title";
inline constexpr const char* kMsgResetProgressText = "msg_reset_progress_text";
inline constexpr const char* kMsgSignOutTitle = "msg_sign_out_title";
inline constexpr const char* kMsgSignOutText = "msg_sign_out_text";
inline constexpr const char* kMsgModeLockedTitle = "msg_mode_locked_title";
inline constexpr const char* kMsgModeLockedText = "msg_mode_locked_text";
inline constexpr const char* kMsgAlreadyOwnedTitle = "msg_already_owned_title";
inline constexpr const char* kMsgAlreadyOwnedText = "msg_already_owned_text";
inline constexpr const char* kMsgClassNotAllowedTitle = "msg_class_not_allowed_title"; // both modes
inline constexpr const char* kMsgClassNotAllowedMode1Text = "msg_class_not_allowed_mode1_text";
inline constexpr const char* kMsgClassNotAllowedMode2Text = "msg_class_not_allowed_mode2_text";
inline constexpr const char* kMsgTabLockedTitle = "msg_tab_locked_title";
inline constexpr const char* kMsgTabLockedText = "msg_tab_locked_text";
inline constexpr const char* kMsgNoCarSelectedTitle = "header_no_car_selected"; // the header bar's key
inline constexpr const char* kMsgNoCarSelectedText = "msg_no_car_selected_text";
inline constexpr const char* kMsgCarRequiredTitle = "No car";                    // shown as it is
inline constexpr const char* kMsgCarRequiredText = "Buy a car in the dealership first."; // shown as it is
inline constexpr const char* kMsgCurrencyChoiceTitle = "msg_currency_choice_title";
inline constexpr const char* kMsgNotEnoughTitle = "msg_not_enough_title";
inline constexpr const char* kMsgNotEnoughText = "msg_not_enough_text";
inline constexpr const char* kMsgItemKindKeys[5] = {"item_kind_car", "item_kind_track", "item_kind_finish",
                                                    "item_kind_picture", "item_kind_upgrade"};
inline constexpr const char* kMsgGarageFullTitle = "msg_garage_full_title";
inline constexpr const char* kMsgGarageFullText = "msg_garage_full_text";
inline constexpr const char* kMsgPurchaseTitle = "msg_purchase_title";
inline constexpr const char* kMsgPurchaseText = "msg_purchase_text";
inline constexpr const char* kMsgItemConfirmTitle = "msg_item_confirm_title";
inline constexpr const char* kMsgItemConfirmText = "msg_item_confirm_text";
inline constexpr const char* kMsgSellCarTitle = "msg_sell_car_title";
inline constexpr const char* kMsgSellCarText = "msg_sell_car_text";
inline constexpr const char* kMsgCarBoughtTitle = "msg_car_bought_title";
inline constexpr const char* kMsgCarBoughtText = "msg_car_bought_text";
inline constexpr const char* kMsgWelcomePageKeys[3] = {"msg_welcome_page1", "msg_welcome_page2",
                                                       "msg_welcome_page3"};
inline constexpr const char* kMsgNoticeTitle = "msg_notice_title";
inline constexpr const char* kMsgNetworkErrorTitle = "msg_network_error_title";
inline constexpr const char* kMsgAnnouncementTitle = "msg_announcement_title";
inline constexpr const char* kMsgSeriesLockedTitle = "msg_series_locked_title";
inline constexpr const char* kMsgSeriesLockedText = "msg_series_locked_text";
inline constexpr const char* kMsgPaintTitle = "msg_paint_title";
inline constexpr const char* kMsgPaintPricedText = "msg_paint_priced_text";
inline constexpr const char* kMsgPaintFreeText = "msg_paint_free_text";
inline constexpr const char* kMsgSoftRewardTitle = "msg_soft_reward_title";
inline constexpr const char* kMsgSoftRewardText = "msg_soft_reward_text";
inline constexpr const char* kMsgHardRewardTitle = "msg_hard_reward_title";
inline constexpr const char* kMsgHardRewardText = "msg_hard_reward_text";
inline constexpr const char* kMsgLayoutHintTitle = "msg_layout_hint_title";
inline constexpr const char* kMsgLayoutHintText = "msg_layout_hint_text";
inline constexpr const char* kMsgLayoutResetTitle = "msg_layout_reset_title";
inline constexpr const char* kMsgLayoutResetText = "msg_layout_reset_text";
inline constexpr const char* kMsgGenericChoiceTitle = "msg_generic_choice_title";
inline constexpr const char* kMsgGenericChoiceText = "msg_generic_choice_text";
inline constexpr const char* kMsgGenericNoticeTitle = "msg_generic_notice_title";
inline constexpr const char* kMsgGenericNoticeText = "msg_generic_notice_text";
inline constexpr const char* kMsgDownloadedProfileTitle = "msg_downloaded_profile_title";
inline constexpr const char* kMsgDownloadedProfileText = "msg_downloaded_profile_text";
inline constexpr const char* kMsgPendingProfileTitle = "msg_pending_profile_title";
inline constexpr const char* kMsgPendingProfileText = "msg_pending_profile_text";
inline constexpr const char* kMsgJoinWordKey = "msg_or";                 // class lists' joining word
inline constexpr const char* kMsgHardSingularKey = "currency_hard_one";  // PopupMessages.CurrencyName
inline constexpr const char* kMsgHardPluralKey = "currency_hard_many";   // PopupMessages.CurrencyName
inline constexpr const char* kMsgQuote = "\"";                          // class lists
inline constexpr const char* kMsgListSeparator = ", ";                   // before the joining word
inline constexpr const char* kMsgListAfterJoin = " ";                    // after the joining word
inline constexpr const char* kMsgSoftCurrencyWord = "Credits";           // CurrencyName, paint confirmation
inline constexpr const char* kMsgHardSuffix = " (gold)";                 // CurrencyName, hard reward
inline constexpr const char* kMsgBonusSuffix = " CR";                    // welcome page 2
inline constexpr const char* kMsgNumberPattern = "N0";                   // the header bar's balance pattern
inline constexpr const char* kCurrencyKindNames[2] = {"Credits", "Gold"}; // CurrencyKind 0, 1

// Screen area, result comparison and utilities (Game/Menus/Widgets/ScreenArea): what ResultCompare removes
// from both result texts before they compare as numbers (the separators of the race time "01:23.45"), and
// GameUtil's texts: the special rewards' kind label, their three item names and three data texts, and the
// parts of the aspect-ratio log line.
inline constexpr const char* kResultStripPattern = "[:\\s]";              // ResultCompare.PickLower/PickHigher
inline constexpr const char* kSpecialRewardLabel = "reward_special";         // GameUtil.CreateSpecialReward
inline constexpr const char* kSpecialRewardItems[3] = {"special_item_1",     // GameUtil.CreateSpecialReward
                                                       "special_item_2", "special_item_3"};
inline constexpr const char* kSpecialRewardData[3] = {"Prefabs/Rewards/Special0", // GameUtil.specialData0..2
                                                      "Prefabs/Rewards/Special1", "Prefabs/Rewards/Special2"};
inline constexpr const char* kAspectLogLead = "Aspect ratio: ";     // GameUtil.AspectRatio*Logged
inline constexpr const char* kAspectLogBy = " / ";                  // between r × m and m
inline constexpr const char* kAspectLogScreen = " for the screen "; // before width and height
inline constexpr const char* kAspectLogTimes = " x ";               // between width and height
inline constexpr const char* kAspectBadInput = "GameUtil.AspectRatio: no ratio of the screen "; // then w x h

// The car sounds and the music player (Game/Vehicle/Sound, MusicLoopPlayer): the objects the music player
// makes for its two sources, the type name it adds to them, and its warning for a segment of no length
// or without end.
inline constexpr const char* kMusicSourceObjectName = "MusicSource";    // MusicLoopPlayer.Play
inline constexpr const char* kMusicSourceTypeName = "AudioSource";      // MusicLoopPlayer.Play
inline constexpr const char* kMusicSegmentEmptyLog =
    "The music segment has no length (bpm and beats per segment must be above 0); nothing is queued";

// The race timer and its widgets (Game/Race). The race time text is minutes (the total, capped at 99),
// seconds and milliseconds joined by the one result separator (texts::kResultSeparatorText), so result
// texts compare as numbers with it removed.
inline constexpr const char* kRaceTimerFormat = "{0:00}:{1:00}:{2:000}";      // RaceTimer, TimeLimit
inline constexpr const char* kLapLabelPrefix = "LAP ";                        // RaceTimer.lapCountLabel
inline constexpr const char* kLapLabelSeparator = "/";                        // RaceTimer.lapCountLabel
inline constexpr const char* kLapTimePlaceholder = "--:--:---";               // RaceTimer.Restart
inline constexpr const char* kHiddenTextField = "hiddenText";                // RaceTimer.ReadHiddenText
inline constexpr const char* kRaceCompleteLog = "Race timer: last lap done"; // RaceTimer.OnLapLine
inline constexpr const char* kCountdownTexts[] = {"3", "2", "1"};             // Countdown.texts
inline constexpr const char* kCountdownGoKey = "countdown_go";                // Countdown.texts (localised)
inline constexpr const char* kDriftPointsSuffix = " PTS";                    // DriftScore labels
inline constexpr const char* kTrackSpritePrefix = "track_";                  // TrackMinimap.mapSprite
inline constexpr const char* kCarMapMarkerName = "MapMarker";                // TrackMinimap.Update

// Web requests and the account server (Game/App/Web). The runner's and the busy overlay's prefabs
// (resources); the account server's fixed default address (a reserved name nothing answers), the
// environment variable and the engine option ("-" + the name) that replace it. The stored token's
// preferences key is also the token field of the forms and the token member of the login and
// registration replies; the name field is also a board entry's name member and the result field its score
// member; the profile field and the download's profile member are texts::kGarageMember. Paths follow
// the base address (which ends in "/"). Replies carry an integer error member (missing: 0, success);
// a non-zero code shows the localisation key of the error prefix + the code (the login forms' too).
inline constexpr const char* kWebRunnerPrefab = "Prefabs/WebRequestRunner";      // WebRequestRunner.GetInstance
inline constexpr const char* kLoadingOverlayPrefab = "Prefabs/UI/LoadingOverlay"; // LoadingOverlay.GetInstance
inline constexpr const char* kAccountServerDefault = "https://accounts.kavra.example/"; // ServerConfig.BaseUrl
inline constexpr const char* kAccountServerVariable = "KAVRA_ACCOUNT_URL";        // ServerConfig.BaseUrl
inline constexpr const char* kAccountServerOption = "accountserver";              // ServerConfig.BaseUrl
inline constexpr const char* kTokenKey = "token";                                 // ServerConfig, forms, replies
inline constexpr const char* kNameField = "name";                                 // forms, board entries
inline constexpr const char* kEmailField = "email";                               // registration
inline constexpr const char* kPasswordField = "password";                         // login, registration (Md5Hex)
inline constexpr const char* kBoardKeyField = "board";                            // board fetch and submit
inline constexpr const char* kResultField = "score";                              // submit, board entries
inline constexpr const char* kErrorMember = "error";                              // every reply
inline constexpr const char* kEntriesMember = "entries";                          // board replies
inline constexpr const char* kOwnPositionMember = "position";                     // board replies
inline constexpr const char* kLoginPath = "login";
inline constexpr const char* kRegisterPath = "register";
inline constexpr const char* kProfileGetPath = "profile/get";                     // OnlineServiceClient
inline constexpr const char* kProfilePutPath = "profile/put";                     // OnlineServiceClient
inline constexpr const char* kBoardGetPath = "board/get";                         // LeaderboardScreen
inline constexpr const char* kBoardSubmitPath = "board/submit";                   // LeaderboardScreen
inline constexpr const char* kQuitPath = "quit";                                  // the account stub
inline constexpr const char* kHardwareStatsPath = "HWStats.cgi";                  // the account stub
inline constexpr const char* kBoardKeySeparator = "|";                            // LeaderboardScreen board key
inline constexpr const char* kBoardTrackSpritePrefix = "board_track_";            // LeaderboardScreen header
inline constexpr const char* kAccountErrorKeyPrefix = "account_error_";           // + the error code
inline constexpr const char* kOnlineClientObjectName = "Online Service Client";  // OnlineServiceClient
// The web layer's failure texts: its time-out (the first marker), then a refused or failed connection, a
// host the run may not reach (--net) and a name that does not resolve: those three show the localised
// connection failure; the time-out shows the runner's own time-out text.
inline constexpr const char* kWebFailureMarkers[4] = {"Request timeout", "Failed to connect",
                                                      "is not allowed in this run", "Could not resolve"};
inline constexpr const char* kWebTimeoutText = "The server did not answer in time."; // WebRequestRunner
inline constexpr const char* kWebConnectionKey = "web_connection_failed";            // WebRequestRunner
inline constexpr const char* kWebRequestLog = "Web request: ";                       // + the address only
inline constexpr const char* kProfileReceivedLog = "Online profile received";        // OnlineServiceClient
inline constexpr const char* kProfileRefusedLog = "Online profile refused by the server"; // the same
inline constexpr const char* kProfileUploadedLog = "Online profile uploaded";
inline constexpr const char* kProfileUploadRefusedLog = "Online profile upload refused by the server";
inline constexpr const char* kProfileRequestFailedLog = "Online profile request failed";
inline constexpr const char* kProfileUploadFailedLog = "Online profile upload failed";
inline constexpr const char* kProfileBadReplyText = "The server's profile could not be read."; // unescape failure
inline constexpr const char* kBoardReceivedLog = "Leaderboard received";            // LeaderboardScreen
inline constexpr const char* kBoardFailedLog = "Leaderboard request failed";        // LeaderboardScreen

// Scene navigation (Game/App/Navigation): the level names, which are the names of the SceneId values (the
// build settings list the levels under them, in value order), the lines scene changes log and the two fixed
// texts of the no-car notice.
inline constexpr const char* kSceneNames[27] = {
    "Boot",        "Splash",      "Language",    "Title",         "MainMenu",     "Options",      "Login",
    "Register",    "Garage",      "Dealership",  "Career",        "CareerSeries", "QuickRace",    "TrackSelect",
    "ModeSelect",  "RaceSetup",   "Showroom",    "Results",       "RaceRewards",  "Leaderboard",  "ControlLayout",
    "Achievements", "Paint",      "Race",        "Shop",          "Credits",      "ProfileSync"};
// LoadScene's two detours log their line, then the destination's name.
inline constexpr const char* kAchievementsDetourLog = "Achievements pending: showing them before the scene";
inline constexpr const char* kUploadDetourLog = "Profile upload pending: synchronising before the scene";
inline constexpr const char* kContinueLog = "Continuing to the pending scene "; // then the scene's name
inline constexpr const char* kNoCarTitle = "No car selected";                         // ShowNoCarPopup
inline constexpr const char* kNoCarText = "Choose a car in the garage before you race."; // ShowNoCarPopup

// The profile synchronisation scene (Game/App/Sync/ProfileSync): its log lines (the play times and the
// failure's text follow theirs) and the parts of the server profile's summary. The compared values are
// the profile document's own members (kGarageMember, kGarageCarsMember, kProfileAccountMember,
// kAccountLastSaveDay, kAccountPlayTime, kAccountSoftCurrency, kAccountHardCurrency).
inline constexpr const char* kSyncStartLog = "Profile synchronisation";
inline constexpr const char* kSyncDownloadLog = "Profile download asked for";
inline constexpr const char* kSyncUploadLog = "Profile upload asked for";
inline constexpr const char* kSyncNoNameLog = "No player name: continuing without the upload";
inline constexpr const char* kSyncServerTimeLog = "Server play time: ";
inline constexpr const char* kSyncLocalTimeLog = "Local play time: ";
inline constexpr const char* kSyncConflictLog = "The server profile has more play time";
inline constexpr const char* kSyncDownloadFailedLog = "Profile download failed: ";
inline constexpr const char* kSyncUploadDoneLog = "Profile uploaded";
inline constexpr const char* kSyncDateLabel = "Saved: ";
inline constexpr const char* kSyncDateSeparator = "/";
inline constexpr const char* kSyncPlayTimeLabel = "Play time: ";
inline constexpr const char* kSyncSoftCurrencyLabel = "Credits: ";
inline constexpr const char* kSyncSoftCurrencyFormat = "N0";
inline constexpr const char* kSyncSoftCurrencyClosing = " CR   ";
inline constexpr const char* kSyncHardCurrencyLabel = "Gold: ";
inline constexpr const char* kSyncCarsLabel = "Cars: ";

// The race cameras (Game/Race/Cameras). A view camera object is named the view prefix followed by its
// CameraView name; the race UI loader registers the intro tour and countdown hosts, then chase, bumper,
// cockpit and side, the replay chase camera in replay mode only, then the trackside entry (a placeholder
// whose selection hands the picture to the nearest trackside camera). Every trackside camera object (a
// child of the director) carries the trackside camera name; the race controller chooses its shadow
// distance by it. The trackside cameras draw only the five layers.
inline constexpr const char* kCameraViewPrefix = "Camera"; // CameraDirector.SelectView
inline constexpr const char* kCameraViewNames[] = {"Chase", "Bumper", "Cockpit", "Side", "Trackside"}; // by CameraView
inline constexpr const char* kChaseViewName = "CameraChase";             // the race-view name
inline constexpr const char* kBumperViewName = "CameraBumper";
inline constexpr const char* kCockpitViewName = "CameraCockpit";
inline constexpr const char* kSideViewName = "CameraSide";
inline constexpr const char* kTracksideEntryName = "CameraTrackside";    // CameraDirector.ActivateCurrentView
inline constexpr const char* kIntroTourViewName = "CameraIntroTour";
inline constexpr const char* kIntroCountdownViewName = "CameraIntroCountdown"; // receives CountdownCamera
inline constexpr const char* kReplayChaseViewName = "CameraReplayChase"; // ChaseCameraAlt, game mode 5
inline constexpr const char* kTracksideCameraName = "TracksideCamera";   // CameraDirector.UpdateTrackside
inline constexpr const char* kTracksideLayerNames[] = {"Default", "Ground", "Terrain", "Barrier", "Wheels"};
inline constexpr const char* kSwayPeriodLog =
    "Camera sway: a curve period that is not above 0 holds its curve time at 0"; // CameraSway.Update

// The frame-rate counter and the tween demonstrations (Game/App/Demos).
inline constexpr const char* kFrameRateFormat = "{0:F2} FPS"; // FrameRateCounter.Update
inline constexpr const char* kFrameRateCounterNeedsTextLog =
    "The frame-rate counter needs a GUIText on its object; it is disabled"; // FrameRateCounter.Start
inline constexpr const char* kTweenChainDoneLog = "Tween chain demo: the chain is done"; // TweenChainDemo
inline constexpr const char* kTweenDemoFadedInLog = "Tween demo: faded in"; // TweenDemo.OnFadedIn
inline constexpr const char* kTweenDemoBlueLog = "Tween demo: blue";        // TweenDemo.OnBlue
inline constexpr const char* kTweenDemoRedLog = "Tween demo: red";          // TweenDemo.OnRed
inline constexpr const char* kTweenSequenceTurnsLog = "Tween sequence demo: moves and turns";
inline constexpr const char* kTweenSequenceColoursLog = "Tween sequence demo: moves and colours";
inline constexpr const char* kTweenSequenceDoneLog = "Tween sequence demo: moves and turns done";
// The property names the property tweens find their accessors by (PropertyAccessor, PropertyTweenDemo).
inline constexpr const char* kTweenLocalPositionProperty = "localPosition";  // KavraEngine.Transform
inline constexpr const char* kTweenTextureScaleProperty = "mainTextureScale"; // KavraEngine.Material
inline constexpr const char* kTweenScaleXProperty = "scaleX";                 // PropertyTweenDemo
inline constexpr const char* kTweenScaleYProperty = "scaleY";                 // PropertyTweenDemo
inline constexpr const char* kPropertyTweenCaptions[] = {"Scale x to 8", "Scale y by 2", "Move out and back",
                                                         "Stretch the texture"};
// The demonstrations' button captions, in their rows (DemoButtons).
inline constexpr const char* kTweenChainCaptions[] = {"Chain moves", "Chain moves with delays",
                                                      "Chain moves and turns", "Chain a mix"};
inline constexpr const char* kTweenSequenceCaptions[] = {"Play moves and turns", "Play moves and colours"};
inline constexpr const char* kTweenDemoCaptions[] = {
    "Move there and back", "Move by one", "Scale to 2", "Scale to 0.5", "Scale to 3", "Turn to 90",
    "Turn to 270", "Turn to 310 about y", "Turn once round", "Fade out", "Fade in", "Red", "Blue",
    "Shake position, ramped", "Shake position", "Shake scale", "Stop all", "Red and call back",
    "Green there and back"};

// The menu bars (Game/Menus/Widgets): the header's icon and every side button take the shared sprite
// prefix; the bars are found by their object names and each carries a background child of one name. The
// header's soft balance reads as the popup's first amount, the hard one prefix + amount + suffix; the car
// label is the car's full name, or the no-car text + suffix. The icon bars' release lists call the invoked method by name; the slot dots come
// from their prefab.
inline constexpr const char* kMenuSpritePrefix = "icon_";                 // HeaderBar.SetTitle, side buttons, icon bar
inline constexpr const char* kSideButtonDefaultSprites[] = {"home", "garage", "shop", "options"}; // SideMenuBar
inline constexpr const char* kSideBarObjectName = "SideMenuBar";          // MenuHeader
inline constexpr const char* kHeaderBarObjectName = "HeaderBar";          // MenuHeader.GetHeaderHeight
inline constexpr const char* kBarBackgroundName = "Background";           // both bars' background child
inline constexpr const char* kPlayerNameFallback = "Driver";              // HeaderBar.SetTitle
inline constexpr const char* kHeaderHardPrefix = "G ";
inline constexpr const char* kHeaderHardSuffix = "";
inline constexpr const char* kHeaderNoCarKey = "header_no_car";
inline constexpr const char* kHeaderNoCarSuffix = "";
inline constexpr const char* kAfterSlideOutMethod = "RunAfterSlideOut";   // SideMenuBar.SlideOut
inline constexpr const char* kInvokeActionMethod = "RunItemAction";       // ExpandingIconBar icon release
inline constexpr const char* kGarageSlotDotPrefab = "Prefabs/UI/GarageSlotDot"; // GarageSlotIndicator.Start

// The ghost recorder (Game/App/Ghost). The header separator and terminator of a ghost text are stored in
// ghost files and never change; neither holds the letter s, which starts every frame record. The child of
// the car body whose component the recorder samples, the carry-over's prefab and the log lines.
inline constexpr const char* kGhostHeaderSeparator = "|";       // GhostRecorder.Serialize
inline constexpr const char* kGhostHeaderTerminator = "\n";     // GhostRecorder.Serialize, Parse
inline constexpr const char* kGhostChildName = "BlowOffFlash";  // GhostRecorder.Start
inline constexpr const char* kRaceCarryOverPrefab = "RaceCarryOver"; // RaceCarryOver.GetInstance
inline constexpr const char* kGhostRecordingStartedLog = "Ghost: recording started"; // StartRecording
inline constexpr const char* kGhostRecordingStoppedLog = "Ghost: recording stopped"; // StopRecording
inline constexpr const char* kGhostPlaybackStartedLog = "Ghost: playback started";   // StartPlayback
inline constexpr const char* kGhostFrameCountFormat = "Ghost: {0} frames to play";    // StartPlayback
inline constexpr const char* kGhostPlaybackDoneLog = "Ghost: playback done";         // the playback's end

// Car materials, environment maps and the car builders (Game/Data/CarMaterials, CarBuilder, the car-model
// factory of Game/Vehicle). Environment textures are the prefix followed by the EnvironmentId value's name
// (the variant adds the suffix); finish materials the finish prefix followed by the finish's key.
inline constexpr const char* kEnvironmentTexturePrefix = "Environments/";
inline constexpr const char* kEnvironmentVariantSuffix = "_Variant";
inline constexpr const char* kSharedSceneMaterialNames[3] = {"Materials/SceneGlass", "Materials/SceneChrome",
                                                             "Materials/SceneWater"};
inline constexpr const char* kEnvironmentTextureProperty = "_EnvMap";
inline constexpr const char* kBodyFinishPrefix = "Finishes/Body/";
inline constexpr const char* kRimFinishPrefix = "Finishes/Rim/";
inline constexpr const char* kSwatchColorProperty = "_SwatchColor";
inline constexpr const char* kSwatchTextureProperty = "_SwatchTex";
// Detail materials A-E: glass, lamps, chrome, chrome of the low-detail set (also C at quality 0), tinted glass.
inline constexpr const char* kDetailMaterialNames[5] = {"Materials/CarGlass", "Materials/CarLamps",
                                                        "Materials/CarChrome", "Materials/CarChromeLow",
                                                        "Materials/CarTint"};
inline constexpr const char* kPlainFinishShaderName = "Kavra/PlainFinish";
inline constexpr const char* kSpareMaterialNames[2] = {"Materials/CarSpareA", "Materials/CarSpareB"};
// Scene shaders 1-6 (CarMaterials.ChooseSceneShader) and the marker of far scene objects in their names.
inline constexpr const char* kSceneShaderNames[6] = {"Kavra/SceneLightmapped", "Kavra/SceneLit",
                                                     "Kavra/SceneSimple",      "Kavra/FarLightmapped",
                                                     "Kavra/FarLit",           "Kavra/FarSimple"};
inline constexpr const char* kSceneShaderMarker = "_far";
// The car builders' resources and part names (Game/Data/CarBuilder) and the car-model factory's names
// (Game/Vehicle/CarModel); part names match as contained text.
inline constexpr const char* kRaceCarRigResource = "Cars/RaceCarRig";
inline constexpr const char* kWheelFittingResource = "Cars/WheelFitting";
inline constexpr const char* kBodyCompanionResource = "Cars/BodyCompanion";
inline constexpr const char* kCarExtrasPrefix = "Cars/Extras/";
inline constexpr const char* kDefaultCarExtrasResource = "Cars/Extras/Default";
inline constexpr const char* kBodyOverlayResource = "Cars/BodyOverlay";
inline constexpr const char* kOffsetAttachmentResource = "Cars/OffsetAttachment";
inline constexpr const char* kBodyPaintChildName = kCarBodyName; // the lap gates know the car by it
inline constexpr const char* kBodySecondChildName = "Trim";
inline constexpr const char* kBodyThirdChildName = "Shell";
inline constexpr const char* kRimChildName = kRimObjectName;
inline constexpr const char* kDisplayHolderName = "DisplayCar";
inline constexpr const char* kCarLayerName = kCarLayer; // the layer of a driven car
inline constexpr const char* kDisplayWheelNames[4] = {"FL", "FR", "RL", "RR"};
inline constexpr const char* kCarModelHolderName = "CarModels";
// Detail names 1-6 (materials A, B, C, D, E and D again on display models), the name excluded beside 3.
inline constexpr const char* kCarDetailNames[6] = {"Glass", "Lamp", "Chrome", "Grille", "Tint", "Badge"};
inline constexpr const char* kCarDetailExcludedName = "ChromeTrim";
inline constexpr const char* kCarColourPartName = "Caliper";
inline constexpr const char* kCarLowDetailName = "LowDetail";
inline constexpr const char* kPaintColourProperty = "_Color";
inline constexpr const char* kBrakeLevelProperty = "_BrakeLevel";
inline constexpr const char* kGearRatioSurplusLog =
    "The car carries more gear ratios than its gearbox holds; the surplus is left out";
inline constexpr const char* kCarBuildFailedLog = "The car could not be built from the game's data: ";
} // namespace game::texts

// The row widgets, tabbed list, car set-up, options and settings hub (Game/Menus).
namespace game::texts
{
inline constexpr const char* kPercentSuffix = "%"; // StatBar.RefreshValueText (display kind 3), the mode select completions
inline constexpr const char* kOptionIndexOutsideLog =
    "OptionSelector: the index is outside the texts; the first text is shown"; // OptionSelector.SetIndex
inline constexpr const char* kOptionValueMissingLog =
    "OptionSelector: the value is not one of the selector's values"; // OptionSelector.SetByValue
inline constexpr const char* kOptionValueTwiceLog =
    "OptionSelector: a value is listed twice; its first position is kept"; // OptionSelector.SetValues
} // namespace game::texts

// The tabbed list panel (Game/Menus/Widgets/TabbedListPanel).
namespace game::texts
{
inline constexpr const char* kTabPrefabPath = "Prefabs/UI/TabButton"; // TabbedListPanel.CreateTabs
inline constexpr const char* kTabIconPrefix = "tab_";                 // sprite of a tab: prefix + tab name
inline constexpr const char* kShowListLaterRoutine = "ShowListLater"; // TabbedListPanel.ShowList
inline constexpr const char* kTabsWithoutNamesLog = "TabbedListPanel: no tab names were given; no tabs are built";
inline constexpr const char* kTabPrefabMissingLog =
    "TabbedListPanel: the tab prefab is missing or has no TabButton"; // TabbedListPanel.CreateTabs
} // namespace game::texts

// The options list (Game/Menus/Screens/OptionsScreens).
namespace game::texts
{
inline constexpr const char* kOptionRowPrefabPath = "Prefabs/UI/OptionRow";   // OptionsListScreen rows
inline constexpr const char* kMenuButtonPrefabPath = "Prefabs/UI/MenuButton"; // OptionsListScreen.AddDoneButton
inline constexpr const char* kOptionsFrameRateKey = "OPTIONS_FPS";            // row 1 title, and its options' text
inline constexpr const char* kOptionsFrameRatePrefix30 = "30 ";
inline constexpr const char* kOptionsFrameRatePrefix60 = "60 ";
inline constexpr const char* kOptionsQualityKey = "OPTIONS_QUALITY";
inline constexpr const char* kOptionsQualityKeys[] = {"OPTIONS_QUALITY_LOW", "OPTIONS_QUALITY_MEDIUM",
                                                      "OPTIONS_QUALITY_HIGH"};
inline constexpr const char* kOptionsCameraKey = "OPTIONS_CAMERA";
inline constexpr const char* kOptionsCameraKeys[] = {"OPTIONS_CAMERA_NEAR", "OPTIONS_CAMERA_MIDDLE",
                                                     "OPTIONS_CAMERA_FAR"};
inline constexpr const char* kOptionsSpeedUnitKey = "OPTIONS_SPEED_UNIT";
// The speed units are labelled with the texts of the HUD's two unit sprite names.
inline constexpr const char* kOptionsSpeedUnitKeys[] = {kGaugeUnitsSpriteFirst, kGaugeUnitsSpriteSecond};
inline constexpr const char* kOptionsCameraRollKey = "OPTIONS_CAMERA_ROLL";
inline constexpr const char* kOffOnKeys[] = {"OFF", "ON"}; // the shared on/off pair
inline constexpr const char* kOptionsExtraControlsKey = "OPTIONS_EXTRA_CONTROLS";
inline constexpr const char* kOptionsExtraControlsKeys[] = {"OPTIONS_CONTROLS_STANDARD", "OPTIONS_CONTROLS_EXTRA"};
inline constexpr const char* kOptionsLanguageTitle = "LANGUAGE / LANGUE / SPRACHE"; // row 7, not localised
inline constexpr const char* kDoneKey = "DONE";
inline constexpr const char* kOptionRowWithoutSelectorLog =
    "OptionsListScreen: the option row prefab is missing or has no OptionSelector; the row is skipped";
inline constexpr const char* kDoneButtonMissingLog =
    "OptionsListScreen: the button prefab is missing or has no PressReleaseButton";

// The game mode select screen (Game/Menus/Screens): its header, prefabs and the texts of its rows. Counts
// read "n" + separator + "4"; completions the percent + suffix; reward icons a label or one of the sprites.
inline constexpr const char* kModeSelectIconKey = "modes";                // ModeSelectScreen.Start
inline constexpr const char* kModeSelectTitleKey = "mode_select_title";
inline constexpr const char* kModeSelectHomeSprite = "home";
inline constexpr const char* kBuildModeListMethod = "BuildModeList";
inline constexpr const char* kModeCardPrefab = "Prefabs/UI/ModeCard";     // ModeSelectScreen.BuildModeList
inline constexpr const char* kModeVariantRowPrefab = "Prefabs/UI/ModeVariantRow";
inline constexpr const char* kClassBadgePrefab = "Prefabs/UI/ClassBadge"; // ModeVariantRow.AddClassBadge
inline constexpr const char* kModeIconPrefix = "Textures/Modes/";
inline constexpr const char* kCountSeparator = " / ";
inline constexpr const char* kRewardSoftText = "$";                       // RewardIconSlot
inline constexpr const char* kRewardItemText = "?";
inline constexpr const char* kRewardHardSprite = "reward_gold";
inline constexpr const char* kRewardCarSprite = "reward_car";
inline constexpr const char* kRewardKitSprite = "reward_kit";
inline constexpr const char* kRewardFinishSprite = "reward_paint";
inline constexpr const char* kModeCardMissingLog = "Mode select: the card prefab has no ModeCard; card skipped";
inline constexpr const char* kVariantRowMissingLog =
    "Mode select: the variant row prefab has no ModeVariantRow; row skipped";
inline constexpr const char* kClassBadgePrefabMissingLog = "Mode select: the class badge prefab is missing";
inline constexpr const char* kRewardSlotsShortLog =
    "Mode select: more milestone rewards than reward slots; the extra icons are skipped";
// The track select carousel (Game/Menus/Screens): its fixed header title, prefab, sprites and price text.
inline constexpr const char* kTrackSelectTitle = "SELECT TRACK";          // TrackSelectScreen.Start
inline constexpr const char* kTrackSelectBackSprite = "back";
inline constexpr const char* kTrackCardPrefab = "Prefabs/UI/TrackCard";   // TrackSelectScreen.BuildTrackList
inline constexpr const char* kTrackPriceFormat = "N0";
inline constexpr const char* kTrackPriceSuffix = " $";
inline constexpr const char* kTrackRaceButtonName = "RaceButton";
inline constexpr const char* kTrackOfferText = "track";                   // TrackSelectScreen.OnTrackCardTapped
inline constexpr const char* kTrackBronzeSprite = "medal_bronze";         // TrackCard.ShowBronze …
inline constexpr const char* kTrackSilverSprite = "medal_silver";
inline constexpr const char* kTrackGoldSprite = "medal_gold";
inline constexpr const char* kTrackCardMissingLog = "Track select: the card prefab has no TrackCard; card skipped";

// The assorted widgets (Game/Menus/Widgets/AssortedWidgets): the drop-down's toggle child, row prefab and
// options; the owned-car rows' prefab, sprites and brand separator; the reference widget's object; the
// clip the speed clip player runs.
inline constexpr const char* kDropDownToggleName = "Toggle";               // DropDownList.Start
inline constexpr const char* kDropDownRowPrefab = "Prefabs/UI/DropDownRow"; // DropDownList.SetOptions
inline constexpr const char* kDropDownOptions[] = {"Easy", "Normal", "Hard", "Expert"};
inline constexpr const char* kOwnedCarRowPrefab = "Prefabs/UI/OwnedCarRow"; // OwnedCarList.Start
inline constexpr const char* kOwnedCarRowTopSprite = "list_row_top";
inline constexpr const char* kOwnedCarRowBottomSprite = "list_row_bottom";
inline constexpr const char* kOwnedCarRowSingleSprite = "list_row_single";
inline constexpr const char* kBrandSeparator = " ";                        // brand + separator + model
inline constexpr const char* kReferenceWidgetName = "ReferenceWidget";     // ReferenceWidgetSize
inline constexpr const char* kSpeedClipName = "Deploy";                    // SpeedClipPlayer.Start

// The career event screen (Game/Menus/Screens/CareerEventScreen): the medal sprites of pages and buttons.
inline constexpr const char* kMedalGoldSprite = "medal_gold";     // EventPage/EventButton.SetMedal
inline constexpr const char* kMedalSilverSprite = "medal_silver";
inline constexpr const char* kMedalBronzeSprite = "medal_bronze"; // also, in black, for no medal

// The race HUD (Game/Vehicle/Hud): the three popups' prefabs, the tachometer's gear marks (sprite-name
// suffixes beside the digits), the result panels' captions, icons and separator, and the methods their
// delayed steps invoke by name.
inline constexpr const char* kHudOptionsPopupPrefab = "Prefabs/UI/RaceOptionsPopup";    // RaceHud.OpenOptions
inline constexpr const char* kHudHelpPopupPrefab = "Prefabs/UI/RaceHelpPopup";          // RaceHud.OpenHelp
inline constexpr const char* kHudHelpPage2PopupPrefab = "Prefabs/UI/RaceHelpPopupPage2"; // RaceHud.OpenHelpPage2
inline constexpr const char* kGaugeNeutralMark = "N"; // RaceHud.UpdateTachometer
inline constexpr const char* kGaugeReverseMark = "R";
inline constexpr const char* kResultTargetCaptionKey = "result_target";   // ResultTargetsPanel.RevealFirst
inline constexpr const char* kResultTargetSeparator = ": ";
inline constexpr const char* kRevealFirstMethod = "RevealFirst";         // ResultTargetsPanel.StartSequence
inline constexpr const char* kRevealSecondMethod = "RevealSecond";
inline constexpr const char* kRevealThirdMethod = "RevealThird";
inline constexpr const char* kPlayRevealSoundMethod = "PlaySound";
inline constexpr const char* kNotifyFinishedMethod = "NotifyFinished";
inline constexpr const char* kResultNoticeIcons[3] = {"result_icon_1", "result_icon_2", "result_icon_3"};
inline constexpr const char* kResultNoticeCaptionKeys[3] = {"result_caption_1", "result_caption_2",
                                                            "result_caption_3"}; // ResultNoticePanel.SetKind
inline constexpr const char* kResultNoticeCommonCaptionKey = "result_failed";
inline constexpr const char* kResultNoticeDetailKeys[4] = {"result_failed_1", "result_failed_2", "result_failed_3",
                                                           "result_failed_4"};
inline constexpr const char* kBannerHideMethod = "Hide"; // NoticeBanner.Show
// The intro camera tour's tracks, in the order of their motions (CameraMotionCycler), and the endings of the
// two label logs (LabelLog).
inline constexpr const char* kCameraTourTrackIds[6] = {"paddock", "harbour",       "pineridge",
                                                       "quarry",  "paddocksprint", "canyon"};
inline constexpr const char* kLabelLogFirstEnding = " (shown)";
inline constexpr const char* kLabelLogSecondEnding = " (hidden)";

// The app-rating bridge (Game/Menus/Widgets/RatingBridge): its object's name, the settings' default texts,
// the three answer log lines and the test button's caption and store identifier.
inline constexpr const char* kRatingBridgeObjectName = "RatingBridge"; // RatingBridge.Instance
inline constexpr const char* kRatingDefaultAppId = "0";               // RatingSettings.appId (a build setting)
inline constexpr const char* kRatingReviewTitle = "Rate Kavra Racing";
inline constexpr const char* kRatingReviewMessage =
    "If you enjoy the races, would you mind taking a moment to rate the game?";
inline constexpr const char* kRatingRateNowTitle = "Rate now";
inline constexpr const char* kRatingLaterTitle = "Remind me later";
inline constexpr const char* kRatingNeverTitle = "No, thanks";
inline constexpr const char* kRatingNowLog = "Rating: review now pressed";     // RatingBridge.ReviewNowPressed
inline constexpr const char* kRatingLaterLog = "Rating: review later pressed"; // RatingBridge.ReviewLaterPressed
inline constexpr const char* kRatingNeverLog = "Rating: never remind pressed"; // RatingBridge.NeverRemindPressed
inline constexpr const char* kRatingTestCaption = "Rate";                      // RatingTestButton.OnGUI
inline constexpr const char* kRatingTestAppId = "123456789";                   // RatingTestButton.Start

// The main screen (Game/Menus/Screens/MainScreen): its title key (also the header icon), the side buttons'
// sprites, the pop-out menus' item sprites, the two fixed parts of the performance label and the name its
// rating offer is scheduled under.
inline constexpr const char* kMainScreenTitleKey = "MainMenu"; // MainScreen.Start
inline constexpr const char* kMainSideSprites[] = {"side_race", "side_dealer", "side_garage", "side_online"};
inline constexpr const char* kMainMenuASprites[] = {"icon_leaderboard", "icon_setup"};
inline constexpr const char* kMainMenuBSprites[] = {"icon_modes", "icon_tracks", "icon_customise"};
inline constexpr const char* kMainMenuCSprites[] = {"icon_login", "icon_garage"};
inline constexpr const char* kPerformancePowerSuffix = " HP / "; // MainScreen.UpdatePerformanceLabel
inline constexpr const char* kPerformanceWeightSuffix = " KG";
inline constexpr const char* kOfferRatingMethod = "OfferRating"; // MainScreen.Start

// The owned-cars popup (Game/Menus/Popups/OwnedCarsPopup): the popup and row prefabs, the count label's
// separator, the price's number pattern and suffix, and the error lines of a missing prefab.
inline constexpr const char* kOwnedCarsPopupPrefab = "Prefabs/UI/OwnedCarsPopup"; // OwnedCarsPopup.GetOrCreate
inline constexpr const char* kOwnedCarsRowPrefab = "Prefabs/UI/OwnedCarsRow";     // OwnedCarsPopup.Fill
inline constexpr const char* kOwnedCarsCountSeparator = " / ";
inline constexpr const char* kOwnedCarsPriceFormat = "N0";
inline constexpr const char* kOwnedCarsPriceSuffix = " $";
inline constexpr const char* kOwnedCarsPopupMissingLog = "Owned cars: the popup prefab is missing; nothing opens";
inline constexpr const char* kOwnedCarsRowMissingLog = "Owned cars: the row prefab is missing; no rows built";
} // namespace game::texts

// The car set-up panel (Game/Menus/Race/CarSetupScreen), the pre-race panel around it and its prefab: the
// tab names (the icon sprite of a tab is the tab prefix + the name; C is also the category of the tyre
// upgrades), the row prefabs, titles and end labels, the laps choices, the tyre types' upgrade keys and
// names, the gear title suffix, the done label, the track-picture prefix and the ordinal suffixes.
namespace game::texts
{
inline constexpr const char* kSetupTabNames[] = {"setup_a", "setup_b", "setup_c", "setup_d", "setup_e", "setup_f"};
inline constexpr const char* kSetupStatBarPrefab = "Prefabs/UI/SetupStatBar";  // CarSetupScreen stat bar rows
inline constexpr const char* kSetupCheckBoxPrefab = "Prefabs/UI/SetupCheckBox"; // AddFlagRowA / AddFlagRowB
inline constexpr const char* kPreRacePanelPrefab = "Prefabs/UI/PreRacePanel";  // the race UI loader, scene 10
inline constexpr const char* kSetupLapsKey = "SETUP_LAPS";                    // AddLapsRow
inline constexpr const char* kSetupLapKey = "SETUP_LAP";                      // "1 LAP"
inline constexpr const char* kSetupLapsWordKey = "SETUP_LAPS_WORD";           // "2 LAPS" …
inline constexpr const char* kSetupLapChoiceTexts[] = {"1 ", "2 ", "3 ", "5 ", "10 "};
inline constexpr const char* kSetupFlagAKey = "SETUP_ASSIST_A";               // AddFlagRowA
inline constexpr const char* kSetupFlagBKey = "SETUP_ASSIST_B";               // AddFlagRowB
inline constexpr const char* kSetupFloat1Key = "SETUP_BALANCE";               // AddFloatRow1
inline constexpr const char* kSetupTuningKey = "SETUP_TUNING";                // AddTuningRow
inline constexpr const char* kSetupTyreTypeAKey = "SETUP_FRONT_TYRES";        // AddTyreTypeRowA
inline constexpr const char* kSetupTyreTypeBKey = "SETUP_REAR_TYRES";         // AddTyreTypeRowB
inline constexpr const char* kSetupTyreValueAKey = "SETUP_FRONT_PRESSURE";    // AddTyreValueRowA
inline constexpr const char* kSetupTyreValueBKey = "SETUP_REAR_PRESSURE";     // AddTyreValueRowB
inline constexpr const char* kSetupFinalDriveKey = "SETUP_FINAL_DRIVE";       // AddFinalDriveRow
inline constexpr const char* kSetupGearSuffix = "_GEAR";                      // key: gear index + suffix
inline constexpr const char* kSetupFloat2Key = "SETUP_SPRINGS";               // AddFloatRow2
inline constexpr const char* kSetupFloat3Key = "SETUP_DAMPERS";               // AddFloatRow3
inline constexpr const char* kSetupTyreScaleAKey = "SETUP_FRONT_CAMBER";      // AddTyreScaleRowA
inline constexpr const char* kSetupTyreScaleBKey = "SETUP_REAR_CAMBER";       // AddTyreScaleRowB
inline constexpr const char* kSetupFloat4Key = "SETUP_BRAKE_BIAS";            // AddFloatRow4
inline constexpr const char* kSetupLowKey = "SETUP_LOW";                      // the shared end labels
inline constexpr const char* kSetupHighKey = "SETUP_HIGH";
inline constexpr const char* kSetupFrontKey = "SETUP_FRONT";                  // AddFloatRow4's end labels
inline constexpr const char* kSetupRearKey = "SETUP_REAR";
inline constexpr const char* kSetupTyreTypeKeys[] = {"tyre_road", "tyre_sport", "tyre_semi", "tyre_slick"};
inline constexpr const char* kSetupTyreTypeNames[] = {"ROAD", "SPORT", "SEMI-SLICK", "SLICK"};
inline constexpr const char* kSetupDoneKey = "SETUP_DONE";                    // CreateDoneButton
inline constexpr const char* kTrackPicturePrefix = "track_";                  // + track id
inline constexpr const char* kOrdinalSuffixes[] = {"st", "nd", "rd", "th"};
// The options scene's and the settings hub's header: icon, fixed title (also the hub's title key), side sprite.
inline constexpr const char* kOptionsHeaderIcon = "options";    // OptionsScreen.Start, SettingsHubScreen.Start
inline constexpr const char* kOptionsHeaderTitle = "OPTIONS";
inline constexpr const char* kOptionsBackSprite = "back";
inline constexpr const char* kSettingsHubAccountText = "ACCOUNT"; // the hub's first button (scene 6)
inline constexpr const char* kSetupRowMissingLog =
    "CarSetupScreen: a row prefab is missing or has no row component; the row is skipped";
inline constexpr const char* kSetupTyreTypeNotOfferedLog =
    "CarSetupScreen: the car's tyre type is not offered; the first type is shown and the car keeps its type";
inline constexpr const char* kSetupDoneButtonMissingLog =
    "CarSetupScreen: the button prefab is missing or has no PressReleaseButton";
inline constexpr const char* kSetupNoCarLog = "CarSetupScreen: no car to set up; only the done button is shown";
// The leaderboard table: car pictures by model name, the medal sprites of ranks 1-3, the score format,
// its deferred show and the opening tween's finish.
inline constexpr const char* kBoardCarPicturePrefix = "BoardCars/";                    // + model name
inline constexpr const char* kBoardMedalSprites[] = {"medal_gold", "medal_silver", "medal_bronze"};
inline constexpr const char* kBoardScoreFormat = "N0";                                  // LeaderboardRow.SetScore
inline constexpr const char* kBoardWaitAndShowRoutine = "WaitAndShow";                  // LeaderboardTable.ShowEntries
inline constexpr const char* kBoardFillRowsMethod = "FillRows";                         // openTween's finished list
// The replay strip: its handlers by name (the recorder's and the HUD's listeners), the video's metadata
// keys and the log lines.
inline constexpr const char* kVideoCarKey = "car";                     // ReplayControls.SetVideoMetadata
inline constexpr const char* kVideoTrackKey = "track";
inline constexpr const char* kVideoResultKey = "result";
inline constexpr const char* kVideoModeKey = "mode";
inline constexpr const char* kReplayStartRecordingLog = "ReplayControls: recording started";
inline constexpr const char* kReplayResumeRecordingLog = "ReplayControls: recording resumed";
inline constexpr const char* kReplayPauseRecordingLog = "ReplayControls: recording paused";
inline constexpr const char* kReplayShareLog = "ReplayControls: recording stopped, sharing";
inline constexpr const char* kReplayFinishedLog = "ReplayControls: replay finished";
// The combo box's two skin styles and the axis buttons' axes and direction names.
inline constexpr const char* kComboButtonStyle = "button";       // ComboBox.List without styles
inline constexpr const char* kComboBoxStyle = "box";
inline constexpr const char* kAxisButtonsHorizontal = "Horizontal"; // AxisButtons.UpdateAxes
inline constexpr const char* kAxisButtonsVertical = "Vertical";
inline constexpr const char* kAxisButtonRight = "right";            // AxisButtons.GetButtonDown
inline constexpr const char* kAxisButtonLeft = "left";
inline constexpr const char* kAxisButtonDown = "down";
inline constexpr const char* kAxisButtonUp = "up";
} // namespace game::texts

// The viewport, shake and orbit-control cameras (Game/Race/Cameras/ViewportCameras): the orbit camera's
// two axes and its six held keys (yaw up and down, pitch up and down, distance out and in).
namespace game::texts
{
inline constexpr const char* kOrbitHorizontalAxis = kSteerAxis; // OrbitControlCamera.Update
inline constexpr const char* kOrbitVerticalAxis = "Vertical";
inline constexpr const char* kOrbitYawUpKey = "l";
inline constexpr const char* kOrbitYawDownKey = "j";
inline constexpr const char* kOrbitPitchUpKey = "i";
inline constexpr const char* kOrbitPitchDownKey = "k";
inline constexpr const char* kOrbitDistanceOutKey = "page down";
inline constexpr const char* kOrbitDistanceInKey = "page up";
} // namespace game::texts

// The 3D option selector (Game/Race/Track/OptionSelector3D): its three prefabs (resources, loaded as
// transforms), the holder of the open list, and the child names matched exactly inside the prefabs.
namespace game::texts
{
inline constexpr const char* kSelectorButtonPrefab = "Selector/OptionButton"; // OptionSelector3D.Setup
inline constexpr const char* kSelectorFramePrefab = "Selector/OptionFrame";   // OptionSelector3D.OpenList
inline constexpr const char* kSelectorRowPrefab = "Selector/OptionRow";
inline constexpr const char* kSelectorHolderName = "OptionRows";
inline constexpr const char* kSelectorLabelChild = "Label";         // carries a text mesh
inline constexpr const char* kSelectorHighlightChild = "Highlight"; // carries a renderer
inline constexpr const char* kSelectorCurrentMarkChild = "CurrentMark";
inline constexpr const char* kSelectorFrameEndChild = "FrameEnd";
} // namespace game::texts

// Screenshots (Game/Race/Track/Screenshots). A screenshot file is the data path + the lightmap loader's
// separator + folder + file name + the extension; the uploader's default label is the default file name.
// The upload form's eight fields in order, field 2 carrying the fixed game text.
namespace game::texts
{
inline constexpr const char* kScreenshotFileName = "Screenshot";   // ScreenshotCapture.fileName
inline constexpr const char* kScreenshotSeparator = kLightmapSeparator;
inline constexpr const char* kScreenshotExtension = ".png";
inline constexpr const char* kScreenshotSavedLogPrefix = "Screenshot saved: "; // then the file name
inline constexpr const char* kScreenshotSavedLogSuffix = kScreenshotExtension;
inline constexpr const char* kScreenshotUploadKey = "f12";          // ScreenshotUploader.Update
inline constexpr const char* kScreenshotUploadFields[8] = {"frame",        "game",      "label",        "width",
                                                           "wideFlag",     "quality",   "qualityFlag",  "image"};
inline constexpr const char* kScreenshotUploadGame = kStampText;     // field 2's value
inline constexpr const char* kScreenshotUploadDone = "Screenshot upload finished";
inline constexpr const char* kScreenshotNoEndpointLog =
    "Screenshot upload: no endpoint is set; nothing is sent";
inline constexpr const char* kScreenshotRefusedEndpointLog =
    "Screenshot upload: only https endpoints (or http on this machine) are used; nothing is sent: ";
} // namespace game::texts

// The scene render helpers (Game/Race/Track/RenderHelpers): the reflection probe's hidden camera object and
// the two layers it draws (the second the barrier layer), and the layer the reflected view leaves out
// (the reflective surfaces' own). The probe sets the paint code's reflection cube property, the reflected
// view and the gradient the main texture.
namespace game::texts
{
inline constexpr const char* kReflectionProbeCameraName = "ReflectionProbeCamera"; // CarReflectionProbe
inline constexpr const char* kReflectionProbeLayers[2] = {"Default", kTrackBarrierMarker};
inline constexpr const char* kReflectedViewExcludedLayer = "Water"; // ReflectedViewTexture.CopyCameraSettings
inline constexpr const char* kReflectionProbeSizeLog =
    "The reflection probe's cube map size is below 1 pixel: nothing is rendered"; // CarReflectionProbe

// The achievement reward reveal (Game/Menus/Screens/RewardRevealScreen): its log lines, the delayed music
// call, the car definition key of the body-kit preview and the test hooks' achievement.
inline constexpr const char* kRevealNothingPendingLog = "Reward reveal: no achievement pending; back to the main scene";
inline constexpr const char* kRevealEmptyKeyLog = "Reward reveal: the achievement has no key; back to the main scene";
inline constexpr const char* kRevealLogPrefix = "Reward reveal: ";                // then the key
inline constexpr const char* kRevealUnknownKindLog = "Reward reveal: unknown reward kind; nothing granted";
inline constexpr const char* kRevealMissingCarLog = "Reward reveal: the reward has no car; nothing granted";
inline constexpr const char* kRevealMissingKitLog = "Reward reveal: the reward has no body kit; nothing granted";
inline constexpr const char* kRevealMissingFinishLog = "Reward reveal: the reward has no finish; nothing granted";
inline constexpr const char* kRevealMissingItemLog = "Reward reveal: the item prefab is missing; nothing shown";
inline constexpr const char* kRevealDisplayFailedLog = "Reward reveal: the reward could not be shown: "; // + class
inline constexpr const char* kRevealMusicMethod = "PlayRewardMusic";
inline constexpr const char* kRevealKitCarKey = "205/55R16";                   // the kit preview's size text
inline constexpr const char* kRevealTestKey = "test_reward";                   // PushTestCar …
inline constexpr const char* kRevealTestTitle = "Test reward";

// The career event screen's header, side button, prefabs, car pictures and counter (CareerEventScreen).
inline constexpr const char* kCareerEventsIconKey = "career";              // CareerEventScreen.Start
inline constexpr const char* kCareerEventsTitleKey = "career_events_title";
inline constexpr const char* kCareerEventsBackSprite = "back";
inline constexpr const char* kEventPagePrefab = "Prefabs/UI/EventPage";     // CareerEventScreen.CreatePage
inline constexpr const char* kEventButtonPrefab = "Prefabs/UI/EventButton"; // CareerEventScreen.CreateButton
inline constexpr const char* kEventCarPicturePrefix = "CarPictures/";      // then the model name
inline constexpr const char* kEventCarNameSeparator = " ";                 // brand + separator + model
inline constexpr const char* kEventCounterPrefix = "1/";                   // then the event count
inline constexpr const char* kEventCounterSeparator = "/";                 // page + separator + count
inline constexpr const char* kEventPrefabMissingLog = "Career events: a page or button prefab is missing";

// The career series list and paged grids (Game/Menus/Screens/SeriesListBuilder), the career series screen
// (CareerSeriesScreen), the brand selection (BrandSelectScreen) and the car dealer (CarDealerScreen).
inline constexpr const char* kSeriesListObjectName = "SeriesList";          // SeriesListBuilder.BuildSeriesList
inline constexpr const char* kSeriesCardPrefab = "Prefabs/UI/SeriesCard";   // SeriesListBuilder.CreateSeriesCard
inline constexpr const char* kSeriesCountSeparator = "/";                   // count + separator + events
inline constexpr const char* kSeriesPercentText = "%";
inline constexpr const char* kEventPageContainerName = "EventPages";        // SeriesListBuilder.BuildEventPages
inline constexpr const char* kEventPageDotsName = "EventPageDots";
inline constexpr const char* kSeriesEventCardPrefab = "Prefabs/UI/SeriesEventCard";
inline constexpr const char* kSeriesListMissingLog = "Series list: the scene has no list object; no cards built";
inline constexpr const char* kSeriesCardMissingLog = "Series list: the card prefab has no SeriesCard; card skipped";
inline constexpr const char* kEventPagesMissingLog =
    "Series list: the page container, the page dots or the side bar is missing; no event pages built";
inline constexpr const char* kPagedGridShapeLog = "Paged grid: columns and rows must be at least 1; nothing placed";
inline constexpr const char* kCareerSeriesIconName = "career";              // CareerSeriesScreen.Start
inline constexpr const char* kCareerSeriesTitleKey = "career_title";
inline constexpr const char* kMenuBackSprite = "back";                     // career series, brands, dealer
inline constexpr const char* kBuildListRoutine = "BuildList";
inline constexpr const char* kBrandButtonPrefab = "Prefabs/UI/BrandButton";  // BrandSelectScreen.Start
inline constexpr const char* kBrandLogoPrefix = "logo_";                      // also the car dealer's logo
inline constexpr const char* kBrandLogoPattern = "[^A-Za-z0-9]";              // dropped from the logo's name
inline constexpr const char* kBrandSelectTitleKey = "brand_select_title";
inline constexpr const char* kBrandClickedMethod = "OnBrandClicked";
inline constexpr const char* kBrandUnknownLog = "Brand selection: the button's name is no car brand; nothing chosen";
inline constexpr const char* kDealerIconName = "dealer";                    // CarDealerScreen.Start
inline constexpr const char* kDealerThumbnailPrefab = "Prefabs/UI/DealerThumbnail";
inline constexpr const char* kDealerThumbnailTexturePrefix = "Thumbnails/"; // + the model name
inline constexpr const char* kDealerNumberFormat = "N0";                    // prices and the spec panel
inline constexpr const char* kDealerPriceSuffix = " $";
inline constexpr const char* kDealerSpecSeparator = " | ";                  // CarDealerScreen.ShowSpecText
inline constexpr const char* kDealerEngineSeparator = " ";
inline constexpr const char* kDealerEngineWordKey = "dealer_engine";
inline constexpr const char* kDealerMassSuffix = " kg";
inline constexpr const char* kDealerNameSeparator = " ";                    // CarDealerScreen.OnBuy
inline constexpr const char* kDealerBuyTextKey = "dealer_buy_text";
inline constexpr const char* kDealerUpgradeCategoryKey = "setup";           // CarDealerScreen.Buy
inline constexpr const char* kDealerUpgradeKey = "setup_base";
inline constexpr const char* kDealerNoCarsLog = "Car dealer: the brand has no car at the start index; no model shown";
inline constexpr const char* kDealerDisplayFailedLog = "Car dealer: the car on show could not be displayed: ";
inline constexpr const char* kSpecPanelUnitSuffix = " mm";                  // CarSpecPanel.Show
inline constexpr const char* kSpecPanelDriveSeparator = " / ";

// The race controller (Game/Race/RaceController*), its loading screen, UI loader and track loader
// (Game/Menus/Race, Game/Menus/TrackLoader): resource paths of the race-scene prefabs, the loading screen's
// lookup keys, the scene objects found by name, the keyboard keys of the drive input, the notice texts
// (localisation keys), the race scene's name and the log lines.
inline constexpr const char* kRaceLoadingScreenPrefab = "Prefabs/Race/LoadingScreen"; // RaceController.Start
inline constexpr const char* kRaceLoadingPicturePrefix = "track_";   // RaceLoadingScreen.SetPicture
inline constexpr const char* kRaceLoadingDuplicateLog = "Race loading: a name queued twice: ";
inline constexpr const char* kRaceLoadingRoutine = "LoadNext"; // RaceLoadingScreen.Begin, by name
inline constexpr const char* kRaceTrackExtraPrefabPrefix = "Tracks/Backdrop"; // + the variant number
inline constexpr const char* kRaceLoadingExtraKey = "extra";
inline constexpr const char* kRaceLoadingTrackKey = "track"; // TrackLoader.Load
inline constexpr const char* kRaceLoadingEventKey = "event"; // RaceController.SetUpCareerEvent
inline constexpr const char* kRaceSceneRootName = "SceneRoot";
inline constexpr const char* kRaceStartOverrideName = "StartPosition"; // child of a career event's prefab
inline constexpr const char* kRaceReplayStorePrefab = kRaceCarryOverPrefab; // RaceController.EnsureReplayStore
inline constexpr const char* kRaceReplayLog = "Race: replay of the last race";
inline constexpr const char* kRaceCountdownPrefab = "Prefabs/Race/Countdown";         // RaceUiLoader
inline constexpr const char* kRaceEventInfoPrefab = "Prefabs/Race/EventInfoPanel";
inline constexpr const char* kRaceDriftTotalPrefab = "Prefabs/Race/DriftTotal";
inline constexpr const char* kRaceDriftPendingPrefab = "Prefabs/Race/DriftPending";
inline constexpr const char* kRaceResultPanelPrefab = "Prefabs/Race/ResultPanel";
inline constexpr const char* kRaceNoBestResult = "--:--:---"; // the event panel without a best result
inline constexpr const char* kRaceThrottleKey = "up";        // RaceController.Update, scheme 4
inline constexpr const char* kRaceBrakeKey = "down";
inline constexpr const char* kRaceHandbrakeKey = "space";
inline constexpr const char* kRaceShiftUpKey = "a";
inline constexpr const char* kRaceShiftDownKey = "z";
inline constexpr const char* kRaceSteerRightKey = "right";
inline constexpr const char* kRaceSteerLeftKey = "left";
inline constexpr const char* kRaceReadyKey = "race_ready";
inline constexpr const char* kRaceZoneKey = "race_zone";           // RaceController.CountZonePassed
inline constexpr const char* kRaceZoneSeparator = ": ";
inline constexpr const char* kRaceCleanLapLostKey1 = "race_clean_lap_lost_1"; // LoseCleanLap, game mode 1
inline constexpr const char* kRaceCleanLapLostKey2 = "race_clean_lap_lost_2"; // game mode 2
inline constexpr const char* kRaceEventFailedKey = "race_event_failed";       // ShowEventFailed
inline constexpr const char* kRaceResultTitleKey = "race_result_title";       // ShowFreeRaceResult
inline constexpr const char* kRaceScoreTitleKey = "race_score_title";
inline constexpr const char* kRaceScoreSuffix = " pts";
inline constexpr const char* kRaceCareerResultLog = "Race: career result stored";
inline constexpr const char* kRaceStartReplayLog = "Race: replay of the race just driven";
inline constexpr const char* kRaceGhostFolderSuffix = "/Ghosts";  // RaceController.SaveGhostToFile
inline constexpr const char* kRaceGhostFileName = "LastRace.txt";
inline constexpr const char* kRaceMedalKeys[] = {kGoldKey, kSilverKey, kBronzeKey}; // ShowCareerResult
} // namespace game::texts

// ---- The customise mode: the tab menu and the upgrade panel.
namespace game::texts
{
inline constexpr const char* kTabMenuIconA = "tab_ecu";              // TabMenuPanel.Refresh, type numbers 2, 3
inline constexpr const char* kTabMenuIconB = "tab_camshaft";         // any other type number
inline constexpr const char* kTabMenuTouchChild = "Touch";           // each tab's touch-area child
inline constexpr const char* kMainScreenObjectName = "MainScreen";   // UpgradeScreen.Start
inline constexpr const char* kUpgradeRowPrefab = "Prefabs/UI/UpgradeRow";
inline constexpr const char* kUpgradeRowMissingLog = "Upgrade panel: the row prefab or its row is missing; no more rows";
inline constexpr const char* kUpgradeNoInstalledRowLog = "Upgrade panel: no row shows the installed level; the base level is compared";
inline constexpr const char* kUpgradeIconPrefix = "upgrade_icon_";   // + the lower-cased name of the level's kind
inline constexpr const char* kUpgradeKindNames[] = {"engine", "drivetrain", "camshaft", "turbo", "gearbox",
                                                     "suspension", "tyres", "weight", "ecu"};
inline constexpr const char* kUpgradeNumberPattern = "N0";
inline constexpr const char* kUpgradeCurrencySuffix = " $";
inline constexpr const char* kUpgradeOwnedKey = "upgrade_owned";
inline constexpr const char* kUpgradeInstalledKey = "upgrade_installed";
inline constexpr const char* kUpgradeBetterPrefix = "+";
inline constexpr const char* kUpgradeWorsePrefix = "";
inline constexpr const char* kUpgradeLighterPrefix = "";
inline constexpr const char* kUpgradePowerUnit = " hp";
inline constexpr const char* kUpgradeWeightUnit = " kg";
inline constexpr const char* kUpgradeLineSeparator = "\n";
inline constexpr const char* kUpgradeBuyTitleKey = "upgrade_buy_title";
inline constexpr const char* kUpgradeBuyMessageKey = "upgrade_buy_text";        // {0} level, {1} price
inline constexpr const char* kUpgradeInstallTitleKey = "upgrade_install_title";
inline constexpr const char* kUpgradeInstallMessageKey = "upgrade_install_text"; // {0} level
inline constexpr const char* kUpgradePrerequisiteTitleKey = "upgrade_needs_title";
inline constexpr const char* kUpgradePrerequisiteMessageKey = "upgrade_needs_text"; // {0} category, {1} level

// The leaderboard scene's car picker and the challenge launch screen: header icons, fixed titles, side sprites,
// the challenge file under the documents store (the folder text carries its separators), its separators,
// the information popup's message and the error lines.
inline constexpr const char* kLeaderboardPickerIcon = "leaderboard"; // LeaderboardCarPicker.Start
inline constexpr const char* kLeaderboardPickerTitle = "LEADERBOARD";
inline constexpr const char* kLeaderboardPickerHomeSprite = "home";
inline constexpr const char* kChallengeIcon = "challenge"; // ChallengeLaunchScreen.Start
inline constexpr const char* kChallengeTitle = "CHALLENGE";
inline constexpr const char* kChallengeBackSprite = "back";
inline constexpr const char* kChallengeStartCaption = "START"; // the scene's two buttons
inline constexpr const char* kChallengeInfoCaption = "INFO";
inline constexpr const char* kChallengeFolder = "/challenges/";
inline constexpr const char* kChallengeFileName = "challenge.txt";
inline constexpr char16_t kChallengeRecordSeparator = u'~';
inline constexpr char16_t kChallengeFieldSeparator = u'|';
inline constexpr const char* kChallengeInfoText =
    "Copy a challenge file into the game's challenges folder through file sharing, then press Start.";
inline constexpr const char* kChallengeShortRecordLog =
    "ChallengeLaunchScreen: the challenge's first record has fewer than two fields; nothing is started";
inline constexpr const char* kChallengeUnknownTrackLog =
    "ChallengeLaunchScreen: the challenge names a track id that no track has; nothing is started";
inline constexpr const char* kLeaderboardPickNotListedLog =
    "LeaderboardCarPicker: the chosen value is not among the list's cars; no board is fetched";
inline constexpr const char* kLeaderboardPickNoScreenLog =
    "LeaderboardCarPicker: the scene has no leaderboard screen; no board is fetched";
inline constexpr const char* kDocumentsTextUnreadableLog = "ReadDocumentsText: the file is missing or unreadable";
inline constexpr const char* kDocumentsTextTooLargeLog = "ReadDocumentsText: the file is larger than 1 MiB; refused";
// The achievements screen: header icon, fixed title and back sprite, the three tab labels (the first two the
// main screen's first and third side sprites), the grid and cell prefabs and the error line of a missing one.
inline constexpr const char* kAchievementsIcon = "achievements"; // AchievementsScreen.Start
inline constexpr const char* kAchievementsTitle = "ACHIEVEMENTS";
inline constexpr const char* kAchievementsBackSprite = "back";
inline constexpr const char* kAchievementTabLabels[] = {"side_race", "side_garage", "side_trophy"};
inline constexpr const char* kAchievementGridPrefab = "Prefabs/Menus/AchievementGrid";
inline constexpr const char* kAchievementCellPrefab = "Prefabs/Menus/AchievementCell";
inline constexpr const char* kAchievementGridMissingLog =
    "AchievementsScreen: the grid prefab is missing or has no AchievementGrid; the tab stays empty";
inline constexpr const char* kAchievementCellMissingLog =
    "AchievementGrid: the cell prefab is missing or has no AchievementRow; the cell is skipped";
// The control layout editor's two sliders: fixed captions and the shared end-label keys.
inline constexpr const char* kLayoutTiltSliderTitle = "TILT ANGLE";
inline constexpr const char* kLayoutSetCSliderTitle = "STEERING SPEED";
inline constexpr const char* kLayoutSliderMinKey = "LAYOUT_SLIDER_LOW";
inline constexpr const char* kLayoutSliderMaxKey = "LAYOUT_SLIDER_HIGH";
inline constexpr const char* kLayoutSaveCaption = "SAVE"; // the editor scene's three buttons
inline constexpr const char* kLayoutResetCaption = "RESET";
inline constexpr const char* kLayoutBackCaption = "BACK";
// The touch-control sets: the default name of each item kind (the scene names its items).
inline constexpr const char* kTouchPadDefaultName = "Pad";
inline constexpr const char* kTouchStickDefaultName = "Stick";
inline constexpr const char* kTouchSwipeDefaultName = "Swipe";
} // namespace game::texts

// The account scene (Game/Menus/Screens/AccountScreen): the localisation keys of the name placeholder
// (the password and e-mail captions are the fields' own names, texts::kPasswordField and
// texts::kEmailField), the registration checks' five messages in check order, the e-mail pattern (at least
// one match in the e-mail label's text), and the log lines (booleans only; never the token).
namespace game::texts
{
inline constexpr const char* kAccountNamePlaceholderKey = "account_name_placeholder"; // LoginForm.Clear
inline constexpr const char* kAccountCheckKeys[5] = {"account_name_too_short", "account_name_underscore",
                                                     "account_name_hyphen", "account_password_too_short",
                                                     "account_email_invalid"};
inline constexpr const char* kAccountEmailPattern = "^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"; // RegistrationForm.Submit
inline constexpr const char* kAccountNameEmptyLog = "Account: player name empty: ";    // + True or False
inline constexpr const char* kAccountTokenEmptyLog = "Account: stored token empty: ";  // + True or False
inline constexpr const char* kAccountLoginDoneLog = "Account: signed in";
inline constexpr const char* kAccountRegistrationDoneLog = "Account: registered";
// The account scene's button captions (Game/Menus/Scenes/EntryScenes).
inline constexpr const char* kAccountSignInCaption = "SIGN IN";
inline constexpr const char* kAccountRegisterCaption = "NEW ACCOUNT";
inline constexpr const char* kAccountCreateCaption = "CREATE";
inline constexpr const char* kAccountLaterCaption = "LATER";
inline constexpr const char* kAccountBackCaption = "BACK";
} // namespace game::texts

// The first-start language screen and the pre-race panel screen (Game/Menus/Screens/EntryScreens): the
// language selector's prefab (an option row) and title (not localised: every language reads it), the
// continue button's prefab and caption key, the lines of a missing prefab, and the pre-race screen's
// header (icon, title not localised, the back sprite).
namespace game::texts
{
inline constexpr const char* kLanguageSelectorPrefab = kOptionRowPrefabPath;         // LanguageScreen.BuildSelector
inline constexpr const char* kLanguageSelectorTitle = kOptionsLanguageTitle;
inline constexpr const char* kLanguageContinuePrefab = kMenuButtonPrefabPath;        // LanguageScreen.BuildContinueButton
inline constexpr const char* kLanguageContinueKey = "CONTINUE";
inline constexpr const char* kLanguageSelectorMissingLog = "The language selector prefab has no option selector";
inline constexpr const char* kLanguageContinueMissingLog = "The continue button prefab has no press-release button";
inline constexpr const char* kPreRaceHeaderIcon = "race";                            // PreRacePanelScreen.Start
inline constexpr const char* kPreRaceHeaderTitle = "RACE SETUP";
inline constexpr const char* kPreRaceBackSprite = kOptionsBackSprite;
inline constexpr const char* kPreRacePanelMissingLog = "The pre-race panel prefab has no pre-race panel";
} // namespace game::texts

// The race scene's screens: the loading screen's prefab parts, the UI loader, the track lighting and the
// results screen.
namespace game::texts
{
inline constexpr const char* kRaceLoadingScreenName = "LoadingScreen"; // RacePrefabs.BuildLoadingScreen
inline constexpr const char* kRaceLoadingCoverAName = "CoverA";
inline constexpr const char* kRaceLoadingCoverBName = "CoverB";
inline constexpr const char* kRaceLoadingPictureName = "Picture";
inline constexpr const char* kRaceLoadingTitleName = "Title";
inline constexpr const char* kRaceLoadingSubtitleName = "Subtitle";
inline constexpr const char* kRaceLoadingBarName = "ProgressBar";
inline constexpr const char* kRaceLoadingBarFillName = "Fill";
inline constexpr const char* kRaceLoadingBarFadeName = "BarFade";
inline constexpr const char* kRaceLoadingRevealName = "Reveal";
inline constexpr const char* kResultsNumberPrefix = "x";                // RaceResultsScreen.Start
inline constexpr const char* kResultsNumberSuffix = "";
inline constexpr const char* kResultsHeaderIcon = "icon_results";
inline constexpr const char* kResultsTrackPicturePrefix = "track_";   // ShowTrackImage
inline constexpr const char* kResultsMedalKeys[] = {"Bronze", "Silver", "Gold"}; // first, second, third
inline constexpr const char* kResultsTimeFormat = "%02lld:%02d.%03d"; // minutes, seconds, milliseconds
inline constexpr const char* kResultsScoreSuffix = " pts";
inline constexpr const char* kResultsNoBest = "--:--.---";
inline constexpr const char* kResultsAmountSuffix = " $";
inline constexpr const char* kResultsTotalInitial = "0 $";
inline constexpr const char* kResultsRowSoundMethod = "PlayRowSound";
inline constexpr const char* kResultsPanelHiddenMethod = "OnResultsPanelHidden";
inline constexpr const char* kResultsVideoZone = "rewardedVideo";
inline constexpr const char* kResultsVideoLog = "Results: rewarded video asked for";
inline constexpr const char* kResultsVideoReadyLog = "Results: video ready ";
inline constexpr const char* kResultsModeLog = "Results: game mode ";
inline constexpr const char* kResultsVariantLog = "Results: variant ";
inline constexpr const char* kResultsShortLabelsLog = "Results: fewer row labels than reward rows";
inline constexpr const char* kRaceDefaultSunPrefab = "Prefabs/Race/DefaultSun"; // TrackLighting.Apply
inline constexpr const char* kRaceDefaultSunName = "DefaultSun";                // RacePrefabs.BuildDefaultSun
inline constexpr const char* kRaceEventInfoName = "EventInfoPanel"; // RacePrefabs.BuildEventInfoPanel
inline constexpr const char* kRaceEventInfoLabelNames[] = {"Line1", "Line2", "Line3", "Line4"};
// RaceUiLoader.SpawnAnchor1Panel
inline constexpr const char* kRaceAnchor1PanelPrefab = "Prefabs/Race/FrameRate";
} // namespace game::texts

// The splash, title and control scheme screens (Game/Menus/Screens/EntryScreens, TitleScreen,
// ControlSchemePicker): the three text assets (paths and members), the log lines, the splash's two
// delayed-call names (the one it schedules and the one its touch cancels), the title's foot prefix and the
// text panel's heading and separators, the scheme picker's prefabs, caption key and click method, and the
// scene link screen's header.
namespace game::texts
{
inline constexpr const char* kSplashVersionAsset = "Texts/Version";      // SplashScreen.Start
inline constexpr const char* kSplashVersionMember = "version";
inline constexpr const char* kSplashStartLog = "Splash: started";
inline constexpr const char* kSplashContinueMethod = "Continue";         // scheduled 6 s after the start
inline constexpr const char* kSplashCancelledMethod = "ContinueLater";   // what the first touch cancels
inline constexpr const char* kSplashVideoEventMark = "--- video kit ---"; // OnVideoServiceEvent: mark, value, mark
inline constexpr const char* kTitleFootPrefix = "Build ";               // TitleScreen.Start, + GameGlobals.StampText
inline constexpr const char* kTitleNoticeAsset = "Texts/Notice";         // TitleScreen.ShowNotice
inline constexpr const char* kTitleNoticeMember = "message";
inline constexpr const char* kTextPanelAsset = "Texts/TextPanel";        // TextListPanel.Start
inline constexpr const char* kTextPanelList1Member = "credits";          // objects of the two fields below
inline constexpr const char* kTextPanelFieldAMember = "role";
inline constexpr const char* kTextPanelFieldBMember = "name";
inline constexpr const char* kTextPanelList2Member = "thanks";
inline constexpr const char* kTextPanelList3Member = "licences";
inline constexpr const char* kTextPanelList4Member = "notes";
inline constexpr const char* kTextPanelHeading = "Licences\n";           // label D's text before list 3
inline constexpr const char* kTextPanelSeparator1 = "\n";                // between list 1's elements
inline constexpr const char* kTextPanelSeparator2 = ", ";                // between lists 2 and 3's elements
inline constexpr const char* kTextPanelSeparator3 = "\n\n";              // after every element of list 4
inline constexpr const char* kTextPanelColliderRoutine = "ColliderRoutine";
inline constexpr const char* kSchemePreviewPrefabs[3] = {"Prefabs/UI/SchemePreview0", "Prefabs/UI/SchemePreview1",
                                                         "Prefabs/UI/SchemePreview2"}; // scheme order
inline constexpr const char* kSchemeSelectPrefab = kMenuButtonPrefabPath; // ControlSchemePicker.AddSelectButton
inline constexpr const char* kSchemeSelectKey = "SELECT";
inline constexpr const char* kSchemeItemClickMethod = "OnClick";         // ControlSchemeItem.Start
inline constexpr const char* kSchemePickerPrefab = "Prefabs/UI/ControlSchemePicker"; // scene 6, the race HUD
inline constexpr const char* kSchemePreviewSprites[3] = {"scheme_tilt", "scheme_buttons", "scheme_wheel"};
inline constexpr const char* kSceneLinkIcon = "controls";                // SceneLinkScreen.Start
inline constexpr const char* kSceneLinkTitleKey = "CONTROLS";
inline constexpr const char* kSceneLinkBackSprite = kOptionsBackSprite;
inline constexpr const char* kSceneLinkActionCaption = "LAYOUT";         // the press-release button, scene 6
} // namespace game::texts

// ---- The garage paint shop and the kit shop.
namespace game::texts
{
inline constexpr const char* kPaintShopIcon = "icon_paint";             // PaintShopScreen.Start
inline constexpr const char* kPaintShopTitleKey = "paint_shop_title";
inline constexpr const char* kPaintShopHomeSprite = "home";
inline constexpr const char* kPaintShopKitSprite = "kits";
inline constexpr const char* kPaintShopCameraName = "PaintCamera";
inline constexpr const char* kPaintShopRootName = "PaintRoot";
inline constexpr const char* kPaintShopSwatchesName = "Swatches";      // the child of the paint root
inline constexpr const char* kPaintShopSwatchPrefab = "Prefabs/UI/PaintSwatch";
inline constexpr const char* kPaintShopOneFinishKey = "paint_buy_one";
inline constexpr const char* kPaintShopTwoFinishKey = "paint_buy_two";
inline constexpr const char* kPaintShopPurchaseLog = "Paint shop: finishes bought for ";
inline constexpr const char* kPaintShopNoColourLog = "Paint shop: the finish's material gives no colour; grey shown for ";
inline constexpr const char* kPaintShopSwatchMissingLog = "Paint shop: the swatch prefab or its swatch is missing";
inline constexpr const char* kPaintShopMaterialFailedLog = "Paint shop: no swatch for a finish whose material failed to load: ";
inline constexpr const char* kKitShopIcon = "icon_kits";                // KitShopScreen.Start
inline constexpr const char* kKitShopTitleKey = "kit_shop_title";
inline constexpr const char* kKitShopHomeSprite = "home";
inline constexpr const char* kKitShopPaintSprite = "paint";
inline constexpr const char* kKitShopMarker = " Kit";                   // in the record key of an offered kit
inline constexpr const char* kKitShopItemKey = "item_kind_kit";
inline constexpr const char* kKitShopPreviewLayer = "KitPreview";
inline constexpr const char* kKitShopNoKitsLog = "Kit shop: no kit is offered for this car";
inline constexpr const char* kKitShopModelMissingLog = "Kit shop: the kit's model loads nothing: ";
inline constexpr const char* kKitShopPreviewsRoutine = "BuildPreviews";
} // namespace game::texts
