#pragma once

// Three camera behaviours that scenes attach to cameras. AspectViewport fits its camera's viewport to the
// screen so that a layout of 1136 x 640 reference units keeps its proportions (side bars above 16:9, bars
// above and below at 3:2 and narrower) and converts touch positions into reference units. CameraShake
// jitters its object around its start position. OrbitControlCamera orbits a target under axis and key
// input, for free inspection of a car.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct AspectViewport : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(AspectViewport);

    static constexpr float kReapplyGap = 0.001953125f; // aspect change (1/512) that re-applies
    static constexpr float kReferenceHeight = 640.0f;
    static constexpr float kWideReferenceWidth = 1136.0f;
    static constexpr float kNarrowReferenceWidth = 960.0f;

    float wideAspectLimit;   // width / height at or above which side bars appear
    float narrowAspectLimit; // width / height at or below which bars above and below appear
    float screenWidth;       // [pixels] at the last Apply
    float screenHeight;
    kavraengine::Vector2 screenCentre;
    float layoutScale;    // reference units per screen pixel
    float referenceWidth; // layout width in reference units
    float lastAspect;
    vantor::Ref<kavraengine::Camera> viewCamera;

    void Construct();
    void Start();
    // The viewport rectangle for the aspect (set before the scale), the scale and the reference width. No
    // camera raises System.NullReferenceException after the screen size is stored.
    void Apply(float aspect);
    // Re-applies when the aspect moved by more than 1/512 since the last Apply.
    void Update();
    // [reference units] layoutScale x ((x, y) - screenCentre).
    kavraengine::Vector2 ScreenToCentred(float x, float y);
    // (x - ax x referenceWidth, y - 640 x ay).
    kavraengine::Vector2 AnchorOffset(float x, float y, float ax, float ay);
    kavraengine::Vector2 ScreenToAnchored(float x, float y, float ax, float ay);
};

struct CameraShake : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CameraShake);

    float amplitude; // [m] radius of the jitter around origin
    float rate;      // [1/s] the interpolation factor per second
    kavraengine::Vector3 origin;
    kavraengine::Vector3 jitterTarget;

    void Construct();
    void Start();
    // A new target inside the sphere of `amplitude` about origin; the object moves toward it by
    // delta time x rate (clamped to 0..1). Every position is a blend of points of that sphere, so the
    // object never leaves it.
    void Update();
};

struct OrbitControlCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OrbitControlCamera);

    static constexpr float kDeadZone = 0.18f; // axis magnitudes up to this count as 0

    static bool enabledForAll; // switches every orbit-control camera at once

    vantor::Ref<kavraengine::Transform> target; // the orbit centre; null: idle
    float rotateSpeed;   // [degrees/s] per unit of input
    float zoomStepSpeed; // [units/s]
    float maxDistance;
    float minDistance;
    float orbitDistance;
    float orbitPitch; // [degrees]
    float orbitYaw;   // [degrees]
    float minPitch;
    float maxPitch;

    void Construct();
    void Update();
};
} // namespace game
