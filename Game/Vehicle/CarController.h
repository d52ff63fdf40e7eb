#pragma once

// The race car's root behaviour: the object that the rest of the game talks to. It links the body, the four
// wheel objects with their wheel and tyre components, the body's motion component, and the owned car and
// specification the car was built from. The car's links are set by the car's builder; this class holds
// them and the frozen flag that the wheels read.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct BodyDynamics;
struct CarSpec;
struct CarWheel;
struct GarageCar;
struct TyreModel;

struct CarController : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarController);

    vantor::Ref<GarageCar> garageCar; // the owned car this car was built from
    vantor::Ref<CarSpec> spec;        // its specification
    vantor::Ref<BodyDynamics> bodyMotion;
    vantor::Ref<CarWheel> wheelFL;
    vantor::Ref<CarWheel> wheelFR;
    vantor::Ref<CarWheel> wheelRL;
    vantor::Ref<CarWheel> wheelRR;
    vantor::Ref<TyreModel> tyreFL;
    vantor::Ref<TyreModel> tyreFR;
    vantor::Ref<TyreModel> tyreRL;
    vantor::Ref<TyreModel> tyreRR;
    vantor::Ref<kavraengine::Transform> body;
    vantor::Ref<kavraengine::Transform> wheelObjFL;
    vantor::Ref<kavraengine::Transform> wheelObjFR;
    vantor::Ref<kavraengine::Transform> wheelObjRL;
    vantor::Ref<kavraengine::Transform> wheelObjRR;
    bool frozen; // the car is frozen (kinematic): replay, parking, respawn
};
} // namespace game
