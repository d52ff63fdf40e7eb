#pragma once
// Delegates and events. A combined delegate is a chain through the
// previous-delegate field; invoking it runs the oldest member first.

#include "Platform/Vantor/VantorClasses.h"

namespace vantor
{
[[noreturn]] void RaiseNoCode(const Method* method);

// New delegate of `delegateClass` bound to (target, method).
ManagedDelegate* DelegateNew(Class* delegateClass, Object* target, const Method* method);
template <class D> inline D* DelegateNew(Object* target, const Method* method)
{
    return static_cast<D*>(DelegateNew(ClassOf<D>(), target, method));
}
// Fills a delegate allocated by converted code (its ".ctor").
void DelegateInitialize(ManagedDelegate* delegate, Object* target, const Method* method);

// A new chain: `a`'s members, then `b`'s. Null on either side gives the other.
// Different delegate classes raise System.ArgumentException.
ManagedDelegate* DelegateCombine(ManagedDelegate* a, ManagedDelegate* b);
// `source` without the last occurrence of `value`'s member list; `source`
// itself when it does not occur, null when nothing is left.
ManagedDelegate* DelegateRemove(ManagedDelegate* source, ManagedDelegate* value);
// Same class, target and method (members of chains are compared one by one).
bool DelegateEquals(const ManagedDelegate* a, const ManagedDelegate* b);
uint32_t DelegateChainLength(const ManagedDelegate* d);

namespace detail
{
template <class R, class... A> R InvokeMember(ManagedDelegate* d, A... args)
{
    const Method* m = d->method;
    if (!m || !m->code)
        RaiseNoCode(m);
    const bool isStatic = (m->flags & kMethodStatic) != 0;
    if (!isStatic || (d->target == nullptr && m->parameterCount == sizeof...(A)))
        return CallEntry<R>(m, d->target, args...);
    return CallEntry<R>(m, nullptr, d->target, args...);
}
} // namespace detail

// Typed invocation for converted code; managed exceptions propagate and stop the chain. Members run
// oldest first in a loop (a long chain does not deepen the stack); the result is the newest member's.
template <class R, class... A> R DelegateInvoke(ManagedDelegate* d, A... args)
{
    if (!d)
        RaiseNullReference();
    for (uint32_t older = DelegateChainLength(d) - 1; older > 0; --older)
    {
        ManagedDelegate* member = d;
        for (uint32_t step = 0; step < older; ++step)
            member = member->previous;
        detail::InvokeMember<R>(member, args...);
    }
    return detail::InvokeMember<R>(d, args...);
}

// Invocation from native code through the method records' invokers: `args`
// as for RuntimeInvoke. A managed exception stops the chain and goes to
// *exception; the result is null then.
Object* DelegateInvokeBoundary(ManagedDelegate* d, void** args, Object** exception);

struct AsyncCallback;
struct AsyncResult;

// Asynchronous invocation: the delegate (its whole chain, with the reference arguments) runs on one of
// the runtime's pool threads, which are attached to the runtime; when it has finished, the callback (if
// any) is called with the result object. Returns the result object at once; when the call cannot be
// queued (no collector handle free) it raises System.InvalidOperationException and nothing runs.
AsyncResult* DelegateBeginInvoke(ManagedDelegate* d, Object* const* arguments, uint32_t argumentCount,
                                 AsyncCallback* callback, Object* state);
// Waits for the call to finish and gives its result; a managed exception of the call is raised here
// again. A null result raises System.ArgumentNullException; a second EndInvoke on the same call raises
// System.InvalidOperationException.
Object* DelegateEndInvoke(AsyncResult* result);

} // namespace vantor
