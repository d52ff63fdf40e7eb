#pragma once
// Shared pieces of the serialized-file, persistent-manager and settings tests: a fresh object registry
// per test with a few stored test classes, class doubles under the real IDs of the engine table for the
// awake order, hand-made file bytes, and a captured log.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/EditorExtension.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

namespace serializedfile_test
{
using serialize_test::CapturedLog;

// Order in which OnAfterLoad ran, as (instance ID, mode).
inline std::vector<std::pair<int, int>>& AwakeLog()
{
    static std::vector<std::pair<int, int>> log;
    return log;
}

// A stored asset outside the engine table: a value, a name, a list and a reference.
class StoredThing : public Object
{
public:
    using Super = Object;
    static constexpr int kClassID = 10;
    static constexpr const char* kClassName = "StoredThing";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<StoredThing>(); }

    StoredThing(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}
    void OnAfterLoad(int mode) override { AwakeLog().push_back({GetInstanceID(), mode}); }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
    std::string m_Name;
    std::vector<int32_t> m_List;
    PPtr<Object> m_Other;
};

// Reads one int32 more than it writes when `s_Greedy` is set: a class whose layout changed. `s_AfterA`,
// when set, runs on reading between the two fields (a transfer that reads other objects).
class GreedyThing : public Object
{
public:
    using Super = Object;
    static constexpr int kClassID = 14;
    static constexpr const char* kClassName = "GreedyThing";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<GreedyThing>(); }
    GreedyThing(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_A = 0;
    int32_t m_B = 0;
    static inline bool s_Greedy = false;
    static inline std::function<void()> s_AfterA;
};

// A class double under a real engine class ID (name and base from the engine table).
template <int ID, class Base> class ClassDouble : public Base
{
public:
    using Super = Base;
    static constexpr int kClassID = ID;
    static constexpr bool kIsAbstract = false;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ClassDouble>(); }
    ClassDouble(MemoryLabel label, ObjectCreateMode mode) : Base(label, mode) {}
    void OnAfterLoad(int mode) override { AwakeLog().push_back({this->GetInstanceID(), mode}); }
};

using ComponentDouble = ClassDouble<ClassID::Component, EditorExtension>;
using BehaviourDouble = ClassDouble<ClassID::Behaviour, ComponentDouble>;
using GameObjectDouble = ClassDouble<ClassID::GameObject, EditorExtension>;
using TransformDouble = ClassDouble<ClassID::Transform, ComponentDouble>;
using ScriptBehaviourDouble = ClassDouble<ClassID::ScriptBehaviour, BehaviourDouble>;
using RigidbodyDouble = ClassDouble<ClassID::Rigidbody, ComponentDouble>;
using Rigidbody2DDouble = ClassDouble<ClassID::Rigidbody2D, ComponentDouble>;
using CanvasDouble = ClassDouble<ClassID::Canvas, BehaviourDouble>;
using AnimatorDouble = ClassDouble<ClassID::Animator, BehaviourDouble>;
using CameraDouble = ClassDouble<ClassID::Camera, BehaviourDouble>;
using MaterialDouble = ClassDouble<ClassID::Material, NamedObject>;
using TerrainDataDouble = ClassDouble<ClassID::TerrainData, NamedObject>;
using TagManagerDouble = ClassDouble<ClassID::TagManager, GlobalGameManager>;

// A fresh registry per test with the core classes and the classes above. Subclasses may register more
// classes in RegisterMoreClasses.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        RegisterAllClasses();
        // The doubles below record their awake order, so they take the place of the core list's classes.
        for (int replaced : {ClassID::GameObject, ClassID::Component, ClassID::Transform, ClassID::Behaviour,
                             ClassID::TagManager})
            UnregisterClassCallbacks(replaced);
        RegisterClassCallbacksOf<StoredThing>();
        RegisterClassCallbacksOf<GreedyThing>();
        RegisterClassCallbacksOf<ComponentDouble>();
        RegisterClassCallbacksOf<BehaviourDouble>();
        RegisterClassCallbacksOf<GameObjectDouble>();
        RegisterClassCallbacksOf<TransformDouble>();
        RegisterClassCallbacksOf<ScriptBehaviourDouble>();
        RegisterClassCallbacksOf<RigidbodyDouble>();
        RegisterClassCallbacksOf<Rigidbody2DDouble>();
        RegisterClassCallbacksOf<CanvasDouble>();
        RegisterClassCallbacksOf<AnimatorDouble>();
        RegisterClassCallbacksOf<CameraDouble>();
        RegisterClassCallbacksOf<MaterialDouble>();
        RegisterClassCallbacksOf<TerrainDataDouble>();
        RegisterClassCallbacksOf<TagManagerDouble>();
        RegisterMoreClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        AwakeLog().clear();
        GreedyThing::s_Greedy = false;
        GreedyThing::s_AfterA = nullptr;
    }

    virtual void RegisterMoreClasses() {}

    void TearDown() override
    {
        DestroyAllObjects();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        SetPersistentManagerInterface(nullptr);
        RunClassCleanupCallbacks();
        CleanupObjectRegistry();
        CleanupEventManager();
        CleanupCommonStringTable();
    }

    static void DestroyAllObjects()
    {
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        ObjectRegistryLock lock;
        for (Object* object : remaining)
        {
            object->SetIsPersistent(false);
            Object::DeleteUnlocked(object);
        }
    }

    template <class T> static T* Create(int instanceID = 0)
    {
        return static_cast<T*>(
            Object::CreateByClassID(T::kClassID, instanceID, kMemBaseObject, kCreateObjectDefault));
    }
};

// Hand-made bytes, for fixtures that must not come from the writer.
struct ByteBuilder
{
    std::vector<uint8_t> bytes;

    ByteBuilder& BigEndian32(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(value >> shift));
        return *this;
    }
    template <class T> ByteBuilder& Little(T value)
    {
        size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    ByteBuilder& Text(const char* text)
    {
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    ByteBuilder& Bytes(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteBuilder& Zeros(size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
};

// A version-9 file: header, the metadata as given, object data at dataOffset (when not 0, the data is
// placed there, else right after the metadata).
inline std::vector<uint8_t> MakeVersion9File(const std::vector<uint8_t>& metadata,
                                             const std::vector<uint8_t>& data, uint32_t dataOffset = 0,
                                             uint8_t byteOrder = 0)
{
    uint32_t offset = dataOffset != 0 ? dataOffset : uint32_t(20 + metadata.size());
    ByteBuilder file;
    file.BigEndian32(uint32_t(metadata.size()))
        .BigEndian32(offset + uint32_t(data.size()))
        .BigEndian32(9)
        .BigEndian32(offset);
    file.bytes.push_back(byteOrder);
    file.Zeros(3).Bytes(metadata);
    file.bytes.resize(offset, 0);
    file.Bytes(data);
    return file.bytes;
}

// Metadata of a version-9 file listing no objects and no externals.
inline std::vector<uint8_t> EmptyMetadata(const char* engineVersion = "4.7.2f1", int32_t buildTarget = 9)
{
    ByteBuilder metadata;
    metadata.Text(engineVersion).Little<int32_t>(buildTarget).Little<int32_t>(0).Little<int32_t>(0);
    metadata.Little<int32_t>(0).Little<int32_t>(0).Text("");
    return metadata.bytes;
}
} // namespace serializedfile_test
