#pragma once

// KavraEngine.Physics2D: the 2D world's ray and point queries. Every member first runs the class
// initialiser, which stores a new empty list in the class's one static field. Distances, masks and depths
// go to the engine unchanged: an infinite distance casts 100000 units, infinite depths become the largest
// finite float and a minimum above the maximum swaps the two. Before the 2D module starts the queries find
// nothing.

#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Physics/RaycastHit2D.h"
#include "Managed/KavraEngine/Physics/Rigidbody2D.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"

namespace kavraengine
{
struct Physics2D : vantor::Object
{
    VANTOR_DECLARE_CLASS(Physics2D);

    // Made by the class initialiser; nothing reads it.
    static vantor::Ref<vantor::List<vantor::Ref<Rigidbody2D>>> m_BodyList;

    // The first hit along the ray into hit; a miss leaves hit as it was.
    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D& hit);
    // The first hit, or the all-zero record.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    // Every hit along the ray, nearest first; never null.
    static vantor::ArrayOf<RaycastHit2D>* RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                     int32_t layerMask);
    // The 3D ray against the 2D colliders: the nearest hits fill results from the front (at most its
    // length); returns how many were written. A null array takes none.
    static int32_t GetRayIntersectionNonAlloc(Ray ray, vantor::ArrayOf<RaycastHit2D>* results, float distance,
                                              int32_t layerMask);
    // The collider containing the point with the lowest depth, or null.
    static Collider2D* OverlapPoint(Vector2 point, int32_t layerMask);
    // Every collider containing the point, by depth; never null.
    static vantor::ArrayOf<vantor::Ref<Collider2D>>* OverlapPointAll(Vector2 point, int32_t layerMask);
};
} // namespace kavraengine
