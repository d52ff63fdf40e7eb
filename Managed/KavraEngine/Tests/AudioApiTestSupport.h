#pragma once

// The managed audio API over the real audio module: the script runtime with KavraEngine.dll and the audio
// filter test image, the engine's audio classes, a manager on the kit's capture output (or, for the
// mixer-thread tests, the null output with its own mixer thread), and a source on a game object playing a
// constant clip.

#include <functional>

#include "Managed/KavraEngine/Audio/AudioClip.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace audioapitest
{
class AudioApiTest : public audiotest::AudioEngineTest
{
protected:
    void SetUp() override
    {
        enginetest::StartRuntimeOnce();
        extraClasses = &RegisterScriptingClasses;
        AudioEngineTest::SetUp();
        if (nullOutput)
        {
            AudioKit::HostAudioChoice choice;
            choice.output = AudioKit::HostOutput::kNull;
            AudioKit::SetHostAudioBackend(choice);
        }
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine"),
                         ScriptingFindAssemblyImage("AudioFilterTest")};
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        auto* scripts = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        scripts->RebuildClassIDToScriptingClass();
        {
            // The images hold only some of the classes the start looks up; it reports the others.
            ScopedLogCapture startReports;
            scripts->SetAssemblyNames({"KavraEngine.dll", "AudioFilterTest.dll"});
            scripts->OnAfterLoad(0);
        }
        InstallComponentScriptingHooks();
        manager = MakeManager();
        ASSERT_NE(manager->GetKitSystem(), nullptr);
        // A constant clip: its first sample is the first sounding frame of the capture.
        clip = MakeClip(audiokittest::FloatWav(audiokittest::Constant(0.5f, 4800)),
                        AudioClip::kDecompressOnLoad);
        ASSERT_TRUE(clip->LoadSound());
        gameObject = CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
        native = static_cast<::AudioSource*>(gameObject->FindComponentExactClass(ClassID::AudioSource));
        native->SetPlayOnAwake(false);
        native->SetClip(clip);
        source = reinterpret_cast<kavraengine::AudioSource*>(ScriptingWrapperForObject(native));
        managedClip = reinterpret_cast<kavraengine::AudioClip*>(ScriptingWrapperForObject(clip));
        ASSERT_NE(source, nullptr);
        ASSERT_NE(managedClip, nullptr);
    }
    void TearDown() override
    {
        AudioEngineTest::TearDown();
        SetComponentScriptingHooks(nullptr);
        ClearScriptManagerRecord();
    }

    // A behaviour of the filter test image's class on the game object.
    static ScriptBehaviour* AddFilter(GameObject& target, const char* className)
    {
        ScriptingClassPtr klass = FindScriptingClass("AudioFilterTest.dll", "Game", className);
        if (FindScriptForClass(klass) == nullptr)
            CreateScriptAssetForClass(klass)->SetName(className);
        return static_cast<ScriptBehaviour*>(
            AddComponent(target, ClassID::ScriptBehaviour, ToScripting(klass), nullptr));
    }

    const float* Captured(size_t& count) const { return manager->GetKitSystem()->capturedFrames(&count); }

    // Whether any frame from first on sounds.
    bool SoundsFrom(size_t first) const
    {
        size_t count = 0;
        const float* captured = Captured(count);
        for (size_t i = first; i < count; ++i)
            if (captured[2 * i] != 0.0f || captured[2 * i + 1] != 0.0f)
                return true;
        return false;
    }

    bool nullOutput = false;
    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
    GameObject* gameObject = nullptr;
    ::AudioSource* native = nullptr;
    kavraengine::AudioSource* source = nullptr;
    kavraengine::AudioClip* managedClip = nullptr;
};
} // namespace audioapitest
