/*
 * Fills the roster from a constant table of factory functions and answers look-ups with linear
 * scans, by name over the roster and by key over the class-wide finish and kit lists. The ways of
 * making a car all end in CreateGarageCar, which picks the records by name (the roster's shared
 * ones, or new ones for the two off-roster cars) and lets CompleteCar put them together. The
 * roster is the only state kept here, and GetRoster is the way to it because it runs the class
 * initialiser first.
 */
#include "Game/Data/ContentDatabase.h"

#include <iterator>

#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
// Null until the class initialiser has run, so read it through GetRoster.
vantor::Ref<CarEntry::List> ContentDatabase::roster;

namespace
{
// Gives each specification's New the one signature that ModelRow::spec can point to, whatever
// pointer type that New itself returns.
template <class Spec> CarSpec* MakeSpec()
{
    return Spec::New();
}

// Holds functions instead of records, so the tables can be constant and no managed object is made
// until a row is used.
struct ModelRow
{
    CarInfo* (*carInfo)();
    CarSpec* (*spec)();
    int32_t kit; // position in the kit list
};

// The roster in its order: catalogue positions 2-7 and 9-14.
const ModelRow kRoster[ContentDatabase::kRosterCount] = {
    {&CarInfo::CreateCar2, &MakeSpec<CarSpec01>, 1},   {&CarInfo::CreateCar3, &MakeSpec<CarSpec04>, 2},
    {&CarInfo::CreateCar4, &MakeSpec<CarSpec03>, 3},   {&CarInfo::CreateCar5, &MakeSpec<CarSpec02>, 4},
    {&CarInfo::CreateCar6, &MakeSpec<CarSpec07>, 6},   {&CarInfo::CreateCar7, &MakeSpec<CarSpec06>, 7},
    {&CarInfo::CreateCar9, &MakeSpec<CarSpec08>, 9},   {&CarInfo::CreateCar10, &MakeSpec<CarSpec13>, 10},
    {&CarInfo::CreateCar11, &MakeSpec<CarSpec10>, 11}, {&CarInfo::CreateCar12, &MakeSpec<CarSpec11>, 12},
    {&CarInfo::CreateCar13, &MakeSpec<CarSpec12>, 13}, {&CarInfo::CreateCar14, &MakeSpec<CarSpec14>, 14},
};

// Catalogue cars 1 and 8, completed from their own specification and stock kit on each request.
const ModelRow kOffRoster[] = {
    {&CarInfo::CreateCar1, &MakeSpec<CarSpec05>, 5},
    {&CarInfo::CreateCar8, &MakeSpec<CarSpec09>, 8},
};
// Runs parallel to kOffRoster: the name at index i selects row i, so both must keep the same
// order.
const char* const kOffRosterNames[] = {texts::kCarName01, texts::kCarName08};

// Goes through GetRoster, so a look-up may be the first use of the class. The entry returned is
// the roster's own, not a copy.
CarEntry* FindEntry(vantor::ManagedString* name)
{
    CarEntry::List* entries = ContentDatabase::GetRoster();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        CarEntry* entry = entries->At(i).Get();
        if (vantor::StringEquals(entry->GetName(), name))
            return entry;
    }
    return nullptr;
}

// Works for a list of any type that has GetKey; the two finish look-ups share it.
template <class T> T* FindByKey(vantor::List<vantor::Ref<T>>* list, vantor::ManagedString* key)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        T* item = list->At(i).Get();
        if (vantor::StringEquals(item->GetKey(), key))
            return item;
    }
    return nullptr;
}

// Steps 3-5 of making a car once its model, kit and specification are known.
GarageCar* CompleteCar(CarInfo* carInfo, CarBodyKit* bodyKit, CarSpec* spec)
{
    vantor::Ref<GarageCar> car = GarageCar::New();
    car->carInfo = carInfo;
    car->bodyKit = bodyKit;
    car->spec = spec;
    car->brandText = CarBrandText(spec->brand);
    car->modelName = spec->modelName;
    // The first stock finish is the default. With a null or empty list the car keeps whatever
    // GarageCar::New gave it; the rims below follow the same rule.
    if (spec->stockBodyFinishes && spec->stockBodyFinishes->Count() > 0)
        car->bodyFinish = spec->stockBodyFinishes->At(0);
    if (spec->stockRimFinishes && spec->stockRimFinishes->Count() > 0)
        car->rimFinish = spec->stockRimFinishes->At(0);
    return car.Get();
}

void ContentDatabase_cctor(void*, const vantor::Method*)
{
    vantor::Ref<CarEntry::List> entries = CarEntry::List::New();
    for (const ModelRow& row : kRoster)
    {
        // This record only supplies the name; the entry keeps the one made two lines below.
        vantor::Ref<vantor::ManagedString> name = row.carInfo()->GetName();
        vantor::Ref<CarSpec> spec = row.spec();
        vantor::Ref<CarInfo> carInfo = row.carInfo();
        vantor::Ref<CarBodyKit> kit = CarBodyKit::CreateKit(row.kit);
        entries->Add(CarEntry::New(name.Get(), spec.Get(), carInfo.Get(), kit.Get()));
    }
    // Assigned only after the last row is added, so the static never holds a partly filled list.
    ContentDatabase::roster = entries;
}

void CarEntry_ctor(CarEntry*, const vantor::Method*) {}
void ContentDatabase_ctor(ContentDatabase*, const vantor::Method*) {}
} // namespace

CarEntry* CarEntry::New(vantor::ManagedString* name, CarSpec* spec, CarInfo* carInfo, CarBodyKit* bodyKit)
{
    vantor::Ref<CarEntry> entry = vantor::New<CarEntry>();
    entry->name = name;
    entry->spec = spec;
    entry->carInfo = carInfo;
    entry->bodyKit = bodyKit;
    return entry.Get();
}

// Reading a C++ static does not start the class initialiser by itself, so it is requested before
// the roster is touched.
CarEntry::List* ContentDatabase::GetRoster()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<ContentDatabase>());
    return roster.Get();
}

int32_t ContentDatabase::GetCarCount()
{
    return GetRoster()->Count();
}

// Returns the record that cars made from this entry also point to; a change made through it would
// show in those cars too.
CarInfo* ContentDatabase::FindCarInfo(vantor::ManagedString* name)
{
    CarEntry* entry = FindEntry(name);
    return entry ? entry->carInfo.Get() : nullptr;
}

CarBodyKit* ContentDatabase::FindBodyKit(vantor::ManagedString* name)
{
    CarEntry* entry = FindEntry(name);
    return entry ? entry->bodyKit.Get() : nullptr;
}

CarSpec* ContentDatabase::FindCarSpec(vantor::ManagedString* name)
{
    CarEntry* entry = FindEntry(name);
    return entry ? entry->GetSpec() : nullptr;
}

// Needs no roster: the scan runs over the list that the option class provides.
BodyFinishOption* ContentDatabase::FindBodyFinish(vantor::ManagedString* key)
{
    return FindByKey(BodyFinishOption::GetAll(), key);
}

RimFinishOption* ContentDatabase::FindRimFinish(vantor::ManagedString* key)
{
    return FindByKey(RimFinishOption::GetAll(), key);
}

// Has its own loop because it compares the prefab name, where FindByKey compares GetKey.
CarBodyKit* ContentDatabase::FindBodyKitByPrefab(vantor::ManagedString* key)
{
    CarBodyKit::List* kits = CarBodyKit::GetAll();
    for (int32_t i = 0; i < kits->Count(); ++i)
    {
        CarBodyKit* kit = kits->At(i).Get();
        if (vantor::StringEquals(kit->GetPrefabName(), key))
            return kit;
    }
    return nullptr;
}

// Tries the roster first, then the off-roster rows. Two cars of one roster model share their
// catalogue record, kit and specification, while an off-roster car gets records made for this
// call.
GarageCar* ContentDatabase::CreateGarageCar(vantor::ManagedString* name)
{
    if (CarEntry* entry = FindEntry(name))
        return CompleteCar(entry->carInfo.Get(), entry->bodyKit.Get(), entry->GetSpec());
    for (size_t i = 0; i < std::size(kOffRoster); ++i)
    {
        // A null name matches neither row and is not passed on to the comparison.
        if (name == nullptr || !vantor::StringEqualsUtf8(name, kOffRosterNames[i]))
            continue;
        // The index found in the names picks the row: kCarName08 is at 1, which gives CreateCar8,
        // CarSpec09 and kit 8.
        const ModelRow& row = kOffRoster[i];
        vantor::Ref<CarInfo> carInfo = row.carInfo();
        vantor::Ref<CarBodyKit> kit = CarBodyKit::CreateKit(row.kit);
        vantor::Ref<CarSpec> spec = row.spec();
        return CompleteCar(carInfo.Get(), kit.Get(), spec.Get());
    }
    return nullptr;
}

// Only the name of the given record is used. The new car points to the record found or made for
// that name, not to the argument.
GarageCar* ContentDatabase::CreateGarageCarForModel(CarInfo* carInfo)
{
    return carInfo ? CreateGarageCar(carInfo->GetName()) : nullptr;
}

// The given finish replaces the stock one even when it is null; the rims stay stock. An unknown
// model gives null, hence the check before the write.
GarageCar* ContentDatabase::CreateGarageCarWithFinish(CarInfo* carInfo, BodyFinishOption* bodyFinish)
{
    vantor::Ref<GarageCar> car = CreateGarageCarForModel(carInfo);
    if (car)
        car->bodyFinish = bodyFinish;
    return car.Get();
}

// As above, but both finishes are replaced, again with null if null is given.
GarageCar* ContentDatabase::CreateGarageCarWithFinishes(CarInfo* carInfo, BodyFinishOption* bodyFinish,
                                                        RimFinishOption* rimFinish)
{
    vantor::Ref<GarageCar> car = CreateGarageCarForModel(carInfo);
    if (car)
    {
        car->bodyFinish = bodyFinish;
        car->rimFinish = rimFinish;
    }
    return car.Get();
}

// The names and accessors registered here must follow the struct in the header; ".cctor" below is
// the initialiser that fills the roster.
VANTOR_CLASS_BEGIN(CarEntry, "", "CarEntry", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(carInfo, vantor::kFieldPublic)
VANTOR_FIELD(bodyKit, vantor::kFieldPublic)
VANTOR_FIELD(name, vantor::kFieldPrivate)
VANTOR_FIELD(spec, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CarEntry_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ContentDatabase, "", "ContentDatabase", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(roster, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &ContentDatabase_ctor)
VANTOR_STATIC_METHOD(".cctor", &ContentDatabase_cctor)
VANTOR_CLASS_END()
} // namespace game
