#pragma once

// KavraEngine.Physics: ray casts against the 3D world. Origins, directions, distances and masks go to the
// engine unchanged: a direction of length 1e-5 or less finds nothing, an infinite distance casts as far as
// the largest float. Where a mask is omitted the default mask (-5) leaves out layer 2 ("Ignore Raycast").

#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Physics/RaycastHit.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
struct Physics : vantor::Object
{
    VANTOR_DECLARE_CLASS(Physics);

    static constexpr int32_t kDefaultRaycastLayers = -5;

    // The closest hit into the caller's record (its collider cleared first); false for none.
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float distance,
                                 int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float distance);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float distance,
                        int32_t layerMask);
    static bool Raycast(Ray ray, RaycastHit& hit, float distance, int32_t layerMask);
    static bool Raycast(Ray ray, RaycastHit& hit, float distance);
    // Every hit along the ray in the order the world reports them; never null.
    static vantor::ArrayOf<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float distance,
                                                   int32_t layerMask);
    static vantor::ArrayOf<RaycastHit>* RaycastAll(Ray ray, float distance, int32_t layerMask);
};
} // namespace kavraengine
