/*
 * Puts together three object trees in code. A builder makes a root without a parent, adds the main
 * component to it, hangs child objects below and stores their parts in that component's fields, so
 * a caller reaches them through the returned pointer instead of searching by name. The builders
 * share only the small helpers at the top and keep no state between calls, so they can run in any
 * order and a call gives a new tree.
 */
#include "Game/Menus/Prefabs/RacePrefabs.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Race/SceneObjects.h"
#include "Managed/KavraEngine/Rendering/Light.h"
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
// Returns the new component, not the child; the child object stays reachable through the
// component's GetGameObject.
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

// A filled sprite draws only the share given by its fill amount, so a cover can be wiped away
// without changing its 1024 x 384 size.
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
    // The fill hangs under the bar's object, not under the root, so it moves and hides together
    // with the bar.
    Ref<uikit::UISprite> foreground(AddChildPart<uikit::UISprite>(barObject.Get(), texts::kRaceLoadingBarFillName));
    foreground->SetWidth(600);
    foreground->SetHeight(12);
    bar->mFG = foreground.Get();
    screen->progressBar = bar.Get();
    screen->barTween = MakeFade(root.Get(), texts::kRaceLoadingBarFadeName);
    screen->revealTween = MakeFade(root.Get(), texts::kRaceLoadingRevealName);
    return screen.Get();
}

ke::GameObject* RacePrefabs::BuildDefaultSun()
{
    Ref<ke::GameObject> sun(MenuBarPrefabs::MakeChild(nullptr, texts::kRaceDefaultSunName));
    Ref<ke::Light> light(sun->AddComponent<ke::Light>());
    light->set_shadows(ke::LightShadows::Hard);
    Ref<SceneLightRef> holder(sun->AddComponent<SceneLightRef>());
    // The holder points at the light on its own object, so the light has to be added first.
    holder->light = light;
    return sun.Get();
}

EventInfoPanel* RacePrefabs::BuildEventInfoPanel()
{
    Ref<ke::GameObject> root(MenuBarPrefabs::MakeChild(nullptr, texts::kRaceEventInfoName));
    Ref<EventInfoPanel> panel(root->AddComponent<EventInfoPanel>());
    // Pointers to the four fields let the loop fill them by index; the order here decides which
    // line lands in which field.
    Ref<uikit::UILabel>* const labels[] = {&panel->label1, &panel->label2, &panel->label3, &panel->label4};
    for (int32_t line = 0; line < 4; ++line)
    {
        Ref<uikit::UILabel> label(
            AddChildPart<uikit::UILabel>(root.Get(), texts::kRaceEventInfoLabelNames[line]));
        label->SetWidth(400);
        label->SetHeight(40);
        Ref<ke::Transform>(label->GetTransform())
            ->set_localPosition(ke::Vector3::Make(0.0f, 90.0f - 60.0f * static_cast<float>(line), 0.0f));
        *labels[line] = label;
    }
    return panel.Get();
}

VANTOR_CLASS_BEGIN(RacePrefabs, "", "RacePrefabs", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace game
