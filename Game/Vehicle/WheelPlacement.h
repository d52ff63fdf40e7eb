#pragma once

// On a displayed car's wheel holder: the local position the wheels sit at. Apply puts the object back at
// that offset (after the body was re-seated at a new ride height).

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"

namespace game
{
struct WheelPlacement : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(WheelPlacement);
    kavraengine::Vector3 localOffset;

    void Apply();
};
} // namespace game
