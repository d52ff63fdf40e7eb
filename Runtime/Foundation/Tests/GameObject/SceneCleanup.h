#pragma once

// The end of a test that built a scene in code: every game-object hierarchy still alive is destroyed, root
// by root (looked up again by instance ID, since destroying one root may take others with it).

#include <vector>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"

inline void DestroyEveryGameObjectHierarchy()
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
    std::vector<int> roots;
    for (Object* object : gameObjects)
    {
        Transform* transform = static_cast<GameObject*>(object)->GetTransformPtr();
        if (transform == nullptr || transform->GetParent() == nullptr)
            roots.push_back(object->GetInstanceID());
    }
    for (int id : roots)
        if (auto* root = ObjectDynamicCast<GameObject>(Object::LookupInstanceID(id)))
            DestroyGameObjectHierarchy(*root);
}
