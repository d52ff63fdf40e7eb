#include "Runtime/Foundation/Tags/TagManager.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

namespace
{
using TagNameMap = std::map<uint32_t, EngineString, std::less<uint32_t>,
                            StlAllocator<std::pair<const uint32_t, EngineString>, kMemBaseObject>>;
using NameNumberMap = std::map<EngineString, int32_t, std::less<EngineString>,
                               StlAllocator<std::pair<const EngineString, int32_t>, kMemBaseObject>>;

struct TagTables
{
    TagNameMap tagNames;
    NameNumberMap tagNumbers;
    NameNumberMap layerNumbers;
    EngineString layerNames[kLayerCount];
    EngineString empty;
};

TagTables* s_Tables = nullptr;

TagTables& Tables()
{
    if (s_Tables == nullptr)
        InitializeTagTables();
    return *s_Tables;
}

int TagManagerContextID()
{
    TagManager* manager = GetTagManagerPtr();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

void LogTagMessage(const EngineString& message)
{
    LogEngineMessage(message.c_str(), 0, "", __LINE__, kLogMessage, TagManagerContextID());
}

StaticInitCleanupRegistration s_TagTablesRegistration(InitializeTagTables, CleanupTagTables, 0);
} // namespace

void InitializeTagTables()
{
    if (s_Tables != nullptr)
        return;
    void* storage = AllocateLabeled(sizeof(TagTables), alignof(TagTables), kMemBaseObject,
                                    kAllocateOptionNone, "", __LINE__);
    s_Tables = new (storage) TagTables();
}

void CleanupTagTables()
{
    if (s_Tables == nullptr)
        return;
    s_Tables->~TagTables();
    FreeLabeled(s_Tables, kMemBaseObject);
    s_Tables = nullptr;
}

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
}

TagManager::TagManager(MemoryLabel label, ObjectCreateMode mode)
    : GlobalGameManager(label, mode), m_SortingLayers(label), m_DefaultSortingLayerIndex(0)
{
}

TagManager::~TagManager() = default;

void TagManager::AddClassCallbacks()
{
    RegisterClassCallbacksOf<TagManager>();
}

const EngineString& TagManager::TagToString(uint32_t tag)
{
    TagTables& tables = Tables();
    auto it = tables.tagNames.find(tag);
    return it != tables.tagNames.end() ? it->second : tables.empty;
}

int StringToTag(const char* name)
{
    TagTables& tables = Tables();
    auto it = tables.tagNumbers.find(EngineString(name != nullptr ? name : ""));
    return it != tables.tagNumbers.end() ? it->second : -1;
}

int NameToLayer(const char* name)
{
    TagTables& tables = Tables();
    auto it = tables.layerNumbers.find(EngineString(name != nullptr ? name : ""));
    return it != tables.layerNumbers.end() ? it->second : -1;
}

const EngineString& LayerToName(uint32_t layer)
{
    TagTables& tables = Tables();
    if (layer >= uint32_t(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return tables.empty;
    }
    return tables.layerNames[layer];
}

void RegisterDefaultTag(uint32_t tag, const char* name)
{
    TagTables& tables = Tables();
    EngineString text(name != nullptr ? name : "");
    if (!tables.tagNumbers.emplace(text, int32_t(tag)).second && !text.empty())
        LogTagMessage("Default GameObject Tag: " + text + " already registered");
    if (!tables.tagNames.emplace(tag, text).second)
        LogTagMessage("Default GameObject Tag for name: " + text + " already registered");
}

void RegisterDefaultLayer(uint32_t layer, const char* name)
{
    TagTables& tables = Tables();
    if (layer >= uint32_t(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return;
    }
    EngineString text(name != nullptr ? name : "");
    if (!tables.layerNumbers.emplace(text, int32_t(layer)).second && !text.empty())
        LogTagMessage("Default GameObject BitMask: " + text + " already registered");
    if (!tables.layerNames[layer].empty())
        LogTagMessage("Default GameObject BitMask for name: " + text + " already registered");
    else
        tables.layerNames[layer] = text;
}

void ResetDefaultTagsAndLayers()
{
    TagTables& tables = Tables();
    tables.tagNames.clear();
    tables.tagNumbers.clear();
    tables.layerNumbers.clear();
    for (EngineString& name : tables.layerNames)
        name.clear();

    if (TagManager* manager = GetTagManagerPtr())
    {
        SortingLayerArray& layers = manager->GetSortingLayers();
        layers.clear();
        SortingLayerEntry& entry = layers.push_back();
        entry.name = "Default";
        manager->UpdateDefaultSortingLayerIndex();
    }

    RegisterDefaultTag(0, "Untagged");
    RegisterDefaultTag(1, "Respawn");
    RegisterDefaultTag(2, "Finish");
    RegisterDefaultTag(3, "EditorOnly");
    RegisterDefaultTag(5, "MainCamera");
    RegisterDefaultTag(7, "GameController");
    RegisterDefaultTag(6, "Player");

    RegisterDefaultLayer(0, "Default");
    RegisterDefaultLayer(1, "TransparentFX");
    RegisterDefaultLayer(2, "Ignore Raycast");
    RegisterDefaultLayer(4, "Water");
    RegisterDefaultLayer(5, "UI");
}

int TagManager::SortingLayerIndexFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int(i) - m_DefaultSortingLayerIndex;
    return 0;
}

void TagManager::AddDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    SortingLayerEntry entry;
    entry.name = "Default";
    m_SortingLayers.insert(m_SortingLayers.begin(), entry);
}

void TagManager::UpdateDefaultSortingLayerIndex()
{
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
    }
}

namespace
{
const SortingLayerEntry* SortingLayerAtValue(int value)
{
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const int64_t position = int64_t(value) + manager->GetDefaultSortingLayerIndex();
    const SortingLayerArray& layers = manager->GetSortingLayers();
    if (position < 0 || position >= int64_t(layers.size()))
        return nullptr;
    return &layers[size_t(position)];
}
} // namespace

EngineString GetSortingLayerNameFromValue(int value)
{
    const SortingLayerEntry* entry = SortingLayerAtValue(value);
    return entry != nullptr ? entry->name : EngineString();
}

uint32_t GetSortingLayerUserIDFromValue(int value)
{
    const SortingLayerEntry* entry = SortingLayerAtValue(value);
    return entry != nullptr ? entry->userID : 0u;
}

uint32_t GetSortingLayerUniqueIDFromUserID(uint32_t userID)
{
    TagManager* manager = GetTagManagerPtr();
    if (manager == nullptr)
        return 0;
    for (const SortingLayerEntry& entry : manager->GetSortingLayers())
        if (entry.userID == userID)
            return entry.uniqueID;
    return 0;
}

int GetSortingLayerValueFromName(const char* name)
{
    TagManager* manager = GetTagManagerPtr();
    if (name == nullptr || name[0] == '\0' || manager == nullptr)
        return 0;
    const size_t length = std::strlen(name);
    const SortingLayerArray& layers = manager->GetSortingLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name.size() == length && std::memcmp(layers[i].name.data(), name, length) == 0)
            return int(i) - manager->GetDefaultSortingLayerIndex();
    return 0;
}

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;

    StringVector tags;
    if constexpr (TransferFunction::IsWriting())
    {
        TagTables& tables = Tables();
        for (auto it = tables.tagNames.lower_bound(kFirstUserTag);
             it != tables.tagNames.end() && it->first <= kLastStoredUserTag; ++it)
            tags.push_back(it->second);
        if (tags.empty() || !tags.back().empty())
            tags.push_back(EngineString());
    }
    if constexpr (TransferFunction::IsReading())
        ResetDefaultTagsAndLayers();

    TransferStringVector(transfer, tags, "tags", kMetaManagerSettings);
    if constexpr (TransferFunction::IsReading())
    {
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterDefaultTag(kFirstUserTag + uint32_t(i), tags[i].c_str());
    }

    char fieldName[32];
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        const bool builtin = layer < kBuiltinLayerCount;
        std::snprintf(fieldName, sizeof(fieldName), builtin ? "Builtin Layer %d" : "User Layer %d", layer);
        EngineString name;
        if constexpr (TransferFunction::IsWriting())
            name = LayerToName(uint32_t(layer));
        transfer.Transfer(name, fieldName, builtin ? kMetaReadOnly : kMetaNone);
        if constexpr (TransferFunction::IsReading())
        {
            if (!builtin)
                RegisterDefaultLayer(uint32_t(layer), name.c_str());
        }
    }

    TransferArrayOutsideResourceImage(transfer, m_SortingLayers, "m_SortingLayers", kMetaNone);
    if constexpr (TransferFunction::IsReading())
    {
        AddDefaultSortingLayer();
        UpdateDefaultSortingLayerIndex();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)
