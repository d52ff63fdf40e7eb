// The kit's event camera in runs of the player: scripted touches and the emulated mouse reach the widgets
// its hit test ranks first, with press, release, click, drag and selection notices.

#include <string>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"

namespace uikittest
{
namespace
{
using Heard = std::vector<std::string>;

TEST_F(UiKitRunTest, TapPressesReleasesAndClicksInThatOrder)
{
    const auto build = [&] { MakeButton("A", *panelObject, 0, 0, 100, 60, 1); };
    const std::vector<JourneyRow> rows = {
        {4, [&] { Tap(0, "UI Root/Panel/A"); }, {}},
        {12, {}, [&] { EXPECT_EQ(PressesAndClicks("A"), (Heard{"OnPress(true)", "OnPress(false)", "OnClick"})); }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 14);
    EXPECT_EQ(result.status, 0) << result.log;
}
} // namespace
} // namespace uikittest
