/*
 * Keeps the scene paths and the engine version text, and derives from them a file name for each
 * level and a numeric version. The derived values are not stored: OnAfterLoad rebuilds them after
 * a load, and SetLevels runs the same step after replacing the list. Lookups then answer by index
 * or by scene name, and callers reach the instance through the manager context.
 */
#include "Runtime/Player/Settings/BuildSettings.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
constexpr const char* kDefaultVersion = "1.6.0";
}

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreateMode mode)
    : GlobalGameManager(label, mode), levels(label), levelFileNames(label), runtimeClassHashes(label),
      enableDynamicBatching(true), isDebugBuild(true), usesOnMouseEvents(true), hasOculusPlugin(false),
      m_VersionNumber(0), m_Version(kDefaultVersion)
{
    // Computed in the body because m_VersionNumber is declared before m_Version and so is
    // initialised first, when the text does not exist yet.
    m_VersionNumber = VersionStringToNumber(m_Version.c_str());
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::AddClassCallbacks()
{
    RegisterClassCallbacksOf<BuildSettings>();
}

void BuildSettings::OnAfterLoad(int /*awakeMode*/)
{
    // The copy only gives levelFileNames the right length; its entries are overwritten below.
    // Three levels yield mainData, level0 and level1. An empty list becomes one level with an
    // empty path, so the count is at least 1 afterwards.
    levelFileNames = levels;
    if (levels.empty())
    {
        levelFileNames.clear();
        levelFileNames.push_back(EngineString("mainData"));
        levels.push_back(EngineString());
    }
    else
    {
        levelFileNames[0] = "mainData";
        for (size_t i = 1; i < levelFileNames.size(); ++i)
            levelFileNames[i] = FormatString("level%d", int(i - 1));
    }
    m_VersionNumber = VersionStringToNumber(m_Version.c_str());
}

EngineString BuildSettings::GetLevelFileName(int index) const
{
    // Both arrays are public and can differ in length until OnAfterLoad runs, so the index is
    // tested against each.
    if (index < 0 || size_t(index) >= levels.size() || size_t(index) >= levelFileNames.size())
        return EngineString();
    return levelFileNames[size_t(index)];
}

EngineString BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || size_t(index) >= levels.size())
        return EngineString();
    return DeletePathNameExtension(GetLastPathNameComponent(levels[size_t(index)]));
}

int BuildSettings::GetLevelIndexByName(const char* name) const
{
    if (name == nullptr)
        return -1;
    // The scene name is derived from the path on each pass, and duplicates resolve to the lowest
    // index.
    for (size_t i = 0; i < levels.size(); ++i)
        if (StrICmp(GetLevelName(int(i)).c_str(), name) == 0)
            return int(i);
    return -1;
}

void BuildSettings::SetLevels(const DynamicArray<EngineString>& paths)
{
    levels = paths;
    OnAfterLoad(0);
}

void BuildSettings::SetVersion(const char* version)
{
    m_Version = version != nullptr ? version : "";
    m_VersionNumber = VersionStringToNumber(m_Version.c_str());
}

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // None of the fields below refers to another object, so a remapping pass ends after the base
    // class.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasOculusPlugin, "hasOculusPlugin");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map", kMetaNone);
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}
