// The callbacks of KavraEngine.GameObject: creation, components, activation, layer and messages.

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Primitives/CreatePrimitive.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// Script calls on a game object land here and are passed on to the native engine. Callbacks with
// an existing receiver first turn the managed wrapper into a native reference through this helper,
// which raises instead of returning when no native object stands behind the wrapper, so nothing
// after it needs a null check. Arguments are then converted (flags to bool, strings to UTF-8), the
// native call runs, and native objects go back as their wrappers. Creation and lookup by name skip
// this step, since they have no native receiver yet.
GameObject& Self(ScriptingObjectPtr self)
{
    return *WrapperToNativeObjectOrThrow<GameObject>(self);
}
} // namespace

ScriptingObjectPtr GameObject_CreatePrimitive(int32_t type)
{
    return ScriptingWrapperForObject(CreatePrimitive(type));
}

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentOfType(Self(self), type);
}

// Any nonzero flag counts as true; the comparison narrows the script's value to a strict bool
// before the engine sees it.
void GameObject_set_isStatic(ScriptingObjectPtr self, ScriptingBool value)
{
    Self(self).SetIsStatic(value != 0);
}

ScriptingBool GameObject_get_isStaticBatchable(ScriptingObjectPtr self)
{
    return ToScriptingBool(Self(self).IsStaticBatchable());
}

// The matches are delivered through the caller's list, so nothing is returned. The search type and
// the list type travel as separate arguments.
void GameObject_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
                                             ScriptingObjectPtr listType, ScriptingBool recursive,
                                             ScriptingBool includeInactive, ScriptingBool reverse,
                                             ScriptingObjectPtr list)
{
    GetComponentsIntoList(Self(self), searchType, listType, recursive != 0, includeInactive != 0,
                          reverse != 0, list);
}

ScriptingArrayPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                   ScriptingBool useSearchTypeAsArrayReturnType,
                                                   ScriptingBool recursive, ScriptingBool includeInactive,
                                                   ScriptingBool reverse)
{
    return GetComponentsAsArray(Self(self), type, useSearchTypeAsArrayReturnType != 0, recursive != 0,
                                includeInactive != 0, reverse != 0);
}

ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(Self(self).GetTransformPtr());
}

// Each use stamps out one getter that wraps the component the given query finds for a class ID.
#define KAVRA_GAME_OBJECT_QUERY(NAME, QUERY, CLASS_ID)                                                       \
    ScriptingObjectPtr GameObject_##NAME(ScriptingObjectPtr self)                                            \
    {                                                                                                        \
        return ScriptingWrapperForObject(Self(self).QUERY(CLASS_ID));                                        \
    }
// Camera and Light are matched by exact class. Renderer and Collider go through the derived query
// because what sits on an object is a subclass, such as a SkinnedMeshRenderer, which an exact
// match on Renderer would miss.
KAVRA_GAME_OBJECT_QUERY(get_camera, FindComponentExactClass, ClassID::Camera)
KAVRA_GAME_OBJECT_QUERY(get_light, FindComponentExactClass, ClassID::Light)
KAVRA_GAME_OBJECT_QUERY(get_renderer, FindComponentDerivedFrom, ClassID::Renderer)
KAVRA_GAME_OBJECT_QUERY(get_collider, FindComponentDerivedFrom, ClassID::Collider)
#undef KAVRA_GAME_OBJECT_QUERY

int32_t GameObject_get_layer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self).GetLayer());
}

void GameObject_set_layer(ScriptingObjectPtr self, int32_t layer)
{
    Self(self).SetLayer(layer);
}

void GameObject_SetActive(ScriptingObjectPtr self, ScriptingBool value)
{
    Self(self).SetActive(value != 0);
}

ScriptingBool GameObject_get_activeSelf(ScriptingObjectPtr self)
{
    return ToScriptingBool(Self(self).IsSelfActive());
}

ScriptingBool GameObject_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return ToScriptingBool(Self(self).IsActiveInHierarchy());
}

void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                            int32_t /*options*/)
{
    GameObject& gameObject = Self(self);
    // Kept as a named local because the pointer from CStr() must stay valid until the send
    // returns.
    ScriptStringArg name(methodName);
    SendScriptMessage(gameObject, name.CStr(), value);
}

void GameObject_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                 ScriptingObjectPtr value, int32_t /*options*/)
{
    GameObject& gameObject = Self(self);
    ScriptStringArg name(methodName);
    BroadcastScriptMessage(gameObject, name.CStr(), value);
}

ScriptingObjectPtr GameObject_AddComponent(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    GameObject& gameObject = Self(self);
    ScriptStringArg name(className);
    return ToVantor(AddComponentByNameForScripting(&gameObject, name.CStr()));
}

ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return ToVantor(AddComponentByTypeForScripting(&Self(self), ToScripting(type)));
}

// The receiver is the managed object still under construction, so it is not resolved through Self,
// which would raise for want of a native object. The native object is made first and then tied to
// that wrapper.
ScriptingObjectPtr GameObject_Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ScriptStringArg text(name);
    // A null name stays null instead of becoming an empty string, so CreateNewGameObject can tell
    // the two apart.
    GameObject* gameObject = CreateNewGameObject(text.IsNull() ? nullptr : text.CStr());
    return ConnectScriptingWrapperToObject(self, gameObject);
}

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    ScriptStringArg path(name);
    // An empty path ends here with null, before any search of the transforms.
    if (path.AsUtf8().empty())
        return nullptr;
    // The search works on transforms, so a hit has to be mapped back to its game object before
    // wrapping.
    Transform* transform = Transform::FindRootByPath(path.CStr());
    return transform != nullptr ? ScriptingWrapperForObject(transform->GetGameObjectPtr()) : nullptr;
}

// Each entry of the included list expands through KAVRA_DEFINE_BINDING. The include stands last so
// that the callbacks above are already defined when the entries expand.
#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GameObjectBindings.def"
#undef KAVRA_BINDING
