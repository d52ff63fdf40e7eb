#pragma once

// Managed AnimationCurve, Gradient, RectOffset and GUIStyle hold the pointer to their native object as
// their first field; script fields of these classes are stored in the native class's own stored form.

#include "Runtime/Scripting/ScriptingTypes.h"

class GUIStyle;

// The native object of such a managed object; null for a null object or one whose constructor failed.
template <class Native> Native* ManagedToNativeObject(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    return *reinterpret_cast<Native**>(reinterpret_cast<char*>(object) + sizeof(vantor::ManagedObjectHeader));
}

// A new object of the class with its parameterless constructor run (an exception is logged).
ScriptingObjectPtr NewConstructedScriptingObject(ScriptingClassPtr klass);

// Calls "InternalOnAfterDeserialize" (found by name in the style's class or its bases) without
// arguments; nothing when the method is missing.
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style);
