#include "Tools/Fuzz/UiKitRuntime.h"

#include <unistd.h>

#include <cstdio>

#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace fuzz
{
bool StartUiKitRuntime()
{
    uikit::HandOverUiKitImage();
    kavraengine::RegisterManagedImages();
    InstallMainInternalCallList();
    char pattern[] = "/tmp/kavra-fuzz-uikit-XXXXXX";
    const char* folder = mkdtemp(pattern);
    const bool started = folder != nullptr && vantor::WriteGlobalMetadataToFolder(folder) &&
                         ScriptingRuntimeInitialize(folder, folder, 0, nullptr);
    if (folder != nullptr)
        DeleteFileOrDirectory(folder);
    if (!started)
    {
        std::fprintf(stderr, "the managed runtime did not start on the UI kit's image\n");
        return false;
    }
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.images = {ScriptingFindAssemblyImage("KavraEngine"), ScriptingFindAssemblyImage("KavraUiKit")};
    LookUpCommonClasses(record.commonClasses);
    return true;
}
} // namespace fuzz
