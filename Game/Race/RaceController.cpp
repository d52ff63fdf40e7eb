#include "Game/Race/RaceController.h"

#include "Game/Data/Career.h"
#include "Game/Vehicle/CarController.h"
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
int32_t RaceController::raceSelection1 = 0;
int32_t RaceController::raceSelection2 = 0;
Ref<CareerSeries> RaceController::careerSeries;
Ref<CareerEvent> RaceController::careerEvent;
bool RaceController::firstRaceHelp = false;
bool RaceController::navigationLocked = false;
Ref<vantor::Action> RaceController::cachedHintClosedAction;
Ref<vantor::Action> RaceController::cachedReloadAction;

namespace
{
void RaceController_ctor(RaceController* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void RaceController_cctor(void*, const Method*)
{
    RaceController::raceOption = 0;
    RaceController::raceSelection1 = 0;
    RaceController::raceSelection2 = 0;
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
VANTOR_STATIC_FIELD(raceSelection1, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(raceSelection2, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(careerSeries, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(careerEvent, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(firstRaceHelp, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(navigationLocked, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(cachedHintClosedAction, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(cachedReloadAction, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceController_ctor)
VANTOR_STATIC_METHOD(".cctor", &RaceController_cctor)
VANTOR_CLASS_END()
} // namespace game
