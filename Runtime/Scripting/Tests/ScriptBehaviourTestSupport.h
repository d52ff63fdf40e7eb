#pragma once

// Fixture of the script behaviour tests: the object model with the frame services, the message table and
// the behaviour class initialised, a script manager over the behaviour test image, the component hooks
// and a delayed-call manager. A stand-in under class ID 20 plays the camera.

#include <string>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/BehaviourTestImage.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestImage.h"
#include "Runtime/Scripting/Tests/ScriptClassesTestSupport.h"

namespace behaviourtest
{
class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)
    Camera(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class ScriptBehaviourTest : public stest::ScriptClassesTest
{
protected:
    void RegisterMoreClasses() override
    {
        cachetest::RegisterEngineClassStandIns();
        RegisterClassCallbacksOf<Camera>();
    }

    void SetUp() override
    {
        ScriptClassesTest::SetUp();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        TestScript() = Script();
        {
            // The image holds only the classes these tests use; the start reports every other one.
            ScopedLogCapture startReports;
            ScriptManager* manager = Make<ScriptManager>();
            manager->SetAssemblyNames({"BehaviourTestEngine.dll"});
            manager->OnAfterLoad(0);
        }
        InstallComponentScriptingHooks();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                               CreateManagerFromCode(ClassID::DelayedCallManager));
    }

    void TearDown() override
    {
        SetScriptBehaviourServices(nullptr);
        SetComponentScriptingHooks(nullptr);
        SetSetupCloneScriptFunction(nullptr);
        ScriptClassesTest::TearDown();
    }

    static ScriptingClassPtr Game(const char* name) { return BehaviourTestClass("Game", name); }

    static GameObject& MakeGameObject(const char* name = "Car", bool active = true)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (!active)
            gameObject->SetActive(false);
        return *gameObject;
    }

    static ScriptAsset& ScriptFor(const char* className)
    {
        ScriptingClassPtr klass = Game(className);
        ScriptAsset* script = FindScriptForClass(klass);
        if (script == nullptr)
        {
            script = CreateScriptAssetForClass(klass);
            script->SetName(className);
        }
        return *script;
    }

    // Through the add rules, as scripts and engine code add components.
    static ScriptBehaviour* Add(GameObject& gameObject, const char* className, EngineString* error = nullptr)
    {
        ScriptFor(className);
        return static_cast<ScriptBehaviour*>(
            AddComponent(gameObject, ClassID::ScriptBehaviour, ToScripting(Game(className)), error));
    }

    // As loading does: the script set first, then attached (after-load step of the attach).
    static ScriptBehaviour& Load(GameObject& gameObject, const char* className, bool enabled)
    {
        ScriptBehaviour* behaviour = Make<ScriptBehaviour>();
        behaviour->Reset();
        if (!enabled)
            behaviour->SetEnabled(false);
        behaviour->SetScript(ScriptFor(className).GetInstanceID());
        gameObject.AttachComponent(*behaviour);
        return *behaviour;
    }

    // Leaves the managers' lists empty for the next case.
    static void DestroyAllGameObjects()
    {
        std::vector<Object*> gameObjects;
        Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        std::vector<int> ids;
        for (Object* gameObject : gameObjects)
            ids.push_back(gameObject->GetInstanceID());
        // Children go with their roots: each ID is looked up again before it is destroyed.
        for (int id : ids)
            if (auto* gameObject = static_cast<GameObject*>(Object::LookupInstanceID(id)))
                DestroyGameObjectHierarchy(*gameObject);
    }

    // One frame's passes: the start-up delayed calls, Update, LateUpdate.
    static void Frame()
    {
        GetDelayedCallManager().Update(kRunStartupFrame);
        GetBehaviourManager().Update();
        GetLateBehaviourManager().Update();
    }
};
} // namespace behaviourtest
