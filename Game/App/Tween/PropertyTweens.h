#pragma once

// Receivers that animate a named property of any object, driven by Custom tweens (TweenManager::StartCustom,
// Tween::ThenCustom). The runtime has no property reflection, so the look-up goes through a registry of
// named accessors per managed type: a type enters each public float, two-float, three-float and colour
// property with its read and write methods (methods of the type's class record, self first), and
// PropertyAccessor answers accessors bound to an object, looked up on the object's run-time class and its
// bases. An unknown name logs one line (a fixed lead text, then the name) and answers none; a property
// tween made over one then raises System.NullReferenceException at its first Begin or Apply.
//
// Begin reads the start value and computes the change (the target value itself when relative, else
// target - start, per component); Apply (f) writes start + change * f, alpha included for colours.

#include "Game/App/Tween/Tween.h"
#include "Managed/KavraEngine/Math/Vector2.h"

namespace game
{
// Accessor delegates: the read accessor takes nothing and answers the value, the write one takes it.
struct FloatGetter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(FloatGetter);
    float Invoke();
};
struct FloatSetter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(FloatSetter);
    void Invoke(float value);
};
struct Float2Getter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(Float2Getter);
    kavraengine::Vector2 Invoke();
};
struct Float2Setter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(Float2Setter);
    void Invoke(kavraengine::Vector2 value);
};
struct Float3Getter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(Float3Getter);
    kavraengine::Vector3 Invoke();
};
struct Float3Setter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(Float3Setter);
    void Invoke(kavraengine::Vector3 value);
};
struct ColorGetter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(ColorGetter);
    kavraengine::Color Invoke();
};
struct ColorSetter : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(ColorSetter);
    void Invoke(kavraengine::Color value);
};

struct PropertyAccessor : vantor::Object
{
    VANTOR_DECLARE_CLASS(PropertyAccessor);

    // Enters the property `name` of `type`: `getter` and `setter` are instance methods of the type whose
    // shapes are those of the delegate classes' Invoke. False (nothing entered) for a null argument or a
    // method of another shape; a second entry of the same type, name and value kind replaces the first.
    // At start-up, on the main thread.
    static bool Register(vantor::Class* type, const char* name, vantor::Class* getterClass,
                         const vantor::Method* getter, vantor::Class* setterClass,
                         const vantor::Method* setter);
    // Enters the engine's own tweenable properties: a transform's local position (three floats) and a
    // material's main texture scale (two floats), under the names of the game's texts. Again is harmless.
    static bool RegisterEngineProperties();
    template <class G, class S>
    static bool Register(vantor::Class* type, const char* name, const vantor::Method* getter,
                         const vantor::Method* setter)
    {
        return Register(type, name, vantor::ClassOf<G>(), getter, vantor::ClassOf<S>(), setter);
    }

    // A delegate of the accessor class bound to the object; none (after the log line) when its class
    // and bases have no such property of that value kind.
    static vantor::ManagedDelegate* GetAccessor(vantor::Object* object, vantor::ManagedString* name,
                                                vantor::Class* delegateClass, bool write);
    template <class D> static D* GetGetter(vantor::Object* object, vantor::ManagedString* name)
    {
        return static_cast<D*>(GetAccessor(object, name, vantor::ClassOf<D>(), false));
    }
    template <class D> static D* GetSetter(vantor::Object* object, vantor::ManagedString* name)
    {
        return static_cast<D*>(GetAccessor(object, name, vantor::ClassOf<D>(), true));
    }
};

struct FloatPropertyTween : vantor::Object
{
    VANTOR_DECLARE_CLASS(FloatPropertyTween);
    vantor::Ref<FloatGetter> getter;
    vantor::Ref<FloatSetter> setter;
    bool relative;
    float target;
    float start;
    float delta;

    static FloatPropertyTween* New(vantor::Object* object, vantor::ManagedString* propertyName, bool relative,
                                   float value);
    void Begin();
    void Apply(float fraction);
};

struct Float2PropertyTween : vantor::Object
{
    VANTOR_DECLARE_CLASS(Float2PropertyTween);
    vantor::Ref<Float2Getter> getter;
    vantor::Ref<Float2Setter> setter;
    bool relative;
    kavraengine::Vector2 target;
    kavraengine::Vector2 start;
    kavraengine::Vector2 delta;

    static Float2PropertyTween* New(vantor::Object* object, vantor::ManagedString* propertyName,
                                    bool relative, float x, float y);
    void Begin();
    void Apply(float fraction);
};

struct Float3PropertyTween : vantor::Object
{
    VANTOR_DECLARE_CLASS(Float3PropertyTween);
    vantor::Ref<Float3Getter> getter;
    vantor::Ref<Float3Setter> setter;
    bool relative;
    kavraengine::Vector3 target;
    kavraengine::Vector3 start;
    kavraengine::Vector3 delta;

    static Float3PropertyTween* New(vantor::Object* object, vantor::ManagedString* propertyName,
                                    bool relative, float x, float y, float z);
    void Begin();
    void Apply(float fraction);
};

struct ColorPropertyTween : vantor::Object
{
    VANTOR_DECLARE_CLASS(ColorPropertyTween);
    vantor::Ref<ColorGetter> getter;
    vantor::Ref<ColorSetter> setter;
    bool relative;
    kavraengine::Color target;
    kavraengine::Color start;
    kavraengine::Color delta;

    static ColorPropertyTween* New(vantor::Object* object, vantor::ManagedString* propertyName, bool relative,
                                   float r, float g, float b, float a);
    void Begin();
    void Apply(float fraction);
};
} // namespace game
