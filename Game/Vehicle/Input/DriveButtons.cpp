/*
 * Turns screen touches into driving input that other code can read from static fields. On each
 * update a control goes through the current touches, casts a ray for each one against its own
 * collider and remembers the finger that holds it, so that only this finger's end releases it. The
 * buttons share one update routine and differ only in the static flag they hand to it. The
 * steering pad also turns the knob's offset into a value from -1 to 1 and eases it back to zero
 * after release. Construct has to run before Start, and Start before the first update, because the
 * update needs the sprite, the mask and the shaded colour.
 */
#include "Game/Vehicle/Input/DriveButtons.h"

#include <cmath>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/RaycastHit.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// The flags belong to the classes, not to the instances: two buttons of the same class would write
// the same flag, and the later update would win.
bool AcceleratorButton::pressed = false;
bool BrakeButton::pressed = false;
bool HandbrakeButton::pressed = false;
bool SteerLeftButton::pressed = false;
bool SteerRightButton::pressed = false;
bool SteeringPad::pressed = false;
float SteeringPad::steerValue = 0.0f;
// Degrees of pad rotation at full deflection; it affects the drawing only, not steerValue.
float SteeringPad::maxAngle = 90.0f;

namespace
{
// A collider farther than this along the ray is not hit, so it limits how deep in front of the
// camera a control can lie.
constexpr float kTouchRayLength = 100.0f;
constexpr ke::Color32 kWhite{255, 255, 255, 255};
constexpr ke::Color32 kRed{255, 0, 0, 255};

ke::Color32 WithShade(ke::Color32 colour)
{
    // Only the alpha is replaced; red, green and blue stay as they were set.
    colour.a = GameGlobals::TouchButtonShade;
    return colour;
}

// The constructor's and the start's steps every touch control shares (drive buttons and the pad).
template <class Control> void ConstructControl(Control* control)
{
    ke::ScriptBehaviour::Construct(control);
    control->visible = true;
    // -1 means that no finger holds the control; the update loops test for exactly this value
    // before they claim a finger.
    control->fingerId = -1;
    control->normalColor = kWhite;
    control->pressedColor = kRed;
}

// The sprite on the own object drawn fully transparent until the first update colours it, the touch
// controls' layer mask and the normal colour in the touch-button shade.
template <class Control> void StartControl(Control* control)
{
    Ref<uikit::UISprite> sprite(control->template GetComponent<uikit::UISprite>());
    sprite->SetAlpha(0.0f);
    control->sprite = sprite;
    control->touchLayers = DriveButton::TouchControlMask();
    // The shade is read once, at start, so a later change of the global does not reach a control
    // that has already started. The pressed colour keeps its own alpha.
    control->normalColor = WithShade(control->normalColor);
}
} // namespace

int32_t ColliderWidth(ke::BoxCollider* collider)
{
    // The cast drops the fraction, so a collider 149.8 wide reads as 149.
    return static_cast<int32_t>(Ref<ke::BoxCollider>(collider)->get_size().x);
}

int32_t ColliderHeight(ke::BoxCollider* collider)
{
    return static_cast<int32_t>(Ref<ke::BoxCollider>(collider)->get_size().y);
}

void SetColliderWidth(ke::BoxCollider* collider, int32_t width)
{
    Ref<ke::BoxCollider> box(collider);
    // The size is a local copy: it is read first to keep the other two axes and has to be written
    // back to take effect.
    Vector3 size = box->get_size();
    size.x = static_cast<float>(width);
    box->set_size(size);
}

void SetColliderHeight(ke::BoxCollider* collider, int32_t height)
{
    Ref<ke::BoxCollider> box(collider);
    Vector3 size = box->get_size();
    size.y = static_cast<float>(height);
    box->set_size(size);
}

int32_t DriveButton::TouchControlMask()
{
    // The mask has a single bit set: layer 8, for example, gives 1 << 8 = 256, and the ray then
    // tests that layer alone.
    const int32_t layer = ke::LayerMask::NameToLayer(vantor::StringNew(texts::kTouchControlLayer));
    // The shift count is taken modulo 32, so an unknown layer (-1) gives the top layer's bit.
    return static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u));
}

bool DriveButton::TouchHitsOwnCollider(ke::ScriptBehaviour* self, ke::Camera* camera, const ke::Touch& touch,
                                       int32_t mask)
{
    const ke::Ray ray = Ref<ke::Camera>(camera)->ScreenPointToRay(TouchPoint(touch));
    ke::RaycastHit hit{};
    if (!ke::Physics::Raycast(ray, hit, kTouchRayLength, mask))
        return false;
    Ref<ke::Collider> own(Ref<ke::ScriptBehaviour>(self)->get_collider());
    // Hitting something in the layer is not enough: all touch controls use the same mask, so a hit
    // on a neighbouring control has to count as a miss here.
    return ke::Object::Equal(hit.GetCollider(), own.Get());
}

void DriveButton::SetSpriteColour(uikit::UISprite* target, ke::Color32 colour)
{
    // The colour carries its alpha too, which is what ends the full transparency set at start.
    Ref<uikit::UISprite>(target)->SetColor(ke::Color32::ToColor(colour));
}

void DriveButton::Construct()
{
    ConstructControl(this);
}

void DriveButton::Start()
{
    StartControl(this);
}

// The caller passes the static flag of its concrete class, so one routine can serve every button
// while the finger and the colours stay with the instance.
void DriveButton::UpdateWith(bool& pressed)
{
    // A hidden button drops its flag and its finger on each update, so it can't stay pressed or
    // resume an old touch when it is shown again.
    if (!visible)
    {
        pressed = false;
        sprite->SetAlpha(0.0f);
        fingerId = -1;
        return;
    }
    // With no touches left the loop below would not run at all, so a finger whose end was never
    // seen is released here.
    if (ke::Input::get_touchCount() == 0)
    {
        pressed = false;
        fingerId = -1;
        SetSpriteColour(sprite.Get(), normalColor);
        return;
    }
    for (int32_t i = 0; i < ke::Input::get_touchCount(); ++i)
    {
        currentTouch = ke::Input::GetTouch(i);
        // A miss does not release the button. If finger 2 lands on it and slides off, fingerId
        // stays 2 and pressed stays true until that finger ends or no touches remain.
        if (TouchHitsOwnCollider(this, uikit::UICamera::GetMainCamera(), currentTouch, touchLayers))
        {
            // The first finger keeps the button; a second one on the same collider only confirms
            // the pressed state.
            if (fingerId == -1)
                fingerId = currentTouch.m_FingerId;
            pressed = true;
            SetSpriteColour(sprite.Get(), pressedColor);
        }
        // The release check has to follow the hit test: a touch that ends over the button still
        // hits it and sets pressed, and this step then clears it. The end of any finger other than
        // the holder is ignored.
        const bool over = currentTouch.m_Phase == kTouchEnded || currentTouch.m_Phase == kTouchCanceled;
        if (over && currentTouch.m_FingerId == fingerId)
        {
            pressed = false;
            fingerId = -1;
            SetSpriteColour(sprite.Get(), normalColor);
        }
    }
}

int32_t DriveButton::GetWidth()
{
    return ColliderWidth(boxCollider.Get());
}

int32_t DriveButton::GetHeight()
{
    return ColliderHeight(boxCollider.Get());
}

void DriveButton::SetWidth(int32_t newWidth)
{
    SetColliderWidth(boxCollider.Get(), newWidth);
}

void DriveButton::SetHeight(int32_t newHeight)
{
    SetColliderHeight(boxCollider.Get(), newHeight);
}

void DriveButton::SetVisibleWith(bool value, bool& pressed)
{
    visible = value;
    pressed = value;
    Ref<ke::GameObject>(GetGameObject())->SetActive(value);
}

void SteeringPad::Construct()
{
    ConstructControl(this);
}

void SteeringPad::Start()
{
    StartControl(this);
}

// Places the knob and derives the steering value from where it lands. With a width of 200, a knob
// 50 to the right of the pad gives 50 / 100 = 0.5, and one 130 to the right gives 1.3, which is
// cut to 1. The value is limited, the knob's position is not.
void SteeringPad::MoveKnob(Vector3 worldPoint)
{
    knob->set_position(worldPoint);
    // Before the HUD's first SetWidth the pad has no width to divide by: the value stays 0.
    float next = 0.0f;
    // The world position has to be set first, since the local one is read back from it.
    // Subtracting the two local positions presumes that pad and knob lie in the same parent's
    // space.
    if (width > 0.0f)
        next = (knob->get_localPosition().x - GetTransform()->get_localPosition().x) / (width * 0.5f);
    if (next >= 1.0f)
        next = 1.0f;
    if (next <= -1.0f)
        next = -1.0f;
    value = next;
    steerValue = value;
}

void SteeringPad::Update()
{
    if (!visible)
        return;
    if (ke::Input::get_touchCount() == 0)
    {
        pressed = false;
        fingerId = -1;
        DriveButton::SetSpriteColour(sprite.Get(), normalColor);
    }
    else
    {
        for (int32_t i = 0; i < ke::Input::get_touchCount(); ++i)
        {
            currentTouch = ke::Input::GetTouch(i);
            const Vector3 point = TouchPoint(currentTouch);
            // Computed before the hit test because the move step below also needs it for a finger
            // that has left the collider.
            const Vector3 world = padCamera->ScreenToWorldPoint(point);
            if (DriveButton::TouchHitsOwnCollider(this, padCamera.Get(), currentTouch, touchLayers))
            {
                if (fingerId == -1)
                    fingerId = currentTouch.m_FingerId;
                pressed = true;
                DriveButton::SetSpriteColour(sprite.Get(), pressedColor);
                // Unlike on the buttons, a new touch on the pad takes over from the finger that
                // held it; the earlier finger's moves and its end are then ignored.
                if (currentTouch.m_Phase == kTouchBegan)
                {
                    fingerId = currentTouch.m_FingerId;
                    MoveKnob(world);
                }
            }
            // No hit is required here, so steering goes on while the holding finger is outside the
            // pad. A finger that slides onto a free pad was claimed just above and moves the knob
            // in the same pass.
            if (currentTouch.m_Phase == kTouchMoved && currentTouch.m_FingerId == fingerId)
                MoveKnob(world);
            const bool over = currentTouch.m_Phase == kTouchEnded || currentTouch.m_Phase == kTouchCanceled;
            // This runs after the claim, so a touch that both hits the pad and ends in this update
            // leaves it free.
            if (over && currentTouch.m_FingerId == fingerId)
            {
                pressed = false;
                fingerId = -1;
                DriveButton::SetSpriteColour(sprite.Get(), normalColor);
            }
        }
    }
    // Without a finger the value shrinks in proportion to itself: at a step of 0.02 s it loses a
    // tenth, going from 1 to 0.9 and then 0.81. Such a decay never quite reaches zero, so anything
    // within 0.01 is set to 0. While a finger holds the pad, MoveKnob alone writes the value.
    if (fingerId == -1)
    {
        value += value * -5.0f * ke::Time::get_deltaTime();
        if (std::fabs(value) <= 0.01f)
            value = 0.0f;
        steerValue = value;
    }
    // Done on each visible update, so the drawing follows both the finger and the return to
    // centre: a value of 0.5 with a maxAngle of 90 gives -45 degrees about z.
    GetTransform()->set_rotation(ke::Quaternion::FromEulerDegrees(0.0f, 0.0f, -(value * maxAngle)));
}

int32_t SteeringPad::GetWidth()
{
    return ColliderWidth(boxCollider.Get());
}

int32_t SteeringPad::GetHeight()
{
    return ColliderHeight(boxCollider.Get());
}

void SteeringPad::SetWidth(int32_t newWidth)
{
    SetColliderWidth(boxCollider.Get(), newWidth);
    // MoveKnob divides by this cached copy, so a new width has to go through this method; resizing
    // the collider directly would leave the steering scaled to the old one.
    width = boxCollider->get_size().x;
}

void SteeringPad::SetHeight(int32_t newHeight)
{
    SetColliderHeight(boxCollider.Get(), newHeight);
}

void SteeringPad::SetVisible(bool v)
{
    visible = v;
    pressed = v;
    Ref<ke::GameObject>(GetGameObject())->SetActive(v);
}

namespace
{
// These templates give the runtime plain functions to call, one instantiation per class. The
// trailing Method pointer is part of the signature and is not used.
template <class T> void Ctor(T* self, const Method*)
{
    Ref<T>(self)->Construct();
}
template <class T> void StartOf(T* self, const Method*)
{
    Ref<T>(self)->Start();
}
template <class T> void UpdateOf(T* self, const Method*)
{
    Ref<T>(self)->Update();
}
template <class T> int32_t GetWidthOf(T* self, const Method*)
{
    return Ref<T>(self)->GetWidth();
}
template <class T> int32_t GetHeightOf(T* self, const Method*)
{
    return Ref<T>(self)->GetHeight();
}
template <class T> void SetWidthOf(T* self, int32_t value, const Method*)
{
    Ref<T>(self)->SetWidth(value);
}
template <class T> void SetHeightOf(T* self, int32_t value, const Method*)
{
    Ref<T>(self)->SetHeight(value);
}
template <class T> bool IsVisibleOf(T* self, const Method*)
{
    return Ref<T>(self)->IsVisible();
}
template <class T> void SetVisibleOf(T* self, bool value, const Method*)
{
    Ref<T>(self)->SetVisible(value);
}
void DriveButton_ctor(DriveButton* self, const Method*)
{
    Ref<DriveButton>(self)->Construct();
}
} // namespace

// The base has no flag of its own, so Update and SetVisible are registered by the macro below for
// each concrete button. The pad does not derive from this class and therefore lists the shared
// fields and methods again in its own table.
VANTOR_CLASS_BEGIN(DriveButton, "", "DriveButton", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic | vantor::kTypeAbstract)
VANTOR_FIELD(visible, vantor::kFieldPublic)
VANTOR_FIELD(currentTouch, vantor::kFieldPublic)
VANTOR_FIELD(fingerId, vantor::kFieldPublic)
VANTOR_FIELD(sprite, vantor::kFieldPublic)
VANTOR_FIELD(normalColor, vantor::kFieldPublic)
VANTOR_FIELD(pressedColor, vantor::kFieldPublic)
VANTOR_FIELD(touchLayers, vantor::kFieldPublic)
VANTOR_FIELD(boxCollider, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &DriveButton_ctor)
VANTOR_METHOD("Start", &StartOf<DriveButton>)
VANTOR_METHOD("GetWidth", &GetWidthOf<DriveButton>)
VANTOR_METHOD("GetHeight", &GetHeightOf<DriveButton>)
VANTOR_METHOD("SetWidth", &SetWidthOf<DriveButton>)
VANTOR_METHOD("SetHeight", &SetHeightOf<DriveButton>)
VANTOR_METHOD("IsVisible", &IsVisibleOf<DriveButton>)
VANTOR_CLASS_END()

#define KAVRA_DRIVE_BUTTON_CLASS(Name)                                                                       \
    VANTOR_CLASS_BEGIN(Name, "", #Name, DriveButton, vantor::kTypePublic)                                    \
    VANTOR_STATIC_FIELD(pressed, vantor::kFieldPublic)                                                       \
    VANTOR_METHOD(".ctor", &Ctor<Name>)                                                                      \
    VANTOR_METHOD("Update", &UpdateOf<Name>)                                                                 \
    VANTOR_METHOD("SetVisible", &SetVisibleOf<Name>)                                                         \
    VANTOR_CLASS_END()
KAVRA_DRIVE_BUTTON_CLASS(AcceleratorButton)
KAVRA_DRIVE_BUTTON_CLASS(BrakeButton)
KAVRA_DRIVE_BUTTON_CLASS(HandbrakeButton)
KAVRA_DRIVE_BUTTON_CLASS(SteerLeftButton)
KAVRA_DRIVE_BUTTON_CLASS(SteerRightButton)
#undef KAVRA_DRIVE_BUTTON_CLASS

VANTOR_CLASS_BEGIN(SteeringPad, "", "SteeringPad", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(visible, vantor::kFieldPublic)
VANTOR_FIELD(width, vantor::kFieldPublic)
VANTOR_FIELD(value, vantor::kFieldPublic)
VANTOR_FIELD(currentTouch, vantor::kFieldPublic)
VANTOR_FIELD(fingerId, vantor::kFieldPublic)
VANTOR_FIELD(sprite, vantor::kFieldPublic)
VANTOR_FIELD(normalColor, vantor::kFieldPublic)
VANTOR_FIELD(pressedColor, vantor::kFieldPublic)
VANTOR_FIELD(touchLayers, vantor::kFieldPublic)
VANTOR_FIELD(padCamera, vantor::kFieldPublic)
VANTOR_FIELD(boxCollider, vantor::kFieldPublic)
VANTOR_FIELD(knob, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(pressed, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(steerValue, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(maxAngle, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Ctor<SteeringPad>)
VANTOR_METHOD("Start", &StartOf<SteeringPad>)
VANTOR_METHOD("Update", &UpdateOf<SteeringPad>)
VANTOR_METHOD("GetWidth", &GetWidthOf<SteeringPad>)
VANTOR_METHOD("GetHeight", &GetHeightOf<SteeringPad>)
VANTOR_METHOD("SetWidth", &SetWidthOf<SteeringPad>)
VANTOR_METHOD("SetHeight", &SetHeightOf<SteeringPad>)
VANTOR_METHOD("IsVisible", &IsVisibleOf<SteeringPad>)
VANTOR_METHOD("SetVisible", &SetVisibleOf<SteeringPad>)
VANTOR_CLASS_END()
} // namespace game
