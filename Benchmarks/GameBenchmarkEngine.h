#pragma once

// The game's benchmark rig: the engine with the main internal calls, the managed runtime over the engine,
// game and UI kit images (and the benchmark's own, when it names one), a script manager over them and the
// time manager. Once per process; behaviours of any managed class added to engine objects.

#include <initializer_list>

#include "Benchmarks/ScriptingEngineStart.h"
#include "Game/GameImage.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace gamebench
{
// `benchImage`: the name of an image the benchmark handed over itself (without ".dll"), or null;
// `registerClasses`: the engine classes the benchmark needs beyond the time manager, or null.
inline void StartGameRuntime(const char* benchImage = nullptr, void (*registerClasses)() = nullptr)
{
    static bool s_Started = [benchImage, registerClasses]
    {
        game::HandOverGameImage();
        uikit::HandOverUiKitImage();
        kavraengine::RegisterManagedImages();
        InstallMainInternalCallList();
        static void (*s_Register)() = registerClasses;
        StartScriptingEngine(
            []
            {
                RegisterClassCallbacksOf<TimeManager>();
                if (s_Register != nullptr)
                    s_Register();
            });
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine"), ScriptingFindAssemblyImage("KavraGame"),
                         ScriptingFindAssemblyImage("KavraUiKit")};
        if (benchImage != nullptr)
            record.images.push_back(ScriptingFindAssemblyImage(benchImage));
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        record.commonClasses.scriptBehaviour =
            FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptBehaviour");
        static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault))
            ->RebuildClassIDToScriptingClass();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        return true;
    }();
    (void)s_Started;
}

// A script behaviour of the class on the object (its script asset made first): the behaviour.
inline ScriptBehaviour* AddScriptBehaviour(GameObject& object, vantor::Class* klass)
{
    if (FindScriptForClass(klass) == nullptr)
        CreateScriptAssetForClass(klass);
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScriptByClass(klass);
    object.AttachComponent(*behaviour);
    return behaviour;
}
} // namespace gamebench
