#include "Game/Menus/Prefabs/RacePrefabs.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
template <class T> T* AddChildPart(ke::GameObject* parent, const char* name)
{
    return Ref<ke::GameObject>(MenuBarPrefabs::MakeChild(parent, name))->AddComponent<T>();
}

// A fade from 1 to 0 on a driver widget of its own (the screen reads the widget's alpha), not playing.
uikit::TweenAlpha* MakeFade(ke::GameObject* parent, const char* name)
{
    Ref<ke::GameObject> driver(MenuBarPrefabs::MakeChild(parent, name));
    driver->AddComponent<uikit::UIWidget>();
    Ref<uikit::TweenAlpha> fade(driver->AddComponent<uikit::TweenAlpha>());
    fade->from = 1.0f;
    fade->to = 0.0f;
    fade->set_enabled(false);
    return fade.Get();
}

uikit::UISprite* MakeCover(ke::GameObject* parent, const char* name)
{
    Ref<uikit::UISprite> cover(AddChildPart<uikit::UISprite>(parent, name));
    cover->SetType(uikit::SpriteType::Filled);
    cover->SetWidth(1024);
    cover->SetHeight(384);
    return cover.Get();
}
} // namespace

RaceLoadingScreen* RacePrefabs::BuildLoadingScreen()
{
    Ref<ke::GameObject> root(MenuBarPrefabs::MakeChild(nullptr, texts::kRaceLoadingScreenName));
    Ref<RaceLoadingScreen> screen(root->AddComponent<RaceLoadingScreen>());
    screen->revealMode = 1;
    screen->destroyWhenLoaded = false;
    screen->coverA = MakeCover(root.Get(), texts::kRaceLoadingCoverAName);
    screen->coverB = MakeCover(root.Get(), texts::kRaceLoadingCoverBName);
    screen->pictureSprite = AddChildPart<uikit::UISprite>(root.Get(), texts::kRaceLoadingPictureName);
    screen->titleLabel = AddChildPart<uikit::UILabel>(root.Get(), texts::kRaceLoadingTitleName);
    screen->subtitleLabel = AddChildPart<uikit::UILabel>(root.Get(), texts::kRaceLoadingSubtitleName);

    Ref<ke::GameObject> barObject(MenuBarPrefabs::MakeChild(root.Get(), texts::kRaceLoadingBarName));
    Ref<uikit::UIProgressBar> bar(barObject->AddComponent<uikit::UIProgressBar>());
    Ref<uikit::UISprite> foreground(AddChildPart<uikit::UISprite>(barObject.Get(), texts::kRaceLoadingBarFillName));
    foreground->SetWidth(600);
    foreground->SetHeight(12);
    bar->mFG = foreground.Get();
    screen->progressBar = bar.Get();
    screen->barTween = MakeFade(root.Get(), texts::kRaceLoadingBarFadeName);
    screen->revealTween = MakeFade(root.Get(), texts::kRaceLoadingRevealName);
    return screen.Get();
}

VANTOR_CLASS_BEGIN(RacePrefabs, "", "RacePrefabs", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace game
