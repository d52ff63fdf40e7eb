#pragma once

// The parameter of "OnAnimatorMoveBuiltin": the root motion an Animator hands to the components of its
// game object during its update. A component that applies the motion sets consumed; when none does, the
// Animator moves the transform itself.

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

struct AnimatorMoveData
{
    Vector3f deltaPosition;
    // The animator's new world rotation for the game object.
    Quaternionf rotation;
    // 1: the body keeps its own vertical motion under gravity; 0: the animation drives it.
    float gravityWeight = 1.0f;
    bool consumed = false;
};
