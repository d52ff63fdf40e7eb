/*
 * Lets a test build and destroy engine objects with doubles in place of managers and serialized
 * files. SetUp starts the services, collects the class callbacks and runs them, after which Create
 * makes objects by class ID; TearDown destroys what is left, shuts the services down and checks
 * that no event entries remain. The manager doubles record resets and loads in public fields for
 * tests to read. PersistentManagerDouble answers load requests from maps filled by AddFile.
 * HasLogEntry searches captured console text.
 */
#pragma once

// Shared doubles and fixture of the object-model tests: a fresh registry per test, manager doubles
// registered under the real class IDs and names of the table, and a persistent-manager double that
// plays a serialized file.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace objecttest
{
// A manager double standing for the engine class of that ID (name and base from the class table).
template <int ID, class Base> class ManagerDouble : public Base
{
public:
    using Super = Base;
    static constexpr int kClassID = ID;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ManagerDouble>(); }

    ManagerDouble(MemoryLabel label, ObjectCreateMode mode) : Base(label, mode) {}

    // Counts the call without forwarding it to Base, so a base class's own reset work does not run
    // in a double.
    void Reset() override { ++resetCount; }
    // Keeps the modes in call order, so a test can check both how often an object was loaded and
    // with which mode; ReadObject below passes 1.
    void OnAfterLoad(int mode) override { afterLoadModes.push_back(mode); }
    // The pointer refers to the string held in name and is valid until that string is next
    // changed.
    const char* GetName() const override { return name.c_str(); }
    void SetName(const char* text) override { name = text; }

    int resetCount = 0;
    std::vector<int> afterLoadModes;
    std::string name;
};

template <int ID> using GlobalManagerDouble = ManagerDouble<ID, GlobalGameManager>;
template <int ID> using LevelManagerDouble = ManagerDouble<ID, LevelGameManager>;

using PlayerSettingsDouble = GlobalManagerDouble<ClassID::PlayerSettings>;
using InputManagerDouble = GlobalManagerDouble<ClassID::InputManager>;
using TagManagerDouble = GlobalManagerDouble<ClassID::TagManager>;
using TimeManagerDouble = GlobalManagerDouble<ClassID::TimeManager>;
using PhysicsManagerDouble = GlobalManagerDouble<ClassID::PhysicsManager>;
using BuildSettingsDouble = GlobalManagerDouble<ClassID::BuildSettings>;
using GraphicsSettingsDouble = GlobalManagerDouble<ClassID::GraphicsSettings>;
using QualitySettingsDouble = GlobalManagerDouble<ClassID::QualitySettings>;
using RenderSettingsDouble = LevelManagerDouble<ClassID::RenderSettings>;
using SceneSettingsDouble = LevelManagerDouble<ClassID::SceneSettings>;

// A class outside the engine table: a project-specific subclass of PhysicsManager.
class PhysicsManagerSubclass : public PhysicsManagerDouble
{
public:
    using Super = PhysicsManagerDouble;
    static constexpr int kClassID = 7;
    // The class table has no entry to take a name from, so the class brings its own; the doubles
    // above declare an ID alone.
    static constexpr const char* kClassName = "PhysicsManagerSubclass";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<PhysicsManagerSubclass>(); }
    PhysicsManagerSubclass(MemoryLabel label, ObjectCreateMode mode) : PhysicsManagerDouble(label, mode) {}
};

// A plain concrete asset (stands in for any NamedObject subclass).
class TextAssetDouble : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = ClassID::TextAsset;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<TextAssetDouble>(); }
    TextAssetDouble(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
};

// Plays the persistent manager: files are lists of (class ID, instance ID) objects, created on first read.
class PersistentManagerDouble : public IPersistentManager
{
public:
    struct StoredObject
    {
        int classID;
        int instanceID;
    };

    // Fills both maps: files keeps the list per path, stored keeps the class per instance ID. The
    // loop must come before the move, which empties objects. Adding the same path again replaces
    // its list but leaves the earlier IDs in stored, and an ID given twice keeps the class given
    // last.
    void AddFile(const std::string& path, std::vector<StoredObject> objects)
    {
        for (const StoredObject& object : objects)
            stored[object.instanceID] = object.classID;
        files[path] = std::move(objects);
    }

    // Returns the object already in memory if there is one, so a second read creates no duplicate.
    // Otherwise it creates the stored class under the requested ID, and an unknown ID gives null.
    // The persistent flag is set before OnAfterLoad, so load code already sees it. readCalls also
    // counts hits and misses.
    Object* ReadObject(int instanceID) override
    {
        ++readCalls;
        if (Object* loaded = Object::LookupInstanceID(instanceID))
            return loaded;
        auto it = stored.find(instanceID);
        if (it == stored.end())
            return nullptr;
        Object* object =
            Object::CreateByClassID(it->second, instanceID, kMemBaseObject, kCreateObjectDefault);
        if (object != nullptr)
        {
            object->SetIsPersistent(true);
            object->OnAfterLoad(1);
        }
        return object;
    }
    // Stops at creation: it neither looks for a loaded object nor sets the persistent flag or
    // calls OnAfterLoad, unlike ReadObject.
    Object* ReadObjectThreaded(int instanceID) override
    {
        ++threadedReadCalls;
        auto it = stored.find(instanceID);
        if (it == stored.end())
            return nullptr;
        return Object::CreateByClassID(it->second, instanceID, kMemBaseObject,
                                       kCreateObjectFromNonMainThread);
    }
    // Forgets the stored entry, so IsObjectAvailable turns false and a later ReadObject finds the
    // object only while it is in memory. The lists in files are left alone, so CollectFileObjects
    // still reports the ID.
    void MakeObjectUnpersistent(int instanceID, int mode) override
    {
        unpersistentCalls.push_back({instanceID, mode});
        stored.erase(instanceID);
        if (Object* object = Object::LookupInstanceID(instanceID))
            object->SetIsPersistent(false);
    }
    bool IsObjectAvailable(int instanceID) override { return stored.count(instanceID) != 0; }
    // The path ID is half the instance ID, and FileAndPathToInstanceID doubles it again: 10 gives
    // 5 and comes back as 10. Halving drops the remainder, so stored IDs must be even to survive
    // the round trip. An ID that is not stored gives path ID 0, which maps back to instance ID 0.
    void InstanceIDToFileAndPath(int instanceID, FileAndPathID& out) override
    {
        out.fileID = 0;
        out.pathID = stored.count(instanceID) != 0 ? instanceID / 2 : 0;
    }
    void FileAndPathToInstanceID(const FileAndPathID& in, int& outInstanceID) override
    {
        outInstanceID = in.pathID * 2;
    }
    void ReserveInstanceIDs() override
    {
        ++reserveCalls;
        Object::ReserveLowInstanceIDs();
    }
    // Appends to out without clearing it. An unknown path returns false and leaves out untouched,
    // while a known file with no objects returns true.
    bool CollectFileObjects(const char* path, std::vector<FileObject>& out) override
    {
        auto it = files.find(path);
        if (it == files.end())
            return false;
        for (const StoredObject& object : it->second)
            out.push_back(FileObject{object.classID, object.instanceID});
        return true;
    }

    std::map<std::string, std::vector<StoredObject>> files;
    std::map<int, int> stored; // instance ID -> class ID
    int readCalls = 0;
    int threadedReadCalls = 0;
    int reserveCalls = 0;
    std::vector<std::pair<int, int>> unpersistentCalls;
};

inline void RegisterTestClasses()
{
    // Must come before the TagManager is unregistered below, or the real class would be added
    // after its removal.
    RegisterAllClasses();
    RegisterClassCallbacksOf<PlayerSettingsDouble>();
    RegisterClassCallbacksOf<InputManagerDouble>();
    // The real TagManager is in the core list; the double, which counts resets and loads, takes its place.
    UnregisterClassCallbacks(ClassID::TagManager);
    RegisterClassCallbacksOf<TagManagerDouble>();
    RegisterClassCallbacksOf<TimeManagerDouble>();
    RegisterClassCallbacksOf<PhysicsManagerDouble>();
    RegisterClassCallbacksOf<PhysicsManagerSubclass>();
    RegisterClassCallbacksOf<BuildSettingsDouble>();
    RegisterClassCallbacksOf<GraphicsSettingsDouble>();
    RegisterClassCallbacksOf<QualitySettingsDouble>();
    RegisterClassCallbacksOf<RenderSettingsDouble>();
    RegisterClassCallbacksOf<SceneSettingsDouble>();
    RegisterClassCallbacksOf<TextAssetDouble>();
}

// Every test starts with an empty registry, the classes above registered and an empty manager context.
class ObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        RegisterTestClasses();
        // Runs the callbacks collected by RegisterTestClasses. A class that a test adds later is
        // not covered and has to be registered by that test.
        RunClassRegisterCallbacks();
        InitializeManagerContext();
    }

    void TearDown() override
    {
        // The hooks are cleared before any object is destroyed. Doubles declared inside a test
        // body are already gone at this point, so destruction must not call through these
        // pointers.
        SetPersistentManagerInterface(nullptr);
        SetObjectScriptingHooks(nullptr);
        SetDestroyObjectImmediateFunction(nullptr);
        std::vector<Object*> remaining;
        // The objects are gathered into a vector first, because destroying them changes the
        // registry being searched.
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        RunClassCleanupCallbacks();
        CleanupObjectRegistry();
        // Checked after the objects are gone and before the event manager is, so an entry left
        // behind by a destroyed object shows up as a failure.
        EXPECT_EQ(GetEventManager().GetLiveEntryCount(), 0);
        CleanupEventManager();
        CleanupCommonStringTable();
    }

    // The result can be null, for instance for an abstract class, so a test that casts it relies
    // on a concrete class being registered under classID.
    static Object* Create(int classID, int instanceID = 0)
    {
        return Object::CreateByClassID(classID, instanceID, kMemBaseObject, kCreateObjectDefault);
    }
};

// Whether some captured console text starts with the message line of a log entry, and (when a line is
// given) that entry's position line names the line.
inline bool HasLogEntry(const ScopedLogCapture& capture, const std::string& message, int line = -1)
{
    for (const std::string& text : capture.Texts())
    {
        // Including the newline makes the whole first line match: "Failed" does not accept an
        // entry that begins "Failed to load".
        if (text.compare(0, message.size() + 1, message + "\n") != 0)
            continue;
        if (line < 0 || text.find("Line: " + std::to_string(line) + ")") != std::string::npos)
            return true;
    }
    return false;
}
} // namespace objecttest
