#pragma once

// The entry scenes built in code, as the scenes hold them:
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
//   scene 10  PreRace [PreRacePanelScreen]   (the panel comes from its prefab)
//
// The screens start with the scene; the forms are cleared before the first frame (placeholders shown).

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/AccountScreen.h"
#include "Game/Menus/Screens/EntryScreens.h"

namespace game
{
LanguageScreen* BuildLanguageScene(const PrefabHooks& hooks);
AccountScreen* BuildAccountScene(const PrefabHooks& hooks);
PreRacePanelScreen* BuildPreRacePanelScene(const PrefabHooks& hooks);
} // namespace game
