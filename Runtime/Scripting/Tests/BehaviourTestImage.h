#pragma once

// The test image "BehaviourTestEngine.dll": engine classes with the engine-object layout, the managed
// GUI, call and attribute helpers the behaviour bridge calls by name, and small scripts (namespace
// "Game") whose methods append to one call log and can be told to raise or to run a test's action.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptBehaviour;

namespace behaviourtest
{
void RegisterBehaviourTestImage();
ScriptingClassPtr BehaviourTestClass(const char* nameSpace, const char* name);
// The static field "Game.Keeper.s_Kept" (null clears it).
void SetKeptObject(ScriptingObjectPtr object);

struct Script
{
    // "Awake", "Start", "OnEnable:<arg>" ... in call order; arguments as the script received them.
    std::vector<std::string> log;
    // The event (as logged, without argument) that raises after being logged.
    std::string raiseIn;
    // Runs after an event is logged (behaviour of the receiving instance, event name).
    std::function<void(ScriptBehaviour*, const std::string&)> action;
    // What Caller.Drive (a method returning IEnumerator) returns; null without it.
    std::function<ScriptingObjectPtr(ScriptBehaviour*)> makeEnumerator;
    // What GUIUtility.EndGUIFromException answers.
    bool endGUIFromExceptionHandles = false;
    // Required component types and single-instance base, by script class name.
    std::vector<std::pair<std::string, std::string>> requirements;
    std::vector<std::pair<std::string, std::string>> singleInstanceBases;
};
Script& TestScript();
std::string JoinLog();
} // namespace behaviourtest
