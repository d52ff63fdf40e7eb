#pragma once

// KavraEngine.ScriptableObject: the base of a game's script data assets. Each instance is backed by a
// native script object outside any game object; CreateInstance is the way to make one (a plain
// constructor still works, with a warning).

#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
struct ScriptableObject : Object
{
    VANTOR_DECLARE_CLASS(ScriptableObject);

    // The constructor's work: the engine-object constructor, then the native side for this instance.
    void Construct();
    // Null, with the reason logged, for a name of no script or of a class that is no scriptable object.
    static ScriptableObject* CreateInstance(vantor::ManagedString* className);
    static ScriptableObject* CreateInstance(vantor::Object* type);
};
} // namespace kavraengine
