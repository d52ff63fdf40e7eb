#pragma once

// KavraEngine.CanvasGroup: flags a canvas element shares with the elements under it.

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct Camera;

struct CanvasGroup : Component
{
    VANTOR_DECLARE_CLASS(CanvasGroup);

    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // The raycast filter of the group: blocksRaycasts, wherever the point and whatever the camera.
    bool AcceptsRaycast(Vector2 screenPoint, Camera* eventCamera);
};
} // namespace kavraengine
