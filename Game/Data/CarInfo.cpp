/*
 * Holds the catalogue of purchasable cars and makes a new record from one of its rows on each
 * factory call. The numbered factories pass their own number to BuildCar, which picks the row,
 * turns its texts into managed strings and derives the hard price from the soft one. Nothing is
 * cached, so two calls for one car give two separate records.
 */
#include "Game/Data/CarInfo.h"

#include "Game/Data/ContentText.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace
{
struct CarRow
{
    const char* name;
    const char* modelPath;
    int32_t softPrice;
};

// The row order is the numbering of the factories, so moving a row changes the car a factory
// returns. It is not the order of the specification rows in CarSpec.cpp: kCarName02 is second here
// but row 1 there.
constexpr CarRow kCatalogue[] = {
    {texts::kCarName01, "Cars/Models/TempestR", 550000},
    {texts::kCarName02, "Cars/Models/HikariTypeS", 25000},
    {texts::kCarName03, "Cars/Models/Sora18", 40000},
    {texts::kCarName04, "Cars/Models/RaidenTwin", 90000},
    {texts::kCarName05, "Cars/Models/RaidenRS", 120000},
    {texts::kCarName06, "Cars/Models/VentoT", 25000},
    {texts::kCarName07, "Cars/Models/VentoRally", 40000},
    {texts::kCarName08, "Cars/Models/StradaX", 40000},
    {texts::kCarName09, "Cars/Models/StradaXR", 50000},
    {texts::kCarName10, "Cars/Models/FjordCoupe", 30000},
    {texts::kCarName11, "Cars/Models/FjordRoadster", 55000},
    {texts::kCarName12, "Cars/Models/FjordEstateT", 80000},
    {texts::kCarName13, "Cars/Models/FjordGT", 120000},
    {texts::kCarName14, "Cars/Models/MarlenPico", 15000},
};

CarInfo* BuildCar(int position)
{
    // Positions count from 1 and must lie in 1 to 14: position 1 reads index 0.
    const CarRow& row = kCatalogue[position - 1];
    vantor::Ref<CarInfo> car = CarInfo::New();
    car->SetName(ContentText(row.name));
    car->SetModelPath(ContentText(row.modelPath));
    car->SetSoftPrice(row.softPrice);
    // Whole-number division: 550000 gives 5500 and 15000 gives 150, with no remainder for the
    // prices listed above.
    car->SetHardPrice(row.softPrice / 100);
    return car.Get();
}
} // namespace

CarInfo* CarInfo::New()
{
    return vantor::New<CarInfo>();
}

#define KAVRA_CAR_FACTORY(N)                                                                                 \
    CarInfo* CarInfo::CreateCar##N()                                                                         \
    {                                                                                                        \
        return BuildCar(N);                                                                                  \
    }
KAVRA_CAR_FACTORY(1)
KAVRA_CAR_FACTORY(2)
KAVRA_CAR_FACTORY(3)
KAVRA_CAR_FACTORY(4)
KAVRA_CAR_FACTORY(5)
KAVRA_CAR_FACTORY(6)
KAVRA_CAR_FACTORY(7)
KAVRA_CAR_FACTORY(8)
KAVRA_CAR_FACTORY(9)
KAVRA_CAR_FACTORY(10)
KAVRA_CAR_FACTORY(11)
KAVRA_CAR_FACTORY(12)
KAVRA_CAR_FACTORY(13)
KAVRA_CAR_FACTORY(14)
#undef KAVRA_CAR_FACTORY

namespace
{
void CarInfo_ctor(CarInfo*, const vantor::Method*) {}
} // namespace

VANTOR_CLASS_BEGIN(CarInfo, "", "CarInfo", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(name, vantor::kFieldPrivate)
VANTOR_FIELD(modelPath, vantor::kFieldPrivate)
VANTOR_FIELD(softPrice, vantor::kFieldPrivate)
VANTOR_FIELD(hardPrice, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CarInfo_ctor)
VANTOR_CLASS_END()
} // namespace game
