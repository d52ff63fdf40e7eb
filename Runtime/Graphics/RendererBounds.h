#pragma once

// The local-space bounds of what a game object draws, for components that size themselves to it.

#include "Runtime/Foundation/Math/Vector3f.h"

class GameObject;

// The bounds (centre, half extents) of the game object's enabled, visible renderer in the object's local
// space, else of its mesh filter's mesh; false and an empty box when there is neither. No renderer or
// mesh filter exists in this engine build yet: always false.
bool CalculateLocalRendererBounds(GameObject& gameObject, Vector3f& centre, Vector3f& extents);
