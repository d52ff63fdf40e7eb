#pragma once

// What the style bindings give the GUI core besides their callbacks: the native style behind a managed
// KavraEngine.GUIStyle (its first field), installed as the windows' style resolver with the main list.

#include "Runtime/Scripting/ScriptingTypes.h"

class GUIState;
class GUIStyle;
struct GUIContent;

// The native style of a managed style; null for a null style or one without its native style.
const GUIStyle* NativeStyleOfManagedStyle(ScriptingObjectPtr style);
void InstallGUIStyleBindingServices();

// What every GUI binding shares: the GUI state (made when no GUI has started yet) and a managed
// KavraEngine.GUIContent in the core's one temporary record, valid until the next conversion (null: the
// core's warning and an empty content).
GUIState& GUIBindingState();
GUIContent& GUIContentFromManaged(ScriptingObjectPtr content);
