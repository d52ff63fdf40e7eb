#pragma once

// The race HUD's drive controls: the five drive buttons and the steering pad. Each casts a ray through
// every touch against its own box collider and publishes its state class-wide (pressed, steerValue), which
// the race controller and the car read without a reference. Any touch on the collider presses; only the
// finger that pressed releases, so a finger that slides off keeps the control pressed until it lifts.

#include <cstdint>

#include "Managed/KavraEngine/Application/Input.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// The fields and the update every drive button shares; each of the five classes below owns its class-wide
// flag and hands it to the shared update.
struct DriveButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DriveButton);
    bool visible;
    kavraengine::Touch currentTouch;
    int32_t fingerId; // -1: none
    vantor::Ref<uikit::UISprite> sprite;
    kavraengine::Color32 normalColor;
    kavraengine::Color32 pressedColor;
    int32_t touchLayers;
    vantor::Ref<kavraengine::BoxCollider> boxCollider;

    void Construct();
    void Start();
    void UpdateWith(bool& pressed);
    int32_t GetWidth();
    int32_t GetHeight();
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    bool IsVisible() { return visible; }
    void SetVisibleWith(bool value, bool& pressed);

    // The mask of the touch controls' layer.
    static int32_t TouchControlMask();
    // Whether the ray of the camera through the touch, 100 long against the mask, hits the collider of the
    // behaviour's own object (a null camera raises the null-reference exception).
    static bool TouchHitsOwnCollider(kavraengine::ScriptBehaviour* self, kavraengine::Camera* camera,
                                     const kavraengine::Touch& touch, int32_t mask);
    static void SetSpriteColour(uikit::UISprite* sprite, kavraengine::Color32 colour);
};

#define KAVRA_DRIVE_BUTTON(Name)                                                                             \
    struct Name : DriveButton                                                                                \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(Name);                                                                          \
        static bool pressed;                                                                                 \
        void Update() { UpdateWith(pressed); }                                                               \
        void SetVisible(bool value) { SetVisibleWith(value, pressed); }                                      \
    }
KAVRA_DRIVE_BUTTON(AcceleratorButton);
KAVRA_DRIVE_BUTTON(BrakeButton);
KAVRA_DRIVE_BUTTON(HandbrakeButton);
KAVRA_DRIVE_BUTTON(SteerLeftButton);
KAVRA_DRIVE_BUTTON(SteerRightButton);
#undef KAVRA_DRIVE_BUTTON

struct SteeringPad : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SteeringPad);
    bool visible;
    float width; // the collider's width after SetWidth; 0 before
    float value; // -1..1
    kavraengine::Touch currentTouch;
    int32_t fingerId;
    vantor::Ref<uikit::UISprite> sprite;
    kavraengine::Color32 normalColor;
    kavraengine::Color32 pressedColor;
    int32_t touchLayers;
    vantor::Ref<kavraengine::Camera> padCamera;
    vantor::Ref<kavraengine::BoxCollider> boxCollider;
    vantor::Ref<kavraengine::Transform> knob;

    static bool pressed;
    static float steerValue;
    static float maxAngle; // [degrees]

    void Construct();
    void Start();
    void Update();
    int32_t GetWidth();
    int32_t GetHeight();
    void SetWidth(int32_t newWidth);
    void SetHeight(int32_t height);
    bool IsVisible() { return visible; }
    void SetVisible(bool value);

private:
    void MoveKnob(kavraengine::Vector3 worldPoint);
};

// Collider sizes as whole numbers, truncated towards zero, and set one axis at a time.
int32_t ColliderWidth(kavraengine::BoxCollider* collider);
int32_t ColliderHeight(kavraengine::BoxCollider* collider);
void SetColliderWidth(kavraengine::BoxCollider* collider, int32_t width);
void SetColliderHeight(kavraengine::BoxCollider* collider, int32_t height);
} // namespace game
