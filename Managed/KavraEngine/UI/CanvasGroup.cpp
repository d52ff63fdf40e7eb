/*
 * Exposes the settings of a canvas group to managed code and answers whether the group lets a
 * raycast through to its elements. The values are read from the engine on each call and nothing is
 * cached here.
 */
#include "Managed/KavraEngine/UI/CanvasGroup.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

bool CanvasGroup::get_interactable()
{
    return icall::BoolResult(icall::Get_CanvasGroup_get_interactable()(this));
}

bool CanvasGroup::get_blocksRaycasts()
{
    return icall::BoolResult(icall::Get_CanvasGroup_get_blocksRaycasts()(this));
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return icall::BoolResult(icall::Get_CanvasGroup_get_ignoreParentGroups()(this));
}

// The point and the camera are ignored, so the answer is the same for each position: a group with
// blocksRaycasts off refuses all of them. The interactable and ignoreParentGroups settings play no
// part.
bool CanvasGroup::AcceptsRaycast(Vector2, Camera*)
{
    return get_blocksRaycasts();
}

namespace
{
bool CanvasGroup_get_interactable(CanvasGroup* self, const Method*)
{
    return Ref<CanvasGroup>(self)->get_interactable();
}
bool CanvasGroup_get_blocksRaycasts(CanvasGroup* self, const Method*)
{
    return Ref<CanvasGroup>(self)->get_blocksRaycasts();
}
bool CanvasGroup_get_ignoreParentGroups(CanvasGroup* self, const Method*)
{
    return Ref<CanvasGroup>(self)->get_ignoreParentGroups();
}
// Both arguments are still passed on, since the managed signature has them.
bool CanvasGroup_AcceptsRaycast(CanvasGroup* self, Vector2 screenPoint, Camera* eventCamera, const Method*)
{
    return Ref<CanvasGroup>(self)->AcceptsRaycast(screenPoint, eventCamera);
}
} // namespace

// The three properties are registered with getters only, so this table offers no way to change
// them.
VANTOR_CLASS_BEGIN(CanvasGroup, "KavraEngine", "CanvasGroup", Component,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD("get_interactable", &CanvasGroup_get_interactable)
VANTOR_METHOD("get_blocksRaycasts", &CanvasGroup_get_blocksRaycasts)
VANTOR_METHOD("get_ignoreParentGroups", &CanvasGroup_get_ignoreParentGroups)
VANTOR_METHOD("AcceptsRaycast", &CanvasGroup_AcceptsRaycast)
VANTOR_CLASS_END()
} // namespace kavraengine
