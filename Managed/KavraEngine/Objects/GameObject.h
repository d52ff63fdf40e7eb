/*
 * Declares the game object wrapper and defines the typed lookups of both GameObject and Component
 * as templates. A typed form turns T into its managed type object, calls the untyped member and
 * casts the result to T, or to an array of T; the list forms fill the caller's list instead. Some
 * templates of Component call into GameObject, so their bodies have to follow its full definition,
 * and code that uses them needs this header.
 */
#pragma once

// KavraEngine.GameObject, and the generic forms of Component and GameObject (templates over the managed
// class of T).

#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/Transform.h"

namespace kavraengine
{
// Adds no data fields to Object, so the state of the game object, such as its layer or active
// flag, is read from and written to the engine on each call.
struct GameObject : Object
{
    VANTOR_DECLARE_CLASS(GameObject);

    // The constructors: a new native game object linked to this wrapper ("New Game Object" without a
    // name); with types, one component per element in order (a null array raises after creation).
    void Construct(vantor::ManagedString* name);
    void Construct(vantor::ManagedString* name, vantor::ArrayOf<vantor::Ref<vantor::Object>>* components);

    Component* AddComponent(vantor::Object* type);
    Component* AddComponent(vantor::ManagedString* className);
    static GameObject* CreatePrimitive(int32_t type);
    Component* GetComponent(vantor::Object* type);
    // Depth first, this object before its children; only objects active in the hierarchy contribute.
    Component* GetComponentInSelfOrChildren(vantor::Object* type);
    // This object, then its parents upwards.
    Component* GetComponentInSelfOrParents(vantor::Object* type);
    vantor::ManagedArray* GetComponentsInSelfOrChildren(vantor::Object* type, bool includeInactive);
    // With recursive the search goes beyond this object, and with reverse as well it turns to the
    // parents, as AppendComponentsInSelfOrParents shows.
    vantor::ManagedArray* GetComponentsInternal(vantor::Object* type, bool useSearchTypeAsArrayReturnType,
                                                bool recursive, bool includeInactive, bool reverse);
    void GetComponentsForListInternal(vantor::Object* searchType, vantor::Object* listType, bool recursive,
                                      bool includeInactive, bool reverse, vantor::Object* list);

    bool get_activeInHierarchy();
    bool get_activeSelf();
    void SetActive(bool value);
    int32_t get_layer();
    void set_layer(int32_t value);
    Transform* get_transform();
    Component* get_camera();
    Light* get_light();
    Component* get_renderer();
    Collider* get_collider();
    void set_isStatic(bool value);
    bool get_isStaticBatchable();

    void SendMessage(vantor::ManagedString* methodName, vantor::Object* value,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // A call with the method name alone matches neither overload: the caller gives a value or the
    // options.
    void SendMessage(vantor::ManagedString* methodName, SendMessageOptions options);
    void BroadcastMessage(vantor::ManagedString* methodName, vantor::Object* value,
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    static GameObject* Find(vantor::ManagedString* name);
    // Component has a member of the same name, so shared code can ask either kind of object for
    // its game object.
    GameObject* GetGameObject() { return this; }

    // The inner call passes a type argument and therefore picks the untyped overload, not this
    // template again.
    template <class T> T* GetComponent() { return AsThenCast<T>(GetComponent(TypeOf<T>())); }
    template <class T> T* GetComponentInSelfOrChildren()
    {
        return AsThenCast<T>(GetComponentInSelfOrChildren(TypeOf<T>()));
    }
    template <class T> T* GetComponentInSelfOrParents()
    {
        return AsThenCast<T>(GetComponentInSelfOrParents(TypeOf<T>()));
    }
    template <class T> vantor::ArrayOf<vantor::Ref<T>>* GetComponents()
    {
        // The first true asks for an array whose element type is T, which CastArray relies on. The
        // search stays on this object, and inactive is included, so an inactive object still
        // reports its own components.
        return CastArray<T>(GetComponentsInternal(TypeOf<T>(), true, false, true, false));
    }
    template <class T>
    vantor::ArrayOf<vantor::Ref<T>>* GetComponentsInSelfOrChildren(bool includeInactive = false)
    {
        return CastArray<T>(GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false));
    }
    template <class T> void AppendComponents(vantor::List<vantor::Ref<T>>* list)
    {
        // T is given twice, once as the type to search for and once as the element type of the
        // list.
        GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), false, true, false, list);
    }
    template <class T>
    void AppendComponentsInSelfOrChildren(bool includeInactive, vantor::List<vantor::Ref<T>>* list)
    {
        GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), true, includeInactive, false, list);
    }
    template <class T>
    void AppendComponentsInSelfOrParents(bool includeInactive, vantor::List<vantor::Ref<T>>* list)
    {
        // Differs from the children form only in the last flag, reverse, which is true here.
        GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), true, includeInactive, true, list);
    }
    template <class T> T* AddComponent() { return AsThenCast<T>(AddComponent(TypeOf<T>())); }
};

template <class T> T* Component::GetComponent()
{
    return AsThenCast<T>(GetComponent(TypeOf<T>()));
}
template <class T> T* Component::GetComponentInSelfOrChildren()
{
    return vantor::Cast<T>(GetComponentInSelfOrChildren(TypeOf<T>()));
}
template <class T> T* Component::GetComponentInSelfOrParents()
{
    return vantor::Cast<T>(GetComponentInSelfOrParents(TypeOf<T>()));
}
template <class T> vantor::ArrayOf<vantor::Ref<T>>* Component::GetComponents()
{
    return CastArray<T>(GetComponentsWithCorrectReturnType(TypeOf<T>()));
}
template <class T> void Component::AppendComponents(vantor::List<vantor::Ref<T>>* list)
{
    // The version in Component takes no reverse flag, so the arguments after the types are
    // recursive and includeInactive.
    GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), false, true, list);
}
template <class T>
vantor::ArrayOf<vantor::Ref<T>>* Component::GetComponentsInSelfOrChildren(bool includeInactive)
{
    // Forwards to the game object, so a component and its game object give the same result for the
    // same T and flag.
    return vantor::Ref<GameObject>(GetGameObject())->GetComponentsInSelfOrChildren<T>(includeInactive);
}
template <class T>
void Component::AppendComponentsInSelfOrChildren(bool includeInactive, vantor::List<vantor::Ref<T>>* list)
{
    vantor::Ref<GameObject>(GetGameObject())->AppendComponentsInSelfOrChildren<T>(includeInactive, list);
}
template <class T> void Component::AppendComponentsInSelfOrChildren(vantor::List<vantor::Ref<T>>* list)
{
    // The short form leaves inactive objects out, like the default of the array form.
    AppendComponentsInSelfOrChildren<T>(false, list);
}
} // namespace kavraengine
