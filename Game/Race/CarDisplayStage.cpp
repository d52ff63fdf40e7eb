/*
 * Prepares the car showroom in one pass when the engine calls Start: environment first, then the
 * choice of car, then the model. The factory and the chosen car stay in managed fields of the
 * stage after Start returns.
 */
#include "Game/Race/CarDisplayStage.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/GarageCar.h"
#include "Game/Vehicle/CarModel.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

void CarDisplayStage::Start()
{
    factory = CarModelFactory::New();
    EnvironmentMapState::defaultTexture = EnvironmentMaps::LoadAndApply(EnvironmentId::Sunny);
    EnvironmentMapState::SetCurrent(EnvironmentMaps::LoadAndApply(EnvironmentId::Sunny));
    car = PlayerAccount::GetSelectedCar();
    // A null selection is replaced in the same field, so the build below and later readers of
    // `car` see the fallback too.
    if (!car)
        car = GarageCar::CreateDefaultCar();
    // Both vectors are zero, which puts the model at the origin without an offset.
    factory->BuildCarModel(car.Get(), false, GameGlobals::DetailLevel, ke::Vector3::Zero(),
                           ke::Vector3::Zero());
}

namespace
{
void CarDisplayStage_ctor(CarDisplayStage* self, const vantor::Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void CarDisplayStage_Start(CarDisplayStage* self, const vantor::Method*)
{
    Ref<CarDisplayStage>(self)->Start();
}
} // namespace

VANTOR_CLASS_BEGIN(CarDisplayStage, "", "CarDisplayStage", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(factory, vantor::kFieldPrivate)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CarDisplayStage_ctor)
VANTOR_METHOD("Start", &CarDisplayStage_Start)
VANTOR_CLASS_END()
} // namespace game
