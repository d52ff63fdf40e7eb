/*
 * Fills the engine's module table with the callbacks of the four UI classes, keyed by class ID.
 * Nothing is registered or initialised here: the table only holds function pointers until the
 * engine's module registration enters them, so this must run before that step.
 */
#include "Runtime/UI/UIModule.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"

void RegisterUIModule()
{
    SetModuleClassCallbacks(UI::CanvasRenderer::kClassID,
                            ClassCallbacks{&UI::CanvasRenderer::RegisterClass,
                                           &UI::CanvasRenderer::InitializeClass, nullptr, nullptr});
    SetModuleClassCallbacks(
        UI::CanvasGroup::kClassID,
        ClassCallbacks{&UI::CanvasGroup::RegisterClass, &UI::CanvasGroup::InitializeClass, nullptr, nullptr});
    SetModuleClassCallbacks(UI::RectTransform::kClassID,
                            ClassCallbacks{&UI::RectTransform::RegisterClass,
                                           &UI::RectTransform::InitializeClass, nullptr, nullptr});
    // Canvas is the only class here with a cleanup callback; the other three leave that slot null.
    SetModuleClassCallbacks(UI::Canvas::kClassID,
                            ClassCallbacks{&UI::Canvas::RegisterClass, &UI::Canvas::InitializeClass, nullptr,
                                           &UI::Canvas::CleanupClass});
}
