/*
 * Gives the parameterless delegate type its behaviour by handing each operation to the runtime's
 * generic delegate helpers. The functions in the unnamed namespace are the entry points for
 * managed callers: they wrap the raw self in a Ref and forward to the member functions, and the
 * class block at the end registers them under their managed names.
 */
#include "Managed/KavraEngine/Behaviours/EventAction.h"

#include "Platform/Vantor/VantorDelegate.h"

namespace kavraengine
{
using vantor::Method;

void EventAction::Invoke()
{
    vantor::DelegateInvoke<void>(this);
}

vantor::AsyncResult* EventAction::BeginInvoke(vantor::AsyncCallback* callback, vantor::Object* state)
{
    // The null array and the 0 are the argument list, which is empty because this delegate has no
    // parameters.
    return vantor::DelegateBeginInvoke(this, nullptr, 0, callback, state);
}

void EventAction::EndInvoke(vantor::AsyncResult* result)
{
    vantor::DelegateEndInvoke(result);
}

namespace
{
// The method's code pointer (the first word of its record) at 16, the target at 32, the record at 40.
void EventAction_ctor(EventAction* self, vantor::Object* target, void* method, const Method*)
{
    // The void* is cast back to a method record, so what is passed must be the record, not a bare
    // code address.
    vantor::DelegateInitialize(vantor::Ref<EventAction>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void EventAction_Invoke(EventAction* self, const Method*)
{
    vantor::Ref<EventAction>(self)->Invoke();
}
vantor::AsyncResult* EventAction_BeginInvoke(EventAction* self, vantor::AsyncCallback* callback,
                                             vantor::Object* state, const Method*)
{
    return vantor::Ref<EventAction>(self)->BeginInvoke(callback, state);
}
void EventAction_EndInvoke(EventAction* self, vantor::AsyncResult* result, const Method*)
{
    vantor::Ref<EventAction>(self)->EndInvoke(result);
}
} // namespace

VANTOR_CLASS_BEGIN(EventAction, "KavraEngine", "EventAction", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &EventAction_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &EventAction_Invoke)
VANTOR_VIRTUAL_METHOD("BeginInvoke", &EventAction_BeginInvoke)
VANTOR_VIRTUAL_METHOD("EndInvoke", &EventAction_EndInvoke)
VANTOR_CLASS_END()
} // namespace kavraengine
