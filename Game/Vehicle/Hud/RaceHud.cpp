/*
 * Drives the in-race HUD: shows, hides and places buttons, menus, mode panels and popups, feeds
 * the tachometer, and runs pause and slow motion. Start binds the buttons to operations of the
 * HUD; restart, quit and camera are passed on to the RaceController. The popups carry a
 * HudPopupActions whose two action slots are filled in by the HUD when it opens them. Pause, slow
 * motion and the popups share the time scale, the effects volume, the menu dimmer and
 * slowMotionActive, so the order of calls matters there. Methods that read GameGlobals call
 * EnsureInitialized first. The tables at the end register both classes with the managed runtime.
 */
#include "Game/Vehicle/Hud/RaceHud.h"

#include <cmath>
#include <string>

#include "Game/App/Globals/FixedStepConstants.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/Career.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/Input/HudButtons.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// The HUD that woke last; Awake stores itself here without looking at an earlier value.
Ref<RaceHud> RaceHud::instance;
// Built by SpeedText on its first in-range call and shared by every HUD afterwards; index i holds
// the decimal text of i.
Ref<vantor::ArrayOf<Ref<ManagedString>>> RaceHud::s_SpeedTexts;
// Built by GearText on its first call. The index is the gearbox's gear number, which is one above
// the number shown for a forward gear.
Ref<vantor::ArrayOf<Ref<ManagedString>>> RaceHud::s_GearTexts;

namespace
{
// Time runs at 30% in slow motion. TogglePause uses the same value to bring slow motion back after
// a pause.
constexpr float kSlowMotionScale = 0.3f;
// The dimmer's strength behind the pause menu and the popups; HidePauseMenu sets it to 0.
constexpr float kDimmerAlpha = 0.5f;
// Covers 0 to 999; SpeedText makes a new string for a speed outside that range.
constexpr int32_t kCachedSpeeds = 1000; // the three places of the speed digits
constexpr int32_t kCachedGears = 12;    // reverse, neutral and ten forward gears

// The raw pointer goes through a Ref so that a null component raises the runtime's null-reference
// exception at the arrow. The other helpers here wrap their arguments for the same reason.
ke::GameObject* ObjectOf(ke::Component* component)
{
    return Ref<ke::Component>(component)->GetGameObject();
}

// The component overload switches the whole game object that carries the component, not the
// component alone, so anything else on that object goes with it.
void SetObjectActive(ke::Component* component, bool active)
{
    Ref<ke::GameObject>(ObjectOf(component))->SetActive(active);
}

void SetObjectActive(ke::GameObject* object, bool active)
{
    Ref<ke::GameObject>(object)->SetActive(active);
}

// The position is local to the parent, and z is always reset to 0.
void PlaceAt(ke::Component* component, float x, float y)
{
    Ref<ke::Transform>(Ref<ke::Component>(component)->GetTransform())->set_localPosition(ke::Vector3{x, y, 0.0f});
}

// The click callback of a HUD touch button or a click relay: a missing button raises null reference,
// another behaviour invalid cast.
Ref<vantor::Action>& ClickOf(ke::ScriptBehaviour* button)
{
    // The pointer is taken through operator->, which raises on a missing button before the type
    // test runs. The result is a reference to the button's own field, so AddClick can write the
    // combined delegate back.
    Ref<ke::ScriptBehaviour> held(button);
    if (HudTouchButton* touch = vantor::As<HudTouchButton>(held.operator->()))
        return touch->onClick;
    return vantor::Cast<NguiClickRelay>(held.Get())->onClick;
}

// Adds to the button's callback rather than replacing it: handlers already there stay and run
// first. Combining yields a delegate that has to be stored again, hence the assignment through the
// reference. Calling this twice with the same handler makes it run twice per click.
void AddClick(ke::ScriptBehaviour* button, vantor::Action* handler)
{
    Ref<vantor::Action> added(handler);
    Ref<vantor::Action>& click = ClickOf(button);
    click = static_cast<vantor::Action*>(vantor::DelegateCombine(click.Get(), added.Get()));
}

// Reads a layout vector as x, y, width and height. Width and height are cut to whole units, so a
// layout of (100, 50, 180.7, 90) places the control at (100, 50) with size 180 by 90.
template <class Control> void Place(Control* control, ke::Vector4 layout)
{
    Ref<Control> held(control);
    PlaceAt(held.Get(), layout.x, layout.y);
    held->SetWidth(static_cast<int32_t>(layout.z));
    held->SetHeight(static_cast<int32_t>(layout.w));
}

// The managed entries of the HUD's parameterless operations (the button handlers and the popup actions).
template <void (RaceHud::*Fn)()> void HudEntry(RaceHud* self, const Method*)
{
    // A null self raises at operator->, before the member function is entered. Fn is a template
    // argument, so each operation gets an entry function of its own with the plain signature the
    // runtime calls; the trailing Method argument is not used.
    Ref<RaceHud> held(self);
    (held.operator->()->*Fn)();
}
// The first parameter stands where an instance entry has its self. It is ignored, which lets
// StaticAction bind the delegate to a null target.
template <void (*Fn)()> void StaticEntry(void*, const Method*)
{
    Fn();
}
// Makes a delegate with this HUD as its target. It calls HudEntry, so a click takes the same path
// as a call through the registered method.
template <void (RaceHud::*Fn)()> vantor::Action* HudAction(RaceHud* self)
{
    return vantor::DelegateNew<vantor::Action>(self, vantor::MethodOf<&HudEntry<Fn>>());
}
template <void (*Fn)()> vantor::Action* StaticAction()
{
    return vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&StaticEntry<Fn>>());
}

// The HudPopupActions counterpart of HudEntry, used for the button delegates and for the method
// table.
template <void (HudPopupActions::*Fn)()> void PopupEntry(HudPopupActions* self, const Method*)
{
    Ref<HudPopupActions> held(self);
    (held.operator->()->*Fn)();
}

// Finds the action slots on the popup's root object. The callers dereference the result at once,
// so a popup prefab needs the component there.
HudPopupActions* ActionsOf(ke::GameObject* popup)
{
    return Ref<ke::GameObject>(popup)->GetComponent<HudPopupActions>();
}

void SetEffectsVolume(float volume)
{
    Ref<SoundManager>(SoundManager::GetInstance())->SetEffectsVolume(volume);
}

void DestroyPopup(Ref<ke::GameObject>& popup)
{
    ke::Object::Destroy(popup.Get());
}

// Creates a new managed string on each call. The speed and gear tables exist so that the
// tachometer does not do this at every update.
ManagedString* DecimalText(int32_t value)
{
    const std::string digits = std::to_string(value);
    return vantor::StringNew(digits.c_str());
}
} // namespace

// The popups' actions

void HudPopupActions::Start()
{
    // The buttons are bound to RunFirst and RunSecond, not to the actions themselves. The actions
    // are read at the click, so the HUD may set or replace them before or after Start has run.
    // Either button may be absent, in which case its action has no trigger here.
    if (firstButton)
        AddClick(firstButton.Get(), vantor::DelegateNew<vantor::Action>(
                                        this, vantor::MethodOf<&PopupEntry<&HudPopupActions::RunFirst>>()));
    if (secondButton)
        AddClick(secondButton.Get(), vantor::DelegateNew<vantor::Action>(
                                         this, vantor::MethodOf<&PopupEntry<&HudPopupActions::RunSecond>>()));
}

void HudPopupActions::RunFirst()
{
    // An empty slot makes the click do nothing; OpenOptions, for one, fills only the first slot.
    // The delegate is held in a Ref of its own during the call, since an action such as
    // CloseOptions destroys the popup that owns the slot.
    if (firstAction)
        vantor::DelegateInvoke<void>(Ref<vantor::Action>(firstAction).Get());
}

void HudPopupActions::RunSecond()
{
    if (secondAction)
        vantor::DelegateInvoke<void>(Ref<vantor::Action>(secondAction).Get());
}

// The HUD

void RaceHud::Awake()
{
    // Set in Awake, ahead of the Start of this behaviour, so the static is in place before the
    // buttons are bound.
    instance = this;
}

void RaceHud::Start()
{
    // The bindings are made in order, and a missing button raises null reference: the buttons
    // after it then stay unbound and the pause menu is not hidden. All of these button fields must
    // therefore be set on the HUD object.
    AddClick(pauseButton.Get(), HudAction<&RaceHud::TogglePause>(this));
    AddClick(cameraButton.Get(), StaticAction<&RaceHud::ChangeCamera>());
    // Pause and resume share one toggle, which decides by PlayerProfile::paused. The menu's resume
    // button thus does the same as a second press of the pause button.
    AddClick(resumeButton.Get(), HudAction<&RaceHud::TogglePause>(this));
    AddClick(restartButton.Get(), StaticAction<&RaceHud::RestartFromMenu>());
    // The finish menu has its own restart button but shares quitButton with the pause menu, so
    // quit is bound once. finishLeftButton gets no handler here.
    AddClick(finishRestartButton.Get(), StaticAction<&RaceHud::RestartFromMenu>());
    AddClick(quitButton.Get(), StaticAction<&RaceHud::QuitRace>());
    AddClick(slowMotionButton.Get(), HudAction<&RaceHud::ToggleSlowMotion>(this));
    AddClick(helpButton.Get(), HudAction<&RaceHud::OpenHelpFromMenu>(this));
    AddClick(optionsButton.Get(), HudAction<&RaceHud::OpenOptions>(this));
    // The race starts with the five menu buttons inactive and the dimmer at alpha 0.
    HidePauseMenu();
}

void RaceHud::ShowCameraButton()
{
    SetObjectActive(cameraButton.Get(), true);
}
void RaceHud::HideCameraButton()
{
    SetObjectActive(cameraButton.Get(), false);
}
void RaceHud::ShowPauseButton()
{
    SetObjectActive(pauseButton.Get(), true);
}
void RaceHud::HidePauseButton()
{
    SetObjectActive(pauseButton.Get(), false);
}

void RaceHud::ShowReplayHud()
{
    SetObjectActive(slowMotionButton.Get(), true);
    SetObjectActive(pauseButton.Get(), true);
    SetObjectActive(cameraButton.Get(), true);
    SetObjectActive(replayObjectA.Get(), true);
    SetObjectActive(replayObjectB.Get(), true);
}

// Not the full reverse of ShowReplayHud: the pause and camera buttons stay active and have to be
// hidden separately if they are not wanted.
void RaceHud::HideReplayHud()
{
    SetObjectActive(slowMotionButton.Get(), false);
    SetObjectActive(replayObjectA.Get(), false);
    SetObjectActive(replayObjectB.Get(), false);
}

void RaceHud::ShowPauseMenu()
{
    GameGlobals::EnsureInitialized();
    // Phase 1 offers all five buttons in two rows: options and help at y 100, then resume, restart
    // and quit at y -100. Phase 2 offers only resume and quit, side by side at y 0. In any other
    // phase no button appears, but the dimmer still comes on.
    if (GameGlobals::RacePhase == 1)
    {
        SetObjectActive(resumeButton.Get(), true);
        SetObjectActive(quitButton.Get(), true);
        SetObjectActive(restartButton.Get(), true);
        SetObjectActive(optionsButton.Get(), true);
        SetObjectActive(helpButton.Get(), true);
        PlaceAt(optionsButton.Get(), -130.0f, 100.0f);
        PlaceAt(helpButton.Get(), 130.0f, 100.0f);
        PlaceAt(resumeButton.Get(), -260.0f, -100.0f);
        PlaceAt(restartButton.Get(), 0.0f, -100.0f);
        // The position is set at each opening because quitButton is also used in the phase 2
        // layout and in the finish menu, each with another place for it.
        PlaceAt(quitButton.Get(), 260.0f, -100.0f);
    }
    else if (GameGlobals::RacePhase == 2)
    {
        SetObjectActive(resumeButton.Get(), true);
        SetObjectActive(quitButton.Get(), true);
        PlaceAt(resumeButton.Get(), -150.0f, 0.0f);
        PlaceAt(quitButton.Get(), 150.0f, 0.0f);
    }
    Ref<UiFader>(menuDimmer)->SetAlpha(kDimmerAlpha);
}

// Hides all five buttons whatever the phase, so it also suits a menu that showed only two. It
// clears the dimmer too, which is why code that opens a popup after it sets the dimmer again.
void RaceHud::HidePauseMenu()
{
    SetObjectActive(resumeButton.Get(), false);
    SetObjectActive(restartButton.Get(), false);
    SetObjectActive(quitButton.Get(), false);
    SetObjectActive(optionsButton.Get(), false);
    SetObjectActive(helpButton.Get(), false);
    Ref<UiFader>(menuDimmer)->SetAlpha(0.0f);
}

void RaceHud::ShowFinishMenu()
{
    SetObjectActive(finishLeftButton.Get(), true);
    SetObjectActive(finishRestartButton.Get(), true);
    SetObjectActive(quitButton.Get(), true);
    PlaceAt(finishLeftButton.Get(), -250.0f, 0.0f);
    PlaceAt(finishRestartButton.Get(), 0.0f, 0.0f);
    PlaceAt(quitButton.Get(), 250.0f, 0.0f);
}

void RaceHud::HideFinishMenu()
{
    SetObjectActive(finishLeftButton.Get(), false);
    SetObjectActive(finishRestartButton.Get(), false);
    // quitButton belongs to the pause menu as well, so hiding the finish menu removes it from
    // there too until ShowPauseMenu activates it again.
    SetObjectActive(quitButton.Get(), false);
}

// Activates the game objects a control scheme needs. It turns on the steering of the given scheme
// but does not turn off that of another, so HideDriveControls has to come before a change of
// scheme; TogglePause hides the controls when pausing and calls this on resuming.
void RaceHud::ShowDriveControls(int32_t scheme)
{
    GameGlobals::EnsureInitialized();
    // The two extra controls appear only with drive mode option 1.
    const bool manual = GameGlobals::DriveModeOption == 1;
    SetObjectActive(handbrakeButton.Get(), true);
    SetObjectActive(acceleratorButton.Get(), true);
    SetObjectActive(brakeButton.Get(), true);
    SetObjectActive(extraControlA.Get(), manual);
    SetObjectActive(extraControlB.Get(), manual);
    if (scheme == 1)
    {
        SetObjectActive(steeringPad.Get(), true);
    }
    else if (scheme == 2)
    {
        SetObjectActive(steerLeftButton.Get(), true);
        SetObjectActive(steerRightButton.Get(), true);
    }
    else if (scheme == 3 || scheme == 4)
    {
        // Schemes 3 and 4 use no on-screen pedals or handbrake, so this undoes the activation
        // above, including the extra controls when the drive mode had enabled them.
        SetObjectActive(handbrakeButton.Get(), false);
        SetObjectActive(acceleratorButton.Get(), false);
        SetObjectActive(brakeButton.Get(), false);
        SetObjectActive(extraControlA.Get(), false);
        SetObjectActive(extraControlB.Get(), false);
    }
}

// Covers the controls of every scheme, so the caller need not know which one is active.
void RaceHud::HideDriveControls()
{
    SetObjectActive(acceleratorButton.Get(), false);
    SetObjectActive(brakeButton.Get(), false);
    SetObjectActive(handbrakeButton.Get(), false);
    SetObjectActive(steerLeftButton.Get(), false);
    SetObjectActive(steerRightButton.Get(), false);
    SetObjectActive(steeringPad.Get(), false);
    SetObjectActive(extraControlA.Get(), false);
    SetObjectActive(extraControlB.Get(), false);
}

void RaceHud::HideRaceControls()
{
    SetObjectActive(pauseButton.Get(), false);
    SetObjectActive(cameraButton.Get(), false);
    Ref<TrackMinimap>(trackMarker)->SetVisible(0);
}

void RaceHud::ShowTrackMarker()
{
    Ref<TrackMinimap>(trackMarker)->SetVisible(1);
}
void RaceHud::HideTrackMarker()
{
    Ref<TrackMinimap>(trackMarker)->SetVisible(0);
}

void RaceHud::HideRaceStartObject()
{
    SetObjectActive(raceStartObject.Get(), false);
}

void RaceHud::ShowModePanels(int32_t gameMode)
{
    // The timer is looked up at each use, so a mode outside 1 to 4 returns without touching
    // RaceTimer. The modes set only the parts they name; a panel or label that a case leaves out
    // keeps its earlier state, such as the lap count label in modes 1 and 3.
    auto timer = [] { return Ref<RaceTimer>(RaceTimer::instance); };
    switch (gameMode)
    {
    case 1:
        SetObjectActive(modePanelA.Get(), true);
        timer()->ShowPenaltyLabel(true);
        timer()->ShowBestLabel(false);
        return;
    case 2:
        SetObjectActive(modePanelA.Get(), true);
        SetObjectActive(modePanelB.Get(), false);
        timer()->ShowPenaltyLabel(false);
        timer()->ShowBestLabel(true);
        timer()->ShowLapCountLabel(true);
        return;
    case 3:
        SetObjectActive(modePanelA.Get(), false);
        SetObjectActive(modePanelB.Get(), true);
        // Mode 3 needs both mode objects: an unset one raises null reference here, while
        // HideModePanels skips it. They have to be assigned through their setters before this mode
        // is shown.
        SetObjectActive(modeObjectA.Get(), true);
        SetObjectActive(modeObjectB.Get(), true);
        timer()->ShowPenaltyLabel(false);
        return;
    case 4:
        SetObjectActive(modePanelA.Get(), true);
        SetObjectActive(modePanelB.Get(), false);
        timer()->ShowPenaltyLabel(false);
        timer()->ShowBestLabel(false);
        timer()->ShowLapCountLabel(true);
        return;
    default:
        return;
    }
}

void RaceHud::ApplyModeResult(CareerEvent* careerEvent)
{
    Ref<CareerEvent> event(careerEvent);
    // Without hudFlag the best label is hidden; with it the label is left as it was, not switched
    // on. A null event raises here, before anything has changed.
    if (!event->hudFlag)
        Ref<RaceTimer>(RaceTimer::instance)->ShowBestLabel(false);
    Ref<RaceTimer>(RaceTimer::instance)->ShowPenaltyLabel(false);
    SetObjectActive(modePanelB.Get(), false);
}

void RaceHud::HideModePanels()
{
    SetObjectActive(modePanelA.Get(), false);
    SetObjectActive(modePanelB.Get(), false);
    if (modeObjectA)
        SetObjectActive(modeObjectA.Get(), false);
    if (modeObjectB)
        SetObjectActive(modeObjectB.Get(), false);
}

void RaceHud::ShowNotice(ManagedString* title, ManagedString* text, bool withExtra)
{
    Ref<ManagedString> heldTitle(title);
    Ref<ManagedString> heldText(text);
    Ref<NoticeBanner> banner(noticeBanner);
    // Texts and flag are set before the banner's object is activated, so the banner never appears
    // with the content of the previous notice.
    banner->SetTitle(heldTitle.Get());
    banner->SetSubtitle(heldText.Get());
    banner->SetWithExtra(withExtra);
    SetObjectActive(banner.Get(), true);
}

void RaceHud::ClearScreenFade()
{
    Ref<ScreenFader>(GetScreenFader())->HideNow();
}

ScreenFader* RaceHud::GetScreenFader()
{
    return ScreenFader::GetInstance();
}

// Sets the controls' visibility through their own SetVisible, whereas ShowDriveControls switches
// their game objects. TogglePause runs both on resuming, with the layout in between.
void RaceHud::SetControlsForScheme(int32_t scheme)
{
    GameGlobals::EnsureInitialized();
    const bool manual = GameGlobals::DriveModeOption == 1;
    // The default for every scheme: handbrake visible, extra controls by drive mode. Schemes 3, 4
    // and 5 take this back through others(); a scheme outside 0 to 5 ends with just these three
    // settings applied.
    Ref<HandbrakeButton>(handbrakeButton)->SetVisible(true);
    Ref<HudTouchButton>(extraControlA)->SetVisible(manual);
    Ref<HudTouchButton>(extraControlB)->SetVisible(manual);
    auto pedals = [this](bool shown) {
        Ref<AcceleratorButton>(acceleratorButton)->SetVisible(shown);
        Ref<BrakeButton>(brakeButton)->SetVisible(shown);
    };
    auto steerButtons = [this](bool shown) {
        Ref<SteerLeftButton>(steerLeftButton)->SetVisible(shown);
        Ref<SteerRightButton>(steerRightButton)->SetVisible(shown);
    };
    auto others = [this] {
        Ref<HandbrakeButton>(handbrakeButton)->SetVisible(false);
        Ref<HudTouchButton>(extraControlA)->SetVisible(false);
        Ref<HudTouchButton>(extraControlB)->SetVisible(false);
    };
    switch (scheme)
    {
    case 0:
        pedals(true);
        Ref<SteeringPad>(steeringPad)->SetVisible(false);
        steerButtons(false);
        return;
    case 1:
        pedals(true);
        Ref<SteeringPad>(steeringPad)->SetVisible(true);
        steerButtons(false);
        return;
    case 2:
        pedals(true);
        Ref<SteeringPad>(steeringPad)->SetVisible(false);
        steerButtons(true);
        return;
    case 3:
    case 4:
        pedals(false);
        Ref<SteeringPad>(steeringPad)->SetVisible(false);
        steerButtons(false);
        others();
        return;
    // Scheme 5 shows the steering pad alone: pedals, steering buttons, handbrake and extra
    // controls are all hidden.
    case 5:
        pedals(false);
        Ref<SteeringPad>(steeringPad)->SetVisible(true);
        steerButtons(false);
        others();
        return;
    default:
        return;
    }
}

// Schemes 0, 1 and 2 take their places from layout sets A, B and C. The number in a getter's name
// picks the same control in each set: 0 the pad, 1 accelerator, 2 brake, 3 handbrake, 4 and 5 the
// extra controls, 6 and 7 left and right steering. Any other scheme leaves positions and sizes
// untouched.
void RaceHud::ApplyControlLayout(int32_t scheme)
{
    using L = ControlLayout;
    switch (scheme)
    {
    case 0:
        Place(acceleratorButton.Get(), L::GetSetAControl1());
        Place(brakeButton.Get(), L::GetSetAControl2());
        Place(handbrakeButton.Get(), L::GetSetAControl3());
        Place(extraControlA.Get(), L::GetSetAControl4());
        Place(extraControlB.Get(), L::GetSetAControl5());
        return;
    case 1:
        Place(steeringPad.Get(), L::GetSetBControl0());
        Place(acceleratorButton.Get(), L::GetSetBControl1());
        Place(brakeButton.Get(), L::GetSetBControl2());
        Place(handbrakeButton.Get(), L::GetSetBControl3());
        Place(extraControlA.Get(), L::GetSetBControl4());
        Place(extraControlB.Get(), L::GetSetBControl5());
        return;
    case 2:
        Place(steerLeftButton.Get(), L::GetSetCControl6());
        Place(steerRightButton.Get(), L::GetSetCControl7());
        Place(acceleratorButton.Get(), L::GetSetCControl1());
        Place(brakeButton.Get(), L::GetSetCControl2());
        Place(handbrakeButton.Get(), L::GetSetCControl3());
        Place(extraControlA.Get(), L::GetSetCControl4());
        Place(extraControlB.Get(), L::GetSetCControl5());
        return;
    default:
        return;
    }
}

// The tachometer

void RaceHud::SetupTachometer(Drivetrain* drivetrain)
{
    Ref<Drivetrain> car(drivetrain);
    Ref<RevCounterGauge> gauge(tachometer);
    GameGlobals::EnsureInitialized();
    // Angles, red line and full scale are all assigned before Setup is called. Changing one of
    // them for another car means going through this method again.
    gauge->sweepAngle = 270.0f;
    gauge->startAngle = -90.0f;
    gauge->redLine = car->limiterRpm;
    gauge->maxValue = car->maxRpm;
    gauge->Setup();
    // The auxiliary display is shown only for a car with a backfire, the same condition under
    // which UpdateTachometer feeds it a value.
    gauge->SetAuxVisible(static_cast<bool>(car->backfire));
    gauge->SetUnits(GameGlobals::GaugeStyle);
}

void RaceHud::ShowTachometer(int32_t gaugeKind)
{
    Ref<RevCounterGauge> gauge(tachometer);
    GameGlobals::EnsureInitialized();
    SetObjectActive(gauge.Get(), true);
    // Here the gauge kind decides about the auxiliary display, not the car: kinds 1 and 3 show it.
    // A call after SetupTachometer therefore overrides the choice made there.
    gauge->SetAuxVisible(gaugeKind == 1 || gaugeKind == 3);
    gauge->SetUnits(GameGlobals::GaugeStyle);
}

// Returns a shared string for 0 to 999 and a new one otherwise. The range check comes first, so a
// speed such as -3 or 1000 never indexes the table, nor causes it to be built.
ManagedString* RaceHud::SpeedText(int32_t speed)
{
    if (speed < 0 || speed >= kCachedSpeeds)
        return DecimalText(speed);
    if (!s_SpeedTexts)
    {
        // All 1000 strings are made at once on the first in-range call; later calls only read the
        // array.
        s_SpeedTexts = vantor::ArrayOf<Ref<ManagedString>>::New(kCachedSpeeds);
        for (int32_t i = 0; i < kCachedSpeeds; ++i)
            (*s_SpeedTexts)[i] = DecimalText(i);
    }
    return (*s_SpeedTexts)[speed].Get();
}

// Maps the gearbox's number to its text: 0 is reverse, 1 neutral, 2 shows "1" and 11 shows "10". A
// shift in progress shows the neutral mark whatever the gear.
ManagedString* RaceHud::GearText(int32_t gear, bool shifting)
{
    if (!s_GearTexts)
    {
        s_GearTexts = vantor::ArrayOf<Ref<ManagedString>>::New(kCachedGears);
        (*s_GearTexts)[0] = vantor::StringNew(texts::kGaugeReverseMark);
        (*s_GearTexts)[1] = vantor::StringNew(texts::kGaugeNeutralMark);
        // Starts at 2 because the first two entries are marks, not numbers; i - 1 turns the index
        // into the forward gear's number.
        for (int32_t i = 2; i < kCachedGears; ++i)
            (*s_GearTexts)[i] = DecimalText(i - 1);
    }
    if (shifting)
        return (*s_GearTexts)[1].Get();
    // Outside the table the same offset applies, so gear 12 reads "11".
    if (gear < 0 || gear >= kCachedGears)
        return DecimalText(gear - 1);
    return (*s_GearTexts)[gear].Get();
}

void RaceHud::UpdateTachometer(Drivetrain* drivetrain, Gearbox* gearState)
{
    // Does nothing while the car or the gauge is missing or destroyed. The gearbox is not part of
    // this check: a null one raises null reference when its gear is read.
    if (!ke::Object::Exists(drivetrain) || !ke::Object::Exists(tachometer.Get()))
        return;
    Ref<Drivetrain> car(drivetrain);
    Ref<Gearbox> gearbox(gearState);
    Ref<RevCounterGauge> gauge(tachometer);
    GameGlobals::EnsureInitialized();
    Ref<ManagedString> gear(GearText(gearbox->gear, gearbox->shifting));
    float speed = car->speedKmh;
    // The conversion comes before the fraction is dropped, so the number shown is the whole part
    // in the chosen unit.
    if (GameGlobals::GaugeStyle == 1)
        speed = VehicleMath::KmhToMph(speed);
    // The dial gets the size of the engine speed without its sign: -850 reads as 850.
    gauge->SetValue(std::fabs(car->rpm));
    // The whole speed, the fraction dropped; a speed beyond the integers (or NaN) shows as 0.
    const int32_t whole = speed > -2147483648.0f && speed < 2147483648.0f ? static_cast<int32_t>(speed) : 0;
    // A speed of 87.9 becomes 87, and one between -1 and 0 becomes 0, because the cast cuts
    // towards zero. The text then comes from the shared table.
    gauge->SetSpeedText(Ref<ManagedString>(SpeedText(whole)).Get());
    gauge->SetGearText(gear.Get());
    if (car->backfire)
        gauge->SetAuxValue(Ref<Backfire>(car->backfire)->GetSmoothed());
}

// Pause and slow motion

void RaceHud::TogglePause()
{
    GameGlobals::EnsureInitialized();
    // The static flag, not the time scale, says whether the game is paused, since slow motion also
    // changes the scale.
    if (!PlayerProfile::paused)
    {
        SetEffectsVolume(0.0f);
        // A time scale of 0 halts scaled game time. The fixed step and slowMotionActive are left
        // alone, so the resume branch can tell that slow motion was running.
        ke::Time::set_timeScale(0.0f);
        PlayerProfile::paused = true;
        ShowPauseMenu();
        HideDriveControls();
        return;
    }
    SetEffectsVolume(1.0f);
    // Back to exactly 1 first, even if slow motion was on before the pause. SetSlowMotion below is
    // a toggle that tests for 1, and with any other scale it would switch slow motion off instead
    // of restoring it.
    ke::Time::set_timeScale(1.0f);
    PlayerProfile::paused = false;
    HidePauseMenu();
    // In phase 2 the driving controls stay hidden after a resume. Otherwise the three calls set
    // visibility, place the controls and activate their objects again, as HideDriveControls had
    // switched them all off.
    if (GameGlobals::RacePhase != 2)
    {
        SetControlsForScheme(GameGlobals::ControlScheme);
        ApplyControlLayout(GameGlobals::ControlScheme);
        ShowDriveControls(GameGlobals::ControlScheme);
    }
    // Resuming from slow motion runs through scale 0, then 1, then 0.3, and mutes the effects
    // again after the volume was set to 1 above.
    if (slowMotionActive)
        SetSlowMotion(kSlowMotionScale);
}

void RaceHud::ToggleSlowMotion()
{
    SetSlowMotion(kSlowMotionScale);
}

// Toggles by the current scale: only at exactly 1 does it apply timeScale. At any other scale it
// goes back to normal speed and ignores the argument. Effects are silent during slow motion, and
// slowMotionActive records the state for TogglePause.
void RaceHud::SetSlowMotion(float timeScale)
{
    if (ke::Time::get_timeScale() != 1.0f)
    {
        ke::Time::set_timeScale(1.0f);
        SetEffectsVolume(1.0f);
        slowMotionActive = false;
    }
    else
    {
        ke::Time::set_timeScale(timeScale);
        SetEffectsVolume(0.0f);
        slowMotionActive = true;
    }
    // The scale the time manager kept (it refuses a scale outside its range); a step from a scale of 0 or
    // below would stop or reverse physics, so the fixed step stays then.
    const float applied = ke::Time::get_timeScale();
    // The step shrinks with the scale: at 0.3 it is 0.3 times the base step, so physics advances
    // in finer steps and keeps the same number of them per real second. Back at scale 1 it is the
    // base step again.
    if (applied > 0.0f)
        ke::Time::set_fixedDeltaTime(FixedStepConstants::GetPauseBaseStep() * applied);
}

// Popups

ke::GameObject* RaceHud::OpenPopup(Ref<ke::GameObject>& popup, const char* prefabPath, float y)
{
    if (!popup)
    {
        Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(prefabPath)));
        popup = vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get()));
        Ref<ke::Transform> transform(popup->get_transform());
        // Position and scale are relative to the parent, so they are set after the popup has been
        // attached to the anchor.
        transform->set_parent(Ref<UiAnchorSet>(UiAnchorSet::instance)->GetAnchor2());
        transform->set_localPosition(ke::Vector3{0.0f, y, 0.0f});
        transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    }
    return popup.Get();
}

void RaceHud::OpenOptions()
{
    // The menu buttons must go before the popup opens. HidePauseMenu also clears the dimmer, so it
    // is set again at the end to keep the scene darkened behind the popup.
    HidePauseMenu();
    Ref<ke::GameObject> popup(OpenPopup(optionsPopup, texts::kHudOptionsPopupPrefab, 162.0f));
    Ref<HudPopupActions>(ActionsOf(popup.Get()))->firstAction = HudAction<&RaceHud::CloseOptions>(this);
    Ref<UiFader>(menuDimmer)->SetAlpha(kDimmerAlpha);
}

void RaceHud::CloseOptions()
{
    DestroyPopup(optionsPopup);
    Ref<UiFader>(menuDimmer)->SetAlpha(kDimmerAlpha);
    // The popup was opened from the pause menu, so closing it leads back there; the game stays
    // paused throughout.
    ShowPauseMenu();
    // Brings the camera and quality options into effect at once, but only while a race controller
    // exists.
    if (RaceController::instance)
    {
        RaceController::ApplyCameraOption();
        RaceController::ApplyQualityLevel();
    }
    GameGlobals::EnsureInitialized();
    // Passes the gauge style on to the gauge straight away; UpdateTachometer reads the style
    // itself for the speed but does not set the units.
    Ref<RevCounterGauge>(RevCounterGauge::instance)->SetUnits(GameGlobals::GaugeStyle);
}

void RaceHud::OpenHelp(vantor::Action* closeAction)
{
    // Held for the whole method because it is used only after the popup has been created.
    Ref<vantor::Action> close(closeAction);
    HidePauseMenu();
    Ref<ke::GameObject> popup(OpenPopup(helpPopup, texts::kHudHelpPopupPrefab, 0.0f));
    Ref<HudPopupActions> actions(ActionsOf(popup.Get()));
    // A caller can supply its own way out of the help; with null the popup closes through
    // CloseHelp, back to the pause menu. Both slots are assigned on each opening, so a popup that
    // was still held does not keep an old action.
    actions->firstAction = close ? close.Get() : HudAction<&RaceHud::CloseHelp>(this);
    actions->secondAction = HudAction<&RaceHud::OpenHelpPage2>(this);
    Ref<UiFader>(menuDimmer)->SetAlpha(kDimmerAlpha);
}

void RaceHud::CloseHelp()
{
    DestroyPopup(helpPopup);
    // No separate dimmer call is needed, as ShowPauseMenu sets it in every phase.
    ShowPauseMenu();
}

void RaceHud::OpenHelpPage2()
{
    // While firstRaceHelp is set the second button has no effect and page one stays open with the
    // close action it was given.
    if (RaceController::firstRaceHelp)
        return;
    DestroyPopup(helpPopup);
    Ref<ke::GameObject> popup(OpenPopup(helpPopupPage2, texts::kHudHelpPage2PopupPrefab, 0.0f));
    Ref<HudPopupActions>(ActionsOf(popup.Get()))->firstAction = HudAction<&RaceHud::CloseHelpPage2>(this);
}

void RaceHud::CloseHelpPage2()
{
    DestroyPopup(helpPopupPage2);
    // Page two returns to page one, not to the pause menu. Null gives that page CloseHelp as its
    // close action, so leaving the help from page two takes two closes.
    OpenHelp(nullptr);
}

// The static button actions

void RaceHud::ChangeCamera()
{
    // The three static actions do nothing when there is no race controller, so their buttons can
    // be pressed without a running race.
    if (RaceController::instance)
        Ref<RaceController>(RaceController::instance)->CycleCameraView();
}

void RaceHud::RestartFromMenu()
{
    if (RaceController::instance)
        Ref<RaceController>(RaceController::instance)->RestartRace();
}

void RaceHud::QuitRace()
{
    if (RaceController::instance)
        Ref<RaceController>(RaceController::instance)->SaveAndLeave();
}

namespace
{
// Runs only the base class's constructor; the HUD's own set-up waits for Awake and Start.
void RaceHud_ctor(RaceHud* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void HudPopupActions_ctor(HudPopupActions* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
// The managed entry of an operation with arguments.
template <auto Fn, class... A> void HudCall(RaceHud* self, A... args, const Method*)
{
    // The argument types cannot be deduced, because the pack is followed by another parameter. The
    // method table therefore spells them out, and they must match the member's signature in number
    // and order.
    Ref<RaceHud> held(self);
    (held.operator->()->*Fn)(args...);
}
// The getters have wrappers of their own because HudEntry and HudCall return nothing.
ke::GameObject* RaceHud_GetModeObjectA(RaceHud* self, const Method*)
{
    return Ref<RaceHud>(self)->GetModeObjectA();
}
ke::GameObject* RaceHud_GetModeObjectB(RaceHud* self, const Method*)
{
    return Ref<RaceHud>(self)->GetModeObjectB();
}
// Takes an unused first pointer like StaticEntry, since the method is static, but has to return
// the fader.
ScreenFader* RaceHud_GetScreenFader(void*, const Method*)
{
    return RaceHud::GetScreenFader();
}
} // namespace

// Registers fields and methods under the names the managed side uses. Methods go in through their
// entry wrappers, whose signature ends in the Method argument, and static ones through the static
// macro. The HudCall entries stand in extra parentheses because the preprocessor would otherwise
// split them at the comma between the template arguments. An operation whose signature changes
// needs its HudCall types changed here as well.
VANTOR_CLASS_BEGIN(HudPopupActions, "", "HudPopupActions", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(firstButton, vantor::kFieldPublic)
VANTOR_FIELD(secondButton, vantor::kFieldPublic)
VANTOR_FIELD(firstAction, vantor::kFieldPublic)
VANTOR_FIELD(secondAction, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &HudPopupActions_ctor)
VANTOR_METHOD("Start", &PopupEntry<&HudPopupActions::Start>)
VANTOR_METHOD("RunFirst", &PopupEntry<&HudPopupActions::RunFirst>)
VANTOR_METHOD("RunSecond", &PopupEntry<&HudPopupActions::RunSecond>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceHud, "", "RaceHud", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(s_SpeedTexts, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_GearTexts, vantor::kFieldPrivate)
VANTOR_FIELD(cameraButton, vantor::kFieldPublic)
VANTOR_FIELD(slowMotionButton, vantor::kFieldPublic)
VANTOR_FIELD(pauseButton, vantor::kFieldPublic)
VANTOR_FIELD(resumeButton, vantor::kFieldPublic)
VANTOR_FIELD(restartButton, vantor::kFieldPublic)
VANTOR_FIELD(finishRestartButton, vantor::kFieldPublic)
VANTOR_FIELD(finishLeftButton, vantor::kFieldPublic)
VANTOR_FIELD(quitButton, vantor::kFieldPublic)
VANTOR_FIELD(helpButton, vantor::kFieldPublic)
VANTOR_FIELD(optionsButton, vantor::kFieldPublic)
VANTOR_FIELD(acceleratorButton, vantor::kFieldPublic)
VANTOR_FIELD(brakeButton, vantor::kFieldPublic)
VANTOR_FIELD(handbrakeButton, vantor::kFieldPublic)
VANTOR_FIELD(steerLeftButton, vantor::kFieldPublic)
VANTOR_FIELD(steerRightButton, vantor::kFieldPublic)
VANTOR_FIELD(steeringPad, vantor::kFieldPublic)
VANTOR_FIELD(extraControlA, vantor::kFieldPublic)
VANTOR_FIELD(extraControlB, vantor::kFieldPublic)
VANTOR_FIELD(menuDimmer, vantor::kFieldPublic)
VANTOR_FIELD(tachometer, vantor::kFieldPublic)
VANTOR_FIELD(noticeBanner, vantor::kFieldPublic)
VANTOR_FIELD(trackMarker, vantor::kFieldPublic)
VANTOR_FIELD(raceStartObject, vantor::kFieldPublic)
VANTOR_FIELD(modePanelA, vantor::kFieldPublic)
VANTOR_FIELD(modePanelB, vantor::kFieldPublic)
VANTOR_FIELD(replayObjectA, vantor::kFieldPublic)
VANTOR_FIELD(replayObjectB, vantor::kFieldPublic)
VANTOR_FIELD(modeObjectA, vantor::kFieldPrivate)
VANTOR_FIELD(modeObjectB, vantor::kFieldPrivate)
VANTOR_FIELD(optionsPopup, vantor::kFieldPrivate)
VANTOR_FIELD(helpPopup, vantor::kFieldPrivate)
VANTOR_FIELD(helpPopupPage2, vantor::kFieldPrivate)
VANTOR_FIELD(slowMotionActive, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceHud_ctor)
VANTOR_METHOD("Awake", &HudEntry<&RaceHud::Awake>)
VANTOR_METHOD("Start", &HudEntry<&RaceHud::Start>)
VANTOR_METHOD("GetModeObjectA", &RaceHud_GetModeObjectA)
VANTOR_METHOD("SetModeObjectA", (&HudCall<&RaceHud::SetModeObjectA, ke::GameObject*>))
VANTOR_METHOD("GetModeObjectB", &RaceHud_GetModeObjectB)
VANTOR_METHOD("SetModeObjectB", (&HudCall<&RaceHud::SetModeObjectB, ke::GameObject*>))
VANTOR_METHOD("ShowCameraButton", &HudEntry<&RaceHud::ShowCameraButton>)
VANTOR_METHOD("HideCameraButton", &HudEntry<&RaceHud::HideCameraButton>)
VANTOR_METHOD("ShowPauseButton", &HudEntry<&RaceHud::ShowPauseButton>)
VANTOR_METHOD("HidePauseButton", &HudEntry<&RaceHud::HidePauseButton>)
VANTOR_METHOD("ShowReplayHud", &HudEntry<&RaceHud::ShowReplayHud>)
VANTOR_METHOD("HideReplayHud", &HudEntry<&RaceHud::HideReplayHud>)
VANTOR_METHOD("ShowPauseMenu", &HudEntry<&RaceHud::ShowPauseMenu>)
VANTOR_METHOD("HidePauseMenu", &HudEntry<&RaceHud::HidePauseMenu>)
VANTOR_METHOD("ShowFinishMenu", &HudEntry<&RaceHud::ShowFinishMenu>)
VANTOR_METHOD("HideFinishMenu", &HudEntry<&RaceHud::HideFinishMenu>)
VANTOR_METHOD("ShowDriveControls", (&HudCall<&RaceHud::ShowDriveControls, int32_t>))
VANTOR_METHOD("HideDriveControls", &HudEntry<&RaceHud::HideDriveControls>)
VANTOR_METHOD("HideRaceControls", &HudEntry<&RaceHud::HideRaceControls>)
VANTOR_METHOD("ShowTrackMarker", &HudEntry<&RaceHud::ShowTrackMarker>)
VANTOR_METHOD("HideTrackMarker", &HudEntry<&RaceHud::HideTrackMarker>)
VANTOR_METHOD("HideRaceStartObject", &HudEntry<&RaceHud::HideRaceStartObject>)
VANTOR_METHOD("ShowModePanels", (&HudCall<&RaceHud::ShowModePanels, int32_t>))
VANTOR_METHOD("ApplyModeResult", (&HudCall<&RaceHud::ApplyModeResult, CareerEvent*>))
VANTOR_METHOD("HideModePanels", &HudEntry<&RaceHud::HideModePanels>)
VANTOR_METHOD("ShowNotice", (&HudCall<&RaceHud::ShowNotice, ManagedString*, ManagedString*, bool>))
VANTOR_STATIC_METHOD("ClearScreenFade", &StaticEntry<&RaceHud::ClearScreenFade>)
VANTOR_STATIC_METHOD("GetScreenFader", &RaceHud_GetScreenFader)
VANTOR_METHOD("SetControlsForScheme", (&HudCall<&RaceHud::SetControlsForScheme, int32_t>))
VANTOR_METHOD("ApplyControlLayout", (&HudCall<&RaceHud::ApplyControlLayout, int32_t>))
VANTOR_METHOD("SetupTachometer", (&HudCall<&RaceHud::SetupTachometer, Drivetrain*>))
VANTOR_METHOD("ShowTachometer", (&HudCall<&RaceHud::ShowTachometer, int32_t>))
VANTOR_METHOD("UpdateTachometer", (&HudCall<&RaceHud::UpdateTachometer, Drivetrain*, Gearbox*>))
VANTOR_METHOD("TogglePause", &HudEntry<&RaceHud::TogglePause>)
VANTOR_METHOD("ToggleSlowMotion", &HudEntry<&RaceHud::ToggleSlowMotion>)
VANTOR_METHOD("SetSlowMotion", (&HudCall<&RaceHud::SetSlowMotion, float>))
VANTOR_METHOD("OpenOptions", &HudEntry<&RaceHud::OpenOptions>)
VANTOR_METHOD("CloseOptions", &HudEntry<&RaceHud::CloseOptions>)
VANTOR_METHOD("OpenHelp", (&HudCall<&RaceHud::OpenHelp, vantor::Action*>))
VANTOR_METHOD("OpenHelpFromMenu", &HudEntry<&RaceHud::OpenHelpFromMenu>)
VANTOR_METHOD("CloseHelp", &HudEntry<&RaceHud::CloseHelp>)
VANTOR_METHOD("OpenHelpPage2", &HudEntry<&RaceHud::OpenHelpPage2>)
VANTOR_METHOD("CloseHelpPage2", &HudEntry<&RaceHud::CloseHelpPage2>)
VANTOR_STATIC_METHOD("ChangeCamera", &StaticEntry<&RaceHud::ChangeCamera>)
VANTOR_STATIC_METHOD("RestartFromMenu", &StaticEntry<&RaceHud::RestartFromMenu>)
VANTOR_STATIC_METHOD("QuitRace", &StaticEntry<&RaceHud::QuitRace>)
VANTOR_CLASS_END()
} // namespace game
