#pragma once

// Engine class IDs of managed classes.

#include "Runtime/Scripting/ScriptingTypes.h"

// The engine class that a managed class stands for, walking its base classes: -1 for classes outside
// KavraEngine.Object. A class named like an engine class maps to it only when both agree on being a
// script class, so every script class (ScriptableObject included) maps to ScriptBehaviour.
int GetClassIDFromScriptingClass(ScriptingClassPtr klass);
