#pragma once

// Fixture of the game-object tests: a fresh class registry with GameObject, Component and Transform,
// component doubles registered under the real class IDs and names of the class table (so the
// requirement table resolves them), the message table built, and a log of what the doubles were told.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace gameobjecttest
{
// What the doubles were told, in order: "awake <label> <mode>", "deactivate <label> <operation>",
// "willdestroy <label>", "defaults <label>", "layers <label>", "added <label>".
inline std::vector<std::string>& Record()
{
    static std::vector<std::string> s_Record;
    return s_Record;
}

// The label of a double: "<game object name>.<class name>" unless set.
template <class Base> class RecordingBase : public Base
{
public:
    RecordingBase(MemoryLabel label, ObjectCreateMode mode) : Base(label, mode) {}

    std::string Label() const
    {
        if (!label.empty())
            return label;
        GameObject* gameObject = this->GetGameObjectPtr();
        return std::string(gameObject != nullptr ? gameObject->GetName() : "?") + "." + this->GetClassName();
    }
    void OnAfterLoad(int mode) override
    {
        Base::OnAfterLoad(mode);
        Record().push_back("awake " + Label() + " " + std::to_string(mode));
        if (onAwake)
            onAwake(*this);
    }
    void Deactivate(int operation) override
    {
        Record().push_back("deactivate " + Label() + " " + std::to_string(operation));
        if (onDeactivate)
            onDeactivate(*this);
    }
    void OnWillDestroyComponent() override
    {
        Record().push_back("willdestroy " + Label());
        if (onWillDestroy)
            onWillDestroy(*this);
    }
    void ApplyDefaultsOnCreate() override { Record().push_back("defaults " + Label()); }
    int GetSupportedMessagesMask() override { return supportedMask; }
    void OnSupportedMessagesChanged(int mask) override { maskChanges.push_back(mask); }

    std::string label;
    int supportedMask = 0;
    std::vector<int> maskChanges;
    void (*onAwake)(RecordingBase&) = nullptr;
    void (*onDeactivate)(RecordingBase&) = nullptr;
    void (*onWillDestroy)(RecordingBase&) = nullptr;
};

// A component double standing for the engine class of that ID (name, base and abstractness from the
// class table).
template <int ID, class Base> class ComponentDouble : public RecordingBase<Base>
{
public:
    using Super = Base;
    static constexpr int kClassID = ID;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ComponentDouble>(); }
    ComponentDouble(MemoryLabel label, ObjectCreateMode mode) : RecordingBase<Base>(label, mode) {}
};

// Behaviour (class 8) stands in for the behaviour class of the update lists.
class BehaviourDouble : public Component
{
public:
    using Super = Component;
    static constexpr int kClassID = ClassID::Behaviour;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BehaviourDouble>(); }
    BehaviourDouble(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
};

using RecordingComponent = ComponentDouble<ClassID::Pipeline, Component>;
using RectTransformDouble = ComponentDouble<ClassID::RectTransform, Transform>;
using RendererDouble = ComponentDouble<ClassID::Renderer, Component>;
using MeshRendererDouble = ComponentDouble<ClassID::MeshRenderer, RendererDouble>;
using SpriteRendererDouble = ComponentDouble<ClassID::SpriteRenderer, RendererDouble>;
using MeshFilterDouble = ComponentDouble<ClassID::MeshFilter, Component>;
using TextMeshDouble = ComponentDouble<ClassID::TextMesh, Component>;
using ColliderDouble = ComponentDouble<ClassID::Collider, Component>;
using BoxColliderDouble = ComponentDouble<ClassID::BoxCollider, ColliderDouble>;
using SphereColliderDouble = ComponentDouble<ClassID::SphereCollider, ColliderDouble>;
using RigidbodyDouble = ComponentDouble<ClassID::Rigidbody, Component>;
using JointDouble = ComponentDouble<ClassID::Joint, Component>;
using HingeJointDouble = ComponentDouble<ClassID::HingeJoint, JointDouble>;
using FixedJointDouble = ComponentDouble<ClassID::FixedJoint, JointDouble>;
using Rigidbody2DDouble = ComponentDouble<ClassID::Rigidbody2D, Component>;
using Collider2DDouble = ComponentDouble<ClassID::Collider2D, BehaviourDouble>;
using CameraDouble = ComponentDouble<ClassID::Camera, BehaviourDouble>;
using GUILayerDouble = ComponentDouble<ClassID::GUILayer, BehaviourDouble>;
using CanvasDouble = ComponentDouble<ClassID::Canvas, BehaviourDouble>;
using ScriptBehaviourDouble = ComponentDouble<ClassID::ScriptBehaviour, BehaviourDouble>;

// A registered class that is not a component.
class MaterialDouble : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = ClassID::Material;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<MaterialDouble>(); }
    MaterialDouble(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
};

inline void RecordLayersChanged(Object* receiver, int, MessageData&)
{
    Record().push_back("layers " + static_cast<RecordingComponent*>(receiver)->Label());
}

inline void RecordDidAddComponent(Object* receiver, int, MessageData& data)
{
    auto* added = static_cast<Component*>(data.GetObject());
    Record().push_back("added " + static_cast<RecordingComponent*>(receiver)->Label() + " " +
                       added->GetClassName());
}

inline void RegisterRecordingHandlers()
{
    GameObject::RegisterMessageHandler(ClassID::Pipeline, EngineMessages::kLayersChanged,
                                       &RecordLayersChanged, 0);
    GameObject::RegisterMessageHandler(ClassID::Pipeline, EngineMessages::kDidAddComponent,
                                       &RecordDidAddComponent, ClassID::Component);
}

inline void RegisterComponentDoubles()
{
    RegisterAllClasses();
    // These tests exercise the game object with a plain Behaviour that needs no frame-service managers.
    UnregisterClassCallbacks(ClassID::Behaviour);
    RegisterClassCallbacks(ClassID::Pipeline, &RecordingComponent::RegisterClass, &RegisterRecordingHandlers,
                           nullptr, nullptr);
    RegisterClassCallbacksOf<BehaviourDouble>();
    RegisterClassCallbacksOf<RectTransformDouble>();
    RegisterClassCallbacksOf<RendererDouble>();
    RegisterClassCallbacksOf<MeshRendererDouble>();
    RegisterClassCallbacksOf<SpriteRendererDouble>();
    RegisterClassCallbacksOf<MeshFilterDouble>();
    RegisterClassCallbacksOf<TextMeshDouble>();
    RegisterClassCallbacksOf<ColliderDouble>();
    RegisterClassCallbacksOf<BoxColliderDouble>();
    RegisterClassCallbacksOf<SphereColliderDouble>();
    RegisterClassCallbacksOf<RigidbodyDouble>();
    RegisterClassCallbacksOf<JointDouble>();
    RegisterClassCallbacksOf<HingeJointDouble>();
    RegisterClassCallbacksOf<FixedJointDouble>();
    RegisterClassCallbacksOf<Rigidbody2DDouble>();
    RegisterClassCallbacksOf<Collider2DDouble>();
    RegisterClassCallbacksOf<CameraDouble>();
    RegisterClassCallbacksOf<GUILayerDouble>();
    RegisterClassCallbacksOf<CanvasDouble>();
    RegisterClassCallbacksOf<ScriptBehaviourDouble>();
    RegisterClassCallbacksOf<MaterialDouble>();
}

// Start-up in the engine's order: classes, derivation matrix, message numbering, class initialisation
// (handlers registered), post-initialisation, then the handler bit matrix.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        ResetComponentRequirementTable();
        RegisterComponentDoubles();
        RegisterMoreClasses();
        RunClassRegisterCallbacks();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        RunClassPostInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        Record().clear();
    }

    // Fixtures' own classes, registered before the registry is built.
    virtual void RegisterMoreClasses() {}

    void TearDown() override
    {
        SetPersistentManagerInterface(nullptr);
        SetComponentScriptingHooks(nullptr);
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
        RunClassCleanupCallbacks();
        CleanupObjectRegistry();
        ResetComponentRequirementTable();
        EXPECT_EQ(GetEventManager().GetLiveEntryCount(), 0);
        CleanupEventManager();
        CleanupCommonStringTable();
        Record().clear();
    }

    // A game object with a Transform and the named components, active unless said otherwise.
    static GameObject& MakeObject(const char* name, std::initializer_list<int> classIDs = {},
                                  bool active = true)
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->OnAfterLoad(4);
        AddComponentToGameObject(*gameObject, ClassID::Transform, nullptr, nullptr);
        for (int classID : classIDs)
        {
            EngineString error;
            Component* added = AddComponentToGameObject(*gameObject, classID, nullptr, &error);
            EXPECT_NE(added, nullptr) << error;
        }
        if (active)
            gameObject->Activate();
        return *gameObject;
    }

    // Links child under parent without notification (the hierarchy's own re-parenting is elsewhere).
    static void LinkChild(GameObject& parent, GameObject& child)
    {
        Transform& parentTransform = parent.GetTransform();
        Transform& childTransform = child.GetTransform();
        parentTransform.GetChildrenInternal().push_back(LazyPtr<Transform>(&childTransform));
        childTransform.SetParentInternal(&parentTransform);
    }

    template <class T> static T& Find(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.FindComponentExactClass(T::kClassID));
    }
};

using objecttest::HasLogEntry;

// Appends an int32 the way the stored form holds it (native byte order).
inline void Put32(std::vector<uint8_t>& bytes, int32_t value)
{
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}
} // namespace gameobjecttest
