/*
 * Builds the leaderboard's tree around two behaviours on one root: the board, which holds the
 * table, track picture and intro, and the picker, which holds the popup list of cars. The picker
 * is what the caller gets back, and the board is not linked to it here.
 */
#include "Game/Menus/Scenes/LeaderboardScene.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Vehicle/Hud/LeaderboardTable.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiTweens.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

LeaderboardCarPicker* BuildLeaderboardScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(
        b.Object("Leaderboard", ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)), 0.0f, 0.0f));
    Ref<LeaderboardScreen> board(b.Add<LeaderboardScreen>(root.Get()));
    board->IntroTween = b.Add<uikit::TweenAlpha>(root.Get());
    Ref<ke::GameObject> tableObject(b.Object("Table", root.Get(), 0.0f, 0.0f));
    Ref<LeaderboardTable> table(b.Add<LeaderboardTable>(tableObject.Get()));
    // The grid starts without rows; the table gets it as the place for them.
    table->grid = b.Add<uikit::UIGrid>(b.Object("Rows", tableObject.Get(), 0.0f, 0.0f));
    board->List = table;
    board->TrackPicture = b.Sprite(b.Object("TrackPicture", root.Get(), -300.0f, 250.0f), 160, 90, 1);
    board->TrackLabel = b.Label(root.Get(), "TrackLabel", 0.0f, 250.0f, 300, 40);

    Ref<ke::GameObject> listObject(b.Object("CarList", root.Get(), 300.0f, 250.0f));
    b.Sprite(listObject.Get(), 320, 60, 1);
    Ref<uikit::UIPopupList> list(b.Add<uikit::UIPopupList>(listObject.Get()));
    // The label is a child of the list's object, so the chosen value is drawn over the 320 x 60
    // sprite.
    list->textLabel = b.Label(listObject.Get(), "Label", 0.0f, 0.0f, 300, 40);
    uikit::NGUITools::AddWidgetCollider(listObject.Get());

    Ref<LeaderboardCarPicker> picker(b.Add<LeaderboardCarPicker>(root.Get()));
    picker->carList = list;
    return picker.Get();
}
} // namespace game
