#include "Tools/SampleData/SampleData.h"

#include <fstream>

#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/SampleData/SampleContent.h"
#include "Tools/SampleData/Scripts/SampleScripts.h"

namespace sampledata
{
// The classes as the host starts them, without the persistent manager: the host's class lists, the
// message tables and the manager context, with the built-in tags and layers.
void StartBundleClasses()
{
    AddHostClassLists();
    InitializeEngineNoGraphics();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    ResetDefaultTagsAndLayers();
}

// The managed runtime over the player's images, as the player starts it: the runtime checks the metadata
// of its registrations at start, so the tool writes that file first (the player's --write-metadata
// writes the same bytes over it). Within one process the runtime starts once and stays.
bool StartBundleScripting(const std::string& dataFolder, std::string& error)
{
    samplescripts::HandOverSampleImage();
    // The player links the UI kit: its image is one of the player's.
    uikit::HandOverUiKitImage();
    kavraengine::RegisterManagedImages();
    // The stored scripts' engine values are made through their internal calls (the curves' Init).
    InstallMainInternalCallList();
    if (!WriteScriptingMetadataToFolder(dataFolder + "/Managed") || !InitializeScriptingForPlayer(dataFolder))
    {
        error = "cannot start the managed runtime over " + dataFolder + "/Managed";
        return false;
    }
    return true;
}

// Leaves the registry empty and the class table cleared, as before StartBundleClasses.
void StopBundleClasses()
{
    enginesetup::DestroyObjectsExcept({});
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        SetManagerPtrInContext(slot, nullptr);
    RunClassCleanupCallbacks();
    CleanupObjectRegistry();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
}

namespace
{
struct FileContent
{
    const char* name;
    void (*add)(SampleFile& file);
};

// Level 1's scene file is the build settings' name for level 1.
const FileContent kFiles[] = {
    {"mainData", &AddMainData},
    {"sharedassets0.assets", [](SampleFile& file) { AddSharedAssets(file, 0); }},
    {"level0", [](SampleFile& file) { AddLevel(file, 1); }},
    {"sharedassets1.assets", [](SampleFile& file) { AddSharedAssets(file, 1); }},
    {"kavra default resources", &AddBuiltinResources},
};

bool WriteFile(const SampleFile& file, const std::string& dataFolder, std::string& error)
{
    std::string path = dataFolder + "/" + file.GetName();
    if (file.GetWriter().WriteToFile(path.c_str()))
        return true;
    error = "cannot write " + path;
    return false;
}
} // namespace

const std::vector<std::string>& SampleFileNames()
{
    static const std::vector<std::string> s_Names = []
    {
        std::vector<std::string> names;
        for (const FileContent& content : kFiles)
            names.push_back(content.name);
        return names;
    }();
    return s_Names;
}

void AddHostClassLists()
{
    kavraengine::RegisterKavraEngineImage();
    KavraAddModuleClassLists();
}

bool WriteSampleDataFolder(const std::string& dataFolder, std::string& error)
{
    if (!CreateDirectoryRecursive(dataFolder.c_str()))
    {
        error = "cannot make " + dataFolder;
        return false;
    }
    if (!std::ifstream(BuiltinFontFilePath(), std::ios::binary).good())
    {
        error = std::string("the built-in font's face ") + BuiltinFontFilePath() +
                " is missing (install the package fonts-dejavu-core)";
        return false;
    }
    if (!StartBundleScripting(dataFolder, error))
        return false;
    StartBundleClasses();
    const std::set<int> shared = MakeSharedObjects();
    bool written = true;
    // One file at a time: its objects live until it is written, then go; the shared ones stay to the end.
    for (const FileContent& content : kFiles)
    {
        SampleFile file(content.name);
        content.add(file);
        written = WriteFile(file, dataFolder, error);
        enginesetup::DestroyObjectsExcept(shared);
        if (!written)
            break;
    }
    ForgetSharedObjects();
    StopBundleClasses();
    // The stored curve and gradient own native objects that only their finalisers free.
    ScriptingCollectGarbage();
    ScriptingFrameFinalizers();
    return written;
}
} // namespace sampledata
