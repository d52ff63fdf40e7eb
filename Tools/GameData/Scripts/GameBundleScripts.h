#pragma once

// The game bundle's harness: the image "KavraGameBundle.dll" (managed namespace "GameBundle"), tool side and
// never part of the game. Linking this library hands the image to kavraengine::RegisterManagedImages, so the
// player and the game bundle's tool register the same images.
//
//   RaceLauncher (the boot level) stands in for the menus: in its Start it writes the race settings and
//                globals as the mode and track screens would (game mode 1, variant 1, control scheme 2,
//                graphics level 1, detail level 2, saving off, the current track track 1, no selected car)
//                and goes to the race scene through the game's scene navigator, waiting for the level's load
//                in its next frame (so the race begins at the same frame of every run);
//   RaceProbe    (the race level) steers the player's car along the track's course in place of the game's
//                waypoint driver (which steers bang-bang up to the car's full angle at any speed: pure
//                pursuit of the course marker kDriveLookAheadTime of the speed ahead, kDriveSteerGain times
//                the arc's angle within kLaunchSteerAngle); listens to the tracker's laps and the drivetrain's stops; prints the
//                race summary (kRaceSummaryPrefix) when the car first comes to rest after the race completed,
//                and the timeline after the finish (kRaceTimelinePrefix) when the level goes; and writes one
//                CSV row per fixed step while the car exists into the file the environment variable
//                kRaceProbeVariable names (no row without it): the time since the race level started, the
//                body's position and velocity, speed, rpm, gear and clutch, the race state, per wheel (FL,
//                FR, RL, RR) the surface kind, the longitudinal slip, the slip angle and the skid intensity,
//                then the steer, the yaw rate, the pedals, the timer's lap, times and gates, the HUD's lap,
//                time, notice and countdown texts, the tachometer's digit sprites and the track map;
//   RaceExit     (the levels the race leaves for) prints kRaceExitLine and the scene's name, and quits.

#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct Countdown;
}

namespace gamebundlescripts
{
inline constexpr const char* kImageName = "KavraGameBundle.dll";
inline constexpr const char* kNamespace = "GameBundle";
// The closing line, followed by the level's name and a line end.
inline constexpr const char* kRaceExitLine = "kavra-race: left the race for ";
// The launcher's race settings.
inline constexpr int32_t kLaunchGameMode = 1;
inline constexpr int32_t kLaunchModeVariant = 1;
inline constexpr int32_t kLaunchControlScheme = 2;
inline constexpr int32_t kLaunchGraphicsLevel = 1;
inline constexpr int32_t kLaunchDetailLevel = 2;
inline constexpr float kLaunchSteerAngle = 10.0f; // [degrees] the probe's driver steers no further
// The probe's driver looks ahead this far along the course: kDriveLookAheadTime of the car's speed, at
// least kDriveLookAheadMin.
inline constexpr float kDriveLookAheadTime = 0.8f; // [s]
inline constexpr float kDriveLookAheadMin = 12.0f; // [m]
// The probe's driver steers this many times the angle of the arc through the marker: the tyres' slip
// angles take part of the wheels' angle, and at the arc's own angle the car runs wide of the course into
// the turns and out to the verge.
inline constexpr float kDriveSteerGain = 2.0f;

struct RaceLauncher : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceLauncher);
};

inline constexpr const char* kRaceProbeVariable = "KAVRA_RACE_CSV";
inline constexpr const char* kRaceProbeHeader = "step,time,x,y,z,vx,vy,vz,kmh,rpm,gear,clutch,state,"
    "kindFL,kindFR,kindRL,kindRR,slipFL,slipFR,slipRL,slipRR,angleFL,angleFR,angleRL,angleRR,skidFL,skidFR,skidRL,skidRR,"
    "steer,yawRate,pedals,lap,lapTime,penalty,gates,lapLabel,timeLabel,notice,laps,stops,countdown,digits,"
    "mapX,mapY,markerX,markerZ\n";
// Each line of the race summary begins so.
inline constexpr const char* kRaceSummaryPrefix = "kavra-race summary: ";
// The line of the frames after the finish, printed when the race level goes: the finish, the result notice
// shown and hidden, the reward showcase shown, the frame the level was left in.
inline constexpr const char* kRaceTimelinePrefix = "kavra-race timeline: ";

struct RaceProbe : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceProbe);
    int32_t steps;   // fixed steps with a row
    float startTime; // [s] of the engine's clock when the race level started
    int32_t aim;     // index of the course marker the probe's driver aims at
    int32_t laps;    // lap lines the tracker reported
    int32_t stops;   // times the drivetrain reported the car at rest
    int32_t shifts;  // gear changes while the race ran
    int32_t lastGear;
    int32_t finishFrame; // the engine's frame count when the timer completed; -1 before
    float topSpeed;      // [km/h] while the race ran
    bool listening;      // the lap and stop listeners are added
    bool summaryPrinted;
    float poseX, poseY, poseZ; // the body's position at the last row
    float poseYaw;             // [degrees] its heading about y (0 = +z)
    vantor::Ref<game::Countdown> countdown; // the race's countdown, once found
    int32_t noticeShownFrame;  // the engine's frames the result notice showed and hid; -1 before
    int32_t noticeHiddenFrame;
    int32_t showcaseFrame;     // the frame the reward showcase showed; -1 before
};

struct RaceExit : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceExit);
};

// The managed class names of the image, in registration order.
inline constexpr const char* kScriptClassNames[] = {"RaceLauncher", "RaceProbe", "RaceExit"};

// True once the image is handed over (a call keeps the library's registration linked in).
bool HandOverGameBundleImage();
} // namespace gamebundlescripts
