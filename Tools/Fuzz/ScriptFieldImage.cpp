#include "Tools/Fuzz/ScriptFieldImage.h"

#include <unistd.h>

#include <cstdio>

#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestImage.h"

namespace fuzz
{
bool StartScriptFieldRuntime()
{
    ftest::RegisterFieldTestImages();
    char pattern[] = "/tmp/kavra-fuzz-fields-XXXXXX";
    const char* folder = mkdtemp(pattern);
    const bool started = folder != nullptr && vantor::WriteGlobalMetadataToFolder(folder) &&
                         ScriptingRuntimeInitialize(folder, folder, 0, nullptr);
    if (folder != nullptr)
        DeleteFileOrDirectory(folder);
    if (!started)
    {
        std::fprintf(stderr, "the managed runtime did not start on the script-field image\n");
        return false;
    }
    ftest::PointRecordAtFieldTestImages();
    return true;
}
} // namespace fuzz
