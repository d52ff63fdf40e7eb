#pragma once

// The race scene's heads-up display and pause controller. It sits on the race controller's object and
// shows and hides the objects the scene lays out: the pause and finish menus, the drive controls of each
// control scheme placed from the saved layout, the game-mode panels, the replay HUD and the notice banner;
// it pauses and resumes through the time scale (the profile's paused flag is the one truth), switches slow
// motion (the fixed step follows the time scale), feeds the tachometer every frame and opens the options
// and help popups, the only objects it makes. Every scene reference it touches raises the runtime's
// null-reference exception when missing, and the operation stops there. Main thread only.
//
// A button here is a HUD touch button or a click relay; either carries the onClick callback the handlers
// join.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct AcceleratorButton;
struct BrakeButton;
struct CareerEvent;
struct Drivetrain;
struct Gearbox;
struct HandbrakeButton;
struct HudTouchButton;
struct NoticeBanner;
struct RevCounterGauge;
struct ScreenFader;
struct SteerLeftButton;
struct SteerRightButton;
struct SteeringPad;
struct TrackMinimap;
struct UiFader;

// The actions of the HUD's three popups: two replaceable parameterless actions, run by the popup's buttons
// through their click relays (options: the first; help page 1: both; help page 2: the first).
struct HudPopupActions : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(HudPopupActions);

    vantor::Ref<kavraengine::ScriptBehaviour> firstButton;  // a click relay or a HUD touch button
    vantor::Ref<kavraengine::ScriptBehaviour> secondButton; // may be missing (one-action popups)
    vantor::Ref<vantor::Action> firstAction;
    vantor::Ref<vantor::Action> secondAction;

    void Start();
    // The action as it stands at the click (a replaced action takes effect at once); none does nothing.
    void RunFirst();
    void RunSecond();
};

struct RaceHud : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceHud);

    static vantor::Ref<RaceHud> instance; // the live HUD, set in Awake

    vantor::Ref<kavraengine::ScriptBehaviour> cameraButton;
    vantor::Ref<kavraengine::ScriptBehaviour> slowMotionButton;
    vantor::Ref<kavraengine::ScriptBehaviour> pauseButton;
    vantor::Ref<kavraengine::ScriptBehaviour> resumeButton;
    vantor::Ref<kavraengine::ScriptBehaviour> restartButton;
    vantor::Ref<kavraengine::ScriptBehaviour> finishRestartButton;
    vantor::Ref<kavraengine::ScriptBehaviour> finishLeftButton; // wired by the race controller
    vantor::Ref<kavraengine::ScriptBehaviour> quitButton;
    vantor::Ref<kavraengine::ScriptBehaviour> helpButton;
    vantor::Ref<kavraengine::ScriptBehaviour> optionsButton;
    vantor::Ref<AcceleratorButton> acceleratorButton;
    vantor::Ref<BrakeButton> brakeButton;
    vantor::Ref<HandbrakeButton> handbrakeButton;
    vantor::Ref<SteerLeftButton> steerLeftButton;
    vantor::Ref<SteerRightButton> steerRightButton;
    vantor::Ref<SteeringPad> steeringPad;
    vantor::Ref<HudTouchButton> extraControlA; // shift up, shown with the manual gearbox
    vantor::Ref<HudTouchButton> extraControlB; // shift down
    vantor::Ref<UiFader> menuDimmer;
    vantor::Ref<RevCounterGauge> tachometer;
    vantor::Ref<NoticeBanner> noticeBanner;
    vantor::Ref<TrackMinimap> trackMarker;
    vantor::Ref<kavraengine::GameObject> raceStartObject;
    vantor::Ref<kavraengine::GameObject> modePanelA;
    vantor::Ref<kavraengine::GameObject> modePanelB;
    vantor::Ref<kavraengine::GameObject> replayObjectA;
    vantor::Ref<kavraengine::GameObject> replayObjectB;
    vantor::Ref<kavraengine::GameObject> modeObjectA; // handed in by the race UI loader; shown in mode 3
    vantor::Ref<kavraengine::GameObject> modeObjectB;
    vantor::Ref<kavraengine::GameObject> optionsPopup;   // made on demand
    vantor::Ref<kavraengine::GameObject> helpPopup;      // made on demand
    vantor::Ref<kavraengine::GameObject> helpPopupPage2; // made on demand
    bool slowMotionActive;

    void Awake();
    // The handlers joined to the buttons' clicks, then the pause menu hidden.
    void Start();

    kavraengine::GameObject* GetModeObjectA() { return modeObjectA.Get(); }
    void SetModeObjectA(kavraengine::GameObject* object) { modeObjectA = object; }
    kavraengine::GameObject* GetModeObjectB() { return modeObjectB.Get(); }
    void SetModeObjectB(kavraengine::GameObject* object) { modeObjectB = object; }

    void ShowCameraButton();
    void HideCameraButton();
    void ShowPauseButton();
    void HidePauseButton();
    void ShowReplayHud();
    void HideReplayHud();
    // Race phase 1: resume, restart, quit, options and help in their places; phase 2 (replay): resume and
    // quit; the dimmer at half in every phase.
    void ShowPauseMenu();
    void HidePauseMenu();
    void ShowFinishMenu();
    void HideFinishMenu();
    void ShowDriveControls(int32_t scheme);
    void HideDriveControls();
    void HideRaceControls();
    void ShowTrackMarker();
    void HideTrackMarker();
    void HideRaceStartObject();
    void ShowModePanels(int32_t gameMode);
    void ApplyModeResult(CareerEvent* careerEvent);
    void HideModePanels();
    void ShowNotice(vantor::ManagedString* title, vantor::ManagedString* text, bool withExtra);
    static void ClearScreenFade();
    static ScreenFader* GetScreenFader();
    // The controls' visibility by scheme (0-5; other schemes change nothing).
    void SetControlsForScheme(int32_t scheme);
    // The controls placed and sized from the saved layout: scheme 0 set A, 1 set B, 2 set C.
    void ApplyControlLayout(int32_t scheme);

    // The tachometer: scale from the drivetrain's red line and maximum, the auxiliary needle for cars with
    // a backfire, the unit from the speed-unit option.
    void SetupTachometer(Drivetrain* drivetrain);
    void ShowTachometer(int32_t gaugeKind);
    // Per frame: gear mark, speed digits, needle and auxiliary needle. Nothing without either part.
    void UpdateTachometer(Drivetrain* drivetrain, Gearbox* gearState);

    void TogglePause();
    void ToggleSlowMotion();
    // Back to normal speed while the time scale is not 1, else `timeScale`; the fixed step then follows.
    void SetSlowMotion(float timeScale);

    void OpenOptions();
    void CloseOptions();
    // Help page 1; `closeAction` (may be null) replaces the popup's own close.
    void OpenHelp(vantor::Action* closeAction);
    void OpenHelpFromMenu() { OpenHelp(nullptr); }
    void CloseHelp();
    // Nothing on the first, guided race.
    void OpenHelpPage2();
    void CloseHelpPage2();

    // The race controller's camera, restart and leave operations; nothing without a race controller.
    static void ChangeCamera();
    static void RestartFromMenu();
    static void QuitRace();

    // The texts the tachometer shows, made once: whole speeds 0-999 (others each time) and the gear marks.
    static vantor::ManagedString* SpeedText(int32_t speed);
    static vantor::ManagedString* GearText(int32_t gear, bool shifting);

    static vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>> s_SpeedTexts;
    static vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>> s_GearTexts;

private:
    kavraengine::GameObject* OpenPopup(vantor::Ref<kavraengine::GameObject>& popup, const char* prefabPath,
                                       float y);
};
} // namespace game
