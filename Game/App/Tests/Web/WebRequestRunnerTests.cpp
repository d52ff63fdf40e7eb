// The web request runner against the in-process stand-in: posts and their fields, the busy overlay, the
// failure texts the web layer's errors become, the time-out and the late reply, Retry, hidden requests,
// newer requests taking over the callbacks, the stored token and the digest of passwords.

#include <sys/stat.h>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Tests/Web/WebTestSupport.h"
#include "Game/App/Web/LoadingOverlay.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Player/Tests/Web/LoopbackHttpServer.h"
#include "Runtime/Player/Web/WWWBackend.h"

namespace apptest
{
namespace
{
using game::texts::kLoginPath;
using servicestest::S;
using servicestest::Utf8;

// Drives the runner directly with a login form. The posts made through Post carry the same fields,
// so tests differ only in path, scripted reply and overlay.
class RunnerTest : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        UseTexts({{game::texts::kWebConnectionKey, "No connection to the server."},
                  {"account_error_3", "That name is taken."}});
        recorder = WebRecorder::New();
    }
    void TearDown() override
    {
        // The limit is global to the process. Restoring it here rather than in the test that
        // changes it also covers a test that stops early at a failed assertion.
        SetWWWResponseLimit(kDefaultWWWResponseLimit);
        WebTest::TearDown();
    }
    // The password is digested before it enters the form, so the runner never holds the plain
    // text.
    game::WebFormFields* LoginForm(const char* name, const char* password)
    {
        return game::NewForm({game::FormField::Make(S(game::texts::kNameField), S(name)),
                              game::FormField::Make(S(game::texts::kPasswordField), game::Md5Hex(S(password)))});
    }
    // With the overlay the request leaves only after the fade-in; without it the request leaves at
    // once. The callbacks are bound to the recorder of the moment, so replacing it later does not
    // redirect them.
    void Post(const char* path, bool showOverlay = true)
    {
        Runner()->PostWithOptions(Url(path), LoginForm("Ana", "secret"), recorder->Success(), recorder->Failure(),
                                  showOverlay);
    }
    // The count is cumulative, so a test that expects a second answer on the same recorder has to
    // ask for 2.
    bool Answered(size_t calls = 1)
    {
        return FramesUntil([&] { return recorder->Calls() >= calls; });
    }

    vantor::Ref<WebRecorder> recorder;
};

TEST_F(RunnerTest, Md5HexDigestsTheUtf8BytesInLowerCaseHex)
{
    // The last text is six characters but nine bytes: three letters, two bytes for the accented
    // one, a space and three bytes for the last. A digest taken over one byte per character would
    // pass the ASCII cases and fail this one.
    const char* cases[][2] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        // U+00E9 and U+4E16 as their UTF-8 bytes c3 a9 and e4 b8 96.
        {"caf\xc3\xa9 \xe4\xb8\x96", "e76f01f45003e5a6ba5bfd8ddf107127"},
    };
    for (const auto& c : cases)
    {
        const std::string digest = Utf8(game::Md5Hex(S(c[0])));
        EXPECT_EQ(digest, c[1]) << c[0];
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST_F(RunnerTest, ALoginPostSendsTheDigestAndStoresTheNameAndToken)
{
    const std::string token = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    const std::string digest = Utf8(game::Md5Hex(S("secret")));
    MarkSecret(token);
    MarkSecret(digest);
    // From here on no log line of this test may contain the word "secret" at all, whatever the
    // reason, or TearDown fails.
    MarkSecret("secret");
    standIn.Script("/login", {200, "{\"error\":0,\"token\":\"" + token + "\"}"});
    Post(kLoginPath);
    ASSERT_TRUE(Answered());
    ASSERT_EQ(recorder->Successes().size(), 1u);
    EXPECT_TRUE(recorder->Failures().empty());
    // What the login form does with the reply.
    vantor::Ref<game::JsonNode> reply(game::Json::Parse(recorder->successes->At(0).Get()));
    vantor::Ref<vantor::ManagedString> received(
        vantor::Ref<game::JsonNode>(reply->Get(game::texts::kTokenKey))->GetValue());
    // The runner only delivers the reply text. Storing the name and the token is the receiver's
    // work, so the test does it here.
    game::PlayerAccount::SetPlayerName(S("Ana"));
    game::PlayerAccount::SetOnlineToken(received.Get());
    game::ServerConfig::SetStoredToken(received.Get());
    EXPECT_EQ(Utf8(game::ServerConfig::GetStoredToken()), token);
    EXPECT_EQ(Utf8(game::PlayerAccount::GetPlayerName()), "Ana");

    const std::vector<StandInRequest> seen = standIn.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/login");
    ASSERT_TRUE(seen[0].formParsed);
    // The form carries the digest in the password field, and the plain password is nowhere in it.
    EXPECT_EQ(seen[0].fields, (accountstub::FormFields{{"name", "Ana"}, {"password", digest}}));
    // The host's store writes the token's file for its owner only.
    ::PlayerPrefs::Sync();
    struct stat info{};
    ASSERT_EQ(stat((prefsFolder + "/prefs.bin").c_str(), &info), 0);
    // The mask drops the file type bits: a regular file reports 0100600, which leaves 0600, read
    // and write for the owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only the address was logged.
    EXPECT_NE(log.All().find(game::texts::kWebRequestLog + standIn.BaseUrl() + kLoginPath), std::string::npos)
        << log.All();
}

TEST_F(RunnerTest, TheOverlayIsFullyShownBeforeTheRequestLeavesAndHiddenWhenAnswered)
{
    standIn.Script("/login", {200, "{}"});
    Post(kLoginPath);
    // The overlay exists as soon as the post call returns, before any frame has run.
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(vantor::Ref<kavraengine::GameObject>(Overlay()->GetGameObject())->get_transform()->get_parent(),
              vantor::Ref<kavraengine::GameObject>(
                  kavraengine::GameObject::Find(S(game::texts::kUiRootName)))->get_transform());
    // The fade from 0.7 takes 0.3 s: nothing has left during its first frames.
    Frames(10);
    // Ten frames of 1/60 s are about 0.17 s, a little over half of the 0.3 s fade.
    EXPECT_EQ(standIn.RequestCount(), 0u);
    EXPECT_LT(OverlayFader()->GetAlpha(), 1.0f);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(standIn.RequestCount(), 1u);
    // Answered: the tween runs back and the fader fades the overlay out, then deactivates it.
    EXPECT_EQ(Overlay()->Tween->GetDirection(), -1);
    // The overlay goes in two steps, the fade and then the deactivation, so waiting for the
    // inactive object also covers the fade.
    ASSERT_TRUE(FramesUntil(
        [&] { return !vantor::Ref<kavraengine::GameObject>(OverlayFader()->GetGameObject())->get_activeSelf(); },
        5.0));
    EXPECT_EQ(OverlayFader()->GetAlpha(), 0.0f);
}

TEST_F(RunnerTest, ARequestWithoutTheOverlayLeavesAtOnceAndItsReplyStillHidesTheOverlay)
{
    standIn.Script("/login", {200, "{\"error\":0}"});
    // No overlay is made at all on this path, which is why the instance is still null.
    Post(kLoginPath, false);
    EXPECT_EQ(Overlay(), nullptr) << "nothing was shown";
    ASSERT_TRUE(Answered());
    EXPECT_EQ(recorder->Successes(), std::vector<std::string>{"{\"error\":0}"});
    // An overlay on screen (another request's) is hidden by the reply.
    game::LoadingOverlay::GetInstance()->ShowThen(nullptr);
    // One second of frames, well past the 0.3 s fade. The fader has to be idle first, or the
    // fading state checked at the end could be left over from the showing.
    Frames(60);
    ASSERT_EQ(OverlayFader()->state, game::UiFader::kIdle);
    Post(kLoginPath, false);
    ASSERT_TRUE(Answered(2));
    // The reply hides whatever overlay is up without asking which request showed it. Right after
    // the callback the fade has only begun.
    EXPECT_EQ(OverlayFader()->state, game::UiFader::kFadingOut);
}

TEST_F(RunnerTest, AReplyInASceneWithoutTheOverlayStillReachesItsCallback)
{
    // Asking for the runner creates it while its prefab can still be loaded. The resources are
    // dropped below, so the order cannot be turned round.
    ASSERT_NE(Runner(), nullptr) << "the runner kept from an earlier scene";
    kavraengine::Object::DestroyImmediate(
        vantor::Ref<kavraengine::GameObject>(kavraengine::GameObject::Find(S(game::texts::kUiRootName))).Get(), false);
    // With the root and the overlay prefab both gone, the reply has no overlay to hide, and that
    // must not keep it from its callback.
    ResetResources();
    standIn.Script("/login", {200, "{\"error\":0}"});
    Post(kLoginPath, false);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(recorder->Successes(), std::vector<std::string>{"{\"error\":0}"});
}

TEST_F(RunnerTest, FailuresReachTheFailureCallbackAsTheMarkersChooseThem)
{
    struct Case
    {
        const char* name;
        StandInReply reply;
        std::string expected; // empty: the web layer's own text, which must not be empty
    };
    // The 500 reply has a body with an error code of its own, but the failure text is made from
    // the status alone. For the two broken connections only a non-empty text is required, since
    // the wording belongs to the web layer.
    const Case cases[] = {
        {"status 500", {500, "{\"error\":6}"}, "500: Internal Server Error"},
        {"closed mid-body", {200, std::string(4000, ' '), 0, false, true}, ""},
        {"closed without an answer", {200, "", 0, false, false, true}, ""},
    };
    for (const Case& c : cases)
    {
        // A new recorder for each case, so that exactly one failure can be expected and an earlier
        // answer cannot end the wait.
        recorder = WebRecorder::New();
        standIn.Script("/login", c.reply);
        Post(kLoginPath);
        ASSERT_TRUE(Answered()) << c.name;
        EXPECT_TRUE(recorder->Successes().empty()) << c.name;
        ASSERT_EQ(recorder->Failures().size(), 1u) << c.name;
        if (!c.expected.empty())
            EXPECT_EQ(recorder->Failures()[0], c.expected) << c.name;
        else
            EXPECT_FALSE(recorder->Failures()[0].empty()) << c.name;
    }
    // A refused connection and a host this run may not reach show the localised connection text.
    for (const std::string& address : {webtest::ClosedPortURL(), std::string(game::texts::kAccountServerDefault)})
    {
        // The closed port is refused by the machine itself. The default server is refused by the
        // loopback-only setting from SetUp, so this test does not contact the real address.
        recorder = WebRecorder::New();
        Runner()->Post(S(address.c_str()), LoginForm("Ana", "secret"), recorder->Success(), recorder->Failure());
        ASSERT_TRUE(Answered()) << address;
        EXPECT_EQ(recorder->Failures(), std::vector<std::string>{"No connection to the server."}) << address;
    }
}

TEST_F(RunnerTest, TheWebLayersTextsMeetTheMarkers)
{
    // Calls the mapping directly, with no request involved. Three different connection errors
    // become the one localised text, the time-out becomes its fixed text, and an error without a
    // marker, such as "404: Not Found", passes through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Request timeout", game::texts::kWebTimeoutText},
        {"Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server", "No connection to the server."},
        {"Network access to example.org is not allowed in this run (--net loopback).", "No connection to the server."},
        {"Could not resolve host: nowhere.invalid", "No connection to the server."},
        {"404: Not Found", "404: Not Found"},
    };
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(Utf8(game::WebRequestRunner::FailureTextOf(S(error))), expected) << error;
}

TEST_F(RunnerTest, AReplyOverTheWebLayersLimitFailsWithItsText)
{
    // The limit becomes 41,943,040 bytes and the reply has 52,428,800, so it is over by 10 MiB.
    // TearDown puts the default back.
    SetWWWResponseLimit(40 << 20);
    StandInReply huge;
    huge.bodyBytes = 50u << 20;
    standIn.Script("/login", huge);
    Post(kLoginPath);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(recorder->Failures(), std::vector<std::string>{DescribeResponseTooLarge()});
}

TEST_F(RunnerTest, ASilentServerGivesTheTimeOutAfterFifteenSecondsAndThenTheLateReply)
{
    StandInReply late{200, "{\"error\":0}"};
    late.holdUntilReleased = true;
    standIn.Script("/login", late);
    Post(kLoginPath, false);
    ASSERT_TRUE(FramesUntil([&] { return standIn.RequestCount() == 1; }));
    // 15 s of scaled time at 1/60 s a frame; a slowed game waits longer.
    Frames(15 * 60 - 10);
    // The time-out falls at 900 frames. 890 have run since the request was seen, plus the few it
    // took to get there, which the margin of ten allows for. Twenty more make at least 910.
    EXPECT_EQ(recorder->Calls(), 0u);
    Frames(20);
    EXPECT_EQ(recorder->Failures(), std::vector<std::string>{game::texts::kWebTimeoutText});
    EXPECT_TRUE(recorder->Successes().empty());
    // The time-out does not cancel the request. Its reply still arrives as a success, so a caller
    // can get a failure and then a success for the same post and must cope with both.
    standIn.Release();
    ASSERT_TRUE(Answered(2));
    EXPECT_EQ(recorder->Successes(), std::vector<std::string>{"{\"error\":0}"});
    EXPECT_EQ(recorder->Failures().size(), 1u);
}

TEST_F(RunnerTest, RetrySendsTheSameFieldsToTheSameAddressWithTheSameCallbacks)
{
    standIn.Script("/login", {500, "{}"});
    Post(kLoginPath);
    ASSERT_TRUE(Answered());
    // Scripting the path again replaces the 500, so only the second attempt succeeds.
    standIn.Script("/login", {200, "{\"error\":0}"});
    // Retry takes no arguments: address, fields and callbacks come from the last request, which
    // the runner keeps.
    Runner()->Retry();
    ASSERT_TRUE(Answered(2));
    EXPECT_EQ(recorder->Failures(), std::vector<std::string>{"500: Internal Server Error"});
    EXPECT_EQ(recorder->Successes(), std::vector<std::string>{"{\"error\":0}"});
    const std::vector<StandInRequest> seen = standIn.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, seen[0].path);
    EXPECT_EQ(seen[1].contentType, seen[0].contentType);
    // The body includes the password digest, so the retry repeats it without needing the password
    // again.
    EXPECT_EQ(seen[1].body, seen[0].body) << "byte for byte";
    EXPECT_EQ(Runner()->LastKind, game::WebRequestRunner::kFormPost);
}

TEST_F(RunnerTest, ANewerRequestTakesOverTheCallbacksOfOneStillRunning)
{
    StandInReply held{200, "{\"older\":1}"};
    held.holdUntilReleased = true;
    standIn.Script("/login", held);
    standIn.Script("/register", {200, "{\"newer\":1}"});
    Post(kLoginPath, false);
    ASSERT_TRUE(FramesUntil([&] { return standIn.RequestCount() == 1; }));
    // Keeps the first recorder reachable, to show at the end that it was never called.
    vantor::Ref<WebRecorder> older = recorder;
    recorder = WebRecorder::New();
    Post(game::texts::kRegisterPath, false);
    ASSERT_TRUE(Answered());
    standIn.Release();
    ASSERT_TRUE(Answered(2));
    // The runner holds one pair of callbacks, and a new post replaces it. The older reply
    // therefore arrives second and at the newer request's recorder, not at the one it was posted
    // with.
    EXPECT_EQ(recorder->Successes(), (std::vector<std::string>{"{\"newer\":1}", "{\"older\":1}"}));
    EXPECT_EQ(older->Calls(), 0u);
}

TEST_F(RunnerTest, AnHttpsAddressKeepsItsChecks)
{
    // The stand-in speaks plain HTTP: the TLS handshake fails and nothing falls back to an unchecked
    // or plain connection.
    std::string address = standIn.BaseUrl();
    address.replace(0, 4, "https");
    Runner()->Post(S((address + kLoginPath).c_str()), LoginForm("Ana", "secret"), recorder->Success(),
                   recorder->Failure());
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(recorder->Successes().empty());
    EXPECT_EQ(recorder->Failures().size(), 1u);
}

TEST_F(RunnerTest, TheBaseAddressIsASetting)
{
    EXPECT_EQ(Utf8(game::ServerConfig::BaseUrl.Get()), standIn.BaseUrl());
    setenv(game::texts::kAccountServerVariable, "http://127.0.0.1:9", 1);
    EXPECT_EQ(Utf8(game::ServerConfig::ReadSetting()), "http://127.0.0.1:9/") << "a closing slash is added";
    // Without the variable the built-in default applies. ReadSetting looks at the environment on
    // each call, while the stored base address stays as it was.
    unsetenv(game::texts::kAccountServerVariable);
    EXPECT_EQ(Utf8(game::ServerConfig::ReadSetting()), game::texts::kAccountServerDefault);
    EXPECT_EQ(Utf8(Url(kLoginPath)), standIn.BaseUrl() + kLoginPath);
}
} // namespace
} // namespace apptest
