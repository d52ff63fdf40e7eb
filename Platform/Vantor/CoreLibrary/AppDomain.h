#pragma once
// System.AppDomain with its unhandled-exception event: exceptions that
// escape a thread the runtime owns are handed to DomainRaiseUnhandledException,
// which calls the event's handlers with the domain as sender.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace vantor
{
struct UnhandledExceptionEventArgs : Object
{
    VANTOR_DECLARE_CLASS(UnhandledExceptionEventArgs);
    Ref<Object> _exception;
    bool _isTerminating;

    static UnhandledExceptionEventArgs* New(Object* exception, bool isTerminating);
};

// void (object sender, UnhandledExceptionEventArgs e)
struct UnhandledExceptionEventHandler : MulticastDelegate
{
    VANTOR_DECLARE_CLASS(UnhandledExceptionEventHandler);
};

struct AppDomain : Object
{
    VANTOR_DECLARE_CLASS(AppDomain);
    Ref<UnhandledExceptionEventHandler> _unhandledException;

    // The root domain's object (one for the process, kept alive for good).
    static AppDomain* Current();
};

// Calls the current domain's unhandled-exception handlers with
// (domain, new UnhandledExceptionEventArgs(exception, true)). An exception
// raised by a handler is logged and does not reach the caller. Returns false
// when no handler is registered.
bool DomainRaiseUnhandledException(Object* exception);
} // namespace vantor
