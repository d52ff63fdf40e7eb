/*
 * Implements the base wrapper of engine objects: comparing, cloning, destroying, finding and
 * naming them. The comparisons and the existence test all go through CompareBaseObjects, so a
 * single rule decides when a wrapper counts as null. The remaining work is done by internal calls,
 * with Instantiate checking its source first. The entries at the end tie the virtual slots to
 * these members, which is how calls made through the runtime reach them.
 */
#include "Managed/KavraEngine/Objects/Object.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;

// A wrapper can outlive its native object and must then compare equal to null, which a plain
// pointer comparison would not give.
bool Object::CompareBaseObjects(Object* a, Object* b)
{
    return vantor::EngineObjectsEqual(a, b);
}

bool Object::Exists(Object* object)
{
    return !CompareBaseObjects(object, nullptr);
}

bool Object::Equal(Object* a, Object* b)
{
    return CompareBaseObjects(a, b);
}

bool Object::NotEqual(Object* a, Object* b)
{
    return !CompareBaseObjects(a, b);
}

bool Object::Equals(vantor::Object* other)
{
    return CompareBaseObjects(this, vantor::As<Object>(other));
}

vantor::ManagedString* Object::ToString()
{
    return icall::Get_Object_ToString()(this);
}

Object* Object::Internal_CloneSingle(Object* data)
{
    return static_cast<Object*>(icall::Get_Object_Internal_CloneSingle()(data));
}

Object* Object::Internal_InstantiateSingle(Object* data, Vector3 position, Quaternion rotation)
{
    // Position and rotation are this function's own copies; their addresses are good only for the
    // length of the call.
    return static_cast<Object*>(
        icall::Get_Object_INTERNAL_CALL_Internal_InstantiateSingle()(data, &position, &rotation));
}

void Object::ThrowIfNullArgument(vantor::Object* object, const char* message)
{
    // Only a null reference is stopped here; a wrapper whose native object is gone passes on to
    // the internal call. The message goes through "%s", so a percent sign in it is not read as a
    // format.
    if (object == nullptr)
        vantor::RaiseArgumentException("%s", message);
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    ThrowIfNullArgument(original, "The thing you want to instantiate is null.");
    return Internal_InstantiateSingle(original, position, rotation);
}

Object* Object::Instantiate(Object* original)
{
    ThrowIfNullArgument(original, "The thing you want to instantiate is null.");
    return Internal_CloneSingle(original);
}

void Object::Destroy(Object* target, float delay)
{
    icall::Get_Object_Destroy()(target, delay);
}

void Object::DestroyImmediate(Object* target, bool allowDestroyingAssets)
{
    icall::Get_Object_DestroyImmediate()(target, icall::BoolArg(allowDestroyingAssets));
}

vantor::ManagedArray* Object::FindObjectsOfType(vantor::Object* type)
{
    return icall::Get_Object_FindObjectsOfType()(type);
}

Object* Object::FindObjectOfType(vantor::Object* type)
{
    vantor::Ref<vantor::ManagedArray> found(FindObjectsOfType(type));
    // The whole array of matches is built just to take its first element, so the cost grows with
    // the number of objects found.
    if (found->Length() == 0)
        return nullptr;
    return static_cast<Object*>(vantor::ArrayGetReference(found.ptr, 0));
}

vantor::ManagedString* Object::get_name()
{
    return icall::Get_Object_get_name()(this);
}

void Object::set_name(vantor::ManagedString* value)
{
    icall::Get_Object_set_name()(this, value);
}

void Object::DontDestroyOnLoad(Object* target)
{
    icall::Get_Object_DontDestroyOnLoad()(target);
}

int32_t Object::get_hideFlags()
{
    return icall::Get_Object_get_hideFlags()(this);
}

void Object::set_hideFlags(int32_t value)
{
    icall::Get_Object_set_hideFlags()(this, value);
}

namespace
{
// Converted-convention entries of the virtual slots.
bool Object_Equals(Object* self, vantor::Object* other, const Method*)
{
    return vantor::Ref<Object>(self)->Equals(other);
}
int32_t Object_GetHashCode(Object* self, const Method*)
{
    // The hash is the instance ID read from the wrapper, so no internal call is needed.
    return vantor::Ref<Object>(self)->GetHashCode();
}
vantor::ManagedString* Object_ToString(Object* self, const Method*)
{
    return vantor::Ref<Object>(self)->ToString();
}
// Runs only the root object's constructor, which does nothing: no native object is made here.
void Object_ctor(Object*, const Method*) {}
} // namespace

// Both fields are registered under their managed names with offsets taken from the struct, so this
// list has to follow any change to the layout.
VANTOR_CLASS_BEGIN(Object, "KavraEngine", "Object", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSerializable)
vantorBuilder.InstanceField<int32_t>("m_InstanceID", VANTOR_OFFSETOF(Object, instanceID),
                                     vantor::kFieldPrivate);
// Registered as a plain pointer and not as a managed reference, since it points at the native
// object.
vantorBuilder.InstanceField<void*>("m_CachedPtr", VANTOR_OFFSETOF(Object, cachedPtr), vantor::kFieldPrivate);
VANTOR_METHOD(".ctor", &Object_ctor)
VANTOR_VIRTUAL_METHOD("Equals", &Object_Equals)
VANTOR_VIRTUAL_METHOD("GetHashCode", &Object_GetHashCode)
VANTOR_VIRTUAL_METHOD("ToString", &Object_ToString)
VANTOR_CLASS_END()
} // namespace kavraengine
