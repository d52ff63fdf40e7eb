/*
 * Forwards the controller's paused property to the engine, keeping no copy here.
 */
#include "Classes/KavraAppController.h"
#include "Runtime/iOS/KavraEngineInterface.h"

bool KavraAppController::paused() const
{
    return KavraIsPausedState();
}

void KavraAppController::setPaused(bool paused)
{
    KavraSetPausedState(paused);
}
