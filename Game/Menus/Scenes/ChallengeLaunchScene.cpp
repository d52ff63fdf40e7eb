/*
 * Builds the challenge launch screen: one object with two captioned buttons whose clicks go to
 * methods of ChallengeLaunchScreen.
 */
#include "Game/Menus/Scenes/ChallengeLaunchScene.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

ChallengeLaunchScreen* BuildChallengeLaunchScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(
        b.Object("ChallengeLaunch", ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)), 0.0f, 0.0f));
    Ref<ChallengeLaunchScreen> screen(b.Add<ChallengeLaunchScreen>(root.Get()));
    // LabelButton gets the screen as the target and the method's name as a string, so the screen
    // is added first and the names must match its methods.
    Ref<uikit::UILabel> start(
        b.LabelButton(root.Get(), "StartButton", -160.0f, 0.0f, screen.Get(), "LaunchFromFile"));
    start->SetText(vantor::StringNew(texts::kChallengeStartCaption));
    Ref<uikit::UILabel> info(b.LabelButton(root.Get(), "InfoButton", 160.0f, 0.0f, screen.Get(), "ShowInfo"));
    info->SetText(vantor::StringNew(texts::kChallengeInfoCaption));
    return screen.Get();
}
} // namespace game
