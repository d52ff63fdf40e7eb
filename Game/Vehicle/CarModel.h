#pragma once

// A car's looks and its display form. CarModelFactory builds painted cars: the race car (through the car
// builder) and display models, optionally with a copy mirrored upside down for a glossy floor; it paints the
// body and rim finishes, the detail materials on the named detail parts and the specification's paint on
// the colour parts. CarModel is the handle of a display model; BrakeLight lights a lamp material while the
// brake is pressed. SetupReceiver, BodyCompanion and DisplayFlagComponent are the small components the
// builders set.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct BodyModelOffset;
struct CarController;
struct Drivetrain;
struct GarageCar;

// On the rig's body: the two setup values of the garage car.
struct SetupReceiver : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SetupReceiver);
    float setupValue;
    float setupFactor;
};

// On the object placed beside the car body: it keeps its position at the target's after each frame.
struct BodyCompanion : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BodyCompanion);
    vantor::Ref<kavraengine::Transform> target;
    void LateUpdate();
};

// On the car model prefab: set when the model is shown as a display car.
struct DisplayFlagComponent : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DisplayFlagComponent);
    bool displayed;
};

struct CarModel : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarModel);

    vantor::Ref<GarageCar> car;
    vantor::Ref<kavraengine::GameObject> holder;
    vantor::Ref<kavraengine::GameObject> root;
    vantor::Ref<kavraengine::GameObject> reflectionRoot;
    vantor::Ref<kavraengine::GameObject> body;
    vantor::Ref<BodyModelOffset> bodyOffset;
    vantor::Ref<DisplayFlagComponent> displayFlag;
    vantor::Ref<kavraengine::Component> paintPart;
    vantor::Ref<kavraengine::Component> secondPaintPart;
    vantor::Ref<kavraengine::Transform> wheelFL;
    vantor::Ref<kavraengine::Transform> wheelFR;
    vantor::Ref<kavraengine::Transform> wheelRL;
    vantor::Ref<kavraengine::Transform> wheelRR;
    vantor::Ref<kavraengine::Component> rimFL;
    vantor::Ref<kavraengine::Component> rimFR;
    vantor::Ref<kavraengine::Component> rimRL;
    vantor::Ref<kavraengine::Component> rimRR;

    static CarModel* New();
    // The body at the ride height of the car's suspension setting (level 0-2) + 0.05; any other level
    // leaves it where it is.
    void SetBodyHeight();
};

struct BrakeLight : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(BrakeLight);
    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<kavraengine::Material> material;
    float level;
    float lastLevel;
    void Start();
    void Update();
};

// Paints one part's own material in the car's default paint colour.
struct PartColourAction : vantor::Object
{
    VANTOR_DECLARE_CLASS(PartColourAction);
    vantor::Ref<GarageCar> car;
    static PartColourAction* New(GarageCar* car);
    void Invoke(kavraengine::Component* part);
};

struct ModelPartColourAction : vantor::Object
{
    VANTOR_DECLARE_CLASS(ModelPartColourAction);
    vantor::Ref<GarageCar> car;
    static ModelPartColourAction* New(GarageCar* car);
    void Invoke(kavraengine::Component* part);
};

struct CarModelFactory : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarModelFactory);

    vantor::Ref<kavraengine::GameObject> lastModelRoot;
    vantor::Ref<kavraengine::GameObject> lastReflectionRoot;
    vantor::Ref<kavraengine::GameObject> holder;

    // Finds the holder object by its name, or makes it.
    static CarModelFactory* New();
    void Construct();
    CarController* BuildRaceCar(GarageCar* car);
    CarModel* BuildCarModel(GarageCar* car, bool mirrored, int32_t quality, kavraengine::Vector3 holderAngles,
                            kavraengine::Vector3 wheelAngles);
    CarModel* BuildCarModelWithOptions(GarageCar* car, bool mirrored, int32_t quality, bool copyMaterial,
                                       kavraengine::Vector3 holderAngles, kavraengine::Vector3 wheelAngles);
};
} // namespace game
