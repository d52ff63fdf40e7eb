#pragma once

// Game object queries and descriptions that reach script classes, managed strings or managed exceptions.
// Main thread only.

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Component;
class GameObject;
class Object;
class ScriptAsset;

// Class other than ScriptBehaviour: the first component derived from the class. ScriptBehaviour: the
// first script behaviour whose instance's class is, or derives from, the script's class; null for a null
// script or one without a class.
Component* GetComponentOfClassOrScript(GameObject& gameObject, int classID, ScriptAsset* script);
// "null", or "<name> (<type>)": a script behaviour's full script class name, else "KavraEngine.<class>".
EngineString GetObjectDescription(Object* object);
// The tag number of the name; an unknown name raises KavraException "Tag: <name> is not defined!".
int TagFromNameOrThrow(ScriptingStringPtr name);
// The shader property ID of the name (registered when new); -1 for null.
int ShaderPropertyToID(ScriptingStringPtr name);
