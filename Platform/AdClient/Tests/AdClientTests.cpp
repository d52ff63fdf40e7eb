/*
 * Tests the ad client through its public functions with real worker threads and short videos. The
 * fixture resets the shared client around each test and records every callback's result and
 * thread, while PumpUntil stands in for the run loop. The cases cover a normal video, scripted
 * results, refused shows and a reset during playback.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Platform/AdClient/AdClient.h"

namespace
{
class AdClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The client's state is process-wide, so settings and queued results would otherwise leak
        // from one test into the next.
        adclient::Reset();
        adclient::SetVideoSeconds(0.02);
    }
    // The callbacks capture the fixture; Reset joins the worker and drops queued callbacks before
    // the fixture is destroyed.
    void TearDown() override { adclient::Reset(); }

    // Pumps as the main run loop does until a result arrived (at most 5 s).
    static void PumpUntil(const std::vector<int>& results, size_t count)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // A timeout just ends the loop, so callers check the results themselves afterwards.
        while (results.size() < count && std::chrono::steady_clock::now() < end)
        {
            adclient::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<int> results;
    std::vector<std::thread::id> threads;
    adclient::ShowOptions Options()
    {
        adclient::ShowOptions options;
        options.resultCallback = [this](adclient::ShowResult result) {
            results.push_back(result);
            threads.push_back(std::this_thread::get_id());
        };
        return options;
    }
};

TEST_F(AdClientTest, VideoFinishesOnTheWorkerAndReportsOnThePumpingThread)
{
    EXPECT_FALSE(adclient::IsReady());
    adclient::Initialize("game-7", false);
    adclient::Initialize("other", true); // once per start: the first call holds
    EXPECT_EQ(adclient::GetGameId(), "game-7");
    EXPECT_FALSE(adclient::IsTestMode());
    ASSERT_TRUE(adclient::IsReady());

    ASSERT_TRUE(adclient::Show("rewardedVideo", Options()));
    EXPECT_EQ(adclient::GetLastZone(), "rewardedVideo");
    EXPECT_FALSE(adclient::IsReady()); // a video runs
    adclient::Pump();
    EXPECT_TRUE(results.empty()); // nothing before the video ends
    PumpUntil(results, 1);
    ASSERT_EQ(results, std::vector<int>{adclient::kFinished});
    // The callback ran on the thread that pumped, not on the worker that queued the result.
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_TRUE(adclient::IsReady());
}

TEST_F(AdClientTest, ScriptedResultServesTheNextVideoOnly)
{
    struct Case
    {
        adclient::ShowResult scripted;
        int expected;
    };
    const Case cases[] = {{adclient::kSkipped, 1}, {adclient::kFailed, 0}, {adclient::kFinished, 2}};
    adclient::Initialize("game", true);
    for (const Case& c : cases)
    {
        results.clear();
        adclient::SetScriptedResult(c.scripted);
        ASSERT_TRUE(adclient::Show("video", Options()));
        PumpUntil(results, 1);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.expected);
        // The following video finishes again.
        ASSERT_TRUE(adclient::Show("video", Options()));
        // Waits for two because results still holds the scripted one from this round.
        PumpUntil(results, 2);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[1], adclient::kFinished);
    }
}

TEST_F(AdClientTest, ShowingWhenNotReadyFailsAtTheNextPump)
{
    // Not initialised; then unavailable (--ads unavailable); then while a video runs.
    EXPECT_FALSE(adclient::Show("video", Options()));
    EXPECT_TRUE(results.empty()); // never inside the caller
    adclient::Pump();
    ASSERT_EQ(results, std::vector<int>{adclient::kFailed});

    // Initialize leaves availability alone, so the client is initialised below and still not
    // ready.
    adclient::SetAvailable(false);
    adclient::Initialize("game", false);
    EXPECT_FALSE(adclient::IsReady());
    EXPECT_FALSE(adclient::Show("video", Options()));
    adclient::Pump();
    EXPECT_EQ(results, (std::vector<int>{adclient::kFailed, adclient::kFailed}));

    adclient::SetAvailable(true);
    // Long enough for the video to be still running when the refusal is pumped; Show reads the
    // length when it starts the worker.
    adclient::SetVideoSeconds(0.2);
    ASSERT_TRUE(adclient::Show("video", Options()));
    EXPECT_FALSE(adclient::Show("video", Options()));
    adclient::Pump();
    // Two earlier failures plus this refusal make 3; the video's own result will be the fourth.
    EXPECT_EQ(results.size(), 3u); // the refusal only; the running video still plays
    EXPECT_FALSE(adclient::IsReady());
    PumpUntil(results, 4);
    EXPECT_EQ(results.back(), adclient::kFinished);
    EXPECT_TRUE(adclient::IsReady());
}

TEST_F(AdClientTest, ResetStopsARunningVideo)
{
    adclient::Initialize("game", false);
    // Far above the 10 s bound below, so the test passes only if Reset wakes the worker instead of
    // waiting out the video.
    adclient::SetVideoSeconds(30.0);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(adclient::Show("video", Options()));
    adclient::Reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    adclient::Pump();
    // The interrupted video's kFailed was cleared by Reset, so its callback never runs.
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(adclient::IsInitialized());
}
} // namespace
