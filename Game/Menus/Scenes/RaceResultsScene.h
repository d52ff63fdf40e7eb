#pragma once

// The race results scene built in code, as the scene holds it:
//
//   RaceResults [RaceResultsScreen]
//     Tick, RowDone, RowShow [audio sources]
//   UI Root (when the scene has one)
//     ResultsPanel [widget, alpha tween 1 -> 0 disabled: the panel played away after Continue]
//       TrackImage (-300, 160) [sprite]
//       TimeCaption (-60, 190), Time (160, 190), BestCaption (-60, 140), Best (160, 140) [labels]
//       NewRecord (330, 190) [sprite] (inactive)
//       Row0 ... Row4 (-120, 60 - 50 r) [title label: position tween from 400 units right, alpha tween
//                                        0 -> 1, both disabled]
//       Amount0 ... Amount4 (220, 60 - 50 r) [label, alpha tween 0 -> 1 disabled]
//       Total (220, -210) [label], NumberA (-400, -210), NumberB (-300, -210) [labels]
//     NextPanel [widget, scale tween 0.01 -> 1 disabled, scaled 0.01: grown in once the results panel is away]
//       NextHome (-150, -120) [label button: OnHome], NextTrackSelect (150, -120) [label button: OnGoToScene16]
//     Buttons (0, -280) (inactive)
//       Continue (0, 0) [label button: OnContinue]
//       FreeDrive (-390, 0), Retry (-195, 0), Home (195, 0), TrackSelect (390, 0)
//                                       [sprite, event trigger, press-release button, collider]
//     Video (420, 200) [sprite, click: OnWatchVideo]
//
// The screen starts with the scene. Five rows: the most a race pays (the finish, three medals, the third
// in two rows).

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Race/RaceResultsScreen.h"

namespace game
{
// The next panel's home button, where the grown panel has it (units about the UI root, x right, y up).
inline constexpr float kResultsNextHome[2] = {-150.0f, -120.0f};

RaceResultsScreen* BuildRaceResultsScene(const PrefabHooks& hooks);
} // namespace game
