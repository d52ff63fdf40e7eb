// One end-to-end run against kavra-account-stub as its own process: registration, login, profile upload
// and download and a result submit, all through the web request runner, the client and the screen.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Tests/Web/WebTestSupport.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/App/Web/OnlineServiceClient.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/Hud/LeaderboardTable.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorObjects.h"

// Starts the stub as a child process, points the game's server setting at the address it prints,
// and drives the request runner, the online client and the leaderboard screen against it over real
// HTTP. The order matters: the address is in the environment before the server configuration's
// class initializer runs again, the login's token is stored before the profile and result calls,
// and the quit request comes last because the test then waits for the process to end. Replies are
// awaited by stepping frames. The process class and the test are built only when
// KAVRA_ACCOUNT_STUB, the program's path, is defined.
extern char** environ;

namespace apptest
{
namespace
{
using servicestest::S;
using servicestest::Utf8;

#ifdef KAVRA_ACCOUNT_STUB
// The stub as a child process: its address from its first line; stopped (and reaped) at the end.
class StubProcess
{
public:
    // Any failed step leaves the address empty and the process id at -1, so a stub that did not
    // start shows up in the test's first assertion.
    explicit StubProcess(const std::string& logPath)
    {
        int out[2];
        // Both ends close on exec; the child keeps only the copy that dup2 puts on its standard
        // output.
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const char* argv[] = {KAVRA_ACCOUNT_STUB, "--lifetime", "120", nullptr};
        // posix_spawn returns an error number, and on failure the id it was given is unspecified,
        // hence the explicit -1.
        if (posix_spawn(&m_Pid, KAVRA_ACCOUNT_STUB, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end before reading: otherwise a child that dies without
        // printing a newline would never give end of file, and the loop below would block.
        close(out[1]);
        char c = 0;
        // One byte at a time, so nothing after the first newline is consumed. End of file or a
        // read error also ends the loop, and without a child it is not entered.
        while (m_Pid > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            m_Url += c;
        close(out[0]);
    }
    ~StubProcess()
    {
        // The id is tested first because waitpid takes -1 as "any child". The zero-second poll
        // reaps a stub that has already ended, so the signal cannot reach a reused process id.
        if (m_Pid > 0 && !Exited(0.0))
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    const std::string& Url() const { return m_Url; }
    // Whether it ended (reaped) within the seconds; its exit status in `status`.
    bool Exited(double seconds, int* status = nullptr)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;)
        {
            int state = 0;
            // WNOHANG makes waitpid return 0 while the child still runs. The poll comes before the
            // deadline check, so zero seconds still polls once.
            if (waitpid(m_Pid, &state, WNOHANG) == m_Pid)
            {
                // This is the raw wait status; WIFEXITED and WEXITSTATUS must decode it.
                if (status != nullptr)
                    *status = state;
                // Once reaped, the id is no longer ours; -1 keeps the destructor from signalling
                // it.
                m_Pid = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    pid_t m_Pid = -1;
    std::string m_Url;
};

class StubRunTest : public WebTest
{
protected:
    bool Answered(WebRecorder* recorder, size_t calls = 1)
    {
        // At least `calls` callbacks are enough; the callers check which kind arrived.
        return FramesUntil([&] { return recorder->Calls() >= calls; });
    }
    std::string TokenOf(const std::string& reply)
    {
        vantor::Ref<game::JsonNode> node(game::Json::Parse(S(reply.c_str())));
        EXPECT_EQ(game::ReplyErrorCode(node.Get()), 0) << reply;
        return Utf8(vantor::Ref<game::JsonNode>(node->Get(game::texts::kTokenKey))->GetValue());
    }
    // Posts a form through the runner; the reply text.
    std::string PostForm(const char* path, std::initializer_list<game::FormField> fields)
    {
        vantor::Ref<WebRecorder> recorder = WebRecorder::New();
        Runner()->Post(Url(path), game::NewForm(fields), recorder->Success(), recorder->Failure());
        EXPECT_TRUE(Answered(recorder.Get())) << path;
        // ASSERT cannot be used in a function that returns a value. The streamed text is evaluated
        // only on failure, so indexing the first failure is valid there.
        EXPECT_TRUE(recorder->Failures().empty()) << path << ": " << recorder->Failures()[0];
        return recorder->Successes().empty() ? std::string() : recorder->Successes()[0];
    }
};

TEST_F(StubRunTest, RegisterLoginUploadDownloadAndSubmitThroughTheRunner)
{
    const std::string stubLog = prefsFolder + "/stub.log";
    StubProcess stub(stubLog);
    // The prefix is 17 characters long. An empty address, from a stub that did not start, fails
    // here too.
    ASSERT_EQ(stub.Url().compare(0, 17, "http://127.0.0.1:"), 0) << stub.Url();
    // The last argument replaces a value inherited from the shell.
    setenv(game::texts::kAccountServerVariable, stub.Url().c_str(), 1);
    servicestest::RunClassInitializerAgain(vantor::ClassOf<game::ServerConfig>());

    // The form carries the MD5 hex digest in the password field, not the text itself.
    const std::string digest = Utf8(game::Md5Hex(S("pit lane")));
    MarkSecret(digest);
    auto field = [](const char* name, const std::string& value)
    { return game::FormField::Make(S(name), S(value.c_str())); };
    const std::string first = TokenOf(PostForm(game::texts::kRegisterPath, {field("name", "Ana"),
                                                                            field("email", "ana@example.org"),
                                                                            field("password", digest)}));
    ASSERT_EQ(first.size(), 32u);
    const std::string token =
        TokenOf(PostForm(game::texts::kLoginPath, {field("name", "Ana"), field("password", digest)}));
    ASSERT_EQ(token.size(), 32u);
    EXPECT_NE(token, first) << "every login makes a new token";
    MarkSecret(first);
    MarkSecret(token);
    game::PlayerAccount::SetPlayerName(S("Ana"));
    game::ServerConfig::SetStoredToken(S(token.c_str()));

    // Upload of the stored profile, then the download gives it back byte for byte.
    const std::string profile = "{\"garage\":{\"cars\":[\"Zenkai R\"]},\n\"note\":\"a \\\"b\\\" \\\\ c\"}";
    MarkSecret(profile);
    // The line break, quotes and backslashes would expose a change made by form encoding or JSON
    // escaping on the way there or back.
    kavraengine::PlayerPrefs::SetString(S(game::texts::kProfileKey), S(profile.c_str()));
    vantor::Ref<WebRecorder> uploaded = WebRecorder::New();
    game::OnlineServiceClient::GetInstance()->UploadProfile(uploaded->Done(), uploaded->Failure());
    ASSERT_TRUE(Answered(uploaded.Get()));
    EXPECT_EQ(uploaded->done, 1) << (uploaded->Failures().empty() ? "" : uploaded->Failures()[0]);
    vantor::Ref<WebRecorder> downloaded = WebRecorder::New();
    game::OnlineServiceClient::GetInstance()->RequestProfile(downloaded->Success(), downloaded->Failure());
    ASSERT_TRUE(Answered(downloaded.Get()));
    // Comparing the whole list also demands exactly one success callback.
    EXPECT_EQ(downloaded->Successes(), std::vector<std::string>{profile});

    // A result submit through the screen: the board comes back with the player first.
    ::GameObject& object = MakeObject("Leaderboard");
    auto* screen = AddBehaviour<game::LeaderboardScreen>(object);
    screen->List = AddBehaviour<game::LeaderboardTable>(MakeObject("Table"));
    screen->TrackPicture = AddBehaviour<uikit::UISprite>(MakeObject("Track picture"));
    screen->TrackLabel = AddBehaviour<uikit::UILabel>(MakeObject("Track label"));
    vantor::Ref<game::GarageCar> car(game::GarageCar::CreateStockCar());
    vantor::Ref<game::TrackDefinition> track(game::TrackDefinition::CreateTrack1());
    screen->SubmitResult(car.Get(), 3, track.Get(), S("4200"));
    // The position in the reply becomes ownIndex; 1 is the top place, as this fresh process has
    // received a single result.
    ASSERT_TRUE(FramesUntil([&] { return screen->List->ownIndex == 1; }));
    vantor::Ref<game::LeaderboardTable::EntryList> rows(screen->List->entries);
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ(Utf8(rows->At(0)->playerName.Get()), "Ana");
    EXPECT_EQ(rows->At(0)->score, 4200);
    // The static would otherwise still name this test's screen in later tests.
    game::LeaderboardScreen::Instance = nullptr;

    // The stub ends on /quit; its log names paths and outcomes only.
    vantor::Ref<WebRecorder> quit = WebRecorder::New();
    Runner()->Get(Url(game::texts::kQuitPath), quit->Success(), quit->Failure());
    ASSERT_TRUE(Answered(quit.Get()));
    int status = -1;
    // Returns as soon as the process is reaped, ten seconds at most. After that the destructor has
    // nothing left to stop.
    ASSERT_TRUE(stub.Exited(10.0, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream file(stubLog);
    std::stringstream text;
    text << file.rdbuf();
    // Finding this line proves that the log was captured, so the absence checks below cannot pass
    // on an empty file.
    EXPECT_NE(text.str().find("POST /profile/put ok=true"), std::string::npos) << text.str();
    for (const std::string& secret : {digest, first, token, profile, std::string("ana@example.org")})
        EXPECT_EQ(text.str().find(secret), std::string::npos) << "the stub's log holds " << secret;
}
#endif
} // namespace
} // namespace apptest
