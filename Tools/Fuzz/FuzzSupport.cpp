#include "Tools/Fuzz/FuzzSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/RegisterPlayerClasses.h"

namespace fuzz
{
namespace
{
int g_BaselineObjects = 0;
std::set<int> g_BaselineIDs;
Object* g_BaselineManagers[ManagerContext::kManagerCount] = {};

int DropMessage(int, const char*, va_list)
{
    return 0;
}
} // namespace

void StartEngine()
{
    // KAVRA_FUZZ_LOG=1 shows the engine's messages, to see what an input provokes.
    const char* showLog = std::getenv("KAVRA_FUZZ_LOG");
    if (showLog == nullptr || showLog[0] != '1')
        SetConsolePrintCallback(&DropMessage);
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    InitializeTagTables();
    ResetComponentRequirementTable();
    RegisterAllClasses();
    RegisterPlayerClasses();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    InitializeManagerContext();
    ResetDefaultTagsAndLayers();
    g_BaselineObjects = Object::GetRegisteredObjectCount();
    std::vector<Object*> found;
    Object::FindAllDerivedObjects(ClassID::Object, &found, false);
    for (Object* object : found)
        g_BaselineIDs.insert(object->GetInstanceID());
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        g_BaselineManagers[slot] = GetManagerPtrFromContext(slot);
}

Object* MakeInstance(int classID)
{
    if (classID == ClassID::GameObject ||
        (classID != ClassID::Component && Object::IsDerivedFromClassID(classID, ClassID::Component)))
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->OnAfterLoad(4);
        AddComponentToGameObject(*gameObject, ClassID::Transform, nullptr, nullptr);
        gameObject->Activate();
        if (classID == ClassID::GameObject)
            return gameObject;
        if (classID == ClassID::Transform)
            return &gameObject->GetTransform();
        EngineString error;
        return AddComponentToGameObject(*gameObject, classID, nullptr, &error);
    }
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        object->Reset();
    if (object != nullptr && classID == ClassID::TagManager)
    {
        SetManagerPtrInContext(ManagerContext::kTagManager, object);
        ResetDefaultTagsAndLayers();
    }
    return object;
}

void ResetObjects()
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        if (GetManagerPtrFromContext(slot) != g_BaselineManagers[slot])
            SetManagerPtrInContext(slot, g_BaselineManagers[slot]);

    // No object was left behind: nothing to destroy, and no tag manager the input read is alive.
    if (Object::GetRegisteredObjectCount() == g_BaselineObjects)
        return;

    // Game objects go with their components; a destroyed hierarchy may take other game objects along.
    std::vector<Object*> found;
    Object::FindAllDerivedObjects(ClassID::GameObject, &found, false);
    std::vector<int> gameObjectIDs;
    for (Object* object : found)
        if (g_BaselineIDs.count(object->GetInstanceID()) == 0)
            gameObjectIDs.push_back(object->GetInstanceID());
    for (int instanceID : gameObjectIDs)
        if (Object* gameObject = Object::LookupInstanceID(instanceID))
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(gameObject));
    found.clear();
    Object::FindAllDerivedObjects(ClassID::Object, &found, false);
    for (Object* object : found)
        if (g_BaselineIDs.count(object->GetInstanceID()) == 0)
            DestroySingleObject(object);

    // A tag manager the input read may have filled the process-wide tag tables.
    ResetDefaultTagsAndLayers();

    const int live = Object::GetRegisteredObjectCount();
    if (live != g_BaselineObjects)
    {
        std::fprintf(stderr, "fuzz: %d objects live after the input, %d before it\n", live,
                     g_BaselineObjects);
        std::abort();
    }
}
} // namespace fuzz
