// A serialized file opened from memory and taken in as a level, as the scene target does, then rendered on
// the OpenGL ES 3.0 device on Mesa (fuzz::StartES3Device, a 64 x 64 back buffer): the render manager
// updates the renderers and draws its off-screen and on-screen cameras in one frame, so that the cameras,
// lights, meshes, materials and shaders the data describes are culled, sorted and drawn. Then everything
// is destroyed and the file is closed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Web/FileStream.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderServices.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Tools/Fuzz/FuzzLoadedFiles.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
constexpr int kSize = 64;
GfxDevice* s_Device = nullptr;

// The screen the cameras render to: the device's back buffer.
class RenderShell : public IShellServices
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
    int GetScreenWidth() override { return kSize; }
    int GetScreenHeight() override { return kSize; }
    void SetCursorInsideWindow(bool) override {}
    void SetAllowCursorLock(bool) override {}
    bool ApplyPendingScreenChange() override { return false; }
    int GetDisplayCount() override { return 1; }
    bool IsStereoEnabled() override { return false; }
};
RenderShell s_Shell;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine(&RegisterGraphicsClasses);
    SetShellServices(&s_Shell);
    s_Device = &fuzz::StartES3Device(kSize);
    InstallGraphicsServices();
    Surfex::InitializeShaderSystem();
    Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::StreamBlocks stream(data, size);

    PersistentManager& manager = CreatePersistentManager();
    const std::string path = "fuzz-memory-level";
    if (manager.OpenSerializedFileFromMemory(path, const_cast<uint8_t**>(stream.blocks.data()), 0, size))
    {
        std::vector<IPersistentManager::FileObject> objects;
        manager.CollectFileObjects(path.c_str(), objects);
        for (const IPersistentManager::FileObject& object : objects)
            manager.LoadObjectOnMainThread(object.instanceID);
        for (const IPersistentManager::FileObject& object : objects)
            manager.DetachObject(object.instanceID, 0);
        for (int root : fuzz::ActiveRoots(objects))
            if (auto* gameObject = dynamic_cast<GameObject*>(Object::LookupInstanceID(root)))
                gameObject->Activate();
        if (RenderManager* render = GetRenderManager())
        {
            s_Device->BeginFrame();
            render->UpdateAllRenderers();
            render->RenderOffscreenCameras();
            render->RenderCameras();
            // KAVRA_FUZZ_LOG=1 also shows what the frame drew.
            if (const char* log = std::getenv("KAVRA_FUZZ_LOG"); log != nullptr && log[0] == '1')
                std::fprintf(stderr, "scene_render: %zu objects, %d draw calls\n", objects.size(),
                             s_Device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls]);
            s_Device->EndFrame();
        }
    }
    fuzz::ResetObjects();
    manager.CloseSerializedFile(path);
    ReleasePersistentManager();
    return 0;
}
