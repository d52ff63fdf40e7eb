#pragma once

// Script methods called by name: on every script behaviour of a game object (send), of a game object and
// its descendants (broadcast), or on one behaviour after a delay (invoke). Main thread only.

#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class ScriptBehaviour;

// True when a script behaviour of the game object had an instance method of that name (its class or a
// base) and it was called. Inactive game objects receive nothing; the enabled state is not consulted. The
// send ends once a receiver destroyed the game object. A null name reaches nobody.
bool SendScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
bool SendScriptMessage(GameObject& gameObject, const std::string& methodName, ScriptingObjectPtr value);
// The game object, then its children depth first. The children are chosen before anything is sent: a
// child moved away by a receiver still receives, a destroyed one is skipped. A null name reaches nobody.
bool BroadcastScriptMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);

// Calls the behaviour's parameterless method of that name after delay [s] in the delayed-call manager's
// update passes, then every repeatRate [s] when that is not 0. A repeat rate that is neither 0 nor above
// 0.00001 (NaN included) raises KavraException, a null name NullReferenceException. A name the class does
// not have, or whose method takes parameters, does nothing when due.
void ScheduleInvoke(ScriptBehaviour& behaviour, const char* methodName, float delay, float repeatRate);
// Removes this behaviour's invokes of exactly that name.
void CancelScheduledInvoke(ScriptBehaviour& behaviour, const char* methodName);
