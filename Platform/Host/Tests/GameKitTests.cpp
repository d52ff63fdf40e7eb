#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/GameKit.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace
{
std::string ReadKitFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteKitFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class GameKitTest : public ::testing::Test
{
protected:
    void TearDown() override { gamekit::ShutdownKit(); }

    // Configures the kit from a data file in the folder.
    void Configure(const std::string& json)
    {
        WriteKitFile(folder / "data.json", json);
        std::string error;
        ASSERT_TRUE(gamekit::ConfigureKit(folder / "data.json", folder / "Home", "9.0", error)) << error;
    }

    // Pumps the kit's turns until `done` holds or the turn limit passes.
    template <class F> void PumpUntil(F done, int64_t& turn, int64_t limit = 600)
    {
        while (!done() && turn < limit)
            gamekit::GameKitPump(++turn);
    }

    TemporaryFolder folder;
};

TEST_F(GameKitTest, TheFrameworkAndItsClassesFollowTheSetting)
{
    std::string error;
    ASSERT_TRUE(gamekit::ConfigureKit("off", "", "9.0", error));
    EXPECT_FALSE(gamekit::LoadFramework(gamekit::kFrameworkPath));
    EXPECT_EQ(gamekit::ClassNamed("GKLocalPlayer"), nullptr);

    Configure(R"({"missingClasses": ["GKScore"]})");
    EXPECT_EQ(gamekit::ClassNamed("GKLocalPlayer"), nullptr); // not before the framework loads
    EXPECT_FALSE(gamekit::LoadFramework("/elsewhere/GameKit.framework"));
    ASSERT_TRUE(gamekit::LoadFramework(gamekit::kFrameworkPath));
    ASSERT_NE(gamekit::ClassNamed("GKLocalPlayer"), nullptr);
    EXPECT_STREQ(gamekit::ClassNamed("GKLeaderboard")->name, "GKLeaderboard");
    EXPECT_EQ(gamekit::ClassNamed("GKScore"), nullptr);
    EXPECT_EQ(gamekit::ClassNamed("GKMatch"), nullptr);

    Configure(R"({"available": false})");
    EXPECT_FALSE(gamekit::LoadFramework(gamekit::kFrameworkPath));
}

TEST_F(GameKitTest, MalformedDataFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* text;
        const char* reason;
    } cases[] = {{"{\"delay\": ", "is no JSON object"}, {"[1, 2]", "is no JSON object"}, {"", "is no JSON object"}};
    for (const Case& c : cases)
    {
        WriteKitFile(folder / "bad.json", c.text);
        std::string error;
        EXPECT_FALSE(gamekit::ConfigureKit(folder / "bad.json", "", "9.0", error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(gamekit::LoadFramework(gamekit::kFrameworkPath));
    }
    std::string error;
    EXPECT_FALSE(gamekit::ConfigureKit(folder / "missing.json", "", "9.0", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    // Wrong kinds fall back to the defaults.
    Configure(R"({"delay": "soon", "friends": {"a": 1}, "localPlayer": {"alias": 7, "photo": "absent.png"},
                  "authenticate": "maybe", "leaderboards": {"b": {"scores": [{"value": "x"}]}}})");
}

TEST_F(GameKitTest, CompletionsRunOnTheKitThreadInRequestOrderWhenTheirDelayHasPassed)
{
    Configure(R"({"delay": 0.05, "friends": ["G:2", "G:3"], "players": {"G:2": {"alias": "Two"}}})");
    std::vector<std::string> order;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMain = true;
    int64_t answeredAt = -1;
    gamekit::GameKitSetTurn(10);
    gamekit::LocalPlayer::Shared().AuthenticateWithCompletionHandler([&](gamekit::ErrorRef error) {
        order.push_back(error == nullptr ? "auth" : "auth-error");
        offMain = offMain && std::this_thread::get_id() != mainThread;
    });
    gamekit::LoadPlayersForIdentifiers({"G:3", "G:9", "G:2"}, [&](gamekit::PlayersRef players, gamekit::ErrorRef) {
        std::string text = "players";
        for (const gamekit::PlayerRef& player : *players)
            text += " " + player->alias + (player->isFriend ? "*" : "");
        order.push_back(text);
        offMain = offMain && std::this_thread::get_id() != mainThread;
    });
    // Three turns of delay: nothing before turn 13.
    gamekit::GameKitPump(12);
    EXPECT_TRUE(order.empty());
    gamekit::GameKitPump(13);
    EXPECT_EQ(order, (std::vector<std::string>{"auth", "players G:3* Two*"}));
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(gamekit::LocalPlayer::Shared().IsAuthenticated());

    // A completion's own request waits for its delay too; the script's gc-delay changes later requests.
    gamekit::GameKitSetDelay(0.0);
    gamekit::LocalPlayer::Shared().LoadFriends([&](std::shared_ptr<const std::vector<std::string>> ids, gamekit::ErrorRef) {
        order.push_back("friends " + std::to_string(ids->size()));
        answeredAt = 14;
    });
    int64_t turn = 13;
    PumpUntil([&] { return answeredAt >= 0; }, turn);
    EXPECT_EQ(turn, 14);
    EXPECT_EQ(order.back(), "friends 2");
}

TEST_F(GameKitTest, ReportsAreKeptInTheStateFileAndADamagedOneIsMovedAside)
{
    const std::string data = R"({"achievements": {"a": {"percentComplete": 10}}, "leaderboards": {"best": {}}})";
    Configure(data);
    int64_t turn = 0;
    bool signedIn = false;
    gamekit::LocalPlayer::Shared().AuthenticateWithCompletionHandler([&](gamekit::ErrorRef) { signedIn = true; });
    PumpUntil([&] { return signedIn; }, turn);
    auto achievement = std::make_shared<gamekit::Achievement>("a");
    achievement->percentComplete = 80.0;
    int answers = 0;
    achievement->Report([&](gamekit::ErrorRef error) { answers += error == nullptr; });
    auto lower = std::make_shared<gamekit::Achievement>("a");
    lower->percentComplete = 40.0; // the service keeps the highest
    lower->Report([&](gamekit::ErrorRef error) { answers += error == nullptr; });
    gamekit::Score score("best");
    score.value = (int64_t(1) << 32) + 5;
    score.Report([&](gamekit::ErrorRef error) { answers += error == nullptr; });
    PumpUntil([&] { return answers == 3; }, turn);
    ASSERT_EQ(answers, 3);

    // A new run reads the state back.
    Configure(data);
    signedIn = false;
    gamekit::LocalPlayer::Shared().AuthenticateWithCompletionHandler([&](gamekit::ErrorRef) { signedIn = true; });
    PumpUntil([&] { return signedIn; }, turn);
    double percent = -1.0;
    gamekit::LoadAchievements([&](gamekit::AchievementsRef achievements, gamekit::ErrorRef) {
        percent = achievements->at(0)->percentComplete;
    });
    auto board = std::make_shared<gamekit::Leaderboard>();
    board->category = "best";
    int64_t best = 0;
    board->LoadScores([&](gamekit::ScoresRef scores, gamekit::ErrorRef) { best = scores->at(0)->value; });
    PumpUntil([&] { return best != 0; }, turn);
    EXPECT_EQ(percent, 80.0);
    EXPECT_EQ(best, (int64_t(1) << 32) + 5);
    ASSERT_NE(board->GetLocalPlayerScore(), nullptr);
    EXPECT_EQ(board->GetLocalPlayerScore()->value, best);

    WriteKitFile(folder / "Home/Library/GameKit/state.json", "{broken");
    Configure(data);
    EXPECT_EQ(ReadKitFile(folder / "Home/Library/GameKit/state.json.damaged"), "{broken");
    signedIn = false;
    gamekit::LocalPlayer::Shared().AuthenticateWithCompletionHandler([&](gamekit::ErrorRef) { signedIn = true; });
    percent = -1.0;
    gamekit::LoadAchievements([&](gamekit::AchievementsRef achievements, gamekit::ErrorRef) {
        percent = achievements->at(0)->percentComplete;
    });
    PumpUntil([&] { return percent >= 0.0; }, turn);
    EXPECT_EQ(percent, 10.0);
}

TEST_F(GameKitTest, NamedFailuresAnswerWithAnErrorAndPhotosFollowTheData)
{
    ASSERT_NO_FATAL_FAILURE(Configure(R"({"failures": ["loadScores", "resetAchievements"],
        "localPlayer": {"photo": "error"}, "players": {"G:2": {"photo": null}}})"));
    int64_t turn = 0;
    std::vector<std::string> seen;
    gamekit::LocalPlayer::Shared().AuthenticateWithCompletionHandler([&](gamekit::ErrorRef) {});
    auto board = std::make_shared<gamekit::Leaderboard>();
    board->category = "best";
    board->LoadScores([&](gamekit::ScoresRef scores, gamekit::ErrorRef error) {
        seen.push_back(std::string("scores ") + (scores == nullptr && error != nullptr ? "error" : "ok"));
    });
    gamekit::ResetAchievements([&](gamekit::ErrorRef error) { seen.push_back(error ? "reset error" : "reset ok"); });
    gamekit::LocalPlayer::Shared().LoadPhoto(0, [&](gamekit::PhotoRef photo, gamekit::ErrorRef error) {
        seen.push_back(photo == nullptr && error != nullptr ? "photo error" : "photo?");
    });
    gamekit::Player other;
    other.playerID = "G:2";
    other.LoadPhoto(0, [&](gamekit::PhotoRef photo, gamekit::ErrorRef error) {
        seen.push_back(photo == nullptr && error != nullptr ? "no photo" : "photo?");
    });
    EXPECT_TRUE(board->IsLoading());
    PumpUntil([&] { return seen.size() == 4; }, turn);
    EXPECT_FALSE(board->IsLoading());
    EXPECT_EQ(seen, (std::vector<std::string>{"scores error", "reset error", "photo error", "no photo"}));
}

TEST_F(GameKitTest, TheSignInViewWaitsForTheScriptsAnswer)
{
    Configure(R"({"authenticate": "controller"})");
    std::vector<std::string> answers;
    gamekit::LocalPlayer::Shared().SetAuthenticateHandler(
        [&](std::shared_ptr<gamekit::SignInViewController> controller, gamekit::ErrorRef error) {
            answers.push_back(controller != nullptr ? "view" : error != nullptr ? "failed" : "signed in");
        });
    int64_t turn = 0;
    PumpUntil([&] { return !answers.empty(); }, turn);
    EXPECT_NE(gamekit::GameKitPendingSignIn(), nullptr);
    EXPECT_FALSE(gamekit::LocalPlayer::Shared().IsAuthenticated());
    gamekit::GameKitAnswerSignIn(false);
    PumpUntil([&] { return answers.size() == 2; }, turn);
    // Answered twice: the second answer finds no view waiting and is ignored.
    gamekit::GameKitAnswerSignIn(true);
    EXPECT_EQ(answers, (std::vector<std::string>{"view", "failed"}));
    EXPECT_FALSE(gamekit::LocalPlayer::Shared().IsAuthenticated());
}
} // namespace
