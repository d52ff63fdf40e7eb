#pragma once

// UI::RectTransform (class 224): the transform of UI elements. Besides the Transform's pose it holds a
// rectangle placed in the parent's rectangle by two anchors, the pivot's offset from the anchors and a
// size difference; it computes the rectangle (in its own space, pivot at the origin) and drives its local
// position from it, so that it follows the parent's rectangle. Elements whose rectangle changed hear
// "OnRectTransformDimensionsChange", deepest first. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace UI
{
class RectTransform : public Transform
{
    DECLARE_OBJECT_CLASS(RectTransform, Transform)

    // Bits of UpdateRect.
    enum UpdateResult : int
    {
        kLocalPositionMoved = 1,
        kRectChanged = 2,
    };

    RectTransform(MemoryLabel label, ObjectCreateMode mode);
    ~RectTransform() override;

    // Class callbacks: the stored form's former field name and the "OnTransformChanged" handler.
    static void InitializeClass();

    // Stored form: the Transform's, then "m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta"
    // and "m_Pivot" (ten floats, no padding).
    DECLARE_OBJECT_SERIALIZE()
    // The Transform's, then the rectangle computed and announced, then the driven properties reapplied.
    void OnAfterLoad(int awakeMode) override;
    // Non-finite stored fields become their defaults (the Transform's repairs first).
    void CheckConsistency() override;
    void Reset() override;
    // Sized from a sprite renderer's sprite on the same game object.
    void ApplyDefaultsOnCreate() override;
    // Transform-change messages are always wanted.
    void OnSupportedMessagesChanged(int mask) override;
    // Removal of the component: "OnRectTransformRemoved" to the subtree; then the driven properties.
    void Deactivate(int operation) override;

    // The cached rectangle, computed first while all four values are 0.
    const Rectf& GetRect();
    const Rectf& GetCachedRect() const { return m_Rect; }

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Nothing when the value is within the tolerance of the current one, or when a component is not finite
    // (the old value stays); otherwise stored and UpdateRectAndNotify.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // The rectangle in the parent's space (the parent's rect when it is a rectangle transform, else 0).
    Rectf GetParentRelativeRect();
    // The pivot's place in the parent's space, with the current local z.
    Vector3f GetPivotPosition();
    // Local position := pivot position (0x41 sent when it differs); the cached rect recomputed.
    int UpdateRect();
    // UpdateRect; on a changed rect the children follow, then "OnRectTransformDimensionsChange".
    void UpdateRectAndNotify();
    // Each rectangle child in child order: updated, its children after it, then its message.
    void UpdateChildRects();
    // The managed layout controllers' reapply, when the script runtime is up.
    void SendReapplyDrivenProperties();
    void OnTransformChanged(int mask);

    // Driven-by bookkeeping: kept by no one here.
    void SetDrivenByObject(Object*) {}
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenProperties(int) {}

    // Approximate equality of the setters, per component.
    static bool ApproximatelyEqual(float a, float b);

protected:
    void RecordRectBeforeParentChange() override;
    void RestoreRectAfterParentChange() override;

private:
    void SetValue(Vector2f& field, const Vector2f& value);
    void SetDefaults();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    // Captured before a re-parent that keeps the world pose.
    Vector3f m_CapturedWorldPosition;
    Rectf m_CapturedRect;
};

// The object when it is a rectangle transform (or derived), else null.
RectTransform* IsRectTransform(Object* object);
} // namespace UI
