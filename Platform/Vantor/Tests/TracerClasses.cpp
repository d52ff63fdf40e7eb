/*
 * Supplies bodies for two test classes and registers them under managed names, so that tests can
 * look the methods up and run them. Several methods leave a mark in value or in a static field,
 * which lets a test see from the state which overload or delegate target ran. Inner, Outer and
 * Capture work with the shadow stack: Outer invokes Inner through the runtime, and Capture takes a
 * stack trace.
 */
#include "Platform/Vantor/Tests/VantorTestSupport.h"
#include "Platform/Vantor/CoreLibrary/AppDomain.h"
#include "Platform/Vantor/VantorStackTrace.h"

namespace vtest
{
int32_t Tracer::s_Noted;
Ref<Object> Tracer::s_LastSender;
Ref<Object> Tracer::s_LastArgs;

namespace
{
// A negative depth raises; otherwise the depth is read while this method's own frame is still in
// place.
int32_t Tracer_Inner(void*, int32_t depth, const Method* method)
{
    VANTOR_FRAME(method);
    if (depth < 0)
        RaiseArgumentException("inner failed");
    return static_cast<int32_t>(ShadowStackDepth());
}
// Calls Inner through a native-to-managed boundary, as the engine would.
int32_t Tracer_Outer(void*, int32_t depth, const Method* method)
{
    VANTOR_FRAME(method);
    const Method* inner = FindMethod(ClassOf<Tracer>(), "Inner", 1);
    void* args[] = {&depth};
    Object* exception = nullptr;
    Object* result = RuntimeInvoke(inner, nullptr, args, &exception);
    // RuntimeInvoke hands the exception back through the pointer, so it is raised again here for
    // the caller, and result is not unboxed.
    if (exception)
        Rethrow(exception);
    return UnboxAs<int32_t>(result);
}
Ref<StackTrace> Tracer_Capture(void*, int32_t skip, const Method* method)
{
    VANTOR_FRAME(method);
    return StackTrace::New(skip, true);
}
void Tracer_ctor(Tracer*, const Method*) {}
void Tracer_ctorValue(Tracer* self, int32_t value, const Method*)
{
    Ref<Tracer>(self)->value = value;
}
Ref<ManagedString> Tracer_Greet(Tracer* self, ManagedString* name, const Method*)
{
    Ref<Tracer> tracer(self);
    tracer->value += 1;
    return name;
}
void Tracer_Take(Tracer* self, float value, const Method*)
{
    Ref<Tracer>(self)->value = static_cast<int32_t>(value);
}
void Tracer_TakeObject(Tracer* self, Object*, const Method*)
{
    // The fixed -1 marks that the overload taking an object ran.
    Ref<Tracer>(self)->value = -1;
}
void Tracer_Note(void*, int32_t value, const Method*)
{
    Tracer::s_Noted += value;
}
void Tracer_NoteOn(Tracer* self, int32_t value, const Method*)
{
    Ref<Tracer>(self)->value += value;
}
void Tracer_OnUnhandled(void*, Object* sender, UnhandledExceptionEventArgs* args, const Method*)
{
    Tracer::s_LastSender = sender;
    Tracer::s_LastArgs = args;
}
void TracerChild_Take(TracerChild* self, int32_t value, const Method*)
{
    // Ten times the value shows that the child's overload ran: 4 stores 40, where the parent's
    // float one would store 4.
    Ref<TracerChild>(self)->value = value * 10;
}
} // namespace

VANTOR_CLASS_BEGIN(Tracer, "VantorTests", "Tracer", Object, kTypePublic)
VANTOR_FIELD(value, kFieldPublic)
VANTOR_STATIC_FIELD(s_Noted, kFieldPublic)
VANTOR_STATIC_METHOD("Inner", &Tracer_Inner)
VANTOR_STATIC_METHOD("Outer", &Tracer_Outer)
VANTOR_STATIC_METHOD("Capture", &Tracer_Capture)
VANTOR_METHOD(".ctor", &Tracer_ctor)
VANTOR_METHOD(".ctor", &Tracer_ctorValue)
VANTOR_METHOD("Greet", &Tracer_Greet)
VANTOR_METHOD("Take", &Tracer_Take)
VANTOR_METHOD("Take", &Tracer_TakeObject)
VANTOR_STATIC_METHOD("Note", &Tracer_Note)
VANTOR_METHOD("NoteOn", &Tracer_NoteOn)
VANTOR_STATIC_METHOD("OnUnhandled", &Tracer_OnUnhandled)
VANTOR_STATIC_FIELD(s_LastSender, kFieldPublic)
VANTOR_STATIC_FIELD(s_LastArgs, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TracerChild, "VantorTests", "TracerChild", Tracer, kTypePublic)
VANTOR_METHOD("Take", &TracerChild_Take)
VANTOR_CLASS_END()
} // namespace vtest
