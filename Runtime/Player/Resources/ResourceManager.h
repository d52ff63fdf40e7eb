#pragma once

// ResourceManager: the project's catalogue of "Resources" assets (class 147, context slot 12). It maps
// lower-case asset paths to object references (one path may name several objects) and records, per
// asset, the objects that must be loaded with it.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"

struct ResourceManagerDependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)

    // Ordered by byte-wise comparison of the keys.
    using Container = std::multimap<std::string, PPtr<Object>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemoryLabel label, ObjectCreateMode mode);
    ~ResourceManager() override = default;

    bool IgnoreInGarbageCollectionTraversal() const override { return true; }

    // Stored form after the manager's: "m_Container" ("map" of string to PPtr<Object>), then
    // "m_DependentAssets" ("vector" of ResourceManager_Dependency). Reading sorts the dependencies.
    DECLARE_OBJECT_SERIALIZE()

    // Entries whose key equals the path with A-Z lower-cased (no other character changes): a key
    // stored with capitals is never found.
    Range GetPathRange(const std::string& path) const;
    // Loads the recorded dependencies of the object, recursively; each object's list is walked once.
    void PreloadDependencies(int instanceID) const;

    void AddResource(const std::string& path, PPtr<Object> object) { m_Container.emplace(path, object); }
    // Keeps the list sorted by the object's instance ID.
    void SetDependencies(PPtr<Object> object, const std::vector<PPtr<Object>>& dependencies);
    const Container& GetContainer() const { return m_Container; }
    const std::vector<ResourceManagerDependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    void SortDependentAssets();

    Container m_Container;
    std::vector<ResourceManagerDependency> m_DependentAssets;
};

// The manager in context slot 12; null before it exists.
ResourceManager* GetResourceManagerPtr();

// This player's platform code (behind the application's platform query and the hardware report).
constexpr int kRuntimePlatform = 8;
inline int GetRuntimePlatform()
{
    return kRuntimePlatform;
}
