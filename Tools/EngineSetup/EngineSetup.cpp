/*
 * Brings up the global object tables in a fixed order, then creates and destroys objects that rely
 * on them. StartObjectModelWithAllClasses has to run before the other functions, because creation
 * goes by class ID. MakeInstance gives components an owner from MakeGameObject and creates other
 * objects directly; DestroyObjectsExcept later finds both kinds by searching for live objects, so
 * no list of them is kept here.
 */
#include "Tools/EngineSetup/EngineSetup.h"

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/RegisterPlayerClasses.h"

#include <vector>

namespace enginesetup
{
namespace
{
GameObject& MakeGameObject(const char* name)
{
    auto* gameObject = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->OnAfterLoad(4);
    AddComponentToGameObject(*gameObject, ClassID::Transform, nullptr, nullptr);
    gameObject->Activate();
    return *gameObject;
}
} // namespace

void StartObjectModelWithAllClasses(void (*registerModules)())
{
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    InitializeTagTables();
    ResetComponentRequirementTable();
    RegisterAllClasses();
    RegisterPlayerClasses();
    // Runs ahead of the class callbacks below, so that classes handed over by modules take part in
    // all three rounds of them.
    if (registerModules != nullptr)
        registerModules();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    InitializeManagerContext();
    ResetDefaultTagsAndLayers();
}

Object* MakeInstance(int classID, const char* name)
{
    if (classID == ClassID::GameObject)
        return &MakeGameObject(name);
    // The bare Component base is excluded and takes the direct path below, without an owner.
    if (classID != ClassID::Component && Object::IsDerivedFromClassID(classID, ClassID::Component))
    {
        GameObject& owner = MakeGameObject(name);
        // MakeGameObject has already added a Transform, so that one is returned instead of adding
        // a second.
        if (classID == ClassID::Transform)
            return &owner.GetTransform();
        EngineString error;
        return AddComponentToGameObject(owner, classID, nullptr, &error);
    }
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        object->Reset();
    // The tag tables are global and seeded for the context's tag manager, which also gets its default
    // sorting layer there.
    if (object != nullptr && classID == ClassID::TagManager)
    {
        SetManagerPtrInContext(ManagerContext::kTagManager, object);
        ResetDefaultTagsAndLayers();
    }
    return object;
}

void DestroyObjectsExcept(const std::set<int>& keep)
{
    std::vector<Object*> found;
    Object::FindAllDerivedObjects(ClassID::GameObject, &found, false);
    // IDs are gathered instead of pointers because destroying one hierarchy can remove objects
    // further down the list. If 10 is the parent of 12, destroying 10 takes 12 along, the lookup
    // of 12 then finds nothing and it is skipped.
    std::vector<int> gameObjectIDs;
    for (Object* object : found)
        if (keep.count(object->GetInstanceID()) == 0)
            gameObjectIDs.push_back(object->GetInstanceID());
    for (int instanceID : gameObjectIDs)
        if (Object* gameObject = Object::LookupInstanceID(instanceID))
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(gameObject));
    // The pointers from the first search may name destroyed objects by now, so the list is emptied
    // and filled by a new search.
    found.clear();
    Object::FindAllDerivedObjects(ClassID::Object, &found, false);
    for (Object* object : found)
        if (keep.count(object->GetInstanceID()) == 0)
            DestroySingleObject(object);
}
} // namespace enginesetup
