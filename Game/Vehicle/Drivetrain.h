#pragma once

// The drivetrain on the car body: pedals into engine speed, axle speeds and tyre forces. The engine model
// (torque curve, inertia, engine braking, a rev limiter with a throttle cut), a clutch driven by a ramp,
// two lumped axles integrated every physics step, a longitudinal slip per axle, the axle forces from the
// four tyres' curves, the brakes with an anti-lock companion, and the hand-off to the four wheels, which
// apply the contact forces. Per frame it measures the speed and the 0-100 and 0-200 km/h times, runs the
// automatic clutch and hands the automatic gearbox its rules. Engine speed is kept both as rpm and rad/s.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct AutoShifter;
struct Backfire;
struct BodyDynamics;
struct CarController;
struct CarWheel;
struct Gearbox;
struct TyreModel;

// The pedal state shared by the drivetrain and the gearbox. Clutch 0 is engaged, 1 fully out.
struct Pedals : vantor::Object
{
    VANTOR_DECLARE_CLASS(Pedals);
    vantor::Ref<vantor::Action> throttleReleased; // whenever the throttle is set lower than before
    float brake;
    float handbrake; // 0 or 1
    float clutchTime; // [s] for a full clutch travel
    float previousThrottle;
    float clutch;
    float throttle;

    static Pedals* New();
    float GetThrottle() const { return throttle; }
    void SetThrottleValue(float value);
    float GetClutch() const { return clutch; }
    void SetClutch(float value) { clutch = value; }
    void SetHandbrake(bool on) { handbrake = on ? 1.0f : 0.0f; }
    // Up: clutch += dt / clutchTime capped at 1; down: -= with floor 0.
    void RampClutch(bool up);
};

struct AntiLockBrake : vantor::Object
{
    VANTOR_DECLARE_CLASS(AntiLockBrake);
    vantor::Ref<Pedals> pedals;
    float factor;
    bool holding;

    static AntiLockBrake* New();
    // No brake: 0. Else 0.01 while |a| + |b| > threshold, 1 otherwise.
    float Evaluate(float a, float b, float threshold);
};

struct RevDropHandler : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(RevDropHandler);
    static RevDropHandler* New(vantor::Object* target, const vantor::Method* method);
    void Invoke();
};

// Fires its event when the engine speed falls by more than the threshold from its last peak.
struct RevDropDetector : vantor::Object
{
    VANTOR_DECLARE_CLASS(RevDropDetector);
    float peak;
    float trough;
    float threshold;
    vantor::Ref<RevDropHandler> revDrop;

    static RevDropDetector* New();
    void add_revDrop(RevDropHandler* handler);
    void remove_revDrop(RevDropHandler* handler);
    void Update(float rpm);
};

struct Drivetrain : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Drivetrain);

    static constexpr float kEngineInertia = 0.5f * 30.0f * 0.5f * 0.5f;     // 3.75
    static constexpr float kDrivetrainInertia = 0.5f * 48.0f * 0.5f * 0.5f; // 6.0

    bool holdRpm;
    float heldRpm;
    vantor::Ref<vantor::Action> stoppedCallback;
    bool absEnabled;
    bool setupFlag;
    bool enabled;
    bool handbrakeInput;
    bool atRest;
    bool reverseAllowed;
    vantor::Ref<Pedals> pedals;
    vantor::Ref<RevDropDetector> revDrop;
    vantor::Ref<Gearbox> gearbox;
    vantor::Ref<Backfire> backfire;
    int32_t engineKind;
    int32_t driveLayout; // 0 front share >= rear share, 1 front < rear, 2 equal
    vantor::Ref<AntiLockBrake> antiLock;
    float rpm;
    float speedKmh;
    float engineAccel;
    float engineOmega;
    float frontOmega;
    float rearOmega;
    float replayFrontSpeed;
    float replayRearSpeed;
    float peakTorque;
    float torqueRef;
    float peakTorqueRpm;
    float maxRpm;
    float limiterRpm;
    float accelScale;
    float engineBrakeFactor;
    float specValueA;
    float specValueB;
    float brakeTorque;
    float brakeBias;
    bool limiterActive;
    float throttleCut;
    float frontRadius;
    float rearRadius;
    float throttleCutCopyA;
    float throttleCutCopyB;
    float frontForce;
    float rearForce;
    float frontSlip;
    float rearSlip;
    vantor::Ref<AutoShifter> autoShifter;
    vantor::Ref<CarController> car;
    vantor::Ref<CarWheel> wheelFL;
    vantor::Ref<CarWheel> wheelFR;
    vantor::Ref<CarWheel> wheelRL;
    vantor::Ref<CarWheel> wheelRR;
    vantor::Ref<TyreModel> tyreFL;
    vantor::Ref<TyreModel> tyreFR;
    vantor::Ref<TyreModel> tyreRL;
    vantor::Ref<TyreModel> tyreRR;
    float frontShare;
    float rearShare;
    vantor::Ref<BodyDynamics> bodyMotion;
    float time100;
    float time200;
    bool logged100;
    bool logged200;
    vantor::Ref<kavraengine::AnimationCurve> torqueCurve;

    // The constructor's defaults and the companion objects (pedals, anti-lock, rev-drop, shifter).
    void Construct();
    void Start();
    void Update();
    void FixedUpdate();

    void SetThrottle(bool pressed);
    void SetBrake(bool pressed);
    float GetFrontShare() const { return frontShare; }
    void SetFrontShare(float value);
    float GetRearShare() const { return rearShare; }
    void SetRearShare(float value);
    void UpdateDriveLayout();
    void RelinkPedals();
    void BuildTorqueCurve();
    // Rolling start: the gear, the body moving forward at the speed [km/h], engine and axles to match.
    void SetGear(int32_t gear, float speedKmh);
    // The lowest forward gear that keeps the engine 200 rpm under the limiter at the speed [km/h]; the last
    // forward gear when none does.
    int32_t SelectGearForSpeed(float speedKmh);
    float GetFrontWheelSpeed() const { return frontOmega * frontRadius; }
    float GetRearWheelSpeed() const { return rearOmega * rearRadius; }
    float GetTotalRatio();
    float GetRatioTimesFinal(int32_t gear);
    float GetAxleRpm() { return rpm / GetTotalRatio(); }
    float GetAxleRpmFor(float x) { return x / GetTotalRatio(); }

    float TorqueAt(float atRpm);
    float EngineAccel(float torque);
    float EngineFriction(float torque);
    void Integrate(float acceleration);
    void ApplyLoad(float x);
    void SetRpm(float value);
    void RecoverThrottleCut();

private:
    void MakeCompanions();
    void SetThrottleCut(float value);
    float WheelRpmAt(float speedKmh) const;
    float AxleForce(CarWheel* left, CarWheel* right, TyreModel* leftTyre, TyreModel* rightTyre, float slip);
};
} // namespace game
