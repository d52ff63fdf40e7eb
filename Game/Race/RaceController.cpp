#include "Game/Race/RaceController.h"

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/Data/Career.h"
#include "Game/Data/GarageCar.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/TrackLoader.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Race/Cameras/ShotCameras.h"
#include "Game/Race/RaceControllerThunks.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/TriggerZones.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Platform/Vantor/VantorClasses.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

Ref<RaceController> RaceController::instance;
Ref<CarController> RaceController::playerCar;
Ref<ke::GameObject> RaceController::sceneRoot;
int32_t RaceController::gameMode = 0;
int32_t RaceController::modeVariant = 0;
int32_t RaceController::raceOption = 0;
Ref<CareerSeries> RaceController::careerSeries;
Ref<CareerEvent> RaceController::careerEvent;
bool RaceController::firstRaceHelp = false;
bool RaceController::navigationLocked = false;
Ref<vantor::Action> RaceController::cachedHintClosedAction;
Ref<vantor::Action> RaceController::cachedReloadAction;

namespace
{
namespace thunks = racecontrollerthunks;

void RaceController_ctor(RaceController* self, const Method*)
{
    Ref<RaceController>(self)->Construct();
}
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
void RaceController_cctor(void*, const Method*)
{
    RaceController::raceOption = 0;
    RaceController::firstRaceHelp = false;
}
} // namespace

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
