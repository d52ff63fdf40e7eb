// kavra-fuzz-seeds --seeds FOLDER: writes the fuzz targets' starting inputs, one folder per target.

#include <cstdio>
#include <cstring>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/SeedWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--seeds") != 0)
    {
        std::fprintf(stderr, "usage: %s --seeds FOLDER\n", argv[0]);
        return 2;
    }
    fuzz::StartEngine();
    return WriteFuzzSeeds(argv[2]) ? 0 : 1;
}
