#pragma once

// What the script manager hands to the rest of the bridge: its assembly images (the engine assembly
// first) and the common script classes. The manager fills the record when it starts and clears it when
// it is destroyed; until then the list is empty and the table all null, and readers skip what is missing.

#include <vector>

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptManagerRecord
{
    // In the manager's order; an assembly name the runtime does not know leaves a null entry.
    std::vector<ScriptingImagePtr> images;
    CommonScriptingClasses commonClasses;
};

ScriptManagerRecord& GetScriptManagerRecord();
void ClearScriptManagerRecord();

// The common table of the running script manager.
inline const CommonScriptingClasses& GetCommonScriptingClasses()
{
    return GetScriptManagerRecord().commonClasses;
}

// The core library first, then each image of the list in order (null entries skipped); first hit wins.
// The assembly name does not narrow the search.
ScriptingClassPtr FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* name);
// The first image of the list only; a missing class that is not optional is logged as
// "Managed Class %s couldn't be found! This might lead to random crashes later on!".
ScriptingClassPtr GetEngineScriptingClassInNamespace(const char* name, const char* nameSpace, bool optional);
ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional);
