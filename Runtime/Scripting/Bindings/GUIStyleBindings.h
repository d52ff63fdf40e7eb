#pragma once

// What the style bindings give the GUI core besides their callbacks: the native style behind a managed
// KavraEngine.GUIStyle (its first field), installed as the windows' style resolver with the main list.

#include "Runtime/Scripting/ScriptingTypes.h"

class GUIStyle;

// The native style of a managed style; null for a null style or one without its native style.
const GUIStyle* NativeStyleOfManagedStyle(ScriptingObjectPtr style);
void InstallGUIStyleBindingServices();
