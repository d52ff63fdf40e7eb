/*
 * Both starters hand over the managed images and install the internal call list before
 * StartManagedRuntime, then report whether it started.
 */
#include "Tools/Fuzz/UiKitRuntime.h"

#include <cstdio>

#include "Game/GameImage.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz
{
bool StartUiKitRuntime()
{
    uikit::HandOverUiKitImage();
    kavraengine::RegisterManagedImages();
    InstallMainInternalCallList();
    if (!StartManagedRuntime())
    {
        std::fprintf(stderr, "the managed runtime did not start on the UI kit's image\n");
        return false;
    }
    // The record is filled only after the start, because the image lookups by name ask the running
    // runtime.
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.images = {ScriptingFindAssemblyImage("KavraEngine"), ScriptingFindAssemblyImage("KavraUiKit")};
    LookUpCommonClasses(record.commonClasses);
    return true;
}

// Unlike StartUiKitRuntime, it leaves the script manager record untouched and prints nothing on
// failure.
bool StartGameRuntime()
{
    game::HandOverGameImage();
    uikit::HandOverUiKitImage();
    kavraengine::RegisterManagedImages();
    InstallMainInternalCallList();
    return StartManagedRuntime();
}
} // namespace fuzz
