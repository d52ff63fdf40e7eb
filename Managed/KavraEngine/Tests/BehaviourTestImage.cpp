/*
 * Supplies the managed image that the behaviour tests load: one script class whose method bodies
 * append to a shared trace, and small class chains that differ in their attributes. Every note is
 * stamped with the frame and pass held by a shared clock when the body runs, so the trace shows
 * when a coroutine resumed and not just that it did. The class descriptions tie managed names to
 * the functions here, and the registration call hands them to the runtime under the image's file
 * name.
 */
#include "Managed/KavraEngine/Tests/BehaviourTestImage.h"

#include "Managed/KavraEngine/Behaviours/Attributes.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Platform/Vantor/VantorAttributes.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace behaviourapitest
{
using vantor::Method;
namespace ke = kavraengine;

// One process-wide clock, returned by reference so that the fixture can write it in place and Note
// can read it. It outlives a test, which is why the fixture's TearDown assigns a fresh PassClock.
PassClock& CurrentPass()
{
    static PassClock s_Clock;
    return s_Clock;
}

std::vector<std::string>& Trace()
{
    static std::vector<std::string> s_Trace;
    return s_Trace;
}

void Note(const std::string& event)
{
    Trace().push_back(event + "@" + std::to_string(CurrentPass().frame) + "." + CurrentPass().pass);
}

uint64_t& YieldedHandle()
{
    // Whoever stores a handle here owns it and must free it and put 0 back. Driver_Drive just
    // reads it, so a stale value would be yielded by the next routine that runs.
    static uint64_t s_Handle = 0;
    return s_Handle;
}

namespace
{
std::string Text(vantor::ManagedString* text)
{
    return text != nullptr ? ScriptingStringToUtf8(text) : "null";
}

void Driver_ctor(Driver* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}

void Driver_Honk(Driver*, const Method*)
{
    Note("Honk");
}

vantor::ManagedCoroutine Driver_DriveWith(Driver*, vantor::Object* value, const Method*)
{
    // The class is compared exactly before the cast, so that only a real string is read as text.
    // Other objects are noted as "object" and a missing value as "null".
    Note(std::string("DriveWith ") + (value != nullptr
                                          ? vantor::ClassOf<vantor::ManagedString>() == value->klass
                                                ? Text(static_cast<vantor::ManagedString*>(value))
                                                : "object"
                                          : "null"));
    co_yield static_cast<vantor::Object*>(nullptr);
    Note("DriveWith resumed");
}

// A parameter the engine does not convert itself: the value goes through SetupCoroutine.InvokeMember.
vantor::ManagedCoroutine Driver_DriveFar(Driver*, int64_t distance, const Method*)
{
    Note("DriveFar " + std::to_string(distance));
    co_yield static_cast<vantor::Object*>(nullptr);
}

int32_t Driver_Count(Driver* self, int32_t value, const Method*)
{
    Note("Count " + std::to_string(value));
    // The sum shows that both receiver and argument arrived: base 100 and value 3 give 103.
    return value + vantor::Ref<Driver>(self)->base;
}

float Driver_Scale(Driver*, float value, const Method*)
{
    Note("Scale " + std::to_string(value));
    return value * 2.0f;
}

vantor::ManagedString* Driver_Named(Driver*, vantor::ManagedString* name, const Method*)
{
    Note("Named " + Text(name));
    return name;
}

vantor::Object* Driver_Take(Driver*, vantor::Object* value, const Method*)
{
    Note("Take");
    return value;
}

int32_t Driver_Silent(Driver*, const Method*)
{
    Note("Silent");
    return 7;
}

// The nullptr_t parameter stands where instance methods take their receiver. Negating the value, 4
// to -4, makes the result differ from the argument.
int32_t Driver_Shared(std::nullptr_t, int32_t value, const Method*)
{
    Note("Shared " + std::to_string(value));
    return -value;
}
} // namespace

// Has external linkage, like Driver_Loop, because the tests also call it directly to get an
// enumerator; the functions in the unnamed namespace are reached through their registered names.
vantor::ManagedCoroutine Driver_Drive(Driver*, const Method*)
{
    Note("start");
    // The handle is read when the body gets here, so it has to be set beforehand. Changing it
    // later does not alter what this routine yielded.
    co_yield static_cast<vantor::Object*>(vantor::HandleGetTarget(YieldedHandle()));
    Note("resumed");
}

vantor::ManagedCoroutine Driver_Loop(Driver*, const Method*)
{
    // Has no exit of its own, so a test that starts it must also stop it.
    for (;;)
    {
        Note("step");
        co_yield static_cast<vantor::Object*>(nullptr);
    }
}

VANTOR_CLASS_BEGIN(Driver, "Game", "Driver", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(base, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Driver_ctor)
VANTOR_METHOD("Honk", &Driver_Honk)
VANTOR_METHOD("Drive", &Driver_Drive)
VANTOR_METHOD("Loop", &Driver_Loop)
VANTOR_METHOD("DriveWith", &Driver_DriveWith)
VANTOR_METHOD("DriveFar", &Driver_DriveFar)
VANTOR_METHOD("Count", &Driver_Count)
VANTOR_METHOD("Scale", &Driver_Scale)
VANTOR_METHOD("Named", &Driver_Named)
VANTOR_METHOD("Take", &Driver_Take)
VANTOR_METHOD("Silent", &Driver_Silent)
VANTOR_STATIC_METHOD("Shared", &Driver_Shared)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(NeedsLight, "Game", "NeedsLight", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_ATTRIBUTE_ARGS(ke::ComponentDependencyAttribute, vantor::AttributeTypeArgument<ke::Light>())
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NeedsLightChild, "Game", "NeedsLightChild", NeedsLight, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NeedsTwo, "Game", "NeedsTwo", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_ATTRIBUTE_ARGS(ke::ComponentDependencyAttribute, vantor::AttributeTypeArgument<ke::Light>())
VANTOR_CLASS_ATTRIBUTE_ARGS(ke::ComponentDependencyAttribute, vantor::AttributeTypeArgument<ke::Transform>())
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NeedsMore, "Game", "NeedsMore", NeedsLight, vantor::kTypePublic)
VANTOR_CLASS_ATTRIBUTE_ARGS(ke::ComponentDependencyAttribute, vantor::AttributeTypeArgument<ke::Transform>())
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Plain, "Game", "Plain", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SingleA, "Game", "SingleA", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_ATTRIBUTE(ke::SingleComponentAttribute, nullptr)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SingleB, "Game", "SingleB", SingleA, vantor::kTypePublic)
VANTOR_CLASS_ATTRIBUTE(ke::SingleComponentAttribute, nullptr)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SingleC, "Game", "SingleC", SingleA, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(EditA, "Game", "EditA", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_ATTRIBUTE(ke::RunInEditModeAttribute, nullptr)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(EditB, "Game", "EditB", EditA, vantor::kTypePublic)
VANTOR_CLASS_END()

void RegisterBehaviourTestImage()
{
    // A class takes part in the image through its entry here; describing it above is not enough.
    // The table is static and so outlives the call that hands it over.
    static const vantor::DescribeFn kClasses[] = {
        &Driver::VantorDescribe,   &NeedsLight::VantorDescribe, &NeedsLightChild::VantorDescribe,
        &NeedsTwo::VantorDescribe, &NeedsMore::VantorDescribe,  &Plain::VantorDescribe,
        &SingleA::VantorDescribe,  &SingleB::VantorDescribe,    &SingleC::VantorDescribe,
        &EditA::VantorDescribe,    &EditB::VantorDescribe,
    };
    vantor::RegisterImage("BehaviourTest.dll", kClasses);
}
} // namespace behaviourapitest
