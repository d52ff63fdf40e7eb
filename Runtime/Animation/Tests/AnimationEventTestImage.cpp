/*
 * Defines the managed classes the animation tests run against and registers them as one image.
 * Each handler of the listener turns its argument into text and passes it to Record, which appends
 * to a single shared log and then runs the test's action inside the call. The tables near the end
 * tie the managed names to these functions and fields. Registration has to happen before the
 * script runtime is initialised, as the fixture does it.
 */
#include "Runtime/Animation/Tests/AnimationEventTestImage.h"

#include "Managed/KavraEngine/Animation/AnimationEvent.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace animationtest
{
// One log for the whole process, made on first use. It outlives each test, so the fixture resets
// it in SetUp and TearDown.
ListenerLog& Listened()
{
    static ListenerLog s_Log;
    return s_Log;
}

namespace
{
using vantor::Method;
namespace ke = kavraengine;

// An empty argument leaves the bare handler name; Mark with 2.5 gives "Mark:float=2.500000". The
// entry is stored before the action runs, so it remains even if the action raises. The action gets
// the name without the argument.
void Record(const std::string& handler, const std::string& argument = std::string())
{
    ListenerLog& log = Listened();
    log.calls.push_back(argument.empty() ? handler : handler + ":" + argument);
    if (log.action)
        log.action(handler);
}

void Listener_ctor(Listener* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}

void Tuned_ctor(Tuned* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}

void Dimmer_ctor(Dimmer* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}

void Listener_Hit(Listener*, const Method*)
{
    Record("Hit");
}

void Listener_Mark(Listener*, float value, const Method*)
{
    Record("Mark", "float=" + std::to_string(value));
}

void Listener_Count(Listener*, int32_t value, const Method*)
{
    Record("Count", "int=" + std::to_string(value));
}

void Listener_Say(Listener*, vantor::ManagedString* text, const Method*)
{
    Record("Say", "string=" + (text != nullptr ? ScriptingStringToUtf8(text) : std::string("null")));
}

// Frees the handle of the previous event first, so at most one is held; the fixture's TearDown
// frees the last. An event without a native pointer is logged as "null", just like a null event.
void Listener_Take(Listener*, ke::AnimationEvent* event, const Method*)
{
    ListenerLog& log = Listened();
    if (log.keptEvent != 0)
        vantor::HandleFree(log.keptEvent);
    log.keptEvent = event != nullptr ? vantor::HandleNew(event, vantor::kHandleStrong) : 0;
    Record("Take", std::string("event=") + (event != nullptr && event->m_Ptr != nullptr ? "set" : "null"));
}

void Listener_Pick(Listener*, ke::Object* object, const Method*)
{
    Record("Pick", std::string("object=") + (object != nullptr ? "set" : "null"));
}

void Listener_Choose(Listener*, ke::SendMessageOptions option, const Method*)
{
    Record("Choose", "enum=" + std::to_string(int32_t(option)));
}

void Listener_Pair(Listener*, float, int32_t, const Method*)
{
    Record("Pair");
}

void Listener_Flag(Listener*, bool, const Method*)
{
    Record("Flag");
}

// Records before raising, so the log shows that the handler was entered.
void Listener_Fail(Listener*, const Method*)
{
    Record("Fail");
    vantor::RaiseByName("System", "InvalidOperationException", "handler failed");
}
} // namespace

VANTOR_CLASS_BEGIN(Listener, "Game", "Listener", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Listener_ctor)
VANTOR_METHOD("Hit", &Listener_Hit)
VANTOR_METHOD("Mark", &Listener_Mark)
VANTOR_METHOD("Count", &Listener_Count)
VANTOR_METHOD("Say", &Listener_Say)
VANTOR_METHOD("Take", &Listener_Take)
VANTOR_METHOD("Pick", &Listener_Pick)
VANTOR_METHOD("Choose", &Listener_Choose)
VANTOR_METHOD("Pair", &Listener_Pair)
VANTOR_METHOD("Flag", &Listener_Flag)
VANTOR_METHOD("Fail", &Listener_Fail)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Tuned, "Game", "Tuned", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(gain, vantor::kFieldPublic)
VANTOR_FIELD(lit, vantor::kFieldPublic)
VANTOR_FIELD(count, vantor::kFieldPublic)
VANTOR_FIELD(trim, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Tuned_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Dimmer, "Game", "Dimmer", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(steps, vantor::kFieldPublic)
VANTOR_FIELD(gain, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Dimmer_ctor)
VANTOR_CLASS_END()

void RegisterAnimationTestImage()
{
    static const vantor::DescribeFn kClasses[] = {&Listener::VantorDescribe, &Tuned::VantorDescribe,
                                                  &Dimmer::VantorDescribe};
    // The fixture uses this same image name to load the assembly and to find the Listener class.
    vantor::RegisterImage("AnimationTest.dll", kClasses);
}
} // namespace animationtest
