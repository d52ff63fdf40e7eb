#pragma once

// A wheel of the car rig (a sphere body on a spring joint under the car body). CarWheel turns the
// drivetrain's axle force and the tyre's lateral curve into one contact force on its own body every physics
// step, spins the visual wheel and lays skid marks; SkidState integrates how hard the tyre skids;
// SurfaceGrip is the grip factor of each surface kind (0-4) that SurfaceProbe reads from the track.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct BodyDynamics;
struct CarController;
struct Drivetrain;
struct SkidMarks;
struct TyreBar;
struct TyreModel;

struct SurfaceGrip : vantor::Object
{
    VANTOR_DECLARE_CLASS(SurfaceGrip);
    // Kinds 0 and 1: 1.0, 2: 0.92, 3: 0.75, any other kind 1.0.
    static float GetGrip(int32_t kind);
};

struct SkidState : vantor::Object
{
    VANTOR_DECLARE_CLASS(SkidState);
    float intensity; // 0..1

    static SkidState* New();
    void Update(int32_t kind, float slip, float lateralSpeed);
};

struct CarWheel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarWheel);

    bool forcesEnabled;
    int32_t surfaceKind;
    float slipAngle; // [degrees] in the pivot's frame
    float longSlip;
    float lateralSpeed; // [m/s] sideways in the pivot's frame
    float driveLimit;
    float lateralLimit;
    float skidIntensity;
    vantor::Ref<SkidMarks> skidMarks; // at the highest detail level only
    vantor::Ref<TyreModel> tyre;
    vantor::Ref<CarController> car;
    int32_t lastSkidIndex;
    float skidTimer;
    float bumpTimer;
    vantor::Ref<kavraengine::Transform> pivot;
    vantor::Ref<kavraengine::Transform> spinner;
    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<kavraengine::Transform> body;
    vantor::Ref<BodyDynamics> bodyMotion;
    float frontCircumference; // [m]
    float rearCircumference;
    float radius; // [m]
    kavraengine::Vector3 localVelocity;
    bool isFront;
    bool isRear;
    bool isRight;
    bool isLeft;
    vantor::Ref<SkidState> skidState;
    vantor::Ref<TyreBar> wearBar;
    bool forceFaultLogged; // a non-finite force was reported once
    int32_t groundMask;    // the layers the contact ray sees: the default ones but the car's own (Start)
    bool grounded;         // the sphere touched the ground in the last physics step

    void Construct();
    void Start();
    // [m] beyond the sphere's radius within which the ground still counts as touched (under the car's weight
    // the sphere rests about a centimetre into the road).
    static constexpr float kContactReach = 0.1f;

    // One physics step: applies the contact force; the longitudinal part of it in the pivot's frame. A wheel
    // off the ground applies nothing and reports 0.
    float UpdateForces();
    // Engine message: the visual spin, then the skid marks of this frame.
    void Update();
    void Spin();
    void LeaveSkidMark();
    float GetSpinSpeed();
    kavraengine::Vector3 GetLocalVelocity() const { return localVelocity; }
    CarController* GetCar() const { return car.Get(); }
    void EnableForces() { forcesEnabled = true; }
    void DisableForces() { forcesEnabled = false; }
    static float GetSurfaceGrip(int32_t kind) { return SurfaceGrip::GetGrip(kind); }

private:
    kavraengine::Vector3 ContactPoint();
    // A ray straight down from the wheel's centre meets the ground within the radius and kContactReach.
    bool TouchesGround();
};
} // namespace game
