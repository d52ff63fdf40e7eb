#pragma once

// Turns an owned car into scene objects: the drivable race car (the rig prefab with its controller, the
// suspension rig, the drive components, the tyres from the specification, setup and upgrades, the body's
// mass and the attached extras) and the display car of the menus (the model without physics, four wheel
// assemblies placed from the specification's dimensions, with the body and rim materials).
//
// A missing resource or one of another class is an error of the game's data: the build logs it, destroys
// what it had built and raises the runtime's exception on.

#include <cstdint>

#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarController;
struct CarModel;
struct GarageCar;
struct Gearbox;

// Writes a car's gear ratios into the gearbox's list from index 0; a ratio beyond the list's end is left
// out (logged once).
struct GearRatioWriter : vantor::Object
{
    VANTOR_DECLARE_CLASS(GearRatioWriter);
    vantor::Ref<Gearbox> gearbox;
    int32_t counter;
    bool surplusLogged;

    static GearRatioWriter* New();
    void Write(float ratio);
};

struct CarBuilder : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarBuilder);

    // The body-kit key is not used.
    static CarController* BuildDrivableCar(GarageCar* garageCar, vantor::ManagedString* carName,
                                           vantor::ManagedString* bodyKitPrefabKey,
                                           vantor::ManagedString* specName);
    static CarModel* BuildDisplayCar(GarageCar* garageCar, vantor::ManagedString* carName,
                                     vantor::ManagedString* bodyKitPrefabKey, vantor::ManagedString* specName,
                                     kavraengine::Material* bodyMaterial, kavraengine::Material* rimMaterial);
};
} // namespace game
