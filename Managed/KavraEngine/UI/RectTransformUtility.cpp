/*
 * Converts screen points to points on a canvas rectangle, and mirrors or swaps the axes of rect
 * transform layouts. The conversions form a chain: a screen point becomes a ray, the ray is
 * intersected with the rectangle's plane in world space, and that hit is taken into local space.
 * Hit testing and pixel snapping go straight to the engine. The two layout operations walk the
 * child tree recursively and write back through the RectTransform accessors, so they change the
 * elements directly. All functions are static and share no state.
 */
#include "Managed/KavraEngine/UI/RectTransformUtility.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/Plane.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/UI/Canvas.h"
#include "Managed/KavraEngine/UI/RectTransform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr float kRayStartWithoutCamera = -100.0f;

// Applies layout to every child that is exactly a rect transform, in child order.
template <typename Layout> void ForEachRectChild(RectTransform* rect, Layout layout)
{
    // The child count is read once, so the layout callback must not add or remove children; the
    // two callbacks used here only change layout values.
    const int32_t count = rect->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* child = rect->GetChild(i);
        // Children of another class are skipped together with everything beneath them, because
        // recursion continues only through the callback.
        if (child != nullptr && child->klass == vantor::ClassOf<RectTransform>())
            layout(static_cast<RectTransform*>(child));
    }
}
} // namespace

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint,
                                                        Camera* camera)
{
    return icall::BoolResult(icall::Get_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint()(
        rect, &screenPoint, camera));
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas)
{
    // The internal call writes its result through the last pointer, so the local starts at zero
    // and is returned afterwards.
    Vector2 adjusted{};
    icall::Get_RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint()(&point, elementTransform, canvas,
                                                                     &adjusted);
    return adjusted;
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    return icall::Get_RectTransformUtility_PixelAdjustRect()(rectTransform, canvas);
}

Ray RectTransformUtility::RayFromScreenPoint(Camera* camera, Vector2 screenPoint)
{
    // A null camera and one whose engine object is destroyed both take the fallback below.
    if (kavraengine::Object::Exists(camera))
        return camera->ScreenPointToRay(Vector2::ToVector3(screenPoint));
    // The fallback treats screen coordinates as world x and y. For point (200, 150) and an
    // unrotated rectangle at z 0, the ray meets the plane at distance 100, in (200, 150, 0).
    return Ray::Make(Vector3{screenPoint.x, screenPoint.y, kRayStartWithoutCamera},
                     Vector3{0.0f, 0.0f, 1.0f});
}

bool RectTransformUtility::ScreenPointToWorldPointOnRect(RectTransform* rect, Vector2 screenPoint,
                                                         Camera* camera, Vector3& worldPoint)
{
    // Set before anything can fail, so the caller has a defined value on a miss and also when a
    // null rect transform raises below.
    worldPoint = Vector3{0.0f, 0.0f, 0.0f};
    const Ray ray = RayFromScreenPoint(camera, screenPoint);
    Ref<RectTransform> target(rect);
    // The plane faces along the rectangle's own negative z axis, turned by its rotation;
    // unrotated, that is against a ray travelling along positive z. The plane has no bounds, so a
    // hit can lie outside the rectangle's edges.
    const Vector3 normal = Quaternion::RotateVector(target->get_rotation(), Vector3{0.0f, 0.0f, -1.0f});
    const Plane plane = Plane::FromNormalAndPoint(normal, target->get_position());
    float distance = 0.0f;
    if (!plane.IntersectRay(ray, distance))
        return false;
    worldPoint = ray.PointAt(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointOnRect(RectTransform* rect, Vector2 screenPoint,
                                                         Camera* camera, Vector2& localPoint)
{
    localPoint = Vector2::Zero();
    Vector3 world{};
    if (!ScreenPointToWorldPointOnRect(rect, screenPoint, camera, world))
        return false;
    // Only x and y of the local point are kept. They are relative to the rect transform's origin,
    // which is its pivot, not to a corner.
    localPoint = Vector2::FromVector3(rect->InverseTransformPoint(world));
    return true;
}

void RectTransformUtility::MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning,
                                              bool recursive)
{
    if (!kavraengine::Object::Exists(rect))
        return;
    // Children are always mirrored with their positions, even when keepPositioning is set for this
    // element; the flag protects only the element the caller passed.
    if (recursive)
        ForEachRectChild(rect,
                         [axis](RectTransform* child) { MirrorLayoutOnAxis(child, axis, false, true); });

    Vector2 pivot = rect->get_pivot();
    // A pivot of 0.25 becomes 0.75. Mirroring a second time brings it back.
    SetAxisComponent(pivot, axis, 1.0f - AxisComponent(pivot, axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;

    Vector2 position = rect->get_anchoredPosition();
    SetAxisComponent(position, axis, -AxisComponent(position, axis));
    rect->set_anchoredPosition(position);

    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // The old minimum is saved because anchorMin is overwritten before the new maximum is worked
    // out. Anchors 0.1 and 0.4 become 0.6 and 0.9: each new end comes from the opposite old one,
    // which keeps the minimum below the maximum. Without the saved value the maximum would come
    // out as 1 - 0.6 = 0.4.
    const float oldMin = AxisComponent(anchorMin, axis);
    SetAxisComponent(anchorMin, axis, 1.0f - AxisComponent(anchorMax, axis));
    SetAxisComponent(anchorMax, axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (!kavraengine::Object::Exists(rect))
        return;
    // As in MirrorLayoutOnAxis, descendants get the full swap whatever keepPositioning says for
    // this element.
    if (recursive)
        ForEachRectChild(rect, [](RectTransform* child) { SwapLayoutAxes(child, false, true); });

    rect->set_pivot(SwapXY(rect->get_pivot()));
    // The size delta is swapped even when keepPositioning is set, so a 200 by 50 delta becomes 50
    // by 200 while the anchors and anchored position stay.
    rect->set_sizeDelta(SwapXY(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(SwapXY(rect->get_anchoredPosition()));
    rect->set_anchorMin(SwapXY(rect->get_anchorMin()));
    rect->set_anchorMax(SwapXY(rect->get_anchorMax()));
}

namespace
{
bool Utility_RectangleContainsScreenPoint(void*, RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                          const Method*)
{
    return RectTransformUtility::RectangleContainsScreenPoint(rect, screenPoint, camera);
}
Vector2 Utility_PixelAdjustPoint(void*, Vector2 point, Transform* elementTransform, Canvas* canvas,
                                 const Method*)
{
    return RectTransformUtility::PixelAdjustPoint(point, elementTransform, canvas);
}
Rect Utility_PixelAdjustRect(void*, RectTransform* rect, Canvas* canvas, const Method*)
{
    return RectTransformUtility::PixelAdjustRect(rect, canvas);
}
Ray Utility_RayFromScreenPoint(void*, Camera* camera, Vector2 screenPoint, const Method*)
{
    return RectTransformUtility::RayFromScreenPoint(camera, screenPoint);
}
// The managed out parameter arrives as a pointer and is dereferenced to bind to the C++ reference,
// so the result lands directly in the caller's variable.
bool Utility_ScreenPointToWorldPointOnRect(void*, RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                           Vector3* worldPoint, const Method*)
{
    return RectTransformUtility::ScreenPointToWorldPointOnRect(rect, screenPoint, camera, *worldPoint);
}
bool Utility_ScreenPointToLocalPointOnRect(void*, RectTransform* rect, Vector2 screenPoint, Camera* camera,
                                           Vector2* localPoint, const Method*)
{
    return RectTransformUtility::ScreenPointToLocalPointOnRect(rect, screenPoint, camera, *localPoint);
}
void Utility_MirrorLayoutOnAxis(void*, RectTransform* rect, int32_t axis, bool keepPositioning,
                                bool recursive, const Method*)
{
    RectTransformUtility::MirrorLayoutOnAxis(rect, axis, keepPositioning, recursive);
}
void Utility_SwapLayoutAxes(void*, RectTransform* rect, bool keepPositioning, bool recursive, const Method*)
{
    RectTransformUtility::SwapLayoutAxes(rect, keepPositioning, recursive);
}
Vector2 Utility_SwapXY(void*, Vector2 v, const Method*)
{
    return RectTransformUtility::SwapXY(v);
}
} // namespace

// Sealed and abstract together are how the runtime's metadata expresses a static class: it can be
// neither instantiated nor derived from.
VANTOR_CLASS_BEGIN(RectTransformUtility, "KavraEngine", "RectTransformUtility", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeAbstract)
VANTOR_STATIC_METHOD("RectangleContainsScreenPoint", &Utility_RectangleContainsScreenPoint)
VANTOR_STATIC_METHOD("PixelAdjustPoint", &Utility_PixelAdjustPoint)
VANTOR_STATIC_METHOD("PixelAdjustRect", &Utility_PixelAdjustRect)
VANTOR_STATIC_METHOD("RayFromScreenPoint", &Utility_RayFromScreenPoint)
VANTOR_STATIC_METHOD("ScreenPointToWorldPointOnRect", &Utility_ScreenPointToWorldPointOnRect)
VANTOR_STATIC_METHOD("ScreenPointToLocalPointOnRect", &Utility_ScreenPointToLocalPointOnRect)
VANTOR_STATIC_METHOD("MirrorLayoutOnAxis", &Utility_MirrorLayoutOnAxis)
VANTOR_STATIC_METHOD("SwapLayoutAxes", &Utility_SwapLayoutAxes)
VANTOR_STATIC_METHOD("SwapXY", &Utility_SwapXY)
VANTOR_CLASS_END()
} // namespace kavraengine
