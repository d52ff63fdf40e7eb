#include "Game/Race/RaceClasses.h"

#include "Game/Race/Track/TrackSetup.h"

namespace game
{
namespace
{
constexpr vantor::DescribeFn kRaceClasses[] = {
    &TrackSetup::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameRaceClasses()
{
    return kRaceClasses;
}
} // namespace game
