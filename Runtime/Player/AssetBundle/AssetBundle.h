#pragma once

// The stored object at the head of a downloadable asset bundle: asset paths mapped to the bundle's
// objects, the objects each asset needs loaded first (a range of the preload table), the main asset and
// the compatibility lists recorded at build time. Main thread only.

#include <cstdint>
#include <map>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

struct ScriptingClass; // a managed class; opaque here

struct AssetInfo
{
    int32_t preloadIndex = 0; // first index into the preload table
    int32_t preloadSize = 0;  // number of consecutive preload entries
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

struct AssetBundleScriptInfo
{
    EngineString className;
    EngineString nameSpace;
    EngineString assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }
};

struct ClassCompatibilityPair
{
    int32_t first = 0;
    uint32_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The scripting bridge's part of AssetBundle::Load, installed once it exists.
struct AssetBundleScriptingHooks
{
    // Whether the object's managed wrapper is of the class or derives from it.
    bool (*wrapperIsOfClass)(Object& object, ScriptingClass* klass);
    // A component of the class on the game object, or null.
    Object* (*findComponentOfClass)(Object& gameObject, ScriptingClass* klass);
};
// Null uninstalls; the table is not copied.
void SetAssetBundleScriptingHooks(const AssetBundleScriptingHooks* hooks);
const AssetBundleScriptingHooks* GetAssetBundleScriptingHooks();

class AssetBundle : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)

    // Hide flags 4, runtime compatibility 1, every list empty.
    AssetBundle(MemoryLabel label, ObjectCreateMode mode);
    ~AssetBundle() override;

    bool IgnoreInGarbageCollectionTraversal() const override { return true; }

    // Records RegisterClass under class ID 142 in the class-callbacks table.
    static void AddClassCallbacks();

    // Keys compare byte by byte as unsigned bytes; equal keys keep their insertion order.
    using Container = std::multimap<EngineString, AssetInfo, std::less<EngineString>,
                                    StlAllocator<std::pair<const EngineString, AssetInfo>, kMemResource>>;
    using ContainerRange = std::pair<Container::const_iterator, Container::const_iterator>;

    // The entries whose key equals the name in ASCII lower case.
    ContainerRange GetPathRange(const char* name) const;

    // The first entry under the name (ASCII lower case) whose object is of the class: the object itself
    // when its managed wrapper matches, else a component of the class when the object is a game object.
    // The entry's preload range is loaded before returning. Null when nothing matches or no class is given.
    Object* Load(const char* name, ScriptingClass* klass);

    // Stored form, version 3: m_PreloadTable, m_Container, m_MainAsset, m_ScriptCompatibility,
    // m_ClassCompatibility, m_RuntimeCompatibility. Reading refuses preload ranges that leave the table
    // (logged; the range becomes empty).
    DECLARE_OBJECT_SERIALIZE()

    uint32_t m_RuntimeCompatibility;
    DynamicArray<AssetBundleScriptInfo> m_ScriptCompatibility;
    DynamicArray<ClassCompatibilityPair> m_ClassCompatibility;
    AssetInfo m_MainAsset;
    DynamicArray<PPtr<Object>> m_PreloadTable;
    Container m_Container;

private:
    void Preload(const AssetInfo& info) const;
    void ValidatePreloadRange(AssetInfo& info, const char* path);
};
