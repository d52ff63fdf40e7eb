#pragma once

// The kit's test scenes: the managed runtime started once per process on the engine image and the kit's
// image, a script manager over them once the object model is up, and helpers that build UI objects
// (game objects with kit components, atlases over textures made in the test).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKit.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace uikittest
{
inline void StartRuntimeOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    uikit::HandOverUiKitImage();
    kavraengine::RegisterManagedImages();
    InstallMainInternalCallList();
    const std::string folder = MakeProcessTemporaryFolder("kavra-uikit");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(vantor::WriteGlobalMetadataToFolder(folder.c_str()));
    ASSERT_TRUE(ScriptingRuntimeInitialize(folder.c_str(), folder.c_str(), 0, nullptr));
}

// After the object model started with the scripting classes registered and the class callbacks run.
inline void StartScriptManager()
{
    InitializeManagerContext();
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.images = {ScriptingFindAssemblyImage("KavraEngine"), ScriptingFindAssemblyImage("KavraUiKit")};
    record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
    record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
    auto* manager = static_cast<ScriptManager*>(
        Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->RebuildClassIDToScriptingClass();
    {
        ScopedLogCapture startReports;
        manager->SetAssemblyNames({"KavraEngine.dll", "KavraUiKit.dll"});
        manager->OnAfterLoad(0);
    }
    InstallComponentScriptingHooks();
}

inline void StopScriptManager()
{
    SetComponentScriptingHooks(nullptr);
    ScriptingFrameFinalizers();
    ClearScriptManagerRecord();
}

inline GameObject& MakeObject(const char* name, GameObject* parent = nullptr, int layer = 0)
{
    GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", nullptr);
    gameObject->SetLayer(layer);
    if (parent != nullptr)
        gameObject->GetTransform().SetParent(&parent->GetTransform(), 0);
    gameObject->Activate();
    return *gameObject;
}

// Adds the kit component T to the object; its managed instance.
template <class T> T* AddKit(GameObject& gameObject)
{
    ScriptingClassPtr klass = vantor::ClassOf<T>();
    if (FindScriptForClass(klass) == nullptr)
        CreateScriptAssetForClass(klass);
    Component* added = AddComponent(gameObject, ClassID::ScriptBehaviour, ToScripting(klass), nullptr);
    auto* behaviour = dynamic_cast<ScriptBehaviour*>(added);
    EXPECT_NE(behaviour, nullptr);
    return behaviour != nullptr ? vantor::As<T>(behaviour->GetInstance()) : nullptr;
}

inline ScriptBehaviour& NativeOf(kavraengine::Component* component)
{
    return *static_cast<ScriptBehaviour*>(component->cachedPtr);
}

// Runs the component's message by name (Start, LateUpdate …).
inline void Send(kavraengine::Component* component, const char* message)
{
    NativeOf(component).CallMethodByName(message);
}

// A managed wrapper of a native engine object (a texture, a transform, a game object).
template <class T> T* Wrap(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

inline vantor::ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}

// One sprite record.
inline uikit::UISpriteData* SpriteData(const char* name, int x, int y, int width, int height, int border = 0)
{
    auto* sprite = vantor::New<uikit::UISpriteData>();
    sprite->name = S(name);
    sprite->x = x;
    sprite->y = y;
    sprite->width = width;
    sprite->height = height;
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = border;
    return sprite;
}
} // namespace uikittest
