// The event script's video-kit lines in a run of the player: the handler its start-up sets switches the
// gameplay-video kit's availability and raises the kit's availability event, in script order.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/VideoShare/VideoShare.h"
#include "Platform/VideoShare/VideoShareEvents.h"

namespace videokitruntest
{
namespace
{
using shelltest::ShellRunTest;

// Each event's value with whether the kit reported recording supported when it came.
std::vector<std::pair<bool, bool>> g_VideoKitSeen;

void RecordVideoKitEvent(bool available)
{
    g_VideoKitSeen.emplace_back(available, videoshare::IsRecordingSupported());
}

TEST_F(ShellRunTest, TheScriptsVideoKitLinesSwitchTheKitAndRaiseItsEvent)
{
    g_VideoKitSeen.clear();
    videoshare::AddAvailabilityHandler(&RecordVideoKitEvent);
    shelltest::WriteFile(folder / "video.txt", "@5 video-kit unavailable\n@9 video-kit available\n");
    shelltest::RunResult run = Run({"--script", folder / "video.txt", "--ticks", "12"});
    videoshare::RemoveAvailabilityHandler(&RecordVideoKitEvent);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(g_VideoKitSeen, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}})) << run.log;
}
} // namespace
} // namespace videokitruntest
