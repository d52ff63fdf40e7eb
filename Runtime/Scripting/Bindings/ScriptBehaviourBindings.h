#pragma once

// The coroutine callbacks of the script-behaviour group, which the scripting bridge's own tests drive
// directly. Arguments are checked first: a null enumerator or coroutine raises NullReferenceException
// "(null)"; a start or stop on a live engine object that is not a script behaviour raises
// ArgumentException; a gone receiver raises NullReferenceException with an empty message.

#include "Runtime/Scripting/ScriptingTypes.h"

ScriptingObjectPtr ScriptBehaviour_StartCoroutine_Auto_Binding(ScriptingObjectPtr self,
                                                               ScriptingObjectPtr enumerator);
ScriptingObjectPtr ScriptBehaviour_StartCoroutine_Binding(ScriptingObjectPtr self,
                                                          ScriptingStringPtr methodName,
                                                          ScriptingObjectPtr value);
void ScriptBehaviour_StopCoroutine_Binding(ScriptingObjectPtr self, ScriptingStringPtr methodName);
void ScriptBehaviour_StopCoroutineViaEnumerator_Auto_Binding(ScriptingObjectPtr self,
                                                             ScriptingObjectPtr enumerator);
void ScriptBehaviour_StopCoroutine_Auto_Binding(ScriptingObjectPtr self, ScriptingObjectPtr handle);
void ScriptBehaviour_StopAllCoroutines_Binding(ScriptingObjectPtr self);
// The handle's finaliser: a null handle or one without a record does nothing.
void Coroutine_ReleaseCoroutine_Binding(ScriptingObjectPtr self);
