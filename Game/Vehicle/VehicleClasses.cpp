#include "Game/Vehicle/VehicleClasses.h"

#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/VehicleMath.h"

namespace game
{
namespace
{
constexpr vantor::DescribeFn kVehicleClasses[] = {
    &VehicleMath::VantorDescribe,
    &TyreSize::VantorDescribe,
    &SuspensionSetting::VantorDescribe,
    &TyreModel::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameVehicleClasses()
{
    return kVehicleClasses;
}
} // namespace game
