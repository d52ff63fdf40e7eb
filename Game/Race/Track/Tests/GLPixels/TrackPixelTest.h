#pragma once

// What the track scene's pixel tests share: the game's pixel rig, a screen of the target's size, the
// application's contents in a temporary folder (its data folder made), the fixture's unlit shader, a
// delayed-call manager, and a frame drawn as the player loop draws it (the cameras, then the end-of-frame
// pass inside the device's frame).

#include <filesystem>
#include <string>

#include "Game/Tests/Support/GamePixelTest.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace trackpixeltest
{
template <class T> T* Wrapper(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

class TrackPixelTest : public gametest::GamePixelTest
{
protected:
    void SetUp() override
    {
        GamePixelTest::SetUp();
        if (HasFatalFailure() || !IsStarted())
            return;
        ScreenHostFunctions size;
        size.width = [] { return int(EglTestContext::kWidth); };
        size.height = [] { return int(EglTestContext::kHeight); };
        SetScreenHostFunctions(&size);
        contents = MakeProcessTemporaryFolder("kavra-track-pixels");
        std::filesystem::create_directories(std::filesystem::path(contents) / "Data");
        SetApplicationContentsPath(contents.c_str());
        unlit = MakeShader(pixeltest::UnlitShaderText());
        calls = static_cast<DelayedCallManager*>(CreateManagerFromCode(ClassID::DelayedCallManager));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    }

    void TearDown() override
    {
        SetApplicationContentsPath("");
        SetScreenHostFunctions(nullptr);
        if (IsStarted())
            DestroyScene();
        if (calls != nullptr)
        {
            calls->ClearAll();
            SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
            DestroySingleObject(calls);
        }
        // The coroutine handles free their records when collected.
        for (int pass = 0; pass < 3; ++pass)
        {
            vantor::CollectGarbage();
            vantor::RunPendingFinalizers();
        }
        CameraPixelTest::TearDown();
    }

    void FrameThroughItsEnd()
    {
        RenderManager& manager = *GetRenderManager();
        device->BeginFrame();
        manager.UpdateAllRenderers();
        manager.RenderOffscreenCameras();
        manager.RenderCameras();
        calls->Update(kEndOfFrame);
        device->EndFrame();
    }

    std::string contents;
    DelayedCallManager* calls = nullptr;
    Shader* unlit = nullptr;
};
} // namespace trackpixeltest
