#pragma once

// The purchasable car models of the catalogue: name (the car's identity everywhere), model prefab path and
// the two alternative prices (hard = soft / 100). One factory per catalogue position, each call a new
// record.

#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarInfo : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarInfo);
    vantor::Ref<vantor::ManagedString> name;
    vantor::Ref<vantor::ManagedString> modelPath;
    int32_t softPrice;
    int32_t hardPrice;

    // No texts (null), zero prices.
    static CarInfo* New();

    static CarInfo* CreateCar1();
    static CarInfo* CreateCar2();
    static CarInfo* CreateCar3();
    static CarInfo* CreateCar4();
    static CarInfo* CreateCar5();
    static CarInfo* CreateCar6();
    static CarInfo* CreateCar7();
    static CarInfo* CreateCar8();
    static CarInfo* CreateCar9();
    static CarInfo* CreateCar10();
    static CarInfo* CreateCar11();
    static CarInfo* CreateCar12();
    static CarInfo* CreateCar13();
    static CarInfo* CreateCar14();

    vantor::ManagedString* GetName() const { return name.Get(); }
    void SetName(vantor::ManagedString* v) { name = v; }
    vantor::ManagedString* GetModelPath() const { return modelPath.Get(); }
    void SetModelPath(vantor::ManagedString* v) { modelPath = v; }
    int32_t GetSoftPrice() const { return softPrice; }
    void SetSoftPrice(int32_t v) { softPrice = v; }
    int32_t GetHardPrice() const { return hardPrice; }
    void SetHardPrice(int32_t v) { hardPrice = v; }
};
} // namespace game
