#pragma once

// KavraEngine.EventAction: the parameterless callback of the engine's script events. Invoke runs the
// chain oldest first; BeginInvoke runs it on the runtime's pool and EndInvoke waits for it, raising its
// exception again.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct EventAction : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(EventAction);

    void Invoke();
    vantor::AsyncResult* BeginInvoke(vantor::AsyncCallback* callback, vantor::Object* state);
    void EndInvoke(vantor::AsyncResult* result);
};
} // namespace kavraengine
