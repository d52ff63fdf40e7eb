#include "Game/Vehicle/CarController.h"

#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/TyreModel.h"

namespace game
{
namespace
{
void CarController_ctor(CarController* self, const vantor::Method*)
{
    kavraengine::ScriptBehaviour::Construct(vantor::Ref<CarController>(self).Get());
}
} // namespace

VANTOR_CLASS_BEGIN(CarController, "", "CarController", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(garageCar, vantor::kFieldPublic)
VANTOR_FIELD(spec, vantor::kFieldPublic)
VANTOR_FIELD(bodyMotion, vantor::kFieldPublic)
VANTOR_FIELD(wheelFL, vantor::kFieldPublic)
VANTOR_FIELD(wheelFR, vantor::kFieldPublic)
VANTOR_FIELD(wheelRL, vantor::kFieldPublic)
VANTOR_FIELD(wheelRR, vantor::kFieldPublic)
VANTOR_FIELD(tyreFL, vantor::kFieldPublic)
VANTOR_FIELD(tyreFR, vantor::kFieldPublic)
VANTOR_FIELD(tyreRL, vantor::kFieldPublic)
VANTOR_FIELD(tyreRR, vantor::kFieldPublic)
VANTOR_FIELD(body, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjFL, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjFR, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjRL, vantor::kFieldPublic)
VANTOR_FIELD(wheelObjRR, vantor::kFieldPublic)
VANTOR_FIELD(frozen, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarController_ctor)
VANTOR_CLASS_END()
} // namespace game
