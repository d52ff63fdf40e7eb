/*
 * Keeps two tables: asset paths to objects, and objects to those that must be loaded with them.
 * The second is a vector sorted by the owner's instance ID, after reading as well as after
 * SetDependencies, because PreloadDependencies finds its entries by binary search. Path lookups
 * lower-case the query but leave the stored keys as they are.
 */
#include "Runtime/Player/Resources/ResourceManager.h"

#include <algorithm>
#include <set>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"

ResourceManager::ResourceManager(MemoryLabel label, ObjectCreateMode mode) : GlobalGameManager(label, mode) {}

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::IsReading())
        SortDependentAssets();
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

namespace
{
// Works on single bytes without a locale, so bytes of non-ASCII characters pass through unchanged:
// "UI/Icon" becomes "ui/icon".
std::string LowerCaseAsciiLetters(const std::string& path)
{
    std::string lower = path;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// Walks depth first. An object without an entry of its own ends the branch.
void PreloadDependenciesOf(const std::vector<ResourceManagerDependency>& assets, int instanceID,
                           std::set<int>& visited)
{
    if (visited.count(instanceID) != 0)
        return;
    auto found = std::lower_bound(assets.begin(), assets.end(), instanceID,
                                  [](const ResourceManagerDependency& entry, int id)
                                  { return entry.m_Object.GetInstanceID() < id; });
    if (found == assets.end() || found->m_Object.GetInstanceID() != instanceID)
        return;
    // Marked before the loop so that cycles end: if A lists B and B lists A, the second visit to A
    // returns at once.
    visited.insert(instanceID);
    // The entry's list is copied: loading a dependency may run code that reaches this manager.
    const std::vector<PPtr<Object>> dependencies = found->m_Dependencies;
    for (const PPtr<Object>& dependency : dependencies)
    {
        (void)dependency.Get();
        PreloadDependenciesOf(assets, dependency.GetInstanceID(), visited);
    }
}
} // namespace

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(LowerCaseAsciiLetters(path));
}

void ResourceManager::PreloadDependencies(int instanceID) const
{
    std::set<int> visited;
    PreloadDependenciesOf(m_DependentAssets, instanceID, visited);
}

void ResourceManager::SetDependencies(PPtr<Object> object, const std::vector<PPtr<Object>>& dependencies)
{
    m_DependentAssets.push_back(ResourceManagerDependency{object, dependencies});
    SortDependentAssets();
}

void ResourceManager::SortDependentAssets()
{
    // Entries with equal IDs keep the order in which they were added, and the search finds the
    // earliest.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManagerDependency& a, const ResourceManagerDependency& b)
                     { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

ResourceManager* GetResourceManagerPtr()
{
    // The class is checked before the cast, so an object of another class in the slot gives null.
    Object* manager = GetManagerPtrFromContext(ManagerContext::kResourceManager);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::ResourceManager)
               ? static_cast<ResourceManager*>(manager)
               : nullptr;
}
