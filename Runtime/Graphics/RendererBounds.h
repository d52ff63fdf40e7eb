#pragma once

// The local-space bounds of what a game object draws, for components that size themselves to it.

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class GameObject;

// Installed by the rendering pipeline: the bounds of the game object's first renderer component in the
// object's local space when that renderer is active in the hierarchy and visible (its enabled flag is not
// consulted); else the local bounds of the mesh filter's mesh; false when neither applies.
typedef bool (*LocalRendererBoundsProvider)(GameObject& gameObject, AABB& out);
// Null uninstalls.
void SetLocalRendererBoundsProvider(LocalRendererBoundsProvider provider);
LocalRendererBoundsProvider GetLocalRendererBoundsProvider();

// The bounds (centre, half extents) the provider gives; false and an empty box when it gives none.
bool CalculateLocalRendererBounds(GameObject& gameObject, Vector3f& centre, Vector3f& extents);
