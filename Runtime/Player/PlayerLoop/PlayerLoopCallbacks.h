#pragma once

// The hook table through which the optional modules (3D and 2D physics, legacy animation, the animator,
// navigation, canvases) take part in the frame. Each module fills its own slots when it registers; the
// loop calls every slot at its fixed point and skips empty ones. Main thread only.

typedef void (*PlayerLoopCallback)();

enum PlayerLoopSlot : int
{
    kAnimatorFixedEvaluateSecondPass = 0, // fixed step, after the physics hooks
    kAnimatorEvaluateSecondPass = 1,      // update phase, after legacy animation
    kAnimatorEvaluateFirstPass = 2,       // update phase, first animation hook
    kAnimatorFixedEvaluateFirstPass = 3,  // fixed step, before legacy animation
    kPhysicsFixedUpdate = 4,              // one simulated step, poses written back
    kPhysicsInterpolate = 5,              // after the fixed-step loop
    kPhysicsWhileTimeStopped = 6,         // when the absolute time scale is below 1e-6
    kPhysicsFrameJobs = 7,                // before skinning, while the device is valid
    kPhysicsResetInterpolatedPoses = 8,   // first fixed step of the frame only
    kPhysics2DUpdate = 9,                 // after the fixed-step loop
    kPhysics2DFixedUpdate = 10,           // fixed step
    kNavigationUpdate = 11,               // update phase, before the behaviours
    kAnimationUpdate = 12,                // filled, never called by the loop
    kLegacyAnimationUpdate = 13,          // fixed step and update phase
    kPrepareWorldSpaceCanvases = 14,      // before rendering
    kPrepareScreenSpaceCanvases = 15,     // after slot 14
    kDrawScreenOverlayCanvases = 16,      // inside the render step, after the cameras
    kCanvasStartOfFrame = 17,             // early in the frame
    kUpdateScreenSpaceCameraCanvases = 18,
    kSendWillRenderCanvases = 19,
    kAfterTimeUpdate = 20, // no module fills it
    kPlayerLoopSlotCount = 21
};

struct PlayerLoopCallbacks
{
    PlayerLoopCallback slots[kPlayerLoopSlotCount];
};

// Zero-filled at load; modules fill their slots and nobody clears them.
PlayerLoopCallbacks& GetPlayerLoopCallbacks();
