#pragma once

// The race car's root behaviour: the object that the rest of the game talks to. It links the body, the four
// wheel objects with their wheel and tyre components and the drive components; switches the car between
// driven and frozen; places it at a pose and on the ground; applies the specification to the drivetrain;
// watches the wheels for leaving the track and the body for lying overturned; turns the body's collisions
// into sounds, time penalties and events; and applies the quality level to the car's quality parts.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collision.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct Backfire;
struct BodyDynamics;
struct CarSpec;
struct CarSteering;
struct CarWheel;
struct Drivetrain;
struct GarageCar;
struct Gearbox;
struct BodyCompanion;
struct GhostRecorder;
struct ImpactSounds;
struct SuspensionRig;
struct TyreModel;
struct WaypointDriver;

// A callback given the kind (1 or 2) of a marked object the car hit.
struct ObjectHitHandler : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(ObjectHitHandler);
    static ObjectHitHandler* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(int32_t kind);
};

// The set-up panel's settings of the car: two switches and one value.
struct CarSetupSettings : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarSetupSettings);
    bool firstFlag;
    bool secondFlag;
    float value;
};

struct CarController : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarController);

    static constexpr float kOverturnSeconds = 5.0f;
    static constexpr float kPenaltySpeed = 5.0f; // [m/s]

    vantor::Ref<ObjectHitHandler> objectHitEvent;
    vantor::Ref<vantor::Action> collisionEvent;
    vantor::Ref<vantor::Action> hardHitEvent;
    vantor::Ref<vantor::Action> overturnedEvent;
    vantor::Ref<vantor::Action> threeWheelsOffEvent;
    vantor::Ref<vantor::Action> fourWheelsOffEvent;
    vantor::Ref<vantor::Action> triggerZoneEvent;
    vantor::Ref<vantor::Action> penaltyEvent;
    vantor::Ref<GarageCar> garageCar; // the owned car this car was built from
    vantor::Ref<CarSpec> spec;        // its specification
    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<Gearbox> gearbox;
    vantor::Ref<Backfire> backfire;
    vantor::Ref<CarSteering> steering;
    vantor::Ref<GhostRecorder> ghost; // on the body
    vantor::Ref<BodyDynamics> bodyMotion;
    vantor::Ref<CarWheel> wheelFL;
    vantor::Ref<CarWheel> wheelFR;
    vantor::Ref<CarWheel> wheelRL;
    vantor::Ref<CarWheel> wheelRR;
    vantor::Ref<TyreModel> tyreFL;
    vantor::Ref<TyreModel> tyreFR;
    vantor::Ref<TyreModel> tyreRL;
    vantor::Ref<TyreModel> tyreRR;
    vantor::Ref<kavraengine::GameObject> bodyObject;
    vantor::Ref<kavraengine::Transform> body;
    vantor::Ref<kavraengine::Transform> wheelObjFL;
    vantor::Ref<kavraengine::Transform> wheelObjFR;
    vantor::Ref<kavraengine::Transform> wheelObjRL;
    vantor::Ref<kavraengine::Transform> wheelObjRR;
    vantor::Ref<SuspensionRig> rig;          // set by the builder
    vantor::Ref<BodyCompanion> companion;    // the object beside the body, set by the builder
    vantor::Ref<kavraengine::Component> paintPart;       // the model's body paint part
    vantor::Ref<kavraengine::Component> secondPaintPart; // its second paint part (may be missing)
    vantor::Ref<kavraengine::Component> qualityPart;
    vantor::Ref<vantor::ArrayOf<vantor::Ref<kavraengine::Component>>> rimParts; // four, set by the builder
    vantor::Ref<kavraengine::Component> qualityObjectA;
    vantor::Ref<kavraengine::Component> qualityObjectB;
    vantor::Ref<WaypointDriver> waypointDriver;
    bool frozen;     // the car is frozen (kinematic): replay, parking, respawn
    bool autoDriven; // the steering follows the waypoint driver
    bool offTrackPenalty;
    bool collisionPenalty;
    vantor::Ref<ImpactSounds> impactSounds;
    int32_t collisionCount;
    float overturnedTime; // [s]
    vantor::Ref<CarSetupSettings> setupSettings; // made on first use

    void Awake();
    void Start();
    void Update();
    void OnBodyCollision(kavraengine::Collision* collision);
    void OnBodyCollisionStay(kavraengine::Collision* collision);
    // Body at the position with the Euler angles [degrees]; the wheels at their corners turned with it.
    void SetPose(kavraengine::Vector3 position, kavraengine::Vector3 eulerAngles);
    // Moves the car down onto what lies under its left wheels (nothing under a wheel counts as 0).
    void DropToGround();
    void EnablePhysics();
    void FreezePhysics();
    void ClearSkidMarks();
    void SetPhysicMaterialA();
    void SetPhysicMaterialB();
    void ApplySpec();
    // The quality objects are looked up first when Start has not found them yet.
    void ApplyQualityLevel(int32_t level);
    void FindQualityObjects();
    // A coroutine: at the end of this frame the camera director's active camera snaps to the car.
    vantor::Object* ResetCameraNextFrame();
    void SetLayerOnSelf(vantor::ManagedString* layerName);
    // The car's set-up settings, made the first time they are asked for.
    CarSetupSettings* GetSetupSettings();
    static void SetLayer(kavraengine::GameObject* target, vantor::ManagedString* layerName);

private:
    void SetWheelMaterial(const char* path);
};

// The steps of CarController::ResetCameraNextFrame: the end of the frame, then the reset (no director
// raises System.NullReferenceException there).
struct CameraResetIterator : vantor::Object
{
    VANTOR_DECLARE_CLASS(CameraResetIterator);

    vantor::Ref<vantor::Object> current;
    int32_t state;

    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Reset();
};
} // namespace game
