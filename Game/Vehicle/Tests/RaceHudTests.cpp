// The race HUD on the rig's frames of 1/60 s, every control a real behaviour on an object built in code:
// the buttons' handlers, pause and resume (the exact earlier state, the replay's short menu), slow motion
// and the fixed step, the controls of every scheme and their places from the saved layout, the game-mode
// panels, the options and help popups from their prefabs, the first race's help hint, and the tachometer
// fed from a drivetrain and gearbox.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Game/App/Globals/FixedStepConstants.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Data/Career.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/Input/HudButtons.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace racehudtest
{
namespace
{
namespace ke = kavraengine;
namespace texts = game::texts;
using game::GameGlobals;
using game::RaceHud;

// The cast is unchecked: T has to match the class of the wrapper that the native object carries,
// or the pointer is used as the wrong type.
template <class T> T* Managed(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

// Builds a HUD in code, with the statics it reads set to known values before its first frame and
// reset after each test. Tests drive it through its methods or through Click and read the outcome
// from the controls, the native time manager, the sound volume and the dimmer. The tachometer and
// the popup prefabs are not part of the common set-up; tests that need them make them.
class RaceHudTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Log output is captured from here until TearDown resets it; the optional lets the capture
        // start after the base set-up and end before the base tear-down.
        quiet.emplace();
        // Brings the statics of both classes back to their initial values. It has to come before
        // the assignments below, which it could otherwise overwrite.
        for (vantor::Class* klass : {vantor::ClassOf<GameGlobals>(), vantor::ClassOf<game::RaceController>()})
            servicestest::RunClassInitializerAgain(klass);
        game::SoundManager::Instance = nullptr;
        game::PlayerProfile::paused = false;
        GameGlobals::RacePhase = 1;
        GameGlobals::ControlScheme = 0;
        GameGlobals::DriveModeOption = 0;
        GameGlobals::GaugeStyle = 0;
        game::ControlLayoutDefaults::Measure(1024, 768);
        ke::Time::set_fixedDeltaTime(game::FixedStepConstants::GetRaceStep()); // as the race's set-up
        sound = AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        // Full volume gives the mute something to change: pause and slow motion are later seen to
        // take it to 0 and back to 1.
        sound->SetEffectsVolume(1.0f);

        ::GameObject& anchors = MakeObject("Anchors");
        anchorSet = AddBehaviour<game::UiAnchorSet>(anchors);
        anchorSet->anchor2 = Managed<ke::Transform>(Child(anchors, "Anchor2").GetTransform());

        ::GameObject& root = MakeObject("Race");
        // The fields are filled after the behaviour is added, which works because Start waits for
        // the RunFrame at the end; a button still unset by then could not be wired.
        hud = AddBehaviour<RaceHud>(root);
        hud->cameraButton = Button("Camera");
        hud->slowMotionButton = Button("SlowMotion");
        hud->pauseButton = Button("Pause");
        hud->resumeButton = Button("Resume");
        hud->restartButton = Button("Restart");
        hud->finishRestartButton = Button("FinishRestart");
        hud->finishLeftButton = Button("FinishLeft");
        hud->quitButton = Button("Quit");
        hud->helpButton = Button("Help");
        hud->optionsButton = Button("Options");
        hud->acceleratorButton = Control<game::AcceleratorButton>("Accelerator");
        hud->brakeButton = Control<game::BrakeButton>("Brake");
        hud->handbrakeButton = Control<game::HandbrakeButton>("Handbrake");
        hud->steerLeftButton = Control<game::SteerLeftButton>("SteerLeft");
        hud->steerRightButton = Control<game::SteerRightButton>("SteerRight");
        hud->steeringPad = Control<game::SteeringPad>("Pad");
        hud->extraControlA = Control<game::HudTouchButton>("ShiftUp");
        hud->extraControlB = Control<game::HudTouchButton>("ShiftDown");
        ::GameObject& dimmer = MakeObject("Dimmer");
        AddBehaviour<uikit::UISprite>(dimmer);
        // The sprite is added first, and the fader's own sprite field, which DimmerAlpha reads, is
        // not assigned here: the fader picks it up from its object.
        hud->menuDimmer = AddBehaviour<game::UiFader>(dimmer);
        hud->raceStartObject = Managed<ke::GameObject>(MakeObject("RaceStart"));
        // Only the first entry names its type; the others are converted to the same pair of field
        // address and object name, so all four fields must have one type.
        for (auto [field, name] : {std::pair{&hud->modePanelA, "PanelA"}, {&hud->modePanelB, "PanelB"},
                                   {&hud->replayObjectA, "ReplayA"}, {&hud->replayObjectB, "ReplayB"}})
            *field = Managed<ke::GameObject>(MakeObject(name));
        hud->SetModeObjectA(Managed<ke::GameObject>(MakeObject("ModeA")));
        hud->SetModeObjectB(Managed<ke::GameObject>(MakeObject("ModeB")));
        RunFrame(); // Start
    }
    void TearDown() override
    {
        // Static references would carry this test's objects into the next one, so they are cleared
        // before the base tear-down.
        RaceHud::instance = nullptr;
        game::RaceController::instance = nullptr;
        game::RaceController::firstRaceHelp = false;
        game::RaceController::cachedHintClosedAction = nullptr;
        game::RevCounterGauge::instance = nullptr;
        game::UiAnchorSet::instance = nullptr;
        game::SoundManager::Instance = nullptr;
        game::PlayerProfile::paused = false;
        GameGlobals::RacePhase = 0;
        GameGlobals::ControlScheme = 0;
        GameGlobals::DriveModeOption = 0;
        GameGlobals::GaugeStyle = 0;
        game::ControlLayoutDefaults::Clear();
        // A test can end paused, as the one for the options popup does, and would leave time at
        // scale 0 for whatever runs next.
        ke::Time::set_timeScale(1.0f);
        ke::Time::set_fixedDeltaTime(game::FixedStepConstants::kStep);
        quiet.reset();
        ServicesTest::TearDown();
    }

    static ::GameObject& Child(::GameObject& parent, const char* name)
    {
        ::GameObject& child = MakeObject(name);
        child.GetTransform().SetParent(&parent.GetTransform());
        return child;
    }
    // The collider is made with the object because Control looks it up right after; the sprite is
    // in place before the control behaviour is added.
    static ::GameObject& WithBox(const char* name)
    {
        ::GameObject& object = *CreateGameObjectWithComponents(name, "Transform", "BoxCollider", nullptr);
        AddBehaviour<uikit::UISprite>(object);
        return object;
    }
    game::HudTouchButton* Button(const char* name)
    {
        return Control<game::HudTouchButton>(name);
    }
    template <class T> T* Control(const char* name)
    {
        ::GameObject& object = WithBox(name);
        T* control = AddBehaviour<T>(object);
        // Links the control to the collider on its own object, the same one the layout test finds
        // through GetComponent when it checks the size.
        control->boxCollider = Managed<ke::BoxCollider>(*object.QueryComponent<::BoxCollider>());
        return control;
    }

    static bool Active(ke::Component* component)
    {
        // Reads the object's own flag and not the state that depends on its parents, so a hidden
        // parent does not make a shown object count as hidden.
        return vantor::Ref<ke::GameObject>(component->GetGameObject())->get_activeSelf();
    }
    static bool Active(ke::GameObject* object) { return object->get_activeSelf(); }
    static ke::Vector3 Position(ke::Component* component)
    {
        return vantor::Ref<ke::Transform>(component->GetTransform())->get_localPosition();
    }
    static std::vector<float> Xyz(ke::Vector3 v) { return {v.x, v.y, v.z}; }
    // Asks the native time manager, so a test sees the value that took effect, for example after a
    // negative scale was refused.
    static float TimeScale() { return GetTimeManager().GetTimeScale(); }
    static float FixedStep() { return GetTimeManager().GetFixedDeltaTime(); }
    float DimmerAlpha() { return hud->menuDimmer->sprite->GetAlpha(); }

    // Calls the handler directly: no touch is simulated and no collider is hit, so this checks
    // what a button does, not whether a finger can reach it.
    static void Click(ke::ScriptBehaviour* button) { vantor::Cast<game::HudTouchButton>(button)->HandleClick(); }

    // The shown flags of the eight drive controls, in the HUD's field order.
    std::vector<bool> Shown()
    {
        return {hud->acceleratorButton->IsVisible(), hud->brakeButton->IsVisible(),
                hud->handbrakeButton->IsVisible(),   hud->steerLeftButton->IsVisible(),
                hud->steerRightButton->IsVisible(),  hud->steeringPad->IsVisible(),
                hud->extraControlA->IsVisible(),     hud->extraControlB->IsVisible()};
    }
    // Their objects' active flags, in the same order.
    std::vector<bool> ActiveControls()
    {
        return {Active(hud->acceleratorButton.Get()), Active(hud->brakeButton.Get()),
                Active(hud->handbrakeButton.Get()),   Active(hud->steerLeftButton.Get()),
                Active(hud->steerRightButton.Get()),  Active(hud->steeringPad.Get()),
                Active(hud->extraControlA.Get()),     Active(hud->extraControlB.Get())};
    }
    // The order of the flags is resume, restart, quit, options, help. The replay's short menu is
    // therefore {true, false, true, false, false}.
    std::vector<bool> PauseMenu()
    {
        return {Active(hud->resumeButton.Get()), Active(hud->restartButton.Get()), Active(hud->quitButton.Get()),
                Active(hud->optionsButton.Get()), Active(hud->helpButton.Get())};
    }

    // The tachometer as the scene holds it (its Start runs with the next frame).
    game::RevCounterGauge* MakeTachometer()
    {
        ::GameObject& holder = MakeObject("Tachometer");
        game::RevCounterGauge* gauge = AddBehaviour<game::RevCounterGauge>(holder);
        auto sprite = [&](const char* name) { return AddBehaviour<uikit::UISprite>(Child(holder, name)); };
        gauge->dialArc = sprite("Dial");
        gauge->redZoneArc = sprite("Red zone");
        gauge->gearSprite = sprite("Gear");
        gauge->digit1 = sprite("Digit 1");
        gauge->digit2 = sprite("Digit 2");
        gauge->digit3 = sprite("Digit 3");
        gauge->unitsSprite = sprite("Units");
        ticks = &Child(holder, "Ticks");
        gauge->tickParent = Managed<ke::GameObject>(*ticks);
        gauge->tickAtlas = AddBehaviour<uikit::UIAtlas>(Child(holder, "Atlas"));
        needle = &Child(holder, "Needle");
        gauge->needle = Managed<ke::Transform>(needle->GetTransform());
        ::GameObject& aux = Child(holder, "Aux");
        auxNeedle = &Child(aux, "Aux needle");
        gauge->auxGroup = Managed<ke::GameObject>(aux);
        gauge->auxNeedle = Managed<ke::Transform>(auxNeedle->GetTransform());
        hud->tachometer = gauge;
        return gauge;
    }
    // A popup prefab: its actions and, for the first action, a HUD touch button child.
    game::HudPopupActions* MakePopupPrefab(const char* path)
    {
        ::GameObject& prefab = MakeObject(path);
        game::HudPopupActions* actions = AddBehaviour<game::HudPopupActions>(prefab);
        ::GameObject& close = WithBox("Close");
        // Parenting makes the button part of the prefab, so that a popup made from it comes with
        // its own close button.
        close.GetTransform().SetParent(&prefab.GetTransform());
        actions->firstButton = AddBehaviour<game::HudTouchButton>(close);
        AddResource(path, prefab);
        return actions;
    }
    static game::HudPopupActions* ActionsOf(const vantor::Ref<ke::GameObject>& popup)
    {
        return popup->GetComponent<game::HudPopupActions>();
    }

    std::optional<ScopedLogCapture> quiet;
    ::GameObject* ticks = nullptr;
    ::GameObject* needle = nullptr;
    ::GameObject* auxNeedle = nullptr;
    game::SoundManager* sound = nullptr;
    game::UiAnchorSet* anchorSet = nullptr;
    RaceHud* hud = nullptr;
};

TEST_F(RaceHudTest, StartWiresTheButtonsAndHidesThePauseMenu)
{
    EXPECT_EQ(RaceHud::instance.Get(), hud);
    EXPECT_EQ(PauseMenu(), std::vector<bool>(5, false));
    EXPECT_EQ(DimmerAlpha(), 0.0f);
    // Pause pauses, resume resumes, slow motion slows; the camera, restart and quit buttons do nothing
    // without a race controller.
    Click(hud->pauseButton.Get());
    EXPECT_TRUE(game::PlayerProfile::paused);
    Click(hud->resumeButton.Get());
    EXPECT_FALSE(game::PlayerProfile::paused);
    Click(hud->slowMotionButton.Get());
    EXPECT_EQ(TimeScale(), 0.3f);
    Click(hud->slowMotionButton.Get());
    EXPECT_EQ(TimeScale(), 1.0f);
    // Catch gives the class name of a raised exception or "(nothing raised)". The clicks have to
    // pass silently, because this fixture makes no race controller for the handlers to use.
    for (ke::ScriptBehaviour* button : {hud->cameraButton.Get(), hud->restartButton.Get(),
                                        hud->finishRestartButton.Get(), hud->quitButton.Get()})
        EXPECT_EQ(scriptingtest::Catch([&] { Click(button); }).className, "(nothing raised)")
            << "no race controller: nothing happens";
    EXPECT_EQ(vantor::Cast<game::HudTouchButton>(hud->finishLeftButton.Get())->onClick.Get(), nullptr)
        << "the race controller wires the finish menu's left button";
}

TEST_F(RaceHudTest, PausingTwiceReturnsToTheStateBeforeForEveryScheme)
{
    struct Row
    {
        int scheme;
        int driveMode;
        bool slowMotion;
        std::vector<bool> shown; // accelerator, brake, handbrake, left, right, pad, shift up, shift down
    };
    // Drive mode 0 hides the shift buttons, which is why the last two flags are false for schemes
    // 0 and 2 and true for scheme 1. Scheme 3 hides them even in drive mode 1.
    const Row rows[] = {
        {0, 0, false, {true, true, true, false, false, false, false, false}},
        {1, 1, false, {true, true, true, false, false, true, true, true}},
        {2, 0, true, {true, true, true, true, true, false, false, false}},
        {3, 1, false, {false, false, false, false, false, false, false, false}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("scheme " + std::to_string(row.scheme));
        GameGlobals::ControlScheme = row.scheme;
        GameGlobals::DriveModeOption = row.driveMode;
        // With slow motion on before the pause, resuming has to bring back 0.3 and the silence;
        // restoring a plain 1 would lose both. The fixed step follows the scale: 0.01666667 × 0.3
        // = 0.005.
        if (row.slowMotion)
            hud->ToggleSlowMotion();
        const float scale = row.slowMotion ? 0.3f : 1.0f;
        hud->TogglePause();
        EXPECT_TRUE(game::PlayerProfile::paused);
        EXPECT_EQ(TimeScale(), 0.0f);
        EXPECT_EQ(sound->GetEffectsVolume(), 0.0f);
        EXPECT_EQ(PauseMenu(), std::vector<bool>(5, true));
        EXPECT_EQ(DimmerAlpha(), 0.5f);
        EXPECT_EQ(ActiveControls(), std::vector<bool>(8, false));
        // These frames pass at time scale 0: the remembered state has to survive them, not just an
        // immediate second toggle.
        RunFrames(3);

        hud->TogglePause();
        EXPECT_FALSE(game::PlayerProfile::paused);
        EXPECT_EQ(TimeScale(), scale);
        EXPECT_EQ(sound->GetEffectsVolume(), row.slowMotion ? 0.0f : 1.0f);
        EXPECT_EQ(FixedStep(), game::FixedStepConstants::kStep * scale);
        EXPECT_EQ(PauseMenu(), std::vector<bool>(5, false));
        EXPECT_EQ(DimmerAlpha(), 0.0f);
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(ActiveControls(), row.shown);
        // Resuming places the controls as well as showing them. Scheme 0 uses set A, so the
        // accelerator is compared with that set's place.
        if (row.scheme == 0)
        {
            const ke::Vector4 accelerator = game::ControlLayout::GetSetAControl1();
            EXPECT_EQ(Position(hud->acceleratorButton.Get()).x, accelerator.x);
            EXPECT_EQ(Position(hud->acceleratorButton.Get()).y, accelerator.y);
        }
        // Back to normal speed, or the next row would start at 0.3 and its expected scale of 1
        // would fail.
        if (row.slowMotion)
            hud->ToggleSlowMotion();
    }
}

TEST_F(RaceHudTest, ThePauseMenuPlacesItsButtonsByRacePhase)
{
    hud->TogglePause();
    // The race menu has two rows: options and help at y 100, then resume, restart and quit at y
    // -100, with 260 between neighbours in both.
    EXPECT_EQ(Xyz(Position(hud->optionsButton.Get())), (std::vector<float>{-130, 100, 0}));
    EXPECT_EQ(Xyz(Position(hud->helpButton.Get())), (std::vector<float>{130, 100, 0}));
    EXPECT_EQ(Xyz(Position(hud->resumeButton.Get())), (std::vector<float>{-260, -100, 0}));
    EXPECT_EQ(Xyz(Position(hud->restartButton.Get())), (std::vector<float>{0, -100, 0}));
    EXPECT_EQ(Xyz(Position(hud->quitButton.Get())), (std::vector<float>{260, -100, 0}));
    hud->TogglePause();

    // A replay: resume and quit only, and resuming shows no drive controls.
    GameGlobals::RacePhase = 2;
    hud->ShowReplayHud();
    hud->TogglePause();
    EXPECT_EQ(PauseMenu(), (std::vector<bool>{true, false, true, false, false}));
    // With two buttons left the menu shrinks to a single row at y 0, 150 to either side of the
    // middle.
    EXPECT_EQ(Xyz(Position(hud->resumeButton.Get())), (std::vector<float>{-150, 0, 0}));
    EXPECT_EQ(Xyz(Position(hud->quitButton.Get())), (std::vector<float>{150, 0, 0}));
    EXPECT_EQ(DimmerAlpha(), 0.5f);
    hud->TogglePause();
    EXPECT_EQ(TimeScale(), 1.0f);
    // The replay had no drive controls before the pause, so none come back, although scheme 0
    // would show three of them in a race.
    EXPECT_EQ(ActiveControls(), std::vector<bool>(8, false));
    EXPECT_TRUE(Active(hud->slowMotionButton.Get()));
}

TEST_F(RaceHudTest, SlowMotionScalesTheFixedStepAndRefusesUnusableScales)
{
    hud->ToggleSlowMotion();
    EXPECT_EQ(TimeScale(), 0.3f);
    EXPECT_EQ(FixedStep(), game::FixedStepConstants::kStep * 0.3f);
    EXPECT_EQ(sound->GetEffectsVolume(), 0.0f);
    EXPECT_TRUE(hud->slowMotionActive);
    hud->ToggleSlowMotion();
    EXPECT_EQ(TimeScale(), 1.0f);
    // Compared exactly: the step is set from the constant again, so switching back and forth
    // builds up no rounding error.
    EXPECT_EQ(FixedStep(), 0.01666667f);
    EXPECT_EQ(sound->GetEffectsVolume(), 1.0f);
    EXPECT_FALSE(hud->slowMotionActive);

    // A scale of 0 stops time but keeps the fixed step; a negative one is refused by the time manager.
    hud->SetSlowMotion(0.0f);
    // Scaling the step as well would give 0.01666667 × 0 = 0, so the step is left alone while time
    // stands still.
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(FixedStep(), 0.01666667f);
    hud->SetSlowMotion(0.3f); // not 1: back to normal speed
    EXPECT_EQ(TimeScale(), 1.0f);
    // The scale is 1 again, so this argument is tried and not taken as a switch back; the refusal
    // leaves the scale and the step as they were.
    hud->SetSlowMotion(-1.0f);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(FixedStep(), 0.01666667f);
}

TEST_F(RaceHudTest, TheSchemeTableShowsAndHidesTheControls)
{
    struct Row
    {
        int scheme;
        std::vector<bool> shown; // accelerator, brake, handbrake, left, right, pad, shift up, shift down
    };
    // The rows are written for drive mode 1; the loop clears the last two flags for drive mode 0.
    const Row rows[] = {
        {0, {true, true, true, false, false, false, true, true}},
        {1, {true, true, true, false, false, true, true, true}},
        {2, {true, true, true, true, true, false, true, true}},
        {3, {false, false, false, false, false, false, false, false}},
        {4, {false, false, false, false, false, false, false, false}},
        {5, {false, false, false, false, false, true, false, false}},
    };
    // The controls are not reset between rows, so a row also has to hide what the one before it
    // showed. Scheme 5 leaves the pad on, for instance, and scheme 0 of the next drive mode has to
    // take it away.
    for (int driveMode : {0, 1})
        for (const Row& row : rows)
        {
            GameGlobals::DriveModeOption = driveMode;
            hud->SetControlsForScheme(row.scheme);
            std::vector<bool> expected = row.shown;
            if (driveMode == 0)
                expected[6] = expected[7] = false;
            EXPECT_EQ(Shown(), expected) << "scheme " << row.scheme << ", drive mode " << driveMode;
        }
    // Another scheme changes nothing but the handbrake and the shift buttons.
    GameGlobals::DriveModeOption = 1;
    // Scheme 4 hides all eight first, so whatever is on afterwards was switched by scheme 9: the
    // handbrake, and the shift buttons because of drive mode 1.
    hud->SetControlsForScheme(4);
    hud->SetControlsForScheme(9);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false, false, false, true, true}));
}

TEST_F(RaceHudTest, TheLayoutPlacesAndSizesTheControlsOfEachSet)
{
    using L = game::ControlLayout;
    // The values are x, y, width and height; the check of the pad's place after the loop relies on
    // this x and y.
    game::ControlLayout::SetSetBControl0(-300.0f, -200.0f, 240.0f, 180.0f); // a saved place wins
    struct Placed
    {
        ke::Component* control;
        // The getter is stored and not its value, so the wanted place is read when the check runs.
        ke::Vector4 (*layout)();
    };
    const std::vector<std::pair<int, std::vector<Placed>>> sets = {
        {0,
         {{hud->acceleratorButton.Get(), &L::GetSetAControl1}, {hud->brakeButton.Get(), &L::GetSetAControl2},
          {hud->handbrakeButton.Get(), &L::GetSetAControl3}, {hud->extraControlA.Get(), &L::GetSetAControl4},
          {hud->extraControlB.Get(), &L::GetSetAControl5}}},
        {1,
         {{hud->steeringPad.Get(), &L::GetSetBControl0}, {hud->acceleratorButton.Get(), &L::GetSetBControl1},
          {hud->brakeButton.Get(), &L::GetSetBControl2}, {hud->handbrakeButton.Get(), &L::GetSetBControl3},
          {hud->extraControlA.Get(), &L::GetSetBControl4}, {hud->extraControlB.Get(), &L::GetSetBControl5}}},
        {2,
         {{hud->steerLeftButton.Get(), &L::GetSetCControl6}, {hud->steerRightButton.Get(), &L::GetSetCControl7},
          {hud->acceleratorButton.Get(), &L::GetSetCControl1}, {hud->brakeButton.Get(), &L::GetSetCControl2},
          {hud->handbrakeButton.Get(), &L::GetSetCControl3}, {hud->extraControlA.Get(), &L::GetSetCControl4},
          {hud->extraControlB.Get(), &L::GetSetCControl5}}},
    };
    // The sets share controls: the accelerator is placed three times, and each pass has to move it
    // to the place of its own set.
    for (const auto& [scheme, placed] : sets)
    {
        hud->ApplyControlLayout(scheme);
        for (const Placed& p : placed)
        {
            const ke::Vector4 want = p.layout();
            // Guards the checks below: with an empty layout, sizes of 0 could match without
            // proving anything.
            ASSERT_GT(want.z, 0.0f);
            const std::string what = "scheme " + std::to_string(scheme) + " " +
                                     servicestest::Utf8(vantor::Ref<ke::GameObject>(p.control->GetGameObject())->get_name());
            EXPECT_EQ(Xyz(Position(p.control)), (std::vector<float>{want.x, want.y, 0.0f})) << what;
            vantor::Ref<ke::BoxCollider> box(p.control->GetComponent<ke::BoxCollider>());
            // Collider sizes are cut to whole units, not rounded: a width of 150.7 would give 150.
            EXPECT_EQ(box->get_size().x, std::trunc(want.z)) << what;
            EXPECT_EQ(box->get_size().y, std::trunc(want.w)) << what;
        }
    }
    // Set C, applied last, has no pad, so the pad still stands where set B put it.
    EXPECT_EQ(Xyz(Position(hud->steeringPad.Get())), (std::vector<float>{-300, -200, 0}));
    // Schemes without a set leave every place as it was.
    const ke::Vector3 before = Position(hud->acceleratorButton.Get());
    hud->ApplyControlLayout(3);
    EXPECT_EQ(Xyz(Position(hud->acceleratorButton.Get())), Xyz(before));
}
TEST_F(RaceHudTest, TheOptionsPopupIsMadeOnceUnderTheSecondAnchorAndClosesBackToThePauseMenu)
{
    MakePopupPrefab(texts::kHudOptionsPopupPrefab);
    game::RevCounterGauge* gauge = MakeTachometer();
    // Gives the tachometer its Start before the closing popup has to update it.
    RunFrame();
    hud->TogglePause();
    hud->OpenOptions();
    vantor::Ref<ke::GameObject> popup(hud->optionsPopup);
    ASSERT_TRUE(popup);
    // The popup takes the menu's place: the five buttons go while the dimmer stays at half.
    EXPECT_EQ(PauseMenu(), std::vector<bool>(5, false));
    EXPECT_EQ(DimmerAlpha(), 0.5f);
    vantor::Ref<ke::Transform> placed(popup->get_transform());
    EXPECT_EQ(placed->get_parent(), anchorSet->anchor2.Get());
    EXPECT_EQ(Xyz(placed->get_localPosition()), (std::vector<float>{0, 162, 0}));
    hud->OpenOptions();
    EXPECT_EQ(hud->optionsPopup.Get(), popup.Get()) << "the open popup is reused";

    // Its close button (through the popup's first action) closes it and refreshes the tachometer's unit.
    RunFrame(); // the button starts
    // The unit changes while the popup is open. Closing the popup is what carries it to the gauge,
    // as the sprite checked at the end shows.
    GameGlobals::GaugeStyle = 1;
    Click(ActionsOf(popup)->firstButton.Get());
    RunFrame();
    EXPECT_FALSE(hud->optionsPopup);
    EXPECT_EQ(PauseMenu(), std::vector<bool>(5, true));
    EXPECT_EQ(DimmerAlpha(), 0.5f);
    EXPECT_EQ(servicestest::Utf8(gauge->unitsSprite->GetSpriteName()), texts::kGaugeUnitsSpriteSecond);
}

TEST_F(RaceHudTest, HelpHasTwoPagesAndTheFirstRaceStaysOnTheFirst)
{
    MakePopupPrefab(texts::kHudHelpPopupPrefab);
    MakePopupPrefab(texts::kHudHelpPage2PopupPrefab);
    // No pause comes before this, yet closing page 1 ends in the full pause menu, since that is
    // where help opened from the menu returns.
    hud->OpenHelpFromMenu();
    vantor::Ref<ke::GameObject> page1(hud->helpPopup);
    ASSERT_TRUE(page1);
    EXPECT_EQ(Xyz(vantor::Ref<ke::Transform>(page1->get_transform())->get_localPosition()),
              (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(DimmerAlpha(), 0.5f);
    // The actions are run directly, so no frame is needed for a button to start. Their meaning
    // depends on the page: the first action closes the help on page 1 but goes back to page 1 from
    // page 2.
    ActionsOf(page1)->RunSecond(); // next page
    RunFrame();
    EXPECT_FALSE(hud->helpPopup);
    vantor::Ref<ke::GameObject> page2(hud->helpPopupPage2);
    ASSERT_TRUE(page2);
    ActionsOf(page2)->RunFirst(); // back to page 1
    RunFrame();
    EXPECT_FALSE(hud->helpPopupPage2);
    ASSERT_TRUE(hud->helpPopup);
    ActionsOf(hud->helpPopup)->RunFirst(); // close
    RunFrame();
    EXPECT_FALSE(hud->helpPopup);
    EXPECT_EQ(PauseMenu(), std::vector<bool>(5, true));

    // The first race: page 2 is blocked.
    game::RaceController::firstRaceHelp = true;
    hud->OpenHelpFromMenu();
    ActionsOf(hud->helpPopup)->RunSecond();
    RunFrame();
    EXPECT_TRUE(hud->helpPopup);
    EXPECT_FALSE(hud->helpPopupPage2);
}

TEST_F(RaceHudTest, TheFirstRaceHintClosesTheHelpAndResumes)
{
    MakePopupPrefab(texts::kHudHelpPopupPrefab);
    game::RaceController::firstRaceHelp = true;
    // The hint belongs to a paused race; this pause is what closing it has to undo.
    hud->TogglePause();
    vantor::Ref<vantor::Action> hint(game::RaceController::GetHintClosedAction());
    EXPECT_EQ(game::RaceController::GetHintClosedAction(), hint.Get()) << "made once";
    // OpenHelp takes the action to run on closing. Help from the menu returns to the pause menu,
    // while this action closes the popup and resumes the race, with time and drive controls
    // restored.
    hud->OpenHelp(hint.Get());
    RunFrame(); // the close button starts
    Click(ActionsOf(hud->helpPopup)->firstButton.Get());
    RunFrame();
    EXPECT_FALSE(hud->helpPopup);
    EXPECT_FALSE(game::PlayerProfile::paused);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_EQ(PauseMenu(), std::vector<bool>(5, false));
    EXPECT_EQ(ActiveControls(), (std::vector<bool>{true, true, true, false, false, false, false, false}));
}

TEST_F(RaceHudTest, APopupPrefabThatIsNotAGameObjectLeavesThePopupMissing)
{
    ::GameObject& holder = MakeObject("NotAPrefab");
    // The path holds a transform, so a resource is found but it is no game object; the popup
    // reference ends up null and its first use raises.
    AddResource(texts::kHudOptionsPopupPrefab, *holder.QueryComponent<::Transform>());
    EXPECT_EQ(scriptingtest::Catch([&] { hud->OpenOptions(); }).className, "NullReferenceException");
    EXPECT_FALSE(hud->optionsPopup);
    // Nothing at all under the path: the engine's own refusal to instantiate null.
    ResetResources();
    // The class name is left open because the exception comes from the engine; the test asks only
    // that one is raised.
    EXPECT_NE(scriptingtest::Catch([&] { hud->OpenHelpFromMenu(); }).className, "(nothing raised)");
    EXPECT_FALSE(hud->helpPopup);
}
TEST_F(RaceHudTest, TheModePanelTableSwitchesPanelsObjectsAndTimerLabels)
{
    // The lap timer asleep under an inactive parent, published by hand; its three labels awake.
    ::GameObject& asleep = MakeObject("Asleep");
    // Under an inactive parent the timer's own start-up does not run, so the test needs no
    // complete timer and sets the static instance itself.
    asleep.Deactivate();
    game::RaceTimer* timer = AddBehaviour<game::RaceTimer>(Child(asleep, "Timer"));
    game::RaceTimer::instance = timer;
    timer->penaltyLabel = AddBehaviour<uikit::UILabel>(MakeObject("Penalty"));
    timer->bestLapLabel = AddBehaviour<uikit::UILabel>(MakeObject("Best"));
    timer->lapCountLabel = AddBehaviour<uikit::UILabel>(MakeObject("Laps"));
    const auto state = [&] {
        std::string flags;
        for (bool on : {Active(hud->modePanelA.Get()), Active(hud->modePanelB.Get()), Active(hud->modeObjectA.Get()),
                        Active(hud->modeObjectB.Get()), Active(timer->penaltyLabel.Get()),
                        Active(timer->bestLapLabel.Get()), Active(timer->lapCountLabel.Get())})
            flags += on ? '1' : '0';
        return flags;
    };
    const auto setAll = [&](bool on) {
        for (ke::GameObject* object : {hud->modePanelA.Get(), hud->modePanelB.Get(), hud->modeObjectA.Get(),
                                       hud->modeObjectB.Get()})
            object->SetActive(on);
        for (uikit::UILabel* label : {timer->penaltyLabel.Get(), timer->bestLapLabel.Get(), timer->lapCountLabel.Get()})
            vantor::Ref<ke::GameObject>(label->GetGameObject())->SetActive(on);
    };
    // Panel A, panel B, mode objects A and B, then the penalty, best-lap and lap-count labels; '-' unchanged.
    const std::pair<int, const char*> rows[] = {
        {1, "1---10-"}, {2, "10--011"}, {3, "01110--"}, {4, "10--001"}, {0, "-------"}, {5, "-------"},
    };
    // Each mode runs from all hidden and from all shown, because one run could not tell an object
    // left alone from one set to the state it already had. Mode 1 gives 1000100 from hidden and
    // 1111101 from shown.
    for (const auto& [mode, want] : rows)
        for (bool before : {false, true})
        {
            setAll(before);
            hud->ShowModePanels(mode);
            std::string expected = want;
            for (char& c : expected)
                if (c == '-')
                    c = before ? '1' : '0';
            EXPECT_EQ(state(), expected) << "mode " << mode << (before ? ", all shown before" : ", all hidden before");
        }
    // A career event without its best-lap flag hides the best lap too; every event hides the penalty and B.
    setAll(true);
    vantor::Ref<game::CareerEvent> event(game::CareerEvent::New());
    hud->ApplyModeResult(event.Get());
    EXPECT_EQ(state(), "1011001");
    setAll(true);
    event->hudFlag = true;
    hud->ApplyModeResult(event.Get());
    EXPECT_EQ(state(), "1011011");
    hud->HideModePanels();
    EXPECT_EQ(state().substr(0, 4), "0000");
    // The shared TearDown does not clear this static, so the test has to do it.
    game::RaceTimer::instance = nullptr;
}

// Adds a tachometer, a drivetrain and a gearbox to the base HUD. The two vehicle parts are
// switched off and serve as plain holders of values, which Frame fills and hands to
// UpdateTachometer.
class RaceHudTachometerTest : public RaceHudTest
{
protected:
    void SetUp() override
    {
        RaceHudTest::SetUp();
        gauge = MakeTachometer();
        ::GameObject& body = MakeObject("Body");
        drivetrain = AddBehaviour<game::Drivetrain>(body);
        // Left enabled, it could run its own update in RunFrame and overwrite the numbers the
        // tests set.
        drivetrain->set_enabled(false);
        gearbox = AddBehaviour<game::Gearbox>(body);
        gearbox->set_enabled(false);
        drivetrain->limiterRpm = 7000.0f;
        drivetrain->maxRpm = 8000.0f;
        RunFrame(); // the gauge starts
    }
    // Makes one HUD update with the given readings. No engine frame passes here, so the needle's
    // step uses the frame time of the last RunFrame.
    void Frame(float rpm, float speedKmh, int gear, bool shifting)
    {
        drivetrain->rpm = rpm;
        drivetrain->speedKmh = speedKmh;
        gearbox->gear = gear;
        gearbox->shifting = shifting;
        hud->UpdateTachometer(drivetrain, gearbox);
    }
    static std::string Name(const vantor::Ref<uikit::UISprite>& sprite)
    {
        return sprite->GetSpriteName() == nullptr ? "" : servicestest::Utf8(sprite->GetSpriteName());
    }
    static std::string Digit(const char* text) { return std::string(texts::kGaugeSpritePrefix) + text; }
    // Euler angles are read in the range from 0 to 360, so a needle at -135 gives 225.
    float Roll(::GameObject& object) { return object.GetTransform().GetLocalEulerAngles().z; }

    game::RevCounterGauge* gauge = nullptr;
    game::Drivetrain* drivetrain = nullptr;
    game::Gearbox* gearbox = nullptr;
};

TEST_F(RaceHudTachometerTest, SetUpScalesFromTheDrivetrainAndSnapsTheNeedle)
{
    gauge->value = 4000.0f; // the rpm shown before the race's set-up
    hud->SetupTachometer(drivetrain);
    EXPECT_EQ(gauge->sweepAngle, 270.0f);
    EXPECT_EQ(gauge->startAngle, -90.0f);
    // 270 of 360 degrees fill 0.75 of the circle. The red zone takes the share between limiter and
    // maximum, (8000 - 7000) / 8000 = 0.125 of that, which is 0.09375.
    EXPECT_EQ(gauge->dialArc->GetFillAmount(), 0.75f);
    EXPECT_EQ(gauge->redZoneArc->GetFillAmount(), 0.09375f);
    // One tick per 1000 rpm with both ends counted: 0 to 8000 makes 9.
    EXPECT_EQ(ticks->GetTransform().GetChildrenCount(), 9u);
    // 4000 of 8000 rpm is half the sweep of 270, and the needle turns towards negative angles,
    // hence -135.
    EXPECT_EQ(gauge->needleAngle, -135.0f) << "snapped, no sweep";
    EXPECT_FALSE(gauge->auxGroup->get_activeSelf()) << "no backfire";
    EXPECT_EQ(Name(gauge->unitsSprite), texts::kGaugeUnitsSpriteFirst);

    // Then the needle approaches at 15 per second of frame time.
    RunFrame();
    Frame(8000.0f, 0.0f, 1, false);
    const float dt = ke::Time::get_deltaTime();
    // Full rpm aims at -270. With a frame of 1/60 s the factor is 15 / 60 = 0.25, so the needle
    // covers a quarter of the 135 degrees left and stands at -168.75.
    EXPECT_FLOAT_EQ(gauge->needleAngle, -135.0f + (-270.0f + 135.0f) * dt * 15.0f);
    EXPECT_FLOAT_EQ(Roll(*needle), 360.0f + gauge->needleAngle);
    // A negative rpm (the engine turning backwards) shows as its size.
    const float before = gauge->needleAngle;
    RunFrame();
    Frame(-8000.0f, 0.0f, 1, false);
    // Taken with its sign, the rpm would aim at a positive angle and the needle would rise; it
    // falls further towards -270 instead.
    EXPECT_LT(gauge->needleAngle, before);

    // Gauge kinds 1 and 3 show the auxiliary needle.
    for (int kind : {0, 1, 2, 3})
    {
        hud->ShowTachometer(kind);
        // The kind alone decides here: the group appears although this drivetrain has no backfire
        // and SetupTachometer had hidden it.
        EXPECT_EQ(gauge->auxGroup->get_activeSelf(), kind == 1 || kind == 3) << kind;
    }
}

TEST_F(RaceHudTachometerTest, DigitsGearMarksAndTheSpeedUnit)
{
    struct Row
    {
        float speed;
        const char* places[3];
    };
    // Speeds are cut to whole numbers, not rounded: 7.9 shows 7 and 999.99 shows 999.
    const Row rows[] = {
        {0.0f, {"", "", "0"}},      {7.9f, {"", "", "7"}},      {42.0f, {"", "4", "2"}},
        {123.0f, {"1", "2", "3"}}, {1234.0f, {"", "", "1"}}, {999.99f, {"9", "9", "9"}},
    };
    // The rows share one gauge, so a place that goes blank has to lose the digit left by the row
    // before.
    for (const Row& row : rows)
    {
        Frame(3000.0f, row.speed, 2, false);
        const vantor::Ref<uikit::UISprite>* places[] = {&gauge->digit1, &gauge->digit2, &gauge->digit3};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Name(*places[i]), *row.places[i] ? Digit(row.places[i]) : "") << row.speed << " place " << i;
    }
    // Reverse, neutral, first and fifth gear; while shifting the neutral mark whatever the gear.
    const std::pair<int, const char*> gears[] = {{0, texts::kGaugeReverseMark}, {1, texts::kGaugeNeutralMark},
                                                 {2, "1"}, {6, "5"}, {14, "13"}};
    // The number shown is the gear index less one, as 0 is reverse and 1 is neutral: index 6 shows
    // 5 and 14 shows 13.
    for (const auto& [gear, mark] : gears)
    {
        Frame(3000.0f, 50.0f, gear, false);
        EXPECT_EQ(Name(gauge->gearSprite), Digit(mark)) << gear;
        Frame(3000.0f, 50.0f, gear, true);
        EXPECT_EQ(Name(gauge->gearSprite), Digit(texts::kGaugeNeutralMark)) << gear << " shifting";
    }
    // Miles per hour: 100 km/h shows 62.
    GameGlobals::GaugeStyle = 1;
    // 100 km/h is about 62.1 mph, cut to 62. The unit is read during the update, so the change
    // needs no new set-up.
    Frame(3000.0f, 100.0f, 3, false);
    EXPECT_EQ(Name(gauge->digit2), Digit("6"));
    EXPECT_EQ(Name(gauge->digit3), Digit("2"));
    // The same texts every frame: the speed and gear texts are made once.
    EXPECT_EQ(RaceHud::SpeedText(62), RaceHud::SpeedText(62));
    EXPECT_EQ(RaceHud::GearText(3, false), RaceHud::GearText(3, false));
}

TEST_F(RaceHudTachometerTest, TheAuxiliaryNeedleShowsTheBackfireBuildUp)
{
    game::Backfire* backfire = AddBehaviour<game::Backfire>(MakeObject("Backfire"));
    backfire->set_enabled(false);
    // Linked before SetupTachometer, which decides from it whether the auxiliary needle is shown.
    drivetrain->backfire = backfire;
    hud->SetupTachometer(drivetrain);
    EXPECT_TRUE(gauge->auxGroup->get_activeSelf());
    // The angle runs in a straight line from 150 at 0 to -61.5 at 1, a span of 211.5; half way
    // that is 150 - 105.75 = 44.25. Unlike the main needle, this one arrives in a single update.
    for (auto [smoothed, angle] : {std::pair{0.0f, 150.0f}, {1.0f, -61.5f}, {0.5f, 44.25f}})
    {
        backfire->smoothed = smoothed;
        Frame(3000.0f, 10.0f, 2, false);
        const float roll = Roll(*auxNeedle);
        // Turns the reading from 0 to 360 back into a signed angle: 298.5 becomes -61.5.
        EXPECT_NEAR(roll > 180.0f ? roll - 360.0f : roll, angle, 1e-3f) << smoothed;
    }
}

TEST_F(RaceHudTachometerTest, NothingHappensWithoutADrivetrainOrATachometer)
{
    // Puts a known digit on the gauge, so an update that returns early can be told from one that
    // rewrites the speed.
    gauge->SetSpeedText(servicestest::S("88"));
    hud->UpdateTachometer(nullptr, gearbox);
    EXPECT_EQ(Name(gauge->digit3), Digit("8"));
    hud->tachometer = nullptr;
    hud->UpdateTachometer(drivetrain, gearbox);
    // A missing gearbox with both present is the null reference of the first access.
    hud->tachometer = gauge;
    EXPECT_EQ(scriptingtest::Catch([&] { hud->UpdateTachometer(drivetrain, nullptr); }).className,
              "NullReferenceException");
}
} // namespace
} // namespace racehudtest
