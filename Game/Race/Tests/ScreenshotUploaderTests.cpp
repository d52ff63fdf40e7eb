// The screenshot uploader against the account server's in-process stand-in on 127.0.0.1 through the
// shell's connection layer: the key starts one upload whose form holds the eight fields in order with the
// PNG last, the reply and the completion text are printed, a failed post prints its error only, and an
// empty or plain-http remote endpoint sends nothing (logged once).

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Classes/Kavra/WWWConnection.h"
#include "Game/App/Tests/Support/AccountStandIn.h"
#include "Game/GameTexts.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/Track/Screenshots.h"
#include "Platform/Host/NetAccess.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace screenshotuploadertest
{
namespace
{
namespace t = game::texts;
using servicestest::S;

constexpr int kUploadKey = 293; // f12

class ScreenshotUploaderTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        KavraInstallWWWConnectionLayer();
        SetHostNetAccess(HostNetAccess::kLoopback);
        ScreenHostFunctions screen;
        screen.width = [] { return 32; };
        screen.height = [] { return 16; };
        SetScreenHostFunctions(&screen);
    }
    void TearDown() override
    {
        SetScreenHostFunctions(nullptr);
        KavraRemoveWWWConnectionLayer();
        ServicesTest::TearDown();
    }
    game::ScreenshotUploader* Uploader(const std::string& endpoint)
    {
        ::GameObject& holder = racetest::MakeChild("Uploader", nullptr, Vector3f(0, 0, 0));
        game::ScreenshotUploader* uploader = AddBehaviour<game::ScreenshotUploader>(holder);
        uploader->endpoint = S(endpoint.c_str());
        return uploader;
    }
    // The upload key goes down in one frame and up in the next.
    void PressUploadKey()
    {
        Input().SetKeyState(kUploadKey, true);
        RunFrame();
        // The release gets a frame of its own; without it a second call would find the key still
        // down instead of a new press.
        Input().SetKeyState(kUploadKey, false);
        RunFrame();
    }
    // Tests done before the clock, so a condition that already holds costs no frame, and gives up
    // with false after 20 seconds of real time. Callers wrap it in ASSERT_TRUE to stop there.
    bool FramesUntil(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            RunFrame();
            // The post travels over a real connection while frames run at full speed, so the pause
            // leaves time for the reply.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // GoogleTest builds a new fixture object for each test, so the request count starts at zero
    // every time.
    apptest::AccountStandIn standIn;
};

TEST_F(ScreenshotUploaderTest, TheKeyPostsTheEightFieldsAndPrintsTheReply)
{
    // The reply is scripted before the key goes down. BaseUrl has to end in a slash for the
    // address to match this path.
    standIn.Script("/shots", apptest::StandInReply{200, "stored 7"});
    game::ScreenshotUploader* uploader = Uploader(standIn.BaseUrl() + "shots");
    uploader->firstFlag = true;
    RunFrame();
    // Capture begins after the first frame, which keeps start-up messages out of the text
    // searched.
    ScopedLogCapture log;
    PressUploadKey();
    ASSERT_TRUE(FramesUntil([&] { return log.All().find(t::kScreenshotUploadDone) != std::string::npos; }))
        << log.All();
    ASSERT_EQ(standIn.RequestCount(), 1u);
    const apptest::StandInRequest request = standIn.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    ASSERT_TRUE(request.formParsed);
    ASSERT_EQ(request.fields.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(request.fields[i].first, t::kScreenshotUploadFields[i]) << i;
    EXPECT_FALSE(request.fields[0].second.empty()); // the frame count
    EXPECT_EQ(request.fields[1].second, t::kScreenshotUploadGame);
    EXPECT_EQ(request.fields[2].second, t::kScreenshotFileName);
    EXPECT_EQ(request.fields[3].second, "460");
    EXPECT_EQ(request.fields[4].second, "true");
    EXPECT_EQ(request.fields[5].second, "100");
    EXPECT_EQ(request.fields[6].second, "false");
    // The PNG signature holds CR LF and a lone LF, so a body altered as text would fail here. The
    // length 8 is given on both sides to compare just the signature.
    EXPECT_EQ(request.fields[7].second.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::string all = log.All();
    const size_t reply = all.find("stored 7");
    ASSERT_NE(reply, std::string::npos) << all;
    EXPECT_LT(reply, all.find(t::kScreenshotUploadDone)); // the reply, then the completion text
}

TEST_F(ScreenshotUploaderTest, AFailedPostPrintsItsErrorOnly)
{
    standIn.Script("/shots", apptest::StandInReply{500, "broken"});
    Uploader(standIn.BaseUrl() + "shots");
    RunFrame();
    ScopedLogCapture log;
    PressUploadKey();
    ASSERT_TRUE(FramesUntil([&] { return log.All().find("500") != std::string::npos; })) << log.All();
    // An extra frame gives a completion text that came after the error the chance to show up.
    RunFrame();
    EXPECT_EQ(log.All().find(t::kScreenshotUploadDone), std::string::npos) << log.All();
    EXPECT_EQ(standIn.RequestCount(), 1u); // not retried
}

TEST_F(ScreenshotUploaderTest, AnEmptyOrPlainRemoteEndpointSendsNothing)
{
    struct Case
    {
        const char* endpoint;
        const char* logged;
    };
    for (const Case& c : {Case{"", t::kScreenshotNoEndpointLog},
                          Case{"http://uploads.example/shots", t::kScreenshotRefusedEndpointLog},
                          Case{"http://localhost.example/shots", t::kScreenshotRefusedEndpointLog}})
    {
        game::ScreenshotUploader* uploader = Uploader(c.endpoint);
        RunFrame();
        ScopedLogCapture log;
        PressUploadKey();
        PressUploadKey();
        RunFrames(3);
        const std::string all = log.All();
        const size_t first = all.find(c.logged);
        ASSERT_NE(first, std::string::npos) << c.endpoint << ": " << all;
        // The search restarts one character after the first hit, so a second message from the
        // second key press would be found.
        EXPECT_EQ(all.find(c.logged, first + 1), std::string::npos) << "logged once: " << c.endpoint;
        EXPECT_EQ(standIn.RequestCount(), 0u) << c.endpoint;
        // The uploader stays in the scene, and the last two cases expect the same text, so a live
        // one from the case before could log in place of the new one.
        uploader->set_enabled(false);
    }
}

TEST_F(ScreenshotUploaderTest, TheEndpointRules)
{
    struct Case
    {
        const char* endpoint;
        bool usable;
    };
    for (const Case& c : {Case{"https://uploads.example/shots", true}, Case{"https://", false},
                          Case{"http://127.0.0.1:8080/shots", true}, Case{"http://localhost/shots", true},
                          Case{"http://localhost", true}, Case{"http://localhost.example/", false},
                          Case{"http://127.0.0.10/", false}, Case{"ftp://127.0.0.1/", false}, Case{"", false}})
        EXPECT_EQ(game::ScreenshotUploader::IsUsableEndpoint(S(c.endpoint)), c.usable) << c.endpoint;
    EXPECT_FALSE(game::ScreenshotUploader::IsUsableEndpoint(nullptr));
}
} // namespace
} // namespace screenshotuploadertest
