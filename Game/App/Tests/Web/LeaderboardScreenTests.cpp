// The leaderboard screen against the in-process stand-in: the board key and the header, the rows made of a
// reply (at most 25, ranked from 1), which results are submitted, error codes and failures opening the
// retry popup, and replies with bad members.

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Tests/Web/WebTestSupport.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Vehicle/Hud/LeaderboardTable.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace apptest
{
namespace
{
using game::LeaderboardScreen;
using servicestest::S;
using servicestest::Utf8;

constexpr const char* kBoardToken = "77aa88bb99cc00dd11ee22ff33aa44bb";

class BoardTest : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The key ends in the error code: a reply with error 4 shows this text in the popup.
        UseTexts({{"account_error_4", "Please sign in again."},
                  {game::texts::kWebConnectionKey, "No connection to the server."}});
        MarkSecret(kBoardToken);
        game::PlayerAccount::SetPlayerName(S("Ana"));
        game::ServerConfig::SetStoredToken(S(kBoardToken));
        ::GameObject& object = MakeObject("Leaderboard");
        screen = AddBehaviour<LeaderboardScreen>(object);
        screen->List = AddBehaviour<game::LeaderboardTable>(MakeObject("Table"));
        // The rows' container, which clearing empties (the rest of the board stays unlinked here).
        screen->List->grid = AddBehaviour<uikit::UIGrid>(MakeObject("Rows"));
        screen->IntroTween = AddBehaviour<uikit::TweenAlpha>(object);
        screen->TrackPicture = AddBehaviour<uikit::UISprite>(MakeObject("Track picture"));
        screen->TrackLabel = AddBehaviour<uikit::UILabel>(MakeObject("Track label"));
        car = game::GarageCar::CreateStockCar();
        track = game::TrackDefinition::CreateTrack1();
    }
    void TearDown() override
    {
        // The static outlives the fixture and would still name this screen in the next test.
        LeaderboardScreen::Instance = nullptr;
        WebTest::TearDown();
    }
    game::LeaderboardTable* List() { return screen->List.Get(); }
    std::string ExpectedKey(int32_t mode)
    {
        // Built anew on each call from the fixture's current car and track, so a test that renames
        // the car gets the new key. The parts are joined without escaping.
        return Utf8(vantor::Ref<game::GameMode>(game::GameMode::FindById(mode))->GetKey()) + "|" +
               Utf8(track->GetId()) + "|" + Utf8(car->GetModelName()) + "|" + game::texts::kBoardKeySuffix;
    }
    static std::string BoardReply(int entries, const std::string& position = "0")
    {
        // Scores fall by one from 1000. BoardReply(2, "1") gives driver0 with 1000, driver1 with
        // 999 and position 1. The position is inserted as bare text, so it reaches the parser as a
        // number.
        std::string json = "{\"error\":0,\"entries\":[";
        for (int i = 0; i < entries; ++i)
            json += std::string(i > 0 ? "," : "") + "{\"name\":\"driver" + std::to_string(i) +
                    "\",\"score\":" + std::to_string(1000 - i) + "}";
        return json + "],\"position\":" + position + "}";
    }
    bool ShownWith(int32_t position)
    {
        // Waiting for the list as well as the position lets callers use the rows without a null
        // check.
        return FramesUntil([&] { return List()->ownIndex == position && List()->entries.Get() != nullptr; });
    }

    LeaderboardScreen* screen = nullptr;
    vantor::Ref<game::GarageCar> car;
    vantor::Ref<game::TrackDefinition> track;
};

TEST_F(BoardTest, AFetchSendsTheBoardKeyAndShowsTheHeaderAndTheRows)
{
    EXPECT_EQ(LeaderboardScreen::Instance.Get(), screen) << "registered by its Awake";
    EXPECT_TRUE(screen->ShowPlayerRow);
    standIn.Script("/board/get", {200, BoardReply(3, "2")});
    // Differs from the starting value checked above, so the last check can tell that the flag was
    // passed on.
    screen->ShowPlayerRow = false;
    screen->FetchBoard(car.Get(), 1, track.Get());
    // No frame has run yet: the header is set by the call itself, ahead of the reply.
    EXPECT_EQ(Utf8(screen->TrackPicture->GetSpriteName()),
              std::string(game::texts::kBoardTrackSpritePrefix) + Utf8(track->GetId()));
    EXPECT_EQ(Utf8(screen->TrackLabel->GetText()), Utf8(track->GetDisplayName()));
    ASSERT_TRUE(ShownWith(2));
    const std::vector<StandInRequest> seen = standIn.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // A fetch sends the board key alone, without name or token.
    EXPECT_EQ(seen[0].fields, (accountstub::FormFields{{"board", ExpectedKey(1)}}));
    vantor::Ref<game::LeaderboardTable::EntryList> rows(List()->entries);
    ASSERT_EQ(rows->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The reply carries no ranks; they come from the order of its entries.
        EXPECT_EQ(rows->At(i)->rank, i + 1);
        EXPECT_EQ(rows->At(i)->score, 1000 - i);
        EXPECT_EQ(Utf8(rows->At(i)->playerName.Get()), "driver" + std::to_string(i));
        // Each row points to the very car object given to the fetch.
        EXPECT_EQ(rows->At(i)->car.Get(), car.Get());
    }
    EXPECT_FALSE(List()->animateFrame) << "ShowPlayerRow reaches the list";
}

TEST_F(BoardTest, AtMostTwentyFiveRowsAreMadeRankedFromOne)
{
    for (const int entries : {40, 100000})
    {
        standIn.Script("/board/get", {200, BoardReply(entries, "7")});
        // Both passes answer with position 7, so without this the second wait would succeed on the
        // first pass's rows.
        List()->ownIndex = -1;
        screen->FetchBoard(car.Get(), 1, track.Get());
        ASSERT_TRUE(ShownWith(7)) << entries;
        vantor::Ref<game::LeaderboardTable::EntryList> rows(List()->entries);
        ASSERT_EQ(rows->Count(), 25) << entries;
        EXPECT_EQ(rows->At(0)->rank, 1);
        EXPECT_EQ(rows->At(24)->rank, 25);
        // The last row kept is entry 24, with score 976; the entries after it are dropped.
        EXPECT_EQ(rows->At(24)->score, 1000 - 24);
    }
}

TEST_F(BoardTest, OnlyANonZeroIntegerResultIsSubmittedAndAsItStands)
{
    // The two paths answer with different positions, 0 for a fetch and 1 for a submit, so the wait
    // itself tells which one ran.
    standIn.Script("/board/get", {200, BoardReply(1)});
    standIn.Script("/board/submit", {200, BoardReply(2, "1")});
    // Zero, no text, no number, a fraction and a value beyond 32 bits: each falls back to a plain
    // fetch of the board.
    for (const char* result : {"0", "", "abc", "12.5", "99999999999"})
    {
        List()->ownIndex = -1;
        screen->SubmitResult(car.Get(), 2, track.Get(), S(result));
        ASSERT_TRUE(ShownWith(0)) << result;
    }
    for (const StandInRequest& request : standIn.Requests())
        EXPECT_EQ(request.path, "/board/get");
    List()->ownIndex = -1;
    // Reads as 45, which is not zero, so it is submitted, with the sign and the leading zeros
    // still in the text that is sent.
    screen->SubmitResult(car.Get(), 2, track.Get(), S("+0045"));
    ASSERT_TRUE(ShownWith(1));
    const std::vector<StandInRequest> seen = standIn.Requests();
    // Five fetches from the loop and one submit, which is therefore at index 5.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[5].path, "/board/submit");
    EXPECT_EQ(seen[5].fields, (accountstub::FormFields{
                                  {"name", "Ana"}, {"board", ExpectedKey(2)}, {"score", "+0045"}, {"token", kBoardToken}}));
}

TEST_F(BoardTest, ASeparatorInsideTheModelNameIsSentAsBuilt)
{
    vantor::Ref<game::CarInfo>(car->carInfo)->name = S("Zen|kai R");
    standIn.Script("/board/get", {200, BoardReply(0)});
    screen->FetchBoard(car.Get(), 1, track.Get());
    ASSERT_TRUE(ShownWith(0));
    EXPECT_EQ(standIn.Requests()[0].fields[0].second, ExpectedKey(1));
    // Shows that the separator really is in the expected key; without it the comparison above
    // would say nothing about this case.
    EXPECT_NE(ExpectedKey(1).find("|Zen|kai R|"), std::string::npos);
}

TEST_F(BoardTest, BadMembersReadAsZeroAndDefinedValues)
{
    standIn.Script("/board/get",
                   {200, R"({"error":"abc","entries":[{"name":"x","score":"fast"},{"score":5},7],"position":2147483648})"});
    // The awaited position is 0, so the starting value must be something else.
    List()->ownIndex = -1;
    screen->FetchBoard(car.Get(), 1, track.Get());
    // The reply's position is 2147483648, one more than the largest 32-bit integer. That rows
    // appear at all also shows that the error member "abc" counts as no error.
    ASSERT_TRUE(ShownWith(0)) << "a position beyond 32 bits reads 0";
    vantor::Ref<game::LeaderboardTable::EntryList> rows(List()->entries);
    // Malformed entries are not skipped: the text score, the missing name and the bare number 7
    // each get a row.
    ASSERT_EQ(rows->Count(), 3);
    EXPECT_EQ(rows->At(0)->score, 0) << "a score that is no number reads 0";
    EXPECT_EQ(Utf8(rows->At(1)->playerName.Get()), "");
    EXPECT_EQ(rows->At(1)->score, 5);
    EXPECT_EQ(Utf8(rows->At(2)->playerName.Get()), "");
}

TEST_F(BoardTest, ErrorsOpenTheRetryPopupWhoseButtonsRetryOrClose)
{
    vantor::Ref<WebRecorder> closed = WebRecorder::New();
    screen->OnClosed = closed->Done();
    // The HTTP status is a success here; only the error member in the body makes the fetch fail.
    standIn.Script("/board/get", {200, R"({"error":4})"});
    screen->FetchBoard(car.Get(), 1, track.Get());
    ASSERT_TRUE(FramesUntil([] { return !menustest::ProbePopup().message.empty(); })) << log.All();
    Frames(60);
    menustest::VisiblePopup seen = menustest::ProbePopup();
    EXPECT_EQ(seen.message, "Please sign in again.");
    EXPECT_NE(log.All().find(game::texts::kBoardFailedLog), std::string::npos);
    EXPECT_EQ(List()->ownIndex, -1) << "no rows shown";
    // Retry: the same request again.
    standIn.Script("/board/get", {200, BoardReply(2, "3")});
    // The primary button retries and the secondary one closes. The new reply is scripted first, so
    // that the retry finds it.
    vantor::Ref<game::PopupWindow> window(game::PopupManager::GetInstance()->LiveWindow());
    window->OnPrimaryButton();
    ASSERT_TRUE(ShownWith(3));
    ASSERT_EQ(standIn.RequestCount(), 2u);
    // Equal bodies mean that the retry kept the car, mode and track of the failed fetch.
    EXPECT_EQ(standIn.Requests()[1].body, standIn.Requests()[0].body);
    // A network failure: the same popup; its close button runs OnClosed.
    Frames(120);
    standIn.Script("/board/get", {500, "{}"});
    screen->FetchBoard(car.Get(), 1, track.Get());
    // Here the message is the status code with its reason phrase. Waiting for the exact text keeps
    // the first popup's message from ending the wait.
    ASSERT_TRUE(FramesUntil([] { return menustest::ProbePopup().message == "500: Internal Server Error"; }));
    Frames(60);
    window = game::PopupManager::GetInstance()->LiveWindow();
    window->OnSecondaryButton();
    ASSERT_TRUE(FramesUntil([&] { return closed->done == 1; }, 5.0));
}

TEST_F(BoardTest, AReplyThatIsNotJsonLeavesTheScreenAsItWas)
{
    standIn.Script("/board/get", {200, "]"});
    screen->FetchBoard(car.Get(), 1, track.Get());
    // The parse error is raised while frames run, after FetchBoard has returned, so the test finds
    // it in the log and cannot catch it.
    ASSERT_TRUE(FramesUntil([&] { return log.All().find("Exception") != std::string::npos; }));
    Frames(5);
    // Neither rows nor a retry popup: a broken reply takes another path than an error code or a
    // failed request.
    EXPECT_EQ(List()->ownIndex, -1);
    EXPECT_TRUE(menustest::ProbePopup().message.empty());
}

TEST_F(BoardTest, AMissingTrackOrModeSendsNothing)
{
    EXPECT_EQ(scriptingtest::Catch([&] { screen->FetchBoard(car.Get(), 1, nullptr); }).className,
              "NullReferenceException");
    // An unknown mode id ends in the same exception as a missing track.
    EXPECT_EQ(scriptingtest::Catch([&] { screen->FetchBoard(car.Get(), 99, track.Get()); }).className,
              "NullReferenceException");
    // A request queued before the exception would go out during these frames, so a count of zero
    // shows that none was.
    Frames(30);
    EXPECT_EQ(standIn.RequestCount(), 0u);
}

TEST_F(BoardTest, TheIntroRunsOpenedWhenItsTweenEnds)
{
    vantor::Ref<WebRecorder> opened = WebRecorder::New();
    // PlayIntro does not call this at once; it runs when the tween has played its quarter of a
    // second.
    screen->OnOpened = opened->Done();
    screen->IntroTween->duration = 0.25f;
    screen->PlayIntro();
    ASSERT_TRUE(FramesUntil([&] { return opened->done == 1; }, 5.0));
    screen->ClearEntries();
    // No board was fetched in this test, yet clearing leaves an empty list and not a null one.
    EXPECT_EQ(List()->entries->Count(), 0);
}
} // namespace
} // namespace apptest
