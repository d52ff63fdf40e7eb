/*
 * Finds loaded game objects and components by activity, tag, class or place in the transform
 * hierarchy. The broadcast works from instance IDs and resolves each one just before sending,
 * because receivers may change the scene. The camera lookup builds on the tag lookup, which reads
 * the shared active game object lists. The two hierarchy collectors hand their own visitor to one
 * recursive walk.
 */
#include "Runtime/Player/Utilities/GameObjectQueries.h"

#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"

void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // Sorted by instance ID; the active ones are kept in that order.
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, true);
    // IDs are kept instead of pointers, since a receiver may destroy a game object further down
    // the list and leave its pointer dangling.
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

void FindGameObjectsWithTag(int tag, DynamicArray<GameObject*>& result)
{
    const ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    // Without lists nothing is appended and result stays as it was.
    if (lists == nullptr)
        return;
    lists->ForEach(ActiveGameObjectLists::kTaggedList,
                   [&](GameObject& gameObject)
                   {
                       if (gameObject.GetTag() == tag)
                           result.push_back(&gameObject);
                   });
}

Component* FindMainCamera()
{
    constexpr int kMainCameraTag = 5;
    DynamicArray<GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (gameObject->GetComponentClassIDAtIndex(i) != ClassID::Camera)
                continue;
            Behaviour* camera = ObjectDynamicCast<Behaviour>(gameObject->GetComponentPtrAtIndex(i));
            // A disabled camera does not end the search; later components and then later tagged
            // objects are still tried.
            if (camera != nullptr && camera->GetEnabled())
                return camera;
        }
    return nullptr;
}

Component* FindComponentInParents(GameObject& gameObject, int classID)
{
    // Starts at the game object's own transform, so its own component wins over an ancestor's.
    for (Transform* level = gameObject.GetTransformPtr(); level != nullptr; level = level->GetParent())
        if (Component* component = level->GetGameObject().FindComponentExactClass(classID))
            return component;
    return nullptr;
}

namespace
{
// Recurses once per hierarchy level. Children are reached by index against a live count, so a
// visitor must not reparent or destroy objects, or siblings could be skipped.
template <class Visit> void WalkHierarchy(GameObject& gameObject, Visit& visit)
{
    visit(gameObject);
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChildPtr(i))
            WalkHierarchy(child->GetGameObject(), visit);
}
} // namespace

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID,
                             DynamicArray<Component*>& result)
{
    auto visit = [&](GameObject& level)
    {
        // Ends this visit alone; WalkHierarchy still descends into the children.
        if (!includeInactive && !level.IsActiveInHierarchy())
            return;
        for (int i = 0; i < level.GetComponentCount(); ++i)
            if (Object::IsDerivedFromClassID(level.GetComponentClassIDAtIndex(i), classID))
                result.push_back(level.GetComponentPtrAtIndex(i));
    };
    WalkHierarchy(gameObject, visit);
}

void GetComponentsOfExactClassInHierarchy(GameObject& gameObject, int classID,
                                          DynamicArray<Component*>& result)
{
    auto visit = [&](GameObject& level)
    {
        // Equality leaves out subclasses, which the test in GetComponentsInChildren accepts.
        for (int i = 0; i < level.GetComponentCount(); ++i)
            if (level.GetComponentClassIDAtIndex(i) == classID)
                result.push_back(level.GetComponentPtrAtIndex(i));
    };
    WalkHierarchy(gameObject, visit);
}
