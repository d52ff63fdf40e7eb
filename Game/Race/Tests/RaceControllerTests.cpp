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
#include "Game/Tests/Support/DrivenCar.h"
#include "Game/Tests/Support/RaceScene.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/Career.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TargetTimes.h"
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
    // The scripted player on the keys of scheme 4, the waypoint driver steering: full throttle (or up to
    // `straightKmh`) on the straights up to a braking point before each bend (for a deceleration of
    // `kBrakeDecel`), the bends at `bendKmh`; throttle below the wanted speed, brakes 5 km/h above it. Real
    // physics throughout. The driver turns its value at a rate proportional to the bearing up to the garage
    // car's steering angle, whatever the speed: the drives set that angle to kDrivenSteerAngle first (the
    // game data's 45 degrees swing the car off the road).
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
    static constexpr float kBrakeDecel = 5.0f;                                 // [m/s^2] planned
    static constexpr float kDrivenSteerAngle = gametest::kDrivenSteeringAngle; // [degrees]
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
        return toBend > braking + 5.0f ? straightKmh : bendKmh;
    }
    // [km/h] wanted on the straights: flat out, or a cap (past about 100 km/h the driver's swings grow on
    // the straights, and a car that reaches the braking point swinging leaves the road in the bend).
    float straightKmh = 300.0f;
    static constexpr float kCappedStraightKmh = 95.0f;
    KeyDriveLog DriveWithKeys(game::CarController* car, float bendKmh, const std::function<bool()>& done,
                              int frames, const std::function<void(int frame)>& eachFrame = {})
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
            if (eachFrame)
                eachFrame(log.frames);
            RunFrame();
            if (std::fabs(at.z) < 0.5f * scene.track.options.straight)
                log.topKmh = std::max(log.topKmh, BodySpeedKmh(car));
            log.upshifts += held->gearbox->gear > gear ? 1 : 0;
            gear = held->gearbox->gear;
            int off = 0;
            for (const Ref<ke::Transform>& wheel :
                 {held->wheelObjFL, held->wheelObjFR, held->wheelObjRL, held->wheelObjRR})
            {
                const ke::Vector3 w = wheel->get_position();
                off += std::fabs(scene.track.OffsetFromCentre(Vector3f(w.x, 0.0f, w.z))) >
                               scene.track.options.roadHalfWidth
                           ? 1
                           : 0;
            }
            log.fourWheelsOffFrames += off == 4 ? 1 : 0;
            log.widest =
                std::max(log.widest, std::fabs(scene.track.OffsetFromCentre(Vector3f(at.x, 0.0f, at.z))));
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
    // The waypoint driver on the car, heading for the nearest marker ahead of the body (the driver starts at
    // the course's first marker, which lies behind a car on the grid).
    static game::WaypointDriver* AddWaypointDriver(game::CarController* car)
    {
        Ref<game::WaypointDriver> driver =
            Ref<game::CarController>(car)->GetGameObject()->AddComponent<game::WaypointDriver>();
        gametest::PointDriverAhead(*driver);
        return driver.Get();
    }
    static float OffsetOf(const gametest::TestTrack& track, const ke::Vector3& at)
    {
        return track.OffsetFromCentre(Vector3f(at.x, 0.0f, at.z));
    }
    static void AppendPose(std::vector<float>& poses, game::CarController* car)
    {
        Ref<ke::Transform> body = Ref<game::CarController>(car)->body;
        const ke::Vector3 p = body->get_position();
        const ke::Quaternion q = body->get_rotation();
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    // Off the road on the outside of the loop, for real: braked to 60 km/h with the waypoint driver steering,
    // then the driver switched off and the steering held 3 degrees to the right (outward) at 50 km/h until
    // the body is 1.5 m further out, then straight on until `done` (the wheels on the verge); the driver then
    // takes over again toward the nearest marker ahead. Frames driven.
    int LeaveTheRoad(game::CarController* car, const std::function<bool()>& done, int frames,
                     std::vector<float>* poses = nullptr)
    {
        Ref<game::CarController> held = car;
        Ref<game::WaypointDriver> driver = held->waypointDriver;
        game::GameGlobals::ControlScheme = 4;
        int frame = 0;
        for (; frame < frames && BodySpeedKmh(car) > 60.0f; ++frame)
        {
            Input().SetKeyState(273, false);
            Input().SetKeyState(274, true);
            RunFrame();
        }
        driver->set_enabled(false);
        const float from = OffsetOf(scene.track, Ref<ke::Transform>(held->body)->get_position());
        for (; frame < frames && !done(); ++frame)
        {
            const float kmh = BodySpeedKmh(car);
            Input().SetKeyState(273, kmh < 50.0f);
            Input().SetKeyState(274, kmh > 55.0f);
            const float out = OffsetOf(scene.track, Ref<ke::Transform>(held->body)->get_position());
            driver->steer = out < from + 1.5f ? 3.0f : 0.0f;
            RunFrame();
            if (poses != nullptr && frame % 30 == 0)
                AppendPose(*poses, car);
        }
        Input().SetKeyState(273, false);
        Input().SetKeyState(274, false);
        driver->set_enabled(true);
        gametest::PointDriverAhead(*driver);
        return frame;
    }
    // Two runs of a flow, each in a scene built afresh with the generators reseeded: the same poses and times
    // bit for bit (the second may be a prefix of the first).
    static void ExpectSameRun(const std::vector<float>& first, const std::vector<float>& second)
    {
        ASSERT_GT(second.size(), 0u);
        ASSERT_LE(second.size(), first.size());
        EXPECT_EQ(std::memcmp(second.data(), first.data(), second.size() * sizeof(float)), 0);
    }
    // The first race (mode 4, one lap), started and driven on the keys to the results; what it drove.
    struct DrivenRace
    {
        std::vector<float> poses;
        float raceTime = 0.0f; // [s]
        float penalty = 0.0f;  // [s]
        int32_t score = 0;
        bool finished = false; // the race reached its finish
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
        EXPECT_FALSE(ke::Object::Exists(game::LeaderboardScreen::Instance.Get()))
            << "mode 4 has no leaderboard";
        // One lap, the time notice, then straight to the results.
        const KeyDriveLog log = DriveWithKeys(
            player.Get(), kBendKmh, [&] { return controller->finished; }, 60 * 120);
        EXPECT_TRUE(controller->finished);
        EXPECT_EQ(log.fourWheelsOffFrames, 0);
        ExpectGatesInOrder(log.gateOrder,
                           Ref<game::CheckpointTracker>(game::CheckpointTracker::instance)->gates->Count(),
                           1);
        EXPECT_EQ(servicestest::Utf8(game::RaceResults::GetRaceTimeText()),
                  servicestest::Utf8(scene.timer->FormatTotal()));
        EXPECT_EQ(game::RaceResults::GetRaceTime(), scene.timer->GetTotalTime());
        EXPECT_GT(game::RaceResults::GetRaceTime(), 30.0f) << "the results show the lap's time";
        EXPECT_EQ(servicestest::Utf8(scene.hud->noticeBanner->GetTitle()), "Your time");
        out.poses = log.poses;
        out.raceTime = game::RaceResults::GetRaceTime();
        RunFrames(60 * 5 + 60 * 2 + 90);
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::Results)});
        RaceController::firstRaceHelp = false;
        return out;
    }
    // The career event of three laps from a standing start, driven on the keys for at most `frames` frames
    // after go; when that reaches the finish, its results and the way out. What it drove.
    DrivenRace RunCareerEvent(int frames)
    {
        DrivenRace out;
        straightKmh = kCappedStraightKmh;
        servicestest::ScopedLevelLoadRecorder::Loads().clear();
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
        EXPECT_NE(player.Get(), nullptr);
        if (!player)
            return out;
        EXPECT_EQ(player->garageCar.Get(), car.Get()) << "the event's car";
        EXPECT_EQ(controller->cars->Count(), 0) << "the event's car is built without SpawnCar";
        EXPECT_EQ(game::GameGlobals::LastRaceSetting, 3);
        EXPECT_EQ(scene.timer->lapCount, 3);
        EXPECT_FALSE(scene.timer->resetLapTime);
        gametest::SetDrivenSteeringAngle(*player);
        AddWaypointDriver(player.Get());
        // The standing countdown: three counts and go, 1.1 s each; the car stands until go.
        Ref<game::Countdown> countdown = Ref<game::RaceUiLoader>(controller->raceUi)->GetCountdown();
        EXPECT_EQ(countdown->texts->Count(), 4);
        EXPECT_EQ(servicestest::Utf8(countdown->texts->At(0).Get()), "3");
        game::GameGlobals::ControlScheme = 4;
        Input().SetKeyState(273, true);
        RunFrames(60 * 3);
        EXPECT_NE(controller->raceState, game::kRaceStateRunning);
        EXPECT_LT(BodySpeedKmh(player.Get()), 1.0f) << "standing until go";
        RunFrames(20);
        Input().SetKeyState(273, false);
        EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
        const KeyDriveLog log = DriveWithKeys(
            player.Get(), kBendKmh, [&] { return controller->finished; }, frames);
        out.poses = log.poses;
        out.finished = controller->finished;
        if (!controller->finished)
            return out;
        EXPECT_EQ(log.fourWheelsOffFrames, 0);
        ExpectGatesInOrder(log.gateOrder,
                           Ref<game::CheckpointTracker>(game::CheckpointTracker::instance)->gates->Count(),
                           3);
        EXPECT_EQ(scene.timer->currentLap, 3);
        EXPECT_EQ(game::RaceResults::GetGameMode(), 0);
        // Silver: gold's minute is out of reach, silver's hour is not; the silver and bronze marks stored,
        // the best result, and the upload asked for.
        Ref<vantor::ManagedString> result = scene.timer->GetLapText();
        EXPECT_EQ(game::CareerEvent::ComputeMedal(result.Get(), event.Get()), 1)
            << servicestest::Utf8(result.Get());
        Ref<vantor::ManagedString> option =
            Ref<game::RaceOption>(game::GameMode::GetRaceOption(0))->GetName();
        const auto mark = [&](const char* medal)
        {
            return servicestest::Utf8(game::PlayerProfile::GetMedalMark(
                S(game::texts::kCareerGroupKey), event->seriesKey.Get(), S("3"), option.Get(), S(medal)));
        };
        EXPECT_EQ(mark(game::texts::kGoldKey), "");
        EXPECT_NE(mark(game::texts::kSilverKey), "");
        EXPECT_NE(mark(game::texts::kBronzeKey), "");
        EXPECT_TRUE(game::ProfileSync::UploadNeeded);
        EXPECT_EQ(servicestest::Utf8(game::PlayerProfile::GetCareerBestResult(event->seriesKey.Get(), 3)),
                  servicestest::Utf8(result.Get()));
        // The result panel offers leaving: its hidden callback saves and leaves for the career's scene, by
        // way of the profile synchronisation that the stored marks asked for (the achievements the event
        // reached have their own reveal scene: cleared here).
        game::RewardRevealScreen::PendingAchievements = game::Achievement::List::New();
        Ref<ke::GameObject> shown = Ref<game::RaceUiLoader>(controller->raceUi)->resultPanel;
        EXPECT_NE(shown.Get(), nullptr);
        if (!shown)
            return out;
        Ref<game::ResultNoticePanel> panel = shown->GetComponent<game::ResultNoticePanel>();
        vantor::DelegateInvoke<void>(panel->onHidden.Get());
        RunFrames(60 * 2 + 90);
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::ProfileSync)});
        return out;
    }
    // The career event of one lap from a rolling start at 60 km/h, driven off the road until it fails.
    DrivenRace RunFailedCareerEvent()
    {
        DrivenRace out;
        servicestest::ScopedLevelLoadRecorder::Loads().clear();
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
        EXPECT_NE(player.Get(), nullptr);
        if (!player)
            return out;
        gametest::SetDrivenSteeringAngle(*player);
        AddSurfaceProbes(player.Get());
        AddWaypointDriver(player.Get());
        RunFrames(30);
        EXPECT_EQ(player->gearbox->gear, 3) << "held in the event's gear";
        EXPECT_NEAR(BodySpeedKmh(player.Get()), 60.0f, 1.0f);
        RunFrames(180);
        EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
        // Onto the verge until the event fails: the panel of kind 3, no finish, the race input off.
        Ref<game::RaceUiLoader> ui = controller->raceUi;
        const int frames = LeaveTheRoad(
            player.Get(), [&] { return ui->resultPanel.Get() != nullptr; }, 60 * 20, &out.poses);
        EXPECT_LT(frames, 60 * 20);
        EXPECT_GT(std::fabs(OffsetOf(scene.track, Ref<ke::Transform>(player->body)->get_position())),
                  scene.track.options.roadHalfWidth);
        EXPECT_FALSE(controller->finished);
        EXPECT_FALSE(game::GameGlobals::RaceActive);
        Ref<ke::GameObject> shown = ui->resultPanel;
        EXPECT_NE(shown.Get(), nullptr);
        if (!shown)
            return out;
        Ref<game::ResultNoticePanel> panel = shown->GetComponent<game::ResultNoticePanel>();
        EXPECT_FALSE(Ref<ke::GameObject>(panel->icon->GetGameObject())->get_activeSelf())
            << "kinds from 3 carry no icon";
        EXPECT_EQ(servicestest::Utf8(panel->subtitleLabel->GetText()), "Off the track");
        // The handlers are gone: a second incident shows nothing more.
        EXPECT_EQ(player->fourWheelsOffEvent.Get(), nullptr);
        // A career event's car is not in the switch list: the switch fails and keeps the car.
        EXPECT_EQ(Raised([&] { controller->SwitchToNextCar(); }), "ArgumentOutOfRangeException");
        EXPECT_EQ(RaceController::playerCar.Get(), player.Get());
        // The car brakes to a stop on the verge.
        RunFrames(60 * 3);
        EXPECT_EQ(player->drivetrain->pedals->brake, 1.0f);
        EXPECT_LT(BodySpeedKmh(player.Get()), 5.0f);
        AppendPose(out.poses, player.Get());
        vantor::DelegateInvoke<void>(panel->onHidden.Get());
        RunFrames(60 * 2 + 90);
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::RaceRewards)});
        return out;
    }
    // Mode three with a time limit of kDriftSeconds: driven on the keys, the handbrake held for the first
    // kHandbrakeFrames frames in each bend.
    static constexpr float kDriftSeconds = 24.0f;
    static constexpr int kHandbrakeFrames = 40;
    DrivenRace RunModeThree()
    {
        DrivenRace out;
        straightKmh = kCappedStraightKmh;
        servicestest::ScopedLevelLoadRecorder::Loads().clear();
        scene.definition->timeLimit = kDriftSeconds;
        car->setupValue = kDrivenSteerAngle;
        RaceController* controller = StartRace(3);
        EXPECT_FALSE(Ref<ke::GameObject>(scene.timer->GetGameObject())->get_activeSelf());
        Ref<game::DriftScore> score = Ref<game::RaceUiLoader>(controller->raceUi)->GetDriftScore();
        EXPECT_NE(score.Get(), nullptr);
        Ref<game::CarController> player = RaceController::playerCar;
        if (!score || !player)
            return out;
        EXPECT_EQ(score->source.Get(), player->bodyMotion.Get());
        AddWaypointDriver(player.Get());
        // The help panel closes: the fade (0.8 s) then the start sequence's 5 s lead, three counts and go.
        controller->OnHelpPanelClosed();
        RunFrames(48 + 300 + 200);
        EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
        EXPECT_TRUE(scene.timeLimit->running);
        const float half = 0.5f * scene.track.options.straight;
        int inBend = 0;
        const KeyDriveLog log = DriveWithKeys(
            player.Get(), kBendKmh, [&] { return controller->finished; }, 60 * int(kDriftSeconds + 5.0f),
            [&](int)
            {
                const ke::Vector3 at = Ref<ke::Transform>(player->body)->get_position();
                inBend = std::fabs(at.z) > half ? inBend + 1 : 0;
                Input().SetKeyState(' ', inBend > 0 && inBend <= kHandbrakeFrames);
            });
        Input().SetKeyState(' ', false);
        EXPECT_TRUE(controller->finished);
        if (!controller->finished)
            return out;
        EXPECT_NEAR(float(log.frames) / 60.0f, kDriftSeconds, 0.1f) << "the time limit ends the race";
        EXPECT_EQ(scene.timeLimit->secondsLeft, 0.0f);
        EXPECT_EQ(score->pending, 0) << "banked";
        EXPECT_EQ(game::RaceResults::GetScore(), score->total);
        EXPECT_GT(score->total, 0) << "the handbrake's drift scored";
        Ref<game::GameMode> mode = game::GameMode::FindById(3);
        EXPECT_EQ(servicestest::Utf8(game::PlayerProfile::GetRaceBestResult(
                      scene.definition->GetId(), mode->key.Get(),
                      Ref<game::CarInfo>(Ref<game::GarageCar>(player->garageCar)->carInfo)->GetName())),
                  std::to_string(score->total));
        out.poses = log.poses;
        out.score = score->total;
        return out;
    }
    // Mode two (two laps, the intro), driven on the keys for at most `frames` frames after go; when that
    // reaches the finish, what it recorded. What it drove.
    DrivenRace RunModeTwo(int frames)
    {
        DrivenRace out;
        servicestest::ScopedLevelLoadRecorder::Loads().clear();
        car->setupValue = kDrivenSteerAngle;
        RaceController* controller = StartRace(2);
        EXPECT_TRUE(Ref<game::RaceLoadingScreen>(game::RaceLoadingScreen::instance)->loaded);
        Ref<game::CarController> player = RaceController::playerCar;
        EXPECT_NE(player.Get(), nullptr);
        if (!player)
            return out;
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
        // keys with the waypoint driver steering, under real physics: up the gears on the straights, through
        // the gates in order, never with four wheels off the road.
        AddWaypointDriver(player.Get());
        controller->OnHelpPanelClosed();
        RunFrames(48 + 300 + 200);
        EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
        EXPECT_TRUE(Ref<ke::GameObject>(scene.hud->pauseButton->GetGameObject())->get_activeSelf());
        const KeyDriveLog log = DriveWithKeys(
            player.Get(), kBendKmh, [&] { return controller->finished; }, frames);
        out.poses = log.poses;
        out.finished = controller->finished;
        if (!controller->finished)
            return out;
        EXPECT_GT(log.topKmh, 100.0f);
        EXPECT_GE(log.upshifts, 5) << "neutral to third on the first straight, second to third on each after";
        EXPECT_EQ(log.fourWheelsOffFrames, 0);
        EXPECT_LT(log.widest, scene.track.options.roadHalfWidth);
        ExpectGatesInOrder(log.gateOrder,
                           Ref<game::CheckpointTracker>(game::CheckpointTracker::instance)->gates->Count(),
                           2);
        EXPECT_GT(log.frames, 60 * 50) << "two laps of 914 m at no more than 120 km/h";
        EXPECT_EQ(scene.timer->currentLap, 2);
        EXPECT_EQ(game::RaceResults::GetResultIndex(), scene.timer->GetBestLapNumber());
        EXPECT_EQ(game::RaceResults::GetRaceTime(), scene.timer->GetTotalTime());
        out.raceTime = game::RaceResults::GetRaceTime();
        return out;
    }
    // The keys test's drive (mode two after go); the body's poses after each key.
    std::vector<float> RunKeys()
    {
        std::vector<float> poses;
        RaceController* controller = StartRace(2);
        Ref<game::CarController> player = RaceController::playerCar;
        EXPECT_NE(player.Get(), nullptr);
        if (!player)
            return poses;
        controller->OnHelpPanelClosed();
        RunFrames(48 + 300 + 200);
        EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
        game::GameGlobals::ControlScheme = 4;
        Ref<ke::Transform> body = player->body;
        const ke::Vector3 from = body->get_position();
        const float fromYaw = body->GetEulerAngles().y;
        Input().SetKeyState(273, true); // up: throttle
        RunFrames(180);
        EXPECT_EQ(player->drivetrain->pedals->throttle, 1.0f);
        EXPECT_EQ(player->drivetrain->pedals->brake, 0.0f);
        EXPECT_GT(BodySpeedKmh(player.Get()), 20.0f);
        EXPECT_GT(body->get_position().z - from.z, 5.0f) << "up the right straight";
        EXPECT_NEAR(body->GetEulerAngles().y, fromYaw, 1.0f) << "straight on without a steering key";
        AppendPose(poses, player.Get());
        Input().SetKeyState(275, true); // right
        RunFrames(30);
        EXPECT_TRUE(player->steering->keyRight);
        EXPECT_FALSE(player->steering->keyLeft);
        EXPECT_GT(body->GetEulerAngles().y, fromYaw + 2.0f) << "turned to the right";
        EXPECT_GT(body->get_position().x, from.x);
        AppendPose(poses, player.Get());
        Input().SetKeyState(275, false);
        Input().SetKeyState(' ', true); // handbrake
        RunFrame();
        EXPECT_TRUE(player->drivetrain->handbrakeInput);
        Input().SetKeyState(' ', false);
        Input().SetKeyState(273, false);
        const float fast = BodySpeedKmh(player.Get());
        Input().SetKeyState(274, true); // down: brake
        RunFrames(60);
        EXPECT_GT(player->drivetrain->pedals->brake, 0.0f);
        EXPECT_EQ(player->drivetrain->pedals->throttle, 0.0f);
        EXPECT_FALSE(player->drivetrain->handbrakeInput);
        EXPECT_LT(BodySpeedKmh(player.Get()), fast - 10.0f);
        AppendPose(poses, player.Get());
        Input().SetKeyState(274, false);
        // Shifts: ignored with the automatic gearbox, taken with the manual one (at a steady speed, the
        // automatic's own shifts out of the way: the car coasts).
        Ref<game::Gearbox> box = player->gearbox;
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
        AppendPose(poses, player.Get());
        return poses;
    }
    // Mode one (one lap, rolling start, penalties), started and driven on the keys to the results.
    DrivenRace RunModeOne()
    {
        DrivenRace out;
        straightKmh = kCappedStraightKmh;
        servicestest::ScopedLevelLoadRecorder::Loads().clear();
        game::GameGlobals::ControlScheme = 4;
        UseListedBodyKit();
        RaceController* controller = StartRace(1);
        AddShowcase(controller);
        Ref<game::CarController> player = RaceController::playerCar;
        EXPECT_NE(player.Get(), nullptr);
        if (!player)
            return out;
        EXPECT_EQ(controller->raceState, game::kRaceStateRolling);
        EXPECT_EQ(game::GameGlobals::LastRaceSetting, 1);
        EXPECT_TRUE(player->offTrackPenalty && player->collisionPenalty);
        EXPECT_NE(player->garageCar.Get(), car.Get()) << "a fresh garage car of the selected model";
        const int32_t gear = Ref<game::Drivetrain>(player->drivetrain)->SelectGearForSpeed(100.0f);
        EXPECT_EQ(controller->rollingStartGear, gear);
        EXPECT_FALSE(player->drivetrain->enabled);
        EXPECT_TRUE(Ref<game::CarSteering>(player->steering)->steeringLocked);
        gametest::SetDrivenSteeringAngle(*player);
        AddSurfaceProbes(player.Get());
        Ref<game::WaypointDriver> driver = AddWaypointDriver(player.Get());
        // Held during the countdown (2 s, then ready, ready, go at 1.1 s each), the throttle key down or not.
        Input().SetKeyState(273, true);
        RunFrames(200);
        EXPECT_EQ(controller->raceState, game::kRaceStateRolling);
        EXPECT_EQ(player->gearbox->gear, gear);
        EXPECT_NEAR(BodySpeedKmh(player.Get()), 100.0f, 1.0f);
        RunFrames(60);
        Input().SetKeyState(273, false);
        EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
        EXPECT_TRUE(player->drivetrain->enabled);
        EXPECT_TRUE(player->gearbox->shiftEnabled);
        EXPECT_FALSE(player->steering->steeringLocked);
        EXPECT_TRUE(scene.timer->running);
        EXPECT_EQ(scene.timer->penaltyTime, 0.0f);
        EXPECT_TRUE(game::RaceResults::GetCleanLaps()->At(0));
        // Onto the verge: every frame with the four wheels on it costs its time, and the clean lap is lost
        // once, with the mode's notice.
        LeaveTheRoad(
            player.Get(), [&] { return scene.timer->penaltyTime >= 0.5f; }, 60 * 20);
        EXPECT_GE(scene.timer->penaltyTime, 0.5f);
        EXPECT_FALSE(game::RaceResults::GetCleanLaps()->At(0));
        EXPECT_EQ(servicestest::Utf8(scene.messageLabel->label->GetText()), "Clean lap lost");
        scene.messageLabel->label->SetText(S("-"));
        vantor::DelegateInvoke<void>(player->penaltyEvent.Get());
        EXPECT_EQ(servicestest::Utf8(scene.messageLabel->label->GetText()), "-") << "once per lap";
        // Back on the road, then overturned (raised here): put back at the respawn point nearest the body.
        DriveWithKeys(
            player.Get(), kBendKmh, [] { return false; }, 60 * 3);
        Ref<ke::Transform> point = Ref<game::RespawnPoints>(game::RespawnPoints::instance)
                                       ->FindNearest(Ref<ke::Transform>(player->body)->get_position());
        vantor::DelegateInvoke<void>(player->overturnedEvent.Get());
        const ke::Vector3 placed = Ref<ke::Transform>(player->body)->get_position();
        EXPECT_NEAR(placed.x, point->get_position().x, 0.5f);
        EXPECT_NEAR(placed.z, point->get_position().z, 0.5f);
        gametest::PointDriverAhead(*driver);
        EXPECT_EQ(Raised([&] { controller->SwitchToNextCar(); }), "(nothing raised)");
        EXPECT_EQ(RaceController::playerCar.Get(), player.Get()) << "one car: the switch keeps it";
        // On round to the finish.
        const float penalty = scene.timer->penaltyTime;
        const KeyDriveLog log = DriveWithKeys(
            player.Get(), kBendKmh, [&] { return controller->finished; }, 60 * 150);
        EXPECT_TRUE(controller->finished);
        if (!controller->finished)
            return out;
        EXPECT_EQ(log.fourWheelsOffFrames, 0);
        EXPECT_EQ(scene.timer->penaltyTime, penalty) << "no more penalties on the road";
        EXPECT_EQ(game::RaceResults::GetGameMode(), 1);
        EXPECT_EQ(game::RaceResults::GetRaceTime(), scene.timer->GetTotalTime());
        EXPECT_GT(game::RaceResults::GetRaceTime(), scene.timer->penaltyTime + 30.0f)
            << "the lap and its penalties";
        EXPECT_EQ(game::RaceResults::GetResultIndex(), 0);
        EXPECT_EQ(servicestest::Utf8(game::RaceResults::GetRaceTimeText()),
                  servicestest::Utf8(scene.timer->FormatTotal()));
        EXPECT_FALSE(game::GameGlobals::RaceActive);
        EXPECT_EQ(player->drivetrain->pedals->brake, 1.0f);
        // The target comparison: the total with its penalties against the mode's target time on the track.
        Ref<game::TargetTime> target = game::TargetTimeTable::Find(1, 1, scene.definition->GetId());
        EXPECT_NE(target.Get(), nullptr);
        if (!target)
            return out;
        EXPECT_EQ(game::RaceResults::targetBeaten,
                  game::TargetTimeTable::IsBeaten(scene.timer->FormatTotal(), target->GetTimeText()));
        EXPECT_TRUE(game::RaceResults::targetBeaten)
            << servicestest::Utf8(scene.timer->FormatTotal()) << " against "
            << servicestest::Utf8(target->GetTimeText()) << ": a lap near 90 s with its penalties";
        EXPECT_EQ(game::RaceResults::GetAchievedValue(), target->GetReward());
        // The notice banner shows the time and hides itself after 5 s; without a player name the beaten
        // target goes on to the 1-s fade and the reward showcase, whose end saves and leaves (2 s) for the
        // results.
        EXPECT_EQ(servicestest::Utf8(scene.hud->noticeBanner->GetSubtitle()),
                  servicestest::Utf8(scene.timer->FormatTotal()));
        out.poses = log.poses;
        out.raceTime = game::RaceResults::GetRaceTime();
        out.penalty = scene.timer->penaltyTime;
        out.finished = true;
        driver->set_enabled(false); // the showcase takes the body it steers
        RunFrames(60 * 5 + 60 + 30);
        EXPECT_TRUE(Ref<ke::GameObject>(controller->showcaseRoot)->get_activeSelf());
        RunFrames(60 * 6 + 60 * 2 + 90);
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::Results)});
        EXPECT_EQ(game::GameGlobals::RacePhase, 0);
        return out;
    }
};

// Mode two driven for real, flat out on the straights. Run again in a scene built afresh, its first 40 s
// after go repeat bit for bit (a second full race would add a minute and more under the sanitizers).
TEST_F(RaceControllerTest, ModeTwoStartsOnTheGridWithTheIntroAndRecordsItsBestLapAfterTwoLaps)
{
    const DrivenRace first = RunModeTwo(60 * 150);
    EXPECT_TRUE(first.finished);
    TearDown();
    SetUp();
    const DrivenRace second = RunModeTwo(60 * 40);
    ExpectSameRun(first.poses, second.poses);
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
// Mode one driven for real: held at 100 km/h until go, then one lap on the keys with the waypoint driver
// steering, off the road once for real (time penalties and the clean lap lost), put back once at a respawn
// point; the lap and penalties against the target time (beaten: the reward showcase, then the results).
// Twice in one process: the same lap bit for bit.
TEST_F(RaceControllerTest, ModeOneHoldsTheCarAtItsRollingSpeedUntilGoThenRacesOneLap)
{
    const DrivenRace first = RunModeOne();
    TearDown();
    SetUp();
    const DrivenRace second = RunModeOne();
    EXPECT_TRUE(first.finished);
    ASSERT_EQ(second.poses.size(), first.poses.size());
    ExpectSameRun(first.poses, second.poses);
    EXPECT_EQ(std::memcmp(&second.raceTime, &first.raceTime, sizeof(float)), 0)
        << second.raceTime << " against " << first.raceTime;
    EXPECT_EQ(std::memcmp(&second.penalty, &first.penalty, sizeof(float)), 0);
}

// A career event driven for real: the standing start, three laps on the keys with the waypoint driver
// steering, silver. Run again in a scene built afresh, its first 40 s after go repeat bit for bit (a second
// full race would add three minutes under the sanitizers).
TEST_F(RaceControllerTest, ACareerEventWithAStandingStartRunsThreeLapsAndStoresItsSilverMarks)
{
    const DrivenRace first = RunCareerEvent(60 * 300);
    EXPECT_TRUE(first.finished);
    TearDown();
    SetUp();
    const DrivenRace second = RunCareerEvent(60 * 40);
    ExpectSameRun(first.poses, second.poses);
}

// A career event failed for real: from the rolling start the car leaves the road until its four wheels are
// on the verge. Twice in one process: the same drive bit for bit.
TEST_F(RaceControllerTest, ACareerEventFailedByFourWheelsOffShowsKindThreeWithoutAFinish)
{
    const DrivenRace first = RunFailedCareerEvent();
    TearDown();
    SetUp();
    const DrivenRace second = RunFailedCareerEvent();
    ASSERT_EQ(second.poses.size(), first.poses.size());
    ExpectSameRun(first.poses, second.poses);
}

// Mode three driven for real: up the straight and into the bend with the handbrake pulled, the drift's
// points banked when the time limit runs out, the score stored as the track's best. Twice in one process:
// the same drive and the same score.
TEST_F(RaceControllerTest, ModeThreeBanksTheDriftScoreAtTheTimeLimitAndStoresItAsTheBest)
{
    const DrivenRace first = RunModeThree();
    TearDown();
    SetUp();
    const DrivenRace second = RunModeThree();
    ASSERT_EQ(second.poses.size(), first.poses.size());
    ExpectSameRun(first.poses, second.poses);
    EXPECT_EQ(second.score, first.score);
}

// The first race driven for real: the lap on the keys with the waypoint driver steering. The whole flow runs
// twice in one process, the scene built afresh and the random generators reseeded in between: the lap time
// and the poses along the lap repeat bit for bit.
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

// The replay of a race driven for real: mode one driven for 12 s after go and left from the race, which
// keeps its car and ghost; then, in a scene built afresh, mode five plays that ghost back at once and
// leaves for the main menu at its end. The replay runs twice (two more scenes): the same poses bit for bit.
TEST_F(RaceControllerTest, AReplayPlaysTheLastRacesGhostAtOnceAndLeavesForTheMainMenuAtItsEnd)
{
    // The last race: left before its finish, for the main menu, its ghost kept (as text across the scenes).
    game::GameGlobals::ControlScheme = 4;
    straightKmh = kCappedStraightKmh;
    RaceController* controller = StartRace(1);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    gametest::SetDrivenSteeringAngle(*player);
    AddWaypointDriver(player.Get());
    RunFrames(260);
    ASSERT_EQ(controller->raceState, game::kRaceStateRunning);
    DriveWithKeys(
        player.Get(), kBendKmh, [] { return false; }, 60 * 12);
    ASSERT_TRUE(player->ghost->Recording);
    controller->SaveAndLeave();
    RunFrames(60 * 2 + 90);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::MainMenu)});
    Ref<game::RaceCarryOver> kept = game::RaceCarryOver::Instance;
    ASSERT_NE(kept.Get(), nullptr);
    EXPECT_EQ(kept->Car.Get(), player->garageCar.Get());
    ASSERT_GT(kept->GhostFrames->Count(), 100);
    const std::string ghost = servicestest::Utf8(
        Ref<game::GhostRecorder>(player->ghost)->Serialize(player.Get(), scene.definition));
    const auto replay = [&]
    {
        TearDown();
        SetUp();
        servicestest::ScopedLevelLoadRecorder::Loads().clear();
        game::RaceCarryOver* store = AddBehaviour<game::RaceCarryOver>(MakeObject("KeptStore"));
        store->Car = car;
        store->GhostFrames = game::GhostRecorder::Parse(S(ghost.c_str()));
        Ref<game::GhostFrame::List> frames = store->GhostFrames;
        Ref<game::GhostFrame> last = frames->At(frames->Count() - 1);
        RaceController* replaying = StartRace(game::kGameModeReplay);
        Ref<game::CarController> shown = RaceController::playerCar;
        std::vector<float> poses;
        EXPECT_NE(shown.Get(), nullptr);
        if (!shown)
            return poses;
        EXPECT_EQ(replaying->raceState, game::kRaceStateRunning);
        EXPECT_EQ(game::GameGlobals::RacePhase, 2);
        EXPECT_TRUE(shown->ghost->Playing);
        EXPECT_FALSE(shown->gearbox->shiftEnabled) << "a replay never shifts";
        EXPECT_FALSE(shown->ghost->Recording);
        // The body follows the recorded drive to its last frame, then the race saves and leaves (2 s).
        int frame = 0;
        for (; frame < 60 * 20 && shown->ghost->Playing; ++frame)
        {
            RunFrame();
            if (frame % 30 == 0)
                AppendPose(poses, shown.Get());
        }
        EXPECT_FALSE(shown->ghost->Playing);
        EXPECT_NEAR(float(frame) / 60.0f, last->Time, 0.1f);
        const ke::Vector3 at = Ref<ke::Transform>(shown->body)->get_position();
        EXPECT_LT(ke::Vector3::Length(ke::Vector3::Subtract(at, last->Position)), 1.0f);
        EXPECT_GT(
            ke::Vector3::Length(ke::Vector3::Subtract(at, Ref<game::GhostFrame>(frames->At(0))->Position)),
            100.0f);
        RunFrames(60 * 2 + 90);
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::MainMenu)});
        return poses;
    };
    const std::vector<float> first = replay();
    const std::vector<float> second = replay();
    ASSERT_EQ(second.size(), first.size());
    ExpectSameRun(first, second);
}

// The keys of scheme 4 on a car under real physics after go: the throttle pulls away, the steering key turns
// the car, the brake slows it; shifts by key only with the manual gearbox option. Twice in one process: the
// same poses bit for bit.
TEST_F(RaceControllerTest, KeysDriveByTheKeySchemeAndShiftOnlyWithTheManualGearbox)
{
    const std::vector<float> first = RunKeys();
    TearDown();
    SetUp();
    const std::vector<float> second = RunKeys();
    ASSERT_EQ(second.size(), first.size());
    ExpectSameRun(first, second);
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
