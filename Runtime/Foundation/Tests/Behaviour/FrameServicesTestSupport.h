/*
 * Brings the object model up before each test and takes it down afterwards. The string table,
 * event manager and registry come before the classes that need them, and objects go before the
 * registry does. Tests fill context slots and build game objects through the static helpers and
 * need not delete them, because TearDown destroys what is left. The Append helpers write streams
 * by hand in the machine's own byte order, for tests that compare or read stored bytes.
 */
#pragma once

// Fixture of the frame-service tests: a fresh class registry with the core, game-object and frame-service
// classes, a manual clock installed before any manager reads it, and helpers that create the managers
// into their context slots and move stored forms through byte vectors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace frametest
{
class FrameServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        ResetComponentRequirementTable();
        RegisterAllClasses();
        RegisterTimeAndInputClasses();
        // Extra classes are registered before the class callbacks run, so those callbacks cover
        // them like the engine's own classes.
        RegisterExtraClasses();
        RunClassRegisterCallbacks();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        RunClassPostInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        InitializeManagerContext();
    }

    void TearDown() override
    {
        // Managers first: their destructors run delayed-call clean-ups that may name other objects.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            if (Object* manager = GetManagerPtrFromContext(slot))
                DestroySingleObject(manager);
        // The objects are gathered into a vector first, because destroying them while walking the
        // registry would change what is being walked. The loop relies on DestroySingleObject
        // deleting just the object it is given; otherwise later pointers in the list would dangle.
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
        // A pointer still in a slot would name a destroyed manager, so the next test must find the
        // slots null.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        RunClassCleanupCallbacks();
        CleanupObjectRegistry();
        ResetComponentRequirementTable();
        CleanupEventManager();
        CleanupCommonStringTable();
    }

    // Test classes outside the engine's lists.
    virtual void RegisterExtraClasses() {}

    // T's class must be registered before the call, since the object is made by class ID and cast
    // without a check.
    template <class T> static T& CreateManager(int slot)
    {
        auto* manager =
            static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(slot, manager);
        return *manager;
    }

    static GameObject& MakeGameObject(const char* name, bool active = true)
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->OnAfterLoad(4);
        // The Transform is added before activation, so Activate meets an object that already has
        // it. With active false the caller gets the same object, left inactive.
        AddComponentToGameObject(*gameObject, ClassID::Transform, nullptr, nullptr);
        if (active)
            gameObject->Activate();
        return *gameObject;
    }

    // The manual clock is made before any manager, so every reading starts at 0.
    ManualMonotonicClock clock;
};

using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

// The data must not lie inside bytes itself, since the insertion may move the vector's storage. A
// size of 0 appends nothing.
inline void AppendBytes(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

inline void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    AppendBytes(bytes, &value, 4);
}

inline void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    AppendBytes(bytes, &value, 4);
}

// int32 length, bytes, zero padding to 4.
inline void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
{
    // Padding counts the whole vector, not the text, so the string should start on a multiple of
    // 4. "abc" in an empty vector gives 4 + 3 = 7 bytes and one zero, 8 in all.
    AppendInt(bytes, int32_t(text.size()));
    AppendBytes(bytes, text.data(), text.size());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

using objecttest::HasLogEntry;
} // namespace frametest
