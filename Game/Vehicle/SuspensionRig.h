#pragma once

// Builds a race car's rig for a specification: the body (a box collider and rigid body) and four wheels
// (sphere bodies on a spring joint and a guide joint to the body), all siblings under the rig's root. It
// finds the five objects by their fixed names, sizes the box and the spheres, sets the masses, places the
// wheels, wires the joints and attaches the visual body and the four visual wheels.

#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarSpec;
struct GarageCar;

struct SuspensionRig : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SuspensionRig);

    static float wheelMass;  // [kg] each wheel body
    static float driverMass; // [kg] added to the specification's mass

    float frontRadius; // [m]
    float rearRadius;
    vantor::Ref<kavraengine::Transform> wheelObjFL;
    vantor::Ref<kavraengine::Transform> wheelObjFR;
    vantor::Ref<kavraengine::Transform> wheelObjRL;
    vantor::Ref<kavraengine::Transform> wheelObjRR;
    vantor::Ref<GarageCar> garageCar;
    vantor::Ref<CarSpec> spec;
    float width; // [m] body box
    float height;
    float length;
    float wheelbase;
    float frontTrack;
    float rearTrack;
    float bodyMass; // [kg]
    vantor::Ref<SuspensionSetting> setting;
    vantor::Ref<kavraengine::Transform> bodyModel;
    vantor::Ref<vantor::ArrayOf<vantor::Ref<kavraengine::GameObject>>> wheelVisuals;
    vantor::Ref<kavraengine::Transform> body;
    vantor::Ref<vantor::ArrayOf<vantor::Ref<kavraengine::SphereCollider>>> spheres;
    vantor::Ref<vantor::ArrayOf<vantor::Ref<kavraengine::SpringJoint>>> springs;
    vantor::Ref<kavraengine::Transform> bodyModelPrefab;
    // The set-up panel's values: three set-up values and the two wheel pairs' angles [degrees].
    float firstValue;
    float secondValue;
    float thirdValue;
    float firstAngle;
    float secondAngle;

    void Construct();
    // Dimensions, the axle setting of the garage car's suspension level (any level but 1 and 2 takes the
    // first setting) and the radii of the two tyre size texts; an unparsable text raises before anything
    // is stored beyond the dimensions.
    void SetSpec(GarageCar* car, CarSpec* specification);
    void Build();
    void SetBodyModel(kavraengine::Transform* prefab) { bodyModelPrefab = prefab; }
    kavraengine::GameObject* GetBodyObject();
    void SetFrontWheelRadius(float radius);
    void SetRearWheelRadius(float radius);
    // Stores the angle and turns the front (first) or rear (second) pair's wheel objects to local Euler
    // angles (0, 0, angle); a wheel object not found yet is left.
    void SetFirstAngle(float angle);
    void SetSecondAngle(float angle);
};
} // namespace game
