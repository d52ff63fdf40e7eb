#pragma once

// The engine test base with game objects: message handlers and default tags ready at the start, and every
// game-object hierarchy still alive destroyed at the end.

#include <vector>

#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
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
        DestroyEveryGameObjectHierarchy();
        EngineTest::TearDown();
    }
};
} // namespace enginetest
