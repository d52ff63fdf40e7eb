#pragma once

// UI::CanvasGroup (class 225): fades and switches a whole subtree of UI elements. Its alpha multiplies into
// every element below it, its ignore-parent-groups switch cuts the fading chain at the group; its
// interactable and blocks-raycasts switches are read by the UI library. It tells the subtree
// ("OnCanvasGroupChanged") when it is loaded, enabled, disabled or re-parented. Main thread only.

#include "Runtime/Foundation/Behaviour/Behaviour.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
    DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour)

    CanvasGroup(MemoryLabel label, ObjectCreateMode mode);
    ~CanvasGroup() override;

    // The "OnTransformParentChanged" handler.
    static void InitializeClass();

    // Stored form after the Behaviour's: "m_Alpha", "m_Interactable", "m_BlocksRaycasts",
    // "m_IgnoreParentGroups" (meta 0x800), aligned to 4 bytes.
    DECLARE_OBJECT_SERIALIZE()
    void OnAfterLoad(int mode) override;
    // Alpha clamped to [0, 1]; NaN becomes 1.
    void CheckConsistency() override;
    void Reset() override;

    // "OnCanvasGroupChanged" to the subtree while the game object is active in the hierarchy.
    void NotifyChanged();

    // Alpha of the groups from transform up to (not including) stop, enabled groups multiplying; an
    // ignoring group ends the walk without outerAlpha.
    static float GetGroupAlpha(Transform* transform, Transform* stop, float outerAlpha);

    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};
} // namespace UI
