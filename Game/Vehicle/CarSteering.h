#pragma once

// The car's steering behaviour on the car body. Every frame it limits the angle by speed, reads the input
// of the chosen control scheme (or the waypoint driver's value), adds a countersteer assist that grows with
// the body's slide angle, moves the applied angle toward that goal at a rate, and turns the two front wheel
// pivots (the inner wheel by the full angle, the outer by an Ackermann-corrected one) and tilts all four by
// the camber. Its first float is the applied angle and its second the maximum angle; the animation
// scrubbers of a car's animated parts read both.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct BodyDynamics;
struct CarController;
struct Drivetrain;

// The assist factor against the slide angle [degrees]: nine keys with flat tangents.
struct SteerAssistCurve : vantor::Object
{
    VANTOR_DECLARE_CLASS(SteerAssistCurve);
    vantor::Ref<kavraengine::AnimationCurve> curve;

    static SteerAssistCurve* New();
    void Construct();
    float Evaluate(float slideAngle);
};

struct CarSteering : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarSteering);

    static constexpr float kDefaultMaxSteer = 35.0f;

    bool steeringLocked; // rolling-start hold: no steering work at all
    bool keyRight;       // scheme 4, written by the race controller every frame
    bool keyLeft;
    float angle;    // [degrees] applied steering angle, positive to the right
    float maxSteer; // [degrees] the angle at full lock
    float ackermann;
    float assistGain;
    float minSteer;    // [degrees] floor of the speed-dependent limit
    float frontCamber; // [degrees]
    float rearCamber;
    float sliderTarget;
    float target;
    float assistOffset;
    float steerRate; // [degrees/s] toward the goal
    vantor::Ref<CarController> car;
    vantor::Ref<BodyDynamics> bodyMotion;
    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<kavraengine::Transform> pivotFL;
    vantor::Ref<kavraengine::Transform> pivotFR;
    vantor::Ref<kavraengine::Transform> pivotRL;
    vantor::Ref<kavraengine::Transform> pivotRR;
    float wheelbaseM;
    float frontTrackM;
    bool rearAssist;
    bool frontAssist;
    float rearShareValue;
    float frontShareValue;
    vantor::Ref<SteerAssistCurve> assistCurve;
    float buttonRate; // [degrees/s] of the buttons and keys

    void Construct();
    void Start();
    void Update();
    // Countersteer from the forward speed z and the speed s [m/s].
    void UpdateAssist(float z, float s);
    void Smooth();
    void ApplyToWheels();
    // [degrees] the outer wheel's angle for an inner angle x > 0.
    float OuterAngle(float x) const;
    float GetFrontCamber() const { return frontCamber; }
    void SetFrontCamber(float c);
    float GetRearCamber() const { return rearCamber; }
    void SetRearCamber(float c);

private:
    // Scheme 2 and 4: the target walks toward +-g at the rate while a side is held, else back to 0.
    void StepTarget(bool right, bool left, float g, float dt);
};
} // namespace game
