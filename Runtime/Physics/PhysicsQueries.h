#pragma once

// Ray queries against the main kit scene, static and dynamic shapes alike, filtered by a layer mask (a
// shape's group is its collider's layer). Whether trigger shapes are hit was decided when they were made
// (PhysicsManager::GetRaycastsHitTriggers). A ray with a non-finite origin or direction, a zero direction
// or a NaN distance is reported ("Ray casts need a finite origin and direction and a distance that is
// not NaN.") and hits nothing. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Collider;

// One hit: the element layout of the managed RaycastHit too (48 bytes, the collider slot at 40 holds the
// collider's managed wrapper there).
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceIndex = 0; // the kit's triangle index; 0 for primitives
    float distance = 0.0f;  // from the ray's origin
    float u = 0.0f;         // the kit's barycentric coordinates of the hit
    float v = 0.0f;
    Collider* collider = nullptr;
};
static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, collider) == 40);

// The closest hit along the ray (unit direction) within maxDistance (+inf: the largest finite float).
bool RaycastClosest(const Ray& ray, RaycastHit& out, uint32_t layerMask, float maxDistance);
// Every hit shape along the ray, one hit each, in the kit's order (not sorted by distance). The vector is
// shared by every call and valid until the next one.
const std::vector<RaycastHit>& RaycastAll(const Ray& ray, uint32_t layerMask, float maxDistance);
// False, with the report above, for a ray the queries refuse.
bool CheckQueryRay(const Ray& ray, float maxDistance);
// A new managed RaycastHit array of the hits, colliders as their managed wrappers; null without the
// runtime's RaycastHit class.
ScriptingArrayPtr RaycastHitsToManagedArray(const std::vector<RaycastHit>& hits);
