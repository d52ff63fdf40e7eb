// The car roster and its look-ups, the making of owned cars from it (also for the two catalogue cars off
// the roster), and the catalogue car list.

#include <string>

#include "Game/Data/CatalogueCarList.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace rostertest
{
namespace
{
using datatest::Utf8;
using game::CarBodyKit;
using game::CarInfo;
using game::CarSpec;
using game::ContentDatabase;
using game::GarageCar;

// One expected roster position, held as pointers to factory functions instead of finished objects.
// The table can therefore be a plain constant; the records come into being only when a test calls
// the pointers.
struct RosterRow
{
    CarInfo* (*carInfo)();
    CarSpec* (*spec)();
    CarBodyKit* (*kit)();
};
// Gives the specification classes one common signature. The conversion to the base pointer has to
// happen inside a function, because a pointer to a function returning a derived pointer does not
// convert to CarSpec* (*)().
template <class S> CarSpec* Spec()
{
    return S::New();
}
// The row order is part of what is tested: row i is compared with roster position i. The numbers
// in a row do not run in step, so take none of them from another: position 1 joins CreateCar3 with
// CarSpec04 and CreateKit2. Numbers 1 and 8 are left out of the cars, as those two models are off
// the roster.
const RosterRow kExpectedRoster[] = {
    {&CarInfo::CreateCar2, &Spec<game::CarSpec01>, &CarBodyKit::CreateKit1},
    {&CarInfo::CreateCar3, &Spec<game::CarSpec04>, &CarBodyKit::CreateKit2},
    {&CarInfo::CreateCar4, &Spec<game::CarSpec03>, &CarBodyKit::CreateKit3},
    {&CarInfo::CreateCar5, &Spec<game::CarSpec02>, &CarBodyKit::CreateKit4},
    {&CarInfo::CreateCar6, &Spec<game::CarSpec07>, &CarBodyKit::CreateKit6},
    {&CarInfo::CreateCar7, &Spec<game::CarSpec06>, &CarBodyKit::CreateKit7},
    {&CarInfo::CreateCar9, &Spec<game::CarSpec08>, &CarBodyKit::CreateKit9},
    {&CarInfo::CreateCar10, &Spec<game::CarSpec13>, &CarBodyKit::CreateKit10},
    {&CarInfo::CreateCar11, &Spec<game::CarSpec10>, &CarBodyKit::CreateKit11},
    {&CarInfo::CreateCar12, &Spec<game::CarSpec11>, &CarBodyKit::CreateKit12},
    {&CarInfo::CreateCar13, &Spec<game::CarSpec12>, &CarBodyKit::CreateKit13},
    {&CarInfo::CreateCar14, &Spec<game::CarSpec14>, &CarBodyKit::CreateKit14},
};

// An empty std::string goes in as an empty C string, never as a null pointer, so the tests pass
// nullptr themselves where they want a null name.
vantor::ManagedString* Text(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// Adds nothing to DataTest, but TEST_F takes the fixture class as the suite name, so the suite
// needs a class of its own.
class RosterTest : public datatest::DataTest
{
};

// The owned car of a model: its specification's texts and first stock finishes, the given records.
void ExpectCarOf(GarageCar* car, CarInfo* info, CarSpec* spec, CarBodyKit* kit)
{
    // These checks come first because the lines below dereference the members. ASSERT_ macros
    // leave the function with a bare return, so this helper has to return void.
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->spec.Get(), nullptr);
    ASSERT_NE(car->carInfo.Get(), nullptr);
    ASSERT_NE(car->bodyKit.Get(), nullptr);
    // Records are compared by their values here, not by address, since a caller may pass freshly
    // made ones, as the test of the off-roster cars does. Tests that expect shared records compare
    // the pointers themselves.
    EXPECT_EQ(Utf8(car->carInfo->GetName()), Utf8(info->GetName()));
    EXPECT_EQ(car->carInfo->GetSoftPrice(), info->GetSoftPrice());
    EXPECT_EQ(vantor::GetClass(car->spec.Get()), vantor::GetClass(spec));
    EXPECT_EQ(Utf8(car->bodyKit->GetPrefabName()), Utf8(kit->GetPrefabName()));
    EXPECT_EQ(Utf8(car->modelName.Get()), Utf8(spec->modelName.Get()));
    EXPECT_EQ(Utf8(car->brandText.Get()), Utf8(game::CarBrandText(spec->brand)));
    EXPECT_EQ(Utf8(car->bodyFinish->GetKey()), Utf8(spec->stockBodyFinishes->At(0)->GetKey()));
    EXPECT_EQ(Utf8(car->rimFinish->GetKey()), Utf8(spec->stockRimFinishes->At(0)->GetKey()));
    // A newly made car starts with 45, while a stored car without this member is read back with
    // 35. The two defaults are separate.
    EXPECT_EQ(car->setupValue, 45.0f);
    EXPECT_EQ(car->frontTyreType, 0);
}

TEST_F(RosterTest, TheRosterHasTwelveEntriesInTableOrder)
{
    // Both counts are asserted, not just expected, because the loop below uses the fixed bound 12
    // for the roster and for kExpectedRoster.
    ASSERT_EQ(ContentDatabase::GetCarCount(), 12);
    game::CarEntry::List* roster = ContentDatabase::GetRoster();
    ASSERT_EQ(roster->Count(), 12);
    // A second call gives the same list object. The pointer comparisons with roster records in the
    // other tests rest on this.
    EXPECT_EQ(ContentDatabase::GetRoster(), roster);
    for (int32_t i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        game::CarEntry* entry = roster->At(i).Get();
        const RosterRow& row = kExpectedRoster[i];
        vantor::Ref<CarInfo> info = row.carInfo();
        vantor::Ref<CarSpec> spec = row.spec();
        vantor::Ref<CarBodyKit> kit = row.kit();
        EXPECT_EQ(Utf8(entry->GetName()), Utf8(info->GetName()));
        EXPECT_EQ(vantor::GetClass(entry->GetSpec()), vantor::GetClass(spec.Get()));
        EXPECT_EQ(Utf8(entry->bodyKit->GetPrefabName()), Utf8(kit->GetPrefabName()));
        // The entry's name and its record's name are separate texts of equal value.
        EXPECT_NE(entry->GetName(), entry->carInfo->GetName());
        EXPECT_EQ(Utf8(entry->carInfo->GetName()), Utf8(info->GetName()));
        EXPECT_EQ(entry->carInfo->GetHardPrice(), info->GetHardPrice());
    }
}

TEST_F(RosterTest, LookUpsReturnTheRosterRecordsAndAreCaseSensitive)
{
    // CreateCar2 is row 0 of the expected roster, hence the comparisons with At(0). The record
    // made here is a separate object, so a hit shows that the name's text decides and not the
    // record's identity.
    vantor::Ref<CarInfo> catalogue = CarInfo::CreateCar2();
    CarInfo* first = ContentDatabase::FindCarInfo(catalogue->GetName());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ContentDatabase::FindCarInfo(catalogue->GetName()), first);
    EXPECT_NE(first, catalogue.Get());
    EXPECT_EQ(first, ContentDatabase::GetRoster()->At(0)->carInfo.Get());
    EXPECT_EQ(ContentDatabase::FindCarSpec(catalogue->GetName()),
              ContentDatabase::GetRoster()->At(0)->GetSpec());
    EXPECT_EQ(ContentDatabase::FindBodyKit(catalogue->GetName()),
              ContentDatabase::GetRoster()->At(0)->bodyKit.Get());

    std::string name = Utf8(catalogue->GetName());
    std::string upper = name, lower = name;
    // The cast to unsigned char is needed because std::toupper and std::tolower are undefined for
    // negative values other than EOF, which a plain char can hold. The name must contain letters
    // of both cases; otherwise one variant would equal the name and be found.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Near misses of a real name: changed case, a trailing blank and the empty text. The last two
    // are car names that the roster does not hold.
    for (const std::string& wrong :
         {upper, lower, name + " ", std::string(), std::string(game::texts::kCarName01),
          std::string(game::texts::kCarName08)})
    {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(ContentDatabase::FindCarInfo(Text(wrong)), nullptr);
        EXPECT_EQ(ContentDatabase::FindCarSpec(Text(wrong)), nullptr);
        EXPECT_EQ(ContentDatabase::FindBodyKit(Text(wrong)), nullptr);
    }
    EXPECT_EQ(ContentDatabase::FindCarInfo(nullptr), nullptr);
}

TEST_F(RosterTest, FinishAndKitLookUpsSearchTheClassWideLists)
{
    // Comparing pointers shows that the look-up returns the list's own element. It also requires
    // unique keys: if two options shared one, a single result could not match both.
    game::BodyFinishOption::List* bodies = game::BodyFinishOption::GetAll();
    for (int32_t i = 0; i < bodies->Count(); ++i)
        EXPECT_EQ(ContentDatabase::FindBodyFinish(bodies->At(i)->GetKey()), bodies->At(i).Get());
    game::RimFinishOption::List* rims = game::RimFinishOption::GetAll();
    for (int32_t i = 0; i < rims->Count(); ++i)
        EXPECT_EQ(ContentDatabase::FindRimFinish(rims->At(i)->GetKey()), rims->At(i).Get());
    // An unknown key and a null key both give null instead of a default finish.
    EXPECT_EQ(ContentDatabase::FindBodyFinish(Text("no such finish")), nullptr);
    EXPECT_EQ(ContentDatabase::FindRimFinish(nullptr), nullptr);

    // Here the car's name serves as the prefab key. The kit found belongs to the class-wide list
    // and is another object than the roster entry's kit, though prefab name and path agree.
    game::CarEntry::List* roster = ContentDatabase::GetRoster();
    for (int32_t i = 0; i < roster->Count(); ++i)
    {
        SCOPED_TRACE(i);
        CarBodyKit* found = ContentDatabase::FindBodyKitByPrefab(roster->At(i)->GetName());
        if (i == 5)
        {
            EXPECT_EQ(found, nullptr); // that car's stock kit has a key of its own
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found, roster->At(i)->bodyKit.Get());
        EXPECT_EQ(Utf8(found->GetPrefabName()), Utf8(roster->At(i)->bodyKit->GetPrefabName()));
        EXPECT_EQ(Utf8(found->GetBodyPrefabPath()), Utf8(roster->At(i)->bodyKit->GetBodyPrefabPath()));
    }
    // Searched by its real key, the kit of position 5 turns up at index 6 of the class-wide list,
    // so a roster position must not be used as an index into that list.
    CarBodyKit* own = ContentDatabase::FindBodyKitByPrefab(roster->At(5)->bodyKit->GetPrefabName());
    EXPECT_EQ(own, CarBodyKit::GetAll()->At(6).Get());
}

TEST_F(RosterTest, CreateGarageCarForEveryRosterName)
{
    game::CarEntry::List* roster = ContentDatabase::GetRoster();
    for (int32_t i = 0; i < roster->Count(); ++i)
    {
        SCOPED_TRACE(i);
        game::CarEntry* entry = roster->At(i).Get();
        vantor::Ref<GarageCar> car = ContentDatabase::CreateGarageCar(entry->GetName());
        ExpectCarOf(car.Get(), entry->carInfo.Get(), entry->GetSpec(), entry->bodyKit.Get());
        // The car points at the roster's own records and does not copy them, so a change made to a
        // record through one car would show in the roster and in other cars of that model.
        EXPECT_EQ(car->carInfo.Get(), entry->carInfo.Get());
        EXPECT_EQ(car->spec.Get(), entry->GetSpec());
        EXPECT_EQ(car->bodyKit.Get(), entry->bodyKit.Get());
        // Only the records are shared; asking twice for the same name gives two car objects.
        EXPECT_NE(ContentDatabase::CreateGarageCar(entry->GetName()), car.Get());
    }
}

TEST_F(RosterTest, TheFinishVariantsReplaceTheStockFinishes)
{
    vantor::Ref<CarInfo> model = CarInfo::CreateCar6();
    vantor::Ref<game::BodyFinishOption> body = game::BodyFinishOption::CreateFinish12();
    vantor::Ref<game::RimFinishOption> rim = game::RimFinishOption::CreateFinish5();
    vantor::Ref<GarageCar> plain = ContentDatabase::CreateGarageCarForModel(model.Get());
    ASSERT_TRUE(plain);
    // The model passed in is a fresh record, yet the car ends up with the roster's record of the
    // same name.
    EXPECT_EQ(plain->carInfo.Get(), ContentDatabase::FindCarInfo(model->GetName()));
    vantor::Ref<GarageCar> one = ContentDatabase::CreateGarageCarWithFinish(model.Get(), body.Get());
    // The finish objects passed in are used as they are. With only a body finish given, the rims
    // keep the stock finish, which is compared by key with the plain car.
    EXPECT_EQ(one->bodyFinish.Get(), body.Get());
    EXPECT_EQ(Utf8(one->rimFinish->GetKey()), Utf8(plain->rimFinish->GetKey()));
    vantor::Ref<GarageCar> both =
        ContentDatabase::CreateGarageCarWithFinishes(model.Get(), body.Get(), rim.Get());
    EXPECT_EQ(both->bodyFinish.Get(), body.Get());
    EXPECT_EQ(both->rimFinish.Get(), rim.Get());
}

TEST_F(RosterTest, OffRosterCatalogueCarsAreCompletedFromTheirOwnRecords)
{
    struct Expected
    {
        CarInfo* (*carInfo)();
        CarSpec* (*spec)();
        CarBodyKit* (*kit)();
    };
    // The two models missing from kExpectedRoster. Again the car number does not give the rest:
    // car 1 goes with specification 5 and kit 5, car 8 with specification 9 and kit 8.
    const Expected table[] = {
        {&CarInfo::CreateCar1, &Spec<game::CarSpec05>, &CarBodyKit::CreateKit5},
        {&CarInfo::CreateCar8, &Spec<game::CarSpec09>, &CarBodyKit::CreateKit8},
    };
    for (const Expected& e : table)
    {
        vantor::Ref<CarInfo> info = e.carInfo();
        vantor::Ref<CarSpec> spec = e.spec();
        vantor::Ref<CarBodyKit> kit = e.kit();
        SCOPED_TRACE(Utf8(info->GetName()));
        // The record itself is passed because a search by name cannot find these models on the
        // roster.
        vantor::Ref<GarageCar> car = ContentDatabase::CreateGarageCarForModel(info.Get());
        ExpectCarOf(car.Get(), info.Get(), spec.Get(), kit.Get());
        EXPECT_EQ(Utf8(car->modelName.Get()), Utf8(info->GetName()));
        EXPECT_FALSE(Utf8(car->GetFullName()).empty());
        // They stay off the roster.
        EXPECT_EQ(ContentDatabase::FindCarInfo(info->GetName()), nullptr);
    }
    // Making the two cars has not added them to the roster.
    EXPECT_EQ(ContentDatabase::GetCarCount(), 12);
    EXPECT_EQ(ContentDatabase::CreateGarageCar(Text("No Such Car")), nullptr);
    EXPECT_EQ(ContentDatabase::CreateGarageCar(nullptr), nullptr);
    EXPECT_EQ(ContentDatabase::CreateGarageCarForModel(nullptr), nullptr);
    // A bare record that is no catalogue model gives null, not a half-filled car.
    EXPECT_EQ(ContentDatabase::CreateGarageCarWithFinish(CarInfo::New(), nullptr), nullptr);
}

TEST_F(RosterTest, TheCatalogueCarListHasOneCompleteCarPerPositionTwoToFourteen)
{
    // Index k stands for CreateCar(k + 2), so k = 6 is CreateCar8. This list is not the roster: it
    // includes that off-roster car and leaves out only CreateCar1.
    CarInfo* (*const models[])() = {&CarInfo::CreateCar2,  &CarInfo::CreateCar3,  &CarInfo::CreateCar4,
                                    &CarInfo::CreateCar5,  &CarInfo::CreateCar6,  &CarInfo::CreateCar7,
                                    &CarInfo::CreateCar8,  &CarInfo::CreateCar9,  &CarInfo::CreateCar10,
                                    &CarInfo::CreateCar11, &CarInfo::CreateCar12, &CarInfo::CreateCar13,
                                    &CarInfo::CreateCar14};
    // Built twice to show that nothing is cached: the lists and the cars in them are different
    // objects, while the full names agree position by position.
    vantor::Ref<game::CatalogueCarList::List> first = game::CatalogueCarList::BuildAll();
    vantor::Ref<game::CatalogueCarList::List> second = game::CatalogueCarList::BuildAll();
    ASSERT_EQ(first->Count(), 13);
    ASSERT_EQ(second->Count(), 13);
    EXPECT_NE(first.Get(), second.Get());
    for (int32_t k = 0; k < 13; ++k)
    {
        SCOPED_TRACE(k);
        GarageCar* car = first->At(k).Get();
        ASSERT_NE(car, nullptr);
        ASSERT_NE(car->spec.Get(), nullptr);
        ASSERT_NE(car->bodyKit.Get(), nullptr);
        vantor::Ref<CarInfo> model = models[k]();
        EXPECT_EQ(Utf8(car->GetModelName()), Utf8(model->GetName()));
        EXPECT_NE(car, second->At(k).Get());
        EXPECT_EQ(Utf8(car->GetFullName()), Utf8(second->At(k)->GetFullName()));
    }
}
} // namespace
} // namespace rostertest
