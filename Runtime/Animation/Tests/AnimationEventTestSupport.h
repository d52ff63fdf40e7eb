#pragma once

// Fixture of the state and event tests: the real object model with the engine's classes, the script
// runtime started on KavraEngine.dll and the listener image with the main internal-call list, a script
// manager over both, a time manager whose time the tests set, and a game object with a Listener behaviour
// that receives the events. Clips are made in code and go through the clip's own writer and reader.

#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Animation/Tests/AnimationEventTestImage.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace animationtest
{
inline void StartAnimationTestRuntimeOnce()
{
    static std::string s_Folder;
    if (!s_Folder.empty())
        return;
    kavraengine::RegisterKavraEngineImage();
    RegisterAnimationTestImage();
    InstallMainInternalCallList();
    s_Folder = MakeProcessTemporaryFolder("kavra-animation-events");
    EXPECT_FALSE(s_Folder.empty());
    EXPECT_TRUE(vantor::WriteGlobalMetadataToFolder(s_Folder.c_str()));
    EXPECT_TRUE(ScriptingRuntimeInitialize(s_Folder.c_str(), s_Folder.c_str(), 0, nullptr));
}

class AnimationEventTest : public ::testing::Test
{
protected:
    // Started before a derived fixture looks up internal calls.
    AnimationEventTest() { StartAnimationTestRuntimeOnce(); }

    void SetUp() override
    {
        // As the engine's static start-up makes them: sampling binds through them.
        InitializeAnimationBindingCaches();
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterScriptingClasses();
        RegisterClassCallbacksOf<TimeManager>();
        RegisterClassCallbacksOf<Motion>();
        RegisterClassCallbacksOf<AnimationClip>();
        RegisterMoreClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        {
            // The images hold only some of the classes the start looks up; it reports the others.
            ScopedLogCapture startReports;
            auto* manager = static_cast<ScriptManager*>(
                Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            manager->SetAssemblyNames({"KavraEngine.dll", "AnimationTest.dll"});
            manager->OnAfterLoad(0);
        }
        InstallComponentScriptingHooks();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        Listened() = ListenerLog();
        holder = CreateGameObjectWithComponents("Runner", "Transform", nullptr);
        ASSERT_NE(holder, nullptr);
        listener = AddListener(*holder);
        ASSERT_NE(listener, nullptr);
        receiver = holder->GetComponentPtrAtIndex(0);
    }

    void TearDown() override
    {
        states.clear();
        ListenerLog& log = Listened();
        if (log.keptEvent != 0)
            vantor::HandleFree(log.keptEvent);
        log = ListenerLog();
        std::vector<Object*> gameObjects;
        Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        std::vector<int> ids;
        for (Object* object : gameObjects)
            ids.push_back(object->GetInstanceID());
        for (int id : ids)
            if (auto* root = ObjectDynamicCast<GameObject>(Object::LookupInstanceID(id)))
                DestroyGameObjectHierarchy(*root);
        ScriptingFrameFinalizers();
        SetComponentScriptingHooks(nullptr);
        AnimationClip::SetClipChangedCallback(nullptr);
        objectmodeltest::StopObjectModel();
        ClearScriptManagerRecord();
        CleanupAnimationBindingCaches();
    }

    // More class callbacks, entered before the classes register.
    virtual void RegisterMoreClasses() {}

    static ScriptBehaviour* AddListener(GameObject& target)
    {
        ScriptingClassPtr klass = FindScriptingClass("AnimationTest.dll", "Game", "Listener");
        if (FindScriptForClass(klass) == nullptr)
            CreateScriptAssetForClass(klass)->SetName("Listener");
        return static_cast<ScriptBehaviour*>(
            AddComponent(target, ClassID::ScriptBehaviour, ToScripting(klass), nullptr));
    }

    struct EventSpec
    {
        float time;
        const char* function;
    };
    // A legacy clip whose range is [start, end] (one float curve keyed there) with the events, written by
    // the clip's writer and read back into a new clip.
    static AnimationClip& MakeClip(float start, float end, std::vector<EventSpec> events)
    {
        auto* source = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        source->SetName("Clip");
        FloatCurve curve;
        curve.attribute = "m_LocalPosition.x";
        curve.classID = ClassID::Transform;
        curve.curve.AddKey(Keyframe(start, 0.0f));
        if (end != start)
            curve.curve.AddKey(Keyframe(end, 1.0f));
        source->GetFloatCurves().push_back(curve);
        for (const EventSpec& spec : events)
        {
            AnimationEvent event;
            event.time = spec.time;
            event.functionName = spec.function;
            event.floatParameter = 2.5f;
            event.intParameter = 7;
            event.data = "text";
            source->GetEvents().push_back(event);
        }
        ByteArray bytes;
        EXPECT_TRUE(WriteObjectToByteArray(*source, bytes, kTransferNone));
        DestroySingleObject(source);
        auto* clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(ReadObjectFromByteArray(*clip, bytes, kTransferNone));
        clip->CheckConsistency();
        clip->OnAfterLoad(0);
        return *clip;
    }

    // A state playing the clip, enabled now (the time manager's time) with weight 1.
    AnimationState& Play(AnimationClip& clip, WrapMode mode, float speed = 1.0f)
    {
        states.push_back(std::make_unique<AnimationState>());
        AnimationState& state = *states.back();
        state.Init("Take", &clip, mode, false, 0.0);
        state.SetSpeed(speed);
        state.SetEnabled(true);
        state.SetWeight(1.0f, false);
        now = state.GetLastStamp();
        return state;
    }

    // Advances the global time by dt and updates the state; the handler calls made in it.
    std::vector<std::string> Step(AnimationState& state, double dt, bool* stopped = nullptr)
    {
        Listened().calls.clear();
        now += dt;
        const bool result = state.UpdateTime(now, *receiver);
        if (stopped != nullptr)
            *stopped = result;
        return Listened().calls;
    }

    GameObject* holder = nullptr;
    ScriptBehaviour* listener = nullptr;
    Component* receiver = nullptr;
    double now = 0.0;
    std::vector<std::unique_ptr<AnimationState>> states;
};
} // namespace animationtest
