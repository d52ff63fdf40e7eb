#pragma once

// What the player loop asks of the script runtime each frame, over the adapter. The host installs it
// (SetPlayerScriptingServices) once the runtime has started.

#include "Runtime/Player/PlayerLoop/PlayerServices.h"

class ScriptingPlayerServices : public IPlayerScriptingServices
{
public:
    // Mouse events reach scripts through "SendMouseEvents.DoSendMouseEvents" of the common table; an
    // exception is logged. Before the script manager started there is no receiver and nothing is sent.
    void DoSendMouseEvents(int mouseUsed, int flag) override;
    // The collected managed objects' finalisers (main thread).
    void RunPendingFinalizers() override;
};

ScriptingPlayerServices& GetScriptingPlayerServices();
