/*
 * Collects the describe functions of the vehicle classes in one constant table and hands that
 * table out as a span. Nothing is described here: the entries are plain function addresses, and
 * whoever receives the span decides when to call them. The long include list exists because naming
 * a class's VantorDescribe needs that class's full declaration. Several classes can come from one
 * header, as TyreSize, SuspensionSetting and TyreModel do, so includes and entries do not pair up
 * one to one. The file keeps no changeable state, and GameVehicleClasses is its one way out.
 */
#include "Game/Vehicle/VehicleClasses.h"

#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/BlowOffFlash.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarVisual.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/ColourPalette.h"
#include "Game/Vehicle/ColourSwatch.h"
#include "Game/Vehicle/Gauges.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/Input/HudButtons.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/LabelDrums.h"
#include "Game/Vehicle/Input/OrbitCameras.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Game/Vehicle/ScrollListPanel.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Game/Vehicle/Input/TouchSets.h"
#include "Game/Vehicle/Input/TouchSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Hud/LeaderboardTable.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/ReplayControls.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/Hud/TyreHud.h"
#include "Game/Vehicle/InputNames.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Game/Vehicle/Sound/EngineSoundLayer.h"
#include "Game/Vehicle/Sound/ImpactSounds.h"
#include "Game/Vehicle/Sound/TyreSounds.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/SurfaceProbe.h"
#include "Game/Vehicle/TouchTarget.h"
#include "Game/Vehicle/TrackBanner.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Game/Vehicle/WheelPlacement.h"

namespace game
{
namespace
{
// A new vehicle class needs its header above and an entry here; if the entry is forgotten,
// everything still compiles and the class is just absent from the span. A listed class whose
// describe function is defined nowhere fails at link time, because taking the address requires the
// definition. The two enums have no member functions of their own, so vantor::EnumSlot supplies
// theirs. Being constexpr, the table is ready before any dynamic initialisation runs, so a static
// initialiser elsewhere may ask for it. The array length comes from the list, and repeated entries
// are not detected.
constexpr vantor::DescribeFn kVehicleClasses[] = {
    &VehicleMath::VantorDescribe,   &TyreSize::VantorDescribe,   &SuspensionSetting::VantorDescribe,
    &TyreModel::VantorDescribe,     &InputNames::VantorDescribe, &MedalColours::VantorDescribe,
    &ColourPalette::VantorDescribe, &ColourSwatch::VantorDescribe,
    &CarSteering::VantorDescribe, &MusicLoopPlayer::VantorDescribe,
    // Driver input.
    &ResettableCurve::VantorDescribe, &TiltTarget::VantorDescribe, &TiltInput::VantorDescribe, &SteeringResponse::VantorDescribe,
    &TouchTracker::VantorDescribe, &GyroAttitude::VantorDescribe, &DriveButton::VantorDescribe,
    &AcceleratorButton::VantorDescribe, &BrakeButton::VantorDescribe, &HandbrakeButton::VantorDescribe,
    &SteerLeftButton::VantorDescribe, &SteerRightButton::VantorDescribe, &SteeringPad::VantorDescribe,
    &SteeringRotator::VantorDescribe, &LookSlider::VantorDescribe, &SteeringWheel::VantorDescribe,
    &TouchMessage::VantorDescribe, &TouchPad::VantorDescribe, &TouchPadSet::VantorDescribe,
    &TouchStick::VantorDescribe, &TouchStickSet::VantorDescribe, &TouchSwipeArea::VantorDescribe,
    &TouchSwipeSet::VantorDescribe,
    &HudTouchButton::VantorDescribe, &GearUpButton::VantorDescribe, &GearDownButton::VantorDescribe,
    &NguiClickRelay::VantorDescribe, &ClickHelperCallback::VantorDescribe, &ClickHelper::VantorDescribe,
    &TouchTargetCallback::VantorDescribe, &TouchTarget::VantorDescribe,
    // The car: controller, body, drivetrain, gearbox, wheels, skid marks and smoke, tyre HUD.
    &CarController::VantorDescribe, &BodyCollisionHandler::VantorDescribe, &BodyDynamics::VantorDescribe,
    &Backfire::VantorDescribe, &Pedals::VantorDescribe, &AntiLockBrake::VantorDescribe,
    &RevDropHandler::VantorDescribe, &RevDropDetector::VantorDescribe, &Drivetrain::VantorDescribe,
    &Gearbox::VantorDescribe, &AutoShifter::VantorDescribe, &SurfaceGrip::VantorDescribe,
    &SkidState::VantorDescribe, &CarWheel::VantorDescribe, &SurfaceProbe::VantorDescribe,
    &SkidMarkSection::VantorDescribe, &SkidMarks::VantorDescribe, &TyreSmoke::VantorDescribe,
    &TyreBar::VantorDescribe, &TyreHud::VantorDescribe,
    // Menu and showroom pieces: orbit and pan cameras, the drag handler and label drums, page dots, badge.
    &ScreenPointPredicate::VantorDescribe, &InputGate::VantorDescribe, &RectInputGate::VantorDescribe,
    &TouchOrbitCamera::VantorDescribe, &MouseOrbitCamera::VantorDescribe, &DragPan::VantorDescribe,
    &vantor::EnumSlot<DragSpace>::VantorDescribe, &vantor::EnumSlot<DragState>::VantorDescribe,
    &DragHandler::VantorDescribe, &LabelDrum::VantorDescribe, &VerticalLabelDrum::VantorDescribe,
    &PageDots::VantorDescribe, &ClassBadge::VantorDescribe, &RevDialGauge::VantorDescribe,
    &BarGauges::VantorDescribe, &ScrollListPanel::VantorDescribe,
    // Engine effects and car sounds.
    &BlowOffFlash::VantorDescribe, &BackfireSoundSet::VantorDescribe, &EngineSoundSettings::VantorDescribe,
    &EngineSoundLayer::VantorDescribe, &TyreNoise::VantorDescribe, &SlideNoise::VantorDescribe, &RollNoise::VantorDescribe,
    &TyreSqueal::VantorDescribe, &ImpactSounds::VantorDescribe,
    // The leaderboard table.
    &LeaderboardEntry::VantorDescribe, &LeaderboardRow::VantorDescribe, &LeaderboardTable::VantorDescribe,
    // The replay strip.
    &ReplayControls::VantorDescribe,
    // The car's assembly, rig, controller, steering and waypoint driving.
    &CarAssembler::VantorDescribe, &TyreMeshShaper::VantorDescribe, &BodyModelOffset::VantorDescribe,
    &CarVisual::VantorDescribe, &SuspensionRig::VantorDescribe, &ObjectHitHandler::VantorDescribe,
    &CameraResetIterator::VantorDescribe, &CarSetupSettings::VantorDescribe,
    &SteerAssistCurve::VantorDescribe, &WaypointCourse::VantorDescribe, &WaypointDriver::VantorDescribe,
    // Car models and paint.
    &SetupReceiver::VantorDescribe, &BodyCompanion::VantorDescribe, &DisplayFlagComponent::VantorDescribe,
    &CarModel::VantorDescribe, &BrakeLight::VantorDescribe, &PartColourAction::VantorDescribe,
    &ModelPartColourAction::VantorDescribe, &CarModelFactory::VantorDescribe,
    // The race HUD, its popups' actions and the result and notice panels.
    &HudPopupActions::VantorDescribe, &RaceHud::VantorDescribe, &ResultTargetsPanel::VantorDescribe,
    &ResultNoticePanel::VantorDescribe, &NoticeBanner::VantorDescribe, &SlideInBox::VantorDescribe,
    // The HUD's support components.
    &CameraMotionCycler::VantorDescribe, &CameraCycleIterator::VantorDescribe, &HudMessageLabel::VantorDescribe,
    &HudWidgetProxy::VantorDescribe, &UiRootReference::VantorDescribe, &UiMetricsProbe::VantorDescribe,
    &ClippedScrollGrid::VantorDescribe, &LabelLog::VantorDescribe,

    // The displayed car's wheel holder.
    &WheelPlacement::VantorDescribe,

    // The race HUD's track banner.
    &TrackBanner::VantorDescribe,
};
} // namespace

// The array converts to a span that holds its address and length, so no entry is copied and there
// is no separate count to maintain: adding one line to the table makes the span one longer. The
// table has static storage, so the span and iterators into it stay valid for the whole run, and
// callers may keep them. Each call returns the same view, with the entries in table order, and the
// const element type stops callers from replacing one. The function changes nothing and can be
// called any number of times.
std::span<const vantor::DescribeFn> GameVehicleClasses()
{
    return kVehicleClasses;
}
} // namespace game
