#pragma once

// The control layout editor scene (7) built in code, as the scene holds it:
//
//   UI Root (when the scene has one)
//     LayoutEditor [ControlLayoutEditor, ControlLayoutEditorScreen]
//       TouchTracker [TouchTracker] the drags and pinches, made before the controls so that it updates first
//       Control1, Control2, Control3, SetCControl6, SetCControl7, SetBControl0, Control4, Control5
//                                  [sprite 100 x 100 whose collider follows its size, DraggableControl] the
//                                  eight control widgets, on the touch controls' layer when the build has it
//       TiltSlider (0, 300), SetCSlider (0, 300)   stat bar rows (Prefabs/SetupPrefabs.h)
//       SaveButton (-300, -330), ResetButton (0, -330), BackButton (300, -330)
//                                  [label, kit button running Save, OnResetPressed, Leave]
//
// The editor and its screen start with the scene.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/ControlLayoutEditor.h"

namespace game
{
ControlLayoutEditorScreen* BuildControlLayoutEditorScene(const PrefabHooks& hooks);
} // namespace game
