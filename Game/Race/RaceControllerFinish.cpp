// The race controller's end of a race: the incident rules (clean laps, zone counts, failed career events),
// the finish with what it records, the release of input and controls, and the career and free-race result
// flows with the reward showcase and the replay.

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/Career.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TargetTimes.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceControllerThunks.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/TriggerZones.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Race/TextFileStore.h"
#include "Game/Race/TextJoin.h"
#include "Game/Vehicle/CarModel.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"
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

// A parameterless delegate of the ghost recorder's StopRecording.
vantor::Action* StopRecordingOf(GhostRecorder* ghost)
{
    const vantor::Method* method =
        vantor::FindMethod(vantor::ClassOf<GhostRecorder>(), "StopRecording", 0, vantor::kSearchInstanceOnly);
    return vantor::DelegateNew<vantor::Action>(Ref<GhostRecorder>(ghost).Get(), method);
}

// The drivetrain's stopped callback gains the ghost's StopRecording: the replay ends with the car at rest.
void StopGhostWhenStopped(Drivetrain* drivetrain, GhostRecorder* ghost)
{
    Ref<Drivetrain> drive = drivetrain;
    Ref<vantor::Action> stop = StopRecordingOf(ghost);
    // Combining keeps whatever else listens for the stop. ResetAfterFinish holds the brake on
    // full, and the recording ends once the car has come to rest, so the roll-out after the finish
    // is still part of the ghost.
    drive->stoppedCallback =
        static_cast<vantor::Action*>(vantor::DelegateCombine(drive->stoppedCallback.Get(), stop.Get()));
}

ObjectHitHandler* HitHandlerOf(RaceController* self)
{
    // A fresh delegate with the same target and method as the one the set-up attached.
    // UnhookEvents hands it to DelegateRemove, which looks for a match by those two and not by the
    // object itself.
    return ObjectHitHandler::New(self, vantor::MethodOf<&thunks::CallInt<&RaceController::OnCarHitObject>>());
}
} // namespace

// The result panel spawned, RestartRace and SaveAndLeave added to its shown and hidden callbacks.
ResultNoticePanel* RaceController::SpawnResultPanelWithActions()
{
    Ref<ResultNoticePanel> panel = Ref<RaceUiLoader>(raceUi)->SpawnResultPanel();
    panel->onShown = thunks::Added<&RaceController::RestartRace>(panel->onShown.Get(), this);
    Ref<vantor::Action> leave = thunks::SaveAndLeaveAction(this);
    panel->onHidden =
        static_cast<vantor::Action*>(vantor::DelegateCombine(panel->onHidden.Get(), leave.Get()));
    return panel.Get();
}

// Gate for the clean-lap and zone rules. With TargetChecksEnabled set, modes 1, 2 and 3 pass until
// finished is set, while career (0) and mode 4 are turned away from the start. UnhookEvents leaves
// some handlers attached, among them those of collisionEvent and triggerZoneEvent; the finished
// test keeps them without effect after the finish.
bool RaceController::NoticesEnabled()
{
    GameGlobals::EnsureInitialized();
    return GameGlobals::TargetChecksEnabled && gameMode != kGameModeCareer && gameMode != 4 && !finished;
}

void RaceController::CountZonePassed()
{
    if (!NoticesEnabled())
        return;
    Ref<RaceResults::IntList> counts = RaceResults::GetLapCounts();
    // The lap number is used directly as the index, so the list must have an entry for it. With 2
    // stored for lap 1, the next zone stores 3 and the message ends in 3.
    const int32_t lap = Ref<RaceTimer>(RaceTimer::instance)->GetCurrentLap();
    const int32_t count = counts->At(lap) + 1;
    RaceResults::IntList::set_Item(counts.Get(), lap, count, nullptr);
    const std::string number = std::to_string(count);
    Ref<HudMessageLabel>(HudMessageLabel::instance)
        ->Show(JoinTexts({Localisation::Get(texts::kRaceZoneKey), Text(texts::kRaceZoneSeparator),
                          Text(number.c_str())}),
               ke::Color::Yellow(), ke::Color::Make(1.0f, 0.5f, 0.0f));
}

// Several events can lead here for one incident. The first call clears the flag of the current
// lap, and later calls in that lap return at the flag test, so the message comes up once per lap.
// Mode 3 clears the flag without a message.
void RaceController::LoseCleanLap()
{
    if (!NoticesEnabled())
        return;
    Ref<RaceResults::BoolList> clean = RaceResults::GetCleanLaps();
    const int32_t lap = Ref<RaceTimer>(RaceTimer::instance)->GetCurrentLap();
    if (!clean->At(lap))
        return;
    const ke::Color red = ke::Color::Make(1.0f, 0.0f, 0.0f);
    if (gameMode == 1)
        Ref<HudMessageLabel>(HudMessageLabel::instance)
            ->Show(Localisation::Get(texts::kRaceCleanLapLostKey1), red, red);
    if (gameMode == 2)
        Ref<HudMessageLabel>(HudMessageLabel::instance)
            ->Show(Localisation::Get(texts::kRaceCleanLapLostKey2), red, red);
    RaceResults::BoolList::set_Item(clean.Get(), lap, false, nullptr);
}

void RaceController::OnPenaltyEvent()
{
    LoseCleanLap();
}

void RaceController::OnAnyCollision()
{
    LoseCleanLap();
}

// In a free race an object hit costs the clean lap and driving goes on. In a career event it ends
// the event as failed, whatever was hit, since the argument is not read.
void RaceController::OnCarHitObject(int32_t)
{
    LoseCleanLap();
    if (!careerEvent)
        return;
    // Unhooking comes first, so that further hits while the car is still rolling cannot open a
    // second result panel. ResetAfterFinish comes last and takes the controls away. OnHardHit and
    // OnWheelsOffTrack keep the same order.
    UnhookEvents();
    ShowEventFailed(4);
    ResetAfterFinish();
}

// Attached by SetUpCareerEvent alone, so it can end the event without testing careerEvent. In
// career mode NoticesEnabled is false and the LoseCleanLap call has no effect.
void RaceController::OnHardHit()
{
    LoseCleanLap();
    UnhookEvents();
    ShowEventFailed(5);
    ResetAfterFinish();
}

// Serves both the three-wheel and the four-wheel event of a career car. UnhookEvents takes it off
// both, so a car that goes on from three wheels to four fails the event once.
void RaceController::OnWheelsOffTrack()
{
    LoseCleanLap();
    UnhookEvents();
    ShowEventFailed(3);
    ResetAfterFinish();
}

// Attached for career events of eventMode 1. A stop is the finish when allWheelsIn is set at that
// moment; otherwise the event goes on and the next stop is tested again.
void RaceController::OnCarStopped()
{
    if (parkingZone && parkingZone->allWheelsIn)
        FinishRace();
}

void RaceController::OnEventGoal()
{
    FinishRace();
}

void RaceController::OnDriftFailed()
{
    Ref<DriftScore>(Ref<RaceUiLoader>(raceUi)->GetDriftScore())->Fail();
}

// Closes a career event as failed. The callers pass 3 for wheels off the track, 4 for a hit object
// and 5 for a hard hit; 0 to 2 are taken by the medals, which ShowCareerResult passes to the same
// SetKind. Neither a best result nor a medal is written to the profile on this path.
void RaceController::ShowEventFailed(int32_t kind)
{
    Ref<RaceTimer> timer = raceTimer;
    timer->raceComplete = thunks::Removed<&RaceController::FinishRace>(timer->raceComplete.Get(), this);
    StopGhostWhenStopped(drivetrain.Get(), ghost.Get());
    Ref<ResultNoticePanel> panel = SpawnResultPanelWithActions();
    panel->SetKind(kind);
}

// Reached from the timer's raceComplete, the time limit of mode 3, a car stopped in the parking
// zone and an event goal. The order matters: finished and the unhooking shut off the incident
// rules, then time or score is read into RaceResults, then the result is shown, and
// ResetAfterFinish stops timer and car last.
void RaceController::FinishRace()
{
    finished = true;
    UnhookEvents();
    Ref<RaceHud>(RaceHud::instance)->HideRaceStartObject();
    RaceResults::SetGameMode(gameMode);

    Ref<RaceTimer> timer = raceTimer;
    if (gameMode == 1 || gameMode == 2)
    {
        Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
        Ref<TargetTime> target = TargetTimeTable::Find(gameMode, modeVariant, track->GetId());
        // Compares the total time text with the target for this mode, variant and track, so the
        // table needs an entry for that combination. What the setter receives is whether the
        // target was beaten.
        RaceResults::SetTargetsEnabled(
            TargetTimeTable::IsBeaten(timer->FormatTotal(), target->GetTimeText()));
        RaceResults::SetAchievedValue(target->GetReward());
    }
    switch (gameMode)
    {
    case 1:
        RaceResults::SetRaceTime(timer->GetTotalTime());
        RaceResults::SetResultIndex(0);
        RaceResults::SetRaceTimeText(timer->FormatTotal());
        break;
    case 2:
        RaceResults::SetRaceTime(timer->GetTotalTime());
        RaceResults::SetResultIndex(timer->GetBestLapNumber());
        RaceResults::SetRaceTimeText(timer->FormatTotal());
        break;
    case 3:
    {
        Ref<DriftScore> score = Ref<RaceUiLoader>(raceUi)->GetDriftScore();
        // Banked and switched off before the total is read, so that the score stored here and the
        // one ShowFreeRaceResult reads afterwards are the same.
        score->Bank();
        score->active = false;
        RaceResults::SetScore(score->GetTotal());
        break;
    }
    case 4:
        // The results show and keep the race time: stored as the text alone, every race of the mode
        // showed 00:00.000 and kept it as its best.
        RaceResults::SetRaceTime(timer->GetTotalTime());
        RaceResults::SetRaceTimeText(timer->FormatTotal());
        break;
    default:
        break;
    }
    Ref<SoundManager>(SoundManager::GetInstance())->PlaySound(6);
    if (careerEvent)
    {
        ShowCareerResult();
    }
    else
    {
        UnhookEvents();
        ShowFreeRaceResult();
    }
    ResetAfterFinish();
}

// Takes the controller off the events that finish the race, fail it or respawn the car. It removes
// the career handlers and those of mode 3 alike, whichever mode is running: removing a handler
// that was not attached leaves the callback as it was. For the same reason it can run twice, as it
// does at the end of a free race.
void RaceController::UnhookEvents()
{
    if (raceTimer)
        raceTimer->raceComplete =
            thunks::Removed<&RaceController::FinishRace>(raceTimer->raceComplete.Get(), this);
    if (playerCar)
    {
        Ref<CarController> car = playerCar;
        car->hardHitEvent = thunks::Removed<&RaceController::OnHardHit>(car->hardHitEvent.Get(), this);
        car->threeWheelsOffEvent =
            thunks::Removed<&RaceController::OnWheelsOffTrack>(car->threeWheelsOffEvent.Get(), this);
        car->fourWheelsOffEvent =
            thunks::Removed<&RaceController::OnWheelsOffTrack>(car->fourWheelsOffEvent.Get(), this);
        car->threeWheelsOffEvent =
            thunks::Removed<&RaceController::OnDriftFailed>(car->threeWheelsOffEvent.Get(), this);
        car->fourWheelsOffEvent =
            thunks::Removed<&RaceController::OnDriftFailed>(car->fourWheelsOffEvent.Get(), this);
        car->hardHitEvent = thunks::Removed<&RaceController::OnDriftFailed>(car->hardHitEvent.Get(), this);
        Ref<ObjectHitHandler> hit = HitHandlerOf(this);
        car->objectHitEvent =
            static_cast<ObjectHitHandler*>(vantor::DelegateRemove(car->objectHitEvent.Get(), hit.Get()));
        car->overturnedEvent = thunks::Removed<&RaceController::RespawnCar>(car->overturnedEvent.Get(), this);
    }
    if (eventGoal)
        eventGoal->goalEvent =
            thunks::Removed<&RaceController::OnEventGoal>(eventGoal->goalEvent.Get(), this);
    if (parkingZone && drivetrain)
        drivetrain->stoppedCallback =
            thunks::Removed<&RaceController::OnCarStopped>(drivetrain->stoppedCallback.Get(), this);
}

void RaceController::ResetAfterFinish()
{
    // Has to be cleared, or Update would write the player's pedal and handbrake input over the
    // values set below in the next frame.
    GameGlobals::RaceActive = false;
    Ref<Drivetrain> drive = drivetrain;
    Ref<Pedals> pedals = drive->pedals;
    // No throttle and full brake bring the car to rest, and its stop is what ends the ghost
    // recording.
    pedals->SetThrottleValue(0.0f);
    pedals->brake = 1.0f;
    drive->handbrakeInput = false;
    drive->reverseAllowed = false;
    Ref<RaceTimer>(raceTimer)->running = false;
    Ref<TimeLimit>(timeLimit)->running = false;
    // The button states are static and outlive the buttons: with a finger still down when the
    // controls are hidden, they could stay pressed into the next race.
    AcceleratorButton::pressed = false;
    BrakeButton::pressed = false;
    Ref<RaceHud> shown = hud;
    shown->HideDriveControls();
    shown->HideRaceControls();
    Ref<CameraDirector>(CameraDirector::instance)->SelectViewByName(Text(texts::kChaseViewName));
    ke::QualitySettings::set_shadowDistance(100.0f);
}

void RaceController::ShowCareerResult()
{
    Ref<RaceTimer> timer = raceTimer;
    timer->raceComplete = thunks::Removed<&RaceController::FinishRace>(timer->raceComplete.Get(), this);
    StopGhostWhenStopped(drivetrain.Get(), ghost.Get());

    Ref<CareerEvent> event = careerEvent;
    Ref<vantor::ManagedString> result = timer->GetLapText();
    Ref<vantor::ManagedString> best =
        CareerSeries::BetterResult(careerSeries.Get(), result.Get(), event.Get());
    const int32_t medal = CareerEvent::ComputeMedal(result.Get(), event.Get());
    Ref<ResultNoticePanel> panel = SpawnResultPanelWithActions();
    panel->SetKind(medal);

    Ref<vantor::ManagedString> optionName = Ref<RaceOption>(GameMode::GetRaceOption(raceOption))->GetName();
    PlayerProfile::SetCareerBestResult(event->seriesKey.Get(), event->index, best.Get());
    // A value outside 0 to 2 stores no medal; the test also keeps the index into kRaceMedalKeys in
    // range.
    if (medal >= 0 && medal <= 2)
    {
        const std::string entry = std::to_string(event->index);
        // A medal brings the ones after it along: medal 0 marks 0, 1 and 2, medal 1 marks 1 and 2,
        // and medal 2 marks itself. The marks are kept per race option.
        for (int32_t mark = medal; mark <= 2; ++mark)
            PlayerProfile::SetMedal(Text(texts::kCareerGroupKey), event->seriesKey.Get(), Text(entry.c_str()),
                                    optionName.Get(), Text(texts::kRaceMedalKeys[mark]));
        ProfileSync::EnsureInitialized();
        ProfileSync::UploadNeeded = true;
    }
    ke::Debug::Log(Text(texts::kRaceCareerResultLog));
    // Collected after the best result and the medals are stored, and kept in a static field, so
    // that the reveal screen can still find the list after a scene change.
    RewardRevealScreen::PendingAchievements =
        Achievement::CollectNewlyReached(gameMode, modeVariant, raceOption);
}

// Shows the total time in modes 1, 2 and 4 and the drift score in mode 3, then waits for the
// player: the flow goes on in OnFreeResultContinue once the banner is hidden.
void RaceController::ShowFreeRaceResult()
{
    Ref<RaceHud> shown = hud;
    if (gameMode == 1 || gameMode == 2 || gameMode == 4)
        shown->ShowNotice(Localisation::Get(texts::kRaceResultTitleKey),
                          Ref<RaceTimer>(RaceTimer::instance)->FormatTotal(), false);
    if (gameMode == 3)
    {
        Ref<DriftScore> score = Ref<RaceUiLoader>(raceUi)->GetDriftScore();
        const std::string total = std::to_string(score->GetTotal());
        shown->ShowNotice(Localisation::Get(texts::kRaceScoreTitleKey),
                          JoinTexts({Text(total.c_str()), Text(texts::kRaceScoreSuffix)}), false);
        Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
        Ref<GameMode> mode = GameMode::FindById(gameMode);
        Ref<GarageCar> garage = Ref<CarController>(playerCar)->garageCar;
        PlayerProfile::SetRaceBestResult(track->GetId(), mode->key.Get(),
                                         Ref<CarInfo>(garage->carInfo)->GetName(), Text(total.c_str()));
    }
    Ref<NoticeBanner>(shown->noticeBanner)->onHidden =
        thunks::ActionOf<&RaceController::OnFreeResultContinue>(this);
    StopGhostWhenStopped(drivetrain.Get(), ghost.Get());
}

void RaceController::OnFreeResultContinue()
{
    Ref<NoticeBanner> banner = Ref<RaceHud>(hud)->noticeBanner;
    banner->onHidden = thunks::Removed<&RaceController::OnFreeResultContinue>(banner->onHidden.Get(), this);
    // Mode 4 leaves before the leaderboard is touched, because ConfigureModeWidgets has destroyed
    // the leaderboard's object in this mode.
    if (gameMode == 4)
    {
        SaveAndLeave();
        return;
    }
    if (gameMode < 1 || gameMode > 3)
    {
        AfterLeaderboard();
        return;
    }
    // The result is submitted under a player name; without one the flow skips the board and goes
    // on as if it had been closed.
    Ref<vantor::ManagedString> name = PlayerAccount::GetPlayerName();
    if (name == nullptr || name->length == 0)
    {
        AfterLeaderboard();
        return;
    }
    Ref<vantor::ManagedString> result = vantor::StringReplace(
        Ref<RaceTimer>(RaceTimer::instance)->FormatTotal(), Text(texts::kResultSeparatorText), nullptr);
    Ref<LeaderboardScreen> board = LeaderboardScreen::Instance;
    Ref<ke::GameObject>(board->GetGameObject())->SetActive(true);
    board->ClearEntries();
    board->SubmitResult(Ref<CarController>(playerCar)->garageCar.Get(), gameMode,
                        GameGlobals::CurrentTrack.Get(), result.Get());
    board->OnOpened = thunks::ActionOf<&RaceController::AfterLeaderboard>(this);
    board->OnClosed = thunks::ActionOf<&RaceController::AfterLeaderboard>(this);
}

void RaceController::AfterLeaderboard()
{
    if (RaceResults::targetBeaten)
        FadeToRewardShowcase();
    else
        SaveAndLeave();
}

void RaceController::FadeToRewardShowcase()
{
    Ref<ScreenFader>(RaceHud::GetScreenFader())
        ->FadeOutThen(thunks::ActionOf<&RaceController::ShowRewardShowcase>(this), 1.0f);
}

// Runs behind the dark screen, between the fade of FadeToRewardShowcase and the FadeIn below, so
// the exchange of car, cameras and HUD is not seen.
void RaceController::ShowRewardShowcase()
{
    Ref<CarController> car = playerCar;
    Ref<CarModel> display = Ref<CarModelFactory>(carFactory)
                                ->BuildCarModel(car->garageCar.Get(), false, GameGlobals::GraphicsLevel,
                                                ke::Vector3::Zero(), ke::Vector3::Make(0.0f, 32.0f, 0.0f));
    Ref<CameraDirector>(CameraDirector::instance)->DisableAllCameras();
    Ref<ke::GameObject>(showcaseRoot)->SetActive(true);
    // The race car's body model stands on the display model's wheels: the body (the cameras' target, with
    // its physics) and the race car's visual wheels go at the end of the frame, the model moves out first.
    ke::Object::Destroy(car->bodyObject.Get());
    Ref<vantor::ArrayOf<Ref<ke::Component>>> rims = car->rimParts;
    for (uint32_t i = 0; i < 4; ++i)
    {
        Ref<ke::Transform> wheel = Ref<ke::Component>((*rims)[i])->GetTransform();
        // Three parents above the rim stands the object that holds the whole wheel. The depth is
        // fixed by the car model's hierarchy; a level added or removed there would make this loop
        // end on the wrong object.
        for (int32_t level = 0; level < 3; ++level)
            wheel = wheel->get_parent();
        ke::Object::Destroy(wheel->GetGameObject());
    }
    Ref<ke::Transform> modelRoot = Ref<SuspensionRig>(car->rig)->bodyModel;
    modelRoot->SetParent(Ref<ke::GameObject>(display->root)->get_transform(), true);
    // Zeroing the local position and angles sets the body exactly on the display model's root,
    // wherever the race ended.
    modelRoot->set_localPosition(ke::Vector3::Zero());
    modelRoot->set_localEulerAngles(ke::Vector3::Zero());
    Ref<RaceHud> shown = hud;
    shown->HideModePanels();
    shown->HideRaceStartObject();
    shown->HideDriveControls();
    Ref<ScreenFader>(RaceHud::GetScreenFader())->FadeIn(1.0f);
    Ref<ResultTargetsPanel> panel = vantor::Cast<ResultTargetsPanel>(rewardPanel.Get());
    Ref<ke::GameObject>(panel->GetGameObject())->SetActive(true);
    panel->StartSequence();
    panel->onFinished = thunks::ActionOf<&RaceController::LeaveAfterReward>(this);
}

void RaceController::LeaveAfterReward()
{
    SaveAndLeave();
}

void RaceController::StartReplay()
{
    ke::Debug::Log(Text(texts::kRaceStartReplayLog));
    GameGlobals::RacePhase = 2;
    Ref<ScreenFader> fader = RaceHud::GetScreenFader();
    fader->SetOpacity(0.0f);
    Ref<RaceHud> shown = hud;
    shown->HideTrackMarker();
    shown->HideRaceStartObject();
    shown->HideModePanels();
    shown->HideFinishMenu();
    shown->ShowReplayHud();
    Ref<GhostRecorder>(ghost)->StartPlayback();
    Ref<RaceTimer>(raceTimer)->Restart();
    Ref<CarController> car = playerCar;
    car->ClearSkidMarks();
    car->FreezePhysics();
    Ref<CameraDirector>(CameraDirector::instance)->ActivateNearestTrackside();
    // The opacity went to 0 before the HUD was switched and goes to 1 after the camera is chosen,
    // so FadeIn starts from full dark and reveals the finished replay view.
    fader->SetOpacity(1.0f);
    fader->FadeIn(1.0f);
    Ref<SoundManager> sound = SoundManager::GetInstance();
    sound->SetEffectsVolume(0.0f);
    sound->FadeInEffects(3.0f);
}

// Leads from the pre-race panel to the start. Music and screen fade together over 0.8 s and
// RunStartSequence follows the screen's fade. Without a HUD the music fade is all that happens and
// the start sequence is not called.
void RaceController::OnHelpPanelClosed()
{
    Ref<SoundManager>(SoundManager::GetInstance())->FadeOutMusic(0.8f);
    if (hud)
        Ref<ScreenFader>(RaceHud::GetScreenFader())
            ->FadeOutThen(thunks::ActionOf<&RaceController::RunStartSequence>(this), 0.8f);
}

vantor::ManagedString* RaceController::GhostText()
{
    // The recorder comes from the car the player drives now, not from the controller's ghost
    // field.
    Ref<CarController> car = playerCar;
    return Ref<GhostRecorder>(car->ghost)->Serialize(car.Get(), GameGlobals::CurrentTrack.Get());
}

void RaceController::SaveGhostToFile()
{
    Ref<vantor::ManagedString> text = GhostText();
    Ref<vantor::ManagedString> folder =
        JoinTexts({ke::Application::get_dataPath(), Text(texts::kRaceGhostFolderSuffix)});
    TextFileStore::WriteText(folder.Get(), Text(texts::kRaceGhostFileName), text.Get());
}

void RaceController::LogGhost()
{
    ke::Debug::Log(GhostText());
}

void RaceController::LogText(vantor::ManagedString* text)
{
    ke::Debug::Log(text);
}
} // namespace game
