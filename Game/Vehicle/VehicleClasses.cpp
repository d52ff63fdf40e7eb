#include "Game/Vehicle/VehicleClasses.h"

#include "Game/Vehicle/ColourPalette.h"
#include "Game/Vehicle/ColourSwatch.h"
#include "Game/Vehicle/InputNames.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Game/Vehicle/SteeringController.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/VehicleMath.h"

namespace game
{
namespace
{
constexpr vantor::DescribeFn kVehicleClasses[] = {
    &VehicleMath::VantorDescribe,   &TyreSize::VantorDescribe,   &SuspensionSetting::VantorDescribe,
    &TyreModel::VantorDescribe,     &InputNames::VantorDescribe, &MedalColours::VantorDescribe,
    &ColourPalette::VantorDescribe, &ColourSwatch::VantorDescribe,
    &SteeringController::VantorDescribe, &MusicLoopPlayer::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameVehicleClasses()
{
    return kVehicleClasses;
}
} // namespace game
