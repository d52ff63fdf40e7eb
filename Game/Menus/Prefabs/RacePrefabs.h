#pragma once

// Builders of the race scene's own prefabs, as the race scene's resources hold them:
//   loading screen  the screen with its title, subtitle and picture, the progress bar (a foreground
//                   sprite), the bar's fade and the covers' reveal (alpha tweens from 1 to 0 on driver
//                   widgets of their own, not playing) and the two cover sprites (filled, reveal mode 1).

#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct RacePrefabs : vantor::Object
{
    VANTOR_DECLARE_CLASS(RacePrefabs);

    static RaceLoadingScreen* BuildLoadingScreen();
};
} // namespace game
