// The social kit's data file (--gamecenter FILE): the input is the file's text. A file the kit takes
// drives every kind of request once (sign-in, players, photos, achievements, a report, scores) to their
// completions; a file it refuses leaves the kit off with a reason.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Platform/Host/GameKit.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: social kit data %s\n", what);
    std::abort();
}

std::string Folder()
{
    static std::string s_Folder = [] {
        char pattern[] = "/tmp/kavra-fuzz-gamekit-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return s_Folder;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/data.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::string error;
    if (!gamekit::ConfigureKit(path, "", "9.0", error))
    {
        if (error.empty())
            Fail("refused without a reason");
        if (gamekit::LoadFramework(gamekit::kFrameworkPath))
            Fail("framework loads after a refused file");
        gamekit::ShutdownKit();
        return 0;
    }
    int answers = 0;
    gamekit::LocalPlayer::Shared().AuthenticateWithCompletionHandler([&](gamekit::ErrorRef) { ++answers; });
    gamekit::LocalPlayer::Shared().LoadFriends([&](std::shared_ptr<const std::vector<std::string>> ids, gamekit::ErrorRef) {
        ++answers;
        if (ids != nullptr)
            gamekit::LoadPlayersForIdentifiers(*ids, [&](gamekit::PlayersRef players, gamekit::ErrorRef) {
                ++answers;
                if (players != nullptr)
                    for (const gamekit::PlayerRef& player : *players)
                        player->LoadPhoto(0, [&](gamekit::PhotoRef, gamekit::ErrorRef) { ++answers; });
            });
    });
    gamekit::LoadAchievementDescriptions([&](gamekit::AchievementDescriptionsRef descriptions, gamekit::ErrorRef) {
        ++answers;
        if (descriptions != nullptr)
            for (const auto& description : *descriptions)
                description->LoadImage([&](gamekit::PhotoRef, gamekit::ErrorRef) { ++answers; });
    });
    gamekit::LoadAchievements([&](gamekit::AchievementsRef, gamekit::ErrorRef) { ++answers; });
    auto board = std::make_shared<gamekit::Leaderboard>();
    board->category = "best";
    board->LoadScores([&](gamekit::ScoresRef, gamekit::ErrorRef) { ++answers; });
    // Delays are at most an hour (216000 turns) per step of a chain of three: the kit runs everything
    // due by a turn, so the turns can go by in strides.
    for (int64_t turn = 1; turn <= 700000; turn += 1000)
        gamekit::GameKitPump(turn);
    if (answers < 5)
        Fail("requests never completed");
    gamekit::ShutdownKit();
    return 0;
}
