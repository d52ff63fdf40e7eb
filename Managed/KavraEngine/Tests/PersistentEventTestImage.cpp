#include "Managed/KavraEngine/Tests/PersistentEventTestImage.h"

#include "Platform/Vantor/VantorException.h"

namespace enginetest
{
std::vector<std::string>& HeardEvents()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

std::function<void(EventReceiver*)>& ReceiverHook()
{
    static std::function<void(EventReceiver*)> s_Hook;
    return s_Hook;
}

namespace
{
using vantor::Method;

std::string Tag(const char* what, EventReceiverBase* self)
{
    return what + std::to_string(self->tag);
}
std::string TagOf(vantor::Object* object)
{
    if (object == nullptr)
        return "null";
    if (vantor::IsInst(object, vantor::ClassOf<EventReceiverBase>()))
        return std::to_string(static_cast<EventReceiverBase*>(object)->tag);
    return "other";
}
void Hear(std::string text)
{
    HeardEvents().push_back(std::move(text));
}

void Base_BasePing(EventReceiverBase* self, const Method*)
{
    Hear(Tag("BasePing", self));
}
void Receiver_Ping(EventReceiver* self, const Method*)
{
    Hear(Tag("Ping", self));
}
void Receiver_TakeInt(EventReceiver* self, int32_t value, const Method*)
{
    Hear(Tag("Int", self) + ":" + std::to_string(value));
}
void Receiver_TakeFloat(EventReceiver* self, float value, const Method*)
{
    Hear(Tag("Float", self) + ":" + std::to_string(value));
}
void Receiver_TakeString(EventReceiver* self, vantor::ManagedString* value, const Method*)
{
    char buffer[128];
    Hear(Tag("String", self) + ":" + (value ? vantor::StringToUtf8(value, buffer, sizeof(buffer)) : "null"));
}
void Receiver_TakeBool(EventReceiver* self, bool value, const Method*)
{
    Hear(Tag("Bool", self) + ":" + (value ? "1" : "0"));
}
void Receiver_TakeObject(EventReceiver* self, kavraengine::Object* value, const Method*)
{
    Hear(Tag("Object", self) + ":" + TagOf(value));
}
void Receiver_TakeReceiver(EventReceiver* self, EventReceiver* value, const Method*)
{
    Hear(Tag("Receiver", self) + ":" + TagOf(value));
}
void Receiver_TakePair(EventReceiver* self, vantor::Object* first, int32_t second, const Method*)
{
    Hear(Tag("Pair", self) + ":" + TagOf(first) + "," + std::to_string(second));
}
void Receiver_Fail(EventReceiver* self, const Method*)
{
    Hear(Tag("Fail", self));
    vantor::RaiseByName("System", "InvalidOperationException", "listener failed");
}
void Receiver_Hook(EventReceiver* self, const Method*)
{
    Hear(Tag("Hook", self));
    if (ReceiverHook())
        ReceiverHook()(self);
}
// Constructors that a stored call must never reach.
void Receiver_ctor(EventReceiver* self, const Method*)
{
    Hear(Tag("Ctor", self));
}
void Receiver_ctorString(EventReceiver* self, vantor::ManagedString*, const Method*)
{
    Hear(Tag("CtorString", self));
}
void Receiver_StaticFloat(void*, float value, const Method*)
{
    Hear("Static:" + std::to_string(value));
}

void FloatEvent_ctor(FloatEvent* self, const Method*)
{
    kavraengine::PersistentEventOf<float>::ctor(self, nullptr);
}
void EventHolder_ctor(EventHolder* self, const Method*)
{
    self->onClick = kavraengine::PersistentEvent::New();
    FloatEvent* value = vantor::New<FloatEvent>();
    FloatEvent_ctor(value, nullptr);
    self->onValue = value;
}
} // namespace

VANTOR_CLASS_BEGIN(EventReceiverBase, "EngineTest", "EventReceiverBase", kavraengine::Object,
                   vantor::kTypePublic)
VANTOR_FIELD(tag, vantor::kFieldPublic)
VANTOR_METHOD("BasePing", &Base_BasePing)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EventReceiver, "EngineTest", "EventReceiver", EventReceiverBase, vantor::kTypePublic)
VANTOR_METHOD("Ping", &Receiver_Ping)
VANTOR_METHOD("TakeInt", &Receiver_TakeInt)
VANTOR_METHOD("TakeFloat", &Receiver_TakeFloat)
VANTOR_METHOD("TakeString", &Receiver_TakeString)
VANTOR_METHOD("TakeBool", &Receiver_TakeBool)
VANTOR_METHOD("TakeObject", &Receiver_TakeObject)
VANTOR_METHOD("TakeReceiver", &Receiver_TakeReceiver)
VANTOR_METHOD("TakePair", &Receiver_TakePair)
VANTOR_METHOD("Fail", &Receiver_Fail)
VANTOR_METHOD("Hook", &Receiver_Hook)
VANTOR_METHOD(".ctor", &Receiver_ctor)
VANTOR_METHOD(".ctor", &Receiver_ctorString)
VANTOR_STATIC_METHOD("StaticFloat", &Receiver_StaticFloat)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(FloatEvent, "EngineTest", "FloatEvent", kavraengine::PersistentEventOf<float>,
                   vantor::kTypePublic | vantor::kTypeSerializable)
VANTOR_METHOD(".ctor", &FloatEvent_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EventHolder, "EngineTest", "EventHolder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(onValue, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &EventHolder_ctor)
VANTOR_CLASS_END()
void RegisterPersistentEventTestClasses()
{
    static const vantor::DescribeFn kClasses[] = {&EventReceiverBase::VantorDescribe,
                                                  &EventReceiver::VantorDescribe, &FloatEvent::VantorDescribe,
                                                  &EventHolder::VantorDescribe};
    vantor::RegisterImage("EngineTest.dll", kClasses);
}
} // namespace enginetest
