// The callbacks of KavraEngine.Component: the component's game object and what it finds there.

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectQueries.h"

namespace
{
// The component's game object; resolving a stored ID writes the address back into the component.
GameObject& GameObjectOf(ScriptingObjectPtr self)
{
    // Two failures are kept apart: a bad wrapper raises inside the conversion, while a live
    // component without a game object raises the message below.
    GameObject* gameObject = WrapperToNativeObjectOrThrow<Component>(self)->GetGameObjectPtr();
    if (gameObject == nullptr)
        ScriptingRaiseKavraException("The component is not attached to any game object!");
    // Relies on the raise above not returning; otherwise this would dereference null.
    return *gameObject;
}
} // namespace

ScriptingObjectPtr Component_InternalGetTransform(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(GameObjectOf(self).GetTransformPtr());
}

// Pastes NAME into a callback's name and QUERY into a GameObject call: the get_camera line becomes
// Component_get_camera, which calls FindComponentExactClass(ClassID::Camera). An unattached
// component raises through GameObjectOf.
#define KAVRA_COMPONENT_QUERY(NAME, QUERY, CLASS_ID)                                                         \
    ScriptingObjectPtr Component_##NAME(ScriptingObjectPtr self)                                             \
    {                                                                                                        \
        return ScriptingWrapperForObject(GameObjectOf(self).QUERY(CLASS_ID));                                \
    }
// The two queries are not interchangeable: the derived one also accepts subclasses, so
// get_collider can answer with a specific kind of collider, while the exact one takes just the
// named class.
KAVRA_COMPONENT_QUERY(get_rigidbody, FindComponentDerivedFrom, ClassID::Rigidbody)
KAVRA_COMPONENT_QUERY(get_rigidbody2D, FindComponentExactClass, ClassID::Rigidbody2D)
KAVRA_COMPONENT_QUERY(get_camera, FindComponentExactClass, ClassID::Camera)
KAVRA_COMPONENT_QUERY(get_light, FindComponentExactClass, ClassID::Light)
KAVRA_COMPONENT_QUERY(get_animation, FindComponentExactClass, ClassID::Animation)
KAVRA_COMPONENT_QUERY(get_renderer, FindComponentDerivedFrom, ClassID::Renderer)
KAVRA_COMPONENT_QUERY(get_audio, FindComponentDerivedFrom, ClassID::AudioSource)
KAVRA_COMPONENT_QUERY(get_guiText, FindComponentDerivedFrom, ClassID::GUIText)
KAVRA_COMPONENT_QUERY(get_guiTexture, FindComponentDerivedFrom, ClassID::GUITexture)
KAVRA_COMPONENT_QUERY(get_collider, FindComponentDerivedFrom, ClassID::Collider)
KAVRA_COMPONENT_QUERY(get_collider2D, FindComponentDerivedFrom, ClassID::Collider2D)
KAVRA_COMPONENT_QUERY(get_particleSystem, FindComponentDerivedFrom, ClassID::ParticleSystem)
#undef KAVRA_COMPONENT_QUERY

ScriptingObjectPtr Component_InternalGetGameObject(ScriptingObjectPtr self)
{
    // Does not go through GameObjectOf, so an unattached component does not raise the "not
    // attached" message here; its null game object goes on to the wrapper lookup.
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Component>(self)->GetGameObjectPtr());
}

ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // The search covers the component's whole game object, so the result may be a sibling or the
    // component itself.
    return GetComponentOfType(GameObjectOf(self), type);
}

ScriptingArrayPtr Component_GetComponentsWithCorrectReturnType(ScriptingObjectPtr self,
                                                               ScriptingObjectPtr type)
{
    // The flags are bare positional booleans: swapping two parameters of GetComponentsAsArray
    // would still compile here and change the result.
    return GetComponentsAsArray(GameObjectOf(self), type, true, false, true, false);
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
                                            ScriptingObjectPtr listType, ScriptingBool recursive,
                                            ScriptingBool includeInactive, ScriptingObjectPtr list)
{
    // Results go into the caller's list, so nothing is returned. The fixed false is not open to
    // scripts, unlike the two flags before it.
    GetComponentsIntoList(GameObjectOf(self), searchType, listType, recursive != 0, includeInactive != 0,
                          false, list);
}

ScriptingStringPtr Component_get_tag(ScriptingObjectPtr self)
{
    // An empty name marks a tag number with no defined tag, which raises instead of handing the
    // script an empty string.
    const EngineString& name = TagManager::TagToString(GameObjectOf(self).GetTag());
    if (name.empty())
        ScriptingRaiseKavraException("GameObject has undefined tag!");
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}

void Component_set_tag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GameObject& gameObject = GameObjectOf(self);
    // An unknown name raises before SetTag runs, so the old tag stays. The number is narrowed to
    // 16 bits, so tag values must stay below 65536.
    gameObject.SetTag(static_cast<uint16_t>(TagFromNameOrThrow(value)));
}

void Component_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                ScriptingObjectPtr value, int32_t /*options*/)
{
    GameObject& gameObject = GameObjectOf(self);
    // A named local keeps the converted text alive until the broadcast returns, since the call
    // receives just a pointer to it.
    ScriptStringArg name(methodName);
    BroadcastScriptMessage(gameObject, name.CStr(), value);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/ComponentBindings.def"
#undef KAVRA_BINDING
