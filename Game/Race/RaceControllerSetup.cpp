// The race controller's set-up and its per-frame drive input: the loading screen, the set-up once every
// prefab is loaded, building, placing and switching the car, the car's event wiring by game mode, the mode
// widgets, and handing pedals, handbrake, shifts and steering keys to the car.

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/FixedStepConstants.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/Career.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/TrackLoader.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceControllerThunks.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackLighting.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Race/TriggerZones.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Input/HudButtons.h"
#include "Game/Vehicle/InputNames.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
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

// The keyboard's drive keys, read every frame: each name one managed string for the program's life, as a
// literal of the scripts is (static storage, where the collector sees them).
enum DriveKey
{
    kThrottleKey,
    kBrakeKey,
    kHandbrakeKey,
    kShiftUpKey,
    kShiftDownKey,
    kSteerRightKey,
    kSteerLeftKey,
    kDriveKeyCount
};
Ref<vantor::ManagedString> s_DriveKeyNames[kDriveKeyCount];

vantor::ManagedString* KeyName(DriveKey key)
{
    if (!s_DriveKeyNames[key])
    {
        // The names stand in the order of DriveKey: kShiftDownKey is 4 and takes the fifth entry.
        // A new key needs its name at the same position here and its enumerator before
        // kDriveKeyCount.
        const char* const names[kDriveKeyCount] = {texts::kRaceThrottleKey,  texts::kRaceBrakeKey,
                                                   texts::kRaceHandbrakeKey, texts::kRaceShiftUpKey,
                                                   texts::kRaceShiftDownKey, texts::kRaceSteerRightKey,
                                                   texts::kRaceSteerLeftKey};
        s_DriveKeyNames[key] = vantor::StringNew(names[key]);
    }
    return s_DriveKeyNames[key].Get();
}

bool IsEmpty(const vantor::ManagedString* text)
{
    return text == nullptr || text->length == 0;
}

void AddSaveAndLeave(GhostRecorder* ghost, RaceController* self)
{
    Ref<GhostRecorder> recorder = ghost;
    Ref<vantor::Action> leave = thunks::SaveAndLeaveAction(self);
    recorder->OnPlaybackDone =
        static_cast<vantor::Action*>(vantor::DelegateCombine(recorder->OnPlaybackDone.Get(), leave.Get()));
}

ObjectHitHandler* HitHandler(RaceController* self)
{
    return ObjectHitHandler::New(self, vantor::MethodOf<&thunks::CallInt<&RaceController::OnCarHitObject>>());
}
// The handlers of game modes 1 and 2, each event set to its handler alone.
void SetFreeModeHandlers(CarController* carArg, RaceController* self)
{
    // Plain assignment replaces whatever the events held, where SetUpCareerEvent combines. Hard
    // hits and three wheels off the track get no handler here. None of these handlers ends the
    // race: they cost the clean lap, count a zone or put the car back.
    Ref<CarController> car = carArg;
    car->objectHitEvent = HitHandler(self);
    car->collisionEvent = thunks::ActionOf<&RaceController::OnAnyCollision>(self);
    car->overturnedEvent = thunks::ActionOf<&RaceController::RespawnCar>(self);
    car->fourWheelsOffEvent = thunks::ActionOf<&RaceController::LoseCleanLap>(self);
    car->triggerZoneEvent = thunks::ActionOf<&RaceController::CountZonePassed>(self);
    car->penaltyEvent = thunks::ActionOf<&RaceController::OnPenaltyEvent>(self);
}
} // namespace

void RaceController::Construct()
{
    cars = CarSwitchList::New();
    ke::ScriptBehaviour::Construct(this);
}

void RaceController::Awake()
{
    instance = this;
}

void RaceController::Start()
{
    GameGlobals::EnsureInitialized();
    Ref<ke::Object> prefab = ke::Resources::Load(Text(texts::kRaceLoadingScreenPrefab));
    Ref<ke::GameObject> clone = vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get()));
    Ref<RaceLoadingScreen> screen = clone->GetComponent<RaceLoadingScreen>();
    Ref<ke::Transform> transform = clone->get_transform();
    transform->SetParent(Ref<UiAnchorSet>(UiAnchorSet::instance)->GetAnchor2(), true);
    transform->set_localScale(ke::Vector3::One());

    Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
    // Variant 0 stands for no extra backdrop. Another number is appended to the prefix, so variant
    // 2 loads the prefab whose path ends in 2.
    if (track->backdropVariant != 0)
    {
        const std::string path = texts::kRaceTrackExtraPrefabPrefix + std::to_string(track->backdropVariant);
        screen->Enqueue(Text(path.c_str()), Text(texts::kRaceLoadingExtraKey));
    }
    screen->Enqueue(track->GetPrefabName(), Text(texts::kRaceLoadingTrackKey));
    Ref<CareerEvent> event = careerEvent;
    // An event may come without a prefab of its own. The key given here is the one
    // SetUpCareerEvent uses to fetch the loaded object.
    if (event && !IsEmpty(event->prefabPath.Get()))
        screen->Enqueue(event->prefabPath.Get(), Text(texts::kRaceLoadingEventKey));

    // Later choices override earlier ones: the default car's name, then the selected car's if
    // there is one, then that of the event's car, since an event brings its own car whatever is
    // selected.
    Ref<vantor::ManagedString> carName = Ref<GarageCar>(GarageCar::CreateDefaultCar())->GetFullName();
    Ref<GarageCar> selected = PlayerAccount::GetSelectedCar();
    if (selected)
        carName = selected->GetFullName();
    if (event)
        carName = Ref<GarageCar>(event->car)->GetFullName();
    Ref<vantor::ManagedString> title = event ? event->title.Get() : track->GetDisplayName();
    screen->SetTitle(vantor::StringToLowerInvariant(Ref<vantor::ManagedString>(title).operator->()));
    screen->SetSubtitle(carName.Get());
    screen->SetPicture(track->GetId());
    // The screen has to outlive the loading: Update reads its loaded flag in every frame, and
    // SetUpCareerEvent fetches the event's object from it.
    screen->destroyWhenLoaded = false;
    screen->onLoaded = thunks::ActionOf<&RaceController::OnLoaded>(this);
    screen->Begin();
}

// The steps rely on their order: the factories exist before a car is built, the car before it is
// placed and wired, the mode hooks run before the timer takes its lap count, and the finish
// handlers are attached before the start phase is entered.
void RaceController::OnLoaded()
{
    GameGlobals::EnsureInitialized();
    ke::Screen::set_sleepTimeout(-1);
    ke::Time::set_fixedDeltaTime(FixedStepConstants::GetRaceStep());
    ke::QualitySettings::set_shadowDistance(15.0f);

    GameGlobals::RacePhase = 1;
    GameGlobals::SceneHistory = vantor::List<Ref<vantor::ManagedString>>::New();
    GameGlobals::RaceActive = true;
    Ref<SoundManager>(SoundManager::GetInstance())->SetEffectsVolume(0.0f);
    RaceResults::Reset();

    raceUi = RaceUiLoader::New();
    hud = GetGameObject()->GetComponent<RaceHud>();
    carFactory = CarModelFactory::New();
    trackLoader = TrackLoader::New();
    sceneRoot = ke::GameObject::Find(Text(texts::kRaceSceneRootName));

    Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
    EnvironmentMapState::defaultTexture = EnvironmentMaps::LoadAndApply(track->GetEnvironmentId());
    EnvironmentMapState::SetCurrent(EnvironmentMaps::LoadVariant(track->GetEnvironmentId()));
    Ref<TrackLighting>(TrackLighting::New())->Apply(track->GetPrefabName());

    // Has to come before the replay branch, which reads the car and the ghost frames from the
    // store.
    EnsureReplayStore();

    // A replay returns early, so no incident or finish handlers are attached. It ends when the
    // ghost's playback does, through the action AddSaveAndLeave puts on the recorder.
    if (gameMode == kGameModeReplay)
    {
        ke::Debug::Log(Text(texts::kRaceReplayLog));
        Ref<TrackLoader>(trackLoader)->Load(track->GetPrefabName());
        SpawnCar(Ref<RaceCarryOver>(RaceCarryOver::Instance)->Car.Get());
        RaceHud::ClearScreenFade();
        RaceUiLoader::RegisterRaceCameras();
        raceState = kRaceStateRunning;
        ghost = Ref<CarController>(playerCar)->ghost;
        AddSaveAndLeave(ghost.Get(), this);
        EnterStartPhase();
        Ref<GhostRecorder> recorder = ghost;
        recorder->Frames = Ref<RaceCarryOver>(RaceCarryOver::Instance)->GhostFrames;
        recorder->StartPlayback();
        Ref<CameraDirector>(CameraDirector::instance)->SelectViewByName(Text(texts::kChaseViewName));
        Ref<RaceHud> shown = hud;
        shown->HideTrackMarker();
        shown->HideRaceStartObject();
        shown->HideDriveControls();
        shown->HideModePanels();
        shown->ShowReplayHud();
        ApplyQualityLevel();
        ApplyCameraOption();
        return;
    }

    if (careerEvent)
    {
        SetUpCareerEvent();
    }
    else
    {
        Ref<TrackLoader>(trackLoader)->Load(track->GetPrefabName());
        Ref<GarageCar> car = PlayerAccount::GetSelectedCar();
        // Mode 1 drives a fresh car of the selected model. It takes over the body kit and the two
        // finishes, but the tyre types come from the model's spec and whatever else was changed on
        // the selected car stays behind. The other modes drive the selected car itself. With no
        // car selected, mode 1 gets the default car like the others.
        if (car && gameMode == 1)
        {
            Ref<GarageCar> selected = car;
            car = ContentDatabase::CreateGarageCar(selected->modelName.Get());
            car->bodyKit = selected->bodyKit;
            car->bodyFinish = selected->bodyFinish;
            car->rimFinish = selected->rimFinish;
            Ref<CarSpec> spec = car->spec;
            car->frontTyreType = spec->frontTyreType;
            car->rearTyreType = spec->rearTyreType;
        }
        else if (!car)
        {
            car = GarageCar::CreateDefaultCar();
        }
        SpawnCar(car.Get());
    }

    // An event's own start point wins over the grid. Slot 8 is a first placement: in mode 1
    // HookPenaltyEvents moves the car to slot 1 further down.
    if (startOverride)
        PlaceCar(startOverride->get_position(), startOverride->GetEulerAngles());
    else
        PlaceCarOnGrid(8);

    // Career, mode 1, the guided first race and a race already set to running skip the panel.
    // Where it is shown, closing it leads to the start sequence through OnHelpPanelClosed.
    if (!careerEvent && gameMode >= 2 && gameMode <= 4 && raceState != kRaceStateRunning && !firstRaceHelp)
    {
        Ref<SoundManager>(SoundManager::GetInstance())->PlayMusic(4);
        Ref<vantor::Action> closed = thunks::ActionOf<&RaceController::OnHelpPanelClosed>(this);
        Ref<RaceUiLoader>(raceUi)->SpawnPreRacePanel(Ref<CarController>(playerCar).Get(), closed.Get());
    }

    if (gameMode == 2)
        HookLapEvents();
    if (gameMode == 1)
        HookPenaltyEvents();
    if (firstRaceHelp)
        StartFirstRace();

    ApplyQualityLevel();
    ApplyCameraOption();
    HookHudGearButtons();

    Ref<RaceTimer> timer = raceTimer;
    timer->Bind(Ref<TrackLoader>(trackLoader)->GetTracker());
    // The mode has set the count by now: HookPenaltyEvents writes 1, HookLapEvents 2 and
    // SetUpCareerEvent the event's raceFactor. Moved above those calls, this line would take
    // whatever count was left from before. Modes 3 and 4 use the setting as they find it.
    timer->SetLapCount(GameGlobals::LastRaceSetting);
    timer->RefreshLapLabel();

    Ref<CarController> car = playerCar;
    LayerUtil::SetLayerRecursively(car->GetTransform(), Text(texts::kCarLayerName));
    // Done after the last placement, so the car settles on the ground at its final position.
    car->DropToGround();

    Ref<Drivetrain> drive = car->drivetrain;
    drivetrain = drive;
    Ref<Pedals> pedals = drive->pedals;
    pedals->SetThrottleValue(0.0f);
    pedals->brake = 0.0f;
    drive->handbrakeInput = true;
    drive->reverseAllowed = true;
    Ref<Gearbox> box = car->gearbox;
    gearbox = box;
    box->shiftEnabled = false;
    box->gear = 1;
    car->SetPhysicMaterialB();
    Ref<CarSteering> steer = car->steering;
    steering = steer;
    // For a rolling start the drivetrain is switched off and the steering locked, while Update
    // holds the car at rollingStartSpeed until the race state is a running one.
    if (rollingStartSpeed != 0.0f)
    {
        steer->steeringLocked = true;
        drive->enabled = false;
    }

    ghost = car->ghost;
    AddSaveAndLeave(ghost.Get(), this);

    RaceHud::ClearScreenFade();
    RaceUiLoader::RegisterRaceCameras();
    ConfigureModeWidgets();
    EnterStartPhase();
}

void RaceController::SpawnCar(GarageCar* garageCar)
{
    Ref<CarController> car = Ref<CarModelFactory>(carFactory)->BuildRaceCar(garageCar);
    drivetrain = car->drivetrain;
    steering = car->steering;
    // The cameras follow the car's body: it is the object the mounted cameras ride on.
    Ref<CameraDirector>(CameraDirector::instance)->target = car->body;
    playerCar = car;
    Ref<CarSwitchList>(cars)->Add(car);
}

// Later sources override earlier ones: the start point plus the slot's grid offset, then the
// alternative start with its heading, then the position configured for the track. The slot counts
// for the first of them alone. With one of them present the position is set afresh, so a second
// call with another slot replaces the first.
void RaceController::PlaceCarOnGrid(int32_t slot)
{
    Ref<CarController> car = playerCar;
    Ref<ke::Transform> transform = car->GetTransform();
    Ref<TrackSetup> setup = TrackSetup::instance;
    if (setup->startPoint)
        transform->set_position(
            ke::Vector3::Add(setup->startPoint->get_position(), GridSpacing::GridOffset(slot)));
    if (setup->alternativeStart)
    {
        Ref<ke::Transform> start = setup->alternativeStart;
        transform->set_position(start->get_position());
        // Just the heading is taken over, so a tilted marker does not tilt the car.
        transform->SetEulerAngles(ke::Vector3::Make(0.0f, start->GetEulerAngles().y, 0.0f));
    }
    const ke::Vector3 configured = Ref<TrackDefinition>(GameGlobals::CurrentTrack)->GetStartPosition();
    if (ke::Vector3::ApproxNotEquals(configured, ke::Vector3::Zero()))
        transform->set_position(configured);
    // The length is in millimetres: 4400 gives 4.4 m and a half length of 2.2 m. Moving back by
    // that much puts the nose, not the middle, of a car with a centred origin at the start point.
    // The heading has to be final by now, since the move follows the forward axis.
    const float halfLength = static_cast<float>(Ref<CarSpec>(car->spec)->lengthMm) * 0.001f * 0.5f;
    transform->set_position(ke::Vector3::Subtract(
        transform->get_position(), ke::Vector3::MultiplyByScalar(transform->GetForwardAxis(), halfLength)));
}

void RaceController::PlaceCar(ke::Vector3 position, ke::Vector3 eulerAngles)
{
    Ref<ke::Transform> transform = Ref<CarController>(playerCar)->GetTransform();
    transform->set_position(position);
    transform->SetEulerAngles(eulerAngles);
}

void RaceController::HookHudGearButtons()
{
    Ref<RaceHud> shown = hud;
    Ref<HudTouchButton>(shown->extraControlA)->onClick = thunks::ActionOf<&RaceController::ShiftUp>(this);
    Ref<HudTouchButton>(shown->extraControlB)->onClick = thunks::ActionOf<&RaceController::ShiftDown>(this);
}

void RaceController::SetUpCareerEvent()
{
    Ref<CareerEvent> event = careerEvent;
    raceState = event->raceKind;
    Ref<TrackLoader>(trackLoader)->Load(Ref<TrackDefinition>(event->track)->GetPrefabName());
    Ref<CarController> car = Ref<CarModelFactory>(carFactory)->BuildRaceCar(event->car.Get());
    playerCar = car;

    // Career rules: an object hit, a hard hit or three wheels off the track is enough to fail the
    // event, while an overturned car is put back and the event goes on.
    car->objectHitEvent =
        static_cast<ObjectHitHandler*>(vantor::DelegateCombine(car->objectHitEvent.Get(), HitHandler(this)));
    car->hardHitEvent = thunks::Added<&RaceController::OnHardHit>(car->hardHitEvent.Get(), this);
    car->overturnedEvent = thunks::Added<&RaceController::RespawnCar>(car->overturnedEvent.Get(), this);
    car->threeWheelsOffEvent =
        thunks::Added<&RaceController::OnWheelsOffTrack>(car->threeWheelsOffEvent.Get(), this);
    car->fourWheelsOffEvent =
        thunks::Added<&RaceController::OnWheelsOffTrack>(car->fourWheelsOffEvent.Get(), this);

    Ref<CheckpointTracker> tracker = CheckpointTracker::instance;
    tracker->finishAtLastGate = event->startFlag;
    GameGlobals::LastRaceSetting = event->raceFactor;
    Ref<RaceTimer>(raceTimer)->resetLapTime = false;
    Ref<RaceHud>(hud)->ApplyModeResult(event.Get());

    Ref<ke::GameObject> eventObject = Ref<RaceLoadingScreen>(RaceLoadingScreen::instance)
                                          ->GetLoadedObject(Text(texts::kRaceLoadingEventKey));
    // eventMode 1 is finished by stopping in the parking zone, so the last gate must not finish
    // it, whatever startFlag says. The handler goes on the car's own drivetrain because the
    // controller's field is filled later in OnLoaded, with the same object.
    if (event->eventMode == 1)
    {
        Ref<Drivetrain> drive = car->drivetrain;
        drive->stoppedCallback =
            thunks::Added<&RaceController::OnCarStopped>(drive->stoppedCallback.Get(), this);
        parkingZone = eventObject->GetComponentInSelfOrChildren<ParkingZone>();
        tracker->finishAtLastGate = false;
    }
    if (event->eventMode == 2)
    {
        Ref<EventGoal> goal = eventObject->GetComponentInSelfOrChildren<EventGoal>();
        eventGoal = goal;
        goal->goalEvent = thunks::Added<&RaceController::OnEventGoal>(goal->goalEvent.Get(), this);
    }
    // An event with an empty prefabPath queued nothing in Start, so there may be no object to
    // search. With no override set, OnLoaded places the car on the grid.
    if (ke::Object::Exists(eventObject.Get()))
        startOverride = eventObject->get_transform()->Find(Text(texts::kRaceStartOverrideName));
    rollingStartSpeed = event->startSpeed;
    rollingStartGear = event->startGear;

    Ref<EventInfoPanel> panel = Ref<RaceUiLoader>(raceUi)->SpawnEventInfoPanel();
    targetPanel = panel;
    panel->SetText1(event->goldThreshold.Get());
    panel->SetText2(event->silverThreshold.Get());
    panel->SetText3(event->bronzeThreshold.Get());
    // Read under the series key and event index that ShowCareerResult writes with, so the two must
    // stay in step.
    Ref<vantor::ManagedString> best =
        PlayerProfile::GetCareerBestResult(event->seriesKey.Get(), event->index);
    panel->SetText4(IsEmpty(best.Get()) ? Text(texts::kRaceNoBestResult) : best.Get());
}

// Sets mode 1 up as a single lap from a rolling start: grid slot 1 and 100 km/h, in the gear the
// drivetrain picks for that speed. It must run before OnLoaded tests rollingStartSpeed, or the
// steering would not be locked and the drivetrain would stay on.
void RaceController::HookPenaltyEvents()
{
    Ref<CarController> car = playerCar;
    SetFreeModeHandlers(car.Get(), this);
    car->offTrackPenalty = true;
    car->collisionPenalty = true;
    raceState = kRaceStateRolling;
    GameGlobals::LastRaceSetting = 1;
    PlaceCarOnGrid(1);
    rollingStartSpeed = 100.0f;
    rollingStartGear = Ref<Drivetrain>(car->drivetrain)->SelectGearForSpeed(100.0f);
}

void RaceController::HookLapEvents()
{
    SetFreeModeHandlers(Ref<CarController>(playerCar).Get(), this);
    GameGlobals::LastRaceSetting = 2;
}

// Decides what ends the race: the timer's raceComplete in career and modes 1, 2 and 4, the time
// limit in mode 3. Whichever of the two widgets the mode does not use is hidden. A replay does not
// come here, because OnLoaded has returned before.
void RaceController::ConfigureModeWidgets()
{
    Ref<RaceTimer> timer = raceTimer;
    switch (gameMode)
    {
    case 0:
    case 1:
    case 2:
        timer->raceComplete = thunks::Added<&RaceController::FinishRace>(timer->raceComplete.Get(), this);
        Ref<TimeLimit>(timeLimit)->GetGameObject()->SetActive(false);
        if (gameMode == 1)
            Ref<RaceHud>(hud)->ShowModePanels(1);
        break;
    case 3:
    {
        timer->GetGameObject()->SetActive(false);
        Ref<TimeLimit> limit = timeLimit;
        limit->SetSeconds(Ref<TrackDefinition>(GameGlobals::CurrentTrack)->GetTimeLimit());
        limit->expired = thunks::Added<&RaceController::FinishRace>(limit->expired.Get(), this);
        Ref<RaceUiLoader> ui = raceUi;
        ui->SpawnTouchControls();
        Ref<CarController> car = playerCar;
        Ref<DriftScore>(ui->GetDriftScore())->source = car->bodyMotion;
        car->fourWheelsOffEvent =
            thunks::Added<&RaceController::OnDriftFailed>(car->fourWheelsOffEvent.Get(), this);
        break;
    }
    case 4:
        timer->raceComplete = thunks::Added<&RaceController::FinishRace>(timer->raceComplete.Get(), this);
        Ref<TimeLimit>(timeLimit)->GetGameObject()->SetActive(false);
        ke::Object::Destroy(Ref<LeaderboardScreen>(LeaderboardScreen::Instance)->GetGameObject());
        break;
    default:
        break;
    }
}

void RaceController::EnsureReplayStore()
{
    // An existing store is kept, because it may hold the car and ghost frames of the race just
    // driven, which a replay needs.
    if (ke::Object::Exists(RaceCarryOver::Instance.Get()))
        return;
    Ref<ke::Object> prefab = ke::Resources::Load(Text(texts::kRaceReplayStorePrefab));
    ke::Object::Instantiate(prefab.Get());
}

void RaceController::Update()
{
    Ref<RaceLoadingScreen> screen = RaceLoadingScreen::instance;
    // OnLoaded fills the fields used below, so nothing further may run until loading is done.
    if (!screen->loaded)
        return;
    GameGlobals::EnsureInitialized();
    // Holds gear and speed of a rolling start frame by frame through the intro and the countdown;
    // once the state is 3 or 4 the car is let go. A speed of 0, the standing start, skips this.
    if (rollingStartSpeed != 0.0f && raceState != kRaceStateRunning && raceState != kRaceStateRunningAlt)
    {
        Ref<CarController>(playerCar)->SetPhysicMaterialA();
        Ref<Drivetrain>(drivetrain)->SetGear(rollingStartGear, rollingStartSpeed);
    }
    if (GameGlobals::RaceActive)
    {
        if (drivetrain)
        {
            Ref<Drivetrain> drive = drivetrain;
            Ref<InputNames> names = InputNames::instance;
            // Scheme 3 passes on the analogue values of the axes, scheme 4 reads keys, and schemes
            // 0 to 2 read the on-screen buttons, which are either on or off. With another scheme
            // the pedals keep their last values.
            switch (GameGlobals::ControlScheme)
            {
            case 3:
                Ref<Pedals>(drive->pedals)
                    ->SetThrottleValue(ke::Input::GetAxis(names->throttleAxisName.Get()));
                Ref<Pedals>(drive->pedals)->brake = ke::Input::GetAxis(names->brakeAxisName.Get());
                break;
            case 4:
                drive->SetThrottle(ke::Input::GetKey(KeyName(kThrottleKey)));
                drive->SetBrake(ke::Input::GetKey(KeyName(kBrakeKey)));
                break;
            case 0:
            case 1:
            case 2:
                drive->SetThrottle(AcceleratorButton::pressed);
                drive->SetBrake(BrakeButton::pressed);
                break;
            default:
                break;
            }
            drive->handbrakeInput = ke::Input::GetKey(KeyName(kHandbrakeKey)) ||
                                    ke::Input::GetButton(names->handbrakeButtonName.Get()) ||
                                    HandbrakeButton::pressed;
            if (GameGlobals::DriveModeOption == 1)
            {
                // The key and button tests here answer to the press and not to the holding, so a
                // held key shifts one gear.
                if (ke::Input::GetKeyDown(KeyName(kShiftUpKey)) ||
                    ke::Input::GetButtonDown(names->shiftUpButtonName.Get()))
                    Ref<Gearbox>(gearbox)->ShiftUp();
                if (ke::Input::GetKeyDown(KeyName(kShiftDownKey)) ||
                    ke::Input::GetButtonDown(names->shiftDownButtonName.Get()))
                    Ref<Gearbox>(gearbox)->ShiftDown();
            }
        }
        if (steering)
        {
            steering->keyRight = ke::Input::GetKey(KeyName(kSteerRightKey));
            steering->keyLeft = ke::Input::GetKey(KeyName(kSteerLeftKey));
        }
    }
    // Stands outside the RaceActive block, so the display still follows the car while it rolls out
    // after the finish. A replay is left out: its branch of OnLoaded returns before gearbox is
    // filled.
    if (gameMode != kGameModeReplay && drivetrain)
        Ref<RaceHud>(hud)->UpdateTachometer(drivetrain.Get(), gearbox.Get());
}

void RaceController::SwitchToNextCar()
{
    Ref<CarSwitchList> list = cars;
    // Wraps round: with three cars the index goes 0, 1, 2 and back to 0, and with one car it stays
    // 0. The list must hold at least one car, since index 0 is read even for an empty list.
    carIndex = carIndex >= list->Count() - 1 ? 0 : carIndex + 1;
    Ref<CarController> car = list->At(carIndex);
    playerCar = car;
    // The references cached from the car have to change together, or input, camera and ghost would
    // belong to different cars.
    drivetrain = car->drivetrain;
    gearbox = car->gearbox;
    steering = car->steering;
    Ref<CameraDirector>(CameraDirector::instance)->target = car->body;
    ghost = car->ghost;
}

void RaceController::ShiftUp()
{
    Ref<Gearbox>(gearbox)->ShiftUp();
}

void RaceController::ShiftDown()
{
    Ref<Gearbox>(gearbox)->ShiftDown();
}

// Puts the car back at the respawn point nearest to its body. The pose is set between
// FreezePhysics and EnablePhysics, so the simulation does not work against the move, and
// DropToGround follows once physics is on again. Where NoticesEnabled holds, the respawn also
// costs the clean lap.
void RaceController::RespawnCar()
{
    LoseCleanLap();
    Ref<CarController> car = playerCar;
    Ref<ke::Transform> point = Ref<RespawnPoints>(RespawnPoints::instance)
                                   ->FindNearest(Ref<ke::Transform>(car->body)->get_position());
    car->FreezePhysics();
    car->SetPose(point->get_position(), point->GetEulerAngles());
    car->EnablePhysics();
    car->DropToGround();
}
} // namespace game
