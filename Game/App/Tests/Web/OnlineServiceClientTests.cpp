// The online service client against the in-process stand-in: the profile download through the stub's
// double escape, the upload of the stored profile, offline players, error codes, and replies that are not
// what the client expects.

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Tests/Web/WebTestSupport.h"
#include "Game/App/Web/OnlineServiceClient.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Tools/AccountStub/AccountProtocol.h"

namespace apptest
{
namespace
{
using servicestest::S;
using servicestest::Utf8;

// TearDown looks for this text in the log, so it is marked as a secret in SetUp and must not turn
// up in any line the client writes.
constexpr const char* kToken = "a3c1e5f7091b2d4f6a8c0e1f3b5d7f90";

// Starts each test with a named player and a stored token, so the client has something to send. A
// test of the offline path has to empty the name itself.
class ClientTest : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The number in the key is the reply's error code: a reply with "error":3 is looked up as
        // account_error_3. The name and token are set after the base SetUp, because that one
        // blanks the player's name and token.
        UseTexts({{"account_error_3", "That name is taken."}, {"account_error_4", "Please sign in again."}});
        MarkSecret(kToken);
        game::PlayerAccount::SetPlayerName(S("Ana"));
        game::ServerConfig::SetStoredToken(S(kToken));
        recorder = WebRecorder::New();
    }
    static game::OnlineServiceClient* Client() { return game::OnlineServiceClient::GetInstance(); }
    void Download() { Client()->RequestProfile(recorder->Success(), recorder->Failure()); }
    // Counts successes, failures and finished uploads together over the life of the current
    // recorder. A false result means the wait ran out.
    bool Answered(size_t calls = 1)
    {
        return FramesUntil([&] { return recorder->Calls() >= calls; });
    }
    // The download reply the account server makes of a stored profile.
    static std::string DownloadReply(const std::string& profile)
    {
        // The order matters: the profile is regex-escaped first and JSON-quoted second, so a dot
        // travels as a backslash pair and a dot. The client has to undo the JSON layer before the
        // regex layer.
        return "{\"error\":0,\"" + std::string(game::texts::kGarageMember) +
               "\":" + accountstub::JsonQuote(accountstub::RegexEscape(profile)) + "}";
    }

    vantor::Ref<WebRecorder> recorder;
};

TEST_F(ClientTest, AnOfflinePlayerSucceedsAtOnceWithoutARequest)
{
    // The name alone decides: the token from SetUp is still stored, and still nothing is sent.
    game::PlayerAccount::SetPlayerName(vantor::StringEmpty());
    Download();
    // No frame has run since the call, so the callback must have been called from inside
    // RequestProfile.
    EXPECT_EQ(recorder->Successes(), std::vector<std::string>{""});
    Client()->UploadProfile(recorder->Done(), recorder->Failure());
    EXPECT_EQ(recorder->done, 1);
    // Gives a request that was merely queued the chance to leave before the count is checked.
    Frames(30);
    EXPECT_EQ(standIn.RequestCount(), 0u) << "nothing was sent";
    EXPECT_TRUE(recorder->Failures().empty());
}

TEST_F(ClientTest, ADownloadedProfileRoundTripsByteForByteThroughTheServersDoubleEscape)
{
    // Mixes quotes, backslashes, line breaks, tab, form feed, regex operators and UTF-8 characters
    // of two and three bytes, so a fault in either escape layer shows. The garage part is not
    // valid JSON, which also proves that the client hands the profile on as text without parsing
    // it.
    const std::string profile = "{\"account\":{\"playerName\":\"Ana \\\"Q\\\" \\\\ x\"},\n"
                                "\t\"garage\":[1, 2.5, (a|b)*+?{3}^$.#]\r\n\f caf\xc3\xa9 \xe4\xb8\x96}";
    MarkSecret(profile);
    standIn.Script("/profile/get", {200, DownloadReply(profile)});
    Download();
    ASSERT_TRUE(Answered());
    ASSERT_EQ(recorder->Successes().size(), 1u) << (recorder->Failures().empty() ? "" : recorder->Failures()[0]);
    EXPECT_EQ(recorder->Successes()[0], profile);
    const std::vector<StandInRequest> seen = standIn.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/profile/get");
    EXPECT_EQ(seen[0].fields, (accountstub::FormFields{{"name", "Ana"}, {"token", kToken}}));
    // The receipt is logged, but the profile is marked as a secret, so its text must not be in
    // that line.
    EXPECT_NE(log.All().find(game::texts::kProfileReceivedLog), std::string::npos);
}

TEST_F(ClientTest, AnUploadSendsTheProfileAsStored)
{
    // The ampersand and the equals sign are form separators. Sent unencoded, "x & y = z" would
    // break into further fields and the comparison below would fail. No regex escape is applied on
    // the way up.
    const std::string stored = "{\"version\":3,\n\"garage\":\"x & y = z\"}";
    MarkSecret(stored);
    kavraengine::PlayerPrefs::SetString(S(game::texts::kProfileKey), S(stored.c_str()));
    standIn.Script("/profile/put", {200, "{\"error\":0}"});
    Client()->UploadProfile(recorder->Done(), recorder->Failure());
    ASSERT_TRUE(Answered());
    EXPECT_EQ(recorder->done, 1);
    const std::vector<StandInRequest> seen = standIn.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].fields,
              (accountstub::FormFields{{"name", "Ana"}, {game::texts::kGarageMember, stored}, {"token", kToken}}));
}

TEST_F(ClientTest, ErrorCodesBecomeLocalisedMessagesAndAMissingOrNonNumericCodeIsSuccess)
{
    struct Case
    {
        const char* reply;
        const char* success; // null: a failure with `failure`
        const char* failure;
    };
    // A code other than 0 wins even when a garage member is present. "abc" counts as 0, a missing
    // code counts as success, and a success without a garage member delivers an empty text.
    const Case cases[] = {
        {R"({"error":3})", nullptr, "That name is taken."},
        {R"({"error":4,"garage":"x"})", nullptr, "Please sign in again."},
        {R"({"garage":"kept"})", "kept", nullptr},
        {R"({"error":"abc","garage":"read as 0"})", "read as 0", nullptr},
        {R"({"error":0})", "", nullptr},
    };
    for (const Case& c : cases)
    {
        // A fresh recorder starts again at zero calls. With the old one Answered would return at
        // once on the previous case's answer.
        recorder = WebRecorder::New();
        standIn.Script("/profile/get", {200, c.reply});
        Download();
        ASSERT_TRUE(Answered()) << c.reply;
        if (c.success != nullptr)
            EXPECT_EQ(recorder->Successes(), std::vector<std::string>{c.success}) << c.reply;
        else
            EXPECT_EQ(recorder->Failures(), std::vector<std::string>{c.failure}) << c.reply;
    }
    recorder = WebRecorder::New();
    // The upload maps codes through the same texts, and its done callback stays silent on an
    // error.
    standIn.Script("/profile/put", {200, R"({"error":4})"});
    Client()->UploadProfile(recorder->Done(), recorder->Failure());
    ASSERT_TRUE(Answered());
    EXPECT_EQ(recorder->Failures(), std::vector<std::string>{"Please sign in again."});
    EXPECT_EQ(recorder->done, 0);
}

TEST_F(ClientTest, AProfileWithAnEscapeTheUnescapeDoesNotKnowFailsWithAFixedText)
{
    // Each pair of backslashes is one after the JSON layer, so the JSON is well formed and the
    // unescape sees an unknown letter, a hex escape one digit short, a lone backslash at the end,
    // and a backslash before 8.
    for (const char* escaped : {R"(a\\qb)", R"(\\x4)", R"(end\\)", R"(\\8)"})
    {
        recorder = WebRecorder::New();
        standIn.Script("/profile/get",
                       {200, std::string("{\"error\":0,\"garage\":\"") + escaped + "\"}"});
        Download();
        ASSERT_TRUE(Answered()) << escaped;
        EXPECT_TRUE(recorder->Successes().empty()) << escaped;
        EXPECT_EQ(recorder->Failures(), std::vector<std::string>{game::texts::kProfileBadReplyText}) << escaped;
    }
    // The player gets the fixed text, while the kind of exception goes to the log only.
    EXPECT_NE(log.All().find("ArgumentException"), std::string::npos) << log.All();
}

TEST_F(ClientTest, AReplyTheReaderRefusesStopsInTheReplyPathAndReachesNoCallback)
{
    standIn.Script("/profile/get", {200, "]"});
    Download();
    // There is no callback to wait for here, so the logged exception is the sign that the reply
    // was handled. The five frames after it leave room for a callback that should not come.
    ASSERT_TRUE(FramesUntil([&] { return log.All().find("Exception") != std::string::npos; }));
    Frames(5);
    EXPECT_EQ(recorder->Calls(), 0u);
}
} // namespace
} // namespace apptest
