/*
 * Starts one race, drives the car round it and records what happens, by way of three managed
 * behaviours. The launcher fills the game's static settings and then asks for the race scene; the
 * probe steers the car and samples it in each fixed step, while its frame update and callbacks
 * note what follows the finish; the exit behaviour reports and quits. The probe's methods share
 * state through its fields, where -1 marks a frame or gear not seen yet, so Start has to run
 * before the sampling. A static initialiser at the end hands the class descriptions to the engine
 * as one script image.
 */
#include "Tools/GameData/Scripts/GameBundleScripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneId.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/GameTexts.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Player/Loading/PreloadManager.h"

namespace gamebundlescripts
{
using vantor::kTypePublic;
using vantor::kFieldPublic;
using vantor::Method;

namespace ke = kavraengine;

namespace
{
// Everything the race reads from static state is set before LoadScene is called, because the
// scene's own objects take no arguments from here. The initialisation calls come before the
// assignments, so that a first-time initialisation cannot run later and replace the values.
void RaceLauncher_Start(RaceLauncher*, const Method*)
{
    game::GameGlobals::EnsureInitialized();
    vantor::EnsureClassInitialized(vantor::ClassOf<game::RaceController>());
    game::RaceController::gameMode = kLaunchGameMode;
    game::RaceController::modeVariant = kLaunchModeVariant;
    game::RaceController::careerEvent = nullptr;
    game::RaceController::careerSeries = nullptr;
    game::GameGlobals::ControlScheme = kLaunchControlScheme;
    game::GameGlobals::GraphicsLevel = kLaunchGraphicsLevel;
    game::GameGlobals::DetailLevel = kLaunchDetailLevel;
    game::GameGlobals::SavingEnabled = false;
    game::GameGlobals::CurrentTrack = game::TrackDefinition::CreateTrack1();
    // No selected car: the race builds the garage's default car (the probe steers it).
    game::PlayerAccount::SelectedCar = nullptr;
    vantor::Ref<game::SceneNavigator> navigator = game::SceneNavigator::New();
    navigator->LoadScene(game::SceneId::Race);
}

// The navigator loads on the loading thread; the launcher waits for it in the next frame, so that the race
// begins at the same frame of every run (on the virtual clock, the frame is all the race's time).
void RaceLauncher_Update(RaceLauncher*, const Method*)
{
    WaitForAllAsyncOperationsToComplete();
}

// The probe's file, opened at its first row and kept for the process (each row is flushed).
std::FILE* ProbeFile()
{
    // The lambda runs once, at the first call, and its result is kept even when it is null: a
    // variable set later, or a file that failed to open, is not tried again.
    static std::FILE* s_File = []() -> std::FILE*
    {
        const char* path = std::getenv(kRaceProbeVariable);
        // An unset variable and an empty one both mean that no rows are wanted.
        if (path == nullptr || path[0] == '\0')
            return nullptr;
        // Mode "w" empties the file of an earlier run; the header goes in here, ahead of any row.
        std::FILE* file = std::fopen(path, "w");
        if (file != nullptr)
            std::fputs(kRaceProbeHeader, file);
        return file;
    }();
    return s_File;
}

// World position of a course marker; the marker must not be null.
ke::Vector3 MarkerPosition(ke::GameObject* marker)
{
    return vantor::Ref<ke::Transform>(marker->get_transform())->get_position();
}

// The harness's driver in place of the game's waypoint driver (switched off here): it aims at the first
// course marker ahead of the body at least the look-ahead distance away and steers the wheels onto the arc
// through it (kDriveSteerGain times the steering angle that turns a car of the wheelbase onto that arc),
// within the car's set-up angle; the car's steering takes the value from the waypoint driver's steer.
void SteerAlongCourse(RaceProbe* self, game::CarController* car, float speed)
{
    vantor::Ref<game::WaypointDriver> driver = car->waypointDriver;
    vantor::Ref<game::WaypointCourse> course = game::WaypointCourse::instance;
    // Both left wheels are needed to measure the wheelbase further down. When anything is missing,
    // the steer value stays as it was.
    if (!driver || !course || !car->wheelFL || !car->wheelRL)
        return;
    // Checked in each step, so that a driver switched on again in the meantime cannot go on
    // writing its own steer value over this one.
    if (driver->get_enabled())
        driver->set_enabled(false);
    vantor::Ref<game::WaypointCourse::MarkerList> markers = course->markers;
    const int32_t count = markers->Count();
    // An empty course would otherwise lead to a marker read out of range and a remainder by zero.
    if (count == 0)
        return;
    vantor::Ref<ke::Transform> body = car->body;
    // Speed times a time gives a distance, so the aim point moves further out as the car gets
    // faster; the minimum keeps it from collapsing onto the car at rest.
    const float lookAhead = std::fmax(kDriveLookAheadMin, speed * kDriveLookAheadTime);
    // The index is kept between steps, so it is brought back into range in case the list is
    // shorter than it was.
    if (self->aim < 0 || self->aim >= count)
        self->aim = 0;
    // In the body's own space z points ahead and x to the side, so the sign of z tells whether the
    // marker has been passed.
    ke::Vector3 local = body->InverseTransformPoint(MarkerPosition(markers->At(self->aim).Get()));
    // Goes forward round the loop from the last aim, not to the nearest marker, so the car keeps
    // its direction along the course. The bound on tries ends the search when no marker qualifies:
    // with 4 markers and aim 2 it tries 3, 0, 1 and 2, and is back where it began.
    for (int32_t tried = 0; tried < count && (local.z <= 0.0f || ke::Vector3::Length(local) < lookAhead); ++tried)
    {
        self->aim = (self->aim + 1) % count;
        local = body->InverseTransformPoint(MarkerPosition(markers->At(self->aim).Get()));
    }
    // Distance between the front left and rear left wheel, taken from their world positions.
    const float wheelbase = ke::Vector3::Distance(
        vantor::Ref<ke::Transform>(vantor::Ref<game::CarWheel>(car->wheelFL)->GetTransform())->get_position(),
        vantor::Ref<ke::Transform>(vantor::Ref<game::CarWheel>(car->wheelRL)->GetTransform())->get_position());
    const float distance = ke::Vector3::Length(local);
    // Signed angle to the marker: zero straight ahead, positive when local x is positive.
    const float bearing = std::atan2(local.x, local.z);
    // The arc through the marker has curvature 2 sin(bearing) / distance, and the wheel angle for
    // it is the arctangent of wheelbase times curvature. With wheelbase 2.5, distance 10 and
    // bearing 30 degrees that is atan(0.25), about 14 degrees before the gain. The factor 57.29578
    // turns radians into degrees, and the distance test avoids dividing by zero.
    float steer = distance > 0.0f
                      ? kDriveSteerGain * std::atan(2.0f * wheelbase * std::sin(bearing) / distance) * 57.29578f
                      : 0.0f;
    steer = std::fmin(std::fmax(steer, -kLaunchSteerAngle), kLaunchSteerAngle);
    driver->steer = steer;
}

// The text of a label, written into the buffer (empty for none).
const char* LabelText(uikit::UILabel* label, char* buffer, size_t size)
{
    // Terminated first, so the buffer holds a valid string on every way out; size must be at least
    // 1. The probe's row code ignores the return value and reads its buffers directly.
    buffer[0] = '\0';
    if (label == nullptr)
        return buffer;
    vantor::Ref<vantor::ManagedString> text = label->GetText();
    return text ? vantor::StringToUtf8(text.Get(), buffer, size) : buffer;
}

// Bound to the checkpoint tracker's lapCompleted in FixedUpdate; the count goes into each row.
void RaceProbe_OnLap(RaceProbe* self, const Method*)
{
    ++self->laps;
}

// The race summary: printed once, when the car first comes to rest after the race completed (the pose of
// the probe's last row is the final pose).
void PrintRaceSummary(RaceProbe* self)
{
    // Both callers set summaryPrinted before the call, so without a timer the summary is left out
    // and not tried again.
    vantor::Ref<game::RaceTimer> timer = game::RaceTimer::instance;
    if (!timer)
        return;
    // The timer's best lap, not its latest one.
    std::printf("%slap %.3f s\n", kRaceSummaryPrefix, double(timer->bestLapTime));
    std::printf("%stotal %.3f s\n", kRaceSummaryPrefix, double(timer->GetTotalTime()));
    std::printf("%spenalties %.3f s\n", kRaceSummaryPrefix, double(timer->penaltyTime));
    std::printf("%stop speed %.3f km/h\n", kRaceSummaryPrefix, double(self->topSpeed));
    std::printf("%sshifts %d\n", kRaceSummaryPrefix, self->shifts);
    std::printf("%sfinish frame %d\n", kRaceSummaryPrefix, self->finishFrame);
    char text[32];
    vantor::Ref<vantor::ManagedString> timeText = game::RaceResults::GetRaceTimeText();
    std::printf("%sresults %d lap counts, %d clean flags, race time %.3f s, %s\n", kRaceSummaryPrefix,
                game::RaceResults::GetLapCounts()->Count(), game::RaceResults::GetCleanLaps()->Count(),
                double(game::RaceResults::GetRaceTime()),
                timeText ? vantor::StringToUtf8(timeText.Get(), text, sizeof(text)) : "");
    // Taken from the probe's fields and not from the car, since OnDestroy calls this too.
    // FixedUpdate refreshes them even when no probe file is open.
    std::printf("%sfinal pose %.3f %.3f %.3f yaw %.2f\n", kRaceSummaryPrefix, double(self->poseX), double(self->poseY),
                double(self->poseZ), double(self->poseYaw));
    std::fflush(stdout);
}

// Bound to the drivetrain's stoppedCallback. Stops before the finish are only counted; the first
// one after it prints the summary.
void RaceProbe_OnStopped(RaceProbe* self, const Method*)
{
    ++self->stops;
    if (self->finishFrame >= 0 && !self->summaryPrinted)
    {
        // Keeps later stops and OnDestroy from printing the summary a second time.
        self->summaryPrinted = true;
        PrintRaceSummary(self);
    }
}

// Keeps the first hiding only; later calls leave the frame as it is.
void RaceProbe_OnNoticeHidden(RaceProbe* self, const Method*)
{
    if (self->noticeHiddenFrame < 0)
        self->noticeHiddenFrame = ke::Time::get_frameCount();
}

// After the finish, per frame: the frames the result notice shows and hides and the reward showcase shows.
void RaceProbe_Update(RaceProbe* self, const Method*)
{
    if (self->finishFrame < 0 || !game::RaceHud::instance || !game::RaceController::instance)
        return;
    const int32_t frame = ke::Time::get_frameCount();
    vantor::Ref<game::NoticeBanner> banner = vantor::Ref<game::RaceHud>(game::RaceHud::instance)->noticeBanner;
    // Active in the hierarchy, so a notice whose parent is switched off counts as hidden.
    const bool shown = banner && vantor::Ref<ke::GameObject>(banner->GetGameObject())->get_activeInHierarchy();
    if (shown && self->noticeShownFrame < 0)
    {
        // Setting the frame also closes this branch, so the callback below is added once.
        self->noticeShownFrame = frame;
        // The notice's hidden callback (the race controller's, which goes on to the results) tells the probe.
        vantor::Ref<vantor::Action> onHidden =
            vantor::DelegateNew<vantor::Action>(self, vantor::MethodOf<&RaceProbe_OnNoticeHidden>());
        // Combined with the callback already there instead of replacing it: a plain assignment
        // would drop the controller's step to the results.
        banner->onHidden = static_cast<vantor::Action*>(vantor::DelegateCombine(banner->onHidden.Get(), onHidden.Get()));
    }
    vantor::Ref<ke::GameObject> showcase = vantor::Ref<game::RaceController>(game::RaceController::instance)->showcaseRoot;
    if (showcase && showcase->get_activeInHierarchy() && self->showcaseFrame < 0)
        self->showcaseFrame = frame;
}

// A race that completed but left the level before the car came to rest: the summary with the pose of the
// last row. Then the timeline after the finish, with the frame the level was left in.
void RaceProbe_OnDestroy(RaceProbe* self, const Method*)
{
    if (self->finishFrame >= 0 && !self->summaryPrinted)
    {
        self->summaryPrinted = true;
        PrintRaceSummary(self);
    }
    // Printed for every finished race, whether or not the summary came earlier. A -1 in the line
    // means that the event was not seen before the level was left.
    if (self->finishFrame >= 0)
    {
        std::printf("%sfinish %d, notice %d to %d, showcase %d, left %d\n", kRaceTimelinePrefix, self->finishFrame,
                    self->noticeShownFrame, self->noticeHiddenFrame, self->showcaseFrame, ke::Time::get_frameCount());
        std::fflush(stdout);
    }
}

// The -1 values stand for "not yet", as 0 could be a real frame or gear. The code tests them with
// < 0 and >= 0, so they must be set before the first sample.
void RaceProbe_Start(RaceProbe* self, const Method*)
{
    self->startTime = ke::Time::get_time();
    self->finishFrame = -1;
    self->lastGear = -1;
    self->noticeShownFrame = -1;
    self->noticeHiddenFrame = -1;
    self->showcaseFrame = -1;
}

// One sample per physics step: steer, attach the listeners once, update the counters and the pose,
// then write the row. The file test comes after the counters, so the printed summary does not
// depend on a file being named.
void RaceProbe_FixedUpdate(RaceProbe* self, const Method*)
{
    vantor::Ref<game::CarController> car = game::RaceController::playerCar;
    // Until the car and its parts exist nothing is sampled, so the first row belongs to the first
    // step with a complete car.
    if (!car || !car->drivetrain || !car->gearbox)
        return;
    vantor::Ref<ke::Transform> body = car->body;
    const ke::Vector3 p = body->get_position();
    vantor::Ref<ke::Rigidbody> rigidbody = vantor::Cast<ke::Rigidbody>(body->get_rigidbody());
    // Without a rigidbody the speed is zero, and the steering falls back to its minimum
    // look-ahead.
    const ke::Vector3 v = rigidbody ? rigidbody->get_velocity() : ke::Vector3{0.0f, 0.0f, 0.0f};
    // Comes before the row is written, so the steer column shows the value set in this same step.
    SteerAlongCourse(self, car.Get(), ke::Vector3::Length(v));
    vantor::Ref<game::Drivetrain> drive = car->drivetrain;
    // The lap and stop listeners, once the tracker and the drivetrain exist.
    if (!self->listening && game::CheckpointTracker::instance)
    {
        // Set together with the subscriptions; without it each step would add another listener and
        // one lap would count many times.
        self->listening = true;
        vantor::Ref<game::CheckpointTracker> tracker = game::CheckpointTracker::instance;
        vantor::Ref<vantor::Action> onLap =
            vantor::DelegateNew<vantor::Action>(self, vantor::MethodOf<&RaceProbe_OnLap>());
        tracker->lapCompleted = static_cast<vantor::Action*>(vantor::DelegateCombine(tracker->lapCompleted.Get(), onLap.Get()));
        vantor::Ref<vantor::Action> onStopped =
            vantor::DelegateNew<vantor::Action>(self, vantor::MethodOf<&RaceProbe_OnStopped>());
        drive->stoppedCallback =
            static_cast<vantor::Action*>(vantor::DelegateCombine(drive->stoppedCallback.Get(), onStopped.Get()));
    }
    // -1 stands for no controller, which also keeps the counting below from starting.
    const int32_t state = game::RaceController::instance ? vantor::Ref<game::RaceController>(game::RaceController::instance)->raceState : -1;
    const int32_t gear = vantor::Ref<game::Gearbox>(car->gearbox)->gear;
    vantor::Ref<game::RaceTimer> timer = game::RaceTimer::instance;
    // Shifts and top speed count only in race state 4 and before the finish is noted.
    if (state == 4 && (self->finishFrame < 0))
    {
        // Each change counts, up or down: gears 1, 2, 3, 2 give 3 shifts. The first sample has no
        // earlier gear and counts none.
        if (self->lastGear >= 0 && gear != self->lastGear)
            ++self->shifts;
        self->topSpeed = std::fmax(self->topSpeed, drive->speedKmh);
    }
    // Updated outside the condition above, so a gear change made before state 4 is not counted
    // when that state begins.
    self->lastGear = gear;
    const ke::Vector3 forward = body->GetForwardAxis();
    self->poseX = p.x;
    self->poseY = p.y;
    self->poseZ = p.z;
    // Heading in degrees from the z axis towards x: forward (0, 0, 1) gives 0 and (1, 0, 0) gives
    // 90.
    self->poseYaw = std::atan2(forward.x, forward.z) * 57.29578f;
    if (timer && timer->complete && self->finishFrame < 0)
        self->finishFrame = ke::Time::get_frameCount();
    // The row, when the environment names a file.
    std::FILE* file = ProbeFile();
    if (file == nullptr)
        return;
    // The column order here and in the writes below has to follow kRaceProbeHeader, as nothing
    // ties the two together. The first column numbers the rows, and the time is counted from the
    // probe's Start.
    std::fprintf(file, "%d,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.3f,%.1f,%d,%.3f,%d", self->steps,
                 double(ke::Time::get_time() - self->startTime), double(p.x), double(p.y), double(p.z), double(v.x), double(v.y),
                 double(v.z), double(drive->speedKmh), double(drive->rpm), vantor::Ref<game::Gearbox>(car->gearbox)->gear,
                 double(vantor::Ref<game::Pedals>(drive->pedals)->GetClutch()),
                 game::RaceController::instance ? vantor::Ref<game::RaceController>(game::RaceController::instance)->raceState : -1);
    vantor::Ref<game::CarController> c = car;
    // Each group of four columns keeps this order: front left, front right, rear left, rear right.
    // A missing wheel still writes a filler value, so the later columns do not shift.
    const vantor::Ref<game::CarWheel> wheels[4] = {c->wheelFL, c->wheelFR, c->wheelRL, c->wheelRR};
    for (const vantor::Ref<game::CarWheel>& wheel : wheels)
        std::fprintf(file, ",%d", wheel ? wheel->surfaceKind : -1);
    for (const vantor::Ref<game::CarWheel>& wheel : wheels)
        std::fprintf(file, ",%.4f", wheel ? double(wheel->longSlip) : 0.0);
    for (const vantor::Ref<game::CarWheel>& wheel : wheels)
        std::fprintf(file, ",%.3f", wheel ? double(wheel->slipAngle) : 0.0);
    for (const vantor::Ref<game::CarWheel>& wheel : wheels)
        std::fprintf(file, ",%.3f", wheel ? double(wheel->skidIntensity) : 0.0);
    // The driver's steer, the body's yaw rate, the pedals pressed, the timer's lap and times, the gates
    // passed, the lap, time and notice texts, the laps and stops counted.
    vantor::Ref<ke::Rigidbody> bodyRigidbody = rigidbody;
    const float yawRate = bodyRigidbody ? bodyRigidbody->get_angularVelocity().y * 57.29578f : 0.0f;
    const float steer = car->waypointDriver ? vantor::Ref<game::WaypointDriver>(car->waypointDriver)->steer : 0.0f;
    // A bit mask: accelerator 1, brake 2, handbrake 4, so accelerator and handbrake together give
    // 5.
    const int32_t pedals = (game::AcceleratorButton::pressed ? 1 : 0) | (game::BrakeButton::pressed ? 2 : 0) |
                           (game::HandbrakeButton::pressed ? 4 : 0);
    // Bit i is set when gate i of the tracker's list has been passed: gates 0 and 2 give 5.
    // Stopping at 31 gates keeps the shift clear of the sign bit.
    int32_t gates = 0;
    if (game::CheckpointTracker::instance)
    {
        vantor::Ref<game::CheckpointTracker::GateList> list =
            vantor::Ref<game::CheckpointTracker>(game::CheckpointTracker::instance)->gates;
        for (int32_t i = 0; i < list->Count() && i < 31; ++i)
            gates |= vantor::Ref<game::CheckpointGate>(list->At(i))->passed ? (1 << i) : 0;
    }
    char lapLabel[64], timeLabel[64], notice[64];
    LabelText(timer ? timer->lapCountLabel.Get() : nullptr, lapLabel, sizeof(lapLabel));
    LabelText(timer ? timer->lapTimeLabel.Get() : nullptr, timeLabel, sizeof(timeLabel));
    // Terminated here because the label is read only while the banner shows; otherwise the column
    // is empty.
    notice[0] = '\0';
    if (game::RaceHud::instance)
    {
        vantor::Ref<game::NoticeBanner> banner = vantor::Ref<game::RaceHud>(game::RaceHud::instance)->noticeBanner;
        if (banner && vantor::Ref<ke::GameObject>(banner->GetGameObject())->get_activeInHierarchy())
            LabelText(banner->subtitleLabel.Get(), notice, sizeof(notice));
    }
    // Without a timer the lap reads -1 and the times 0, apart from real laps and keeping the
    // number of columns.
    std::fprintf(file, ",%.3f,%.3f,%d,%d,%.3f,%.3f,%d,%s,%s,%s,%d,%d", double(steer), double(yawRate), pedals,
                 timer ? timer->currentLap : -1, timer ? double(timer->lapTime) : 0.0,
                 timer ? double(timer->penaltyTime) : 0.0, gates, lapLabel, timeLabel, notice, self->laps, self->stops);
    // The countdown's text while it shows, the tachometer's three digit sprites, the track map's sprite and
    // the car's map marker.
    if (!self->countdown && game::RaceController::instance)
        if (vantor::Ref<game::RaceUiLoader> ui = vantor::Ref<game::RaceController>(game::RaceController::instance)->raceUi)
            self->countdown = ui->GetCountdown();
    char countdown[64];
    countdown[0] = '\0';
    if (self->countdown && self->countdown->countdownRunning)
        LabelText(self->countdown->label.Get(), countdown, sizeof(countdown));
    // Step index and text joined by a colon, or "-1:" while no countdown runs. The trailing comma
    // opens the tachometer column, which stays empty when there is no gauge.
    std::fprintf(file, ",%d:%s,", self->countdown && self->countdown->countdownRunning ? self->countdown->stepIndex : -1,
                 countdown);
    if (game::RaceHud::instance && vantor::Ref<game::RaceHud>(game::RaceHud::instance)->tachometer)
    {
        vantor::Ref<game::RevCounterGauge> gauge = vantor::Ref<game::RaceHud>(game::RaceHud::instance)->tachometer;
        // Pointers to the gauge's own references, so that the address tells the first digit from
        // the others when the separator is chosen.
        for (const vantor::Ref<uikit::UISprite>* digit : {&gauge->digit1, &gauge->digit2, &gauge->digit3})
        {
            char name[32];
            name[0] = '\0';
            if (*digit && (*digit)->GetSpriteName() != nullptr)
                vantor::StringToUtf8((*digit)->GetSpriteName(), name, sizeof(name));
            // A digit without a sprite leaves its place empty: names a, none and c are written as
            // "a||c".
            std::fprintf(file, "%s%s", digit == &gauge->digit1 ? "" : "|", name);
        }
    }
    // Zeros remain when the map or the marker is missing. The map sprite's position is local to
    // its parent, the car marker's is in world space.
    ke::Vector3 mapAt{0.0f, 0.0f, 0.0f}, markerAt{0.0f, 0.0f, 0.0f};
    if (game::RaceHud::instance && vantor::Ref<game::RaceHud>(game::RaceHud::instance)->trackMarker)
    {
        vantor::Ref<game::TrackMinimap> map = vantor::Ref<game::RaceHud>(game::RaceHud::instance)->trackMarker;
        if (map->mapSprite)
            mapAt = vantor::Ref<ke::Transform>(vantor::Ref<uikit::UISprite>(map->mapSprite)->GetTransform())->get_localPosition();
        vantor::Ref<ke::Transform> marker = body->Find(vantor::StringNew(game::texts::kCarMapMarkerName));
        if (marker)
            markerAt = marker->get_position();
    }
    std::fprintf(file, ",%.3f,%.3f,%.3f,%.3f", double(mapAt.x), double(mapAt.y), double(markerAt.x), double(markerAt.z));
    std::fputc('\n', file);
    // Pushed out row by row, so the rows written so far are kept if the process ends abruptly.
    std::fflush(file);
    // Advanced only after a written row, so it counts rows and not physics steps; it stays put
    // when no file is open.
    ++self->steps;
}

// Prints the marker line with the name of the object that carries this behaviour, then asks the
// application to quit. The flush comes first, so that the line is out before shutdown begins.
void RaceExit_Start(RaceExit* self, const Method*)
{
    char name[128];
    vantor::Ref<vantor::ManagedString> scene = vantor::Ref<ke::GameObject>(self->GetGameObject())->get_name();
    std::printf("%s%s\n", kRaceExitLine, vantor::StringToUtf8(scene.Get(), name, sizeof(name)));
    std::fflush(stdout);
    ke::Application::Quit();
}
} // namespace

// Binds the free functions above to the method names of the managed class.
VANTOR_CLASS_BEGIN(RaceLauncher, "GameBundle", "RaceLauncher", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_METHOD("Start", &RaceLauncher_Start)
VANTOR_METHOD("Update", &RaceLauncher_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceProbe, "GameBundle", "RaceProbe", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(steps, vantor::kFieldPublic)
VANTOR_FIELD(startTime, vantor::kFieldPublic)
VANTOR_FIELD(aim, vantor::kFieldPublic)
VANTOR_FIELD(laps, vantor::kFieldPublic)
VANTOR_FIELD(stops, vantor::kFieldPublic)
VANTOR_FIELD(shifts, vantor::kFieldPublic)
VANTOR_FIELD(lastGear, vantor::kFieldPublic)
VANTOR_FIELD(finishFrame, vantor::kFieldPublic)
VANTOR_FIELD(topSpeed, vantor::kFieldPublic)
VANTOR_FIELD(listening, vantor::kFieldPublic)
VANTOR_FIELD(summaryPrinted, vantor::kFieldPublic)
VANTOR_FIELD(poseX, vantor::kFieldPublic)
VANTOR_FIELD(poseY, vantor::kFieldPublic)
VANTOR_FIELD(poseZ, vantor::kFieldPublic)
VANTOR_FIELD(poseYaw, vantor::kFieldPublic)
VANTOR_FIELD(countdown, vantor::kFieldPublic)
VANTOR_FIELD(noticeShownFrame, vantor::kFieldPublic)
VANTOR_FIELD(noticeHiddenFrame, vantor::kFieldPublic)
VANTOR_FIELD(showcaseFrame, vantor::kFieldPublic)
VANTOR_METHOD("Start", &RaceProbe_Start)
VANTOR_METHOD("FixedUpdate", &RaceProbe_FixedUpdate)
VANTOR_METHOD("OnLap", &RaceProbe_OnLap)
VANTOR_METHOD("OnStopped", &RaceProbe_OnStopped)
VANTOR_METHOD("OnDestroy", &RaceProbe_OnDestroy)
VANTOR_METHOD("Update", &RaceProbe_Update)
VANTOR_METHOD("OnNoticeHidden", &RaceProbe_OnNoticeHidden)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceExit, "GameBundle", "RaceExit", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_METHOD("Start", &RaceExit_Start)
VANTOR_CLASS_END()

namespace
{
// The classes of the script image; a behaviour described above becomes part of it only through its
// entry here.
constexpr vantor::DescribeFn kGameBundleClasses[] = {
    &RaceLauncher::VantorDescribe,
    &RaceProbe::VantorDescribe,
    &RaceExit::VantorDescribe,
};

// Runs during static initialisation. The table is constexpr and so is ready by then, and its
// length is taken from the array, so a new entry needs no count changed.
const bool s_HandedOver =
    kavraengine::AddScriptImage({kImageName, kGameBundleClasses, std::size(kGameBundleClasses)});
} // namespace

// A caller's reference to this function makes the linker take this object file from a static
// library, and with it the initialiser that does the handing over. The function itself only
// reports the stored result, so calling it again registers nothing twice.
bool HandOverGameBundleImage()
{
    return s_HandedOver;
}
} // namespace gamebundlescripts
