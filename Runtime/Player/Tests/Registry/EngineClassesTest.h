#pragma once
// A fixture with the real classes of the core and player lists registered and initialised, the message
// handler table built and the default tags and layers set; clean-up destroys every game object with its
// hierarchy, then whatever else is left.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Tools/EngineSetup/EngineSetup.h"

class EngineClassesTest : public ::testing::Test
{
protected:
    void SetUp() override { enginesetup::StartObjectModelWithAllClasses(); }

    void TearDown() override
    {
        DestroyEveryObject();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        RunClassCleanupCallbacks();
        CleanupObjectRegistry();
        ResetComponentRequirementTable();
        CleanupEventManager();
        CleanupCommonStringTable();
        CleanupTagTables();
    }

    // Every game object with its hierarchy, then whatever is left.
    static void DestroyEveryObject() { enginesetup::DestroyObjectsExcept({}); }

    // Game objects go with their components; a destroyed hierarchy may take other game objects along.
    static void DestroyEveryGameObject()
    {
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::GameObject, &remaining, false);
        std::vector<int> gameObjectIDs;
        for (Object* object : remaining)
            gameObjectIDs.push_back(object->GetInstanceID());
        for (int instanceID : gameObjectIDs)
            if (Object* gameObject = Object::LookupInstanceID(instanceID))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(gameObject));
    }
};
