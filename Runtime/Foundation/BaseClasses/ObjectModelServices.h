#pragma once

// What the object model needs of the persistent manager, the after-load queue and the scripting
// bridge, as small interfaces that those subsystems install. With nothing installed, stored objects
// are simply absent (look-ups of positive IDs give null) and objects have no managed wrappers.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectDefines.h"

// Implemented by the persistent manager, which installs itself once it exists.
class IPersistentManager
{
public:
    virtual ~IPersistentManager() = default;

    // The object when loaded or waiting for integration, else read from its file with its after-load
    // step run; null when no file holds the ID.
    virtual Object* ReadObject(int instanceID) = 0;
    // For loading threads: read without registering (creation mode 1), kept for integration.
    virtual Object* ReadObjectThreaded(int instanceID) = 0;
    // Forgets the ID's file mapping (mode 1 also drops it from its file's object table) and clears the
    // object's persistent flag.
    virtual void MakeObjectUnpersistent(int instanceID, int mode) = 0;
    virtual bool IsObjectAvailable(int instanceID) = 0;
    virtual void InstanceIDToFileAndPath(int instanceID, FileAndPathID& out) = 0;
    virtual void FileAndPathToInstanceID(const FileAndPathID& in, int& outInstanceID) = 0;
    // Raises the highest stored ID to at least 10000 and calls Object::ReserveLowInstanceIDs.
    virtual void ReserveInstanceIDs() = 0;

    struct FileObject
    {
        int classID;
        int instanceID;
    };
    // Under the manager's lock: the creatable objects of the serialized file registered under path, in
    // object-table order, as (class ID, instance ID). False when the path has no file.
    virtual bool CollectFileObjects(const char* path, std::vector<FileObject>& out) = 0;
};

// Null uninstalls. The pointer is not owned.
void SetPersistentManagerInterface(IPersistentManager* manager);
IPersistentManager* GetPersistentManagerInterface();

// The part of the after-load queue that the manager context uses: list 0 holds the GameManager objects.
class IAwakeQueue
{
public:
    virtual ~IAwakeQueue() = default;
    // Runs OnAfterLoad(mode) on every object of the list that still exists, in the list's order.
    virtual void AwakeList(int listIndex, int awakeMode) = 0;
    virtual void ClearList(int listIndex) = 0;
};

// The engine's guarded destroy (refusals are logged by it). Until the destruction rules install one,
// DestroySingleObject is used.
typedef void (*DestroyObjectImmediateFunction)(Object* object, bool allowDestroyingAssets);
void SetDestroyObjectImmediateFunction(DestroyObjectImmediateFunction function);
DestroyObjectImmediateFunction GetDestroyObjectImmediateFunction();
void DestroyObjectImmediate(Object* object, bool allowDestroyingAssets);

// The scripting bridge's view of managed wrappers.
struct ObjectScriptingHooks
{
    // Strong collector handle that keeps the wrapper alive; 0 when none could be made.
    uint64_t (*gcHandleNew)(ScriptingObject* wrapper);
    void (*gcHandleFree)(uint64_t handle);
    // The wrapper's cached native-object pointer.
    Object* (*getCachedPtr)(ScriptingObject* wrapper);
    void (*setCachedPtr)(ScriptingObject* wrapper, Object* object);
    // The instance ID stored in the wrapper; 0 for null.
    int (*getInstanceID)(ScriptingObject* wrapper);
    // The registry generation stamped into the wrapper when an object took it (0: never linked). Either
    // may be null: wrappers are then judged by their instance ID alone.
    uint32_t (*getRegistryGeneration)(ScriptingObject* wrapper);
    void (*setRegistryGeneration)(ScriptingObject* wrapper, uint32_t generation);
};
// Null uninstalls. The table is not copied.
void SetObjectScriptingHooks(const ObjectScriptingHooks* hooks);
const ObjectScriptingHooks* GetObjectScriptingHooks();
