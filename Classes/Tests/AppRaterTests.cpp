/*
 * Most of these tests start the whole player in a child process, let its first frame configure the
 * rating prompt, and judge the result from the text and logs the child leaves behind. Start adds
 * the event script and the frame count to the arguments, and frame 7 prints the stored
 * preferences, which the tests compare as one line of text. Starts within one test share a
 * preferences folder, so a later start sees what an earlier one counted, until DeletePreferences
 * gives a new installation. The last two tests call the rater directly in the test process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/AppRater.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Host/AlertView.h"
#include "Platform/Host/HostEnvironment.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"

namespace
{
// What the game's rating component hands over.
struct RaterSettings
{
    // Null leaves this button out and moves the others: with it the indices are 0 Never, 1 Rate
    // now, 2 Later; without it they are 0 Later, 1 Rate now.
    const char* neverRemindTitle = "Never";
    bool showEachTime = false;
    int days = 3;
    int plays = 10;
    bool autoShow = true;
    // Opens the review page right after configuring.
    bool openReviewPage = false;
};

struct RaterStart
{
    // Stays -1 until the child's status is copied in, so a result that was never filled cannot
    // pass for a successful run with status 0.
    int status = -1;
    std::string shown;
    std::string log;
    // "LastTime GamePlayCount NeverRate AppRated_1" at the last frame; "configured at" the wall clock then.
    std::string prefs;
    // Printed by the child rather than computed by the test, because the clock moves on between
    // the --epoch value and the first frame. It stays 0.0 if the child never reached that frame.
    double configuredAt = 0.0;
};

// Names both the object made in frame 1 and the target handed to the rater. ReceivedLine looks for
// the same name in the log, so the three uses have to agree.
constexpr const char* kRatingObject = "RatingBridge";

class AppRaterRunTest : public shelltest::ShellRunTest
{
protected:
    // One start of the player in a child process: the rater's shared instance and the preference store
    // begin as in a new process, HOME and the preferences folder are the fixture's for every start. The
    // first frame makes the rating object and configures the rater; the run has seven frames in ten turns.
    RaterStart Start(const RaterSettings& settings, std::vector<std::string> arguments,
                     const std::string& script = "")
    {
        if (!script.empty())
        {
            // The script goes into the fixture's folder before the child starts. A second scripted
            // start in the same test writes to the same path, so its script takes the place of the
            // earlier one.
            shelltest::WriteFile(folder / "rating.txt", script);
            arguments.insert(arguments.end(), {"--script", folder / "rating.txt"});
        }
        arguments.insert(arguments.end(), {"--frames", "5"});
        // The callback runs in the child, so nothing it sets in memory comes back to the test. It
        // has to print its findings, and they are read from run.stdoutText below. The settings are
        // captured by value.
        const shelltest::RunResult run = RunInChild(
            arguments,
            [settings](int frame)
            {
                if (frame == 1)
                {
                    // The object has to exist before a message is sent to it. It gets a Transform
                    // and no script, so a message from the rater ends in the log as a missing
                    // receiver, which is how the tests see that it was sent.
                    CreateGameObject(kRatingObject, "Transform", nullptr);
                    // Printed right before the configuration, because the tests expect the
                    // LastTime stored by it to equal this value to all six decimals.
                    std::printf("configured at %.6f\n", HostWallClockSeconds());
                    AppRaterConfigure("123456789", "Rate Kavra", "Enjoying the races?", "Rate now", "Later",
                                      settings.neverRemindTitle, settings.showEachTime, settings.days,
                                      settings.plays, settings.autoShow, kRatingObject);
                    if (settings.openReviewPage)
                        AppRaterOpenReviewPage();
                }
                else if (frame == 7)
                    std::printf(
                        "prefs %.6f %lld %d %d\n", PlayerPrefs::GetDouble("LastTime"),
                        static_cast<long long>(PlayerPrefs::GetInt64("GamePlayCount")),
                        PlayerPrefs::HasKey("NeverRate") ? int(PlayerPrefs::GetBool("NeverRate")) : -1,
                        PlayerPrefs::HasKey("AppRated_1") ? int(PlayerPrefs::GetBool("AppRated_1")) : -1);
            });
        RaterStart start;
        start.status = run.status;
        start.shown = run.stdoutText;
        start.log = run.log;
        // The label is 14 characters long, so the number begins at configured + 14; std::stod
        // stops at the line end by itself.
        const size_t configured = start.shown.find("configured at ");
        if (configured != std::string::npos)
            start.configuredAt = std::stod(start.shown.substr(configured + 14));
        // The label takes 6 characters, and the length subtracts both the start position and the
        // label, so the text ends before the newline. If the child ended before frame 7 the label
        // is missing and prefs stays empty, which no expectation built by Prefs matches.
        const size_t prefs = start.shown.find("prefs ");
        if (prefs != std::string::npos)
            start.prefs = start.shown.substr(prefs + 6, start.shown.find('\n', prefs) - prefs - 6);
        return start;
    }

    static std::vector<std::string> Online(double epoch)
    {
        // The network has to be switched on here, or the rater would not count the start.
        // std::to_string writes six decimals, so 1.8e9 is passed as 1800000000.000000.
        return {"--net", "on", "--epoch", std::to_string(epoch)};
    }

    // Builds the text in the same format as the child's "prefs" line, so the two must be changed
    // together. For the last two values -1 means that the key does not exist, while 0 would be a
    // stored false. The first two have no such mark: 0.0 and 0 stand for a reset as well as for
    // nothing ever stored.
    static std::string Prefs(double lastTime, long long count, int neverRate = -1, int rated = -1)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "%.6f %lld %d %d", lastTime, count, neverRate, rated);
        return text;
    }

    // A new installation: the preferences are gone.
    void DeletePreferences() { std::filesystem::remove(folder / "preferences.bin"); }
};

const char kThreeButtonAlert[] =
    "alert: Rate Kavra | Enjoying the races? | 0: Never | 1: Rate now | 2: Later\n";
const char kTwoButtonAlert[] = "alert: Rate Kavra | Enjoying the races? | 0: Later | 1: Rate now\n";
constexpr double kEpoch = 1.8e9;

std::string ReceivedLine(const char* method)
{
    // The whole line is matched, newline included, so a hit shows both the target object and the
    // exact method name.
    return std::string("SendMessage: object ") + kRatingObject + " does not have receiver for function " +
           method + "!\n";
}
} // namespace

TEST_F(AppRaterRunTest, TheFirstStartRecordsNowAndOnePlayAPlayLimitOfOneShowsAtOnceAndResets)
{
    RaterStart first = Start(RaterSettings(), Online(kEpoch));
    ASSERT_EQ(first.status, 0) << first.log;
    // The clock runs on from --epoch while the player starts up, so the first frame may come later
    // than kEpoch but not before it.
    EXPECT_GE(first.configuredAt, kEpoch);
    EXPECT_EQ(first.prefs, Prefs(first.configuredAt, 1));
    EXPECT_EQ(first.shown.find("alert:"), std::string::npos) << first.shown;

    DeletePreferences();
    RaterSettings once;
    // With a limit of 1 the very first counted start reaches it. The alert appears in that start,
    // and showing it sets the time and the count back to 0, so the 1 never shows in the final
    // preferences.
    once.plays = 1;
    RaterStart shown = Start(once, Online(kEpoch));
    ASSERT_EQ(shown.status, 0) << shown.log;
    EXPECT_NE(shown.shown.find(kThreeButtonAlert), std::string::npos) << shown.shown;
    EXPECT_EQ(shown.prefs, Prefs(0.0, 0));

    // Without network nothing is counted (the default --net loopback reports no connection).
    DeletePreferences();
    RaterStart offline = Start(once, {"--epoch", std::to_string(kEpoch)});
    ASSERT_EQ(offline.status, 0) << offline.log;
    EXPECT_EQ(offline.shown.find("alert:"), std::string::npos);
    EXPECT_EQ(offline.prefs, Prefs(0.0, 0));
}

TEST_F(AppRaterRunTest, DaysOrPlaysWhicheverComesFirst)
{
    // Three days: shown at the first check more than 259200 s after the recorded time.
    RaterStart first = Start(RaterSettings(), Online(kEpoch));
    ASSERT_EQ(first.status, 0) << first.log;
    const double recorded = first.configuredAt;
    // The limit is 3 * 86400 = 259200 s and has to be exceeded, not just reached. This start
    // therefore only raises the count to 2 and keeps the first recorded time. The next one runs a
    // second later on the clock and shows the alert, although it is only the third play of ten.
    RaterStart atLimit = Start(RaterSettings(), Online(kEpoch + 259200.0));
    EXPECT_EQ(atLimit.shown.find("alert:"), std::string::npos);
    EXPECT_EQ(atLimit.prefs, Prefs(recorded, 2));
    RaterStart past = Start(RaterSettings(), Online(kEpoch + 259201.0));
    EXPECT_NE(past.shown.find(kThreeButtonAlert), std::string::npos) << past.shown;
    EXPECT_EQ(past.prefs, Prefs(0.0, 0));

    // Ten plays within the days: shown at the tenth counted start.
    for (int play = 1; play <= 10; ++play)
    {
        // The alert above reset the counters, so play 1 records a new time. The ten starts lie
        // about 9 s apart from first to last, far below three days, which leaves the play count as
        // the only limit that can be reached.
        RaterStart start = Start(RaterSettings(), Online(kEpoch + 300000.0 + play));
        ASSERT_EQ(start.status, 0) << start.log;
        EXPECT_EQ(start.shown.find("alert:") != std::string::npos, play == 10) << play;
        if (play == 9)
        {
            // The text is compared from its first space on, which leaves out the recorded time:
            // that belongs to play 1 of this loop and was not kept.
            EXPECT_EQ(start.prefs.substr(start.prefs.find(' ')), " 9 -1 -1");
        }
    }
}

TEST_F(AppRaterRunTest, HugeDayCountsAndARecordedTimeInTheFutureCountOnlyPlays)
{
    RaterSettings manyDays;
    // 1000000 * 86400 is 86400000000 s, beyond the range of a 32-bit integer, so the limit needs
    // wider arithmetic. The play limit of 100 stays out of reach, so an alert could only come from
    // the days.
    manyDays.days = 1000000;
    manyDays.plays = 100;
    ASSERT_EQ(Start(manyDays, Online(kEpoch)).status, 0);
    // 1 000 000 days do not wrap to a negative limit.
    RaterStart later = Start(manyDays, Online(kEpoch + 1000.0));
    EXPECT_EQ(later.shown.find("alert:"), std::string::npos) << later.shown;

    DeletePreferences();
    RaterSettings oneDay;
    oneDay.days = 1;
    oneDay.plays = 100;
    RaterStart first = Start(oneDay, Online(kEpoch));
    // The clock is now 500000 s behind the recorded time, more than the one-day limit of 86400 s
    // in size but negative. An absolute or unsigned difference would show the alert here. The
    // start still counts as a play, and the recorded time is not moved back.
    RaterStart earlier = Start(oneDay, Online(kEpoch - 500000.0));
    EXPECT_EQ(earlier.shown.find("alert:"), std::string::npos);
    EXPECT_EQ(earlier.prefs, Prefs(first.configuredAt, 2));
}

TEST_F(AppRaterRunTest, ButtonsPressedByTheEventScriptTellTheGameAndKeepTheirKeys)
{
    RaterSettings twoButtons;
    twoButtons.neverRemindTitle = nullptr;
    twoButtons.plays = 1;
    // The press at @5 falls between the alert of the first frame and the preferences line of frame
    // 7, so its effect is part of what is printed.
    RaterStart later = Start(twoButtons, Online(kEpoch), "@5 alert-button 0\n");
    ASSERT_EQ(later.status, 0) << later.log;
    EXPECT_NE(later.shown.find(kTwoButtonAlert), std::string::npos) << later.shown;
    EXPECT_NE(later.log.find(ReceivedLine("ReviewLaterPressed")), std::string::npos) << later.log;
    // The show reset the counters; the later button changes no key.
    EXPECT_EQ(later.prefs, Prefs(0.0, 0));

    DeletePreferences();
    RaterSettings threeButtons;
    threeButtons.plays = 1;
    // The same index 0 as in the two-button run now means Never, so the button count decides the
    // message. NeverRate becomes 1, and AppRated_1 is not created.
    RaterStart never = Start(threeButtons, Online(kEpoch), "@5 alert-button 0\n");
    EXPECT_NE(never.log.find(ReceivedLine("NeverRemindPressed")), std::string::npos) << never.log;
    EXPECT_EQ(never.prefs, Prefs(0.0, 0, 1, -1));

    DeletePreferences();
    RaterStart now = Start(threeButtons, Online(kEpoch), "@5 alert-button 1\n@6 alert-button 1\n");
    EXPECT_NE(now.log.find(ReceivedLine("ReviewNowPressed")), std::string::npos) << now.log;
    EXPECT_NE(
        now.log.find("OpenURL: itms-apps://apps.store.invalid/WebObjects/MZStore.woa/wa/"
                     "viewContentsUserReviews?id=123456789&onlyLatestVersion=true&pageNumber=0&sortOrdering=1"
                     "&type=Purple+Software\n"),
        std::string::npos)
        << now.log;
    // The second press finds no alert and changes nothing.
    EXPECT_EQ(now.prefs, Prefs(0.0, 0, -1, 1));

    // Rated: the automatic check neither shows nor counts, unless the prompt is shown every time.
    RaterStart afterRating = Start(threeButtons, Online(kEpoch + 10.0));
    // The play limit is still 1 and the preferences were not deleted, so without the stored rating
    // this start would show the alert at once. The count staying at 0 shows that the check ends
    // before counting.
    EXPECT_EQ(afterRating.shown.find("alert:"), std::string::npos) << afterRating.shown;
    EXPECT_EQ(afterRating.prefs, Prefs(0.0, 0, -1, 1));
    RaterSettings everyTime = threeButtons;
    everyTime.showEachTime = true;
    RaterStart eachTime = Start(everyTime, Online(kEpoch + 20.0));
    EXPECT_NE(eachTime.shown.find(kThreeButtonAlert), std::string::npos) << eachTime.shown;
}

TEST_F(AppRaterRunTest, AnUnavailablePromptIsNeitherConfiguredNorShownNorAnswered)
{
    RaterSettings settings;
    // A limit of 1, showing each time and a working network would each favour the prompt, so its
    // absence can only come from the --rating option.
    settings.plays = 1;
    settings.showEachTime = true;
    settings.openReviewPage = true;
    std::vector<std::string> arguments = Online(kEpoch);
    arguments.insert(arguments.end(), {"--rating", "unavailable"});
    ::testing::internal::CaptureStderr(); // the platform log of the child
    RaterStart start = Start(settings, arguments, "@5 alert-button 1\n");
    // Capturing has to begin before the child starts and end after it. The refusals are looked for
    // in this stderr text, while start.log is the player's own log, where a sent message or an
    // opened address would appear.
    const std::string hostLog = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(start.status, 0) << start.log;
    EXPECT_EQ(start.shown.find("alert:"), std::string::npos) << start.shown;
    EXPECT_NE(hostLog.find("AppRaterConfigure: the rating prompt is unavailable\n"), std::string::npos) << hostLog;
    EXPECT_NE(hostLog.find("AppRaterOpenReviewPage: the rating prompt is unavailable\n"), std::string::npos);
    EXPECT_EQ(start.log.find("OpenURL:"), std::string::npos);
    EXPECT_EQ(start.log.find("ReviewNowPressed"), std::string::npos) << "no answer reaches the game";
    // Nothing counted or stored.
    EXPECT_EQ(start.prefs, Prefs(0.0, 0));
}

TEST_F(AppRaterRunTest, TheReviewAddressFollowsTheSystemVersion)
{
    // Takes over the legacy-7 profile and lowers the version to 6.1, which gives the third address
    // form below.
    shelltest::WriteFile(folder / "legacy6.profile", "base = legacy-7\nsystem-version = 6.1\n");
    RaterSettings manual;
    manual.autoShow = false;
    manual.openReviewPage = true;
    // The cases cover the three address forms and where the host comes from: the default one,
    // --store-host, and --store-host-legacy for the 6.1 system. None of them passes --net on, so
    // opening the review page does not depend on a connection.
    const struct
    {
        std::vector<std::string> arguments;
        const char* address;
    } cases[] = {
        {{"--device", "iphone6", "--open-urls"},
         "itms-apps://apps.store.invalid/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=123456789"
         "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software"},
        {{"--device", "legacy-7", "--store-host", "store.example.invalid"},
         "itms-apps://store.example.invalid/app/id123456789"},
        {{"--device", folder / "legacy6.profile", "--store-host-legacy", "old.example.invalid"},
         "itms-apps://old.example.invalid/WebObjects/MZStore.woa/wa/"
         "viewContentsUserReviews?type=Purple+Software"
         "&id=123456789"},
    };
    for (const auto& c : cases)
    {
        RaterStart start = Start(manual, c.arguments);
        ASSERT_EQ(start.status, 0) << start.log;
        // Recorded and printed; the store's scheme never goes to the desktop's opener.
        EXPECT_NE(start.log.find(std::string("OpenURL: ") + c.address + "\n"), std::string::npos)
            << c.address << "\n"
            << start.log;
        // Automatic showing off: nothing counted.
        EXPECT_EQ(start.prefs, Prefs(0.0, 0));
    }
}

TEST_F(AppRaterRunTest, ADamagedPreferencesFileIsMovedAsideAndCountingStartsAgain)
{
    shelltest::WriteFile(folder / "preferences.bin", "not a preferences file");
    // The unreadable file must not stop the player: the run ends with status 0 and counts as a
    // first start, with a new time and one play.
    RaterStart start = Start(RaterSettings(), Online(kEpoch));
    ASSERT_EQ(start.status, 0) << start.log;
    EXPECT_EQ(start.prefs, Prefs(start.configuredAt, 1));
    EXPECT_TRUE(std::filesystem::exists(folder / "preferences.bin.damaged"));
}

TEST(AppRater, UnexpectedConfigurationsButtonsAndTagsChangeNothing)
{
    AppRater& rater = AppRater::SharedController();
    // These values differ from what both refused calls pass ("id" and true), so a partly applied
    // configuration would be noticed. The shared rater belongs to the whole test process, and what
    // is set here stays set after the test.
    rater.SetAppId("kept");
    rater.SetShouldAutoShow(false);
    {
        ScopedLogCapture log;
        AppRaterConfigure(nullptr, "t", "m", "now", "later", "never", true, 1, 1, true, "Bridge");
        // The title of the never button is null here too, but that is allowed and adds no report
        // of its own; exactly two texts are expected. The missing object name comes last in the
        // argument list, yet the id before it must not be stored.
        AppRaterConfigure("id", "t", "m", "now", "later", nullptr, true, 1, 1, true, nullptr);
        const std::vector<std::string> texts = log.Texts();
        ASSERT_EQ(texts.size(), 2u);
        // Searching backwards from position 0 can match only at the start of the text, so this is
        // a prefix test and more text may follow.
        EXPECT_EQ(texts[0].rfind("AppRaterConfigure: appId is null; the rating prompt is not configured", 0),
                  0u);
        EXPECT_EQ(
            texts[1].rfind("AppRaterConfigure: objectName is null; the rating prompt is not configured", 0),
            0u);
    }
    EXPECT_EQ(rater.GetAppId(), "kept");
    EXPECT_FALSE(rater.GetShouldAutoShow());

    // Four buttons: nothing is shown.
    rater.SetButtonCount(4);
    AppRaterShowPrompt();
    EXPECT_EQ(AlertView::ShownCount(), 0u);

    // Another tag, or an index the button count does not know, sends nothing.
    rater.SetButtonCount(3);
    rater.SetObjectName("Bridge");
    // The queue is emptied first, so that the count at the end covers only the clicks below.
    GetMessageQueue().Clear();
    std::shared_ptr<AlertView> other = AlertView::Create("t", "m", &rater, "a", {"b", "c"});
    other->SetTag(11);
    rater.AlertViewClickedButtonAtIndex(*other, 1);
    other->SetTag(AppRater::kAlertTag);
    rater.AlertViewClickedButtonAtIndex(*other, 5);
    // Index 2 is the Later button of the three-button alert but does not exist with two buttons,
    // so the current button count is what decides.
    rater.SetButtonCount(2);
    rater.AlertViewClickedButtonAtIndex(*other, 2);
    EXPECT_EQ(GetMessageQueue().GetCount(), 0u);
}

TEST(AppRater, EveryAppIdPlaceholderIsReplacedOnce)
{
    // The id contains the placeholder's own text. It comes out unchanged, so inserted text is not
    // searched again; a loop that replaced until nothing was found would not end here.
    EXPECT_EQ(AppRater::ReviewPageURL(7.5f, "APP_ID-1", "h", "l"), "itms-apps://h/app/idAPP_ID-1");
    EXPECT_EQ(AppRater::ReviewPageURL(6.9f, "", "h", "l"),
              "itms-apps://l/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=");
    // Version 8.0 goes back to the WebObjects path but takes the first host, h; 6.9 above took the
    // second, l.
    EXPECT_EQ(AppRater::ReviewPageURL(8.0f, "7", "h", "l").find("itms-apps://h/WebObjects/"), 0u);
}
