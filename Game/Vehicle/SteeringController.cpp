/*
 * Registers the steering behaviour as a managed class whose constructor runs the base construction
 * and then sets full lock to 35 degrees; no code here computes or moves the current angle.
 */
#include "Game/Vehicle/SteeringController.h"

namespace game
{
namespace
{
void SteeringController_ctor(SteeringController* self, const vantor::Method*)
{
    vantor::Ref<SteeringController> steering(self);
    kavraengine::ScriptBehaviour::Construct(steering.Get());
    steering->maxSteer = SteeringController::kDefaultMaxSteer;
}
} // namespace

VANTOR_CLASS_BEGIN(SteeringController, "", "SteeringController", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(angle, vantor::kFieldPublic)
VANTOR_FIELD(maxSteer, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SteeringController_ctor)
VANTOR_CLASS_END()
} // namespace game
