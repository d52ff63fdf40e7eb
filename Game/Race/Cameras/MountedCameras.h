#pragma once

// The view cameras that ride on the player's car: BumperCamera (low, in front), CockpitCamera (the driver's
// eye point of the car's specification) and SideCamera (the specification's rear-quarter point, turned
// toward the car). The first enable edge after the director activates one parents it to the car's body at
// its mount pose, once; it then moves with the car. With tilt steering and the camera-roll option each
// frame it takes the car's rotation plus the tilt roll (the side camera also while another view is live).
// MirroringCamera copies the pose and field of view of whichever camera the director has live.

#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"

namespace game
{
struct BumperCamera : FollowCameraBase
{
    VANTOR_DECLARE_CLASS(BumperCamera);
    void Start();
    void LateUpdate();
    void Mount();
    void ApplyRoll();
};

struct CockpitCamera : FollowCameraBase
{
    VANTOR_DECLARE_CLASS(CockpitCamera);
    void Start();
    void LateUpdate();
    // A missing player car, specification or body raises System.NullReferenceException.
    void Mount();
    void ApplyRoll();
};

struct SideCamera : FollowCameraBase
{
    VANTOR_DECLARE_CLASS(SideCamera);
    void Start();
    void LateUpdate();
    void Mount();
    void ApplyRoll();
};

struct MirroringCamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(MirroringCamera);

    vantor::Ref<kavraengine::Camera> source;
    vantor::Ref<CameraDirector> director;

    // Subscribes to the director's view changes; a missing director raises System.NullReferenceException.
    void Start();
    void OnViewChanged();
    // The LateUpdate message: the copy, while the source exists.
    void CopySource();
    void Copy();
};
} // namespace game
