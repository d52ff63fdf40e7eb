#pragma once

// The showroom camera's slow move: while its enable flag is set, the camera orbits the showroom's centre
// about the vertical axis, one turn per kTurnSeconds, from the pose it had at its start, turning with its
// orbit so that it keeps its view of the centre. Restart puts it back to that pose and starts the move
// again. Game time (a slowed game slows the move); the main screen drives it in its first view.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"

namespace game
{
struct CameraMover : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CameraMover);

    static constexpr float kTurnSeconds = 40.0f; // one full turn [s]

    bool moverEnabled;          // default true
    kavraengine::Vector3 centre; // the showroom's centre (world), default the origin
    float elapsed;              // [s] of the current move
    bool hasStartPose;
    kavraengine::Vector3 startPosition;
    kavraengine::Quaternion startRotation;

    void Construct();
    void Start();
    void Update();
    // Back to the start pose, the move begun again (its progress cleared).
    void Restart();
    bool IsMoverEnabled() const { return moverEnabled; }
    void SetMoverEnabled(bool value) { moverEnabled = value; }
    // The yaw [degrees] of the move after t seconds: 360 t / kTurnSeconds, wrapped into [0, 360).
    static float YawAt(float seconds);

private:
    void RecordStartPose();
    void ApplyPose();
};
} // namespace game
