// kavra-game-data DATA_FOLDER: writes the game bundle's data folder (all but the runtime metadata, which
// kavra-player --write-metadata writes). Exit status 0, or 1 with the reason.

#include <cstdio>
#include <string>

#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Tools/GameData/GameBundle.h"

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0')
    {
        std::fprintf(stderr, "usage: kavra-game-data DATA_FOLDER\n");
        return 1;
    }
    int status = 1;
    if (InitializeStaticRuntime())
    {
        std::string error;
        if (gamebundle::WriteGameDataFolder(argv[1], error))
            status = 0;
        else
            std::fprintf(stderr, "kavra-game-data: %s\n", error.c_str());
    }
    CleanupStaticRuntime();
    return status;
}
