// kavra-game-data [--game [--first-scene N] [--journey RACE_INPUT]] DATA_FOLDER: writes the game bundle's data
// folder (all but the runtime metadata, which kavra-player --write-metadata writes): the race-only bundle of
// `make race`, or with --game the game's 27 levels (--first-scene N: scene N's level first, where the player
// starts; --journey: the journey's event script beside the data folder, from the levels' button places and
// the race input file, GameJourney.h). Exit status 0, or 1 with the reason.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Tools/GameData/GameBundle.h"
#include "Tools/GameData/GameJourney.h"

namespace
{
constexpr const char* kUsage = "usage: kavra-game-data [--game [--first-scene N]] DATA_FOLDER\n"
                               "       kavra-game-data --game [--first-scene N] --journey RACE_INPUT DATA_FOLDER\n";

// A number of one to three decimal digits (the writer refuses one that no scene value has), else -2.
int32_t ParseScene(const char* text)
{
    const size_t length = std::strlen(text);
    if (length == 0 || length > 3 || std::strspn(text, "0123456789") != length)
        return -2;
    return int32_t(std::atoi(text));
}
} // namespace

int main(int argc, char** argv)
{
    gamebundle::GameBundleOptions options;
    const char* folder = nullptr;
    const char* journey = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--game") == 0)
            options.kind = gamebundle::GameBundleKind::kGame;
        else if (std::strcmp(argv[i], "--journey") == 0 && i + 1 < argc)
            journey = argv[++i];
        else if (std::strcmp(argv[i], "--first-scene") == 0 && i + 1 < argc)
            options.firstScene = ParseScene(argv[++i]);
        else if (folder == nullptr && argv[i][0] != '-')
            folder = argv[i];
        else
            folder = "";
    }
    if (options.firstScene == -2)
    {
        std::fputs("kavra-game-data: --first-scene needs a scene number from 0 to 26\n", stderr);
        return 1;
    }
    if (folder == nullptr || folder[0] == '\0' ||
        ((options.firstScene != -1 || journey != nullptr) && options.kind != gamebundle::GameBundleKind::kGame))
    {
        std::fputs(kUsage, stderr);
        return 1;
    }
    int status = 1;
    if (InitializeStaticRuntime())
    {
        std::string error;
        if (gamebundle::WriteGameDataFolder(folder, options, error) &&
            (journey == nullptr || gamebundle::WriteJourneyScript(folder, journey, error)))
            status = 0;
        else
            std::fprintf(stderr, "kavra-game-data: %s\n", error.c_str());
    }
    CleanupStaticRuntime();
    return status;
}
