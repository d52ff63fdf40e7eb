/*
 * Registers the pre-race panel class with the Vantor runtime: each free function adapts one member
 * to the runtime's calling form, with the object first and a method record last, and the table at
 * the end binds these adapters and the two fields to their runtime names.
 */
#include "Game/Menus/Race/PreRacePanel.h"

#include "Game/Vehicle/CarController.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
void PreRacePanel_ctor(PreRacePanel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<PreRacePanel>(self).Get());
}
void PreRacePanel_SetOnDone(PreRacePanel* self, vantor::Action* action, const Method*)
{
    Ref<PreRacePanel>(self)->SetOnDone(action);
}
void PreRacePanel_SetCar(PreRacePanel* self, CarController* controller, const Method*)
{
    Ref<PreRacePanel>(self)->SetCar(controller);
}
} // namespace

VANTOR_CLASS_BEGIN(PreRacePanel, "", "PreRacePanel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onDone, vantor::kFieldPublic)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PreRacePanel_ctor)
VANTOR_METHOD("SetOnDone", &PreRacePanel_SetOnDone)
VANTOR_METHOD("SetCar", &PreRacePanel_SetCar)
VANTOR_CLASS_END()
} // namespace game
