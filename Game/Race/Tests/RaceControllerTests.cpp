// The race controller in the code-built race scene on the virtual clock: the loading screen and the track
// loader, the set-up of each game mode with a car built from the game data by the car-model factory, the
// start phases, the incident rules, the finish with what it records, and the drive input.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/TrackLoader.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/Tests/RaceFlowRig.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Tests/Support/RaceScene.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/Career.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Achievement.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/Input/HudButtons.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace racecontrollertest
{
namespace
{
namespace ke = kavraengine;
using game::RaceController;
using rigcartest::Raised;
using servicestest::S;
using vantor::Ref;

class RaceControllerTest : public racetest::RaceFlowRig
{
protected:
    void SetUp() override
    {
        RaceFlowRig::SetUp();
        game::Localisation::LoadText(S("[{\"key\":\"race_clean_lap_lost_1\",\"en\":\"Clean lap lost\"},"
                                       "{\"key\":\"result_failed_1\",\"en\":\"Off the track\"},"
                                       "{\"key\":\"race_result_title\",\"en\":\"Your time\"}]"));
    }
    static float BodySpeedKmh(game::CarController* car)
    {
        Ref<ke::Rigidbody> body = vantor::Cast<ke::Rigidbody>(Ref<ke::Transform>(car->body)->get_rigidbody());
        return ke::Vector3::Length(body->get_velocity()) * 3.6f;
    }
    // The scripted driver on the on-screen pedals: throttle below the speed [km/h], brakes well above it.
    static void DriveAt(game::CarController* car, float kmh)
    {
        const float speed = Ref<game::Drivetrain>(Ref<game::CarController>(car)->drivetrain)->speedKmh;
        game::AcceleratorButton::pressed = speed < kmh;
        game::BrakeButton::pressed = speed > kmh + 10.0f;
    }
    // The scripted player on the keys of scheme 4, the waypoint driver steering: full throttle on the
    // straights up to a braking point before each bend (for a deceleration of `kBrakeDecel`), the bends at
    // `bendKmh`; throttle below the wanted speed, brakes 5 km/h above it. Real physics throughout. The
    // driver turns its value at a rate proportional to the bearing up to the garage car's steering angle,
    // whatever the speed: the drives set that angle to kDrivenSteerAngle first (the game data's 45 degrees
    // swing the car off the road).
    struct KeyDriveLog
    {
        float topKmh = 0.0f; // [km/h] of the body
        int upshifts = 0;
        int fourWheelsOffFrames = 0;    // frames with all four wheels beyond the road's edges
        float widest = 0.0f;            // [m] largest offset of the body from the centre line
        std::vector<int32_t> gateOrder; // gate indices in the order the body crossed them
        std::vector<float> poses;       // the body's position and rotation every 30 frames
        int frames = 0;
    };
    static constexpr float kBrakeDecel = 5.0f;        // [m/s^2] planned
    static constexpr float kDrivenSteerAngle = 10.0f; // [degrees]
    static constexpr float kBendKmh = 60.0f;
    // The gates turned passed one after another in the loop's order, `laps` times round.
    static void ExpectGatesInOrder(const std::vector<int32_t>& order, int32_t gates, int laps)
    {
        ASSERT_GE(order.size(), size_t(gates * laps - 1));
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_EQ(order[i], (order[i - 1] + 1) % gates) << "gate " << i;
    }
    float WantedKmh(const ke::Vector3& at, float kmh, float bendKmh) const
    {
        const float half = 0.5f * scene.track.options.straight;
        if (std::fabs(at.z) > half)
            return bendKmh;
        const float toBend = at.x > 0.0f ? half - at.z : at.z + half;
        const float v = kmh / 3.6f, vb = bendKmh / 3.6f;
        const float braking = v > vb ? (v * v - vb * vb) / (2.0f * kBrakeDecel) : 0.0f;
        return toBend > braking + 5.0f ? 300.0f : bendKmh;
    }
    KeyDriveLog DriveWithKeys(game::CarController* car, float bendKmh, const std::function<bool()>& done,
                              int frames)
    {
        Ref<game::CarController> held = car;
        game::GameGlobals::ControlScheme = 4;
        KeyDriveLog log;
        std::vector<float> gateAlong; // [m] along the centre line of each gate, in the tracker's order
        for (size_t sample : scene.track.geometry.GateSamples())
            gateAlong.push_back(scene.track.DistanceAlong(scene.track.centre[sample]));
        const ke::Vector3 from = Ref<ke::Transform>(held->body)->get_position();
        float previousAlong = scene.track.DistanceAlong(Vector3f(from.x, 0.0f, from.z));
        int32_t gear = held->gearbox->gear;
        for (; log.frames < frames && !done(); ++log.frames)
        {
            const ke::Vector3 at = Ref<ke::Transform>(held->body)->get_position();
            const float kmh = BodySpeedKmh(car);
            const float wanted = WantedKmh(at, kmh, bendKmh);
            Input().SetKeyState(273, kmh < wanted);
            Input().SetKeyState(274, kmh > wanted + 5.0f);
            RunFrame();
            if (std::fabs(at.z) < 0.5f * scene.track.options.straight)
                log.topKmh = std::max(log.topKmh, BodySpeedKmh(car));
            log.upshifts += held->gearbox->gear > gear ? 1 : 0;
            gear = held->gearbox->gear;
            int off = 0;
            for (const Ref<ke::Transform>& wheel : {held->wheelObjFL, held->wheelObjFR, held->wheelObjRL,
                                                    held->wheelObjRR})
            {
                const ke::Vector3 w = wheel->get_position();
                off += std::fabs(scene.track.OffsetFromCentre(Vector3f(w.x, 0.0f, w.z))) >
                               scene.track.options.roadHalfWidth
                           ? 1
                           : 0;
            }
            log.fourWheelsOffFrames += off == 4 ? 1 : 0;
            log.widest = std::max(log.widest, std::fabs(scene.track.OffsetFromCentre(Vector3f(at.x, 0.0f, at.z))));
            if (log.frames % 30 == 0)
            {
                const ke::Vector3 p = Ref<ke::Transform>(held->body)->get_position();
                const ke::Quaternion q = Ref<ke::Transform>(held->body)->get_rotation();
                log.poses.insert(log.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            }
            // The gates the body crossed this frame, by its distance along the centre line.
            const float along = scene.track.DistanceAlong(Vector3f(at.x, 0.0f, at.z));
            const bool wrapped = along < previousAlong - 0.5f * scene.track.length;
            for (size_t i = 0; i < gateAlong.size(); ++i)
            {
                const float g = gateAlong[i];
                if (wrapped ? (g > previousAlong || g <= along) : (g > previousAlong && g <= along))
                    log.gateOrder.push_back(int32_t(i));
            }
            if (along > previousAlong || wrapped)
                previousAlong = along;
        }
        Input().SetKeyState(273, false);
        Input().SetKeyState(274, false);
        return log;
    }
    // The waypoint driver on the car, heading for the nearest marker ahead of the body (the driver starts at the
    // course's first marker, which lies behind a car on the pole).
    static void AddWaypointDriver(game::CarController* car)
    {
        Ref<game::CarController> held = car;
        Ref<game::WaypointDriver> driver = held->GetGameObject()->AddComponent<game::WaypointDriver>();
        Ref<ke::Transform> body = held->body;
        Ref<game::WaypointCourse::MarkerList> markers = Ref<game::WaypointCourse>(game::WaypointCourse::instance)->markers;
        float nearest = 1e9f;
        for (int32_t i = 0; i < markers->Count(); ++i)
        {
            const ke::Vector3 to = ke::Vector3::Subtract(
                Ref<ke::Transform>(Ref<ke::GameObject>(markers->At(i))->get_transform())->get_position(),
                body->get_position());
            const float d = ke::Vector3::Length(to);
            if (ke::Vector3::Dot(to, body->GetForwardAxis()) > 5.0f && d < nearest)
            {
                nearest = d;
                driver->index = i;
            }
        }
    }
    // The first race (mode 4, one lap), started and driven on the keys to the results; what it drove.
    struct DrivenRace
    {
        std::vector<float> poses;
        float raceTime = 0.0f; // [s]
    };
    DrivenRace RunFirstRace()
    {
        DrivenRace out;
        servicestest::ScopedLevelLoadRecorder::Loads().clear();
        RaceController::firstRaceHelp = true;
        car->setupValue = kDrivenSteerAngle;
        RaceController* controller = StartRace(2);
        EXPECT_EQ(RaceController::gameMode, 4);
        EXPECT_EQ(RaceController::modeVariant, 1);
        EXPECT_EQ(game::GameGlobals::LastRaceSetting, 1);
        EXPECT_EQ(scene.timer->lapCount, 1);
        EXPECT_NE(controller->startShots.Get(), nullptr) << "the start sequence ran";
        Ref<game::CarController> player = RaceController::playerCar;
        AddWaypointDriver(player.Get());
        RunFrames(300 + 200);
        EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
        EXPECT_TRUE(game::PlayerProfile::paused) << "the game pauses at go for the hint";
        RaceController::EndFirstRaceHint();
        EXPECT_FALSE(game::PlayerProfile::paused);
        EXPECT_FALSE(ke::Object::Exists(game::LeaderboardScreen::Instance.Get())) << "mode 4 has no leaderboard";
        // One lap, the time notice, then straight to the results.
        const KeyDriveLog log = DriveWithKeys(player.Get(), kBendKmh, [&] { return controller->finished; }, 60 * 120);
        EXPECT_TRUE(controller->finished);
        EXPECT_EQ(log.fourWheelsOffFrames, 0);
        ExpectGatesInOrder(log.gateOrder, Ref<game::CheckpointTracker>(game::CheckpointTracker::instance)->gates->Count(), 1);
        EXPECT_EQ(servicestest::Utf8(game::RaceResults::GetRaceTimeText()),
                  servicestest::Utf8(scene.timer->FormatTotal()));
        EXPECT_EQ(servicestest::Utf8(scene.hud->noticeBanner->GetTitle()), "Your time");
        out.poses = log.poses;
        out.raceTime = game::RaceResults::GetRaceTime();
        RunFrames(60 * 5 + 60 * 2 + 90);
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::Results)});
        RaceController::firstRaceHelp = false;
        return out;
    }
};

TEST_F(RaceControllerTest, ModeTwoStartsOnTheGridWithTheIntroAndRecordsItsBestLapAfterTwoLaps)
{
    car->setupValue = kDrivenSteerAngle;
    RaceController* controller = StartRace(2);
    ASSERT_TRUE(Ref<game::RaceLoadingScreen>(game::RaceLoadingScreen::instance)->loaded);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    EXPECT_EQ(controller->cars->Count(), 1);
    EXPECT_EQ(game::GameGlobals::LastRaceSetting, 2);
    EXPECT_EQ(scene.timer->lapCount, 2);
    EXPECT_EQ(controller->raceState, game::kRaceStateIntro);
    EXPECT_EQ(Ref<game::Gearbox>(controller->gearbox)->gear, 1);
    EXPECT_FALSE(controller->gearbox->shiftEnabled);
    EXPECT_EQ(game::GameGlobals::RacePhase, 1);
    EXPECT_TRUE(game::GameGlobals::RaceActive);
    EXPECT_NE(player->objectHitEvent.Get(), nullptr);
    EXPECT_NE(player->triggerZoneEvent.Get(), nullptr);
    EXPECT_NE(scene.timer->raceComplete.Get(), nullptr);
    EXPECT_FALSE(Ref<ke::GameObject>(scene.timeLimit->GetGameObject())->get_activeSelf());
    // Grid slot 8 behind the track's start point, then back by half the car's length.
    const ke::Vector3 at = Ref<ke::Transform>(player->GetTransform())->get_position();
    const float half = static_cast<float>(Ref<game::CarSpec>(player->spec)->lengthMm) * 0.001f * 0.5f;
    EXPECT_NEAR(at.x, 50.0f + 4.0f, 1e-3f);
    EXPECT_NEAR(at.z, -150.0f + 60.0f - 56.0f - half, 1e-3f);
    // The intro: music 4 and the camera tour while the help is open; the HUD's race parts hidden.
    EXPECT_EQ(Ref<game::SoundManager>(game::SoundManager::GetInstance())->CurrentMusicTrack, 4);
    EXPECT_NE(Ref<game::RaceUiLoader>(controller->raceUi)->raceComponent.Get(), nullptr);
    EXPECT_FALSE(Ref<ke::GameObject>(scene.hud->pauseButton->GetGameObject())->get_activeSelf());
    // Closing the help: 0.8 s of fade, the start sequence (5 s, three counts), go; two laps driven on the
    // keys with the waypoint driver steering, under real physics: up the gears on the straights, through the
    // gates in order, never with four wheels off the road.
    AddWaypointDriver(player.Get());
    controller->OnHelpPanelClosed();
    RunFrames(48 + 300 + 200);
    ASSERT_EQ(controller->raceState, game::kRaceStateRunning);
    EXPECT_TRUE(Ref<ke::GameObject>(scene.hud->pauseButton->GetGameObject())->get_activeSelf());
    const KeyDriveLog log = DriveWithKeys(player.Get(), kBendKmh, [&] { return controller->finished; }, 60 * 150);
    ASSERT_TRUE(controller->finished);
    EXPECT_GT(log.topKmh, 100.0f);
    EXPECT_GE(log.upshifts, 5) << "neutral to third on the first straight, second to third on each after";
    EXPECT_EQ(log.fourWheelsOffFrames, 0);
    EXPECT_LT(log.widest, scene.track.options.roadHalfWidth);
    ExpectGatesInOrder(log.gateOrder, Ref<game::CheckpointTracker>(game::CheckpointTracker::instance)->gates->Count(), 2);
    EXPECT_GT(log.frames, 60 * 50) << "two laps of 914 m at no more than 120 km/h";
    EXPECT_EQ(scene.timer->currentLap, 2);
    EXPECT_EQ(game::RaceResults::GetResultIndex(), scene.timer->GetBestLapNumber());
    EXPECT_EQ(game::RaceResults::GetRaceTime(), scene.timer->GetTotalTime());
}
// The on-screen pedals, while shown, take their state from the touches every frame (none: released), so a
// test that only sets the pedal's flag gives the car no throttle; the key scheme drives it as a player does.
TEST_F(RaceControllerTest, TheRaceCarLeavesTheGridUnderTheKeyThrottleWithRealPhysics)
{
    game::GameGlobals::ControlScheme = 1; // the pedals shown
    RaceController* controller = StartRace(2);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    controller->OnHelpPanelClosed();
    RunFrames(48 + 300 + 200);
    ASSERT_EQ(controller->raceState, game::kRaceStateRunning);
    ASSERT_FALSE(player->frozen);
    // The pedal's flag alone: the HUD's pedal releases it in the next frame and the car stays on the grid.
    game::AcceleratorButton::pressed = true;
    RunFrames(60);
    EXPECT_FALSE(game::AcceleratorButton::pressed);
    EXPECT_EQ(player->drivetrain->pedals->throttle, 0.0f);
    EXPECT_LT(BodySpeedKmh(player.Get()), 2.0f);
    // The throttle key: the drive reaches the front wheels and the car pulls away along the straight.
    game::GameGlobals::ControlScheme = 4;
    const ke::Vector3 from = Ref<ke::Transform>(player->body)->get_position();
    Input().SetKeyState(273, true);
    RunFrames(120);
    EXPECT_EQ(player->drivetrain->pedals->throttle, 1.0f);
    EXPECT_GT(BodySpeedKmh(player.Get()), 15.0f);
    const ke::Vector3 to = Ref<ke::Transform>(player->body)->get_position();
    EXPECT_GT(to.z - from.z, 3.0f) << "up the right straight";
    EXPECT_NEAR(to.x, from.x, 0.5f);
    // On up the straight through the gears: nothing but the tyres holds the car (its wheel spheres slide on
    // the road without friction; with the world's default friction it stuck at 24 km/h in first gear).
    RunFrames(300);
    EXPECT_GT(BodySpeedKmh(player.Get()), 70.0f);
    EXPECT_GE(player->gearbox->gear, 3) << "second gear or above";
    EXPECT_NEAR(Ref<ke::Transform>(player->body)->get_position().x, from.x, 2.0f);
    Input().SetKeyState(273, false);
}
TEST_F(RaceControllerTest, ModeOneHoldsTheCarAtItsRollingSpeedUntilGoThenRacesOneLap)
{
    game::GameGlobals::ControlScheme = 1; // on-screen pedals and the steering pad
    RaceController* controller = StartRace(1);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    EXPECT_EQ(controller->raceState, game::kRaceStateRolling);
    EXPECT_EQ(game::GameGlobals::LastRaceSetting, 1);
    EXPECT_TRUE(player->offTrackPenalty && player->collisionPenalty);
    const int32_t gear = Ref<game::Drivetrain>(player->drivetrain)->SelectGearForSpeed(100.0f);
    EXPECT_EQ(controller->rollingStartGear, gear);
    EXPECT_FALSE(player->drivetrain->enabled);
    EXPECT_TRUE(Ref<game::CarSteering>(player->steering)->steeringLocked);
    player->GetGameObject()->AddComponent<game::WaypointDriver>();
    game::AcceleratorButton::pressed = true;
    // Held during the countdown (2 s, then ready, ready, go at 1.1 s each).
    RunFrames(200);
    EXPECT_EQ(controller->raceState, game::kRaceStateRolling);
    EXPECT_EQ(player->gearbox->gear, gear);
    EXPECT_NEAR(BodySpeedKmh(player.Get()), 100.0f, 1.0f);
    RunFrames(60);
    EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
    EXPECT_TRUE(player->drivetrain->enabled);
    EXPECT_TRUE(player->gearbox->shiftEnabled);
    EXPECT_FALSE(player->steering->steeringLocked);
    EXPECT_TRUE(scene.timer->running);
    // A collision loses the clean lap once: the mode's notice, then nothing more in the lap.
    vantor::DelegateInvoke<void>(player->collisionEvent.Get());
    EXPECT_FALSE(game::RaceResults::GetCleanLaps()->At(0));
    EXPECT_EQ(servicestest::Utf8(scene.messageLabel->label->GetText()), "Clean lap lost");
    scene.messageLabel->label->SetText(S("-"));
    vantor::DelegateInvoke<void>(player->penaltyEvent.Get());
    EXPECT_EQ(servicestest::Utf8(scene.messageLabel->label->GetText()), "-");
    scene.timer->AddPenalty(200.0f); // the target time stays unbeaten
    // Overturned: put back at the respawn point nearest the body.
    Ref<ke::Transform> point = Ref<game::RespawnPoints>(game::RespawnPoints::instance)
                                   ->FindNearest(Ref<ke::Transform>(player->body)->get_position());
    vantor::DelegateInvoke<void>(player->overturnedEvent.Get());
    const ke::Vector3 placed = Ref<ke::Transform>(player->body)->get_position();
    EXPECT_NEAR(placed.x, point->get_position().x, 0.5f);
    EXPECT_NEAR(placed.z, point->get_position().z, 0.5f);
    EXPECT_EQ(Raised([&] { controller->SwitchToNextCar(); }), "(nothing raised)");
    EXPECT_EQ(RaceController::playerCar.Get(), player.Get()) << "one car: the switch keeps it";
    // Frozen at go and moved round the centre line at 2 m a frame until the finish.
    player->FreezePhysics();
    Drive(
        player.Get(), 2.0f, [&] { return controller->finished; }, 1200);
    ASSERT_TRUE(controller->finished);
    EXPECT_EQ(game::RaceResults::GetGameMode(), 1);
    EXPECT_GT(game::RaceResults::GetRaceTime(), 10.0f);
    EXPECT_EQ(servicestest::Utf8(game::RaceResults::GetRaceTimeText()),
              servicestest::Utf8(scene.timer->FormatTotal()));
    EXPECT_FALSE(game::GameGlobals::RaceActive);
    EXPECT_EQ(player->drivetrain->pedals->brake, 1.0f);
    EXPECT_FALSE(game::RaceResults::targetBeaten);
    EXPECT_EQ(game::RaceResults::GetAchievedValue(), 2);
    // The notice banner shows the time and hides itself after 5 s; without a player name and a beaten
    // target the race saves and leaves (2 s) to the results.
    EXPECT_EQ(servicestest::Utf8(scene.hud->noticeBanner->GetSubtitle()),
              servicestest::Utf8(scene.timer->FormatTotal()));
    RunFrames(60 * 5 + 60 * 2 + 90);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::Results)});
    EXPECT_EQ(game::GameGlobals::RacePhase, 0);
}

TEST_F(RaceControllerTest, ACareerEventWithAStandingStartRunsThreeLapsAndStoresItsSilverMarks)
{
    Ref<game::CareerEvent> event = game::CareerEvent::New();
    event->seriesKey = S("career_series_1");
    event->index = 3;
    event->title = S("Event Three");
    event->track = scene.definition;
    event->car = car;
    event->raceFactor = 3;
    event->raceKind = game::kRaceStateStanding;
    event->goldThreshold = S("00:01:000");
    event->silverThreshold = S("59:00:000");
    event->bronzeThreshold = S("59:30:000");
    RaceController::careerEvent = event;
    RaceController::careerSeries = game::CareerSeriesOne::New();
    game::ProfileSync::EnsureInitialized();
    game::ProfileSync::UploadNeeded = false;
    RaceController* controller = StartRace(0);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    EXPECT_EQ(controller->cars->Count(), 0) << "the event's car is built without SpawnCar";
    EXPECT_EQ(game::GameGlobals::LastRaceSetting, 3);
    EXPECT_FALSE(scene.timer->resetLapTime);
    // The standing countdown: three counts and go, 1.1 s each.
    Ref<game::Countdown> countdown = Ref<game::RaceUiLoader>(controller->raceUi)->GetCountdown();
    ASSERT_EQ(countdown->texts->Count(), 4);
    EXPECT_EQ(servicestest::Utf8(countdown->texts->At(0).Get()), "3");
    RunFrames(60 * 3 + 20);
    EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
    player->FreezePhysics();
    Drive(
        player.Get(), 2.0f, [&] { return controller->finished; }, 2400);
    ASSERT_TRUE(controller->finished);
    EXPECT_EQ(game::RaceResults::GetGameMode(), 0);
    Ref<vantor::ManagedString> option = Ref<game::RaceOption>(game::GameMode::GetRaceOption(0))->GetName();
    const auto mark = [&](const char* medal)
    {
        return servicestest::Utf8(game::PlayerProfile::GetMedalMark(
            S(game::texts::kCareerGroupKey), event->seriesKey.Get(), S("3"), option.Get(), S(medal)));
    };
    EXPECT_EQ(mark(game::texts::kGoldKey), "");
    EXPECT_NE(mark(game::texts::kSilverKey), "");
    EXPECT_NE(mark(game::texts::kBronzeKey), "");
    EXPECT_TRUE(game::ProfileSync::UploadNeeded);
    EXPECT_NE(servicestest::Utf8(game::PlayerProfile::GetCareerBestResult(event->seriesKey.Get(), 3)), "");
    // The result panel offers leaving: its hidden callback saves and leaves for the career's scene, by way
    // of the profile synchronisation that the stored marks asked for (the achievements the event reached
    // have their own reveal scene: cleared here).
    game::RewardRevealScreen::PendingAchievements = game::Achievement::List::New();
    Ref<game::ResultNoticePanel> panel =
        Ref<ke::GameObject>(Ref<game::RaceUiLoader>(controller->raceUi)->resultPanel)
            ->GetComponent<game::ResultNoticePanel>();
    vantor::DelegateInvoke<void>(panel->onHidden.Get());
    RunFrames(60 * 2 + 90);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::ProfileSync)});
}

TEST_F(RaceControllerTest, ACareerEventFailedByFourWheelsOffShowsKindThreeWithoutAFinish)
{
    Ref<game::CareerEvent> event = game::CareerEvent::New();
    event->seriesKey = S("career_series_1");
    event->title = S("Event One");
    event->track = scene.definition;
    event->car = car;
    event->raceFactor = 1;
    event->raceKind = game::kRaceStateRolling;
    event->startSpeed = 60.0f;
    event->startGear = 3;
    event->goldThreshold = S("00:30:000");
    event->silverThreshold = S("00:40:000");
    event->bronzeThreshold = S("00:50:000");
    RaceController::careerEvent = event;
    RaceController* controller = StartRace(0);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    RunFrames(30);
    EXPECT_EQ(player->gearbox->gear, 3) << "held in the event's gear";
    EXPECT_NEAR(BodySpeedKmh(player.Get()), 60.0f, 1.0f);
    RunFrames(180);
    ASSERT_EQ(controller->raceState, game::kRaceStateRunning);
    vantor::DelegateInvoke<void>(player->fourWheelsOffEvent.Get());
    EXPECT_FALSE(controller->finished);
    EXPECT_FALSE(game::GameGlobals::RaceActive);
    Ref<ke::GameObject> shown = Ref<game::RaceUiLoader>(controller->raceUi)->resultPanel;
    ASSERT_NE(shown.Get(), nullptr);
    Ref<game::ResultNoticePanel> panel = shown->GetComponent<game::ResultNoticePanel>();
    EXPECT_FALSE(Ref<ke::GameObject>(panel->icon->GetGameObject())->get_activeSelf())
        << "kinds from 3 carry no icon";
    EXPECT_EQ(servicestest::Utf8(panel->subtitleLabel->GetText()), "Off the track");
    // The handlers are gone: a second incident shows nothing more.
    EXPECT_EQ(player->fourWheelsOffEvent.Get(), nullptr);
    // A career event's car is not in the switch list: the switch fails and keeps the car.
    EXPECT_EQ(Raised([&] { controller->SwitchToNextCar(); }), "ArgumentOutOfRangeException");
    EXPECT_EQ(RaceController::playerCar.Get(), player.Get());
    vantor::DelegateInvoke<void>(panel->onHidden.Get());
    RunFrames(60 * 2 + 90);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::RaceRewards)});
}

TEST_F(RaceControllerTest, ModeThreeBanksTheDriftScoreAtTheTimeLimitAndStoresItAsTheBest)
{
    scene.definition->timeLimit = 2.0f;
    RaceController* controller = StartRace(3);
    EXPECT_FALSE(Ref<ke::GameObject>(scene.timer->GetGameObject())->get_activeSelf());
    Ref<game::DriftScore> score = Ref<game::RaceUiLoader>(controller->raceUi)->GetDriftScore();
    ASSERT_NE(score.Get(), nullptr);
    EXPECT_EQ(score->source.Get(), RaceController::playerCar->bodyMotion.Get());
    // The help panel closes: the fade (0.8 s) then the start sequence's 5 s lead, three counts and go.
    controller->OnHelpPanelClosed();
    RunFrames(48 + 300 + 200);
    ASSERT_EQ(controller->raceState, game::kRaceStateRunning);
    score->pending = 0;
    score->total = 1234;
    RunFrames(150);
    ASSERT_TRUE(controller->finished);
    EXPECT_EQ(game::RaceResults::GetScore(), 1234);
    Ref<game::GameMode> mode = game::GameMode::FindById(3);
    Ref<game::CarController> player = RaceController::playerCar;
    EXPECT_EQ(servicestest::Utf8(game::PlayerProfile::GetRaceBestResult(
                  scene.definition->GetId(), mode->key.Get(),
                  Ref<game::CarInfo>(Ref<game::GarageCar>(player->garageCar)->carInfo)->GetName())),
              "1234");
}

// The first race driven for real: the lap on the keys with the waypoint driver steering. The whole flow runs
// twice in one process, the scene built afresh and the random generators reseeded in between: the lap time and
// the poses along the lap repeat bit for bit.
TEST_F(RaceControllerTest, TheFirstRaceStartsOneFrameAfterTheSetUpPausesAtGoAndLeavesForTheResults)
{
    const DrivenRace first = RunFirstRace();
    TearDown();
    SetUp();
    const DrivenRace second = RunFirstRace();
    ASSERT_GT(first.poses.size(), 0u);
    ASSERT_EQ(second.poses.size(), first.poses.size());
    EXPECT_EQ(std::memcmp(second.poses.data(), first.poses.data(), first.poses.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&second.raceTime, &first.raceTime, sizeof(float)), 0)
        << second.raceTime << " against " << first.raceTime;
}

TEST_F(RaceControllerTest, AReplayPlaysTheLastRacesGhostAtOnceAndLeavesForTheMainMenuAtItsEnd)
{
    // The last race's car and ghost, kept across the scene load.
    game::RaceCarryOver* store = AddBehaviour<game::RaceCarryOver>(MakeObject("KeptStore"));
    store->Car = car;
    Ref<game::GhostFrame::List> frames = game::GhostFrame::List::New();
    for (int i = 0; i < 30; ++i)
    {
        Ref<game::GhostFrame> frame = game::GhostFrame::New();
        frame->Time = static_cast<float>(i) / 60.0f;
        frames->Add(frame);
    }
    store->GhostFrames = frames;
    RaceController* controller = StartRace(game::kGameModeReplay);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
    EXPECT_EQ(game::GameGlobals::RacePhase, 2);
    EXPECT_TRUE(player->ghost->Playing);
    EXPECT_FALSE(player->gearbox->shiftEnabled) << "a replay never shifts";
    EXPECT_FALSE(player->ghost->Recording);
    RunFrames(60 + 60 * 2 + 90);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::MainMenu)});
}

TEST_F(RaceControllerTest, KeysDriveByTheKeySchemeAndShiftOnlyWithTheManualGearbox)
{
    RaceController* controller = StartRace(2);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    game::GameGlobals::ControlScheme = 4;
    Input().SetKeyState(273, true); // up: throttle
    Input().SetKeyState(' ', true); // handbrake
    Input().SetKeyState(275, true); // right
    RunFrames(20);
    EXPECT_GT(player->drivetrain->pedals->throttle, 0.0f);
    EXPECT_EQ(player->drivetrain->pedals->brake, 0.0f);
    EXPECT_TRUE(player->drivetrain->handbrakeInput);
    EXPECT_TRUE(player->steering->keyRight);
    EXPECT_FALSE(player->steering->keyLeft);
    Input().SetKeyState(273, false);
    Input().SetKeyState(' ', false);
    Input().SetKeyState(275, false);
    Input().SetKeyState(274, true); // down: brake
    RunFrames(20);
    EXPECT_GT(player->drivetrain->pedals->brake, 0.0f);
    EXPECT_FALSE(player->drivetrain->handbrakeInput);
    Input().SetKeyState(274, false);
    // Shifts: ignored with the automatic gearbox, taken with the manual one.
    Ref<game::Gearbox> box = player->gearbox;
    box->shiftEnabled = true;
    const int32_t gear = box->gear;
    game::GameGlobals::DriveModeOption = 0;
    Input().SetKeyState('a', true);
    RunFrame();
    Input().SetKeyState('a', false);
    RunFrames(60);
    EXPECT_EQ(box->gear, gear);
    game::GameGlobals::DriveModeOption = 1;
    Input().SetKeyState('a', true);
    RunFrame();
    Input().SetKeyState('a', false);
    RunFrames(60);
    EXPECT_EQ(box->gear, gear + 1);
    // The HUD's shift-up button shifts through the controller.
    vantor::DelegateInvoke<void>(Ref<game::HudTouchButton>(scene.hud->extraControlA)->onClick.Get());
    RunFrames(60);
    EXPECT_EQ(box->gear, gear + 2);
    game::GameGlobals::DriveModeOption = 0;
    (void)controller;
}

TEST_F(RaceControllerTest, TheTrackLoaderTakesTheLoadedTrackAndItsTracker)
{
    ::GameObject& screenObject = MakeObject("Screen");
    game::RaceLoadingScreen* screen = AddBehaviour<game::RaceLoadingScreen>(screenObject);
    screen->Enqueue(S(gametest::kRaceTrackPrefab), S(game::texts::kRaceLoadingTrackKey));
    screen->Begin();
    for (int frame = 0; frame < 30 && !screen->loaded; ++frame)
        RunFrame();
    ASSERT_TRUE(screen->loaded);
    // The track loader takes the track and its tracker; without the track it raises.
    Ref<game::TrackLoader> loader = game::TrackLoader::New();
    loader->Load(S(gametest::kRaceTrackPrefab));
    EXPECT_NE(loader->GetTracker(), nullptr);
    screen->indexByName = game::RaceLoadingScreen::IndexTable::New();
    EXPECT_EQ(Raised([&] { loader->Load(S(gametest::kRaceTrackPrefab)); }), "NullReferenceException");
}
} // namespace
} // namespace racecontrollertest
