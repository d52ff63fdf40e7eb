#pragma once

// The achievement reward reveal, the screen of the achievements scene. Here only its list of pending
// achievements: those the last race reached and the screen has not shown yet. Scene navigation detours
// to the scene while the list has entries; the screen takes each one off once shown.

#include "Game/Data/Achievement.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct RewardRevealScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RewardRevealScreen);

    // Made empty by the class initialiser; never null afterwards unless a caller sets it so.
    static vantor::Ref<Achievement::List> PendingAchievements;

    static void EnsureInitialized();
};
} // namespace game
