#pragma once

// KavraEngine.UnhandledExceptionHandler: logs an exception that nothing caught, with its inner chain, and
// then ends the process through its internal call (only on the main thread). The engine calls
// RegisterUECatcher by name at start-up.

#include "Platform/Vantor/CoreLibrary/AppDomain.h"

namespace kavraengine
{
struct UnhandledExceptionHandler : vantor::Object
{
    VANTOR_DECLARE_CLASS(UnhandledExceptionHandler);

    // Adds OnUnhandledException (no target) to the current domain's unhandled-exception event.
    static void RegisterUECatcher();
    // A null args raises the null-reference exception; an exception object is logged with its chain;
    // then, in every case, the internal call.
    static void OnUnhandledException(vantor::Object* sender, vantor::UnhandledExceptionEventArgs* args);
    // title + the exception's text as an error entry, then each inner exception under the inner title.
    static void LogExceptionChain(vantor::ManagedString* title, vantor::Exception* exception);
};
} // namespace kavraengine
