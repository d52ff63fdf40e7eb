#pragma once

// The bundle of a player run with the game: its script manager knows the engine's, the kit's, the game's
// and the kit probe's images, and the converter's metadata stands in the bundle's managed folder. For the
// kit runs' fixtures (uikittest::UiKitRunTest), whose SetUp writes it in place of the kit-only bundle.

#include <string>
#include <vector>

#include "Game/GameImage.h"
#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"

namespace gametest
{
inline void AddGameScriptManager(SerializedFileWriter& writer, int& nextPathID, std::vector<::Object*>& made)
{
    auto* manager = static_cast<ScriptManager*>(
        ::Object::CreateByClassID(ClassID::ScriptManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->SetAssemblyNames(
        {"KavraEngine.dll", uikit::kImageName, game::kGameImageName, uikittest::kProbeImageName});
    writer.AddObject(nextPathID++, *manager);
    made.push_back(manager);
}

// Writes <bundleFolder>/Data with `contents` (its script manager is the game's) while the object model
// runs for the writing only; the engine's statics are kept at the run's shutdown.
inline void WriteGameBundle(const std::string& bundleFolder, ClassCallbackFunction classes,
                            bundletest::BundleContents contents)
{
    ASSERT_TRUE(uikittest::g_ProbeImageHandedOver);
    ASSERT_TRUE(game::HandOverGameImage());
    uikit::HandOverUiKitImage();
    kavraengine::RegisterManagedImages();
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    contents.addObjects = &AddGameScriptManager;
    bundletest::WriteTestBundle(bundleFolder + "/Data", classes, contents);
    ASSERT_TRUE(WriteScriptingMetadataToFolder(bundleFolder + "/Data/Managed"));
    objectmodeltest::StopObjectModel();
    KavraKeepEngineStaticsAtShutdown(true);
}
} // namespace gametest
