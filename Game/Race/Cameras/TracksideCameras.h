#pragma once

// Fixed cameras along the track, children of the camera director. The one the director enabled turns after
// the car with smoothed pitch and yaw, zooms in while the car is far and out while it is near, and adds a
// handheld sway that grows with the car's speed (full from 100 km/h). TracksideCameraLite has no zoom
// modes and no sway. The sway comes from CameraSway, which publishes a class-wide offset read from two
// looping curves (the last started object's curves and amplitude; every object advances the one pair of
// times); CameraSwayAlt is a second source with a class-wide state of its own, CameraSwayLocal sways its
// own object and SwayRotator adds a faint share of the CameraSway offset to its own object.
//
// A sway period that is not above 0 holds its curve time at 0 (logged once per class or object): the
// wrapping loops would never end at 0 and never stop below it.

#include <cstdint>

#include "Game/Race/Cameras/CameraDirector.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Vector3.h"

namespace game
{
struct Drivetrain;

struct TracksideCamera : DirectorCameraBase
{
    VANTOR_DECLARE_CLASS(TracksideCamera);

    int32_t zoomMode; // 0 by distance, 1 always in, 2 always out; others: no zoom and no rotation step
    bool aimEnabled;
    float holdDistance; // [m] beyond: a camera that has passed near stops re-aiming
    bool autoZoom;
    float wideFieldOfView;   // [degrees]
    float narrowFieldOfView; // [degrees]
    float zoomRate;          // [degrees/s] in style 0, [1/s] in style 1
    int32_t zoomStyle;       // 0 linear and clamped, 1 eased; others: no zoom
    bool swayEnabled;
    vantor::Ref<Drivetrain> carDrivetrain;
    vantor::Ref<kavraengine::Transform> cachedTarget;
    bool passedNear;
    float currentPitch;
    float targetPitch;
    float currentYaw;
    float targetYaw;
    kavraengine::Vector3 cameraEuler;
    float pitchRate; // [1/s]
    float yawRate;   // [1/s]

    static constexpr float kZoomInBeyond = 45.0f; // [m]
    static constexpr float kZoomOutUnder = 20.0f; // [m]

    void Construct();
    void Start();
    void LateUpdate();
    void TrackCar();
    void Step();
    void ZoomIn();
    void ZoomOut();
    // A target without Drivetrain raises System.NullReferenceException; with sway on, so do sway curves
    // left null.
    void ApplyRotation();
    void OnActivated();
    // The director's live test, then the target and its drivetrain cached.
    bool Live();
};

struct TracksideCameraLite : DirectorCameraBase
{
    VANTOR_DECLARE_CLASS(TracksideCameraLite);

    bool aimEnabled;
    float holdDistance;
    bool autoZoom;
    float wideFieldOfView;
    float narrowFieldOfView;
    float zoomRate;
    int32_t zoomStyle;
    vantor::Ref<Drivetrain> carDrivetrain;
    vantor::Ref<kavraengine::Transform> cachedTarget;
    bool passedNear;
    float currentPitch;
    float targetPitch;
    float currentYaw;
    float targetYaw;
    kavraengine::Vector3 cameraEuler;
    float followRate; // [1/s] pitch and yaw

    static constexpr float kZoomInBeyond = 50.0f;
    static constexpr float kZoomOutUnder = 20.0f;

    void Construct();
    void LateUpdate();
    void TrackCar();
    void Step();
    void OnActivated();
    bool Live();
};

// The state of a sway source (class-wide for CameraSway and CameraSwayAlt, the object's own for
// CameraSwayLocal): the curves and amplitude in use and the two curve times.
struct SwayState : vantor::Object
{
    VANTOR_DECLARE_CLASS(SwayState);
    vantor::Ref<kavraengine::AnimationCurve> curveA;
    vantor::Ref<kavraengine::AnimationCurve> curveB;
    float amplitude;
    float timeA;
    float timeB;
    bool periodLogged;

    // (curveB(timeB), curveA(timeA), 0) x amplitude; null curves raise System.NullReferenceException.
    kavraengine::Vector3 Offset();
    void Advance(float step, float periodA, float periodB);
};

// The settings of every sway source (defaults 1): the two curves, their loop lengths, the time scale of
// both and the multiplier of the offset.
struct SwaySource : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SwaySource);

    vantor::Ref<kavraengine::AnimationCurve> curveA; // yaw over time
    vantor::Ref<kavraengine::AnimationCurve> curveB; // pitch over time
    float periodA;                                   // [s] positive
    float periodB;
    float swaySpeed;
    float swayAmplitude;

    void Construct();
    // The curves and the amplitude into the state.
    void Apply(SwayState* sway);
    // The state's times advanced by this source's speed and wrapped at its periods.
    void Advance(SwayState* sway);
};

struct CameraSway : SwaySource
{
    VANTOR_DECLARE_CLASS(CameraSway);

    static vantor::Ref<SwayState> state; // made by the first start

    void Start();
    void Update();
    // x moves the pitch, y the yaw. Without a started CameraSway raises System.NullReferenceException.
    static kavraengine::Vector3 GetOffset();
};

struct CameraSwayAlt : SwaySource
{
    VANTOR_DECLARE_CLASS(CameraSwayAlt);

    static vantor::Ref<SwayState> state;

    void Start();
    void Update();
    static kavraengine::Vector3 GetOffset();
    static kavraengine::Vector3 GetOffsetY(); // (0, curveA(timeA), 0) x amplitude
    static kavraengine::Vector3 GetOffsetX(); // (curveB(timeB), 0, 0) x amplitude
};

struct CameraSwayLocal : SwaySource
{
    VANTOR_DECLARE_CLASS(CameraSwayLocal);

    vantor::Ref<SwayState> active; // the copies Start took, and this object's own times

    void Construct();
    void Start();
    void Update();
};

struct SwayRotator : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SwayRotator);

    static constexpr float kShare = 0.006f;

    void Update();
};
} // namespace game
