#include "Game/Data/DataClasses.h"

#include "Game/Data/TrackDefinition.h"

namespace game
{
namespace
{
constexpr vantor::DescribeFn kDataClasses[] = {
    &vantor::EnumSlot<EnvironmentId>::VantorDescribe,
    &TrackDefinition::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameDataClasses()
{
    return kDataClasses;
}
} // namespace game
