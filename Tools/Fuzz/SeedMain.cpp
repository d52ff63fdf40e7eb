// kavra-fuzz-seeds --seeds FOLDER: writes the fuzz targets' starting inputs, one folder per target.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Tools/Fuzz/SeedWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--seeds") != 0)
    {
        std::fprintf(stderr, "usage: %s --seeds FOLDER\n", argv[0]);
        return 2;
    }
    char pattern[] = "/tmp/kavra-sample-XXXXXX";
    const char* scratch = mkdtemp(pattern);
    if (scratch == nullptr)
    {
        std::fprintf(stderr, "could not create a temporary folder\n");
        return 1;
    }
    const std::string sampleData = std::string(scratch) + "/Data";
    const bool sampleWritten = WriteSampleDataFolderInChild(sampleData.c_str());
    fuzz::StartEngine();
    const bool written = WriteFuzzSeeds(argv[2], sampleWritten ? sampleData.c_str() : nullptr);
    DeleteFileOrDirectory(scratch);
    return written && sampleWritten ? 0 : 1;
}
