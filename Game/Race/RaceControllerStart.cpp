// The race controller's start phases: the first race's start one frame after the set-up, the phase chosen
// by the start state (camera intro, standing countdown, rolling countdown, running at once), the start
// sequence after the intro, and the countdowns' step handlers that take the race to running.

#include <initializer_list>

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/ShotCameras.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceControllerThunks.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
namespace thunks = racecontrollerthunks;
using vantor::Ref;

namespace
{
vantor::ManagedString* Text(const char* text)
{
    return vantor::StringNew(text);
}

// The countdown's texts (null: a localisation key's text follows) and durations [s].
struct CountdownStep
{
    const char* text;
    const char* key;
    float seconds;
};

// Each step adds one entry to both lists, so entry i of the texts belongs to entry i of the
// durations. The countdown gets two new lists that replace whatever it held. Both callers fill it
// before Begin.
void FillCountdown(Countdown* countdown, std::initializer_list<CountdownStep> steps)
{
    Ref<Countdown> held = countdown;
    Ref<Countdown::TextList> list = Countdown::TextList::New();
    Ref<Countdown::DurationList> durations = Countdown::DurationList::New();
    for (const CountdownStep& step : steps)
    {
        // A key wins over a text, so a step gives exactly one of the two and leaves the other
        // null. The key is looked up here, while the list is built, not when its step is shown.
        list->Add(step.key != nullptr ? Localisation::Get(step.key) : Text(step.text));
        durations->Add(step.seconds);
    }
    held->texts = list;
    held->durations = durations;
}

// The intro camera host of that name destroyed (a missing one passes null, which does nothing).
void DestroyIntroCamera(const char* name)
{
    ke::Object::Destroy(ke::GameObject::Find(Text(name)));
}

// Sets the race timer and the time limit going together, so neither gets ahead of the other. Each
// way into the race ends here: the start without a countdown and the last step of both countdowns.
void StartRunning(RaceController* self)
{
    Ref<RaceController> held = self;
    Ref<RaceTimer>(held->raceTimer)->running = true;
    Ref<TimeLimit>(held->timeLimit)->running = true;
}
} // namespace

// The state and mode are set before the coroutine starts, because RunStartSequence reads them
// later: it fills the countdown only when raceState is still the intro state.
void RaceController::StartFirstRace()
{
    GameGlobals::LastRaceSetting = 1;
    raceState = kRaceStateIntro;
    gameMode = 4;
    modeVariant = 1;
    PlaceCarOnGrid(1);
    StartCoroutine(RaceStartSequenceIterator::New(this));
}

// Works in two parts: a preparation shared by a range of states, then the switch for what each
// state needs on its own. The intro state only swaps the HUD for the race component here.
void RaceController::EnterStartPhase()
{
    Ref<SoundManager> sound = SoundManager::GetInstance();
    // The test compares the states' numeric values, so it depends on their order in the enum. A
    // new state placed between these two would get this preparation as well.
    if (raceState >= kRaceStateStanding && raceState <= kRaceStateRunning)
    {
        Ref<CameraDirector> director = CameraDirector::instance;
        director->DropFirstView();
        Ref<RaceUiLoader>(raceUi)->DestroyRaceComponent();
        DestroyIntroCamera(texts::kIntroTourViewName);
        Ref<CarController>(playerCar)->EnablePhysics();
        // The rolling start's hold keeps the drivetrain off until the go step releases the car.
        if (rollingStartSpeed != 0.0f && raceState != kRaceStateRunning && raceState != kRaceStateRunningAlt)
            Ref<Drivetrain>(drivetrain)->enabled = false;
        // Full volume lasts only for the running states. Standing and rolling starts set it back
        // to zero further down in the same call and fade it in.
        sound->SetEffectsVolume(1.0f);
        Ref<RaceHud>(hud)->SetupTachometer(drivetrain.Get());
        DestroyIntroCamera(texts::kIntroCountdownViewName);
        director->DropFirstView();
        if (gameMode != kGameModeReplay)
            Ref<GhostRecorder>(ghost)->StartRecording();
    }
    switch (raceState)
    {
    // There is no countdown here, so what the last countdown step would do happens at once.
    // raceState is left as it is, and a replay gets no gear shifting.
    case kRaceStateRunningAlt:
    case kRaceStateRunning:
        if (gameMode != kGameModeReplay)
            Ref<Gearbox>(gearbox)->shiftEnabled = true;
        StartRunning(this);
        Ref<CarController>(playerCar)->SetPhysicMaterialA();
        {
            Ref<RaceHud> shown = hud;
            shown->SetControlsForScheme(GameGlobals::ControlScheme);
            shown->ApplyControlLayout(GameGlobals::ControlScheme);
            shown->ShowModePanels(gameMode);
        }
        break;
    case kRaceStateStanding:
    case kRaceStateRolling:
    {
        const bool rolling = raceState == kRaceStateRolling;
        Ref<RaceHud> shown = hud;
        // This view is temporary: OnCountdownStep later changes to the view the player has chosen.
        if (rolling)
            Ref<CameraDirector>(CameraDirector::instance)->SelectViewByName(Text(texts::kChaseViewName));
        shown->SetControlsForScheme(GameGlobals::ControlScheme);
        shown->ApplyControlLayout(GameGlobals::ControlScheme);
        Ref<RaceUiLoader> ui = raceUi;
        ui->SpawnCountdown();
        Ref<Countdown> countdown = ui->GetCountdown();
        // The durations add up to 4.4 s for a standing start, 5.3 s for a rolling start in mode 1
        // and 3.1 s for the other rolling starts.
        if (!rolling)
            FillCountdown(countdown.Get(), {{texts::kCountdownTexts[0], nullptr, 1.1f},
                                            {texts::kCountdownTexts[1], nullptr, 1.1f},
                                            {texts::kCountdownTexts[2], nullptr, 1.1f},
                                            {nullptr, texts::kCountdownGoKey, 1.1f}});
        else if (gameMode == 1)
            FillCountdown(countdown.Get(), {{"", nullptr, 2.0f},
                                            {nullptr, texts::kRaceReadyKey, 1.1f},
                                            {nullptr, texts::kRaceReadyKey, 1.1f},
                                            {nullptr, texts::kCountdownGoKey, 1.1f}});
        else
            FillCountdown(countdown.Get(), {{"", nullptr, 2.0f}, {nullptr, texts::kCountdownGoKey, 1.1f}});
        // The listener is added before Begin, so a step reported right at the start still reaches
        // the handler.
        countdown->AddStepListener(IntCallback::New(
            this, vantor::MethodOf<&thunks::CallIntInt<&RaceController::OnCountdownStep>>()));
        countdown->Begin();
        sound->SetEffectsVolume(0.0f);
        sound->FadeInEffects(rolling ? 3.0f : 2.0f);
        break;
    }
    case kRaceStateIntro:
    {
        Ref<RaceHud> shown = hud;
        shown->HideDriveControls();
        shown->HideCameraButton();
        shown->HidePauseButton();
        shown->HideRaceStartObject();
        shown->HideTrackMarker();
        shown->HideModePanels();
        Ref<RaceUiLoader>(raceUi)->AttachRaceComponent();
        break;
    }
    default:
        break;
    }
}

// Clears away the intro's objects, then readies car, sound and HUD. Only after that does it set up
// the camera shots and the countdown that ends in OnSequenceCountdownStep.
void RaceController::RunStartSequence()
{
    Ref<CameraDirector> director = CameraDirector::instance;
    director->DropFirstView();
    Ref<RaceUiLoader> ui = raceUi;
    ui->DestroyRaceComponent();
    ui->DestroyPreRacePanel();
    DestroyIntroCamera(texts::kIntroTourViewName);

    Ref<CarController>(playerCar)->EnablePhysics();
    Ref<SoundManager> sound = SoundManager::GetInstance();
    sound->SetEffectsVolume(1.0f);
    sound->PlaySound(5);

    Ref<RaceHud> shown = hud;
    shown->SetupTachometer(drivetrain.Get());
    ui->SpawnCountdown();
    shown->ShowPauseButton();
    shown->ShowModePanels(gameMode);
    shown->ShowTachometer(Ref<Drivetrain>(drivetrain)->engineKind);
    shown->ShowTrackMarker();
    shown->SetControlsForScheme(GameGlobals::ControlScheme);
    shown->ApplyControlLayout(GameGlobals::ControlScheme);
    Ref<GhostRecorder>(ghost)->StartRecording();

    // The shots and the countdown belong to the intro state alone; in any other state the work
    // ends with the HUD shown and the ghost recording.
    if (raceState != kRaceStateIntro)
        return;
    // The host has to exist still, as the component is added to it directly. EnterStartPhase
    // destroys the same object for the standing to running states.
    Ref<ke::GameObject> host = ke::GameObject::Find(Text(texts::kIntroCountdownViewName));
    // Kept in a field because OnSequenceCountdownStep moves this camera on at each early step.
    startShots = host->AddComponent<CountdownCamera>();
    Ref<ScreenFader>(RaceHud::GetScreenFader())->FadeIn(1.0f);
    Ref<Countdown> countdown = ui->GetCountdown();
    // The five durations add up to 9.4 s, with 5 s for the opening step.
    FillCountdown(countdown.Get(), {{"", nullptr, 5.0f},
                                    {texts::kCountdownTexts[0], nullptr, 1.1f},
                                    {texts::kCountdownTexts[1], nullptr, 1.1f},
                                    {texts::kCountdownTexts[2], nullptr, 1.1f},
                                    {nullptr, texts::kCountdownGoKey, 1.1f}});
    countdown->AddStepListener(IntCallback::New(
        this, vantor::MethodOf<&thunks::CallIntInt<&RaceController::OnSequenceCountdownStep>>()));
    countdown->Begin();
}

// Steps count from zero. With a count of 5, steps 0 to 2 each move the shot camera on, step 3
// returns to the player's view and step 4 starts the race.
void RaceController::OnSequenceCountdownStep(int32_t step, int32_t count)
{
    if (step < count - 2)
    {
        Ref<CountdownCamera>(startShots)->NextOffset();
        return;
    }
    if (step == count - 2)
    {
        // startShots was added to this host, so it must not be used from this step on. The earlier
        // branch, which does use it, runs only for lower steps.
        DestroyIntroCamera(texts::kIntroCountdownViewName);
        Ref<CameraDirector> director = CameraDirector::instance;
        director->DropFirstView();
        director->SelectView(static_cast<CameraView>(GameGlobals::ChosenCameraView));
        Ref<RaceHud>(hud)->ShowCameraButton();
        return;
    }
    if (step == count - 1)
    {
        // The drivetrain needs no switching on here, since RunStartSequence never turned it off.
        Ref<Gearbox>(gearbox)->shiftEnabled = true;
        StartRunning(this);
        Ref<CarController>(playerCar)->SetPhysicMaterialA();
        raceState = kRaceStateRunning;
        if (firstRaceHelp)
        {
            Ref<RaceHud> shown = hud;
            shown->TogglePause();
            shown->OpenHelp(GetHintClosedAction());
        }
    }
}

// Acts on the last step, except in a mode 1 rolling start. That one has four steps: step 2 already
// selects the chosen view and step 3 releases the car.
void RaceController::OnCountdownStep(int32_t step, int32_t count)
{
    if (step == count - 2 && gameMode == 1 && raceState == kRaceStateRolling)
        Ref<CameraDirector>(CameraDirector::instance)
            ->SelectView(static_cast<CameraView>(GameGlobals::ChosenCameraView));
    if (step != count - 1)
        return;
    // Ends the hold set in EnterStartPhase. That hold depends on rollingStartSpeed and not on the
    // rolling state, so the drivetrain is switched on here for standing starts too.
    Ref<Drivetrain>(drivetrain)->enabled = true;
    Ref<Gearbox>(gearbox)->shiftEnabled = true;
    Ref<CarSteering>(steering)->steeringLocked = false;
    StartRunning(this);
    Ref<CarController>(playerCar)->SetPhysicMaterialA();
    // Must come before raceState is overwritten below, or a rolling start could no longer be told
    // apart and would keep the chase view.
    if (raceState == kRaceStateRolling)
        Ref<CameraDirector>(CameraDirector::instance)
            ->SelectView(static_cast<CameraView>(GameGlobals::ChosenCameraView));
    raceState = kRaceStateRunning;
}

RaceStartSequenceIterator* RaceStartSequenceIterator::New(RaceController* owner)
{
    Ref<RaceStartSequenceIterator> iterator = vantor::New<RaceStartSequenceIterator>();
    iterator->owner = owner;
    return iterator.Get();
}

// The first call hands out the end-of-frame wait and returns true. The second runs the start
// sequence and returns false, as does every later call.
bool RaceStartSequenceIterator::MoveNext()
{
    if (state == 0)
    {
        state = 1;
        current = ke::WaitForEndOfFrame::New();
        return true;
    }
    if (state == 1)
    {
        // The state moves on before the sequence runs, so a further call cannot start it a second
        // time.
        state = 2;
        current = nullptr;
        Ref<RaceController>(owner)->RunStartSequence();
    }
    return false;
}

// The iterator cannot be rewound; another start needs a new one from New.
void RaceStartSequenceIterator::Reset()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(),
                         "Specified method is not supported.");
}
} // namespace game
