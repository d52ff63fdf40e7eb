#pragma once

// A camera that frames one object: it looks at a point one unit above its target, pitched a little down
// (1.4 degrees more), turned further by its rotation offset and moved by its position offset. Without a
// target it is idle. The reward reveal scene aims it at whatever it shows.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// Turns `own` to look at the point one unit above `target`, then adds the fixed pitch and `eulerOffset` to
// its Euler angles.
void AimAboveTarget(kavraengine::Transform* own, kavraengine::Transform* target, kavraengine::Vector3 eulerOffset);

struct LookAtCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LookAtCamera);

    vantor::Ref<kavraengine::Transform> target; // null: idle
    kavraengine::Vector3 positionOffset;        // added to the position by every Apply
    kavraengine::Vector3 rotationOffset;        // [degrees] added to the Euler angles by every Apply

    // With a target: aims at it (AimAboveTarget with the rotation offset), then adds the position offset.
    void Apply();
};
} // namespace game
