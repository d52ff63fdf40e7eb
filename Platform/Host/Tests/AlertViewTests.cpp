#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/AlertView.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/EventScript.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/Tests/HostRunSupport.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace
{
struct PressRecorder : AlertViewDelegate
{
    void AlertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override
    {
        presses.push_back(alert.GetTitle() + ":" + std::to_string(buttonIndex) + ":" +
                          (alert.IsVisible() ? "shown" : "gone"));
    }
    std::vector<std::string> presses;
};

PressRecorder* s_AlertRunRecorder = nullptr;

// Shows two alerts at launch; the second is on top.
class AlertShowingDelegate : public ApplicationDelegate
{
public:
    bool DidFinishLaunching(const LaunchOptions&) override
    {
        AlertView::Create("First", "one", s_AlertRunRecorder, "Cancel", {"OK"})->Show();
        AlertView::Create("Second", "two", s_AlertRunRecorder, nullptr, {"A", "B", "C"})->Show();
        return true;
    }
};

std::unique_ptr<ApplicationDelegate> MakeAlertShowingDelegate()
{
    return std::make_unique<AlertShowingDelegate>();
}
} // namespace

TEST(AlertView, ButtonsAreNumberedCancelFirstAndShowingPrintsTheAlert)
{
    PressRecorder recorder;
    std::shared_ptr<AlertView> alert =
        AlertView::Create("Rate us", "Enjoying it?", &recorder, "Never", {"Now", "Later"});
    EXPECT_EQ(alert->GetNumberOfButtons(), 3);
    EXPECT_EQ(alert->GetCancelButtonIndex(), 0);
    EXPECT_EQ(alert->GetButtonTitle(0), "Never");
    EXPECT_EQ(alert->GetButtonTitle(2), "Later");
    EXPECT_EQ(alert->GetButtonTitle(3), "");
    EXPECT_EQ(AlertView::Create("t", "m", nullptr, nullptr, {"Only"})->GetCancelButtonIndex(), -1);

    alert->SetTag(10);
    ::testing::internal::CaptureStdout();
    alert->Show();
    alert->Show();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "alert: Rate us | Enjoying it? | 0: Never | 1: Now | 2: Later\n");
    // The shown list keeps the alert once the caller lets go.
    std::weak_ptr<AlertView> kept = alert;
    alert.reset();
    ASSERT_FALSE(kept.expired());
    EXPECT_EQ(AlertView::TopmostShown()->GetTag(), 10);

    // A button it lacks is refused; a press reaches the delegate while shown, then dismisses.
    EXPECT_FALSE(kept.lock()->PressButton(3));
    EXPECT_FALSE(kept.lock()->PressButton(-1));
    EXPECT_TRUE(recorder.presses.empty());
    EXPECT_TRUE(kept.lock()->PressButton(2));
    EXPECT_EQ(recorder.presses, (std::vector<std::string>{"Rate us:2:shown"}));
    EXPECT_EQ(AlertView::ShownCount(), 0u);
    EXPECT_TRUE(kept.expired());
}

TEST(AlertView, TheScriptPressesTheTopmostBetweenFramesAndReportsAPressWithNothingShown)
{
    TemporaryFolder folder;
    PressRecorder recorder;
    s_AlertRunRecorder = &recorder;
    RegisterApplicationDelegateClass("AlertShowingDelegate", &MakeAlertShowingDelegate);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    int status = hosttest::RunApplication(folder,
                                          "@2 alert-button 3\n@2 alert-button 2\n@3 alert-button 1\n"
                                          "@4 alert-button 0\n",
                                          {"--ticks", "6"}, "AlertShowingDelegate");
    std::string shown = ::testing::internal::GetCapturedStdout();
    std::string log = ::testing::internal::GetCapturedStderr();
    TeardownHostEnvironment();
    s_AlertRunRecorder = nullptr;
    EXPECT_EQ(status, 0);
    EXPECT_NE(
        shown.find("alert: First | one | 0: Cancel | 1: OK\nalert: Second | two | 0: A | 1: B | 2: C\n"),
        std::string::npos)
        << shown;
    EXPECT_EQ(recorder.presses, (std::vector<std::string>{"Second:2:shown", "First:1:shown"}));
    EXPECT_NE(log.find("script line 1: alert-button 3: the alert has 3 buttons\n"), std::string::npos) << log;
    EXPECT_NE(log.find("script line 4: alert-button 0: no alert is shown\n"), std::string::npos) << log;
    EXPECT_EQ(AlertView::ShownCount(), 0u);
}

TEST(AlertView, TheScriptCommandTakesOneIndex)
{
    EventScript script;
    std::string error;
    ASSERT_TRUE(ParseEventScript("@5 alert-button 2\n", "s", script, error)) << error;
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].kind, ScriptEvent::kAlertButton);
    EXPECT_EQ(script.events[0].value, 2);
    EXPECT_EQ(script.events[0].tick, 5);
    for (const char* line :
         {"@1 alert-button", "@1 alert-button -1", "@1 alert-button x", "@1 alert-button 1 2"})
    {
        EXPECT_FALSE(ParseEventScript(line, "s", script, error)) << line;
        EXPECT_EQ(error, "script s:1: alert-button needs a button index of 0 or more") << line;
    }
}

TEST(HostOptions, ReportEndpointSaltStoreHostsAndEpoch)
{
    HostOptions defaults;
    EXPECT_EQ(defaults.hwstatsURL, "");
    EXPECT_EQ(defaults.hwstatsSalt.size(), kHardwareStatisticsSaltLength);
    EXPECT_EQ(defaults.epoch, 1.7e9);
    EXPECT_EQ(defaults.seed, 0u);
    for (const std::string& host : {defaults.storeHost, defaults.storeHostLegacy})
        EXPECT_EQ(host.substr(host.size() - 8), ".invalid") << host;

    const std::string salt(28, 's');
    const char* all[] = {"p",
                         "--hwstats-url",
                         "https://stats.example.invalid/HWStats.cgi",
                         "--hwstats-salt",
                         salt.c_str(),
                         "--store-host",
                         "a.invalid",
                         "--store-host-legacy",
                         "b.invalid",
                         "--epoch",
                         "1234.5",
                         "--seed",
                         "4294967295"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(13, all, options, error)) << error;
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.hwstatsURL, "https://stats.example.invalid/HWStats.cgi");
    EXPECT_EQ(options.hwstatsSalt, salt);
    EXPECT_EQ(options.storeHost, "a.invalid");
    EXPECT_EQ(options.storeHostLegacy, "b.invalid");
    EXPECT_EQ(options.epoch, 1234.5);

    const std::string shortSalt(27, 's');
    const std::string longSalt(29, 's');
    const struct
    {
        std::vector<const char*> arguments;
        const char* error;
    } refused[] = {
        {{"--hwstats-salt", shortSalt.c_str()}, "--hwstats-salt needs exactly 28 characters"},
        {{"--hwstats-salt", longSalt.c_str()}, "--hwstats-salt needs exactly 28 characters"},
        {{"--hwstats-salt"}, "--hwstats-salt needs exactly 28 characters"},
        {{"--hwstats-url"}, "--hwstats-url needs a URL"},
        {{"--store-host", ""}, "--store-host needs a host name"},
        {{"--store-host-legacy"}, "--store-host-legacy needs a host name"},
        {{"--epoch", "-1"}, "--epoch needs seconds since 1970 from 0 to 100000000000"},
        {{"--epoch", "1e12"}, "--epoch needs seconds since 1970 from 0 to 100000000000"},
        {{"--epoch", "nan"}, "--epoch needs seconds since 1970 from 0 to 100000000000"},
        {{"--epoch", "12s"}, "--epoch needs seconds since 1970 from 0 to 100000000000"},
        {{"--epoch"}, "--epoch needs seconds since 1970 from 0 to 100000000000"},
        {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed", "+7"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed", "7x"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed", "99999999999999999999999"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed"}, "--seed needs a whole number from 0 to 4294967295"},
    };
    for (const auto& c : refused)
    {
        std::vector<const char*> argv = {"p"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        HostOptions parsed;
        EXPECT_FALSE(ParseHostOptions(int(argv.size()), argv.data(), parsed, error)) << c.arguments[0];
        EXPECT_EQ(error, c.error) << c.arguments[0];
    }
    // An empty endpoint turns the report off again.
    const char* off[] = {"p", "--hwstats-url", ""};
    ASSERT_TRUE(ParseHostOptions(3, off, options, error)) << error;
    EXPECT_EQ(options.hwstatsURL, "");
}

TEST(HostEnvironment, TheWallClockIsTheEpochPlusTheVirtualClockOrTheSystemsTime)
{
    TemporaryFolder folder;
    HostOptions options;
    options.home = folder / "Home";
    options.epoch = 1000.0;
    std::string error;
    ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    EXPECT_EQ(HostWallClockSeconds(), 1000.0);
    SetHostClockTurn(150);
    EXPECT_EQ(HostWallClockSeconds(), 1002.5);
    TeardownHostEnvironment();

    options.clock = HostClockMode::kReal;
    ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    const double system = double(std::time(nullptr));
    EXPECT_LT(std::fabs(HostWallClockSeconds() - system), 5.0);
    TeardownHostEnvironment();
}
