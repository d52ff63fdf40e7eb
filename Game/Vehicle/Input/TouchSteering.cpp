#include "Game/Vehicle/Input/TouchSteering.h"

#include <cmath>

#include "Game/App/Tween/Tween.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

float SteeringRotator::rotatorValue = 0.0f;
float LookSlider::lookValue = 0.0f;
float LookSlider::lookSensitivity = 0.08f;
bool LookSlider::lookEnabled = true;
float SteeringWheel::wheelValue = 0.0f;
float SteeringWheel::maxAngle = 90.0f;
float SteeringWheel::wheelSensitivity = 0.2f;

void SteeringRotator::Update()
{
    Ref<TouchTracker> tracker = TouchTracker::Instance;
    rotatorValue =
        ke::Mathf::Clamp(rotatorValue + tracker->steerRate * 0.4f * ke::Time::get_deltaTime(), -1.0f, 1.0f);
    GetTransform()->set_rotation(ke::Quaternion::FromEulerDegrees(0.0f, 0.0f, rotatorValue * -90.0f));
}

void LookSlider::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    fingerId = -1;
}

void LookSlider::Start()
{
    uiCamera = uikit::UICamera::GetMainCamera();
    sprite = GetComponent<uikit::UISprite>();
}

void LookSlider::Update()
{
    if (!lookEnabled)
    {
        sprite->SetAlpha(0.0f);
        fingerId = -1;
        return;
    }
    for (int32_t i = 0; i < ke::Input::get_touchCount(); ++i)
    {
        currentTouch = ke::Input::GetTouch(i);
        const Vector3 position = TouchPoint(currentTouch);
        if (DriveButton::TouchHitsOwnCollider(this, uiCamera.Get(), currentTouch,
                                              ke::Physics::kDefaultRaycastLayers))
        {
            if (fingerId == -1)
                fingerId = currentTouch.m_FingerId;
            lastTouchPosition = position;
        }
        if (currentTouch.m_Phase == kTouchMoved && currentTouch.m_FingerId == fingerId)
        {
            deltaX = position.x - lastTouchPosition.x;
            lastTouchPosition = position;
            accumulated += deltaX * ke::Time::get_deltaTime() * lookSensitivity;
            lookValue = accumulated;
        }
        const bool over = currentTouch.m_Phase == kTouchEnded || currentTouch.m_Phase == kTouchCanceled;
        if (over && currentTouch.m_FingerId == fingerId)
        {
            fingerId = -1;
            deltaX = 0.0f;
        }
    }
    if (fingerId == -1)
    {
        lookValue = 0.0f;
        deltaX = 0.0f;
    }
}

void SteeringWheel::Start()
{
    TweenManager::GetInstance();
}

void SteeringWheel::Fade(float alpha)
{
    TweenManager::ColorTo(GetTransform(), vantor::StringNew(texts::kWheelFadeProperty), nullptr, false,
                          kFadeSeconds, 1.0f, 1.0f, 1.0f, alpha, 0.0f);
}

void SteeringWheel::Update()
{
    if (ke::Input::get_touchCount() == 0)
    {
        value += value * -2.0f * ke::Time::get_deltaTime();
        if (std::fabs(value) <= 0.01f)
            value = 0.0f;
    }
    else
    {
        const int32_t halfWidth = ke::Screen::get_width() / 2;
        const int32_t halfHeight = ke::Screen::get_height() / 2;
        for (int32_t i = 0; i < ke::Input::get_touchCount(); ++i)
        {
            const ke::Touch touch = ke::Input::GetTouch(i);
            const Vector3 position = TouchPoint(touch);
            const bool inQuarter =
                position.x < static_cast<float>(halfWidth) && position.y < static_cast<float>(halfHeight);
            if (!inQuarter)
            {
                if (touch.m_Phase == kTouchEnded)
                    Fade(0.0f);
                break;
            }
            if (touch.m_Phase == kTouchBegan)
            {
                lastTouchPosition = position;
                const Vector3 origin = wheelCamera->ScreenPointToRay(position).m_Origin;
                GetTransform()->set_position(Vector3{origin.x, origin.y, 0.0f});
                Fade(1.0f);
            }
            if (touch.m_Phase == kTouchMoved)
            {
                deltaX = position.x - lastTouchPosition.x;
                lastTouchPosition = position;
                value = value + deltaX * ke::Time::get_deltaTime() * wheelSensitivity;
                if (value >= 1.0f)
                    value = 1.0f;
                if (value <= -1.0f)
                    value = -1.0f;
                wheelValue = value;
            }
            if (touch.m_Phase == kTouchEnded)
                Fade(0.0f);
        }
    }
    GetTransform()->set_rotation(ke::Quaternion::FromEulerDegrees(0.0f, 0.0f, -(value * maxAngle)));
}

namespace
{
void SteeringRotator_ctor(SteeringRotator* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<SteeringRotator>(self).Get());
}
void SteeringRotator_Update(SteeringRotator* self, const Method*)
{
    Ref<SteeringRotator>(self)->Update();
}
void LookSlider_ctor(LookSlider* self, const Method*)
{
    Ref<LookSlider>(self)->Construct();
}
void LookSlider_Start(LookSlider* self, const Method*)
{
    Ref<LookSlider>(self)->Start();
}
void LookSlider_Update(LookSlider* self, const Method*)
{
    Ref<LookSlider>(self)->Update();
}
void SteeringWheel_ctor(SteeringWheel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<SteeringWheel>(self).Get());
}
void SteeringWheel_Start(SteeringWheel* self, const Method*)
{
    Ref<SteeringWheel>(self)->Start();
}
void SteeringWheel_Update(SteeringWheel* self, const Method*)
{
    Ref<SteeringWheel>(self)->Update();
}
} // namespace

VANTOR_CLASS_BEGIN(SteeringRotator, "", "SteeringRotator", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(rotatorValue, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SteeringRotator_ctor)
VANTOR_METHOD("Update", &SteeringRotator_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LookSlider, "", "LookSlider", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(currentTouch, vantor::kFieldPublic)
VANTOR_FIELD(uiCamera, vantor::kFieldPublic)
VANTOR_FIELD(lastTouchPosition, vantor::kFieldPublic)
VANTOR_FIELD(deltaX, vantor::kFieldPublic)
VANTOR_FIELD(accumulated, vantor::kFieldPublic)
VANTOR_FIELD(fingerId, vantor::kFieldPublic)
VANTOR_FIELD(sprite, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(lookValue, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(lookSensitivity, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(lookEnabled, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &LookSlider_ctor)
VANTOR_METHOD("Start", &LookSlider_Start)
VANTOR_METHOD("Update", &LookSlider_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SteeringWheel, "", "SteeringWheel", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(wheelCamera, vantor::kFieldPublic)
VANTOR_FIELD(lastTouchPosition, vantor::kFieldPublic)
VANTOR_FIELD(deltaX, vantor::kFieldPublic)
VANTOR_FIELD(value, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(wheelValue, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(maxAngle, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(wheelSensitivity, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SteeringWheel_ctor)
VANTOR_METHOD("Start", &SteeringWheel_Start)
VANTOR_METHOD("Update", &SteeringWheel_Update)
VANTOR_CLASS_END()
} // namespace game
