#pragma once

// The engine side of the managed resource look-ups: assets of the "Resources" catalogue by path and the
// engine's built-in resources by name, answered as managed wrappers.

#include "Runtime/Scripting/ScriptingTypes.h"

// The first object under the path (A-Z lower-cased) whose wrapper is of the type or derives from it, with
// its recorded dependencies loaded; for a game object without that, its first component of the type.
// Null when nothing fits or there is no resource manager.
ScriptingObjectPtr LoadResourceFromManaged(const char* path, ScriptingClassPtr type);
// The built-in resource of the engine class the type stands for. An empty path raises the managed
// argument exception "Invalid path"; null when the resource is missing or its wrapper is not of the type.
ScriptingObjectPtr GetBuiltinResourceFromManaged(ScriptingClassPtr type, const char* path);
