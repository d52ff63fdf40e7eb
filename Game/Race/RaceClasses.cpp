/*
 * Gathers the describe functions of the race library's managed classes into one constant table and
 * hands it out as a span. Nothing is registered or called here: the table holds function
 * addresses, and whoever receives the span can walk it and run them. Each class supplies its own
 * VantorDescribe, as the class tables of FpsDisplay, the knockables and RaceController go with
 * their entries here. A new managed class therefore needs two changes in this place, its header
 * among the includes and its entry in the table.
 */
#include "Game/Race/RaceClasses.h"

#include "Game/Race/Track/TrackSetup.h"
// Results, scene objects, checkpoints.
#include "Game/Race/FpsDisplay.h"
#include "Game/Race/Knockables.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/CameraMover.h"
#include "Game/Race/CarDisplayStage.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/TextFileStore.h"
#include "Game/Race/TriggerZones.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/InputAids.h"
#include "Game/Race/Track/MeshCombiner.h"
#include "Game/Race/Track/OptionSelector3D.h"
#include "Game/Race/Track/RenderHelpers.h"
#include "Game/Race/Track/Screenshots.h"
#include "Game/Race/Track/TrackLighting.h"
// The race controller's settings, the lap timer and its widgets.
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
// The race cameras.
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/CameraMotions.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Race/Cameras/MountedCameras.h"
#include "Game/Race/Cameras/ShotCameras.h"
#include "Game/Race/Cameras/TracksideCameras.h"
#include "Game/Race/Cameras/ViewportCameras.h"
// The reward reveal's camera.
#include "Game/Race/LookAtCamera.h"

namespace game
{
namespace
{
// The table is constant-initialized, so it is ready before any dynamic initialization runs and can
// be read from another static's constructor. Taking the address of VantorDescribe needs the
// complete class, which is why the headers are included rather than the classes forward-declared.
// Iterator classes need entries of their own beside the class that starts them: FpsMeasureIterator
// follows FpsDisplay, and RaceStartSequenceIterator follows RaceController. The group comments
// mirror those of the includes above, which makes a header and its entries easy to match.
constexpr vantor::DescribeFn kRaceClasses[] = {
    &TrackSetup::VantorDescribe,
    &CarDisplayStage::VantorDescribe,
    &CameraMover::VantorDescribe,
    // Results, scene objects, checkpoints.
    &RaceResults::VantorDescribe,
    &TriggerZone::VantorDescribe,
    &TriggerGroup::VantorDescribe,
    &EventGoal::VantorDescribe,
    &KnockableBox::VantorDescribe,
    &KnockableCone::VantorDescribe,
    &GroundFollower::VantorDescribe,
    &MarkerBehaviour::VantorDescribe,
    &ParkingZone::VantorDescribe,
    &GroundConformMesh::VantorDescribe,
    &RespawnPoints::VantorDescribe,
    &SceneLightRef::VantorDescribe,
    &TrackVariantMaterial::VantorDescribe,
    &GridSpacing::VantorDescribe,
    &CheckpointGate::VantorDescribe,
    &CheckpointTracker::VantorDescribe,
    &TextFileStore::VantorDescribe,
    &SkinnedMeshCombiner::VantorDescribe,
    &Spinner::VantorDescribe,
    &OptionSelector3D::VantorDescribe,
    &ScreenshotCapture::VantorDescribe,
    &ScreenshotRoutine::VantorDescribe,
    &ScreenshotUploader::VantorDescribe,
    &ScreenshotUploadRoutine::VantorDescribe,
    &SceneLightSetup::VantorDescribe,
    &CarReflectionProbe::VantorDescribe,
    &ReflectedViewTexture::VantorDescribe,
    &VertexHeightTint::VantorDescribe,
    &GradientTextures::VantorDescribe,
    &TrackLighting::VantorDescribe,
    &FpsDisplay::VantorDescribe,
    &FpsMeasureIterator::VantorDescribe,
    // The race controller's settings, the lap timer and its widgets.
    &RaceController::VantorDescribe,
    &RaceStartSequenceIterator::VantorDescribe,
    &RaceTimer::VantorDescribe,
    &IntCallback::VantorDescribe,
    &Countdown::VantorDescribe,
    &DriftScore::VantorDescribe,
    &TimeLimit::VantorDescribe,
    &TrackMinimap::VantorDescribe,
    // The race cameras.
    &vantor::EnumSlot<CameraView>::VantorDescribe,
    &CameraDirector::VantorDescribe,
    &DirectorCameraBase::VantorDescribe,
    &FollowCameraBase::VantorDescribe,
    &ChaseCamera::VantorDescribe,
    &ChaseCameraAlt::VantorDescribe,
    &SmoothFollowCamera::VantorDescribe,
    &TracksideCamera::VantorDescribe,
    &TracksideCameraLite::VantorDescribe,
    &SwayState::VantorDescribe,
    &SwaySource::VantorDescribe,
    &CameraSway::VantorDescribe,
    &CameraSwayAlt::VantorDescribe,
    &CameraSwayLocal::VantorDescribe,
    &SwayRotator::VantorDescribe,
    &CameraMotionBase::VantorDescribe,
    &CameraMotionA::VantorDescribe,
    &CameraMotionB::VantorDescribe,
    &CameraMotionC::VantorDescribe,
    &CameraMotionD::VantorDescribe,
    &CameraMotionE::VantorDescribe,
    &CameraMotionF::VantorDescribe,
    &BumperCamera::VantorDescribe,
    &CockpitCamera::VantorDescribe,
    &SideCamera::VantorDescribe,
    &MirroringCamera::VantorDescribe,
    &LookAtShotCamera::VantorDescribe,
    &LookAtShotRoutine::VantorDescribe,
    &TimedShotCamera::VantorDescribe,
    &TimedShotCameraA::VantorDescribe,
    &TimedShotCameraB::VantorDescribe,
    &CountdownCamera::VantorDescribe,
    &OrbitIntroCamera::VantorDescribe,
    &AspectViewport::VantorDescribe,
    &CameraShake::VantorDescribe,
    &OrbitControlCamera::VantorDescribe,
    // The reward reveal's camera.
    &LookAtCamera::VantorDescribe,
    // The combo box and the axis buttons.
    &ComboBox::VantorDescribe,
    &AxisButtons::VantorDescribe,
};
} // namespace

// Returns a view, not a copy. The array has static storage, so the span stays valid for the whole
// run and the caller has nothing to free. Its length comes from the array type, so adding or
// removing an entry needs no count to be updated.
std::span<const vantor::DescribeFn> GameRaceClasses()
{
    return kRaceClasses;
}
} // namespace game
