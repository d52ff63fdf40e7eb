#pragma once

// A data folder for start-up tests: "mainData" with the five managers the engine preloads, written by
// the serialized-file writer through a class registry of its own that is gone again before the engine
// starts. The rendering pipeline's GraphicsSettings is one of them; its class is not in the player
// library, so a stand-in under its ID is handed in as a start-up class list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Player/RegisterPlayerClasses.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace bundletest
{
class GraphicsSettingsStandIn : public GlobalGameManager
{
public:
    using Super = GlobalGameManager;
    static constexpr int kClassID = ClassID::GraphicsSettings;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<GraphicsSettingsStandIn>(); }
    GraphicsSettingsStandIn(MemoryLabel label, ObjectCreateMode mode) : GlobalGameManager(label, mode) {}
};

inline void RegisterGraphicsSettingsStandIn()
{
    RegisterClassCallbacksOf<GraphicsSettingsStandIn>();
}

struct BundleContents
{
    bool buildSettings = true;
    const char* version = "4.7.2f1";
    // Adds more objects to mainData from path ID 6 on (the made objects are destroyed afterwards).
    void (*addObjects)(SerializedFileWriter& writer, int& nextPathID, std::vector<Object*>& made) = nullptr;
    // The build settings' scene paths (none: the build settings' default).
    std::vector<std::string> levels;
    // Writes more files into the data folder while the classes are registered.
    void (*writeMoreFiles)(const std::string& dataFolder) = nullptr;
};

// Writes <dataFolder>/mainData. The object model must be started (its registry empty); extraClasses are
// registered beside the engine's lists. Leaves the registry empty and the class table cleared.
inline void WriteTestBundle(const std::string& dataFolder, ClassCallbackFunction extraClasses,
                            const BundleContents& contents = BundleContents())
{
    RegisterAllClasses();
    RegisterPlayerClasses();
    extraClasses();
    RunClassRegisterCallbacks();
    std::vector<int> classes = {ClassID::PlayerSettings, ClassID::InputManager, ClassID::GraphicsSettings,
                                ClassID::QualitySettings};
    if (contents.buildSettings)
        classes.push_back(ClassID::BuildSettings);
    SerializedFileWriter writer;
    std::vector<Object*> made;
    int pathID = 1;
    for (int classID : classes)
    {
        Object* manager = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(manager, nullptr) << classID;
        manager->Reset();
        if (classID == ClassID::BuildSettings)
        {
            static_cast<BuildSettings*>(manager)->SetVersion(contents.version);
            DynamicArray<EngineString> levels;
            for (const std::string& level : contents.levels)
                levels.push_back(EngineString(level.c_str()));
            if (!levels.empty())
                static_cast<BuildSettings*>(manager)->SetLevels(levels);
        }
        writer.AddObject(pathID++, *manager);
        made.push_back(manager);
    }
    if (contents.addObjects != nullptr)
        contents.addObjects(writer, pathID, made);
    ASSERT_TRUE(CreateDirectoryRecursive(dataFolder.c_str()));
    ASSERT_TRUE(writer.WriteToFile((dataFolder + "/mainData").c_str()));
    for (Object* object : made)
        DestroySingleObject(object);
    if (contents.writeMoreFiles != nullptr)
        contents.writeMoreFiles(dataFolder);
    RunClassCleanupCallbacks();
    CleanupObjectRegistry();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
}
} // namespace bundletest
