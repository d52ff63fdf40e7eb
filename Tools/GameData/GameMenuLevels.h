#pragma once
// The game's 27 levels, one per scene value, written from the menus' scene builders: every menu level holds
// the UI root (UIRoot of manual height 768 with its panel, the orthographic UI camera with the kit's
// UICamera on the UI layer, the UiAnchorSet with five anchors), the screen's behaviour with its scene-bound
// widgets and click bindings (kit buttons whose stored delegates name the screen's methods), the header and
// side bars where the screen configures them, the showroom camera and lights where a car is shown, and the
// driving controls' area probe (UiMetricsProbe), so that the layout editor reached before any race has its
// layout area. Scenes 20 and 22 hold a camera only; scene 23 is the race level of GameRaceScene.h. The
// builders' sprites and labels take the menu kit's atlas and font (GameMenuAssets.h); the prefabs the
// screens load are the resources of GameResourcePaths.h. For GameBundle.cpp, and for the journey's script,
// which taps the buttons at the centres MenuButtonPlaces gives.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Tools/GameData/GameTrack.h"

class Object;

namespace gamebundle
{
// The height in UI units that every menu level's UI root maps onto the screen.
inline constexpr int32_t kMenuManualHeight = 768;
// The UI's width in units on the game's landscape screen (1334 x 750 pixels) at the manual height.
inline constexpr float kMenuUiWidth = float(kMenuManualHeight) * 1334.0f / 750.0f;
// The layer of every menu object (the engine's built-in "UI").
inline constexpr int32_t kMenuUiLayer = 5;

// A scene's builder: makes the level's screen under the scene's UI root (made before; found by its fixed
// name) and answers the screen's behaviour (null for a level without a screen).
using MenuSceneBuilder = vantor::Object* (*)(const game::PrefabHooks& hooks);

struct MenuSceneEntry
{
    int32_t scene;
    MenuSceneBuilder build; // null: the race level, written by GameRaceScene
    bool uiRoot;           // the level has the UI root
    bool bars;             // the builder makes no bars but the screen configures them: the writer adds them
    bool showroom;         // a car is shown: the showroom camera and lights
};

// The entries of the game's scenes, by scene number.
const std::vector<MenuSceneEntry>& MenuSceneEntries();

// Every scene value 0-26 has exactly one entry: false with the message naming the first scene without
// an entry ("no scene builder for scene N (Name)") or with two ("two scene builders for scene N (Name)").
bool CheckMenuSceneEntries(const std::vector<MenuSceneEntry>& entries, std::string& error);

// Makes the showrooms' resources that the resources lack: the environment texture of every environment
// (and its variant), the material of every body and rim finish, and, until each car has its own, the
// default car's model and rims under every catalogue car's paths. The managed runtime and the host's
// classes must run.
void MakeShowroomResources(GameTrackObjects& resources);

// Makes the level of a menu scene (not 23): its objects, each game object with its components, into
// level; the script assets of its behaviours not yet among resources' objects go there (before the
// rest). The places of its buttons are recorded for MenuButtonPlaces. False, with the reason in error,
// when the scene has no builder.
bool MakeMenuLevel(int32_t scene, GameTrackObjects& resources, std::vector<Object*>& level, std::string& error);

// A button of a menu level as written: the scene, the object's path from its root ("UI Root/Title/Start"),
// the handler its first stored click delegate names (empty for a button without one) and its collider's
// centre in UI units about the UI root (x right, y up). Only the buttons the level holds as written:
// rows and cards a screen makes from prefabs at run time are not among them.
struct MenuButtonPlace
{
    int32_t scene;
    std::string path;
    std::string handler;
    float x;
    float y;
};
// The places of the levels made by the last MakeMenuLevel calls, in the order made (cleared by
// ClearMenuButtonPlaces, which the writer calls before it makes the levels).
const std::vector<MenuButtonPlace>& MenuButtonPlaces();
void ClearMenuButtonPlaces();
// The place of the button at the path in the scene, or null.
const MenuButtonPlace* FindMenuButtonPlace(int32_t scene, const std::string& path);

// The screen point of a place on a screen of width x height (pixels or points, origin at the top left,
// y down): the UI root maps kMenuManualHeight units onto the height, centred.
struct ScreenPoint
{
    float x;
    float y;
};
ScreenPoint MenuButtonScreenCentre(const MenuButtonPlace& place, float width, float height);
} // namespace gamebundle
