/*
 * Holds the process-wide pointers to the graphics device and to the service interfaces that other
 * layers install, and creates the device at start-up. InitializeGfxDevice asks the shell services
 * for an API code, turns it into a renderer kind, has that back end built and stores it as the
 * main device, so the shell services must be installed first or no device is made. A second slot
 * can hold a separate real device together with the thread that owns it, and GetRealGfxDevice
 * falls back to the main device while that slot is empty.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Written during start-up (and threaded-client set-up) only, read without locks afterwards.
struct GfxDeviceGlobals
{
    GfxDevice* mainDevice = nullptr;
    // InitializeGfxDevice does not fill this slot; SetRealGfxDevice does, and DestroyRealGfxDevice
    // deletes what it holds.
    GfxDevice* realDevice = nullptr;
    ThreadID realDeviceOwner{};
    int threadingMode = 0;
    // 0 default, 1 force threaded, 2 force single-threaded.
    int threadingModeSetting = 0;
    uint32_t lastCreationFlags = 0;
    int lastRendererKind = 0;
};

GfxDeviceGlobals s_Gfx;

IGfxShellServices* s_ShellServices = nullptr;
IGfxPluginEventServices* s_PluginEventServices = nullptr;
IGfxAssetServices* s_AssetServices = nullptr;
IGfxPropertySheetServices* s_PropertySheetServices = nullptr;
// Read by the worker thread of a threaded device when it frees program variants.
std::atomic<IGfxShaderProgramServices*> s_ShaderProgramServices{nullptr};

// Null selects the built-in factory. CreateRealGfxDevice checks these at each call, so a
// replacement has to be set before InitializeGfxDevice to have an effect on it.
GfxDeviceFactory s_FactoryGLES20 = nullptr;
GfxDeviceFactory s_FactoryGLES30 = nullptr;
GfxDeviceFactory s_FactoryMetal = nullptr;
int (*s_ProcessorCount)() = nullptr;
} // namespace

bool IGfxShellServices::SetupGLESRendering(int, int& width, int& height)
{
    // Both sizes are written even though the call reports false, so a caller that ignores the
    // result still reads defined values.
    width = 0;
    height = 0;
    return false;
}

int IGfxShellServices::GetPhysicalMemoryMB()
{
    // The leading :: is required: an unqualified name would find this member first and call itself
    // without end.
    return ::GetPhysicalMemoryMB();
}

int IGfxShellServices::GetDeviceGeneration()
{
    return 0;
}

bool IGfxShellServices::IsOSVersionInRange(const char*, const char*)
{
    return false;
}

void IGfxShellServices::MakeMainContextCurrent() {}

void IGfxShellServices::ClearCurrentContext() {}

bool IGfxShellServices::IsGraphicsDeviceValid()
{
    return true;
}

// The loss is reported through the reference, not through the return value: here the call returns
// true while lost becomes false.
bool IGfxShellServices::CheckContextLost(bool& lost)
{
    lost = false;
    return true;
}

void IGfxShellServices::OnGfxDeviceDestroyed() {}
// The argument is left as it came in, so the caller has to initialise it before the call.
void IGfxShellServices::GetMetalDevice(MetalDevice&) {}

MetalBundle* IGfxShellServices::GetMetalBundle()
{
    return nullptr;
}

void IGfxShellServices::GetMainMetalCommandQueue(MetalCommandQueue&) {}

void IGfxShellServices::InitMainDisplayRendering(int& width, int& height)
{
    width = 0;
    height = 0;
}

void IGfxShellServices::StartFrameRendering() {}

bool IGfxShellServices::OSAtLeast8_1()
{
    return true;
}

namespace
{
IGfxRenderingServices* s_RenderingServices = nullptr;
} // namespace

// Stores the pointer without taking ownership. The object must outlive its last use through the
// getter, and passing null uninstalls it. The other service setters follow the same rule.
void SetGfxRenderingServices(IGfxRenderingServices* services)
{
    s_RenderingServices = services;
}

IGfxRenderingServices* GetGfxRenderingServices()
{
    return s_RenderingServices;
}

void SetGfxShellServices(IGfxShellServices* services)
{
    s_ShellServices = services;
}

IGfxShellServices* GetGfxShellServices()
{
    return s_ShellServices;
}

void SetGfxPluginEventServices(IGfxPluginEventServices* services)
{
    s_PluginEventServices = services;
}

IGfxPluginEventServices* GetGfxPluginEventServices()
{
    return s_PluginEventServices;
}

void SetGfxPropertySheetServices(IGfxPropertySheetServices* services)
{
    s_PropertySheetServices = services;
}

IGfxPropertySheetServices* GetGfxPropertySheetServices()
{
    return s_PropertySheetServices;
}

void SetGfxShaderProgramServices(IGfxShaderProgramServices* services)
{
    // The default sequentially consistent order means that a thread loading the new pointer also
    // sees the writes made before it was stored. Only the pointer is atomic, so the object itself
    // must stay alive until the worker has finished with it.
    s_ShaderProgramServices.store(services);
}

IGfxShaderProgramServices* GetGfxShaderProgramServices()
{
    return s_ShaderProgramServices.load();
}

void SetGfxAssetServices(IGfxAssetServices* services)
{
    s_AssetServices = services;
}

IGfxAssetServices* GetGfxAssetServices()
{
    return s_AssetServices;
}

namespace
{
IGfxSkinningServices* s_SkinningServices = nullptr;
IGfxImageServices* s_ImageServices = nullptr;
} // namespace

void SetGfxImageServices(IGfxImageServices* services)
{
    s_ImageServices = services;
}

IGfxImageServices* GetGfxImageServices()
{
    return s_ImageServices;
}

void SetGfxSkinningServices(IGfxSkinningServices* services)
{
    s_SkinningServices = services;
}

IGfxSkinningServices* GetGfxSkinningServices()
{
    return s_SkinningServices;
}

// Needs an installed device, because the pointer is dereferenced unchecked. Ask IsGfxDevicePresent
// first wherever InitializeGfxDevice may have returned false.
GfxDevice& GetGfxDevice()
{
    return *s_Gfx.mainDevice;
}

bool IsGfxDevicePresent()
{
    return s_Gfx.mainDevice != nullptr;
}

// Replaces the pointer without deleting the previous device, whose lifetime stays with the caller.
void SetGfxDevice(GfxDevice* device)
{
    s_Gfx.mainDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    // When the main device is itself the back end, the real slot can stay empty and both getters
    // give the same object. At least one of the two slots must be filled.
    return s_Gfx.realDevice != nullptr ? *s_Gfx.realDevice : *s_Gfx.mainDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_Gfx.realDevice = device;
    // The calling thread becomes the owner, so install the device from the thread that will drive
    // it or hand it over afterwards with SetRealGfxDeviceThreadOwnership.
    s_Gfx.realDeviceOwner = GetCurrentThreadID();
}

bool IsInstalledRealGfxDevice(const GfxDevice* device)
{
    // Without the null test, a null argument would match an empty slot and be reported as
    // installed.
    return device != nullptr && s_Gfx.realDevice == device;
}

// Takes no thread argument, so the thread taking over the device has to make this call itself.
void SetRealGfxDeviceThreadOwnership()
{
    s_Gfx.realDeviceOwner = GetCurrentThreadID();
}

void DestroyRealGfxDevice()
{
    if (s_Gfx.realDevice == nullptr)
        return;
    // The slot is cleared only after the delete, so code run by the destructor can still reach the
    // device through GetRealGfxDevice. The main slot is not touched.
    KAVRA_DELETE(s_Gfx.realDevice, kMemGfxThread);
    s_Gfx.realDevice = nullptr;
}

void SetGfxThreadingMode(int mode)
{
    s_Gfx.threadingMode = mode;
}

int GetGfxThreadingMode()
{
    return s_Gfx.threadingMode;
}

int GetRendererKindForAPI(int api)
{
    switch (api)
    {
    case 2:
        return kGfxRendererOpenGLES20;
    case 3:
        return kGfxRendererOpenGLES30;
    case 4:
        return kGfxRendererMetal;
    // Code 0, which InitializeGfxDevice uses when there are no shell services, ends here and leads
    // to no device.
    default:
        return kGfxRendererNull;
    }
}

void SetGfxDeviceFactoryForTests(int rendererKind, GfxDeviceFactory factory)
{
    switch (rendererKind)
    {
    case kGfxRendererOpenGLES20:
        s_FactoryGLES20 = factory;
        break;
    case kGfxRendererOpenGLES30:
        s_FactoryGLES30 = factory;
        break;
    case kGfxRendererMetal:
        s_FactoryMetal = factory;
        break;
    default:
        break;
    }
}

void SetGfxProcessorCountForTests(int (*processorCount)())
{
    s_ProcessorCount = processorCount;
}

GfxDevice* CreateRealGfxDevice(int rendererKind, bool)
{
    switch (rendererKind)
    {
    case kGfxRendererOpenGLES20:
        return s_FactoryGLES20 != nullptr ? s_FactoryGLES20() : CreateGfxDeviceGLES20();
    case kGfxRendererOpenGLES30:
        return s_FactoryGLES30 != nullptr ? s_FactoryGLES30() : CreateGfxDeviceGLES30();
    case kGfxRendererMetal:
        return s_FactoryMetal != nullptr ? s_FactoryMetal() : CreateGfxDeviceMetal();
    // kGfxRendererOpenGLES20Compatible (10) also lands here: it names a program compatibility and
    // has no back end of its own in this switch.
    default:
        return nullptr;
    }
}

namespace
{
// The front-end creation the flags can ask for belongs to the threaded client; with the direct bit the
// real back end is made itself.
GfxDevice* CreateGfxDevice(int rendererKind, uint32_t flags)
{
    if ((flags & kGfxCreateDirect) != 0)
        return CreateRealGfxDevice(rendererKind, (flags & kGfxCreateForceReference) != 0);
    // Null here makes InitializeGfxDevice store no device and return false.
    return nullptr;
}
} // namespace

bool InitializeGfxDevice()
{
    s_Gfx.threadingModeSetting = 0;
    const int cores = s_ProcessorCount != nullptr ? s_ProcessorCount() : GetProcessorCount();
    const bool allowed = IsInteractiveSession();
    const bool threaded =
        s_Gfx.threadingModeSetting == 1 || (cores > 1 && allowed && s_Gfx.threadingModeSetting != 2);
    IGfxShellServices* shell = GetGfxShellServices();
    const int api = shell != nullptr ? shell->GetSelectedRenderingAPI() : 0;
    const int kind = GetRendererKindForAPI(api);
    // The direct bit is always set on this path: the device is the back end itself and every call runs
    // on the main thread, whatever the threaded bit says.
    const uint32_t flags = (threaded ? uint32_t(kGfxCreateThreaded) : 0u) | kGfxCreateDirect;
    // Recorded before the creation, so the two getters also describe an attempt that failed. With
    // four cores in an interactive session the flags are 1 | 4 = 5; with one core they are 4.
    s_Gfx.lastCreationFlags = flags;
    s_Gfx.lastRendererKind = kind;
    GfxDevice* device = kind != kGfxRendererNull ? CreateGfxDevice(kind, flags) : nullptr;
    // Stored even when null, which replaces any earlier pointer, and stored before
    // UpdateLightPrePassSupport so that the new device is already in place for that call.
    SetGfxDevice(device);
    UpdateLightPrePassSupport();
    return device != nullptr;
}

uint32_t GetLastGfxDeviceCreationFlags()
{
    return s_Gfx.lastCreationFlags;
}

int GetLastGfxDeviceRendererKind()
{
    return s_Gfx.lastRendererKind;
}

void ReloadGfxResources(uint32_t flags)
{
    IGfxAssetServices* assets = GetGfxAssetServices();
    // Without asset services the request is dropped silently; it is not kept for later.
    if (assets == nullptr)
        return;
    // The bits are tested independently: flags 5 reloads the textures and then releases the render
    // textures, skipping the shaders.
    if ((flags & kGfxReloadTextures) != 0)
        assets->ReloadAllTextures(true, true);
    if ((flags & kGfxReloadShaders) != 0)
        assets->ReloadAllShaders();
    if ((flags & kGfxReloadRenderTextures) != 0)
        assets->ReleaseAllRenderTextures();
}
