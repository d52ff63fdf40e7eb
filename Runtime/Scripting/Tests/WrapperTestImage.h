#pragma once

// The test image "WrapperTestEngine.dll": engine wrapper classes with the engine-object layout (instance
// ID and native pointer), a decoy of a core-library class, a class of the audio namespace, a managed
// class named like an engine class that is not an engine object, the unhandled-exception catcher, and a
// class whose first field holds a native record.

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace wrappertest
{
// Registers the image (before the runtime starts).
void RegisterWrapperTestImage();
ScriptingClassPtr WrapperTestClass(const char* nameSpace, const char* name);

// Calls of KavraEngine.UnhandledExceptionHandler.RegisterUECatcher, and whether it raises.
extern std::atomic<int> g_CatcherCalls;
extern std::atomic<bool> g_CatcherThrows;
// "mouseUsed flag" of each KavraEngine.SendMouseEvents.DoSendMouseEvents call.
extern std::vector<std::string> g_MouseEvents;
} // namespace wrappertest
