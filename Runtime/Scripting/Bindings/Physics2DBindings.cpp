// The callbacks of the 2D physics API: the world's ray and point queries of KavraEngine.Physics2D and the
// few setters of KavraEngine.Rigidbody2D, Collider2D and BoxCollider2D that scripts reach natively.
//
// Results are gathered in native arrays and only then turned into managed values: a managed array never
// holds a native Collider2D*, not even for a moment, and the temporaries are destructors' business, so a
// managed exception unwinding through a callback frees them as a return does.

#include "Runtime/Scripting/Bindings/Physics2DBindings.h"

#include <algorithm>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// Scratch of one call, in the thread's temporary allocator.
constexpr MemoryLabel kScratchLabel = kMemTempAlloc;

[[noreturn]] void RaiseUnmadeArray()
{
    ScriptingRaiseKavraException("Internal error.");
}

// A new array of the colliders' wrappers, in order. Raises when the array cannot be made.
ScriptingArrayPtr ConvertColliders2D(const DynamicArray<Collider2D*>& colliders)
{
    const int count = int(colliders.size());
    Object* const* objects = reinterpret_cast<Object* const*>(colliders.data());
    ScriptingArrayPtr array =
        ScriptingArrayFromObjects(GetClassIDScriptingClass(ClassID::Collider2D), objects, count, count);
    if (array == nullptr)
        RaiseUnmadeArray();
    return array;
}
} // namespace

ScriptingRaycastHit2D ConvertRaycastHit2D(const RaycastHit2D& hit)
{
    return ScriptingRaycastHit2D{hit.centroid, hit.point,    hit.normal,
                                 hit.distance, hit.fraction, ScriptingWrapperForObject(hit.collider)};
}

ScriptingArrayPtr ConvertRaycastHits2D(const RaycastHit2D* hits, int count)
{
    const int length = std::max(count, 0);
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetCommonScriptingClasses().raycastHit2D, sizeof(ScriptingRaycastHit2D), length);
    if (array == nullptr)
        RaiseUnmadeArray();
    for (int i = 0; i < length; ++i)
    {
        // The wrapper is made before the element is addressed: making it may collect, and the element's
        // address is only held across plain stores.
        const ScriptingRaycastHit2D converted = ConvertRaycastHit2D(hits[i]);
        *static_cast<ScriptingRaycastHit2D*>(ScriptingArrayElementAddress(array, i, sizeof(converted))) =
            converted;
    }
    return array;
}

// With no hit the caller's record keeps what it held.
void Physics2D_INTERNAL_CALL_Internal_Raycast(Vector2f* origin, Vector2f* direction, float distance,
                                              int32_t layerMask, float minDepth, float maxDepth,
                                              ScriptingRaycastHit2D* hit)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager == nullptr)
        return;
    RaycastHit2D found;
    if (manager->Raycast(*origin, *direction, layerMask, &found, 1, distance, minDepth, maxDepth) == 1)
        *hit = ConvertRaycastHit2D(found);
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_RaycastAll(Vector2f* origin, Vector2f* direction, float distance,
                                                     int32_t layerMask, float minDepth, float maxDepth)
{
    DynamicArray<RaycastHit2D> hits(kScratchLabel);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RaycastAll(*origin, *direction, layerMask, hits, distance, minDepth, maxDepth);
    return ConvertRaycastHits2D(hits.data(), int(hits.size()));
}

// The array's length is the capacity: the nearest hits along the ray fill it from the front; elements
// past the count returned keep what they held. The query gathers every hit (not one per array element),
// so a long array costs no more scratch than the hits themselves.
int32_t Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc(ScriptingRay* ray, ScriptingArrayPtr results,
                                                           float distance, int32_t layerMask)
{
    const int capacity = int(std::min<uint32_t>(ScriptingArrayGetLength(results), INT32_MAX));
    Physics2DManager* manager = GetPhysics2DManager();
    if (capacity == 0 || manager == nullptr)
        return 0;
    DynamicArray<RaycastHit2D> hits(kScratchLabel);
    const int count = std::min(
        capacity, manager->GetRayIntersection(ray->origin, ray->direction, layerMask, hits, distance));
    for (int i = 0; i < count; ++i)
    {
        const ScriptingRaycastHit2D converted = ConvertRaycastHit2D(hits[size_t(i)]);
        *static_cast<ScriptingRaycastHit2D*>(ScriptingArrayElementAddress(results, i, sizeof(converted))) =
            converted;
    }
    return count;
}

ScriptingObjectPtr Physics2D_INTERNAL_CALL_OverlapPoint(Vector2f* point, int32_t layerMask, float minDepth,
                                                        float maxDepth)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager == nullptr)
        return nullptr;
    return ScriptingWrapperForObject(manager->OverlapPoint(*point, layerMask, minDepth, maxDepth));
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_OverlapPointAll(Vector2f* point, int32_t layerMask, float minDepth,
                                                          float maxDepth)
{
    DynamicArray<Collider2D*> colliders(kScratchLabel);
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->OverlapPointAll(*point, layerMask, colliders, minDepth, maxDepth);
    return ConvertColliders2D(colliders);
}

void Rigidbody2D_set_isKinematic(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<Rigidbody2D>(self)->SetIsKinematic(value != 0);
}

void Collider2D_set_isTrigger(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<Collider2D>(self)->SetIsTrigger(value != 0);
}

ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Collider2D>(self)->GetAttachedRigidbody());
}

void BoxCollider2D_INTERNAL_set_center(ScriptingObjectPtr self, Vector2f* value)
{
    WrapperToNativeObjectOrThrow<BoxCollider2D>(self)->SetCenter(*value);
}

void BoxCollider2D_INTERNAL_set_size(ScriptingObjectPtr self, Vector2f* value)
{
    WrapperToNativeObjectOrThrow<BoxCollider2D>(self)->SetSize(*value);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/Physics2DBindings.def"
#undef KAVRA_BINDING
