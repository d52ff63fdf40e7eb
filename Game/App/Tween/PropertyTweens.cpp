/*
 * Animates a property of a managed object that is known only by name. PropertyAccessor keeps a
 * process-wide registry of getter and setter methods per class, and a tween's New asks it for two
 * delegates bound to the object. Begin then reads the start value and works out the change, and
 * Apply writes start + change * fraction through the setter. A property must therefore be
 * registered before a tween on it is created, and Begin must run before the first Apply. The four
 * tween classes follow the same steps and differ in their value type.
 */
#include "Game/App/Tween/PropertyTweens.h"

#include <string>
#include <vector>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Class;
using vantor::Method;
using vantor::Ref;

namespace
{
// One property as seen through one value type. The same class and name may appear again with
// another getter class.
struct AccessorEntry
{
    // The class the property was registered for; objects of derived classes find the entry too,
    // through the parent walk in GetAccessor.
    const Class* type;
    // An own copy, so the text passed to Register need not outlive the call.
    std::string name;
    Class* getterClass;
    const Method* getter;
    Class* setterClass;
    const Method* setter;
};

// Created on first use, so registering works even from another file's static initialisation.
// Adding an entry can move the others, so no reference to one may be kept across a Register call.
std::vector<AccessorEntry>& Registry()
{
    static std::vector<AccessorEntry> s_Entries;
    return s_Entries;
}

// The record of the delegate class's Invoke, whose shape an accessor must have.
const Method* InvokeOf(const Class* delegateClass)
{
    return vantor::FindMethod(delegateClass, "Invoke", -1, vantor::kSearchInstanceOnly);
}

// Whether a delegate of this class can call the accessor: the signature must equal that of the
// class's Invoke, so a method returning a Vector3 does not fit Float2Getter. Static methods are
// refused because the delegates are created with the object as their target. A null accessor gives
// false, which lets Register pass on the result of a failed method search unchecked.
bool SameShape(const Method* accessor, const Class* delegateClass)
{
    const Method* invoke = InvokeOf(delegateClass);
    return accessor != nullptr && invoke != nullptr && !vantor::MethodIsStatic(accessor) &&
           accessor->signature == invoke->signature;
}

std::string Utf8(const vantor::ManagedString* text)
{
    std::string out(vantor::StringUtf8Length(text), '\0');
    // The size passed counts the terminator, for which std::string keeps a place behind its last
    // character.
    vantor::StringToUtf8(text, out.data(), out.size() + 1);
    return out;
}

// Accepts a null name, in which case the fixed text is logged alone.
void LogMissing(vantor::ManagedString* name)
{
    Ref<vantor::StringBuilder> line(vantor::StringBuilder::New());
    line->AppendUtf8(texts::kMissingTweenProperty);
    if (name != nullptr)
        line->Append(name);
    ke::Debug::Log(line->ToManagedString());
}

// Each accessor delegate: the constructor of managed code and Invoke.
template <class D> void Accessor_ctor(D* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<D>(self).ptr, target, static_cast<const Method*>(method));
}
// The runtime's way into a delegate's typed Invoke; one template serves the four getters and the
// next one the four setters.
template <class D, class R> R Getter_Invoke(D* self, const Method*)
{
    return Ref<D>(self)->Invoke();
}
template <class D, class V> void Setter_Invoke(D* self, V value, const Method*)
{
    Ref<D>(self)->Invoke(value);
}

// Begin and Apply as registered for the TweenReceiver interface, forwarding to the tween's own
// typed methods.
template <class T> void Receiver_Begin(T* self, const Method*)
{
    Ref<T>(self)->Begin();
}
template <class T> void Receiver_Apply(T* self, float fraction, const Method*)
{
    Ref<T>(self)->Apply(fraction);
}
} // namespace

float FloatGetter::Invoke()
{
    return vantor::DelegateInvoke<float>(this);
}
void FloatSetter::Invoke(float value)
{
    vantor::DelegateInvoke<void>(this, value);
}
ke::Vector2 Float2Getter::Invoke()
{
    return vantor::DelegateInvoke<ke::Vector2>(this);
}
void Float2Setter::Invoke(ke::Vector2 value)
{
    vantor::DelegateInvoke<void>(this, value);
}
ke::Vector3 Float3Getter::Invoke()
{
    return vantor::DelegateInvoke<ke::Vector3>(this);
}
void Float3Setter::Invoke(ke::Vector3 value)
{
    vantor::DelegateInvoke<void>(this, value);
}
ke::Color ColorGetter::Invoke()
{
    return vantor::DelegateInvoke<ke::Color>(this);
}
void ColorSetter::Invoke(ke::Color value)
{
    vantor::DelegateInvoke<void>(this, value);
}

// Adds an accessor pair, or answers false and leaves the registry as it was.
bool PropertyAccessor::Register(Class* type, const char* name, Class* getterClass, const Method* getter,
                                Class* setterClass, const Method* setter)
{
    // The order matters: SameShape has ruled out null accessors before their klass is read. The
    // subclass tests make sure that an object of this type really has both methods, which may be
    // declared on a base class.
    if (type == nullptr || name == nullptr || getterClass == nullptr || setterClass == nullptr ||
        !SameShape(getter, getterClass) || !SameShape(setter, setterClass) ||
        !vantor::ClassIsSubclassOf(type, getter->klass) || !vantor::ClassIsSubclassOf(type, setter->klass))
        return false;
    // Type, name and getter class form the key. Registering the same key again replaces the entry
    // in place, so repeated registration neither grows the list nor leaves an old accessor in
    // front of the new one.
    for (AccessorEntry& entry : Registry())
        if (entry.type == type && entry.name == name && entry.getterClass == getterClass)
        {
            entry = {type, name, getterClass, getter, setterClass, setter};
            return true;
        }
    Registry().push_back({type, name, getterClass, getter, setterClass, setter});
    return true;
}

// Stops at the first failure: if the position is refused, the texture scale is not tried, and if
// only the latter is refused, the position stays registered. No float or colour property is added
// here; those need their own Register call.
bool PropertyAccessor::RegisterEngineProperties()
{
    Class* transform = vantor::ClassOf<ke::Transform>();
    Class* material = vantor::ClassOf<ke::Material>();
    return Register<Float3Getter, Float3Setter>(transform, texts::kTweenLocalPositionProperty,
                                                vantor::FindMethod(transform, "get_localPosition", 0),
                                                vantor::FindMethod(transform, "set_localPosition", 1)) &&
           Register<Float2Getter, Float2Setter>(material, texts::kTweenTextureScaleProperty,
                                                vantor::FindMethod(material, "get_mainTextureScale", 0),
                                                vantor::FindMethod(material, "set_mainTextureScale", 1));
}

// Finds the accessor and binds it to the object. The delegate class has to match exactly, since it
// decides the value type that the caller reads or writes.
vantor::ManagedDelegate* PropertyAccessor::GetAccessor(vantor::Object* object, vantor::ManagedString* name,
                                                       Class* delegateClass, bool write)
{
    if (object != nullptr && name != nullptr)
    {
        const std::string key = Utf8(name);
        // Starts at the object's own class and moves towards the root, so an entry for a derived
        // class wins over one for its base. An entry with the right name but another delegate
        // class does not end the search.
        for (const Class* k = object->klass; k != nullptr; k = k->parent)
            for (const AccessorEntry& entry : Registry())
            {
                if (entry.type != k || entry.name != key)
                    continue;
                if (!write && entry.getterClass == delegateClass)
                    return vantor::DelegateNew(delegateClass, object, entry.getter);
                if (write && entry.setterClass == delegateClass)
                    return vantor::DelegateNew(delegateClass, object, entry.setter);
            }
    }
    // Reached for a null object, a null name, an unknown property and one registered for another
    // value type alike; the log line does not tell them apart.
    LogMissing(name);
    return nullptr;
}

// Property tweens

FloatPropertyTween* FloatPropertyTween::New(vantor::Object* object, vantor::ManagedString* propertyName,
                                            bool relative, float value)
{
    Ref<FloatPropertyTween> tween(vantor::New<FloatPropertyTween>());
    // The name is resolved once, here, so running the tween calls the bound delegates without
    // searching the registry.
    tween->getter = PropertyAccessor::GetGetter<FloatGetter>(object, propertyName);
    tween->setter = PropertyAccessor::GetSetter<FloatSetter>(object, propertyName);
    tween->relative = relative;
    // The end value, or with `relative` the amount to add; Begin makes the distinction.
    tween->target = value;
    return tween.Get();
}

// Reads the property when the tween begins and not when it is created, so changes made in between
// count. From a start of 2 with target 5, an absolute tween gets delta 3 and ends at 5; a relative
// one gets delta 5 and ends at 7.
void FloatPropertyTween::Begin()
{
    start = getter->Invoke();
    delta = relative ? target : target - start;
}

// Computed from the stored start each time, so rounding does not build up over frames and f may
// arrive in any order. f is not clamped: an overshooting easing goes past the end, and a fraction
// of 0 restores the start.
void FloatPropertyTween::Apply(float f)
{
    setter->Invoke(start + delta * f);
}

Float2PropertyTween* Float2PropertyTween::New(vantor::Object* object, vantor::ManagedString* propertyName,
                                              bool relative, float x, float y)
{
    Ref<Float2PropertyTween> tween(vantor::New<Float2PropertyTween>());
    tween->getter = PropertyAccessor::GetGetter<Float2Getter>(object, propertyName);
    tween->setter = PropertyAccessor::GetSetter<Float2Setter>(object, propertyName);
    tween->relative = relative;
    tween->target = {x, y};
    return tween.Get();
}

void Float2PropertyTween::Begin()
{
    start = getter->Invoke();
    delta = relative ? target : ke::Vector2{target.x - start.x, target.y - start.y};
}

void Float2PropertyTween::Apply(float f)
{
    // Both components go out in a single setter call, so the property is never left half updated.
    setter->Invoke({start.x + delta.x * f, start.y + delta.y * f});
}

Float3PropertyTween* Float3PropertyTween::New(vantor::Object* object, vantor::ManagedString* propertyName,
                                              bool relative, float x, float y, float z)
{
    Ref<Float3PropertyTween> tween(vantor::New<Float3PropertyTween>());
    tween->getter = PropertyAccessor::GetGetter<Float3Getter>(object, propertyName);
    tween->setter = PropertyAccessor::GetSetter<Float3Setter>(object, propertyName);
    tween->relative = relative;
    tween->target = {x, y, z};
    return tween.Get();
}

void Float3PropertyTween::Begin()
{
    start = getter->Invoke();
    // Taken per component, so an axis whose target equals its start gets 0 and holds still: (1, 2,
    // 3) to (1, 5, 3) gives (0, 3, 0), and f = 0.5 writes (1, 3.5, 3).
    delta = relative ? target : ke::Vector3{target.x - start.x, target.y - start.y, target.z - start.z};
}

void Float3PropertyTween::Apply(float f)
{
    // Writes the whole vector, including axes with no change, so a change made to them elsewhere
    // during the tween is overwritten by the next Apply.
    setter->Invoke({start.x + delta.x * f, start.y + delta.y * f, start.z + delta.z * f});
}

ColorPropertyTween* ColorPropertyTween::New(vantor::Object* object, vantor::ManagedString* propertyName,
                                            bool relative, float r, float g, float b, float a)
{
    Ref<ColorPropertyTween> tween(vantor::New<ColorPropertyTween>());
    tween->getter = PropertyAccessor::GetGetter<ColorGetter>(object, propertyName);
    tween->setter = PropertyAccessor::GetSetter<ColorSetter>(object, propertyName);
    tween->relative = relative;
    tween->target = {r, g, b, a};
    return tween.Get();
}

// Alpha is treated like the colour channels. Fading out from alpha 1 to 0 gives a delta of -1, and
// f = 0.25 then writes 0.75.
void ColorPropertyTween::Begin()
{
    start = getter->Invoke();
    delta = relative
                ? target
                : ke::Color{target.r - start.r, target.g - start.g, target.b - start.b, target.a - start.a};
}

// Channels are passed on unclamped, so an easing that leaves 0..1 can produce values outside that
// range.
void ColorPropertyTween::Apply(float f)
{
    setter->Invoke(
        {start.r + delta.r * f, start.g + delta.g * f, start.b + delta.b * f, start.a + delta.a * f});
}

using vantor::kFieldPrivate;
using vantor::kTypePublic;
using vantor::kTypeSealed;

// Registers one delegate class under its C++ name, with the constructor and Invoke that managed
// code calls.
#define GAME_ACCESSOR_DELEGATE(D, INVOKE)                                                                    \
    VANTOR_CLASS_BEGIN(D, "", #D, vantor::MulticastDelegate, kTypePublic | kTypeSealed)                      \
    VANTOR_METHOD(".ctor", &Accessor_ctor<D>)                                                                \
    VANTOR_VIRTUAL_METHOD("Invoke", INVOKE)                                                                  \
    VANTOR_CLASS_END()

// The parentheses around the second argument are needed: without them the preprocessor would split
// it at the comma between the template arguments.
GAME_ACCESSOR_DELEGATE(FloatGetter, (&Getter_Invoke<FloatGetter, float>))
GAME_ACCESSOR_DELEGATE(FloatSetter, (&Setter_Invoke<FloatSetter, float>))
GAME_ACCESSOR_DELEGATE(Float2Getter, (&Getter_Invoke<Float2Getter, ke::Vector2>))
GAME_ACCESSOR_DELEGATE(Float2Setter, (&Setter_Invoke<Float2Setter, ke::Vector2>))
GAME_ACCESSOR_DELEGATE(Float3Getter, (&Getter_Invoke<Float3Getter, ke::Vector3>))
GAME_ACCESSOR_DELEGATE(Float3Setter, (&Setter_Invoke<Float3Setter, ke::Vector3>))
GAME_ACCESSOR_DELEGATE(ColorGetter, (&Getter_Invoke<ColorGetter, ke::Color>))
GAME_ACCESSOR_DELEGATE(ColorSetter, (&Setter_Invoke<ColorSetter, ke::Color>))
#undef GAME_ACCESSOR_DELEGATE

VANTOR_CLASS_BEGIN(PropertyAccessor, "", "PropertyAccessor", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | kTypeSealed)
VANTOR_CLASS_END()

#define GAME_PROPERTY_TWEEN(T)                                                                               \
    VANTOR_CLASS_BEGIN(T, "", #T, vantor::Object, kTypePublic)                                               \
    VANTOR_FIELD(getter, kFieldPrivate)                                                                      \
    VANTOR_FIELD(setter, kFieldPrivate)                                                                      \
    VANTOR_FIELD(relative, kFieldPrivate)                                                                    \
    VANTOR_FIELD(target, kFieldPrivate)                                                                      \
    VANTOR_FIELD(start, kFieldPrivate)                                                                       \
    VANTOR_FIELD(delta, kFieldPrivate)                                                                       \
    VANTOR_INTERFACE(TweenReceiver)                                                                          \
    VANTOR_VIRTUAL_METHOD("Begin", &Receiver_Begin<T>)                                                       \
    VANTOR_VIRTUAL_METHOD("Apply", &Receiver_Apply<T>)                                                       \
    VANTOR_CLASS_END()

GAME_PROPERTY_TWEEN(FloatPropertyTween)
GAME_PROPERTY_TWEEN(Float2PropertyTween)
GAME_PROPERTY_TWEEN(Float3PropertyTween)
GAME_PROPERTY_TWEEN(ColorPropertyTween)
#undef GAME_PROPERTY_TWEEN
} // namespace game
