/*
 * Drives the recording and sharing client through its public functions and compares states,
 * recorded seconds and the exact manifest text. The fixture gives each of its tests a fresh
 * temporary folder and a clock that moves only when the test assigns it, so durations come out
 * exact. Shares run on worker threads, so a test waits for them before it reads what a handler
 * stored. The client is one per process, which is why the fixture shuts it down after each test
 * and the uninitialised case starts with a shutdown of its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Platform/VideoShare/VideoShare.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace
{
// Reads in binary so that the comparison is byte for byte, line end included; a file that cannot
// be opened gives an empty string.
std::string ReadManifest(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VideoShareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads the member on each call, so assigning `now` moves the client's time.
        // Initialize keeps the clock, so setting it first is enough.
        videoshare::SetClock([this] { return now; });
        videoshare::Initialize(folder / "tmp");
    }
    // Shutdown waits for workers and drops the clock, which holds `this`; both must happen before
    // the fixture and its folder are destroyed.
    void TearDown() override { videoshare::Shutdown(); }

    // Opens the sharing screen and waits for its answer.
    videoshare::ShareResult Share()
    {
        videoshare::ShareResult answer;
        std::atomic<bool> onWorker{false};
        const std::thread::id caller = std::this_thread::get_id();
        // The handler writes to locals by reference. They outlive it because WaitForSharing,
        // called here off the workers, returns only after the handler has finished.
        videoshare::ShowSharingScreen([&](const videoshare::ShareResult& result) {
            answer = result;
            onWorker = std::this_thread::get_id() != caller;
        });
        videoshare::WaitForSharing();
        EXPECT_TRUE(onWorker) << "the sharing screen answers on the client's worker";
        return answer;
    }

    TemporaryFolder folder;
    double now = 100.0;
};

TEST(VideoShareUninitialised, EveryOperationIsANoOp)
{
    // Makes the test independent of any earlier one that left the client initialised.
    videoshare::Shutdown();
    bool called = false;
    videoshare::SetMaximumRecordingLength(8);
    videoshare::StartRecording();
    videoshare::PauseRecording();
    videoshare::SetMetadata("car", "Sprint");
    // No worker is started here, so the handler is dropped and the wait below returns at once.
    videoshare::ShowSharingScreen([&](const videoshare::ShareResult&) { called = true; });
    videoshare::WaitForSharing();
    EXPECT_FALSE(videoshare::IsInitialized());
    EXPECT_FALSE(videoshare::IsRecordingSupported());
    EXPECT_FALSE(videoshare::IsReadyForRecording());
    EXPECT_FALSE(videoshare::IsRecording());
    EXPECT_FALSE(videoshare::IsPaused());
    EXPECT_EQ(videoshare::GetMaximumRecordingLength(), 0);
    EXPECT_EQ(videoshare::GetMetadata("car"), "");
    EXPECT_EQ(videoshare::GetRecordedSeconds(), 0.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(videoshare::GetSharedCount(), 0);
}

TEST_F(VideoShareTest, AvailabilitySwitchDrivesTheQueriesAndStart)
{
    struct Case
    {
        videoshare::Availability availability;
        bool supported;
        bool ready;
    };
    // The availability survives Initialize, so each case sets its own. kNotReady is the case that
    // separates the two queries: supported, yet not ready.
    const Case cases[] = {
        {videoshare::Availability::kReady, true, true},
        {videoshare::Availability::kNotSupported, false, false},
        {videoshare::Availability::kNotReady, true, false},
    };
    for (const Case& c : cases)
    {
        videoshare::SetAvailability(c.availability);
        EXPECT_EQ(videoshare::IsRecordingSupported(), c.supported);
        EXPECT_EQ(videoshare::IsReadyForRecording(), c.ready);
        videoshare::StartRecording();
        EXPECT_EQ(videoshare::IsRecording(), c.ready) << "a kit that is not ready records nothing";
        videoshare::StopRecording();
        // Returns the session to idle; without it the stopped session of the ready case would
        // carry into the next one.
        videoshare::Initialize(folder / "tmp");
    }
}

TEST_F(VideoShareTest, SessionStatesAndClockExcludePauses)
{
    videoshare::SetMaximumRecordingLength(8);
    videoshare::PauseRecording(); // nothing to pause yet
    EXPECT_EQ(videoshare::GetSessionState(), videoshare::SessionState::kIdle);
    videoshare::StartRecording();
    EXPECT_TRUE(videoshare::IsRecording());
    now = 102.0;
    // Closes the first stretch: 102 - 100 = 2 seconds.
    videoshare::PauseRecording();
    EXPECT_FALSE(videoshare::IsRecording());
    EXPECT_TRUE(videoshare::IsPaused());
    now = 110.0;
    EXPECT_DOUBLE_EQ(videoshare::GetRecordedSeconds(), 2.0) << "a pause adds no time";
    // Were this accepted, it would reset the session and lose the 2 seconds already recorded.
    videoshare::StartRecording(); // ignored while a session is open
    EXPECT_TRUE(videoshare::IsPaused());
    videoshare::ResumeRecording();
    EXPECT_TRUE(videoshare::IsRecording());
    // The second stretch runs from the resume at 110 to 113, so the total is 2 + 3 = 5.
    now = 113.0;
    EXPECT_DOUBLE_EQ(videoshare::GetRecordedSeconds(), 5.0);
    videoshare::StopRecording();
    EXPECT_EQ(videoshare::GetSessionState(), videoshare::SessionState::kStopped);
    now = 200.0;
    EXPECT_DOUBLE_EQ(videoshare::GetRecordedSeconds(), 5.0) << "a stopped session's clock stands";
}

TEST_F(VideoShareTest, LengthIsLimitedByTheMaximum)
{
    videoshare::SetMaximumRecordingLength(0);
    EXPECT_EQ(videoshare::GetMaximumRecordingLength(), 1) << "raised to one minute";
    videoshare::StartRecording();
    // 90 seconds pass, but the one-minute maximum holds the result at 60.
    now += 90.0;
    EXPECT_DOUBLE_EQ(videoshare::GetRecordedSeconds(), 60.0);
}

TEST_F(VideoShareTest, SharingWritesTheManifestOnTheWorker)
{
    videoshare::SetMaximumRecordingLength(8);
    // The quotes here and the line break in the next value exercise the JSON escaping.
    videoshare::SetMetadata("car", "Sprint \"GT\"");
    videoshare::SetMetadata("track", "Harbour\nNight");
    videoshare::StartRecording();
    now = 104.0;
    videoshare::PauseRecording();
    now = 106.5;
    videoshare::ResumeRecording();
    now = 108.0;
    // Two stretches count: 100 to 104 gives 4 and 106.5 to 108 gives 1.5, together the manifest's
    // length of 5.5. The session stops at 109 while still paused, so the last pause has no resume
    // time and adds nothing.
    videoshare::PauseRecording();
    now = 109.0;
    videoshare::StopRecording();

    const videoshare::ShareResult result = Share();
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.manifestPath, folder / "tmp/gameplay-video-1.json");
    EXPECT_EQ(ReadManifest(result.manifestPath),
              "{\"started\": 100, \"pauses\": [{\"paused\": 104, \"resumed\": 106.5}, {\"paused\": 108, "
              "\"resumed\": null}], \"stopped\": 109, \"length\": 5.5, \"maximumMinutes\": 8, \"metadata\": "
              "{\"car\": \"Sprint \\\"GT\\\"\", \"track\": \"Harbour\\nNight\"}}\n");
    EXPECT_EQ(videoshare::GetSharedCount(), 1);

    // A second session numbers its manifest on.
    videoshare::StartRecording();
    // Start and stop fall on the same clock value; a session of zero length can still be shared.
    videoshare::StopRecording();
    EXPECT_EQ(Share().manifestPath, folder / "tmp/gameplay-video-2.json");
}

TEST_F(VideoShareTest, NothingToShareAnswersWithAnError)
{
    videoshare::StartRecording(); // still recording: not stopped yet
    const videoshare::ShareResult result = Share();
    EXPECT_EQ(result.error, "No recording to share");
    EXPECT_EQ(result.manifestPath, "");
    // The path that a first manifest would have had must stay unused.
    EXPECT_FALSE(std::ifstream(folder / "tmp/gameplay-video-1.json").good());
}

TEST_F(VideoShareTest, UnwritableFolderIsReportedNotShared)
{
    // With a regular file in the folder's place, neither the directory nor a file below it can be
    // created, so the write fails.
    std::ofstream(folder / "file") << "x";
    videoshare::Initialize(folder / "file"); // a file where the folder should be
    videoshare::StartRecording();
    videoshare::StopRecording();
    const videoshare::ShareResult result = Share();
    EXPECT_EQ(result.manifestPath, "");
    // Only the fixed part is compared, since the message goes on with the path.
    EXPECT_NE(result.error.find("Could not write the video manifest"), std::string::npos) << result.error;
}

TEST_F(VideoShareTest, HandlerMayShareAgainFromTheWorker)
{
    videoshare::StartRecording();
    videoshare::StopRecording();
    // Atomic because two different workers increment it.
    std::atomic<int> answers{0};
    videoshare::ShowSharingScreen([&](const videoshare::ShareResult&) {
        ++answers;
        videoshare::ShowSharingScreen([&](const videoshare::ShareResult&) { ++answers; });
        // At this point the outer worker still counts as outstanding, so the wait has to end once
        // the inner share is done and only the waiting worker itself is left.
        videoshare::WaitForSharing(); // joins the inner worker, not itself
    });
    videoshare::WaitForSharing();
    videoshare::WaitForSharing();
    EXPECT_EQ(answers.load(), 2);
}
} // namespace
