#pragma once

// KavraEngine.RectTransform: the transform of a canvas element, a rectangle placed by anchors (fractions
// of the parent's rectangle), an anchored position, a size delta and a pivot. The five values and the
// rectangle live in the native rect transform; the layout operations here are written on top of them.
// The engine invokes SendReapplyDrivenProperties by name when driven values need to be applied again.

#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct RectTransform : Transform
{
    VANTOR_DECLARE_CLASS(RectTransform);

    enum class RectEdge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum class RectAxis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    // KavraEngine.RectTransform/ReapplyDrivenProperties: one rect transform, no result.
    struct ReapplyDrivenProperties : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(ReapplyDrivenProperties);
        void Invoke(RectTransform* driven);
        vantor::AsyncResult* BeginInvoke(RectTransform* driven, vantor::AsyncCallback* callback,
                                         vantor::Object* state);
        void EndInvoke(vantor::AsyncResult* result);
    };

    static vantor::Ref<ReapplyDrivenProperties> reapplyDrivenProperties;
    static void add_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    // Called by the engine with the rect transform whose driven values need applying again.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);

    // corners: a Vector3 array of at least four elements, filled counter-clockwise from the lower left
    // corner (z 0). A null or short array logs an error and is left as it is.
    void FillLocalCorners(vantor::ArrayOf<Vector3>* corners);
    // The same corners in world space.
    void FillWorldCorners(vantor::ArrayOf<Vector3>* corners);
    // Anchors both ends to the parent's edge, sets the size along that axis, and places the rectangle
    // inset from the edge.
    void PlaceAtParentEdge(RectEdge edge, float inset, float size);
    // The size delta that gives the rectangle this size under the current anchors and parent.
    void SetSizeOnAxis(RectAxis axis, float size);
    // The parent's rectangle size when the parent is exactly a RectTransform, else (0, 0).
    Vector2 ParentSize();
};

// The vector components by axis index: 0 x, anything else y.
inline float AxisComponent(Vector2 v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}
inline void SetAxisComponent(Vector2& v, int32_t axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::RectTransform::RectEdge);
VANTOR_DECLARE_ENUM(kavraengine::RectTransform::RectAxis);
