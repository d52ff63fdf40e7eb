#pragma once

// KavraEngine.RectTransformUtility: screen points against canvas rectangles, pixel snapping, and the
// mirroring and axis swaps of rect transform layouts.

#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Camera;
struct Canvas;
struct RectTransform;
struct Transform;

struct RectTransformUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(RectTransformUtility);

    // True for a null or destroyed rect transform. Without a camera the point is tested against the
    // rectangle's world corners in x and y; with one, the camera's ray through it against the rectangle.
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera);
    // The point snapped to whole screen pixels of the canvas (screen-space canvases of non-zero scale).
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);

    // The camera's ray through (x, y, 0); without a camera the ray from (x, y, -100) along +z.
    static Ray RayFromScreenPoint(Camera* camera, Vector2 screenPoint);
    // Where that ray meets the rectangle's plane in front of its origin. worldPoint is (0, 0, 0) when it
    // does not; a null rect transform raises the null-reference exception.
    static bool ScreenPointToWorldPointOnRect(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                              Vector3& worldPoint);
    // The same point in the rect transform's own space (x and y); (0, 0) when the ray misses.
    static bool ScreenPointToLocalPointOnRect(RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                              Vector2& localPoint);

    // Mirrors pivot (and unless keepPositioning the anchored position and anchors) along axis 0 (x) or
    // 1 (y); recursive applies it first to the children that are rect transforms, with their positions.
    static void MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    // Swaps x and y of pivot and size (and unless keepPositioning of anchored position and anchors).
    static void SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
    static Vector2 SwapXY(Vector2 v) { return Vector2{v.y, v.x}; }
};
} // namespace kavraengine
