#pragma once

// The managed faces of the 2D query records, shared by the callbacks of the 2D physics group.

#include <cstddef>

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// KavraEngine.RaycastHit2D: the engine's hit with the collider as its managed wrapper.
struct ScriptingRaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    ScriptingObjectPtr collider;
};
static_assert(sizeof(ScriptingRaycastHit2D) == 40 && offsetof(ScriptingRaycastHit2D, collider) == 32);
static_assert(sizeof(RaycastHit2D) == sizeof(ScriptingRaycastHit2D) &&
              offsetof(RaycastHit2D, collider) == offsetof(ScriptingRaycastHit2D, collider));

// KavraEngine.Ray: origin and direction.
struct ScriptingRay
{
    Vector3f origin;
    Vector3f direction;
};
static_assert(sizeof(ScriptingRay) == 24);

// The managed record of a native hit: the numbers unchanged, the collider's wrapper (null for none).
ScriptingRaycastHit2D ConvertRaycastHit2D(const RaycastHit2D& hit);
// A new KavraEngine.RaycastHit2D[] of count elements (empty, never null, for 0). Raises KavraException
// "Internal error." when the array cannot be made (no managed class for the hit; logged).
ScriptingArrayPtr ConvertRaycastHits2D(const RaycastHit2D* hits, int count);
