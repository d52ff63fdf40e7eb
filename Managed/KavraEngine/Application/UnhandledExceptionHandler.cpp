/*
 * Hooks the current application domain's unhandled-exception event and, when it fires, writes the
 * exception and its inner exceptions to the error log before handing over to the engine's internal
 * call. RegisterUECatcher has to run first, since nothing else here attaches the handler. The
 * functions ending in _m adapt the static members to the runtime's calling convention, and the
 * class table at the end binds them to their managed names.
 */
#include "Managed/KavraEngine/Application/UnhandledExceptionHandler.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

#include <algorithm>

namespace kavraengine
{
using vantor::Method;

namespace
{
constexpr const char* kUnhandledTitle = "Unhandled Exception: ";
constexpr const char* kInnerTitle = "Inner Exception: ";

vantor::ManagedString* Concat(const vantor::ManagedString* a, const vantor::ManagedString* b)
{
    const int32_t la = vantor::StringLength(a);
    const int32_t lb = vantor::StringLength(b);
    // Allocated at the full length, then filled in place: "ab" and "cde" give 5 units, the second
    // copy starting at index 2.
    vantor::ManagedString* s = vantor::StringAllocate(la + lb);
    std::copy_n(la ? a->Chars() : nullptr, la, s->Chars());
    std::copy_n(lb ? b->Chars() : nullptr, lb, s->Chars() + la);
    return s;
}

void RegisterUECatcher_m(void*, const Method*)
{
    UnhandledExceptionHandler::RegisterUECatcher();
}
void OnUnhandledException_m(void*, vantor::Object* sender, vantor::UnhandledExceptionEventArgs* args,
                            const Method*)
{
    UnhandledExceptionHandler::OnUnhandledException(sender, args);
}
void LogExceptionChain_m(void*, vantor::ManagedString* title, vantor::Exception* exception, const Method*)
{
    UnhandledExceptionHandler::LogExceptionChain(title, exception);
}
void NativeUnhandledExceptionHandler_m(void*, const Method*)
{
    icall::Get_UnhandledExceptionHandler_NativeUnhandledExceptionHandler()();
}
void UnhandledExceptionHandler_ctor(UnhandledExceptionHandler*, const Method*) {}
} // namespace

void UnhandledExceptionHandler::RegisterUECatcher()
{
    vantor::Ref<vantor::AppDomain> domain = vantor::AppDomain::Current();
    vantor::ManagedDelegate* handler = vantor::DelegateNew<vantor::UnhandledExceptionEventHandler>(
        nullptr, vantor::MethodOf<&OnUnhandledException_m>());
    // Combining keeps the handlers that are already on the event; a plain assignment would drop
    // them.
    domain->_unhandledException = static_cast<vantor::UnhandledExceptionEventHandler*>(
        vantor::DelegateCombine(domain->_unhandledException.ptr, handler));
}

void UnhandledExceptionHandler::OnUnhandledException(vantor::Object*,
                                                     vantor::UnhandledExceptionEventArgs* args)
{
    vantor::Ref<vantor::UnhandledExceptionEventArgs> checkedArgs(args);
    // A thrown object need not be an Exception. As then gives null and the logging is skipped, but
    // the internal call below still runs.
    if (vantor::Exception* exception = vantor::As<vantor::Exception>(checkedArgs->_exception.ptr))
        LogExceptionChain(vantor::StringNew(kUnhandledTitle), exception);
    icall::Get_UnhandledExceptionHandler_NativeUnhandledExceptionHandler()();
}

void UnhandledExceptionHandler::LogExceptionChain(vantor::ManagedString* title, vantor::Exception* exception)
{
    vantor::Ref<vantor::Exception> current(exception);
    // Only the outermost exception gets the caller's title. A wrapping B wrapping C gives three
    // entries in the order A, B, C, the last two under the inner title.
    Debug::LogError(Concat(title, vantor::ObjectToString(current.ptr)));
    while (current->_innerException.ptr)
    {
        current = current->_innerException;
        Debug::LogError(Concat(vantor::StringNew(kInnerTitle), vantor::ObjectToString(current.ptr)));
    }
}

VANTOR_CLASS_BEGIN(UnhandledExceptionHandler, "KavraEngine", "UnhandledExceptionHandler", vantor::Object,
                   vantor::kTypePublic)
VANTOR_METHOD(".ctor", &UnhandledExceptionHandler_ctor)
VANTOR_STATIC_METHOD("RegisterUECatcher", &RegisterUECatcher_m)
VANTOR_STATIC_METHOD("OnUnhandledException", &OnUnhandledException_m)
VANTOR_STATIC_METHOD("LogExceptionChain", &LogExceptionChain_m)
VANTOR_STATIC_METHOD("NativeUnhandledExceptionHandler", &NativeUnhandledExceptionHandler_m)
VANTOR_CLASS_END()
} // namespace kavraengine
