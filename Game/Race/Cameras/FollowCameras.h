#pragma once

// The view cameras that chase the player's car. FollowCameraBase tells its subclass, once per off-to-on
// edge, that its camera became enabled. ChaseCamera sits behind and above the car and follows its yaw and
// pitch at per-second rates, with an extra yaw the player drags; ChaseCameraAlt is a second chase view with
// its own instance; SmoothFollowCamera takes its yaw from the car's travel and eases distance and height.
// Each works only while it is the director's live camera; both of its steps run in LateUpdate, after the
// car moved and after the director's Update. With tilt steering and the camera-roll option the camera leans
// by the steering's tilt angle (the tilt roll).

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// The current angle brought within half a turn of the target so that smoothing takes the shorter way
// (degrees; d = current - target taken once).
float UnwrapAngle(float current, float target);
// Euler angles += (0, 0, the steering response's tilt angle); a missing SteeringResponse raises
// System.NullReferenceException.
void ApplyTiltRoll(kavraengine::Transform* transform);
// Tilt steering, the camera-roll option on and the race not paused (the replay test is the caller's).
bool TiltRollWanted();

struct FollowCameraBase : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(FollowCameraBase);

    vantor::Ref<vantor::Action> onEnabled; // once per off-to-on edge of the camera (multicast)
    bool wasEnabled;

    void CheckEnabled();
    // onEnabled += the method of this object.
    void SubscribeEnabled(const vantor::Method* method);
};

struct ChaseCamera : FollowCameraBase
{
    VANTOR_DECLARE_CLASS(ChaseCamera);

    static vantor::Ref<ChaseCamera> instance;

    bool useTravelHeading;
    float distance;        // [m] behind along the camera's forward axis
    float height;          // [m] along world up
    float pitchDown;       // [degrees] applied last about the camera's own x axis
    float yawFollowRate;   // [1/s]
    float pitchFollowRate; // [1/s]
    float yawOffset;       // [degrees] the player's drag
    float fovPerSpeed;     // [degrees per metre of per-frame displacement]
    float targetYaw;
    float currentYaw;
    kavraengine::Vector3 cameraEuler;
    kavraengine::Vector3 lastTargetPosition;
    kavraengine::Vector3 displacement; // since the previous heading step (not divided by time)
    float displacementLength;
    float targetPitch;
    float currentPitch;
    float baseFieldOfView;

    void Construct();
    void Awake();
    void Start();
    void LateUpdate();
    void TrackHeading();
    void PlaceCamera();
    // Settles at once (no sweep) with the base field of view; a null director or target raises
    // System.NullReferenceException.
    void Snap();
};

struct ChaseCameraAlt : ChaseCamera
{
    VANTOR_DECLARE_CLASS(ChaseCameraAlt);

    static vantor::Ref<ChaseCameraAlt> instance;

    void Awake();
};

struct SmoothFollowCamera : FollowCameraBase
{
    VANTOR_DECLARE_CLASS(SmoothFollowCamera);

    float distance;    // [m] the setting (takes effect one placement late)
    float height;      // [m] above the car's position
    float yawLerpRate; // [1/s]
    float easeRate;    // [1/s]
    float pitchOffset; // [degrees]
    kavraengine::Vector3 currentTargetPosition;
    kavraengine::Vector3 lastTargetPosition;
    kavraengine::Vector3 travelDirection;
    kavraengine::Vector3 lastTravelDirection;
    float measuredDistance;
    float previousDistanceSetting;
    float easedDistance;
    float easedHeight;

    void Construct();
    void LateUpdate();
    void TrackMotion();
    // A target without rigid body raises System.NullReferenceException.
    void PlaceCamera();
};
} // namespace game
