#include "Game/Data/DataClasses.h"

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayTimeCounter.h"
#include "Game/Data/TrackDefinition.h"

namespace game
{
namespace
{
constexpr vantor::DescribeFn kDataClasses[] = {
    &CarInfo::VantorDescribe,
    &CarBodyKit::VantorDescribe,
    &FinishOption::VantorDescribe,
    &BodyFinishOption::VantorDescribe,
    &RimFinishOption::VantorDescribe,
    &PaintColor::VantorDescribe,
    &vantor::EnumSlot<EnvironmentId>::VantorDescribe,
    &TrackDefinition::VantorDescribe,
    &GarageCar::VantorDescribe,
    &PlayTimeCounter::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameDataClasses()
{
    return kDataClasses;
}
} // namespace game
