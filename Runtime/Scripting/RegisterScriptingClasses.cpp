/*
 * Enters the scripting bridge's four classes into the class registry; ScriptBehaviour alone passes
 * hooks, so its InitializeClass and CleanupClass can set up and tear down what its instances
 * share.
 */
#include "Runtime/Scripting/RegisterScriptingClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/TextAsset.h"

void RegisterScriptingClasses()
{
    RegisterClassCallbacksOf<TextAsset>();
    RegisterClassCallbacksOf<ScriptAsset>();
    RegisterClassCallbacksOf<ScriptManager>();
    RegisterClassCallbacksOf<ScriptBehaviour>(&ScriptBehaviour::InitializeClass, nullptr,
                                              &ScriptBehaviour::CleanupClass);
}
