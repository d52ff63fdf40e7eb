/*
 * Gathers the describe functions of the game data classes into one constant table and hands it out
 * as a span. The table holds function addresses only, so nothing is described or created here;
 * that is left to whoever walks the span. The many headers are needed because taking the address
 * of a class's VantorDescribe requires its full declaration.
 */
#include "Game/Data/DataClasses.h"

#include "Game/Data/Achievement.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarBuilder.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/Career.h"
#include "Game/Data/CatalogueCarList.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/LanguageOption.h"
#include "Game/Data/PlayTimeCounter.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/ProfileSaveContext.h"
#include "Game/Data/Reward.h"
#include "Game/Data/TargetTimes.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/Data/Upgrades.h"

namespace game
{
namespace
{
// One entry per registered class; a new managed class of this library needs its header above and a
// line here. Aspiration, DriveLayout, CarBrand and EnvironmentId go in through vantor::EnumSlot
// instead of a describe function of their own. Keep a base ahead of the classes built on it, as
// FinishOption stands before BodyFinishOption and RimFinishOption.
constexpr vantor::DescribeFn kDataClasses[] = {
    &CarInfo::VantorDescribe,
    &CarBodyKit::VantorDescribe,
    &FinishOption::VantorDescribe,
    &BodyFinishOption::VantorDescribe,
    &RimFinishOption::VantorDescribe,
    &vantor::EnumSlot<Aspiration>::VantorDescribe,
    &vantor::EnumSlot<DriveLayout>::VantorDescribe,
    &vantor::EnumSlot<CarBrand>::VantorDescribe,
    &CarSpec::VantorDescribe,
    &CarSpec01::VantorDescribe,
    &CarSpec02::VantorDescribe,
    &CarSpec03::VantorDescribe,
    &CarSpec04::VantorDescribe,
    &CarSpec05::VantorDescribe,
    &CarSpec06::VantorDescribe,
    &CarSpec07::VantorDescribe,
    &CarSpec08::VantorDescribe,
    &CarSpec09::VantorDescribe,
    &CarSpec10::VantorDescribe,
    &CarSpec11::VantorDescribe,
    &CarSpec12::VantorDescribe,
    &CarSpec13::VantorDescribe,
    &CarSpec14::VantorDescribe,
    &UpgradeLevel::VantorDescribe,
    &UpgradeCategoryA::VantorDescribe,
    &UpgradeCategoryB::VantorDescribe,
    &UpgradeCategoryC::VantorDescribe,
    &UpgradeCategoryD::VantorDescribe,
    &UpgradeCategoryE::VantorDescribe,
    &UpgradeCategoryF::VantorDescribe,
    &UpgradeCategoryG::VantorDescribe,
    &UpgradeCategoryH::VantorDescribe,
    &UpgradeCategoryI::VantorDescribe,
    &UpgradeCatalog::VantorDescribe,
    &PaintColor::VantorDescribe,
    &vantor::EnumSlot<EnvironmentId>::VantorDescribe,
    &TrackDefinition::VantorDescribe,
    &CarClass::VantorDescribe,
    &GameModeVariant::VantorDescribe,
    &RaceOption::VantorDescribe,
    &GameMode::VantorDescribe,
    &GarageCar::VantorDescribe,
    &GarageRules::VantorDescribe,
    &CarEntry::VantorDescribe,
    &ContentDatabase::VantorDescribe,
    &ProfileSaveContext::VantorDescribe,
    &CatalogueCarList::VantorDescribe,
    &LanguageOption::VantorDescribe,
    &PlayTimeCounter::VantorDescribe,
    &ControlLayoutDefaults::VantorDescribe,
    &ControlLayout::VantorDescribe,
    &PlayerProfile::VantorDescribe,
    &CareerEvent::VantorDescribe,
    &CareerSeries::VantorDescribe,
    &CareerSeriesOne::VantorDescribe,
    &CareerSeriesTwo::VantorDescribe,
    &CareerSeriesThree::VantorDescribe,
    &CompletionCalculator::VantorDescribe,
    &TargetTime::VantorDescribe,
    &TargetTimeGroup::VantorDescribe,
    &TargetTimeTable::VantorDescribe,
    &Reward::VantorDescribe,
    &Achievement::VantorDescribe,
    &EnvironmentMaps::VantorDescribe,
    &EnvironmentMapState::VantorDescribe,
    &CarMaterials::VantorDescribe,
    &GearRatioWriter::VantorDescribe,
    &CarBuilder::VantorDescribe,
};
} // namespace

// The span points straight at the constant table, which has static storage, so it stays valid for
// the whole run and callers need neither copy nor free it.
std::span<const vantor::DescribeFn> GameDataClasses()
{
    // The span takes its length from the array type, so added or removed entries need no count
    // changed.
    return kDataClasses;
}
} // namespace game
