#include "Runtime/Player/Utilities/GameObjectQueries.h"

#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"

void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // Sorted by instance ID; the active ones are kept in that order.
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, true);
    std::vector<int> receivers;
    receivers.reserve(gameObjects.size());
    for (Object* object : gameObjects)
        if (static_cast<GameObject*>(object)->IsActiveInHierarchy())
            receivers.push_back(object->GetInstanceID());

    for (int instanceID : receivers)
    {
        GameObject* gameObject = ObjectDynamicCast<GameObject>(Object::LookupInstanceID(instanceID));
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            gameObject->SendMessageToComponents(message, data);
    }
}
