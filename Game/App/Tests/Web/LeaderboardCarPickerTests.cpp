// The leaderboard scene's car picker on the built scene against the in-process stand-in: the thirteen
// reference cars' names once and one change handler; a pick clears the result flag and the rows and
// fetches the board of mode 1, the current track and that car; a value not among the items fetches nothing.

#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Tests/Web/WebTestSupport.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/Data/CatalogueCarList.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Scenes/LeaderboardScene.h"
#include "Game/Vehicle/Hud/LeaderboardTable.h"
#include "Platform/Vantor/VantorObjects.h"

namespace apptest
{
namespace
{
namespace ke = kavraengine;
using game::CatalogueCarList;
using game::LeaderboardCarPicker;
using game::LeaderboardScreen;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

constexpr const char* kPickerToken = "11aa22bb33cc44dd55ee66ff77aa88bb";

class CarPickerTest : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        MarkSecret(kPickerToken);
        game::PlayerAccount::SetPlayerName(S("Ana"));
        game::ServerConfig::SetStoredToken(S(kPickerToken));
        // The fourth track of that list. ExpectedKey reads the same global, so the expected key
        // follows the track set here.
        game::GameGlobals::CurrentTrack = game::TrackDefinition::GetTracksForMode4()->At(3);
        game::PrefabHooks hooks;
        hooks.makeObject = [](const char* name) { return game::MenuBarPrefabs::MakeChild(nullptr, name); };
        // The class is known only at run time, and the behaviour is added to the native object
        // behind the managed one.
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
        { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
        picker = game::BuildLeaderboardScene(hooks);
        Frames(2); // the picker's start
    }
    void TearDown() override
    {
        // Both statics outlive the fixture, so they are cleared before the base class tears down
        // the rig.
        LeaderboardScreen::Instance = nullptr;
        game::GameGlobals::CurrentTrack = nullptr;
        WebTest::TearDown();
    }
    static std::vector<std::string> Items(uikit::UIPopupList* list)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list->items->Count(); ++i)
            names.push_back(Utf8(list->items->At(i).Get()));
        return names;
    }
    static std::string ExpectedKey(game::GarageCar* car)
    {
        // Mode, track, model name and suffix, joined by '|'. The key uses the car's model name,
        // while the list shows its full name.
        return Utf8(Ref<game::GameMode>(game::GameMode::FindById(1))->GetKey()) + "|" +
               Utf8(game::GameGlobals::CurrentTrack->GetId()) + "|" +
               Utf8(Ref<game::GarageCar>(car)->GetModelName()) + "|" + game::texts::kBoardKeySuffix;
    }

    Ref<LeaderboardCarPicker> picker;
};

TEST_F(CarPickerTest, TheThirteenReferenceCarsAreListedOnceWithOneChangeHandler)
{
    Ref<uikit::UIPopupList> list(picker->carList);
    Ref<CatalogueCarList::List> cars(CatalogueCarList::BuildAll());
    std::vector<std::string> expected;
    for (int32_t i = 0; i < cars->Count(); ++i)
        expected.push_back(Utf8(Ref<game::GarageCar>(cars->At(i))->GetFullName()));
    // Pins the count apart from the catalogue, which both the list and the expected names could
    // otherwise follow to another length.
    ASSERT_EQ(expected.size(), 13u);
    EXPECT_EQ(Items(list.Get()), expected);
    EXPECT_EQ(list->onChange->Count(), 1);
    Frames(3);
    EXPECT_EQ(Items(list.Get()).size(), 13u) << "filled at start only";
    EXPECT_TRUE(standIn.Requests().empty()) << "nothing is fetched before a pick";
}

TEST_F(CarPickerTest, APickClearsTheFlagAndTheRowsAndFetchesThatCarsBoard)
{
    standIn.Script("/board/get", {200, R"({"error":0,"entries":[{"name":"a","score":9}],"position":1})"});
    Ref<LeaderboardScreen> board(LeaderboardScreen::Instance);
    ASSERT_NE(board.Get(), nullptr);
    Ref<game::LeaderboardTable> table(board->List);
    // One blank row gives the first pick something to clear; later picks clear the row of the
    // reply before.
    table->entries = game::LeaderboardTable::EntryList::New();
    table->entries->Add(game::LeaderboardEntry::New());
    ASSERT_TRUE(board->ShowPlayerRow);
    Ref<CatalogueCarList::List> cars(CatalogueCarList::BuildAll());
    // A middle car, the first and the last: index 12 is the thirteenth.
    for (const int32_t position : {4, 0, 12})
    {
        const size_t before = standIn.Requests().size();
        picker->carList->Pick(position);
        EXPECT_FALSE(board->ShowPlayerRow) << position;
        // No frame has run since the pick, so the rows were emptied by the pick itself and not by
        // a reply.
        EXPECT_EQ(table->entries->Count(), 0) << position << ": cleared at once";
        ASSERT_TRUE(FramesUntil([&] { return standIn.Requests().size() == before + 1; })) << position;
        const StandInRequest request = standIn.Requests().back();
        EXPECT_EQ(request.path, "/board/get");
        ASSERT_FALSE(request.fields.empty());
        // A position in the popup list is the same position in the catalogue, so the key must name
        // that car.
        EXPECT_EQ(request.fields[0].second, ExpectedKey(cars->At(position).Get())) << position;
        // Waits for this reply's single row before the next pick; a late reply could otherwise
        // refill the rows just after they were cleared.
        ASSERT_TRUE(FramesUntil([&] { return table->entries->Count() == 1; })) << position;
    }
}

TEST_F(CarPickerTest, AValueNotAmongTheItemsLogsOneLineAndFetchesNothing)
{
    // Drops the lines logged during set-up, so the count below covers this change alone.
    log.Clear();
    picker->carList->SetValue(S("A car of no list"));
    Frames(5);
    EXPECT_TRUE(standIn.Requests().empty());
    size_t lines = 0;
    for (const std::string& line : log.Texts())
        lines += line.find(game::texts::kLeaderboardPickNotListedLog) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(LeaderboardScreen::Instance->ShowPlayerRow) << "the board is left as it was";
}
} // namespace
} // namespace apptest
