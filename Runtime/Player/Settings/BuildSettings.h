#pragma once

// How the player data was built: the levels in build order with the serialized file of each ("mainData"
// for level 0, "level%d" of i - 1 for level i), build options, the engine version text of the data and
// per-class hashes. Loaded with the other global managers; manager-context slot 10.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

struct ClassHashPair
{
    int32_t first = 0;   // class ID
    uint32_t second = 0; // hash

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)

    BuildSettings(MemoryLabel label, ObjectCreateMode mode);
    ~BuildSettings() override;

    // Records RegisterClass under class ID 141 in the class-callbacks table.
    static void AddClassCallbacks();

    // Derives the level file names and the version number.
    void OnAfterLoad(int awakeMode) override;

    int GetLevelCount() const { return int(levels.size()); }
    // "" for an index outside 0..count-1.
    EngineString GetLevelFileName(int index) const;
    // The scene path's last component without extension; "" for an index outside 0..count-1.
    EngineString GetLevelName(int index) const;
    // Index of the first level whose scene name equals name ignoring the case of A-Z, or -1.
    int GetLevelIndexByName(const char* name) const;
    const EngineString& GetLevelPath(int index) const { return levels[size_t(index)]; }
    void SetLevels(const DynamicArray<EngineString>& paths);
    void SetVersion(const char* version);
    const EngineString& GetVersion() const { return m_Version; }
    uint32_t GetVersionNumber() const { return m_VersionNumber; }

    // Stored form: "levels", the four bools, alignment, "m_Version", "m_AuthToken",
    // "runtimeClassHashes".
    DECLARE_OBJECT_SERIALIZE()

    DynamicArray<EngineString> levels;
    DynamicArray<EngineString> levelFileNames;
    DynamicArray<ClassHashPair> runtimeClassHashes;
    bool enableDynamicBatching;
    bool isDebugBuild;
    // When false the player loop sends no mouse events to scripts.
    bool usesOnMouseEvents;
    bool hasOculusPlugin;
    EngineString m_AuthToken;

private:
    uint32_t m_VersionNumber;
    EngineString m_Version;
};

// The manager of context slot 10; GetBuildSettings requires it to exist.
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
