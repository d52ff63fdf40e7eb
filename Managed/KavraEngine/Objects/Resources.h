#pragma once

// KavraEngine.Resources (assets the build put in the resources container, by path) and
// KavraEngine.AssetBundle (assets of a bundle, by name).

#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
struct Resources : vantor::Object
{
    VANTOR_DECLARE_CLASS(Resources);

    // The first object recorded under the path (ASCII letters in any case) of the type, or for a game
    // object there, its first component of the type; null when none. A null type raises
    // System.NullReferenceException.
    static kavraengine::Object* Load(vantor::ManagedString* path, vantor::Object* type);
    // The same for any engine object.
    static kavraengine::Object* Load(vantor::ManagedString* path);
    // Every loaded object of the type, hidden, inactive and asset objects included.
    static vantor::ManagedArray* FindObjectsOfTypeAll(vantor::Object* type);
    // An empty path raises System.ArgumentException.
    static kavraengine::Object* GetBuiltinResource(vantor::Object* type, vantor::ManagedString* path);
};

struct AssetBundle : Object
{
    VANTOR_DECLARE_CLASS(AssetBundle);

    // The bundle's first object under the name (ASCII letters in any case) of the type, or null.
    Object* Load(vantor::ManagedString* name, vantor::Object* type);
};
} // namespace kavraengine
