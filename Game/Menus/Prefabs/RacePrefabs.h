#pragma once

// Builders of the race scene's own prefabs, as the race scene's resources hold them:
//   loading screen  the screen with its title, subtitle and picture, the progress bar (a foreground
//                   sprite), the bar's fade and the covers' reveal (alpha tweens from 1 to 0 on driver
//                   widgets of their own, not playing) and the two cover sprites (filled, reveal mode 1).
//   default sun     the light of a track that registers no sun of its own: a light with hard shadows and
//                   the scene's light holder on one object.
//   event info      the career event's panel with its four lines (labels 60 units apart from y = 90).

#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct RacePrefabs : vantor::Object
{
    VANTOR_DECLARE_CLASS(RacePrefabs);

    static RaceLoadingScreen* BuildLoadingScreen();
    static kavraengine::GameObject* BuildDefaultSun();
    static EventInfoPanel* BuildEventInfoPanel();
};
} // namespace game
