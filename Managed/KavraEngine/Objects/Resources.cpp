/*
 * Loads and finds assets by handing a path or name and the wanted type to the engine. The
 * path-only Load supplies a type itself and ends in the two-argument form. Resources works through
 * static members, while AssetBundle::Load needs the wrapper of the bundle it searches.
 */
#include "Managed/KavraEngine/Objects/Resources.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;

Object* Resources::Load(ManagedString* path, vantor::Object* type)
{
    // The cast is unchecked and keeps a null result as null.
    return static_cast<kavraengine::Object*>(icall::Get_Resources_Load()(path, type));
}

Object* Resources::Load(ManagedString* path)
{
    vantor::Class* objectClass = vantor::ClassOf<Object>();
    vantor::EnsureClassInitialized(objectClass);
    // Two arguments select the typed overload, so both forms of Load end in the same internal
    // call.
    return Load(path, vantor::ClassGetSystemType(objectClass));
}

vantor::ManagedArray* Resources::FindObjectsOfTypeAll(vantor::Object* type)
{
    return icall::Get_Resources_FindObjectsOfTypeAll()(type);
}

// Takes the type before the path, the reverse of Load; the registered entry keeps that order.
Object* Resources::GetBuiltinResource(vantor::Object* type, ManagedString* path)
{
    return static_cast<kavraengine::Object*>(icall::Get_Resources_GetBuiltinResource()(type, path));
}

Object* AssetBundle::Load(ManagedString* name, vantor::Object* type)
{
    return static_cast<Object*>(icall::Get_AssetBundle_Load()(this, name, type));
}

namespace
{
// The two Load entries need separate C++ names so that each address can be registered, although
// both appear to scripts as "Load". The unused first parameter takes the place that self has in
// instance methods.
Object* Resources_Load2(void*, ManagedString* path, vantor::Object* type, const Method*)
{
    return Resources::Load(path, type);
}
Object* Resources_Load1(void*, ManagedString* path, const Method*)
{
    return Resources::Load(path);
}
vantor::ManagedArray* Resources_FindObjectsOfTypeAll(void*, vantor::Object* type, const Method*)
{
    return Resources::FindObjectsOfTypeAll(type);
}
Object* Resources_GetBuiltinResource(void*, vantor::Object* type, ManagedString* path, const Method*)
{
    return Resources::GetBuiltinResource(type, path);
}
Object* AssetBundle_Load(AssetBundle* self, ManagedString* name, vantor::Object* type, const Method*)
{
    return vantor::Ref<AssetBundle>(self)->Load(name, type);
}
} // namespace

VANTOR_CLASS_BEGIN(Resources, "KavraEngine", "Resources", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Load", &Resources_Load2)
VANTOR_STATIC_METHOD("Load", &Resources_Load1)
VANTOR_STATIC_METHOD("FindObjectsOfTypeAll", &Resources_FindObjectsOfTypeAll)
VANTOR_STATIC_METHOD("GetBuiltinResource", &Resources_GetBuiltinResource)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AssetBundle, "KavraEngine", "AssetBundle", Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD("Load", &AssetBundle_Load)
VANTOR_CLASS_END()
} // namespace kavraengine
