#pragma once
// The game bundle's race level: the race scene's objects as the game tests build them (the UI anchors,
// the camera director with its named views, the input names, the lap timer and the time limit, the scene
// light, the leaderboard screen, the HUD with its controls on the controller's object, the race
// controller), the bundle's own (the UI root's measured widget and reference with the kit's UI camera
// below it, the trackside cameras and their sway, the tilt input, steering response and touch tracker,
// the scene root, the skid marks' world object) and its prefabs as resources (the loading screen, the
// countdown, the event information panel, the drift widgets, the replay store, the result panel, the
// screen fader's overlay, the sound manager and the dial gauges' tick). The UI, its prefabs included, is on
// the touch-control layer, which only the UI camera draws, in the kit's fonts and atlas.
// For GameBundle.cpp.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Tools/GameData/GameTrack.h"

namespace gamebundle
{
// The trackside cameras under the camera director: how many stand along the circuit and how high [m].
inline constexpr size_t kTracksideCameraCount = 24;
inline constexpr float kTracksideCameraHeight = 6.0f;
// The camera sway's loops: their lengths [s] and how far they turn the trackside camera at full sway
// (the yaw and the pitch, [degrees]).
inline constexpr float kSwayPeriodA = 4.0f;
inline constexpr float kSwayPeriodB = 3.0f;
inline constexpr float kSwayYaw = 0.6f;
inline constexpr float kSwayPitch = 0.4f;

// The race level's screen: the race-only bundle's portrait phone, its UI in pixels (750 x 1334), or the
// game's landscape screen, its UI under a kit UI root in the menus' units (1366 x 768 at the manual height
// of 768), so that the menus' prefabs the race instantiates and the control layout the menus save are in
// the race's own units.
enum class RaceSceneScreen
{
    kPortraitPixels,
    kLandscapeUi,
};

// The HUD's camera button, which cycles the views: its centre in the UI (units from the screen's middle,
// y up; on the portrait screen, pixels) and its side, on each screen.
inline constexpr float kCameraButtonCentre[2] = {300.0f, 590.0f};
inline constexpr float kLandscapeCameraButtonCentre[2] = {603.0f, 304.0f};
inline constexpr float kCameraButtonSize = 120.0f;
// The notice banner: its band's centre (pixels from the screen's middle, y up), size and colour.
inline constexpr float kNoticeBannerCentre[2] = {0.0f, 260.0f};
inline constexpr int32_t kNoticeBannerSize[2] = {560, 130};
inline constexpr float kNoticeBannerColour[3] = {0.80f, 0.30f, 0.05f};

// Makes the race scene: its prefabs and the script assets of its behaviours into resources (the script
// assets first), its scene objects, each game object with its components, into scene (the managed runtime
// and the host's classes must run). The camera director looks at startPosition until the car is built.
void MakeGameRaceScene(GameTrackObjects& resources, std::vector<Object*>& scene, const Vector3f& startPosition,
                       RaceSceneScreen screen);
} // namespace gamebundle
