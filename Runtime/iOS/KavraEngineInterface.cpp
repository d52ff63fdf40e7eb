#include "Runtime/iOS/KavraEngineInterface.h"

#include "Runtime/iOS/SystemFontCatalogue.h"

#include <cstdio>
#include <memory>

#include "Platform/Host/Application.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Particles/ParticleServices.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Camera/TextureServices.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/Foundation/Utilities/CommandLine.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Video/WebCamTexture.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/PlayerLoop/FrameStatistics.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Runtime/Player/Screenshot/ScreenshotServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/iOS/GameCenter.h"
#include "Runtime/iOS/GameCenterAchievements.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Text/Font.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Shaders/ShaderServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingPlayerServices.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/MotionInput.h"
#include "Runtime/iOS/TouchInput.h"
#include "Runtime/iOS/PlatformEvents.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/ScreenKeyboard.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/WebCamFrames.h"
#include "Runtime/iOS/iPhoneWWW.h"
#include "Runtime/Player/Settings/SettingsServices.h"

namespace
{
// The engine's side of the boundary: the device it made and the shutdown guard.
// What the graphics device asks of the shell: the API chosen at launch, the present's statistics, the
// OpenGL ES rendering set-up and the device facts the capability rules read.
class ShellGfxServices : public IGfxShellServices
{
public:
    int GetSelectedRenderingAPI() override { return KavraGetRenderingAPI(); }
    void SendFrameStats() override { KavraSendFrameStats(); }
    // InitGLESPlatform reports no result here, so success is judged by whether an OpenGL ES
    // context is current afterwards. The size goes back to the caller even when there is no render
    // manager yet to take the window rectangle.
    bool SetupGLESRendering(int, int& width, int& height) override
    {
        InitGLESPlatform(&width, &height);
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
        return GetCurrentGLESContext() != nullptr;
    }
    int GetPhysicalMemoryMB() override { return ::GetPhysicalMemoryMB(); }
    int GetDeviceGeneration() override { return ::GetDeviceGeneration(); }
    bool IsOSVersionInRange(const char* lowest, const char* limit) override
    {
        return ::IsOSVersionInRange(lowest, limit);
    }
    void MakeMainContextCurrent() override { KavraMakeMainContextCurrent(); }
    void ClearCurrentContext() override { KavraClearCurrentContext(); }
    bool IsGraphicsDeviceValid() override { return KavraIsGraphicsDeviceValid(); }
    // The state of the context comes back through lost; the returned value is passed on from
    // KavraCheckContextLost unchanged.
    bool CheckContextLost(bool& lost) override { return KavraCheckContextLost(&lost); }
    void OnGfxDeviceDestroyed() override { KavraGfxDeviceDestroyedHook(); }

    // Metal: the shell hands its objects over as opaque pointers (null without Metal).
    void GetMetalDevice(MetalDevice& device) override
    {
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        // The shell's pointer leads to a MetalDevice that is copied out. A missing callback and a
        // null object both end in a default-made device, so the caller's variable is overwritten
        // in every case and keeps no earlier value.
        const auto* object = shell.getMetalDevice != nullptr ? static_cast<const MetalDevice*>(shell.getMetalDevice())
                                                             : nullptr;
        device = object != nullptr ? *object : MetalDevice();
    }
    MetalBundle* GetMetalBundle() override
    {
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        return shell.getMetalBundle != nullptr ? static_cast<MetalBundle*>(shell.getMetalBundle()) : nullptr;
    }
    void GetMainMetalCommandQueue(MetalCommandQueue& queue) override
    {
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        const auto* object = shell.getMainMetalSurfaceObject != nullptr
                                 ? static_cast<const MetalCommandQueue*>(shell.getMainMetalSurfaceObject())
                                 : nullptr;
        queue = object != nullptr ? *object : MetalCommandQueue();
    }
    void InitMainDisplayRendering(int& width, int& height) override
    {
        // Cleared first, so a shell without the callback leaves the caller with 0 by 0 and not
        // with whatever the variables held before.
        width = 0;
        height = 0;
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        if (shell.initMainDisplayRendering != nullptr)
            shell.initMainDisplayRendering(&width, &height);
    }
    void StartFrameRendering() override
    {
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        if (shell.startFrameRendering != nullptr)
            shell.startFrameRendering();
    }
    bool OSAtLeast8_1() override
    {
        const KavraShellCallbacks& shell = KavraGetShellCallbacks();
        // A missing callback counts as yes here, unlike the pointer getters above, where it means
        // null: the answer is false only when the shell has the callback and it says so.
        return shell.osAtLeast8_1 == nullptr || shell.osAtLeast8_1();
    }
};
} // namespace

IGfxShellServices& GetShellGfxServices()
{
    // Built at the first call and kept at one address for the whole process. KavraShutdownEngine
    // depends on that address to recognise whether these services are still the installed ones.
    static ShellGfxServices s_Services;
    return s_Services;
}

namespace
{

// What has to survive between the shell's separate calls into the engine. There is a single
// instance, reached through State().
struct InterfaceState
{
    // Owns the null device of a run without a GPU and stays empty otherwise. A device made by
    // InitializeGfxDevice is not held here, and the shutdown tells the two cases apart by
    // comparing addresses.
    std::unique_ptr<NullGfxDevice> device;
    // The result of InitializeStaticRuntime; KavraCleanupEngineStatics takes the static runtime
    // down only while this is set.
    bool engineStaticsUp = false;
    // Set for a process that will run the program again: the shutdown then leaves class-wide
    // script references alone, and the static runtime is not cleaned up.
    bool keepEngineStatics = false;
    // Makes a second shutdown a no-op until the next KavraHandleCommandLine lowers it.
    bool shutDown = false;
    // Raised by KavraRunPlayerLoop when the input manager wants to quit; the shell reads it
    // through KavraQuitWasRequested.
    bool quitRequested = false;
};

InterfaceState& State()
{
    static InterfaceState s_State;
    return s_State;
}

// The device's read-back behind script screenshots: the current target of the graphics device.
class DeviceScreenshotReader : public ScreenshotDevice
{
public:
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        // The presence check has to come first: without a device the capture answers false and
        // GetGfxDevice is not called.
        return IsGfxDevicePresent() && GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba32);
    }
};
DeviceScreenshotReader s_ScreenshotReader;

void InstallDeviceScreenshotReader()
{
    // The table is read, changed in one field and written back, so the other screenshot services
    // installed earlier keep their values.
    ScreenshotServices services = GetScreenshotServices();
    services.device = &s_ScreenshotReader;
    SetScreenshotServices(services);
}

void UninstallDeviceScreenshotReader()
{
    ScreenshotServices services = GetScreenshotServices();
    // A reader that someone else has installed in the meantime is left in place.
    if (services.device == &s_ScreenshotReader)
    {
        services.device = nullptr;
        SetScreenshotServices(services);
    }
}

bool StartupFailure(const char* reason)
{
    // Prints the reason and hands back false, so a start-up step can report and fail in one return
    // statement.
    PrintfConsole("   %s\n", reason);
    return false;
}

// The surface record kept per handle over the null device: the shared surface record (its size is what
// the shell reads back) and what the surface was made with.
struct SurfaceRecord : RenderSurfaceBase
{
    // For the OpenGL ES records a colour surface stores 0 when 32-bit and 4 otherwise, a depth
    // surface 2 when 24-bit and 1 otherwise. The Metal records leave it at 0.
    int format = 0;
    unsigned nativeTexture = 0;
    unsigned renderbuffer = 0;
    // The Metal entry points store the shell's texture pointers here as they come. The record does
    // not own them: destroying it frees the record alone.
    void* texture = nullptr;
    void* secondTexture = nullptr;
};

// Builds a complete record from nothing, so assigning the result over a reused record leaves no
// trace of the surface it described before.
SurfaceRecord MakeGLESRecord(bool color, int width, int height, int samples, int format, bool backBuffer,
                             unsigned texture, unsigned renderbuffer)
{
    SurfaceRecord record;
    record.colorSurface = color ? 1 : 0;
    record.width = uint32_t(width);
    record.height = uint32_t(height);
    record.samples = samples;
    record.format = format;
    record.backBuffer = backBuffer ? 1 : 0;
    record.nativeTexture = texture;
    record.renderbuffer = renderbuffer;
    return record;
}

// The OpenGL ES 2.0 paths serve API codes 1 and 2 while the ES 2.0 device is the real device; otherwise the
// records above stand in.
GfxDeviceGLES20* DeviceForGLESAPI(int eaglAPI)
{
    // Null covers two cases, another API code and an ES 2.0 device that is not the real one, and
    // callers treat both as "try the next path". Code 2 with the ES 2.0 device running gives that
    // device; code 3 gives null whatever is running.
    return eaglAPI == 1 || eaglAPI == 2 ? GetRealGfxDeviceGLES20() : nullptr;
}

// The OpenGL ES 3.0 paths serve every other API code while the ES 3.0 device is the real device.
GfxDeviceGLES30* DeviceGLES30ForAPI(int eaglAPI)
{
    // The mirror of DeviceForGLESAPI: for one API code at most one of the two functions can answer
    // with a device, so the order in which callers ask does not change the outcome.
    return eaglAPI == 1 || eaglAPI == 2 ? nullptr : GetRealGfxDeviceGLES30();
}

RenderSurfaceHandle HandleGLES30(void* surface)
{
    return static_cast<RenderSurfaceHandle>(surface);
}

SurfaceRecord* Record(void* surface)
{
    // A null surface asks for a new record, which the shell then holds until it calls the matching
    // destroy function. A pointer that is not null is cast without a check, so it must have come
    // from the record path of one of the create functions.
    return surface != nullptr ? static_cast<SurfaceRecord*>(surface) : new SurfaceRecord();
}
} // namespace

// Lowering the shutdown and quit flags is what lets one process start the engine again after
// KavraShutdownEngine. The result of the static set-up is remembered for
// KavraCleanupEngineStatics.
bool KavraHandleCommandLine(int argc, const char* const* argv)
{
    InterfaceState& state = State();
    state.engineStaticsUp = InitializeStaticRuntime();
    state.shutDown = false;
    state.quitRequested = false;
    ParseCommandLine(argc, argv);
    return true;
}

// KavraInitEngineWithoutGraphics calls this ahead of the scripting and player start-up, because
// the start-up works from the lists filled here. A class list added later would miss it.
void KavraAddModuleClassLists()
{
    // The optional modules of this build hand their classes over before the engine registers them; the
    // scripting bridge's, the rendering pipeline's, the particle system's, the shader layer's, the font's
    // and the GUI's classes join the start-up's class lists.
    RegisterPhysics2DModule();
    RegisterPhysicsModule();
    RegisterAudioModule();
    // The shell's camera frames go to the webcam textures.
    SetWebCamFrameArrivedHandler(&WebCamTexture::OnCameraFrame);
    RegisterAnimationModule();
    RegisterUIModule();
    AddStartupClassList(&RegisterScriptingClasses);
    AddStartupClassList(&RegisterCameraClasses);
    AddStartupClassList(&RegisterParticleClasses);
    AddStartupClassList(&RegisterGraphicsClasses);
    AddStartupClassList(&RegisterShaderClasses);
    AddStartupClassList(&RegisterTextClasses);
    AddStartupClassList(&RegisterIMGUIClasses);
    InstallMainInternalCallList();
    InstallApplicationHostFunctions();
    InstallGameCenterHostFunctions();
    InstallFontShellServices();
}

namespace
{
// A stored gyroscope vector into the input host table's float[3].
template <Vector3f (*Get)()> void CopyGyroVector(float out[3])
{
    // The getter is a template argument, so each instantiation is a plain function without
    // captured state whose address can go straight into the table.
    const Vector3f value = Get();
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
}
} // namespace

// Fills the tables through which script bindings reach the platform, the screen and the input. The
// functions capture nothing and look their managers up at each call, which is why the tables can
// be installed before the player has made those managers.
void InstallApplicationHostFunctions()
{
    ApplicationHostFunctions host;
    host.operatingSystemName = &GetOSName;
    host.operatingSystemVersion = &GetOSVersion;
    host.deviceName = &GetDeviceName;
    host.deviceModel = &GetDeviceModelText;
    host.gyroAvailable = &KavraIsGyroAvailableEngine;
    host.internetReachability = &GetInternetReachability;
    host.openURL = &OpenPlatformURL;
    SetApplicationHostFunctions(&host);

    // The screen manager may not exist yet (or any more): answers 0 and does nothing then.
    ScreenHostFunctions screen;
    screen.showCursor = [](bool shown)
    {
        if (ScreenManager* manager = GetScreenManagerPtr())
            manager->ShowCursor(shown);
    };
    screen.lockCursor = [](bool locked)
    {
        if (ScreenManager* manager = GetScreenManagerPtr())
            manager->LockCursor(locked);
    };
    screen.width = []
    {
        const ScreenManager* manager = GetScreenManagerPtr();
        return manager != nullptr ? manager->ScreenWidth() : 0;
    };
    screen.height = []
    {
        const ScreenManager* manager = GetScreenManagerPtr();
        return manager != nullptr ? manager->ScreenHeight() : 0;
    };
    screen.dpi = []
    {
        const ScreenManager* manager = GetScreenManagerPtr();
        return manager != nullptr ? manager->ScreenDPI() : 0.0f;
    };
    screen.orientation = []
    {
        const ScreenManager* manager = GetScreenManagerPtr();
        return manager != nullptr ? manager->CurrentOrientation() : 0;
    };
    screen.requestOrientation = [](int orientation)
    {
        if (ScreenManager* manager = GetScreenManagerPtr())
            manager->RequestOrientation(orientation);
    };
    screen.setSleepTimeout = [](int seconds)
    {
        if (ScreenManager* manager = GetScreenManagerPtr())
            manager->SetScreenTimeout(seconds);
    };
    SetScreenHostFunctions(&screen);

    InputHostFunctions input;
    // A device without a touch screen shows scripts no touches: its pointer reaches them as the mouse
    // alone (the touch layer's mouse emulation).
    input.touchCount = [] { return GetDeviceProfile().touchSupported ? GetTouchCount() : 0u; };
    // Without touch support the answer is false before GetTouchByIndex runs, so out stays as the
    // caller passed it. Together with touchCount this keeps both views consistent: a count of 0
    // and no touch at any index.
    input.touchByIndex = [](unsigned index, TouchRecord& out)
    { return GetDeviceProfile().touchSupported && GetTouchByIndex(index, out); };
    input.touchSupported = [] { return GetDeviceProfile().touchSupported; };
    input.setCompensateSensors = &KavraSetCompensateSensorsEngine;
    input.gyroRotationRateUnbiased = &CopyGyroVector<&GetGyroRotationRateUnbiased>;
    input.gyroGravity = &CopyGyroVector<&GetGyroGravity>;
    input.gyroAttitude = [](float out[4])
    {
        const Quaternionf value = GetGyroAttitude();
        out[0] = value.x;
        out[1] = value.y;
        out[2] = value.z;
        out[3] = value.w;
    };
    input.setGyroEnabled = &KavraSetGyroEnabled;
    input.setGyroUpdateInterval = &KavraSetGyroUpdateIntervalEngine;
    input.keyboardOpen = [](const char* text, int type, bool autocorrection, bool multiline, bool secure,
                            bool alert, const char* placeholder) -> void*
    {
        // The record is handed out as an untyped pointer, and whoever opened the keyboard has to
        // give it back through keyboardRelease. Allocation and deletion name the same memory label
        // and must go on doing so.
        ScreenKeyboardRecord* record = KAVRA_NEW(ScreenKeyboardRecord, kMemInput)();
        record->Open(text, type, autocorrection, multiline, secure, alert, placeholder);
        return record;
    };
    input.keyboardRelease = [](void* keyboard)
    {
        auto* record = static_cast<ScreenKeyboardRecord*>(keyboard);
        // Has to run before the memory is given back, as it works on the record itself.
        record->Release();
        KAVRA_DELETE(record, kMemInput);
    };
    input.keyboardSetActive = [](void* keyboard, bool active)
    { ScreenKeyboardSetActive(*static_cast<const ScreenKeyboardRecord*>(keyboard), active); };
    // Text and status calls take no record: they act on the screen keyboard as a whole, while
    // opening, releasing and activating work with a particular record.
    input.keyboardGetText = [](std::string& text) { text = ScreenKeyboardGetText(); };
    input.keyboardSetText = [](const char* text) { ScreenKeyboardSetText(text); };
    input.keyboardIsActive = &ScreenKeyboardIsActive;
    input.keyboardIsDone = &ScreenKeyboardIsDone;
    input.keyboardWasCanceled = &ScreenKeyboardWasCanceled;
    input.keyboardSetInputHidden = &ScreenKeyboardSetInputHidden;
    SetInputHostFunctions(&input);
}

// Routes the scripts' social calls to the Game Center object, which is fetched anew for each call.
// Leaderboards differ: they are separate native records that scripts hold as untyped pointers and
// pass back to load, query and release.
void InstallGameCenterHostFunctions()
{
    GameCenterHostFunctions host;
    host.authenticate = [] { GetGameCenter().Authenticate(); };
    host.authenticated = [] { return GetGameCenter().IsAuthenticated(); };
    host.userName = [] { return GetGameCenter().GetUserName(); };
    host.userID = [] { return GetGameCenter().GetUserID(); };
    host.underage = [] { return GetGameCenter().IsUnderage(); };
    host.userImage = [] { return GetGameCenter().GetUserImage(); };
    host.loadFriends = [] { GetGameCenter().LoadFriends(); };
    host.loadAchievementDescriptions = [] { GetGameCenter().LoadAchievementDescriptions(); };
    host.loadAchievements = [] { GetGameCenter().LoadAchievements(); };
    host.reportProgress = [](const char* identifier, double percent) {
        GetGameCenter().ReportProgress(identifier, percent);
    };
    host.reportScore = [](int64_t score, const char* board) { GetGameCenter().ReportScore(score, board); };
    host.loadScores = [](const char* board) { GetGameCenter().LoadScores(board); };
    host.showAchievementsUI = [] { GetGameCenter().ShowAchievementsUI(); };
    host.showLeaderboardUI = [](const char* board, int32_t timeScope) {
        GetGameCenter().ShowLeaderboardUI(board, timeScope);
    };
    host.loadUsers = [](ScriptingArrayPtr playerIDs) { GetGameCenter().LoadUsers(playerIDs); };
    host.resetAllAchievements = [] { GetGameCenter().ResetAllAchievements(); };
    host.showDefaultAchievementBanner = [](bool show) { GetGameCenter().ShowDefaultAchievementBanner(show); };
    host.leaderboardCreate = [](ScriptingObjectPtr managed, ScriptingArrayPtr playerIDs) -> void* {
        // Null selects a board without a player filter. An array with no elements is not null, so
        // it takes the second path and is converted like any other.
        if (playerIDs == nullptr)
            return NativeLeaderboard::Create(managed);
        return NativeLeaderboard::CreateWithPlayerIDs(managed, StringArrayToNSArray(playerIDs));
    };
    host.leaderboardLoad = [](void* record, const char* board, int32_t rangeStart, int32_t rangeLength,
                              int32_t playerScope, int32_t timeScope) {
        static_cast<NativeLeaderboard*>(record)->Load(board, rangeStart, rangeLength, playerScope, timeScope);
    };
    host.leaderboardIsLoading = [](void* record) { return static_cast<NativeLeaderboard*>(record)->IsLoading(); };
    host.leaderboardRelease = [](void* record) { NativeLeaderboard::Release(static_cast<NativeLeaderboard*>(record)); };
    SetGameCenterHostFunctions(&host);
}

// Gives each application its own preferences file: the identifier com.example.game leads to
// com.example.game.prefs. A name that the store refuses costs a warning and does not stop the
// start-up.
void NamePreferencesAfterBundle(const std::string& bundleIdentifier)
{
    // Without this check an empty identifier would ask for a file called just ".prefs". Returning
    // here leaves the store name as it was.
    if (bundleIdentifier.empty())
        return;
    // The identifier comes from the data file: it only ever names a file inside the preferences folder.
    if (!PlayerPrefs::SetDefaultStoreName((bundleIdentifier + ".prefs").c_str()))
        WarningString(FormatString("The bundle identifier \"%s\" cannot name the preferences file; "
                                   "preferences.bin is used",
                                   bundleIdentifier.c_str()));
}

// The first half of the start-up, up to a loaded player without a graphics device. The order
// matters: class lists, scripting, services, then the player, whose settings the last steps read.
// On false the shell must not go on to the graphics half.
bool KavraInitEngineWithoutGraphics(const char* bundlePath)
{
    // A null path is taken as an empty one, since a string cannot be built from a null pointer.
    EngineString bundle = bundlePath != nullptr ? bundlePath : "";
    SetApplicationContentsPath(bundle.c_str());
    EngineString dataFolder = AppendPathName(bundle, "Data");

    KavraAddModuleClassLists();

    if (!InitializeScriptingForPlayer(dataFolder.c_str()))
        return false; // the runtime printed its line
    // The services from here on have to be in place before PlayerInitEngineNoGraphics, which
    // starts the engine that uses them. KavraShutdownEngine takes them out again.
    SetPlayerScriptingServices(&GetScriptingPlayerServices());
    SetSettingsServices(&GetScreenManagerSettingsServices());
    InstallGraphicsServices();
    InstallShaderLayerServices();
    SetTextureServices(&GetCameraTextureServices());
    InstallParticleServices();
    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), bundle.c_str()))
        return StartupFailure("engine intialization failed");
    // Possible only now: the identifier and the orientation below are part of the player settings,
    // which the player start-up has just loaded.
    NamePreferencesAfterBundle(GetPlayerSettings().GetBundleIdentifier());
    InitAutorotationFromSettings();
    // The stored default 4 is automatic rotation; 0 to 3 name a fixed orientation.
    int stored = GetPlayerSettings().GetDefaultScreenOrientation();
    // Automatic rotation is passed on as the constant kAutoRotation and not as the stored 4,
    // because the settings and the screen manager number it separately. Any other stored value
    // goes to ApplyDefaultOrientation as it is, even one outside 0 to 3.
    if (stored == 4)
    {
        if (ScreenManager* manager = GetScreenManagerPtr())
            manager->RequestOrientation(kAutoRotation);
    }
    else
        ApplyDefaultOrientation(stored);
    return true;
}

// The second half of the start-up. It picks the real or the null device, then tells the shell,
// starts the engine's graphics and last of all the sensors and touches, so no input source is
// started when the graphics fail. A failure part-way leaves the services and the device installed,
// and KavraShutdownEngine clears them.
bool KavraInitEngineGraphics()
{
    InterfaceState& state = State();
    // The range test relies on the API constants being ordered from OpenGL ES 2.0 up to Metal. A
    // selected API is not enough by itself: a reason for the GPU being unsupported stops the
    // start-up as well.
    int api = KavraGetRenderingAPI();
    if (api < kKavraRenderingAPIGLES2 || api > kKavraRenderingAPIMetal || !GetGPUUnsupportedReason().empty())
        return StartupFailure("gfx device intialization failed");
    // The device presents through the shell: its PresentToScreen sends the frame statistics.
    SetGfxShellServices(&GetShellGfxServices());
    // The shell decides whether a real device is made: a missing callback or a false answer leads
    // to the null device.
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    if (shell.createsGraphicsDevice != nullptr && shell.createsGraphicsDevice())
    {
        // The device of the selected API; its creation sets up the main display's rendering (OpenGL ES:
        // through the platform's context set-up, Metal: through the shell's Metal objects).
        if (!InitializeGfxDevice())
            return StartupFailure("gfx device intialization failed");
    }
    else
    {
        // A run without a GPU: the null device stands in, drawing nothing.
        state.device = std::make_unique<NullGfxDevice>();
        // The engine gets a plain pointer while state.device stays the owner, so the pointer has
        // to be cleared before the owner lets go.
        SetGfxDevice(state.device.get());
        if (api == kKavraRenderingAPIMetal)
        {
            // The size is received and dropped; the callback is run for the display set-up it
            // does. A real Metal device would make this call through InitMainDisplayRendering.
            int width = 0;
            int height = 0;
            if (shell.initMainDisplayRendering != nullptr)
                shell.initMainDisplayRendering(&width, &height);
        }
        else
            InitGLESPlatform();
    }
    InstallDeviceScreenshotReader();
    if (shell.notifyGfxInited != nullptr)
        shell.notifyGfxInited();
    if (!PlayerInitEngineGraphics())
        return StartupFailure("gfx intialization failed");
    if (shell.startMotionSensors != nullptr)
        shell.startMotionSensors();
    InitTouchInput();
    return true;
}

// The device's frame statistics are reset after the first level has loaded, so the work done while
// loading does not count towards the first frame.
void KavraFinishEngineStartup()
{
    PlayerLoadFirstLevel();
    if (IsGfxDevicePresent())
        GetGfxDevice().ResetFrameStats();
}

// Takes the engine down from the top: pending screenshots, player objects, script values, the
// device, then the services these relied on. Moving a service ahead of its users would leave them
// calling into something already gone. Safe repetition comes from the shutDown flag, so both the
// shell and KavraCleanupEngineStatics may call it.
void KavraShutdownEngine()
{
    InterfaceState& state = State();
    if (state.shutDown)
        return;
    // Raised before any of the work, so a call that arrives while the shutdown is still running
    // returns at once.
    state.shutDown = true;
    // A capture of the last frames may still be on its way to disk: its writer needs the PNG writer and
    // the graphics services that are taken down below.
    WaitForScreenshotWriter();
    PlayerCleanup();
    // The social boards the scripts loaded: the platform keeps their managed objects for the whole run.
    if (vantor::RuntimeIsStarted())
        NativeLeaderboard::ReleaseAllNativeLeaderboards();
    // With the objects gone, their scripts' values are garbage: curves, gradients and styles among them
    // own native objects that only their finalisers free. At the program's end the values that only
    // class-wide fields still hold go too (a process that runs the program again keeps them).
    if (vantor::RuntimeIsStarted())
    {
        if (!state.keepEngineStatics)
            vantor::ReleaseStaticReferences();
        // The collection finds the dead values and the next call runs their finalisers. Both
        // happen while the graphics device and the services are still installed, because the
        // native objects freed by those finalisers may need them.
        ScriptingCollectGarbage();
        ScriptingFrameFinalizers();
    }
    UninstallDeviceScreenshotReader();
    // With a real device state.device is empty, the addresses differ and the device is deleted
    // here. With the null device they are equal, the block is skipped and the reset below frees
    // it, so neither device is freed twice.
    if (IsGfxDevicePresent() && state.device.get() != &GetGfxDevice())
    {
        // The device InitializeGfxDevice made is the engine's to delete.
        GfxDevice* made = &GetGfxDevice();
        // Detached before it is deleted, so code that runs during the destruction does not find a
        // half-destroyed object as the current device.
        SetGfxDevice(nullptr);
        delete made;
    }
    // Here for the null device, which must stop being the current one before its owner is reset.
    SetGfxDevice(nullptr);
    state.device.reset();
    // Comes after the device is gone, since a device reports its own destruction through these
    // services. As with the settings and texture services below, a set that something else has
    // installed is left alone.
    if (GetGfxShellServices() == &GetShellGfxServices())
        SetGfxShellServices(nullptr);
    SetPlayerScriptingServices(nullptr);
    if (GetSettingsServices() == &GetScreenManagerSettingsServices())
        SetSettingsServices(nullptr);
    UninstallGraphicsServices();
    UninstallShaderLayerServices();
    if (GetTextureServices() == &GetCameraTextureServices())
        SetTextureServices(nullptr);
    UninstallParticleServices();
    SetApplicationContentsPath("");
}

// Runs the shutdown first, since the engine's objects need the static runtime until they are gone.
// The flag is lowered even when the statics are kept, so a repeated call does nothing until
// KavraHandleCommandLine sets it again.
void KavraCleanupEngineStatics()
{
    InterfaceState& state = State();
    KavraShutdownEngine();
    if (state.engineStaticsUp && !state.keepEngineStatics)
        CleanupStaticRuntime();
    state.engineStaticsUp = false;
}

// Takes effect when the shutdown reads it, so it has to be called before KavraShutdownEngine and
// not between that and the static cleanup.
void KavraKeepEngineStaticsAtShutdown(bool keep)
{
    State().keepEngineStatics = keep;
}

// One frame as the shell's display callback runs it. While paused it returns before anything else,
// so a quit request raised during a pause is acted on only in the first frame after resuming.
void KavraRunPlayerLoop()
{
    if (GetPlayerPause() != 0)
        return;
    PlayerLoop();
    // Looked up after the frame, so a quit that a script asked for during this very frame is seen
    // in the same call.
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || !input->ShouldQuit())
        return;
    // The shutdown must not run here, inside the shell's frame callback with its objects alive: the run
    // loop stops and the shell shuts the engine down once it has unwound.
    State().quitRequested = true;
    // Without a shared application there is no run loop to stop; the flag set above still tells
    // the shell to shut down.
    if (Application* application = Application::Shared())
        application->Stop(0);
}

// Runs exactly one frame regardless of the pause state and leaves a quit request unanswered,
// unlike KavraRunPlayerLoop.
void KavraRunPlayerLoopStep()
{
    PlayerLoop();
}

bool KavraQuitWasRequested()
{
    return State().quitRequested;
}

// Only marks the wish to quit. The next unpaused KavraRunPlayerLoop turns it into a stop.
void KavraSetQuitFlag()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(true);
}

// Sensors are polled before the touch frame advances, and both stand still during a pause, just as
// the player loop does, so touch frames do not run ahead of the frames that read them.
void KavraUpdateInputForFrame()
{
    if (GetPlayerPause() != 0)
        return;
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    if (shell.pollMotionSensors != nullptr)
        shell.pollMotionSensors();
    StepTouchFrame();
}

void KavraSetPausedState(bool paused)
{
    // 2 is the value this boundary uses for a pause. The preferences are written out on pausing
    // and on resuming alike, because an application in the background can be ended without another
    // call.
    SetPlayerPause(paused ? 2 : 0);
    PlayerPrefs::Sync();
}

bool KavraIsPausedState()
{
    // Narrower than the checks in the frame functions, which stop at any value but 0: a pause
    // state other than 2 halts the frames and still answers false here.
    return GetPlayerPause() == 2;
}

void KavraSetFocus(bool focus)
{
    SetPlayerFocus(focus);
}

// The target names the highest API allowed, and -1 allows them all. With a target of 2, API 1 and
// 2 pass and 3 is refused.
bool IsRenderingAPIAllowedByTarget(int targetIOSGraphics, int api)
{
    return targetIOSGraphics == -1 || targetIOSGraphics >= api;
}

// Limits the count to 0 to 4 without rounding to a power of two: -1 becomes 0, 8 becomes 4 and 3
// stays 3.
int ClampMSAASampleCount(int samples)
{
    return samples < 0 ? 0 : samples > 4 ? 4 : samples;
}

// Limits the rate for the display link: -1 or 0, meaning no usable target, becomes 30, 120 becomes
// 60, and 45 stays 45.
int LinkFrameRateForTarget(int targetFrameRate)
{
    return targetFrameRate <= 0 ? 30 : targetFrameRate > 60 ? 60 : targetFrameRate;
}

// Before the player settings exist the target counts as -1, so no API is refused at that stage.
bool KavraIsGraphicsAPIAllowed(int api)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return IsRenderingAPIAllowedByTarget(settings != nullptr ? settings->GetTargetIOSGraphics() : -1, api);
}

// This and the following settings getters may be called before the player settings exist. The
// three yes-or-no answers are then true and the two numbers 0.
bool KavraUse32BitDisplayBuffer()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetUse32BitDisplayBuffer() : true;
}

bool KavraUse24BitDepthBuffer()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetUse24BitDepthBuffer() : true;
}

bool KavraUseOSAutorotation()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetUseOSAutorotation() : true;
}

int KavraGetTargetResolutionSetting()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetTargetResolution() : 0;
}

int KavraGetAccelerometerFrequency()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetAccelerometerFrequency() : 0;
}

// The default stands in only while there are no quality settings, and it passes through the same
// limit: a default of 8 comes back as 4.
int KavraGetMSAASampleCount(int defaultCount)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : defaultCount;
    return ClampMSAASampleCount(samples);
}

int KavraGetTargetFrameRate()
{
    return LinkFrameRateForTarget(GetTargetFrameRate());
}

bool KavraHasGLESExtension(const char* name)
{
    return QueryGLExtension(name);
}

// Asks the shell afresh at each call, so its answer has to stay the same for the whole run; the
// start-up, the device and KavraSetSurfaceAsRenderTarget all branch on it.
int KavraGetRenderingAPI()
{
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    return shell.selectedRenderingAPI != nullptr ? shell.selectedRenderingAPI() : kKavraRenderingAPINone;
}

int KavraGetRendererCode()
{
    return IsGfxDevicePresent() ? int(GetGfxDevice().GetRenderer()) : 0;
}

// Takes one of three paths: the ES 2.0 device, the ES 3.0 device, or a plain SurfaceRecord when
// neither is running. The shell must keep the returned pointer and pass the same API code when it
// uses or destroys the surface, since the pointer alone does not tell which type is behind it.
void* KavraCreateColorSurfaceGLES(int eaglAPI, void* surface, unsigned texture, unsigned renderbuffer,
                                  int width, int height, bool use32bit, int samples, bool backBuffer)
{
    if (DeviceForGLESAPI(eaglAPI) != nullptr)
        return CreateColorSurfaceGLES2(static_cast<RenderSurfaceGLES2*>(surface), texture, renderbuffer, width,
                                       height, use32bit, samples, backBuffer);
    if (DeviceGLES30ForAPI(eaglAPI) != nullptr)
        return CreateColorSurfaceGLES30(HandleGLES30(surface), texture, renderbuffer, width, height, use32bit,
                                        samples, backBuffer);
    SurfaceRecord* record = Record(surface);
    *record = MakeGLESRecord(true, width, height, samples, use32bit ? 0 : 4, backBuffer, texture, renderbuffer);
    return record;
}

// Follows the same three paths as the colour version; the record differs in its colour mark and
// its format code.
void* KavraCreateDepthSurfaceGLES(int eaglAPI, void* surface, unsigned texture, unsigned renderbuffer,
                                  int width, int height, bool use24bit, int samples, bool backBuffer)
{
    if (DeviceForGLESAPI(eaglAPI) != nullptr)
        return CreateDepthSurfaceGLES2(static_cast<RenderSurfaceGLES2*>(surface), texture, renderbuffer, width,
                                       height, use24bit, samples, backBuffer);
    if (DeviceGLES30ForAPI(eaglAPI) != nullptr)
        return CreateDepthSurfaceGLES30(HandleGLES30(surface), texture, renderbuffer, width, height, use24bit,
                                        samples, backBuffer);
    SurfaceRecord* record = Record(surface);
    *record = MakeGLESRecord(false, width, height, samples, use24bit ? 2 : 1, backBuffer, texture, renderbuffer);
    return record;
}

// The type to destroy is worked out from the device that is running now, not from the surface. A
// surface must therefore go before its device does, or it would be cast to the wrong type.
void KavraDestroyColorSurfaceGLES(int eaglAPI, void* surface)
{
    if (DeviceForGLESAPI(eaglAPI) != nullptr)
        DestroySurfaceRecordGLES2(static_cast<RenderSurfaceGLES2*>(surface));
    else if (DeviceGLES30ForAPI(eaglAPI) != nullptr)
        DestroySurfaceGLES30(HandleGLES30(surface));
    else
        delete static_cast<SurfaceRecord*>(surface);
}

void KavraDestroyDepthSurfaceGLES(int eaglAPI, void* surface)
{
    // One destroy function serves both kinds, because colour and depth surfaces share the same
    // type on each path.
    KavraDestroyColorSurfaceGLES(eaglAPI, surface);
}

// Over the null device there is nothing to tie together, so the call passes without effect.
void KavraRegisterSurfaceFramebuffer(int eaglAPI, void* color, void* depth, unsigned framebuffer)
{
    if (DeviceForGLESAPI(eaglAPI) != nullptr)
        RegisterSurfaceFramebufferGLES2(static_cast<RenderSurfaceGLES2*>(color),
                                        static_cast<RenderSurfaceGLES2*>(depth), framebuffer);
    else if (DeviceGLES30ForAPI(eaglAPI) != nullptr)
        RegisterSurfaceFramebufferGLES30(HandleGLES30(color), HandleGLES30(depth), framebuffer);
}

void KavraSetBackbufferSurfacesGLES(int eaglAPI, void* color, void* depth)
{
    if (DeviceForGLESAPI(eaglAPI) != nullptr)
        SetBackbufferSurfacesGLES2(static_cast<RenderSurfaceGLES2*>(color), static_cast<RenderSurfaceGLES2*>(depth));
    else if (DeviceGLES30ForAPI(eaglAPI) != nullptr)
        SetBackbufferSurfacesGLES30(HandleGLES30(color), HandleGLES30(depth));
}

namespace
{
// The function that does the drawing of the last blit, set from outside. While it is null,
// FinalBlit still clears the screen and sets the depth state but draws no picture.
FinalBlitFunction s_FinalBlit = nullptr;

// The blit texture the final blit draws from: a texture ID of the device standing for the rendered
// target, its size and texel size.
struct BlitTexture
{
    // 0 means that no ID has been made yet.
    TextureID id = 0;
    GfxDevice* device = nullptr;
};
BlitTexture s_BlitTexture;

TextureID BlitTextureID()
{
    GfxDevice& device = GetGfxDevice();
    // An ID belongs to the device that made it, so a change of device calls for a new one. Within
    // one device the same ID is used for every blit.
    if (s_BlitTexture.id == 0 || s_BlitTexture.device != &device)
    {
        s_BlitTexture.id = device.CreateTextureID();
        s_BlitTexture.device = &device;
    }
    return s_BlitTexture.id;
}

// Steps shared by both APIs: the window over the whole screen buffer, the clear, the depth state, the
// drawing seam, then the window back.
void FinalBlit(TextureID texture, int targetWidth, int targetHeight, int screenWidth, int screenHeight,
               bool flipped)
{
    GfxDevice& device = GetGfxDevice();
    RenderManager* renderManager = GetRenderManagerPtr();
    // Kept so that the caller's window is back after the blit; in between, the window spans the
    // whole screen buffer, whose size may differ from that of the rendered target.
    const Rectf kept = renderManager != nullptr ? renderManager->GetWindowRect() : Rectf();
    if (renderManager != nullptr)
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(screenWidth), float(screenHeight)));
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0);
    DepthStateDesc depth = DepthStateDesc::Default();
    // The blit must cover every pixel whatever the depth buffer holds, and must not alter it: the
    // test passes in all cases and writing is off.
    depth.depthWrite = false;
    depth.depthFunc = kFuncAlways;
    device.SetDepthState(device.CreateDepthState(depth));
    // The size check also guards the divisions below, which would otherwise divide by zero.
    if (s_FinalBlit != nullptr && targetWidth > 0 && targetHeight > 0)
    {
        // The last two values are the texel size: a 1024 by 512 target gives 1/1024 and 1/512. For
        // a flipped picture the vertical one turns negative, which tells the blit function to read
        // the rows the other way round.
        const FinalBlitSource source = {texture, targetWidth, targetHeight, 1.0f / float(targetWidth),
                                        (flipped ? -1.0f : 1.0f) / float(targetHeight)};
        s_FinalBlit(source);
    }
    if (renderManager != nullptr)
        renderManager->SetWindowRect(kept);
}
} // namespace

void SetFinalBlitFunction(FinalBlitFunction function)
{
    s_FinalBlit = function;
}

FinalBlitFunction GetFinalBlitFunction()
{
    return s_FinalBlit;
}

// Wraps the shell's OpenGL texture name in the engine's blit ID so that the blit function can use
// it like any texture. It is registered at each call, since the shell may render to a different
// texture from one frame to the next.
void KavraBlitToBackbufferGLES(unsigned texture, int targetWidth, int targetHeight, int screenWidth, int screenHeight)
{
    if (!IsGfxDevicePresent())
        return;
    const TextureID id = BlitTextureID();
    GetGfxDevice().RegisterNativeTexture(id, NativeTextureHandle(texture));
    FinalBlit(id, targetWidth, targetHeight, screenWidth, screenHeight, false);
}

namespace
{
// The Metal paths serve the shell's Metal entry points while the Metal device is the real device; otherwise
// the records only keep their description.
const MetalTexture* TextureArgument(void* texture)
{
    return static_cast<const MetalTexture*>(texture);
}

// Serves colour and depth alike. A surface passed in is set up again in place and keeps its
// texture ID, so whatever refers to that ID sees the new texture after a resize.
RenderSurfaceMetal* CreateDisplaySurfaceMTL(GfxDeviceMetal& device, void* surface, bool color, void* texture,
                                            void* secondTexture, const KavraSurfaceDesc* desc)
{
    auto* record = static_cast<RenderSurfaceMetal*>(surface);
    // Read before InitRenderSurfaceMTL sets the record up again; the ID is then handed back in so
    // that it is not lost.
    const uint64_t existingID = record != nullptr ? record->textureID : 0;
    const KavraSurfaceDesc d = desc != nullptr ? *desc : KavraSurfaceDesc{0, 0, 1, 0};
    record = InitRenderSurfaceMTL(record, color, existingID, d.width, d.height, d.samples, true, 0);
    // The shell passes a pointer to its texture object, and the record takes a copy of that
    // object. A null pointer leaves the field as the set-up made it.
    if (TextureArgument(texture) != nullptr)
        record->texture = *TextureArgument(texture);
    if (TextureArgument(secondTexture) != nullptr)
        record->secondTexture = *TextureArgument(secondTexture);
    if (record->texture)
    {
        // An ID is made only for a surface that has a texture and no ID yet. The registration is
        // repeated each time, because the texture behind a kept ID may have changed.
        if (record->textureID == 0)
            record->textureID = device.CreateTextureID();
        RegisterMetalTexture(TextureID(record->textureID), record->texture);
    }
    return record;
}
} // namespace

void* KavraCreateColorSurfaceMTL(void* surface, void* texture, void* resolveTexture,
                                 const KavraSurfaceDesc* desc)
{
    if (GfxDeviceMetal* device = GetRealGfxDeviceMetal())
        return CreateDisplaySurfaceMTL(*device, surface, true, texture, resolveTexture, desc);
    SurfaceRecord* record = Record(surface);
    *record = SurfaceRecord();
    record->texture = texture;
    record->secondTexture = resolveTexture;
    if (desc != nullptr)
    {
        record->width = uint32_t(desc->width);
        record->height = uint32_t(desc->height);
        record->samples = desc->samples;
    }
    return record;
}

void* KavraCreateDepthSurfaceMTL(void* surface, void* depthTexture, void* stencilTexture,
                                 const KavraSurfaceDesc* desc)
{
    if (GfxDeviceMetal* device = GetRealGfxDeviceMetal())
        return CreateDisplaySurfaceMTL(*device, surface, false, depthTexture, stencilTexture, desc);
    // The real Metal device was ruled out just above, so the colour function is certain to take
    // its record path and the cast to SurfaceRecord holds.
    SurfaceRecord* record =
        static_cast<SurfaceRecord*>(KavraCreateColorSurfaceMTL(surface, depthTexture, stencilTexture, desc));
    record->colorSurface = 0;
    return record;
}

// Describes a surface by its size alone, without a texture of its own. The sample count is 1
// whatever the description asks for.
void* KavraCreateProxySurfaceMTL(void* surface, bool color, const KavraSurfaceDesc* desc)
{
    if (GetRealGfxDeviceMetal() != nullptr)
    {
        const KavraSurfaceDesc d = desc != nullptr ? *desc : KavraSurfaceDesc{0, 0, 1, 0};
        return InitRenderSurfaceMTL(static_cast<RenderSurfaceMetal*>(surface), color, 0, d.width, d.height, 1, true,
                                    kSurfaceCreateNoTexture);
    }
    SurfaceRecord* record = Record(surface);
    *record = SurfaceRecord();
    record->colorSurface = color ? 1 : 0;
    record->samples = 1;
    if (desc != nullptr)
    {
        record->width = uint32_t(desc->width);
        record->height = uint32_t(desc->height);
    }
    return record;
}

void KavraDestroySurfaceMTL(void* surface)
{
    if (GetRealGfxDeviceMetal() != nullptr)
    {
        auto* record = static_cast<RenderSurfaceMetal*>(surface);
        // The registration goes first, because the ID it needs is stored in the record that is
        // destroyed next. A surface that never had a texture has ID 0 and nothing to unregister.
        if (record != nullptr && record->textureID != 0)
            UnregisterMetalTexture(TextureID(record->textureID));
        DestroyRenderSurfaceMTL(record);
        return;
    }
    delete static_cast<SurfaceRecord*>(surface);
}

void KavraSetBackbufferSurfacesMTL(void* color, void* depth)
{
    if (GetRealGfxDeviceMetal() != nullptr)
        MetalSetBackbufferSurfaces(static_cast<RenderSurfaceMetal*>(color), static_cast<RenderSurfaceMetal*>(depth));
}

void KavraStartFrameMTL(void* color, void* depth, int frame)
{
    if (GetRealGfxDeviceMetal() != nullptr)
        MetalStartFrame(static_cast<RenderSurfaceMetal*>(color), static_cast<RenderSurfaceMetal*>(depth), frame);
}

void KavraEndFrameMTL(int frame)
{
    // The command buffer's completion handler, on the Metal layer's thread: only the frame index is stored.
    MetalFrameCompleted(frame);
}

// The result is a MetalCommandBuffer object made with new, and the caller has to delete it. Null
// means that there is no Metal device or no buffer to take.
void* KavraTakeFrameCommandBufferMTL()
{
    if (GetRealGfxDeviceMetal() == nullptr)
        return nullptr;
    MetalCommandBuffer buffer = MetalTakeCommandBuffer();
    return buffer ? new MetalCommandBuffer(std::move(buffer)) : nullptr;
}

// Makes the display's own surfaces the active targets, as a set of one colour surface and its
// depth surface.
void KavraPreparePresentMTL(void* color, void* depth)
{
    if (GetRealGfxDeviceMetal() == nullptr)
        return;
    RenderSurfaceMetal* colors[1] = {static_cast<RenderSurfaceMetal*>(color)};
    MetalSetActiveTargets(MakeMetalTargetSet(1, colors, static_cast<RenderSurfaceMetal*>(depth), 0, 0));
}

void KavraBlitToDrawableMTL(void*, int, int, int, int)
{
    // The blit itself draws with the engine's blit material (the rendering layer's); the pass it drew in
    // ends here.
    if (GetRealGfxDeviceMetal() != nullptr)
        MetalEndRenderPass();
}

// Works for every kind of surface because the size sits in the shared RenderSurfaceBase. A cast
// from an untyped pointer makes no adjustment, so that base has to stay at the very start of each
// surface type.
int KavraGetSurfaceWidth(const void* surface)
{
    return surface != nullptr ? int(static_cast<const RenderSurfaceBase*>(surface)->width) : 0;
}

int KavraGetSurfaceHeight(const void* surface)
{
    return surface != nullptr ? int(static_cast<const RenderSurfaceBase*>(surface)->height) : 0;
}

// The change is only queued with the screen manager, not carried out here; until it happens
// KavraGetRequestedScreenSize is the way to learn of it.
void KavraRequestRenderingResolution(unsigned width, unsigned height)
{
    PrintfConsole("Requesting Resolution: %ux%u\n", width, height);
    if (ScreenManager* manager = GetScreenManagerPtr())
        manager->QueueResolutionChange(int(width), int(height), true, -1);
}

// Each side is decided by itself: with nothing requested and a current width of 1136 the answer is
// 1136, with a request for 960 it is 960. Either pointer may be null when the caller wants just
// one side.
void KavraGetRequestedScreenSize(int* width, int* height)
{
    const ScreenState& state = GetScreenState();
    if (width != nullptr)
        *width = state.requestedWidth > 0 ? state.requestedWidth : state.width;
    if (height != nullptr)
        *height = state.requestedHeight > 0 ? state.requestedHeight : state.height;
}

// Gives the system's size, which is kept apart from the current and requested sizes used above.
void KavraGetScreenSize(int* width, int* height)
{
    const ScreenState& state = GetScreenState();
    if (width != nullptr)
        *width = state.systemWidth;
    if (height != nullptr)
        *height = state.systemHeight;
}

void KavraSetScreenSize(int width, int height, int orientation)
{
    SetScreenStateSize(width, height, orientation);
}

// No API code is passed in, so the path follows from the running device and the API the shell
// selected. Over the null device no target is set, but the rendering size below is still taken
// over.
void KavraSetSurfaceAsRenderTarget(void* color, void* depth)
{
    if (GfxDeviceMetal* metal = GetRealGfxDeviceMetal())
    {
        RenderSurfaceHandle colorHandle = static_cast<RenderSurfaceMetal*>(color);
        metal->SetRenderTargets(1, &colorHandle, static_cast<RenderSurfaceMetal*>(depth), 0, 0);
    }
    else if (DeviceForGLESAPI(KavraGetRenderingAPI()) != nullptr)
        SetSurfaceAsRenderTargetGLES2(static_cast<RenderSurfaceGLES2*>(color), static_cast<RenderSurfaceGLES2*>(depth));
    else if (DeviceGLES30ForAPI(KavraGetRenderingAPI()) != nullptr)
        SetSurfaceAsRenderTargetGLES30(HandleGLES30(color), HandleGLES30(depth));
    // Without a colour surface there is no size to read, so the rendering size stays as it was.
    if (color == nullptr)
        return;
    SetRenderingSize(KavraGetSurfaceWidth(color), KavraGetSurfaceHeight(color));
}

int KavraGetRequestedOrientation()
{
    return GetScreenState().requestedOrientation;
}

// The argument is a bit of the mask, not an orientation number: with a mask of 5, the bits 1 and 4
// are allowed and 2 is not. Before the screen manager exists nothing is allowed.
bool KavraIsOrientationAllowed(int autorotationBit)
{
    ScreenManager* manager = GetScreenManagerPtr();
    return manager != nullptr && (manager->GetAllowedAutorotateMask() & autorotationBit) != 0;
}

void KavraFinishRendering()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
}

const char* KavraLaunchStoryboardName()
{
    return GetLaunchStoryboardName();
}

bool KavraIsScreenshotPending()
{
    return IsScreenshotPending();
}

void KavraCapturePendingScreenshot()
{
    CapturePendingScreenshot();
}

void KavraDisplayDisconnected(void* color, void* depth)
{
    (void)color;
    (void)depth;
    // No camera renders into a display surface until the rendering pipeline exists; the GPU finish stays.
    KavraFinishRendering();
}

int KavraActivateDisplay()
{
    return 0;
}

void* KavraGetTargetDisplaySurface(int displayIndex)
{
    (void)displayIndex;
    return nullptr;
}

void KavraInvalidateGfxState()
{
    // The state is forgotten, the world, view and projection matrices are kept (through the script
    // bindings' matrix stacks).
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // Has to happen before the state is invalidated, which would lose the matrices; the pop
    // afterwards puts them back on the device.
    PushDeviceMatrices(device);
    device.InvalidateState();
    PopDeviceMatrices(device);
}

void KavraQueueLocalNotification(const char* notification)
{
    KavraQueueLocalNotificationCopy(notification);
}

void KavraQueueRemoteNotification(const char* notification)
{
    KavraQueueRemoteNotificationCopy(notification);
}

void KavraSetDeviceToken(const void* bytes, int length)
{
    ForwardDeviceToken(bytes, length);
}

void KavraSetRemoteNotificationError(const char* error)
{
    ForwardRemoteNotificationError(error);
}

void KavraSetBannerActionFinished()
{
    SetBannerClickedFlag();
}

void KavraSetBannerLoaded()
{
    SetBannerLoadedFlag();
}

void KavraSetInterstitialLoaded()
{
    SetInterstitialLoadedFlag();
}

// Began, moved, ended and cancelled all arrive here, and which of them it was is not passed on, so
// the phase has to come from the touches themselves. The event must really be laid out as a
// HostTouchEvent, since it is cast without a check.
void KavraTouchesBegan(void*, const KavraTouchEvent* event)
{
    const HostTouchEvent* touches = reinterpret_cast<const HostTouchEvent*>(event);
    if (touches != nullptr)
        ProcessTouchEvent(touches->touches, touches->allTouches);
}

void KavraTouchesMoved(void* view, const KavraTouchEvent* event)
{
    KavraTouchesBegan(view, event);
}

void KavraTouchesEnded(void* view, const KavraTouchEvent* event)
{
    KavraTouchesBegan(view, event);
}

void KavraTouchesCancelled(void* view, const KavraTouchEvent* event)
{
    KavraTouchesBegan(view, event);
}

void KavraSetViewTouchMode(void* view, int mode)
{
    SetViewTouchModes(static_cast<const View*>(view), mode);
}

void KavraClearViewTouchMode(void* view)
{
    ClearViewTouchModes(static_cast<const View*>(view));
}

void KavraSetJoystickAxis(int joystick, int axis, float value)
{
    SetInputJoystickAxis(joystick, axis, value);
}

void KavraSetKeyState(int keyCode, bool down)
{
    SetInputKeyState(keyCode, down);
}

int KavraStringToKeyCode(const char* name)
{
    return name != nullptr ? KeyCodeFromName(name) : 0;
}

// The shell delivers its motion readings through this group of setters. The unbiased rate, gravity
// and attitude reach scripts again through the getters in the input host table.
void KavraSetGyroRotationRate(float x, float y, float z)
{
    SetGyroRotationRate(x, y, z);
}

void KavraSetGyroRotationRateUnbiased(float x, float y, float z)
{
    SetGyroRotationRateUnbiased(x, y, z);
}

void KavraSetGyroGravity(float x, float y, float z)
{
    SetGyroGravity(x, y, z);
}

void KavraSetGyroUserAcceleration(float x, float y, float z)
{
    SetGyroUserAcceleration(x, y, z);
}

void KavraSetGyroAttitude(float x, float y, float z, float w)
{
    SetGyroAttitude(x, y, z, w);
}

// Handed on together with its time, because accelerations are queued as samples while the
// gyroscope setters above store a value.
void KavraQueueAcceleration(float x, float y, float z, double timestamp)
{
    QueueAccelerationSample(x, y, z, timestamp);
}

void KavraSetGyroUpdateIntervalEngine(float seconds)
{
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    if (shell.setGyroUpdateInterval != nullptr)
        shell.setGyroUpdateInterval(seconds);
}

bool KavraIsGyroAvailableEngine()
{
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    return shell.isGyroAvailable != nullptr && shell.isGyroAvailable();
}

bool KavraIsGyroEnabledStub()
{
    return false;
}

void KavraSetCompensateSensorsEngine(bool compensate)
{
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    if (shell.setCompensateSensors != nullptr)
        shell.setCompensateSensors(compensate);
}

// The two directions are not a matched pair: switching on runs startMotionSensors, the same
// callback that starts the sensors at the end of the graphics start-up, while switching off stops
// just the gyroscope. A shell without the chosen callback ignores the request.
void KavraSetGyroEnabled(bool enabled)
{
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    void (*call)() = enabled ? shell.startMotionSensors : shell.stopGyro;
    if (call != nullptr)
        call();
}

// Collects one frame's figures from the player's timing and the device's counters and hands them
// to the shell. The device calls it on presenting, through ShellGfxServices.
void KavraSendFrameStats()
{
    const FrameStatistics& timing = GetFrameStatistics();
    // Zeroed at the start, so without a device its fields read 0 and not leftover memory.
    KavraFrameStats stats = {};
    stats.fixedBehaviourTime = timing.fixedBehaviourTime;
    stats.fixedPhysicsTime = timing.physicsTime;
    stats.behaviourTime = timing.behaviourTime;
    stats.spareTime = 0;
    stats.skinningTime = timing.skinningTime;
    stats.animationTime = timing.animationTime;
    stats.renderTime = timing.renderTime;
    stats.fixedStepCount = timing.fixedStepCount;
    // The device fields from its current record, in the record's order: the two 64-bit main-thread
    // counters, then the first further counter, the draw calls, primitives and vertices, the second
    // further counter and the batching counters.
    if (IsGfxDevicePresent())
    {
        const GfxDeviceStats& device = GetGfxDevice().GetFrameStats();
        stats.deviceTimeA = device.mainThreadCounters.counter;
        stats.deviceTimeB = device.mainThreadCounters.clearTime;
        stats.deviceTimeC = device.furtherCounters[0];
        stats.drawCalls = device.drawCounters[GfxDeviceStats::kDrawCalls];
        stats.triangles = device.drawCounters[GfxDeviceStats::kDrawPrimitives];
        stats.vertices = device.drawCounters[GfxDeviceStats::kDrawVertices];
        stats.deviceTimeD = device.furtherCounters[1];
        stats.batchedDrawCalls = device.batchedCalls;
        stats.batchedTriangles = device.batchedTriangles;
        stats.batchedVertices = device.batchedVertices;
    }
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    // The record lives on this function's stack, so the shell has to copy what it wants to keep
    // before the callback returns.
    if (shell.notifyPresent != nullptr)
        shell.notifyPresent(&stats);
}

void KavraMakeMainContextCurrent()
{
    MakeMainDisplayContextCurrent();
}

void KavraClearCurrentContext()
{
    ClearCurrentGLESContext();
}

bool KavraIsGraphicsDeviceValid()
{
    return true;
}

// Reports the context as present in every case; lost may be null for a caller that wants just the
// returned value.
bool KavraCheckContextLost(bool* lost)
{
    if (lost != nullptr)
        *lost = false;
    return true;
}

// The end point of OnGfxDeviceDestroyed; nothing on this side has to react when the device goes.
void KavraGfxDeviceDestroyedHook() {}
