#pragma once

// Managed classes of the persistent-event tests, listed in "EngineTest.dll".

#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Behaviours/PersistentEvents.h"

namespace enginetest
{
// "EngineTest.EventReceiverBase": BasePing() appends "BasePing<tag>".
struct EventReceiverBase : kavraengine::Object
{
    VANTOR_DECLARE_CLASS(EventReceiverBase);
    int32_t tag;
};

// "EngineTest.EventReceiver": listener methods that append what they received to HeardEvents():
// Ping() "Ping<tag>", TakeInt "Int<tag>:<v>", TakeFloat "Float<tag>:<v>", TakeString "String<tag>:<text>",
// TakeBool "Bool<tag>:<0|1>", TakeObject(KavraEngine.Object) and TakeReceiver(EventReceiver)
// "Object<tag>:<tag of the argument or null>" / "Receiver<tag>:...", TakePair(object, int) "Pair<tag>:<v>",
// Fail() raises System.InvalidOperationException "listener failed", Hook() appends "Hook<tag>" and runs
// ReceiverHook(), static StaticFloat(float) "Static:<v>".
struct EventReceiver : EventReceiverBase
{
    VANTOR_DECLARE_CLASS(EventReceiver);
};

// "EngineTest.FloatEvent": a stored event class with one float parameter.
struct FloatEvent : kavraengine::PersistentEventOf<float>
{
    VANTOR_DECLARE_CLASS(FloatEvent);
};

// "EngineTest.EventHolder": a script-field holder with a parameterless and a float event.
struct EventHolder : vantor::Object
{
    VANTOR_DECLARE_CLASS(EventHolder);
    vantor::Ref<kavraengine::PersistentEvent> onClick;
    vantor::Ref<FloatEvent> onValue;
};

std::vector<std::string>& HeardEvents();
std::function<void(EventReceiver*)>& ReceiverHook();
// Adds the classes above to "EngineTest.dll" (before the runtime starts).
void RegisterPersistentEventTestClasses();
} // namespace enginetest
