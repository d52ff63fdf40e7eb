#pragma once

// The test image "CoroutineTestEngine.dll": stand-ins of the engine's yield classes and of the managed
// coroutine handle ("KavraEngine" namespace; each first field holds what the coroutine machinery reads),
// and enumerators whose steps note the frame and pass they ran in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace coroutinetest
{
void RegisterCoroutineTestImage();
ScriptingClassPtr CoroutineTestClass(const char* name);

// Where the steps run: set by the test's frame driver.
struct Clock
{
    int frame = 0;
    std::string pass = "outside";
};
Clock& CurrentPass();
// "<id>:<event>@<frame>.<pass>" in order.
std::vector<std::string>& Trace();

// What the enumerators yield, chosen when they are made (kept alive through a handle).
struct Step
{
    // Runs inside MoveNext, before the yield (may stop or destroy).
    std::function<void()> action;
    // Yielded object; 0 handle yields null.
    uint64_t yieldHandle = 0;
};

// Notes "start", runs the action, yields once, notes "resumed", ends.
ScriptingObjectPtr MakeYieldOnce(int32_t id, const Step& step);
// Notes "step" and yields the same object on every step, forever.
ScriptingObjectPtr MakeLoop(int32_t id, const Step& step);
// Ends at once without yielding.
ScriptingObjectPtr MakeEmpty(int32_t id);

// Managed stand-ins: "WaitForSeconds" with its seconds, the field-less waits, and the wrappers of a
// native web request or asynchronous operation.
ScriptingObjectPtr NewWaitForSeconds(float seconds);
ScriptingObjectPtr NewOfClass(const char* name);
ScriptingObjectPtr NewWrapping(const char* name, void* native);
// Points the common class table at the stand-ins.
void UseStandIns();
} // namespace coroutinetest
