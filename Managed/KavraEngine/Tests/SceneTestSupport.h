#pragma once

// The engine test base with game objects: message handlers and default tags ready at the start, and every
// game-object hierarchy still alive destroyed at the end.

#include <vector>

#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace enginetest
{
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
        std::vector<::Object*> gameObjects;
        ::Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        std::vector<int> roots;
        for (::Object* object : gameObjects)
        {
            ::Transform* transform = static_cast<::GameObject*>(object)->GetTransformPtr();
            if (transform == nullptr || transform->GetParent() == nullptr)
                roots.push_back(object->GetInstanceID());
        }
        for (int id : roots)
            if (auto* root = ObjectDynamicCast<::GameObject>(::Object::LookupInstanceID(id)))
                DestroyGameObjectHierarchy(*root);
        EngineTest::TearDown();
    }
};
} // namespace enginetest
