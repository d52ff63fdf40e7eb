#pragma once

// The engine started as far as cameras need it (core classes, the camera classes with the render manager,
// the texture classes with render textures), a recording device installed before any camera is made,
// cameras on game objects of their own, render textures with surfaces of the recording device, a stand-in
// clear shader, a shell whose display count and stereo answer are chosen, and scripted camera
// callbacks: what culling and rendering each camera do is a test's function, and every cull and render
// is logged by the camera's game-object name.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderPipelineHooks.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace cameratest
{
// A clear shader with a chosen pass count that logs the passes applied.
class FakeClearShader : public ClearShader
{
public:
    explicit FakeClearShader(int passes) : passCount(passes) {}
    int GetActiveSubShaderPassCount() const override { return passCount; }
    void ApplyPass(int pass) override { appliedPasses.push_back(pass); }

    int passCount;
    std::vector<int> appliedPasses;
};

// "Test/Opaque": one pass, tagged "RenderType" "Opaque".
inline const char* const kOpaqueShader =
    "Shader \"Test/Opaque\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Color (1,1,1,1) } } }";

// The shell's answers the cameras read; everything else is neutral.
class TestShellServices : public IShellServices
{
public:
    void KavraNotifyFramerateChange(int) override {}
    void HideScreenKeyboard() override {}
    void ShutdownTouchInput() override {}
    int GetDeviceGeneration() override { return 0; }
    void DispatchPlatformEvents() override {}
    void DeliverQueuedScriptMessages() override {}
    void ProcessGameCenterCallbackQueue() override {}
    WWW* StartHardwareStatisticsReport() override { return nullptr; }
    void ShowFrameTiming(const FrameStatistics&) override {}
    void InitScreenManager() override {}
    void ReleaseScreenManager() override {}
    int GetScreenWidth() override { return screenWidth; }
    int GetScreenHeight() override { return screenHeight; }
    void SetCursorInsideWindow(bool) override {}
    void SetAllowCursorLock(bool) override {}
    bool ApplyPendingScreenChange() override { return false; }
    int GetDisplayCount() override { return displayCount; }
    bool IsStereoEnabled() override { return stereo; }

    int screenWidth = 640;
    int screenHeight = 480;
    int displayCount = 1;
    bool stereo = false;
};

// The scripted callbacks of the current test.
struct CameraScript
{
    std::vector<std::string> log;
    // Called inside a camera's culling and render, by camera name; may change the camera lists.
    std::function<void(Camera&)> onCull;
    std::function<void(Camera&)> onRender;
};

inline CameraScript& Script()
{
    static CameraScript s_Script;
    return s_Script;
}

inline std::string NameOf(Camera& camera)
{
    return camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().GetName() : "?";
}

inline void ScriptedCull(Camera& camera, CullResults&)
{
    Script().log.push_back("cull " + NameOf(camera));
    if (Script().onCull)
        Script().onCull(camera);
}

inline void ScriptedRender(Camera& camera, CullResults&, int flags)
{
    Script().log.push_back("render " + NameOf(camera) + " " + std::to_string(flags));
    if (Script().onRender)
        Script().onRender(camera);
}

inline void ScriptedStereo(Camera& camera, int flags)
{
    Script().log.push_back("stereo " + NameOf(camera) + " " + std::to_string(flags));
}

inline void ScriptedRebuild()
{
    Script().log.push_back("rebuild occlusion");
}

inline void ScriptedRemovals()
{
    Script().log.push_back("apply removals");
}

inline const RenderPipelineHooks& ScriptedHooks()
{
    static RenderPipelineHooks hooks = [] {
        RenderPipelineHooks h{};
        h.cullCamera = &ScriptedCull;
        h.renderCamera = &ScriptedRender;
        h.renderCameraStereo = &ScriptedStereo;
        return h;
    }();
    return hooks;
}

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCaps();
        SetGfxDevice(&device);
        SetShellServices(&shell);
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        ResetComponentRequirementTable();
        RegisterAllClasses();
        RegisterGraphicsClasses();
        RegisterClassCallbacks(RenderTexture::kClassID, &RenderTexture::RegisterClass, nullptr, nullptr, nullptr);
        RegisterCameraClasses();
        RegisterMoreClasses();
        RunClassRegisterCallbacks();
        GameObject::CreateMessageHandlerTable();
        InitializeManagerContext();
        RunClassInitializeCallbacks();
        RunClassPostInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        Script() = CameraScript();
        SetRenderPipelineHooks(&ScriptedHooks());
        manager = GetRenderManager();
        ASSERT_NE(manager, nullptr);
    }

    void TearDown() override
    {
        SetRenderPipelineHooks(nullptr);
        OverrideClearShaderForTests(nullptr);
        OverrideOnRenderObjectCallForTests(nullptr);
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        RunClassCleanupCallbacks();
        CleanupObjectRegistry();
        ResetComponentRequirementTable();
        CleanupEventManager();
        CleanupCommonStringTable();
        for (RenderSurfaceHandle& surface : surfaces)
            device.DestroyRenderSurface(surface);
        surfaces.clear();
        SetShellServices(nullptr);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Script() = CameraScript();
    }

    // A fixture's own classes, registered with the others.
    virtual void RegisterMoreClasses() {}

    // A camera on a game object of that name, with that depth, registered unless inactive.
    static Camera& MakeCamera(const char* name, float depth = 0.0f, bool active = true)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "Camera", nullptr);
        auto* camera = static_cast<Camera*>(gameObject->FindComponentExactClass(ClassID::Camera));
        camera->SetDepth(depth);
        if (active)
            gameObject->Activate();
        return *camera;
    }

    // A render texture of that size, created (colour and depth surfaces of the device) on a device that
    // renders to textures of any size.
    RenderTexture& MakeRenderTexture(int width, int height)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[0] = true;
        caps.npotRenderTextureSupport = 2;
        caps.maxRenderTextureSize = 4096;
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        EXPECT_TRUE(texture->Create());
        return *texture;
    }

    // The names of the cameras of a list, "-" for a stale ID.
    static std::vector<std::string> Names(const RenderManager::CameraList& list)
    {
        std::vector<std::string> names;
        for (int id : list)
        {
            Camera* camera = DereferenceCameraOrNull(id);
            names.push_back(camera != nullptr ? NameOf(*camera) : "-");
        }
        return names;
    }

    std::string CurrentName() const
    {
        Camera* camera = manager->GetCurrentCamera();
        return camera != nullptr ? NameOf(*camera) : "none";
    }

    GfxDeviceRecorder device;
    TestShellServices shell;
    RenderManager* manager = nullptr;
    std::vector<RenderSurfaceHandle> surfaces;
};
} // namespace cameratest
