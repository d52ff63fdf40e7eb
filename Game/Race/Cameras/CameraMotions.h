#pragma once

// Camera motions show a track before the race: a short list of shots (world position and Euler angles,
// with a drift, a spin and a forward travel per second), the camera on the first shot at start, moved a
// little every frame by the current shot and moved to the next shot when told (the track-preview cycler
// calls NextShot every 8 seconds). CameraMotionA to CameraMotionF hold the shots of one track each.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// One shot of a camera motion's table.
struct MotionShot
{
    kavraengine::Vector3 position;
    kavraengine::Vector3 euler;
    kavraengine::Vector3 drift; // per second, before the division by 4
    kavraengine::Vector3 spin;  // [degrees/s]
    float forward;              // [m/s] along the camera's own forward axis
};

struct CameraMotionBase : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CameraMotionBase);
    using VectorList = vantor::List<kavraengine::Vector3>;
    using FloatList = vantor::List<float>;

    vantor::Ref<vantor::Action> onSequenceEnd; // fired past the last shot (which then stays current)
    vantor::Ref<VectorList> shotPositions;
    vantor::Ref<VectorList> shotEulers;
    vantor::Ref<VectorList> shotDrifts;
    vantor::Ref<VectorList> shotSpins;
    vantor::Ref<FloatList> shotForwardSpeeds;
    int32_t shotIndex;

    void Construct();
    // The Update message: drift / 4, then forward travel, then spin. Lists shorter than the shot index
    // raise System.ArgumentOutOfRangeException.
    void Move();
    void NextShot();
    // The table into the five lists, then the camera on shot 0 (the subclasses' Start).
    void Fill(const MotionShot* shots, int32_t count);
};

struct CameraMotionA : CameraMotionBase
{
    VANTOR_DECLARE_CLASS(CameraMotionA);
};
struct CameraMotionB : CameraMotionBase
{
    VANTOR_DECLARE_CLASS(CameraMotionB);
};
struct CameraMotionC : CameraMotionBase
{
    VANTOR_DECLARE_CLASS(CameraMotionC);
};
struct CameraMotionD : CameraMotionBase
{
    VANTOR_DECLARE_CLASS(CameraMotionD);
};
struct CameraMotionE : CameraMotionBase
{
    VANTOR_DECLARE_CLASS(CameraMotionE);
};
struct CameraMotionF : CameraMotionBase
{
    VANTOR_DECLARE_CLASS(CameraMotionF);
};

} // namespace game
