// The car model catalogue and the body kits against the tables: prices, keys, decals, flags, the stock-kit
// key rule and the class-wide kit list.

#include <set>
#include <string>
#include <vector>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/Tests/DataTestSupport.h"

namespace cataloguetest
{
namespace
{
using datatest::Utf8;
using game::CarBodyKit;
using game::CarInfo;

using CarFactory = CarInfo* (*)();
// Checks the fourteen car records and the twenty-six body kits against tables written out here.
// The tables are tied together by position alone: kSoftPrices follows kCars, and kExpectedKits
// follows kKits, so an entry added or moved in one must be matched in the other. CarName links the
// two halves, since many kits use a car's name as their key. The last test holds the shared list
// from CarBodyKit::GetAll to the same factories.
const CarFactory kCars[] = {
    &CarInfo::CreateCar1,  &CarInfo::CreateCar2,  &CarInfo::CreateCar3,  &CarInfo::CreateCar4,
    &CarInfo::CreateCar5,  &CarInfo::CreateCar6,  &CarInfo::CreateCar7,  &CarInfo::CreateCar8,
    &CarInfo::CreateCar9,  &CarInfo::CreateCar10, &CarInfo::CreateCar11, &CarInfo::CreateCar12,
    &CarInfo::CreateCar13, &CarInfo::CreateCar14,
};
// Each price is a multiple of 100, so the hard price, a hundredth of it, comes out without a
// remainder.
const int32_t kSoftPrices[] = {550000, 25000, 40000, 90000, 120000, 25000,  40000,
                               40000,  50000, 30000, 55000, 80000,  120000, 15000};

using KitFactory = CarBodyKit* (*)();
// Also the order that the class-wide list must have: kit n stands at n - 1.
const KitFactory kKits[] = {
    &CarBodyKit::CreateKit1,  &CarBodyKit::CreateKit2,  &CarBodyKit::CreateKit3,  &CarBodyKit::CreateKit4,
    &CarBodyKit::CreateKit5,  &CarBodyKit::CreateKit6,  &CarBodyKit::CreateKit7,  &CarBodyKit::CreateKit8,
    &CarBodyKit::CreateKit9,  &CarBodyKit::CreateKit10, &CarBodyKit::CreateKit11, &CarBodyKit::CreateKit12,
    &CarBodyKit::CreateKit13, &CarBodyKit::CreateKit14, &CarBodyKit::CreateKit15, &CarBodyKit::CreateKit16,
    &CarBodyKit::CreateKit17, &CarBodyKit::CreateKit18, &CarBodyKit::CreateKit19, &CarBodyKit::CreateKit20,
    &CarBodyKit::CreateKit21, &CarBodyKit::CreateKit22, &CarBodyKit::CreateKit23, &CarBodyKit::CreateKit24,
    &CarBodyKit::CreateKit25, &CarBodyKit::CreateKit26,
};

// One row for each kit, in the order of kKits. The rows do not follow the cars' order: kit 1
// carries the name of car 2, and kit 5 that of car 1.
struct ExpectedKit
{
    int car; // catalogue car whose name is the key; 0: a key of its own
    // Tells whether the kit has a decal path at all; the path's text is not compared here.
    bool decal;
    int32_t price;
    // Set to 1 for the last three kits alone, which are also the ones priced at 7000.
    int32_t hidden;
    int32_t extraNumber;
};
// clang-format off
const ExpectedKit kExpectedKits[] = {
    {2, false, 0, 0, 2},  {3, false, 0, 0, 2},  {4, true, 0, 0, 2},   {5, false, 0, 0, 2},  {1, false, 0, 0, 6},
    {6, false, 0, 0, 6},  {0, false, 0, 0, 6},  {8, true, 0, 0, 6},   {9, false, 0, 0, 6},  {10, true, 0, 0, 2},
    {11, false, 0, 0, 6}, {12, false, 0, 0, 6}, {13, false, 0, 0, 6}, {14, false, 0, 0, 6}, {0, false, 0, 0, 2},
    {0, true, 0, 0, 6},   {0, false, 5000, 0, 6}, {0, false, 5000, 0, 6}, {0, false, 5000, 0, 6},
    {0, false, 5000, 0, 6}, {0, false, 5000, 0, 6}, {0, false, 5000, 0, 6}, {0, false, 5000, 0, 6},
    {0, true, 7000, 1, 6}, {0, true, 7000, 1, 6}, {0, true, 7000, 1, 6},
};
// clang-format on

std::string CarName(int position)
{
    // Positions count from 1. A 0 from the kit table would index before the array, so callers must
    // test for it first.
    return Utf8(kCars[position - 1]()->GetName());
}

class CatalogueTest : public datatest::DataTest
{
};

TEST_F(CatalogueTest, TheFourteenCarsHaveTheirPricesAndDistinctTexts)
{
    std::set<std::string> names, paths;
    for (int i = 0; i < 14; ++i)
    {
        CarInfo* car = kCars[i]();
        EXPECT_EQ(car->GetSoftPrice(), kSoftPrices[i]) << i + 1;
        // For example, car 1 costs 550000 soft and 5500 hard.
        EXPECT_EQ(car->GetHardPrice(), kSoftPrices[i] / 100) << i + 1;
        names.insert(Utf8(car->GetName()));
        paths.insert(Utf8(car->GetModelPath()));
    }
    // A set drops duplicates, so its size falls below fourteen as soon as two cars share a text.
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(paths.size(), 14u);
    // A single missing or empty name would still be distinct and pass the size check, so it is
    // looked for by itself.
    EXPECT_EQ(names.count("(null)") + names.count(""), 0u);
}

TEST_F(CatalogueTest, FactoriesMakeNewRecordsOfEqualContent)
{
    for (CarFactory factory : kCars)
    {
        CarInfo* a = factory();
        CarInfo* b = factory();
        // Two calls must give two objects, so that changing one record cannot alter another made
        // by the same factory.
        ASSERT_NE(a, b);
        EXPECT_EQ(Utf8(a->GetName()), Utf8(b->GetName()));
        EXPECT_EQ(Utf8(a->GetModelPath()), Utf8(b->GetModelPath()));
    }
    for (KitFactory factory : kKits)
    {
        CarBodyKit* a = factory();
        CarBodyKit* b = factory();
        ASSERT_NE(a, b);
        EXPECT_EQ(Utf8(a->GetPrefabName()), Utf8(b->GetPrefabName()));
        EXPECT_EQ(Utf8(a->GetBodyPrefabPath()), Utf8(b->GetBodyPrefabPath()));
    }
    // A record made without a factory has no name and a price of 0.
    CarInfo* empty = CarInfo::New();
    EXPECT_EQ(empty->GetName(), nullptr);
    EXPECT_EQ(empty->GetSoftPrice(), 0);
}

TEST_F(CatalogueTest, KitsFollowTheTable)
{
    // Collected in advance so that a kit marked 0 can be checked against all fourteen names, not
    // just one.
    std::set<std::string> carNames;
    for (int car = 1; car <= 14; ++car)
        carNames.insert(CarName(car));
    for (int i = 0; i < CarBodyKit::kKitCount; ++i)
    {
        // Adds the kit's number to each failure in this pass, as most checks below carry no
        // message of their own.
        SCOPED_TRACE("kit " + std::to_string(i + 1));
        const ExpectedKit& e = kExpectedKits[i];
        CarBodyKit* kit = kKits[i]();
        if (e.car != 0)
            EXPECT_EQ(Utf8(kit->GetPrefabName()), CarName(e.car));
        else
            EXPECT_EQ(carNames.count(Utf8(kit->GetPrefabName())), 0u) << Utf8(kit->GetPrefabName());
        EXPECT_EQ(kit->GetDecalPath() != nullptr, e.decal);
        EXPECT_EQ(kit->GetPrice(), e.price);
        EXPECT_EQ(kit->GetHiddenUnlessOwned(), e.hidden);
        EXPECT_EQ(kit->GetExtraNumber(), e.extraNumber);
        EXPECT_EQ(kit->GetExtraCount(), 0);
        // Only kit 5, at index 4, has an extra text.
        EXPECT_EQ(kit->GetExtraText() != nullptr, i == 4);
        EXPECT_NE(kit->GetDisplayName(), nullptr);
        EXPECT_NE(kit->GetBodyPrefabPath(), nullptr);
    }
    // Kit 7 is car 7's stock kit, with a key of its own.
    EXPECT_NE(Utf8(CarBodyKit::CreateKit7()->GetPrefabName()), CarName(7));
}

TEST_F(CatalogueTest, KitTextsAreDistinct)
{
    std::set<std::string> keys, names, bodies, decals;
    size_t decalCount = 0;
    for (KitFactory factory : kKits)
    {
        CarBodyKit* kit = factory();
        keys.insert(Utf8(kit->GetPrefabName()));
        names.insert(Utf8(kit->GetDisplayName()));
        bodies.insert(Utf8(kit->GetBodyPrefabPath()));
        // Most kits have no decal. Leaving them out keeps null paths from entering the set as if
        // they were a text.
        if (kit->GetDecalPath() != nullptr)
        {
            ++decalCount;
            decals.insert(Utf8(kit->GetDecalPath()));
        }
    }
    EXPECT_EQ(keys.size(), 26u);
    EXPECT_EQ(names.size(), 26u);
    EXPECT_EQ(bodies.size(), 26u);
    // The seven are kits 3, 8, 10, 16, 24, 25 and 26. Counting them apart from the set shows up a
    // decal used by two kits, since the set would then be smaller than the count.
    EXPECT_EQ(decalCount, 7u);
    EXPECT_EQ(decals.size(), 7u);
}

TEST_F(CatalogueTest, TheClassWideKitListIsOneListOfTheTwentySixKitsInOrder)
{
    CarBodyKit::List* all = CarBodyKit::GetAll();
    ASSERT_NE(all, nullptr);
    // A second call must return the same list object, which the static member also holds.
    EXPECT_EQ(CarBodyKit::GetAll(), all);
    EXPECT_EQ(CarBodyKit::all.Get(), all);
    ASSERT_EQ(all->Count(), 26);
    // Remembers the kits by address, so that the later pass can tell the same objects from equal
    // copies.
    std::vector<CarBodyKit*> first;
    for (int32_t i = 0; i < all->Count(); ++i)
    {
        first.push_back(all->At(i).Get());
        EXPECT_EQ(Utf8(all->At(i)->GetPrefabName()), Utf8(kKits[i]()->GetPrefabName())) << i + 1;
        EXPECT_NE(all->At(i).Get(), kKits[i]()); // the list's kits are its own
    }
    // A later use sees the same kit objects, and a kit found by key is found even when hidden.
    for (int32_t i = 0; i < all->Count(); ++i)
        EXPECT_EQ(CarBodyKit::GetAll()->At(i).Get(), first[static_cast<size_t>(i)]);
    // Kit 24 is one of those that the table marks as hidden unless owned.
    const std::string key24 = Utf8(CarBodyKit::CreateKit24()->GetPrefabName());
    int found = 0;
    // Adds up the positions of all matches. The loop above has shown that position 24 matches, so
    // a second kit with the same key would push the sum past 24.
    for (int32_t i = 0; i < all->Count(); ++i)
        found += Utf8(all->At(i)->GetPrefabName()) == key24 ? i + 1 : 0;
    EXPECT_EQ(found, 24);
}
} // namespace
} // namespace cataloguetest
