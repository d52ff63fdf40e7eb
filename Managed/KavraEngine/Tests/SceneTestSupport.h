#pragma once

// The engine test base with game objects: message handlers and default tags ready at the start, and every
// game-object hierarchy still alive destroyed at the end; the start of a scene with scripts; game objects
// and components made for a test.

#include <vector>

#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace enginetest
{
// The message handlers, the classes' start-up and the default tags and layers ready, then the script
// manager started on the engine's image and the test's own script image.
inline void StartSceneWithScripts(const char* testImage)
{
    GameObject::CreateMessageHandlerTable();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    ResetDefaultTagsAndLayers();
    // The images hold only some of the classes the start looks up; it reports the others.
    ScopedLogCapture startReports;
    ScriptManager* manager = GetScriptManagerPtr();
    manager->SetAssemblyNames({"KavraEngine.dll", testImage});
    manager->OnAfterLoad(0);
}

// A game object with only a transform, at the position.
inline GameObject& MakeSceneObject(const char* name, const Vector3f& position)
{
    GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObject->GetTransform().SetPosition(position);
    return *gameObject;
}

// A new component of class T on the game object (a failure to add it fails the test).
template <class T> T& AddSceneComponent(GameObject& gameObject)
{
    EngineString error;
    ::Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
    EXPECT_NE(component, nullptr) << error.c_str();
    return *static_cast<T*>(component);
}

class SceneEngineTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        ResetDefaultTagsAndLayers();
    }

    void TearDown() override
    {
        DestroyEveryGameObjectHierarchy();
        EngineTest::TearDown();
    }
};
} // namespace enginetest
