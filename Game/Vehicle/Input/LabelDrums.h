#pragma once

// A mouse drag tracker and two drum pickers built on it. DragHandler follows a drag of mouse button 0 in
// screen pixels or in its camera's world space, keeps a decaying velocity after the release and runs a
// release callback. LabelDrum lays one kit label per item on a horizontal drum (a circle seen edge-on),
// turns it with the drag, snaps to the nearest item on release and reports the selected index;
// VerticalLabelDrum does the same about the horizontal axis and reports nothing.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
enum class DragSpace : int32_t
{
    Screen = 0, // mouse pixels
    World = 1,  // the drag camera's world point of the mouse position
};

enum class DragState : int32_t
{
    Released = 0,
    Pressed = 1,
};

struct DragHandler;
using DragReleaseCallback = vantor::VoidCallback<DragHandler*>;
using DrumSelectCallback = vantor::VoidCallback<int32_t>;

struct DragHandler : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DragHandler);
    vantor::Ref<kavraengine::Camera> dragCamera;
    kavraengine::Vector2 velocity; // the pointer move of this frame while dragging; decays after release
    kavraengine::Vector2 offset;   // current - pressPosition
    vantor::Ref<DragReleaseCallback> onRelease;
    DragState state;
    DragSpace space;
    bool dragging;
    bool pressedOnGate;
    bool moving;
    bool moved;
    bool keepMomentum;
    vantor::Ref<kavraengine::Collider> gate;
    kavraengine::Vector3 current;
    kavraengine::Vector3 pressPosition;
    kavraengine::Ray pressRay;
    vantor::Ref<kavraengine::Collider> hitCollider;

    static constexpr float kPressRayLength = 100.0f;
    static constexpr float kDecay = 0.94f; // per frame after release

    void Construct();
    void Start();
    void Update();
    void StopX() { velocity.x = 0.0f; }
    void StopY() { velocity.y = 0.0f; }
    void Stop();

    // The camera of the scene object the drag and the drums use when none is assigned; a missing object
    // raises the null-reference exception.
    static kavraengine::Camera* FindDefaultCamera();
};

struct LabelDrum : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LabelDrum);
    vantor::Ref<DrumSelectCallback> onSelect;
    vantor::Ref<kavraengine::Camera> drumCamera;
    vantor::Ref<DragHandler> drag;
    float radius;
    float fadeAngle; // [degrees]
    vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> texts;
    vantor::Ref<vantor::List<vantor::Ref<uikit::UILabel>>> labels;
    float angle; // [degrees]
    float targetAngle;

    void Construct();
    void Start();
    void Update();
    float GetAngle() { return angle; }
    void SetAngle(float value);
    void SetTargetIndex(int32_t index);
    int32_t GetNearestIndex();
    int32_t GetSelectedIndex();
    vantor::ManagedString* GetSelectedText();
    void JumpToIndex(int32_t index);
    void SnapToNearest(DragHandler* handler);
    void Layout();
};

struct VerticalLabelDrum : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(VerticalLabelDrum);
    vantor::Ref<kavraengine::Camera> drumCamera;
    vantor::Ref<DragHandler> drag;
    float radius;
    float fadeAngle;
    vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> texts;
    vantor::Ref<vantor::List<vantor::Ref<uikit::UILabel>>> labels;
    float angle;
    float targetAngle;

    void Construct();
    void Start();
    void Update();
    float GetAngle() { return angle; }
    void SetAngle(float value);
    void SetTargetIndex(int32_t index);
    int32_t GetNearestIndex();
    int32_t GetSelectedIndex();
    vantor::ManagedString* GetSelectedText();
    void SnapToNearest(DragHandler* handler);
    void Layout();
};

// One drum label's place: the local position and the Euler angle about the drum axis for item angle c
// (degrees) on a drum of radius r; and the label's alpha from the angle the engine reports back and its
// local depth (behind the centre: transparent).
struct DrumPlacement
{
    kavraengine::Vector3 position;
    float axisAngle;
};
DrumPlacement HorizontalDrumPlacement(float c, float r);
DrumPlacement VerticalDrumPlacement(float c, float r);
float DrumLabelAlpha(float reportedAxisAngle, float localZ, float fadeAngle);
} // namespace game

VANTOR_DECLARE_ENUM(game::DragSpace);
VANTOR_DECLARE_ENUM(game::DragState);
