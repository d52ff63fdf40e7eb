#include "Classes/KavraAppController.h"
#include "Classes/KavraShell.h"

// The view layer (views, view controllers, splash, orientation) comes later; on this host there is no
// window, and these keep only the flags the life cycle depends on.

void KavraAppController::createViewHierarchy() {}

void KavraAppController::releaseViewHierarchy()
{
    m_RootController = nullptr;
    m_RootView = nullptr;
    m_KavraView = nullptr;
}

void KavraAppController::showGameUI()
{
    gEngineStarted = true;
}

void KavraAppController::updateOrientationFromController(void* controller)
{
    (void)controller;
}

void KavraAppController::recreateGLESSurfaceIfNeeded() {}
