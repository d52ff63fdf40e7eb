/*
 * Sorts objects into lists by class and runs OnAfterLoad on them list by list, from index 0
 * upward. Objects are added first, registered if their IDs are not yet in the map, and then
 * awakened in one of two orders: by instance ID after a file load, or as inserted, with script
 * behaviours by execution order. Entries are awakened through their instance ID, not the stored
 * pointer. The lists keep their entries until cleared.
 */
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"

namespace
{
ScriptExecutionOrderFunction s_ScriptExecutionOrder = nullptr;
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    s_ScriptExecutionOrder = function;
}

ScriptExecutionOrderFunction GetScriptExecutionOrderFunction()
{
    return s_ScriptExecutionOrder;
}

int GetScriptExecutionOrder(int instanceID)
{
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID::ScriptBehaviour) ||
        s_ScriptExecutionOrder == nullptr)
        return 0;
    return s_ScriptExecutionOrder(*object);
}

void CallOnAfterLoad(Object& object, int awakeMode)
{
    object.OnAfterLoad(awakeMode);
}

void AwakeObjectsInLoadQueueOrder(const int* instanceIDs, size_t count, int awakeMode)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (Object* object = Object::LookupInstanceID(instanceIDs[i]))
            queue.Add(*object);
    queue.AwakeFromLoad(awakeMode);
}

void InstallAwakeFromLoadQueueOrder()
{
    SetAwakeQueuedObjectsFunction(&AwakeObjectsInLoadQueueOrder);
    SetAwakeClonedObjectsFunction(&AwakeObjectsInLoadQueueOrder);
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemoryLabel label)
{
    for (DynamicArray<Item>& list : m_Lists)
        list.set_memory_label(label);
}

// The switch matches exact class IDs and comes first, because a listed class that derives from
// Component would otherwise fall into the general component list. A class merely derived from a
// listed one is placed by the base-class tests below.
int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    switch (classID)
    {
    case ClassID::Animator:
        return kAnimatorList;
    case ClassID::ScriptBehaviour:
        return kScriptBehaviourList;
    case ClassID::TerrainData:
        return kTerrainDataList;
    case ClassID::Rigidbody2D:
    case ClassID::Rigidbody:
        return kRigidbodyList;
    case ClassID::GameObject:
        return kGameObjectAndComponentsList;
    case ClassID::Canvas:
        return kCanvasList;
    default:
        break;
    }
    if (Object::IsDerivedFromClassID(classID, ClassID::Component))
        return kGameObjectAndComponentsList;
    if (!Object::IsDerivedFromClassID(classID, ClassID::GameManager))
        return kAssetsList;
    return kManagersList;
}

void AwakeFromLoadQueue::Reserve(size_t n)
{
    for (int i = 1; i < kListCount; ++i)
        m_Lists[i].reserve(n);
}

void AwakeFromLoadQueue::Add(Object& object)
{
    // The class ID enters the packed word only at registration; objects read on a loading thread are
    // queued before that.
    int classID = object.GetClassID();
    m_Lists[DetermineQueueIndex(classID)].push_back(Item{&object, object.GetInstanceID(), classID});
}

bool AwakeFromLoadQueue::IsInQueue(const Object& object) const
{
    // A linear scan over all lists that compares addresses, so it also works for objects not yet
    // registered.
    for (const DynamicArray<Item>& list : m_Lists)
        for (const Item& item : list)
            if (item.object == &object)
                return true;
    return false;
}

// Must come before awakening for objects that are not in the map yet: AwakeEntries looks each one
// up by ID and skips those it does not find.
void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    ObjectRegistryLock lock;
    for (DynamicArray<Item>& list : m_Lists)
        for (Item& item : list)
            Object::AssignClassIDAndRegister(item.object);
}

void AwakeFromLoadQueue::AwakeEntries(int listIndex, int awakeMode)
{
    // Indexing, not iterators: an after-load step may add to this queue.
    DynamicArray<Item>& list = m_Lists[listIndex];
    // The size is read again on each pass, so entries appended to this list during the loop are
    // awakened too.
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Re-resolved by ID: an earlier step may have destroyed the object.
        Object* object = DereferenceInstanceID(list[i].instanceID);
        if (object != nullptr)
            object->OnAfterLoad(awakeMode);
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int awakeMode)
{
    for (int i = 0; i < kListCount; ++i)
    {
        // Each list is sorted just before its turn, so objects that earlier lists added to it are
        // sorted as well.
        std::sort(m_Lists[i].begin(), m_Lists[i].end(),
                  [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
        AwakeEntries(i, awakeMode);
    }
}

void AwakeFromLoadQueue::AwakeFromLoad(int awakeMode)
{
    for (int i = 0; i < kListCount; ++i)
    {
        if (i == kScriptBehaviourList)
        {
            DynamicArray<Item>& list = m_Lists[i];
            struct Keyed
            {
                int order;
                Item item;
            };
            // The order is looked up once per entry and kept beside it, which spares the sort a
            // lookup per comparison.
            std::vector<Keyed> keyed;
            keyed.reserve(list.size());
            for (const Item& item : list)
                keyed.push_back(Keyed{GetScriptExecutionOrder(item.instanceID), item});
            std::sort(keyed.begin(), keyed.end(),
                      [](const Keyed& a, const Keyed& b)
                      {
                          // Entries with (order, ID) of (0, 10), (-5, 4) and (0, 12) end up as IDs
                          // 4, 12, 10.
                          if (a.order != b.order)
                              return a.order < b.order;
                          return a.item.instanceID > b.item.instanceID;
                      });
            for (size_t k = 0; k < keyed.size(); ++k)
                list[k] = keyed[k].item;
        }
        AwakeEntries(i, awakeMode);
    }
}

// Ignores an index out of range. The entries stay queued, so a second call without ClearList runs
// their after-load step again.
void AwakeFromLoadQueue::AwakeList(int listIndex, int awakeMode)
{
    if (listIndex >= 0 && listIndex < kListCount)
        AwakeEntries(listIndex, awakeMode);
}

void AwakeFromLoadQueue::Clear()
{
    for (DynamicArray<Item>& list : m_Lists)
        list.clear();
}

void AwakeFromLoadQueue::ClearList(int listIndex)
{
    if (listIndex >= 0 && listIndex < kListCount)
        m_Lists[listIndex].clear();
}
