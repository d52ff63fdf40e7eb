#pragma once

// Fixture of the transform and cloning tests: the game-object fixture with a recorder on the
// MeshFilter double for the four transform messages. Recorded lines: "<game object> changed 0x<mask>",
// "<game object> parent", "<game object> before", "<game object> children".

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"

namespace transformtest
{
using namespace gameobjecttest;

inline std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

inline std::string NameOf(Object* receiver)
{
    GameObject* gameObject = static_cast<Component*>(receiver)->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "?";
}

// Called after each recorded OnTransformChanged when set: lets a test act from inside the walk.
inline void (*&ChangedHook())(Object* receiver)
{
    static void (*s_Hook)(Object*) = nullptr;
    return s_Hook;
}

inline void RecordChanged(Object* receiver, int, MessageData& data)
{
    char mask[16];
    std::snprintf(mask, sizeof(mask), "0x%X", unsigned(data.GetInt()));
    Events().push_back(NameOf(receiver) + " changed " + mask);
    if (ChangedHook() != nullptr)
        ChangedHook()(receiver);
}
inline void RecordParent(Object* receiver, int, MessageData&)
{
    Events().push_back(NameOf(receiver) + " parent");
}
inline void RecordBefore(Object* receiver, int, MessageData&)
{
    Events().push_back(NameOf(receiver) + " before");
}
inline void RecordChildren(Object* receiver, int, MessageData&)
{
    Events().push_back(NameOf(receiver) + " children");
}

class TransformTest : public GameObjectTest
{
protected:
    // The game-object fixture's start-up with the recorder's handlers registered before the bit matrix.
    void SetUp() override
    {
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        ResetComponentRequirementTable();
        RegisterComponentDoubles();
        RegisterExtraClasses();
        RunClassRegisterCallbacks();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kTransformChanged,
                                           &RecordChanged, 0);
        GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kTransformParentChanged,
                                           &RecordParent, 0);
        GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kBeforeTransformParentChanged,
                                           &RecordBefore, 0);
        GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kTransformChildrenChanged,
                                           &RecordChildren, 0);
        RunClassPostInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        Record().clear();
        Events().clear();
    }

    // Class callbacks of a test's own classes, entered before the classes are registered.
    virtual void RegisterExtraClasses() {}

    void TearDown() override
    {
        GameObjectTest::TearDown();
        Events().clear();
    }

    // A game object whose changes are recorded.
    static GameObject& MakeWatched(const char* name) { return MakeObject(name, {ClassID::MeshFilter}); }

    // child placed under parent through the hierarchy's own re-parenting, local values kept.
    static Transform& Attach(GameObject& parent, GameObject& child)
    {
        child.GetTransform().SetParent(&parent.GetTransform(), Transform::kLocalPositionStays);
        return child.GetTransform();
    }
};
} // namespace transformtest
