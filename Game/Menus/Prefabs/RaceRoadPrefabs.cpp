/*
 * Builds the cards, rows, badges and dots of the race road as object trees, making objects and
 * components through the hooks it is given, so the same code serves different ways of creating
 * them. A function wraps the hooks in a builder, makes a root without a parent, adds the main
 * component and stores the child parts in its fields. Texts and pictures are not filled in here.
 * Order matters within a function: a sprite must be on an object before a collider is fitted to
 * it.
 */
#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Screens/ModeSelectScreen.h"
#include "Game/Menus/Screens/TrackSelectScreen.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

// The two lambdas capture nothing, so the hooks depend on no other object's lifetime. Behaviours
// are added by runtime class, which is turned into the system type that AddComponent takes.
PrefabHooks CodePrefabHooks()
{
    PrefabHooks hooks;
    hooks.makeObject = [](const char* name) { return MenuBarPrefabs::MakeChild(nullptr, name); };
    hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass) -> vantor::Object*
    { return Ref<ke::GameObject>(object)->AddComponent(vantor::ClassGetSystemType(klass)); };
    return hooks;
}

ke::GameObject* BuildModeCardPrefab(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("ModeCard", nullptr));
    b.Sprite(root.Get(), 560, 640, 0);
    // The collider takes its size from the widget on the object, so this has to follow the sprite;
    // here it covers 560 x 640.
    uikit::NGUITools::AddWidgetCollider(root.Get());
    // A finger on the card drags the list of cards it is in.
    b.Add<uikit::UIDragScrollView>(root.Get());
    Ref<ModeCard> card(b.Add<ModeCard>(root.Get()));
    card->titleLabel = b.Label(root.Get(), "Title", 0.0f, 270.0f);
    card->icon = b.Add<uikit::UITexture>(b.Object("Icon", root.Get(), 180.0f, 270.0f));
    card->completionLabel = b.Label(root.Get(), "Completion", 180.0f, -280.0f);
    card->badge = b.Object("Badge", root.Get(), -200.0f, 270.0f);
    card->badge->SetActive(false);
    return root.Get();
}

// The number of reward slots is fixed here; zero or a negative count gives a row without slots.
ke::GameObject* BuildModeVariantRowPrefab(const PrefabHooks& hooks, int32_t rewardSlots)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("VariantRow", nullptr));
    Ref<ModeVariantRow> row(b.Add<ModeVariantRow>(root.Get()));
    row->titleLabel = b.Label(root.Get(), "Title", 100.0f, 35.0f);
    row->lockObject = b.Object("Lock", root.Get(), 205.0f, 0.0f);
    // The lock has the same place and size as the play button below, but depth 10 against 5, so
    // while it is shown it covers the button and takes the clicks.
    b.Sprite(row->lockObject.Get(), 420, 110, 10);
    b.Clickable(row->lockObject.Get(), row.Get(), "OnLockedClick");
    row->lockObject->SetActive(false);
    // The three need labels hang under the lock, so they stay hidden until the lock object is
    // switched on.
    row->bronzeNeedLabel = b.Label(row->lockObject.Get(), "BronzeNeed", -100.0f, 0.0f);
    row->silverNeedLabel = b.Label(row->lockObject.Get(), "SilverNeed", 0.0f, 0.0f);
    row->goldNeedLabel = b.Label(row->lockObject.Get(), "GoldNeed", 100.0f, 0.0f);
    row->goldCountLabel = b.Label(root.Get(), "Gold", 20.0f, 0.0f);
    row->silverCountLabel = b.Label(root.Get(), "Silver", 100.0f, 0.0f);
    row->bronzeCountLabel = b.Label(root.Get(), "Bronze", 180.0f, 0.0f);
    row->completionLabel = b.Label(root.Get(), "Completion", 360.0f, 35.0f);
    row->classBadgeGrid = b.Add<uikit::UIGrid>(b.Object("Classes", root.Get(), 260.0f, 0.0f));
    Ref<ke::GameObject> barObject(b.Object("Bar", root.Get(), 205.0f, -40.0f));
    // Two components share the bar object: the row's own one holds a pointer to the kit's progress
    // bar, which is added right after it.
    row->progressBar = b.Add<RowProgressBar>(barObject.Get());
    row->progressBar->bar = b.Add<uikit::UIProgressBar>(barObject.Get());
    Ref<ke::GameObject> play(b.Object("Play", root.Get(), 205.0f, 0.0f));
    b.Sprite(play.Get(), 420, 110, 5);
    b.Clickable(play.Get(), row.Get(), "OnPlayClick");
    // Slots run to the right in steps of 40 from x = 300, so slot 2 sits at 380; sprites 32 wide
    // leave gaps of 8.
    for (int32_t i = 0; i < rewardSlots; ++i)
    {
        Ref<ke::GameObject> slotObject(
            b.Object(("Slot " + std::to_string(i)).c_str(), root.Get(), 300.0f + 40.0f * float(i), -40.0f));
        Ref<RewardIconSlot> slot(b.Add<RewardIconSlot>(slotObject.Get()));
        slot->sprite = b.Sprite(b.Object("Sprite", slotObject.Get()), 32, 32, 6);
        slot->label = b.Label(slotObject.Get(), "Label");
        slotObject->SetActive(false);
        // The list is not created here: the row must already have it once the component is added.
        Ref<ModeVariantRow::SlotList>(row->rewardSlots)->Add(slot);
    }
    return root.Get();
}

ke::GameObject* BuildClassBadgePrefab(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("ClassBadge", nullptr));
    Ref<ClassBadge> badge(b.Add<ClassBadge>(root.Get()));
    badge->swatch = b.Sprite(b.Object("Swatch", root.Get()), 40, 24, 6);
    badge->label = b.Label(root.Get(), "Name");
    return root.Get();
}

ke::GameObject* BuildTrackCardPrefab(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("TrackCard", nullptr));
    b.Sprite(root.Get(), 800, 480, 0);
    uikit::NGUITools::AddWidgetCollider(root.Get());
    Ref<TrackCard> card(b.Add<TrackCard>(root.Get()));
    card->titleLabel = b.Label(root.Get(), "Title", 0.0f, 200.0f);
    card->priceLabel = b.Label(root.Get(), "Price", 0.0f, -120.0f);
    // The depths stack the card: body 0, track and medal 2, overlay 3, lock 4 and race button 5,
    // so the button is drawn above both lock sprites.
    card->lockOverlayA = b.Sprite(b.Object("LockA", root.Get()), 800, 480, 3);
    card->lockOverlayB = b.Sprite(b.Object("LockB", root.Get(), 0.0f, 40.0f), 96, 96, 4);
    card->imageTexture = b.Add<uikit::UITexture>(b.Object("Picture", root.Get(), 0.0f, 40.0f));
    card->trackSprite = b.Sprite(b.Object("Track", root.Get(), -300.0f, 200.0f), 64, 64, 2);
    card->medalSprite = b.Sprite(b.Object("Medal", root.Get(), 300.0f, 200.0f), 64, 64, 2);
    // The time and the reward hang under one object, so switching that object off hides both.
    card->targetTimeObject = b.Object("Target", root.Get(), -200.0f, -180.0f);
    card->targetTimeLabel = b.Label(card->targetTimeObject.Get(), "Time");
    card->rewardLabel = b.Label(card->targetTimeObject.Get(), "Reward", 0.0f, -40.0f);
    card->bestResultLabel = b.Label(root.Get(), "Best", 200.0f, -180.0f);
    // The card keeps no pointer to this sprite, so it has to be looked up by this name. It has no
    // collider of its own; it spans y from -240 to -160, inside the card's 480 high collider,
    // which takes taps there.
    b.Sprite(b.Object(texts::kTrackRaceButtonName, root.Get(), 0.0f, -200.0f), 200, 80, 5);
    return root.Get();
}

ke::GameObject* BuildPageDotPrefab(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("PageDot", nullptr));
    b.Sprite(root.Get(), 16, 16, 8);
    return root.Get();
}
} // namespace game
