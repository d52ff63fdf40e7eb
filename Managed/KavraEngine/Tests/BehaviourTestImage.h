#pragma once

// Script classes of the behaviour and coroutine tests ("BehaviourTest.dll", namespace "Game"): a driver
// whose coroutines note the frame and pass they run in, and small class chains carrying the component
// attributes.

#include <string>
#include <vector>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/VantorCoroutine.h"

namespace behaviourapitest
{
void RegisterBehaviourTestImage();

// Set by the tests' frame driver; the coroutines note "<event>@<frame>.<pass>".
struct PassClock
{
    int frame = 0;
    std::string pass = "outside";
};
PassClock& CurrentPass();
std::vector<std::string>& Trace();
void Note(const std::string& event);

// What "Drive" yields (a strong handle; 0 yields null).
uint64_t& YieldedHandle();

struct Driver : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Driver);
    int32_t base;
};
// "Drive": notes start, yields YieldedHandle's object, notes resumed.
vantor::ManagedCoroutine Driver_Drive(Driver* self, const vantor::Method*);
// Notes a step and yields null, forever.
vantor::ManagedCoroutine Driver_Loop(Driver* self, const vantor::Method*);

#define BEHAVIOUR_TEST_CLASS(NAME, BASE)                                                                     \
    struct NAME : BASE                                                                                       \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(NAME);                                                                          \
    }
// Component dependencies: one on a class right below ScriptBehaviour, inherited by a child without its own,
// two on one class, and one more on a child.
BEHAVIOUR_TEST_CLASS(NeedsLight, kavraengine::ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(NeedsLightChild, NeedsLight);
BEHAVIOUR_TEST_CLASS(NeedsTwo, kavraengine::ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(NeedsMore, NeedsLight);
BEHAVIOUR_TEST_CLASS(Plain, kavraengine::ScriptBehaviour);
// Single-component marks: on A only, on A and B, and a C below A without its own.
BEHAVIOUR_TEST_CLASS(SingleA, kavraengine::ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(SingleB, SingleA);
BEHAVIOUR_TEST_CLASS(SingleC, SingleA);
BEHAVIOUR_TEST_CLASS(EditA, kavraengine::ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(EditB, EditA);
#undef BEHAVIOUR_TEST_CLASS
} // namespace behaviourapitest
