#include "Game/Menus/Screens/RewardRevealScreen.h"

#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::Method;

vantor::Ref<Achievement::List> RewardRevealScreen::PendingAchievements;

namespace
{
void RewardRevealScreen_cctor(void*, const Method*)
{
    RewardRevealScreen::PendingAchievements = Achievement::List::New();
}
void RewardRevealScreen_ctor(RewardRevealScreen*, const Method*) {}
} // namespace

void RewardRevealScreen::EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<RewardRevealScreen>());
}

VANTOR_CLASS_BEGIN(RewardRevealScreen, "", "RewardRevealScreen", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_STATIC_FIELD(PendingAchievements, vantor::kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &RewardRevealScreen_cctor)
VANTOR_METHOD(".ctor", &RewardRevealScreen_ctor)
VANTOR_CLASS_END()
} // namespace game
