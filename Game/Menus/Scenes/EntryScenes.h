#pragma once

// The entry scenes built in code, as the scenes hold them:
//
//   scene 0   UI Root (when the scene has one)
//               Splash [SplashScreen] { Version (0, -300) [label] }
//
//   scene 1   Language [LanguageScreen]   (the selector and the continue button come from their prefabs)
//
//   scene 2   UI Root (when the scene has one)
//               Account [AccountScreen]
//                 LoginPanel [LoginForm, position tween from (-1200, 0) to (0, 0), at its end]
//                   Name (0, 80) / Password (0, 0) 400 x 60 [sprite, input, kit button running the form's
//                   OpenNameKeyboard / OpenPasswordKeyboard, collider] { Text [label] }
//                   SignIn (0, -100) [Submit], Register (0, -180) [the screen's ShowRegistrationPanel]
//                 RegistrationPanel [RegistrationForm, position tween from (1200, 0) to (0, 0), at its start]
//                   Name (0, 120) / Password (0, 40) as above, Email (0, -40) [sprite, input opening its own
//                   keyboard when selected, collider] { Text [label] }
//                   Create (0, -130) [Submit], Later (-160, -210) [Later], Back (160, -210) [the screen's
//                   ShowLoginPanel]
//             Every button is 260 x 70 [sprite, kit button, collider] { Label }.
//
//   scene 3   UI Root
//               Title [TitleScreen]
//                 Logo (0, 150) [sprite 600 x 200]   (hidden when a returning player starts)
//                 Start (0, -120), Reset (-330, -260), SignOut (-110, -260), Texts (110, -260),
//                 Scene25 (330, -260): 200 x 70 [sprite, kit button, collider] { Label }, running
//                 OnStartPressed, AskResetProgress, AskSignOut, ShowTextPanel, OpenScene25
//                 Foot (0, -340) [label]
//                 TextPanel [TextListPanel, position tween from (0, -1200) to (0, 0), at its start]
//                   View [panel clipping 900 x 560, vertical scroll view]
//                     A (-220, 240), B (220, 240), C (0, 0), D (0, -120), E (0, -240) [labels 420 x 200]
//                   Close (400, 300) [sprite 60 x 60, kit button running Hide, collider]
//
//   scene 6   UI Root
//               Controls [SceneLinkScreen]
//                 Layout (0, 300) [sprite 260 x 70, event trigger, PressReleaseButton, collider] { Label }
//                 ControlSchemePicker (the picker prefab below, at the origin)
//
//
// The screens start with the scene; the forms are cleared before the first frame (placeholders shown).
//
// The control scheme picker's prefab (scene 6 and the race HUD) and its three previews:
//   ControlSchemePicker [ControlSchemePicker]
//     View [panel clipping 600 x 320, horizontal scroll view]
//       Grid [grid of 600 x 320 cells, centring on its children]
//     Dots (0, -180) [PageDots]
//   SchemePreview<n> [sprite 560 x 300 of the scheme's picture, ControlSchemeItem, event trigger, drag
//   forwarder, collider] { Label (0, -120) }
// The select button is the menu button prefab, added by the picker under its root.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/AccountScreen.h"
#include "Game/Menus/Screens/ControlSchemePicker.h"
#include "Game/Menus/Screens/EntryScreens.h"
#include "Game/Menus/Screens/TitleScreen.h"

namespace game
{
SplashScreen* BuildSplashScene(const PrefabHooks& hooks);
LanguageScreen* BuildLanguageScene(const PrefabHooks& hooks);
AccountScreen* BuildAccountScene(const PrefabHooks& hooks);
TitleScreen* BuildTitleScene(const PrefabHooks& hooks);
SceneLinkScreen* BuildSceneLinkScene(const PrefabHooks& hooks);
PreRacePanelScreen* BuildPreRacePanelScene(const PrefabHooks& hooks);
// The picker prefab's root, under the parent (none: at the scene root).
kavraengine::GameObject* BuildControlSchemePickerPrefab(const PrefabHooks& hooks,
                                                        kavraengine::GameObject* parent);
// [Limit: scheme 0-2]
kavraengine::GameObject* BuildSchemePreviewPrefab(const PrefabHooks& hooks, int32_t scheme);
} // namespace game
