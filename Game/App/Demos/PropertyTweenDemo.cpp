/*
 * Shows tweens that drive a property by name instead of a fixed kind of movement. Start registers
 * the getters and setters for scaleX and scaleY, OnGUI draws four buttons, and a press builds a
 * property tween and passes it to TweenManager. The scale tweens target this behaviour and so work
 * through its own accessors, while the other two target the object's transform and its material.
 * Each starter returns its tween so that a caller can follow or extend it.
 */
#include "Game/App/Demos/PropertyTweenDemo.h"

#include "Game/App/Demos/DemoButtons.h"
#include "Game/App/Tween/PropertyTweens.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// These four wrappers stand ahead of RegisterProperties because it uses their addresses as
// template arguments, which must already be declared at that point.
float PropertyTweenDemo_get_scaleX(PropertyTweenDemo* self, const Method*)
{
    return Ref<PropertyTweenDemo>(self)->get_scaleX();
}
void PropertyTweenDemo_set_scaleX(PropertyTweenDemo* self, float value, const Method*)
{
    Ref<PropertyTweenDemo>(self)->set_scaleX(value);
}
float PropertyTweenDemo_get_scaleY(PropertyTweenDemo* self, const Method*)
{
    return Ref<PropertyTweenDemo>(self)->get_scaleY();
}
void PropertyTweenDemo_set_scaleY(PropertyTweenDemo* self, float value, const Method*)
{
    Ref<PropertyTweenDemo>(self)->set_scaleY(value);
}

// Takes the tween as a plain object, so one helper serves the float, Float2 and Float3 tweens
// alike when they are handed to StartCustom or ThenCustom.
TweenReceiver* Receiver(vantor::Object* propertyTween)
{
    return vantor::Cast<TweenReceiver>(propertyTween);
}
vantor::ManagedString* Name(const char* property)
{
    return vantor::StringNew(property);
}
} // namespace

bool PropertyTweenDemo::RegisterProperties()
{
    vantor::Class* demo = vantor::ClassOf<PropertyTweenDemo>();
    // The chain stops at the first registration that returns false, so the ones after it are then
    // not attempted. The engine's own properties come first.
    return PropertyAccessor::RegisterEngineProperties() &&
           PropertyAccessor::Register<FloatGetter, FloatSetter>(
               demo, texts::kTweenScaleXProperty, vantor::MethodOf<&PropertyTweenDemo_get_scaleX>(),
               vantor::MethodOf<&PropertyTweenDemo_set_scaleX>()) &&
           PropertyAccessor::Register<FloatGetter, FloatSetter>(
               demo, texts::kTweenScaleYProperty, vantor::MethodOf<&PropertyTweenDemo_get_scaleY>(),
               vantor::MethodOf<&PropertyTweenDemo_set_scaleY>());
}

void PropertyTweenDemo::Start()
{
    TweenManager::GetInstance();
    // The scale tweens refer to their properties by the same two names that are registered here,
    // so this belongs before the first button press.
    RegisterProperties();
}

void PropertyTweenDemo::OnGUI()
{
    const char* const* captions = texts::kPropertyTweenCaptions;
    // Separate tests rather than else-if: an immediate-mode GUI needs the same controls to be
    // issued on each pass, even when one of them reports a press.
    if (DemoButtons::Button(0, captions[0]))
        ScaleXTo8();
    if (DemoButtons::Button(1, captions[1]))
        ScaleYBy2();
    if (DemoButtons::Button(2, captions[2]))
        MoveOutAndBack();
    if (DemoButtons::Button(3, captions[3]))
        StretchTexture();
}

Tween* PropertyTweenDemo::ScaleXTo8()
{
    return TweenManager::StartCustom(
        Receiver(FloatPropertyTween::New(this, Name(texts::kTweenScaleXProperty), false, 8.0f)), nullptr,
        2.0f, 0.0f);
}

Tween* PropertyTweenDemo::ScaleYBy2()
{
    return TweenManager::StartCustom(
        Receiver(FloatPropertyTween::New(this, Name(texts::kTweenScaleYProperty), true, 2.0f)), nullptr, 1.0f,
        0.0f);
}

Tween* PropertyTweenDemo::MoveOutAndBack()
{
    Ref<ke::Transform> transform(GetTransform());
    Tween* first = TweenManager::StartCustom(
        Receiver(Float3PropertyTween::New(transform.ptr, Name(texts::kTweenLocalPositionProperty), false,
                                          10.0f, 10.0f, 10.0f)),
        nullptr, 1.0f, 0.0f);
    // The second leg is queued on the first and given (0, 0, 0); the position the object had at
    // the press is not recorded.
    Ref<Tween>(first)->ThenCustom(
        Receiver(Float3PropertyTween::New(transform.ptr, Name(texts::kTweenLocalPositionProperty), false,
                                          0.0f, 0.0f, 0.0f)),
        1.0f);
    // The caller receives the first leg, not the one queued behind it.
    return first;
}

Tween* PropertyTweenDemo::StretchTexture()
{
    Ref<ke::Renderer> renderer(vantor::Cast<ke::Renderer>(get_renderer()));
    Ref<ke::Material> material(renderer->get_material());
    return TweenManager::StartCustom(
        Receiver(Float2PropertyTween::New(material.ptr, Name(texts::kTweenTextureScaleProperty), false, 50.0f,
                                          50.0f)),
        nullptr, 60.0f, 0.0f);
}

float PropertyTweenDemo::get_scaleX()
{
    return Ref<ke::Transform>(GetTransform())->get_localScale().x;
}

void PropertyTweenDemo::set_scaleX(float value)
{
    Ref<ke::Transform> transform(GetTransform());
    // The scale is a local copy, so the change takes effect only when it is written back. Reading
    // it afresh on each call keeps the other axes: (1, 3, 1) with value 8 becomes (8, 3, 1), and
    // tweens on x and y can run together.
    ke::Vector3 scale = transform->get_localScale();
    scale.x = value;
    transform->set_localScale(scale);
}

float PropertyTweenDemo::get_scaleY()
{
    return Ref<ke::Transform>(GetTransform())->get_localScale().y;
}

void PropertyTweenDemo::set_scaleY(float value)
{
    Ref<ke::Transform> transform(GetTransform());
    ke::Vector3 scale = transform->get_localScale();
    scale.y = value;
    transform->set_localScale(scale);
}

namespace
{
void PropertyTweenDemo_ctor(PropertyTweenDemo* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void PropertyTweenDemo_Start(PropertyTweenDemo* self, const Method*)
{
    Ref<PropertyTweenDemo>(self)->Start();
}
void PropertyTweenDemo_OnGUI(PropertyTweenDemo* self, const Method*)
{
    Ref<PropertyTweenDemo>(self)->OnGUI();
}
} // namespace

// The accessors listed here are the same wrappers that RegisterProperties passes to MethodOf, so a
// renamed or replaced wrapper has to change in both places.
VANTOR_CLASS_BEGIN(PropertyTweenDemo, "", "PropertyTweenDemo", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &PropertyTweenDemo_ctor)
VANTOR_METHOD("Start", &PropertyTweenDemo_Start)
VANTOR_METHOD("OnGUI", &PropertyTweenDemo_OnGUI)
VANTOR_METHOD("get_scaleX", &PropertyTweenDemo_get_scaleX)
VANTOR_METHOD("set_scaleX", &PropertyTweenDemo_set_scaleX)
VANTOR_METHOD("get_scaleY", &PropertyTweenDemo_get_scaleY)
VANTOR_METHOD("set_scaleY", &PropertyTweenDemo_set_scaleY)
VANTOR_CLASS_END()
} // namespace game
