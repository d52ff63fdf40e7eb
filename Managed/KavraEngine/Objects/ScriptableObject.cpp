/*
 * Makes script data objects in two ways: Construct gives a native side to a wrapper that already
 * exists, while CreateInstance has the engine deliver the finished object by class name or by
 * type.
 */
#include "Managed/KavraEngine/Objects/ScriptableObject.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;

void ScriptableObject::Construct()
{
    // The wrapper itself is the argument, so there is no result to hand back.
    icall::Get_ScriptableObject_Internal_CreateScriptableObject()(this);
}

ScriptableObject* ScriptableObject::CreateInstance(vantor::ManagedString* className)
{
    return static_cast<ScriptableObject*>(icall::Get_ScriptableObject_CreateInstance()(className));
}

ScriptableObject* ScriptableObject::CreateInstance(vantor::Object* type)
{
    // The type is not tested on this side, and the cast is unchecked.
    return static_cast<ScriptableObject*>(icall::Get_ScriptableObject_CreateInstanceFromType()(type));
}

namespace
{
// The engine-object constructor makes nothing native, so only the internal call remains.
void ScriptableObject_ctor(ScriptableObject* self, const Method*)
{
    vantor::Ref<ScriptableObject>(self)->Construct();
}
ScriptableObject* ScriptableObject_CreateInstance(void*, vantor::ManagedString* className, const Method*)
{
    return ScriptableObject::CreateInstance(className);
}
// Named apart from the entry above, but registered under the same script name; the parameter type
// tells them apart.
ScriptableObject* ScriptableObject_CreateInstanceFromType(void*, vantor::Object* type, const Method*)
{
    return ScriptableObject::CreateInstance(type);
}
} // namespace

VANTOR_CLASS_BEGIN(ScriptableObject, "KavraEngine", "ScriptableObject", Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &ScriptableObject_ctor)
VANTOR_STATIC_METHOD("CreateInstance", &ScriptableObject_CreateInstance)
VANTOR_STATIC_METHOD("CreateInstance", &ScriptableObject_CreateInstanceFromType)
VANTOR_CLASS_END()
} // namespace kavraengine
