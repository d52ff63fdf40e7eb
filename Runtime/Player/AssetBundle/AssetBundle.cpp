#include "Runtime/Player/AssetBundle/AssetBundle.h"

#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
const AssetBundleScriptingHooks* s_ScriptingHooks = nullptr;

// One m_Container entry in stored order.
struct ContainerEntry
{
    EngineString first;
    AssetInfo second;

    static const char* GetTypeString() { return "pair"; }
    static constexpr size_t kMinStoredSize = 20;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

EngineString ToLowerAscii(const char* text)
{
    EngineString lower(text != nullptr ? text : "");
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}
} // namespace

void SetAssetBundleScriptingHooks(const AssetBundleScriptingHooks* hooks)
{
    s_ScriptingHooks = hooks;
}

const AssetBundleScriptingHooks* GetAssetBundleScriptingHooks()
{
    return s_ScriptingHooks;
}

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreateMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_ScriptCompatibility(label),
      m_ClassCompatibility(label), m_PreloadTable(label)
{
    Object::SetHideFlags(4);
}

AssetBundle::~AssetBundle() = default;

void AssetBundle::AddClassCallbacks()
{
    RegisterClassCallbacksOf<AssetBundle>();
}

AssetBundle::ContainerRange AssetBundle::GetPathRange(const char* name) const
{
    return m_Container.equal_range(ToLowerAscii(name));
}

void AssetBundle::Preload(const AssetInfo& info) const
{
    for (int32_t i = 0; i < info.preloadSize; ++i)
    {
        const int64_t index = int64_t(info.preloadIndex) + i;
        if (index < 0 || index >= int64_t(m_PreloadTable.size()))
            break;
        m_PreloadTable[size_t(index)].Get();
    }
}

Object* AssetBundle::Load(const char* name, ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    ContainerRange range = GetPathRange(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Object* object = it->second.asset.Get();
        if (object == nullptr)
            continue;
        if (s_ScriptingHooks != nullptr && s_ScriptingHooks->wrapperIsOfClass != nullptr &&
            s_ScriptingHooks->wrapperIsOfClass(*object, klass))
        {
            Preload(it->second);
            return object;
        }
        if (object->IsDerivedFrom(ClassID::GameObject) && s_ScriptingHooks != nullptr &&
            s_ScriptingHooks->findComponentOfClass != nullptr)
        {
            if (Object* component = s_ScriptingHooks->findComponentOfClass(*object, klass))
            {
                Preload(it->second);
                return component;
            }
        }
    }
    return nullptr;
}

void AssetBundle::ValidatePreloadRange(AssetInfo& info, const char* path)
{
    const int64_t end = int64_t(info.preloadIndex) + int64_t(info.preloadSize);
    if (info.preloadIndex >= 0 && info.preloadSize >= 0 && end <= int64_t(m_PreloadTable.size()))
        return;
    ErrorFormatObject(
        GetInstanceID(),
        "AssetBundle '%s': the preload range (index %d, size %d) of '%s' lies outside the preload "
        "table of %d entries; the asset is loaded without it",
        GetName(), int(info.preloadIndex), int(info.preloadSize), path, int(m_PreloadTable.size()));
    info.preloadIndex = 0;
    info.preloadSize = 0;
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");

    std::vector<ContainerEntry, StlAllocator<ContainerEntry, kMemTempAlloc>> entries;
    if constexpr (!TransferFunction::IsReading())
    {
        entries.reserve(m_Container.size());
        for (const auto& entry : m_Container)
            entries.push_back(ContainerEntry{entry.first, entry.second});
    }
    transfer.TransferWithTypeString(entries, "m_Container", "map", kMetaNone);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemappingReferences())
    {
        m_Container.clear();
        for (ContainerEntry& entry : entries)
        {
            if constexpr (TransferFunction::IsReading())
                ValidatePreloadRange(entry.second, entry.first.c_str());
            m_Container.emplace(entry.first, entry.second);
        }
    }

    transfer.Transfer(m_MainAsset, "m_MainAsset");
    if constexpr (TransferFunction::IsReading())
        ValidatePreloadRange(m_MainAsset, "main asset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    if constexpr (TransferFunction::IsReading())
        m_RuntimeCompatibility = 0;
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
