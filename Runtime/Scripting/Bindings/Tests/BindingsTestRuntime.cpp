/*
 * Fills the global script manager record from the KavraEngine image, then creates a script manager
 * and builds its class-ID table, which needs a started runtime and registered native classes.
 */
#include "Runtime/Scripting/Bindings/Tests/BindingsTestRuntime.h"

#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

ScriptManagerRecord& UseEngineImageForScripts()
{
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.images = {ScriptingFindAssemblyImage("KavraEngine")};
    record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
    record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
    auto* scripts = static_cast<ScriptManager*>(
        Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Comes after the record is filled with the image and base classes.
    scripts->RebuildClassIDToScriptingClass();
    return record;
}
