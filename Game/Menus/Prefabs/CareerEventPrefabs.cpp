/*
 * Assembles the event page and the event button through a PrefabBuilder that works with the
 * caller's hooks. Each function makes a root with a sized sprite and a collider, adds the screen
 * component, then fills that component's fields with positioned children. The returned root has no
 * parent, so placing it is up to the caller.
 */
#include "Game/Menus/Prefabs/CareerEventPrefabs.h"

#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Platform/UiKit/UiEvents.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

ke::GameObject* BuildEventPagePrefab(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("EventPage", nullptr));
    // The last argument is the depth: 0 here and 2 for the medal, which keeps the medal in front
    // of the page.
    b.Sprite(root.Get(), 800, 420, 0);
    uikit::NGUITools::AddWidgetCollider(root.Get());
    Ref<EventPage> page(b.Add<EventPage>(root.Get()));
    page->titleLabel = b.Label(root.Get(), "Title", 0.0f, 170.0f);
    page->descriptionLabel = b.Label(root.Get(), "Description", 0.0f, 110.0f);
    page->carNameLabel = b.Label(root.Get(), "CarName", -200.0f, 40.0f);
    page->carPicture = b.Add<uikit::UITexture>(b.Object("CarPicture", root.Get(), -200.0f, -60.0f));
    page->goldLabel = b.Label(root.Get(), "Gold", 200.0f, 40.0f);
    page->silverLabel = b.Label(root.Get(), "Silver", 200.0f, 0.0f);
    page->bronzeLabel = b.Label(root.Get(), "Bronze", 200.0f, -40.0f);
    page->bestResultLabel = b.Label(root.Get(), "Best", 200.0f, -120.0f);
    page->medalSprite = b.Sprite(b.Object("Medal", root.Get(), 340.0f, -120.0f), 48, 48, 2);
    page->bestCaptionLabel = b.Label(root.Get(), "Caption", 200.0f, -90.0f);
    return root.Get();
}

ke::GameObject* BuildEventButtonPrefab(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("EventButton", nullptr));
    b.Sprite(root.Get(), 80, 80, 1);
    uikit::NGUITools::AddWidgetCollider(root.Get());
    Ref<EventButton> button(b.Add<EventButton>(root.Get()));
    button->numberLabel = b.Label(root.Get(), "Number");
    // The medal sits 30 below the button's centre, and its depth of 2 puts it above the button's
    // own sprite at 1.
    button->medalSprite = b.Sprite(b.Object("Medal", root.Get(), 0.0f, -30.0f), 24, 24, 2);
    return root.Get();
}
} // namespace game
