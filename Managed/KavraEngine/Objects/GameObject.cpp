/*
 * Carries out the operations of a game object by passing the wrapper to the engine's internal
 * calls and casting what comes back. Two searches are written out here instead: one walks down
 * through the child enumerator of each transform, the other climbs from parent to parent, and both
 * test an object with FoundIfActive. For an object made from script, Construct runs first and ties
 * the wrapper to a native object, which the other members then work on. The constructor entries at
 * the end only forward to Construct.
 */
#include "Managed/KavraEngine/Objects/GameObject.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;

namespace
{
// What a callback returns is already a wrapper of the wanted class (or null).
template <class T> T* Returned(vantor::Object* object)
{
    // The cast is unchecked, so T must match the class the internal call really returns; a null
    // passes through as null.
    return static_cast<T*>(object);
}

// The lookup is made on the interface class, not on the enumerator's own class. CallVirtual then
// picks the implementation from the object it is given, so one looked-up method serves enumerators
// of different classes.
const Method* InterfaceMethod(vantor::Class* klass, const char* name)
{
    return vantor::FindMethod(klass, name, 0);
}

// Disposes of an enumerator that is disposable when the walk ends, by completion or by an exception.
class DisposeOnExit
{
public:
    explicit DisposeOnExit(vantor::Object* enumerator) : m_Enumerator(enumerator) {}
    ~DisposeOnExit()
    {
        // As gives null for an enumerator that does not implement IDisposable, and then nothing is
        // called. Transform::Enumerator registers only IEnumerator, so a walk over its children
        // takes that path.
        if (vantor::Object* disposable = vantor::As<vantor::IDisposable>(m_Enumerator))
        {
            // Looked up on first use and kept for later walks.
            static const Method* s_Dispose =
                InterfaceMethod(vantor::ClassOf<vantor::IDisposable>(), "Dispose");
            vantor::CallVirtual<void>(s_Dispose, disposable);
        }
    }
    // Copying is ruled out because two guards over one enumerator would dispose of it twice.
    DisposeOnExit(const DisposeOnExit&) = delete;
    DisposeOnExit& operator=(const DisposeOnExit&) = delete;

private:
    vantor::Object* m_Enumerator;
};

// The test of a single object that both searches share. An inactive object gives null without
// being asked for the component.
Component* FoundIfActive(GameObject* gameObject, vantor::Object* type)
{
    if (!gameObject->get_activeInHierarchy())
        return nullptr;
    Component* found = gameObject->GetComponent(type);
    // A wrapper can be non-null although its native object is gone. Turning that case into nullptr
    // here lets the callers use a plain pointer test.
    return Object::Exists(found) ? found : nullptr;
}
} // namespace

void GameObject::Construct(ManagedString* name)
{
    icall::Get_GameObject_Internal_CreateGameObject()(this, name);
}

void GameObject::Construct(ManagedString* name, vantor::ArrayOf<vantor::Ref<vantor::Object>>* components)
{
    // The native object has to exist before a component can be added to it.
    Construct(name);
    // An empty array adds nothing. The components are added one after another, so if one call
    // raises, the earlier ones are already on the object.
    vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Object>>> types(components);
    for (int32_t i = 0; i < types->Count(); ++i)
        AddComponent((*types)[i].ptr);
}

Component* GameObject::AddComponent(vantor::Object* type)
{
    return Returned<Component>(icall::Get_GameObject_Internal_AddComponentWithType()(this, type));
}

Component* GameObject::AddComponent(ManagedString* className)
{
    return Returned<Component>(icall::Get_GameObject_AddComponent()(this, className));
}

GameObject* GameObject::CreatePrimitive(int32_t type)
{
    // The number goes to the engine as it is, with no range check on this side.
    return Returned<GameObject>(icall::Get_GameObject_CreatePrimitive()(type));
}

Component* GameObject::GetComponent(vantor::Object* type)
{
    return Returned<Component>(icall::Get_GameObject_GetComponent()(this, type));
}

Component* GameObject::GetComponentInSelfOrChildren(vantor::Object* type)
{
    // Null means either inactive or without the component; in both cases the walk goes on into the
    // children.
    if (Component* found = FoundIfActive(this, type))
        return found;
    Transform* transform = get_transform();
    if (!Object::Exists(transform))
        return nullptr;
    // Both methods are looked up once and shared by all later calls, the recursive ones included.
    static const Method* s_MoveNext = InterfaceMethod(vantor::ClassOf<vantor::IEnumerator>(), "MoveNext");
    static const Method* s_Current = InterfaceMethod(vantor::ClassOf<vantor::IEnumerator>(), "get_Current");
    vantor::Object* enumerator = transform->GetEnumerator();
    // Declared before the loop so that it runs on each way out: the end of the children, the early
    // return and an exception.
    DisposeOnExit dispose(enumerator);
    while (vantor::CallVirtual<bool>(s_MoveNext, enumerator))
    {
        // get_Current yields a plain object reference, so it is cast back to Transform before use.
        auto* child =
            vantor::Cast<Transform>(vantor::CallVirtual<vantor::Ref<vantor::Object>>(s_Current, enumerator));
        GameObject* gameObject = vantor::Ref<Transform>(child)->GetGameObject();
        // The recursion finishes one child's whole subtree before the next child. With children A
        // and B, and A1 under A, the order is this object, A, A1, B.
        Component* found = vantor::Ref<GameObject>(gameObject)->GetComponentInSelfOrChildren(type);
        if (Object::Exists(found))
            return found;
    }
    return nullptr;
}

Component* GameObject::GetComponentInSelfOrParents(vantor::Object* type)
{
    if (Component* found = FoundIfActive(this, type))
        return found;
    // This object has been tested already, so the climb starts at its parent. Without a parent the
    // loop does not run and the result is null.
    Transform* current = vantor::Ref<Transform>(get_transform())->get_parent();
    while (Object::Exists(current))
    {
        GameObject* gameObject = vantor::Ref<Transform>(current)->GetGameObject();
        // An inactive ancestor is passed over and does not end the climb.
        if (Component* found = FoundIfActive(vantor::Ref<GameObject>(gameObject).ptr, type))
            return found;
        current = current->get_parent();
    }
    return nullptr;
}

vantor::ManagedArray* GameObject::GetComponentsInSelfOrChildren(vantor::Object* type, bool includeInactive)
{
    // The first flag is false, so the array is not asked to have the search type as its element
    // type; the generic form in the header passes true because it casts the array.
    return GetComponentsInternal(type, false, true, includeInactive, false);
}

vantor::ManagedArray* GameObject::GetComponentsInternal(vantor::Object* type,
                                                        bool useSearchTypeAsArrayReturnType, bool recursive,
                                                        bool includeInactive, bool reverse)
{
    return icall::Get_GameObject_GetComponentsInternal()(
        this, type, icall::BoolArg(useSearchTypeAsArrayReturnType), icall::BoolArg(recursive),
        icall::BoolArg(includeInactive), icall::BoolArg(reverse));
}

void GameObject::GetComponentsForListInternal(vantor::Object* searchType, vantor::Object* listType,
                                              bool recursive, bool includeInactive, bool reverse,
                                              vantor::Object* list)
{
    icall::Get_GameObject_GetComponentsForListInternal()(
        this, searchType, listType, icall::BoolArg(recursive), icall::BoolArg(includeInactive),
        icall::BoolArg(reverse), list);
}

bool GameObject::get_activeInHierarchy()
{
    return icall::BoolResult(icall::Get_GameObject_get_activeInHierarchy()(this));
}

bool GameObject::get_activeSelf()
{
    return icall::BoolResult(icall::Get_GameObject_get_activeSelf()(this));
}

void GameObject::SetActive(bool value)
{
    icall::Get_GameObject_SetActive()(this, icall::BoolArg(value));
}

int32_t GameObject::get_layer()
{
    return icall::Get_GameObject_get_layer()(this);
}

void GameObject::set_layer(int32_t value)
{
    icall::Get_GameObject_set_layer()(this, value);
}

Transform* GameObject::get_transform()
{
    return Returned<Transform>(icall::Get_GameObject_get_transform()(this));
}

Component* GameObject::get_camera()
{
    return Returned<Component>(icall::Get_GameObject_get_camera()(this));
}

Light* GameObject::get_light()
{
    return Returned<Light>(icall::Get_GameObject_get_light()(this));
}

Component* GameObject::get_renderer()
{
    return Returned<Component>(icall::Get_GameObject_get_renderer()(this));
}

Collider* GameObject::get_collider()
{
    return Returned<Collider>(icall::Get_GameObject_get_collider()(this));
}

void GameObject::set_isStatic(bool value)
{
    icall::Get_GameObject_set_isStatic()(this, icall::BoolArg(value));
}

bool GameObject::get_isStaticBatchable()
{
    return icall::BoolResult(icall::Get_GameObject_get_isStaticBatchable()(this));
}

void GameObject::SendMessage(ManagedString* methodName, vantor::Object* value, SendMessageOptions options)
{
    icall::Get_GameObject_SendMessage()(this, methodName, value, static_cast<int32_t>(options));
}

void GameObject::SendMessage(ManagedString* methodName, SendMessageOptions options)
{
    // The explicit nullptr selects the overload with a value, so this call does not come back to
    // itself.
    SendMessage(methodName, nullptr, options);
}

void GameObject::BroadcastMessage(ManagedString* methodName, vantor::Object* value,
                                  SendMessageOptions options)
{
    icall::Get_GameObject_BroadcastMessage()(this, methodName, value, static_cast<int32_t>(options));
}

GameObject* GameObject::Find(ManagedString* name)
{
    return Returned<GameObject>(icall::Get_GameObject_Find()(name));
}

namespace
{
// The constructors reached by name when scripts make game objects.
void GameObject_ctor(GameObject* self, const Method*)
{
    vantor::Ref<GameObject>(self)->Construct(nullptr);
}
void GameObject_ctor_name(GameObject* self, ManagedString* name, const Method*)
{
    vantor::Ref<GameObject>(self)->Construct(name);
}
void GameObject_ctor_components(GameObject* self, ManagedString* name,
                                vantor::ArrayOf<vantor::Ref<vantor::Object>>* components, const Method*)
{
    vantor::Ref<GameObject>(self)->Construct(name, components);
}
} // namespace

// The three constructors share the name .ctor and differ in the signature of the function
// registered.
VANTOR_CLASS_BEGIN(GameObject, "KavraEngine", "GameObject", Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &GameObject_ctor)
VANTOR_METHOD(".ctor", &GameObject_ctor_name)
VANTOR_METHOD(".ctor", &GameObject_ctor_components)
VANTOR_CLASS_END()
} // namespace kavraengine
