#pragma once
// Runs the after-load steps of objects that came into existence together (a loaded file, a cloned
// hierarchy, an activated game object) in a fixed order: managers, assets, physics bodies, canvases,
// game objects and components, animators, terrain data, and script behaviours last.
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"

class Object;

// Awake modes handed to OnAfterLoad.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1,
    kDidLoadThreaded = 3,
};

class AwakeFromLoadQueue : public IAwakeQueue
{
public:
    enum
    {
        kManagersList = 0,
        kAssetsList = 1,
        kRigidbodyList = 2,
        kCanvasList = 3,
        kGameObjectAndComponentsList = 4,
        kAnimatorList = 5,
        kTerrainDataList = 6,
        kScriptBehaviourList = 7,
        kListCount = 8
    };

    struct Item
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit AwakeFromLoadQueue(MemoryLabel label);

    // Capacity for n entries in lists 1 to 7 (managers are few and grow on demand).
    void Reserve(size_t n);
    void Add(Object& object);
    // Under the object-registry lock, enters every queued object into the instance-ID map.
    void RegisterObjectInstanceIDs();

    // After a load from serialized files: each list sorted by instance ID.
    void PersistentManagerAwakeFromLoad(int awakeMode);
    // Clones and activation: insertion order, except script behaviours by execution order (equal
    // orders: larger instance ID first).
    void AwakeFromLoad(int awakeMode);

    void Clear();
    void ClearList(int listIndex) override;
    void AwakeList(int listIndex, int awakeMode) override;

    const DynamicArray<Item>& GetList(int listIndex) const { return m_Lists[listIndex]; }
    bool IsInQueue(const Object& object) const;
    static int DetermineQueueIndex(int classID);

private:
    void AwakeEntries(int listIndex, int awakeMode);

    DynamicArray<Item> m_Lists[kListCount];
};

// The execution order of a script behaviour's script; 0 for anything else or a missing object.
int GetScriptExecutionOrder(int instanceID);
// Filled by the scripting bridge: the execution order of a behaviour's script asset (0 without one).
typedef int (*ScriptExecutionOrderFunction)(Object& behaviour);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
ScriptExecutionOrderFunction GetScriptExecutionOrderFunction();

void CallOnAfterLoad(Object& object, int awakeMode);

// Objects that came into existence together outside a file load (the components an activation queued,
// the objects of a clone) awakened through a queue in its order: by category, script behaviours last
// by execution order. IDs of objects already destroyed are skipped.
void AwakeObjectsInLoadQueueOrder(const int* instanceIDs, size_t count, int awakeMode);
// Makes that order the one of activation and of cloning (the player's start-up installs it).
void InstallAwakeFromLoadQueueOrder();
