#pragma once

// Screen-point tests and pixel snapping for the UI library: whether a screen point lies inside an
// element's rectangle (with or without a camera), and where a point or an element's rectangle lands after
// snapping to whole pixels of its canvas.

#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

namespace RectTransformUtility
{
// No element: true. Without a camera the point is tested in world x and y against the element's four
// world corners (a point on an edge is inside); with one, the camera's ray through the point against the
// rectangle's two triangles.
bool RectangleContainsScreenPoint(const Vector2f& point, RectTransform* element, Camera* camera);

// The snapping error of the ancestors' local x and y at k pixels per unit, from the element's parent up to
// (not including) stop, or to the root; divided by k, z 0.
Vector3f GetAncestorPixelOffset(Transform& element, Transform* stop, float k);

// The snapping of a point of the element's space to the pixel grid of a canvas whose rect transform is
// canvasTransform at k pixels per unit. Unchanged without an element or a canvas rect transform, or for k 0.
Vector2f PixelAdjustPointInCanvas(const Vector2f& point, Transform* element, RectTransform* canvasTransform,
                                  float k);
// The element's rect snapped through its four edge midpoints; (0, 0, 0, 0) without an element, the rect
// unchanged under the point's conditions.
Rectf PixelAdjustRectInCanvas(RectTransform* element, RectTransform* canvasTransform, float k);

// The same on a canvas: unchanged without a canvas or in world mode; k is the root canvas's scale factor.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* element, Canvas* canvas);
} // namespace RectTransformUtility
} // namespace UI
