#pragma once

// The managed face of the 3D ray-cast hit, shared by the callbacks of the 3D physics group.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// KavraEngine.RaycastHit: the engine's hit with the collider as its managed wrapper.
struct ScriptingRaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceIndex;
    float distance;
    float u;
    float v;
    ScriptingObjectPtr collider;
};
static_assert(sizeof(ScriptingRaycastHit) == 48 && offsetof(ScriptingRaycastHit, collider) == 40);
static_assert(sizeof(RaycastHit) == sizeof(ScriptingRaycastHit) &&
              offsetof(RaycastHit, collider) == offsetof(ScriptingRaycastHit, collider));
