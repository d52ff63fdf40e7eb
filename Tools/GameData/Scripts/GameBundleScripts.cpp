#include "Tools/GameData/Scripts/GameBundleScripts.h"

#include <cstdio>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneId.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorObjects.h"

namespace gamebundlescripts
{
using vantor::kTypePublic;
using vantor::Method;

namespace ke = kavraengine;

namespace
{
void RaceLauncher_Start(RaceLauncher*, const Method*)
{
    game::GameGlobals::EnsureInitialized();
    vantor::EnsureClassInitialized(vantor::ClassOf<game::RaceController>());
    game::RaceController::gameMode = kLaunchGameMode;
    game::RaceController::modeVariant = kLaunchModeVariant;
    game::RaceController::careerEvent = nullptr;
    game::RaceController::careerSeries = nullptr;
    game::GameGlobals::ControlScheme = kLaunchControlScheme;
    game::GameGlobals::GraphicsLevel = kLaunchGraphicsLevel;
    game::GameGlobals::DetailLevel = kLaunchDetailLevel;
    game::GameGlobals::SavingEnabled = false;
    game::GameGlobals::CurrentTrack = game::TrackDefinition::CreateTrack1();
    game::PlayerAccount::SelectedCar = nullptr;
    vantor::Ref<game::SceneNavigator> navigator = game::SceneNavigator::New();
    navigator->LoadScene(game::SceneId::Race);
}

void RaceExit_Start(RaceExit* self, const Method*)
{
    char name[128];
    vantor::Ref<vantor::ManagedString> scene = vantor::Ref<ke::GameObject>(self->GetGameObject())->get_name();
    std::printf("%s%s\n", kRaceExitLine, vantor::StringToUtf8(scene.Get(), name, sizeof(name)));
    std::fflush(stdout);
    ke::Application::Quit();
}
} // namespace

VANTOR_CLASS_BEGIN(RaceLauncher, "GameBundle", "RaceLauncher", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_METHOD("Start", &RaceLauncher_Start)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceExit, "GameBundle", "RaceExit", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_METHOD("Start", &RaceExit_Start)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kGameBundleClasses[] = {
    &RaceLauncher::VantorDescribe,
    &RaceExit::VantorDescribe,
};

const bool s_HandedOver =
    kavraengine::AddScriptImage({kImageName, kGameBundleClasses, std::size(kGameBundleClasses)});
} // namespace

bool HandOverGameBundleImage()
{
    return s_HandedOver;
}
} // namespace gamebundlescripts
