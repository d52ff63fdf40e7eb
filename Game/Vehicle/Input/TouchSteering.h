#pragma once

// Touch steering and look controls, each publishing one class-wide value: SteeringRotator integrates the
// touch tracker's steerRate into a steering value -1..1 and turns its object like a wheel; LookSlider
// accumulates the part of a drag outside its collider into a look value in turns; SteeringWheel sits under
// a finger put down in the lower-left quarter of the screen, fades in and out and turns with the drag.

#include <cstdint>

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct SteeringRotator : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SteeringRotator);
    static float rotatorValue; // -1..1

    void Update();
};

struct LookSlider : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LookSlider);
    kavraengine::Touch currentTouch;
    vantor::Ref<kavraengine::Camera> uiCamera;
    kavraengine::Vector3 lastTouchPosition;
    float deltaX;
    float accumulated; // [turns] kept across releases
    int32_t fingerId;
    vantor::Ref<uikit::UISprite> sprite;

    static float lookValue;       // [turns]
    static float lookSensitivity; // [turns per pixel-second]
    static bool lookEnabled;

    void Construct();
    void Start();
    void Update();
};

struct SteeringWheel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SteeringWheel);
    vantor::Ref<kavraengine::Camera> wheelCamera;
    kavraengine::Vector3 lastTouchPosition;
    float deltaX;
    float value; // -1..1

    static float wheelValue;
    static float maxAngle; // [degrees]
    static float wheelSensitivity;

    static constexpr float kFadeSeconds = 0.5f;

    void Start();
    void Update();

private:
    void Fade(float alpha);
};
} // namespace game
