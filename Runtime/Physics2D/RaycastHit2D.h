#pragma once

// RaycastHit2D: one hit of a 2D query. The managed KavraEngine.RaycastHit2D value type has the same
// fields in the same order (40 bytes, the collider at byte 32), with the collider as a managed reference.

#include "Runtime/Foundation/Math/Vector2f.h"

class Collider2D;

struct RaycastHit2D
{
    // Where the hit was found: the point itself for 2D casts, the 2D cast's hit for ray intersections.
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    // From the cast's origin, in world units (see each query for its scale).
    float distance;
    // Along the cast segment: 0 at the origin, 1 at its end.
    float fraction;
    Collider2D* collider;
};
