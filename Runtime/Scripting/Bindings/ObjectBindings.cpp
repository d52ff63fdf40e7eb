// The callbacks of KavraEngine.Object: existence and equality, cloning, name, hide flags and text form.

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Player/Loading/LevelLoading.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingObjectQueries.h"

namespace
{
// A cached pointer answers at once; only a wrapper without one goes through the object model's test.
inline bool IsAlive(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return false;
    return static_cast<vantor::EngineObjectLayout*>(wrapper)->cachedPtr != nullptr ||
           IsNativeObjectAlive(ToScripting(wrapper));
}
} // namespace

// Both gone: equal; one gone: different; else the instance IDs decide (as CompareBaseObjects).
ScriptingBool Object_CompareBaseObjectsInternal(ScriptingObjectPtr a, ScriptingObjectPtr b)
{
    const bool aAlive = IsAlive(a);
    const bool bAlive = IsAlive(b);
    if (!aAlive || !bAlive)
        return ToScriptingBool(aAlive == bAlive);
    return ToScriptingBool(static_cast<vantor::EngineObjectLayout*>(a)->instanceID ==
                           static_cast<vantor::EngineObjectLayout*>(b)->instanceID);
}

ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr data)
{
    Object* source = WrapperToNativeObjectOrThrow<Object>(data);
    return ScriptingWrapperForObject(CloneObject(*source));
}

ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data,
                                                                   Vector3f* position, Quaternionf* rotation)
{
    Object* source = WrapperToNativeObjectOrThrow<Object>(data);
    return ScriptingWrapperForObject(InstantiateObject(*source, *position, *rotation));
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(WrapperToNativeObjectOrThrow<Object>(self)->GetName());
}

void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    Object* object = WrapperToNativeObjectOrThrow<Object>(self);
    ScriptStringArg name(value);
    object->SetName(name.CStr());
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    if (Object* object = WrapperToNativeObject<Object>(target))
        DontDestroyOnLoad(object);
}

int32_t Object_get_hideFlags(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Object>(self)->GetHideFlags();
}

void Object_set_hideFlags(ScriptingObjectPtr self, int32_t value)
{
    WrapperToNativeObjectOrThrow<Object>(self)->SetHideFlags(value);
}

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    const EngineString text = GetObjectDescription(WrapperToNativeObject<Object>(self));
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

// Only the ID is needed: a null wrapper or ID 0 passes 0, which names no object.
void Object_Destroy(ScriptingObjectPtr target, float delay)
{
    DestroyObjectFromScript(WrapperInstanceIDArgument(target), delay);
}

void Object_DestroyImmediate(ScriptingObjectPtr target, ScriptingBool allowDestroyingAssets)
{
    DestroyObjectImmediateFromScript(WrapperToNativeObject<Object>(target), allowDestroyingAssets != 0);
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, kFindObjectsLoadedInScene);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/ObjectBindings.def"
#undef KAVRA_BINDING
