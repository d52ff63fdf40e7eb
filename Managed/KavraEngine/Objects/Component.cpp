#include "Managed/KavraEngine/Objects/Component.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Particles/ParticleSystem.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Physics/Rigidbody2D.h"
#include "Managed/KavraEngine/Rendering/Light.h"

namespace kavraengine
{
using vantor::ManagedString;

namespace
{
// What a callback returns is already a wrapper of the wanted class (or null).
template <class T> T* Returned(vantor::Object* object)
{
    return static_cast<T*>(object);
}
} // namespace

Transform* Component::GetTransform()
{
    return Returned<Transform>(icall::Get_Component_InternalGetTransform()(this));
}

GameObject* Component::GetGameObject()
{
    return Returned<GameObject>(icall::Get_Component_InternalGetGameObject()(this));
}

#define KAVRA_COMPONENT_GETTER(TYPE, NAME)                                                                   \
    TYPE* Component::NAME()                                                                                  \
    {                                                                                                        \
        return Returned<TYPE>(icall::Get_Component_##NAME()(this));                                          \
    }
KAVRA_COMPONENT_GETTER(Rigidbody, get_rigidbody)
KAVRA_COMPONENT_GETTER(Rigidbody2D, get_rigidbody2D)
KAVRA_COMPONENT_GETTER(Component, get_camera)
KAVRA_COMPONENT_GETTER(Light, get_light)
KAVRA_COMPONENT_GETTER(Component, get_animation)
KAVRA_COMPONENT_GETTER(Component, get_renderer)
KAVRA_COMPONENT_GETTER(Component, get_audio)
KAVRA_COMPONENT_GETTER(Component, get_guiText)
KAVRA_COMPONENT_GETTER(Component, get_guiTexture)
KAVRA_COMPONENT_GETTER(Collider, get_collider)
KAVRA_COMPONENT_GETTER(Collider2D, get_collider2D)
KAVRA_COMPONENT_GETTER(ParticleSystem, get_particleSystem)
#undef KAVRA_COMPONENT_GETTER

Component* Component::GetComponent(vantor::Object* type)
{
    return Returned<Component>(icall::Get_Component_GetComponent()(this, type));
}

Component* Component::GetComponentInSelfOrChildren(vantor::Object* type)
{
    return vantor::Ref<GameObject>(GetGameObject())->GetComponentInSelfOrChildren(type);
}

vantor::ManagedArray* Component::GetComponentsInSelfOrChildren(vantor::Object* type, bool includeInactive)
{
    return vantor::Ref<GameObject>(GetGameObject())->GetComponentsInSelfOrChildren(type, includeInactive);
}

Component* Component::GetComponentInSelfOrParents(vantor::Object* type)
{
    return vantor::Ref<GameObject>(GetGameObject())->GetComponentInSelfOrParents(type);
}

vantor::ManagedArray* Component::GetComponentsWithCorrectReturnType(vantor::Object* type)
{
    return icall::Get_Component_GetComponentsWithCorrectReturnType()(this, type);
}

void Component::GetComponentsForListInternal(vantor::Object* searchType, vantor::Object* listType,
                                             bool recursive, bool includeInactive, vantor::Object* list)
{
    icall::Get_Component_GetComponentsForListInternal()(this, searchType, listType, icall::BoolArg(recursive),
                                                        icall::BoolArg(includeInactive), list);
}

void Component::AppendComponents(vantor::Object* type, vantor::Object* list)
{
    GetComponentsForListInternal(type, TypeOf<Component>(), false, true, list);
}

ManagedString* Component::get_tag()
{
    return icall::Get_Component_get_tag()(this);
}

void Component::set_tag(ManagedString* value)
{
    icall::Get_Component_set_tag()(this, value);
}

void Component::BroadcastMessage(ManagedString* methodName, vantor::Object* value, SendMessageOptions options)
{
    icall::Get_Component_BroadcastMessage()(this, methodName, value, static_cast<int32_t>(options));
}

void Component::BroadcastMessage(ManagedString* methodName, SendMessageOptions options)
{
    BroadcastMessage(methodName, nullptr, options);
}

VANTOR_CLASS_BEGIN(Component, "KavraEngine", "Component", Object, vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Behaviour, "KavraEngine", "Behaviour", Component, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::SendMessageOptions, "KavraEngine", "SendMessageOptions")
VANTOR_CLASS_END()
