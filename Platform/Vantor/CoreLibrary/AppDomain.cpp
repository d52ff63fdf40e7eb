/*
 * Provides the managed System.AppDomain as one shared object, together with its
 * unhandled-exception event and the native call that raises it. Managed code adds and removes
 * handlers, which are kept as one combined delegate on the domain. When
 * DomainRaiseUnhandledException is called, it wraps the exception in an argument object and
 * invokes that delegate with the domain as sender. Handlers therefore have to be added before the
 * exception is raised.
 */
#include "Platform/Vantor/CoreLibrary/AppDomain.h"

#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorRuntime.h"

#include <atomic>

namespace vantor
{
namespace
{
// Handed to SharedObjectOnce, which keeps the one domain object through it. It starts at 0, before
// the first use.
std::atomic<uint64_t> g_DomainHandle{0};

void Handler_ctor(UnhandledExceptionEventHandler* self, Object* target, void* method, const Method*)
{
    DelegateInitialize(Ref<UnhandledExceptionEventHandler>(self).ptr, target,
                       static_cast<const Method*>(method));
}
void Handler_Invoke(UnhandledExceptionEventHandler* self, Object* sender, UnhandledExceptionEventArgs* args,
                    const Method*)
{
    DelegateInvoke<void>(self, sender, args);
}
Ref<AppDomain> AppDomain_get_CurrentDomain(void*, const Method*)
{
    return AppDomain::Current();
}
void AppDomain_add_UnhandledException(AppDomain* self, UnhandledExceptionEventHandler* handler, const Method*)
{
    Ref<AppDomain> domain(self);
    // Combining yields the delegate to use from now on, so the result has to be stored back.
    // Combining alone would not register the handler.
    domain->_unhandledException = static_cast<UnhandledExceptionEventHandler*>(
        DelegateCombine(domain->_unhandledException.ptr, handler));
}
void AppDomain_remove_UnhandledException(AppDomain* self, UnhandledExceptionEventHandler* handler,
                                         const Method*)
{
    Ref<AppDomain> domain(self);
    // If the result is null, no handler is left, and DomainRaiseUnhandledException then returns
    // false.
    domain->_unhandledException = static_cast<UnhandledExceptionEventHandler*>(
        DelegateRemove(domain->_unhandledException.ptr, handler));
}
Ref<ManagedString> AppDomain_get_FriendlyName(AppDomain*, const Method*)
{
    // A fixed name: the domain object itself is not consulted.
    return StringNew(kRootDomainName);
}
Ref<Object> Args_get_ExceptionObject(UnhandledExceptionEventArgs* self, const Method*)
{
    return Ref<UnhandledExceptionEventArgs>(self)->_exception;
}
bool Args_get_IsTerminating(UnhandledExceptionEventArgs* self, const Method*)
{
    return Ref<UnhandledExceptionEventArgs>(self)->_isTerminating;
}
// Serves managed construction and is also called directly by UnhandledExceptionEventArgs::New, so
// both paths fill the fields alike.
void Args_ctor(UnhandledExceptionEventArgs* self, Object* exception, bool isTerminating, const Method*)
{
    Ref<UnhandledExceptionEventArgs> args(self);
    args->_exception = exception;
    args->_isTerminating = isTerminating;
}
} // namespace

UnhandledExceptionEventArgs* UnhandledExceptionEventArgs::New(Object* exception, bool isTerminating)
{
    UnhandledExceptionEventArgs* args = vantor::New<UnhandledExceptionEventArgs>();
    Args_ctor(args, exception, isTerminating, nullptr);
    return args;
}

// The lambda creates the domain when SharedObjectOnce needs one. Later calls return the same
// object, so handlers added through one call are seen by all.
AppDomain* AppDomain::Current()
{
    return static_cast<AppDomain*>(
        SharedObjectOnce(g_DomainHandle, [] { return static_cast<Object*>(vantor::New<AppDomain>()); }));
}

// Returns false when no handler is registered, and true once the handlers were invoked, even if
// one of them threw.
bool DomainRaiseUnhandledException(Object* exception)
{
    AppDomain* domain = AppDomain::Current();
    ManagedDelegate* handlers = domain->_unhandledException.ptr;
    if (!handlers)
        return false;
    Object* args = UnhandledExceptionEventArgs::New(exception, true);
    // The order must match the handler's Invoke: sender first, then the arguments.
    void* arguments[] = {domain, args};
    Object* raised = nullptr;
    // An exception thrown by a handler comes back in raised instead of spreading to the caller. It
    // is logged below and does not change the result.
    DelegateInvokeBoundary(handlers, arguments, &raised);
    if (raised)
        LogManagedExceptionObject(raised, 0);
    return true;
}

VANTOR_CLASS_BEGIN(UnhandledExceptionEventArgs, "System", "UnhandledExceptionEventArgs", Object,
                   kTypePublic | kTypeSerializable)
VANTOR_FIELD(_exception, kFieldPrivate)
VANTOR_FIELD(_isTerminating, kFieldPrivate)
VANTOR_METHOD(".ctor", &Args_ctor)
VANTOR_METHOD("get_ExceptionObject", &Args_get_ExceptionObject)
VANTOR_METHOD("get_IsTerminating", &Args_get_IsTerminating)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UnhandledExceptionEventHandler, "System", "UnhandledExceptionEventHandler",
                   MulticastDelegate, kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_METHOD(".ctor", &Handler_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &Handler_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AppDomain, "System", "AppDomain", Object, kTypePublic | kTypeSealed)
VANTOR_FIELD(_unhandledException, kFieldPrivate)
VANTOR_STATIC_METHOD("get_CurrentDomain", &AppDomain_get_CurrentDomain)
VANTOR_METHOD("add_UnhandledException", &AppDomain_add_UnhandledException)
VANTOR_METHOD("remove_UnhandledException", &AppDomain_remove_UnhandledException)
VANTOR_METHOD("get_FriendlyName", &AppDomain_get_FriendlyName)
VANTOR_CLASS_END()
} // namespace vantor
