#pragma once

// Cameras moved by direct manipulation outside the race: TouchOrbitCamera orbits a pivot with a one-finger
// drag and zooms with a two-finger pinch; MouseOrbitCamera orbits a pivot with a mouse drag; DragPan pans
// its object with a mouse drag inside rectangular bounds, with rubber-band edges and inertia. The two
// mouse-driven behaviours may be limited by an input gate: an object whose `accepts` predicate tells
// whether a screen point belongs to them (RectInputGate: a screen rectangle).

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// A predicate over a screen point in pixels (z 0).
struct ScreenPointPredicate : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(ScreenPointPredicate);
    static ScreenPointPredicate* New(vantor::Object* target, const vantor::Method* method);
    bool Invoke(kavraengine::Vector3 point);
};

struct InputGate : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(InputGate);
    vantor::Ref<ScreenPointPredicate> accepts;

    // The gate's answer for a screen point: a null gate or a gate without predicate raises the null-reference
    // exception.
    static bool Accepts(InputGate* gate, kavraengine::Vector3 point);
};

// A gate that accepts the points of a screen rectangle in pixels (x, y from the bottom left; the right and
// top edges excluded). The predicate is installed by the constructor.
struct RectInputGate : InputGate
{
    VANTOR_DECLARE_CLASS(RectInputGate);
    kavraengine::Rect screenRect;

    void Construct();
    bool Contains(kavraengine::Vector3 point) { return screenRect.ContainsPoint(point); }
};

struct TouchOrbitCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TouchOrbitCamera);
    float distance;
    float height;
    kavraengine::Vector3 pivot;
    float fieldOfView; // [degrees]
    float minPitch;    // [degrees]
    float maxPitch;
    float minDistance;
    float maxDistance;
    kavraengine::Vector3 lastTouchPosition;
    bool orbitEnabled;
    kavraengine::Vector2 drag; // [pixels]
    float yawSpeed;            // [degrees per frame]
    float pitchSpeed;
    float damping;
    float yawStep;
    float pitchStep;
    float lastPinchDistance; // [pixels]

    void Construct();
    bool IsOrbitEnabled() { return orbitEnabled; }
    void SetOrbitEnabled(bool value);
    void Update();
    void ApplyOrbit();
};

struct MouseOrbitCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(MouseOrbitCamera);
    kavraengine::Vector3 pivot;
    vantor::Ref<InputGate> gate; // optional
    float distance;
    kavraengine::Vector3 lastMousePosition;
    float height;
    kavraengine::Vector2 drag;
    float yawSpeed;
    float pitchSpeed;
    float damping;
    float yawStep;
    float pitchStep;
    float minPitch;
    float maxPitch;

    void Construct();
    void PlaceAtPivot();
    void Update();
};

struct DragPan : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DragPan);
    vantor::Ref<kavraengine::Camera> panCamera;
    vantor::Ref<InputGate> gate; // required: a press without it raises the null-reference exception
    bool panEnabled;
    kavraengine::Vector3 minBounds;
    kavraengine::Vector3 maxBounds;
    bool settled; // no drag beyond 0.1 world units since the press and no inertia left
    kavraengine::Vector3 lastWorldPosition;
    float deltaX;
    float deltaY;
    kavraengine::Vector2 velocity; // [world units per frame]
    float damping;

    static constexpr float kPullBack = 0.2f;
    static constexpr float kSettleSpeed = 0.001f;
    static constexpr float kTapDistance = 0.1f;

    void Construct();
    void Update();
};
} // namespace game
