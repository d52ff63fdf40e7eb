#pragma once

// KavraEngine.Component: what lives on a game object. The generic forms are defined in GameObject.h,
// which every caller of them includes.

#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
struct GameObject;
struct Transform;
struct Light;
struct Rigidbody;
struct Rigidbody2D;
struct Collider;
struct Collider2D;
struct ParticleSystem;

// KavraEngine.SendMessageOptions: 0 requires a receiver (the default), 1 does not. The engine does not
// act on it.
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

struct Component : Object
{
    VANTOR_DECLARE_CLASS(Component);

    Transform* GetTransform();
    GameObject* GetGameObject();
    Rigidbody* get_rigidbody();
    Rigidbody2D* get_rigidbody2D();
    Component* get_camera();
    Light* get_light();
    Component* get_animation();
    Component* get_renderer();
    Component* get_audio();
    Component* get_guiText();
    Component* get_guiTexture();
    Collider* get_collider();
    Collider2D* get_collider2D();
    ParticleSystem* get_particleSystem();

    Component* GetComponent(vantor::Object* type);
    // Through the game object; a component without one raises System.NullReferenceException.
    Component* GetComponentInSelfOrChildren(vantor::Object* type);
    vantor::ManagedArray* GetComponentsInSelfOrChildren(vantor::Object* type, bool includeInactive = false);
    Component* GetComponentInSelfOrParents(vantor::Object* type);
    vantor::ManagedArray* GetComponentsWithCorrectReturnType(vantor::Object* type);
    void GetComponentsForListInternal(vantor::Object* searchType, vantor::Object* listType, bool recursive,
                                      bool includeInactive, vantor::Object* list);
    void AppendComponents(vantor::Object* type, vantor::Object* list);

    vantor::ManagedString* get_tag();
    void set_tag(vantor::ManagedString* value);
    void BroadcastMessage(vantor::ManagedString* methodName, vantor::Object* value,
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void BroadcastMessage(vantor::ManagedString* methodName, SendMessageOptions options);

    template <class T> T* GetComponent();
    template <class T> T* GetComponentInSelfOrChildren();
    template <class T> T* GetComponentInSelfOrParents();
    template <class T> vantor::ArrayOf<vantor::Ref<T>>* GetComponents();
    template <class T> void AppendComponents(vantor::List<vantor::Ref<T>>* list);
    template <class T>
    vantor::ArrayOf<vantor::Ref<T>>* GetComponentsInSelfOrChildren(bool includeInactive = false);
    template <class T>
    void AppendComponentsInSelfOrChildren(bool includeInactive, vantor::List<vantor::Ref<T>>* list);
    template <class T> void AppendComponentsInSelfOrChildren(vantor::List<vantor::Ref<T>>* list);
};

// KavraEngine.Behaviour: a component that can be switched off (members in Behaviours/Behaviour.cpp).
struct Behaviour : Component
{
    VANTOR_DECLARE_CLASS(Behaviour);

    bool get_enabled();
    // Through the component's own enable operation, which adds it to or removes it from its update manager.
    void set_enabled(bool value);
    // Added to its update manager: the game object is active in the hierarchy and the component enabled.
    bool get_isActiveAndEnabled();
};

// The System.Type of T, built for one generic call.
template <class T> inline vantor::Object* TypeOf()
{
    return vantor::ClassGetSystemType(vantor::ClassOf<T>());
}
// A returned array as an array of T: null stays null, another array raises System.InvalidCastException.
template <class T> inline vantor::ArrayOf<vantor::Ref<T>>* CastArray(vantor::ManagedArray* array)
{
    return static_cast<vantor::ArrayOf<vantor::Ref<T>>*>(
        vantor::CastClass(array, vantor::GetArrayClass(vantor::ClassOf<T>())));
}
// As-test, then the typed cast (which cannot fail after the as-test).
template <class T> inline T* AsThenCast(vantor::Object* object)
{
    return vantor::Cast<T>(vantor::As<T>(object));
}
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::SendMessageOptions);
