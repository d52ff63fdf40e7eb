#pragma once

// One new owned car per catalogue model from position 2 to 14, standing for the whole catalogue (the
// leaderboard screen's car picker shows their full names and picks by position). Nothing is kept between
// calls.

#include "Game/Data/GarageCar.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"

namespace game
{
struct CatalogueCarList : vantor::Object
{
    VANTOR_DECLARE_CLASS(CatalogueCarList);
    using List = vantor::List<vantor::Ref<GarageCar>>;

    // Thirteen new cars: entry k is the car of catalogue position k + 2.
    static List* BuildAll();

    static GarageCar* CreateCar2();
    static GarageCar* CreateCar3();
    static GarageCar* CreateCar4();
    static GarageCar* CreateCar5();
    static GarageCar* CreateCar6();
    static GarageCar* CreateCar7();
    static GarageCar* CreateCar8();
    static GarageCar* CreateCar9();
    static GarageCar* CreateCar10();
    static GarageCar* CreateCar11();
    static GarageCar* CreateCar12();
    static GarageCar* CreateCar13();
    static GarageCar* CreateCar14();
};
} // namespace game
