/*
 * Makes the cars through one macro-generated factory per catalogue position. Each factory hands a
 * catalogue record to ContentDatabase, which builds the car from the record's name, and BuildAll
 * runs the factories in position order and collects what they return.
 */
#include "Game/Data/CatalogueCarList.h"

#include "Game/Data/CarInfo.h"
#include "Game/Data/ContentDatabase.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
// Position 8 is not on the roster, so its car is completed from ContentDatabase's off-roster row;
// the other twelve share the roster's records.
#define KAVRA_CATALOGUE_CAR(N)                                                                               \
    GarageCar* CatalogueCarList::CreateCar##N()                                                              \
    {                                                                                                        \
        vantor::Ref<CarInfo> model = CarInfo::CreateCar##N();                                                \
        return ContentDatabase::CreateGarageCarForModel(model.Get());                                        \
    }
KAVRA_CATALOGUE_CAR(2)
KAVRA_CATALOGUE_CAR(3)
KAVRA_CATALOGUE_CAR(4)
KAVRA_CATALOGUE_CAR(5)
KAVRA_CATALOGUE_CAR(6)
KAVRA_CATALOGUE_CAR(7)
KAVRA_CATALOGUE_CAR(8)
KAVRA_CATALOGUE_CAR(9)
KAVRA_CATALOGUE_CAR(10)
KAVRA_CATALOGUE_CAR(11)
KAVRA_CATALOGUE_CAR(12)
KAVRA_CATALOGUE_CAR(13)
KAVRA_CATALOGUE_CAR(14)
#undef KAVRA_CATALOGUE_CAR

CatalogueCarList::List* CatalogueCarList::BuildAll()
{
    // The order here is the position: entry 0 is car 2, entry 6 car 8, entry 12 car 14. A missing
    // or swapped factory would change what a pick by position gets.
    GarageCar* (*const factories[])() = {&CreateCar2,  &CreateCar3,  &CreateCar4, &CreateCar5,  &CreateCar6,
                                         &CreateCar7,  &CreateCar8,  &CreateCar9, &CreateCar10, &CreateCar11,
                                         &CreateCar12, &CreateCar13, &CreateCar14};
    vantor::Ref<List> list = List::New();
    for (GarageCar* (*make)() : factories)
        list->Add(make());
    return list.Get();
}

namespace
{
void CatalogueCarList_ctor(CatalogueCarList*, const vantor::Method*) {}
} // namespace

VANTOR_CLASS_BEGIN(CatalogueCarList, "", "CatalogueCarList", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &CatalogueCarList_ctor)
VANTOR_CLASS_END()
} // namespace game
