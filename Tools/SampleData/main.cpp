// kavra-sample-data DATA_FOLDER: writes the sample bundle's data folder (all but the runtime metadata,
// which kavra-player --write-metadata writes). Exit status 0, or 1 with the reason.

#include <cstdio>
#include <string>

#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Tools/SampleData/SampleData.h"

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0')
    {
        std::fprintf(stderr, "usage: kavra-sample-data DATA_FOLDER\n");
        return 1;
    }
    int status = 1;
    if (InitializeStaticRuntime())
    {
        std::string error;
        if (sampledata::WriteSampleDataFolder(argv[1], error))
            status = 0;
        else
            std::fprintf(stderr, "kavra-sample-data: %s\n", error.c_str());
    }
    CleanupStaticRuntime();
    return status;
}
