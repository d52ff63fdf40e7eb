/*
 * Holds the race's shared state, applies graphics and camera settings, and carries out restart,
 * exit and the end of the first-race hint. Settings flow from GameGlobals into the light, the car,
 * the road material and the chase cameras. Restart and exit each hand the screen fader a managed
 * delegate, and the work continues in ReloadRaceScene or LeaveRace, which set the race phase and
 * clear the pause flag. The class tables at the end make these methods known to the managed
 * runtime, which the delegates depend on.
 */
#include "Game/Race/RaceController.h"

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/Career.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/TrackLoader.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Race/Cameras/ShotCameras.h"
#include "Game/Race/RaceControllerThunks.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Race/TriggerZones.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

// These statics belong to the class, not to one controller. ReloadRaceScene does not clear them,
// so mode, option and career event carry over into the reloaded race.
Ref<RaceController> RaceController::instance;
Ref<CarController> RaceController::playerCar;
Ref<ke::GameObject> RaceController::sceneRoot;
int32_t RaceController::gameMode = 0;
int32_t RaceController::modeVariant = 0;
int32_t RaceController::raceOption = 0;
Ref<CareerSeries> RaceController::careerSeries;
// A non-null event takes precedence over the other conditions when LeaveRace picks the next scene.
Ref<CareerEvent> RaceController::careerEvent;
bool RaceController::firstRaceHelp = false;
bool RaceController::navigationLocked = false;
// Both delegates wrap static functions and hold no controller, so one object of each can be built
// on first use and kept.
Ref<vantor::Action> RaceController::cachedHintClosedAction;
Ref<vantor::Action> RaceController::cachedReloadAction;

namespace
{
constexpr float kRestartFadeSeconds = 1.0f;
constexpr float kLeaveFadeSeconds = 2.0f;
constexpr float kTracksideShadowDistance = 100.0f;
constexpr float kRaceShadowDistance = 15.0f;
constexpr int32_t kSystemSleepTimeout = -2;

// Makes a runtime-callable function for each parameterless void method given as the template
// argument. The call through a member pointer needs a raw pointer, hence the explicit operator->.
template <void (RaceController::*Fn)()> void ControllerEntry(RaceController* self, const Method*)
{
    Ref<RaceController> held(self);
    (held.operator->()->*Fn)();
}
// Static methods have no object, so the first argument is ignored.
template <void (*Fn)()> void StaticEntry(void*, const Method*)
{
    Fn();
}
// The null target marks a delegate without an object. Its method is found through the same
// StaticEntry instantiation that the class table registers, so a function used here needs its
// VANTOR_STATIC_METHOD line below.
template <void (*Fn)()> vantor::Action* StaticAction()
{
    return vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&StaticEntry<Fn>>());
}

// The chase cameras' way of following for each camera option.
struct CameraFollow
{
    bool useTravelHeading;
    float yawFollowRate; // [1/s]
};
// Indexed by the camera option. Option 1 turns the camera far faster than option 0 (30 against
// 3.8), and option 2 is the one that uses the travel heading. The range check in ApplyCameraOption
// must change together with the number of rows.
constexpr CameraFollow kCameraFollows[] = {{false, 3.8f}, {false, 30.0f}, {true, 3.5f}};

void SetFollow(ChaseCamera* camera, const CameraFollow& follow)
{
    Ref<ChaseCamera> held(camera);
    held->useTravelHeading = follow.useTravelHeading;
    held->yawFollowRate = follow.yawFollowRate;
}
} // namespace

// Pushes the graphics level into four places. The scene light, the player car and the track setup
// must exist by then, since each is used directly.
void RaceController::ApplyQualityLevel()
{
    // GameGlobals is initialized before its statics are read, here and in the other methods that
    // use them.
    GameGlobals::EnsureInitialized();
    const int32_t level = GameGlobals::GraphicsLevel;
    // Level 2 gives 4 samples, level 1 gives 2, and any other level turns anti-aliasing off.
    ke::QualitySettings::set_antiAliasing(level == 2 ? 4 : level == 1 ? 2 : 0);
    // Levels 1 and 2 share hard shadows; any other level has none.
    Ref<ke::Light>(Ref<SceneLightRef>(SceneLightRef::instance)->light)
        ->set_shadows(level == 1 || level == 2 ? ke::LightShadows::Hard : ke::LightShadows::None);
    Ref<CarController>(playerCar)->ApplyQualityLevel(level);
    Ref<ke::Material> road(Ref<TrackSetup>(TrackSetup::instance)->roadMaterial);
    // The shader is chosen from the road material itself and the level, then set on that same
    // material.
    road->set_shader(CarMaterials::ChooseSceneShader(road.Get(), level));
}

void RaceController::ApplyCameraOption()
{
    GameGlobals::EnsureInitialized();
    // The option is read from DetailLevel, the same global that CarDisplayStage passes to
    // BuildCarModel, so a change to its values affects both.
    const int32_t option = GameGlobals::DetailLevel;
    // Values outside the table leave both cameras with the settings they had.
    if (option < 0 || option > 2)
        return;
    // Both chase cameras get the same row, so switching between them does not change how they
    // follow.
    SetFollow(ChaseCamera::instance.Get(), kCameraFollows[option]);
    SetFollow(ChaseCameraAlt::instance.Get(), kCameraFollows[option]);
}

void RaceController::CycleCameraView()
{
    Ref<CameraDirector> director(CameraDirector::instance);
    // The switch comes first because the lines below ask about the camera that is active
    // afterwards.
    director->NextView();
    const bool trackside = director->HasTracksideName(Ref<ke::Camera>(director->activeCamera).Get());
    // A trackside camera gets shadows out to 100 units, the other views out to 15. The value is
    // set on each switch, so going back to a car view shortens the distance again.
    ke::QualitySettings::set_shadowDistance(trackside ? kTracksideShadowDistance : kRaceShadowDistance);
    GameGlobals::EnsureInitialized();
    // The view is remembered as the player's choice except in phase 2, where switching leaves the
    // stored choice untouched.
    if (GameGlobals::RacePhase != 2)
        GameGlobals::ChosenCameraView = director->GetViewIndex();
}

void RaceController::RestartRace()
{
    // Normal speed is restored before the fade, so a paused or slowed race does not carry its time
    // scale into it.
    ke::Time::set_timeScale(1.0f);
    if (!cachedReloadAction)
        cachedReloadAction = StaticAction<&RaceController::ReloadRaceScene>();
    // The scene is not reloaded here; that is left to the delegate passed with the one-second
    // fade.
    Ref<ScreenFader>(RaceHud::GetScreenFader())->FadeOutThen(cachedReloadAction.Get(), kRestartFadeSeconds);
}

// Static, so the cached delegate can run it without keeping a controller alive.
void RaceController::ReloadRaceScene()
{
    // The name table is indexed by SceneId, so its order must follow the enum. The load is
    // asynchronous, and the lines below run without waiting for it.
    ke::Application::LoadLevelAsync(vantor::StringNew(texts::kSceneNames[static_cast<int32_t>(SceneId::Race)]), -1,
                                    false, false);
    Ref<SoundManager>(SoundManager::GetInstance())->SetEffectsVolume(1.0f);
    ke::Time::set_timeScale(1.0f);
    PlayerProfile::paused = false;
    GameGlobals::EnsureInitialized();
    // Phase 1 is set here and phase 0 in LeaveRace, so a restart and an exit leave different
    // phases behind.
    GameGlobals::RacePhase = 1;
}

void RaceController::SaveAndLeave()
{
    // Saving comes before the fade, so the profile is already written if the game is closed during
    // those two seconds.
    PlayerProfile::Save();
    ke::Time::set_timeScale(1.0f);
    // Sound and picture use the same duration, so they fade out together.
    Ref<SoundManager>(SoundManager::GetInstance())->FadeOutEffects(kLeaveFadeSeconds);
    // This delegate is bound to the current controller, because LeaveRace reads its `finished`
    // flag. It is therefore built on each call and not cached like the static ones.
    Ref<vantor::Action> leave(
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&ControllerEntry<&RaceController::LeaveRace>>()));
    Ref<ScreenFader>(RaceHud::GetScreenFader())->FadeOutThen(leave.Get(), kLeaveFadeSeconds);
}

void RaceController::LeaveRace()
{
    // Set again because the time scale may have changed during the fade since SaveAndLeave.
    ke::Time::set_timeScale(1.0f);
    ke::Screen::set_sleepTimeout(kSystemSleepTimeout);
    GameGlobals::EnsureInitialized();
    GameGlobals::RacePhase = 0;
    PlayerProfile::paused = false;
    Ref<CarController> car(playerCar);
    // The car's data and the ghost's frames go into the carry-over object before navigation
    // starts, while the player car of this race is still at hand.
    Ref<RaceCarryOver> carryOver(RaceCarryOver::GetInstance());
    carryOver->Car = car->garageCar;
    carryOver->GhostFrames = Ref<GhostRecorder>(car->ghost)->Frames;
    Ref<SceneNavigator> navigator(SceneNavigator::New());
    // The order of the tests matters. A career event leads to the rewards even when the race was
    // not finished. Without an event, a replay or an unfinished race returns to the main menu, and
    // a finished race of another mode goes to the results.
    if (careerEvent)
        navigator->GoToScene(SceneId::RaceRewards);
    else if (gameMode == kGameModeReplay || !finished)
        navigator->GoToScene(SceneId::MainMenu);
    else
        navigator->GoToScene(SceneId::Results);
}

// Pause is toggled, not cleared, so this relies on the race being paused while the hint is open;
// called at another time, it would pause the race.
void RaceController::EndFirstRaceHint()
{
    Ref<RaceHud> hud(RaceHud::instance);
    hud->CloseHelp();
    hud->TogglePause();
}

// Repeated calls return the same delegate. The static field keeps the reference, so the caller
// receives a plain pointer.
vantor::Action* RaceController::GetHintClosedAction()
{
    if (!cachedHintClosedAction)
        cachedHintClosedAction = StaticAction<&RaceController::EndFirstRaceHint>();
    return cachedHintClosedAction.Get();
}

namespace
{
namespace thunks = racecontrollerthunks;

// The functions from here on are written out where a signature has arguments or a result, which
// ControllerEntry and StaticEntry do not cover, or where the body does more than forward a call.
void RaceController_EnsureReplayStore(void*, const Method*)
{
    RaceController::EnsureReplayStore();
}
bool RaceController_NoticesEnabled(RaceController* self, const Method*)
{
    return Ref<RaceController>(self)->NoticesEnabled();
}
void RaceController_SpawnCar(RaceController* self, GarageCar* car, const Method*)
{
    Ref<RaceController>(self)->SpawnCar(car);
}
void RaceController_PlaceCar(RaceController* self, ke::Vector3 position, ke::Vector3 euler, const Method*)
{
    Ref<RaceController>(self)->PlaceCar(position, euler);
}
void RaceController_LogText(void*, vantor::ManagedString* text, const Method*)
{
    RaceController::LogText(text);
}
Ref<vantor::Object> RaceStartSequenceIterator_get_Current(RaceStartSequenceIterator* self, const Method*)
{
    return Ref<RaceStartSequenceIterator>(self)->GetCurrent();
}
bool RaceStartSequenceIterator_MoveNext(RaceStartSequenceIterator* self, const Method*)
{
    return Ref<RaceStartSequenceIterator>(self)->MoveNext();
}
void RaceStartSequenceIterator_Reset(RaceStartSequenceIterator* self, const Method*)
{
    Ref<RaceStartSequenceIterator>(self)->Reset();
}
void RaceController_ctor(RaceController* self, const Method*)
{
    Ref<RaceController>(self)->Construct();
}
// Sets two of the statics to the values their definitions already give them; the other statics are
// left as they are.
void RaceController_cctor(void*, const Method*)
{
    RaceController::raceOption = 0;
    RaceController::firstRaceHelp = false;
}
} // namespace

// The strings are the names the runtime sees, and each is paired with the function that receives
// the call. Methods without an object use VANTOR_STATIC_METHOD. LeaveRace, ReloadRaceScene and
// EndFirstRaceHint are also delegate targets, so their thunks here must stay the same
// instantiations that MethodOf names above.
VANTOR_CLASS_BEGIN(RaceController, "", "RaceController", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(playerCar, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(sceneRoot, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(gameMode, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(modeVariant, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(raceOption, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(careerSeries, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(careerEvent, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(firstRaceHelp, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(navigationLocked, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(cachedHintClosedAction, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(cachedReloadAction, vantor::kFieldPrivate)
VANTOR_FIELD(raceTimer, vantor::kFieldPublic)
VANTOR_FIELD(timeLimit, vantor::kFieldPublic)
VANTOR_FIELD(rewardPanel, vantor::kFieldPublic)
VANTOR_FIELD(showcaseRoot, vantor::kFieldPublic)
VANTOR_FIELD(hud, vantor::kFieldPrivate)
VANTOR_FIELD(startShots, vantor::kFieldPrivate)
VANTOR_FIELD(drivetrain, vantor::kFieldPrivate)
VANTOR_FIELD(gearbox, vantor::kFieldPrivate)
VANTOR_FIELD(steering, vantor::kFieldPrivate)
VANTOR_FIELD(ghost, vantor::kFieldPrivate)
VANTOR_FIELD(raceUi, vantor::kFieldPrivate)
VANTOR_FIELD(carFactory, vantor::kFieldPrivate)
VANTOR_FIELD(trackLoader, vantor::kFieldPrivate)
VANTOR_FIELD(raceState, vantor::kFieldPrivate)
VANTOR_FIELD(targetPanel, vantor::kFieldPrivate)
VANTOR_FIELD(rollingStartSpeed, vantor::kFieldPrivate)
VANTOR_FIELD(rollingStartGear, vantor::kFieldPrivate)
VANTOR_FIELD(carIndex, vantor::kFieldPrivate)
VANTOR_FIELD(cars, vantor::kFieldPrivate)
VANTOR_FIELD(parkingZone, vantor::kFieldPrivate)
VANTOR_FIELD(eventGoal, vantor::kFieldPrivate)
VANTOR_FIELD(startOverride, vantor::kFieldPrivate)
VANTOR_FIELD(finished, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceController_ctor)
VANTOR_STATIC_METHOD(".cctor", &RaceController_cctor)
VANTOR_STATIC_METHOD("ApplyQualityLevel", &StaticEntry<&RaceController::ApplyQualityLevel>)
VANTOR_STATIC_METHOD("ApplyCameraOption", &StaticEntry<&RaceController::ApplyCameraOption>)
VANTOR_METHOD("CycleCameraView", &ControllerEntry<&RaceController::CycleCameraView>)
VANTOR_METHOD("RestartRace", &ControllerEntry<&RaceController::RestartRace>)
VANTOR_STATIC_METHOD("ReloadRaceScene", &StaticEntry<&RaceController::ReloadRaceScene>)
VANTOR_METHOD("SaveAndLeave", &ControllerEntry<&RaceController::SaveAndLeave>)
VANTOR_METHOD("LeaveRace", &ControllerEntry<&RaceController::LeaveRace>)
VANTOR_STATIC_METHOD("EndFirstRaceHint", &StaticEntry<&RaceController::EndFirstRaceHint>)
VANTOR_METHOD("Awake", &thunks::Call<&RaceController::Awake>)
VANTOR_METHOD("Start", &thunks::Call<&RaceController::Start>)
VANTOR_METHOD("OnLoaded", &thunks::Call<&RaceController::OnLoaded>)
VANTOR_METHOD("Update", &thunks::Call<&RaceController::Update>)
VANTOR_METHOD("SpawnCar", &RaceController_SpawnCar)
VANTOR_METHOD("PlaceCarOnGrid", &thunks::CallInt<&RaceController::PlaceCarOnGrid>)
VANTOR_METHOD("PlaceCar", &RaceController_PlaceCar)
VANTOR_METHOD("HookHudGearButtons", &thunks::Call<&RaceController::HookHudGearButtons>)
VANTOR_METHOD("SetUpCareerEvent", &thunks::Call<&RaceController::SetUpCareerEvent>)
VANTOR_METHOD("HookPenaltyEvents", &thunks::Call<&RaceController::HookPenaltyEvents>)
VANTOR_METHOD("HookLapEvents", &thunks::Call<&RaceController::HookLapEvents>)
VANTOR_METHOD("ConfigureModeWidgets", &thunks::Call<&RaceController::ConfigureModeWidgets>)
VANTOR_STATIC_METHOD("EnsureReplayStore", &RaceController_EnsureReplayStore)
VANTOR_METHOD("SwitchToNextCar", &thunks::Call<&RaceController::SwitchToNextCar>)
VANTOR_METHOD("ShiftUp", &thunks::Call<&RaceController::ShiftUp>)
VANTOR_METHOD("ShiftDown", &thunks::Call<&RaceController::ShiftDown>)
VANTOR_METHOD("RespawnCar", &thunks::Call<&RaceController::RespawnCar>)
VANTOR_METHOD("StartFirstRace", &thunks::Call<&RaceController::StartFirstRace>)
VANTOR_METHOD("EnterStartPhase", &thunks::Call<&RaceController::EnterStartPhase>)
VANTOR_METHOD("RunStartSequence", &thunks::Call<&RaceController::RunStartSequence>)
VANTOR_METHOD("OnSequenceCountdownStep", &thunks::CallIntInt<&RaceController::OnSequenceCountdownStep>)
VANTOR_METHOD("OnCountdownStep", &thunks::CallIntInt<&RaceController::OnCountdownStep>)
VANTOR_METHOD("NoticesEnabled", &RaceController_NoticesEnabled)
VANTOR_METHOD("CountZonePassed", &thunks::Call<&RaceController::CountZonePassed>)
VANTOR_METHOD("LoseCleanLap", &thunks::Call<&RaceController::LoseCleanLap>)
VANTOR_METHOD("OnCarHitObject", &thunks::CallInt<&RaceController::OnCarHitObject>)
VANTOR_METHOD("OnPenaltyEvent", &thunks::Call<&RaceController::OnPenaltyEvent>)
VANTOR_METHOD("OnAnyCollision", &thunks::Call<&RaceController::OnAnyCollision>)
VANTOR_METHOD("OnHardHit", &thunks::Call<&RaceController::OnHardHit>)
VANTOR_METHOD("OnWheelsOffTrack", &thunks::Call<&RaceController::OnWheelsOffTrack>)
VANTOR_METHOD("OnCarStopped", &thunks::Call<&RaceController::OnCarStopped>)
VANTOR_METHOD("OnEventGoal", &thunks::Call<&RaceController::OnEventGoal>)
VANTOR_METHOD("OnDriftFailed", &thunks::Call<&RaceController::OnDriftFailed>)
VANTOR_METHOD("ShowEventFailed", &thunks::CallInt<&RaceController::ShowEventFailed>)
VANTOR_METHOD("FinishRace", &thunks::Call<&RaceController::FinishRace>)
VANTOR_METHOD("UnhookEvents", &thunks::Call<&RaceController::UnhookEvents>)
VANTOR_METHOD("ResetAfterFinish", &thunks::Call<&RaceController::ResetAfterFinish>)
VANTOR_METHOD("ShowCareerResult", &thunks::Call<&RaceController::ShowCareerResult>)
VANTOR_METHOD("ShowFreeRaceResult", &thunks::Call<&RaceController::ShowFreeRaceResult>)
VANTOR_METHOD("OnFreeResultContinue", &thunks::Call<&RaceController::OnFreeResultContinue>)
VANTOR_METHOD("AfterLeaderboard", &thunks::Call<&RaceController::AfterLeaderboard>)
VANTOR_METHOD("FadeToRewardShowcase", &thunks::Call<&RaceController::FadeToRewardShowcase>)
VANTOR_METHOD("ShowRewardShowcase", &thunks::Call<&RaceController::ShowRewardShowcase>)
VANTOR_METHOD("LeaveAfterReward", &thunks::Call<&RaceController::LeaveAfterReward>)
VANTOR_METHOD("StartReplay", &thunks::Call<&RaceController::StartReplay>)
VANTOR_METHOD("OnHelpPanelClosed", &thunks::Call<&RaceController::OnHelpPanelClosed>)
VANTOR_METHOD("SaveGhostToFile", &thunks::Call<&RaceController::SaveGhostToFile>)
VANTOR_METHOD("LogGhost", &thunks::Call<&RaceController::LogGhost>)
VANTOR_STATIC_METHOD("LogText", &RaceController_LogText)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceStartSequenceIterator, "", "RaceController/RaceStartSequenceIterator", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &RaceStartSequenceIterator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &RaceStartSequenceIterator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &RaceStartSequenceIterator_Reset)
VANTOR_CLASS_END()
} // namespace game
