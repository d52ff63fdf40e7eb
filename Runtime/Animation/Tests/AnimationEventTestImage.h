#pragma once

// Script classes of the event delivery tests ("AnimationTest.dll", namespace "Game"): a listener whose
// handlers record each call with the kind and value of its argument, and run the test's action inside the
// call (where the tests change the delivering state, keep the event or raise).

#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace animationtest
{
void RegisterAnimationTestImage();

struct ListenerLog
{
    // "Handler" or "Handler:kind=value" per call, in call order.
    std::vector<std::string> calls;
    // Runs inside every handler with the handler's name.
    std::function<void(const std::string& handler)> action;
    // Strong handle of the last managed event a "Take" handler received (0: none).
    uint64_t keptEvent = 0;
};
ListenerLog& Listened();

struct Listener : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Listener);
};

// Script fields that curves animate: numbers and bools bind, the rest does not.
struct Tuned : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Tuned);
    float gain;
    bool lit;
    int32_t count;
    float trim;
};

// A second class with a field of the same name at another place.
struct Dimmer : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Dimmer);
    int32_t steps;
    float gain;
};
} // namespace animationtest
