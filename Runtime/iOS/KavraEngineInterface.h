#pragma once

// The flat set of functions through which the shell drives the engine: start-up and shutdown, the
// per-frame step, pause and focus, the player settings the shell needs, render surfaces, the final blit
// and screenshots, screen size and orientation, notifications, advertisement events and raw input.
// Main thread only, except KavraEndFrameMTL and KavraQueueAcceleration.
//
// Start-up failures print "   <reason>\n" after the engine's own line and answer false: the shell stops
// its run loop and the process ends with status 1 once everything has unwound.

#include <cstdint>
#include <string>

// Rendering API codes.
enum
{
    kKavraRenderingAPINone = 0,
    kKavraRenderingAPIGLES2 = 2,
    kKavraRenderingAPIGLES3 = 3,
    kKavraRenderingAPIMetal = 4,
};

// Handed to the shell's present callback. Times are ticks of the engine's monotonic clock accumulated
// since the last present; the device fields come from the graphics device's statistics.
struct KavraFrameStats
{
    uint64_t fixedBehaviourTime;
    uint64_t fixedPhysicsTime;
    uint64_t behaviourTime;
    uint64_t spareTime; // never accumulated
    uint64_t skinningTime;
    uint64_t animationTime;
    uint64_t renderTime;
    uint64_t deviceTimeA;
    uint64_t deviceTimeB;
    int32_t fixedStepCount;
    uint64_t deviceTimeC;
    int32_t drawCalls;
    int32_t triangles;
    int32_t vertices;
    uint64_t deviceTimeD;
    int32_t batchedDrawCalls;
    int32_t batchedTriangles;
    int32_t batchedVertices;
};

// Life cycle and frame.
// The static run time, then the engine's view of the arguments ("batchmode", "automated"). Always true.
bool KavraHandleCommandLine(int argc, const char* const* argv);
// The classes of this build's modules (2D physics, the scripting bridge, the rendering pipeline), handed
// to start-up; the engine start and the data tools register the same classes.
void KavraAddModuleClassLists();
// The device, network and URL answers of the scripts' application and system-information calls (done by
// KavraAddModuleClassLists).
void InstallApplicationHostFunctions();
// The social service's operations behind the GameCenter bindings.
void InstallGameCenterHostFunctions();
// The managed runtime from <bundle>/Data/Managed, then the engine without graphics. False after
// "   Vantor intialization failed" or "   engine intialization failed". Names the preferences file
// after the player settings' bundle identifier.
bool KavraInitEngineWithoutGraphics(const char* bundlePath);
// The preferences file becomes "<identifier>.prefs" in HOME/Library/Preferences (a store path set by the
// shell stays). An empty identifier changes nothing; one that cannot name a file there ("/" in it, "."
// or "..") keeps "preferences.bin" with a warning.
void NamePreferencesAfterBundle(const std::string& bundleIdentifier);
// The graphics device for the selected API, the shell's graphics callback, the engine's graphics, motion
// sensors and touch input. False after "   gfx device intialization failed" or "   gfx intialization
// failed".
bool KavraInitEngineGraphics();
// The first level, then the device's frame statistics restart.
void KavraFinishEngineStartup();
// The player's shutdown; once (later calls do nothing).
void KavraShutdownEngine();
// The static run time's clean-up, once, after KavraShutdownEngine. The engine's allocators go with it,
// so the shell calls it last, once its own objects (run loop, delegate, host state) are released.
void KavraCleanupEngineStatics();
// For a process that runs the program more than once (tests): the static clean-up is left to the
// process's exit hook, as the process still holds memory of the engine's allocators.
void KavraKeepEngineStaticsAtShutdown(bool keep);
// Paused: nothing. Else one PlayerLoop; when the engine's quit flag is then set, the shell's run loop is
// asked to stop with status 0 (the shutdown follows once the frame has unwound: KavraQuitWasRequested).
void KavraRunPlayerLoop();
// One PlayerLoop without the pause and quit tests.
void KavraRunPlayerLoopStep();
bool KavraQuitWasRequested();
// The engine's quit flag, as a script's request to quit sets it.
void KavraSetQuitFlag();
void KavraUpdateInputForFrame();
// Pause state 2 (true) or 0, then the preference store is written.
void KavraSetPausedState(bool paused);
bool KavraIsPausedState();
void KavraSetFocus(bool focus);

// Player and quality settings.
bool KavraIsGraphicsAPIAllowed(int api);
bool KavraUse32BitDisplayBuffer();
bool KavraUse24BitDepthBuffer();
bool KavraUseOSAutorotation();
int KavraGetTargetResolutionSetting();
int KavraGetAccelerometerFrequency();
// The current quality level's anti-aliasing when quality settings exist, else defaultCount; 0 to 4.
int KavraGetMSAASampleCount(int defaultCount);
// 0 or less gives 30, above 60 gives 60.
int KavraGetTargetFrameRate();
bool KavraHasGLESExtension(const char* name);
int KavraGetRenderingAPI();
// The renderer code of the device made for the API (8, 11 or 16), 0 while there is none.
int KavraGetRendererCode();

// The rules behind the settings above, for any input.
bool IsRenderingAPIAllowedByTarget(int targetIOSGraphics, int api);
int ClampMSAASampleCount(int samples);
int LinkFrameRateForTarget(int targetFrameRate);

// Render surfaces. Handles are the engine's surface records; over the null device they only keep their
// description. Metal texture arguments are MetalTexture* (copied: the surface holds its own reference).
struct KavraSurfaceDesc
{
    int width;
    int height;
    int samples;
    int flags;
};
void* KavraCreateColorSurfaceGLES(int eaglAPI, void* surface, unsigned texture, unsigned renderbuffer,
                                  int width, int height, bool use32bit, int samples, bool backBuffer);
void* KavraCreateDepthSurfaceGLES(int eaglAPI, void* surface, unsigned texture, unsigned renderbuffer,
                                  int width, int height, bool use24bit, int samples, bool backBuffer);
void KavraDestroyColorSurfaceGLES(int eaglAPI, void* surface);
void KavraDestroyDepthSurfaceGLES(int eaglAPI, void* surface);
void KavraRegisterSurfaceFramebuffer(int eaglAPI, void* color, void* depth, unsigned framebuffer);
void KavraSetBackbufferSurfacesGLES(int eaglAPI, void* color, void* depth);
// The final blit: the target (rendered at the target size) drawn over the whole screen buffer: the
// render manager's window set to the screen, the colour cleared to (0, 0, 0, 0), depth writes off with
// an always-passing test, the drawing through the final blit function, the window restored. Without a
// final blit function the screen keeps its clear.
void KavraBlitToBackbufferGLES(unsigned texture, int targetWidth, int targetHeight, int screenWidth,
                               int screenHeight);
void* KavraCreateColorSurfaceMTL(void* surface, void* texture, void* resolveTexture,
                                 const KavraSurfaceDesc* desc);
void* KavraCreateDepthSurfaceMTL(void* surface, void* depthTexture, void* stencilTexture,
                                 const KavraSurfaceDesc* desc);
void* KavraCreateProxySurfaceMTL(void* surface, bool color, const KavraSurfaceDesc* desc);
void KavraDestroySurfaceMTL(void* surface);
void KavraSetBackbufferSurfacesMTL(void* color, void* depth);
void KavraStartFrameMTL(void* color, void* depth, int frame);
void KavraEndFrameMTL(int frame);
// The frame's command buffer (a MetalCommandBuffer* the caller deletes), null when none or without the
// Metal device; the shell adds its completion handler (which calls KavraEndFrameMTL) and commits it.
void* KavraTakeFrameCommandBufferMTL();
void KavraPreparePresentMTL(void* color, void* depth);
void KavraBlitToDrawableMTL(void* drawable, int targetWidth, int targetHeight, int drawableWidth,
                            int drawableHeight);
// What the final blit draws from: the blit texture (the target registered under a texture ID of the
// device), its size and texel size (negative height on Metal, whose image is flipped).
struct FinalBlitSource
{
    uint32_t texture;
    int width;
    int height;
    float texelWidth;
    float texelHeight;
};
// The drawing of the final blit (the image filters' blit of the source to the screen with the built-in
// copy material), installed by the rendering layer; null: nothing is drawn.
using FinalBlitFunction = void (*)(const FinalBlitSource& source);
void SetFinalBlitFunction(FinalBlitFunction function);
FinalBlitFunction GetFinalBlitFunction();
// The surface's size, for the shell and tests; 0 for null.
int KavraGetSurfaceWidth(const void* surface);
int KavraGetSurfaceHeight(const void* surface);

// Screen, orientation and screenshots.
void KavraRequestRenderingResolution(unsigned width, unsigned height);
void KavraGetRequestedScreenSize(int* width, int* height);
void KavraGetScreenSize(int* width, int* height);
void KavraSetScreenSize(int width, int height, int orientation);
void KavraSetSurfaceAsRenderTarget(void* color, void* depth);
int KavraGetRequestedOrientation();
bool KavraIsOrientationAllowed(int autorotationBit);
void KavraFinishRendering();
const char* KavraLaunchStoryboardName();
bool KavraIsScreenshotPending();
void KavraCapturePendingScreenshot();
void KavraDisplayDisconnected(void* color, void* depth);
int KavraActivateDisplay();
void* KavraGetTargetDisplaySurface(int displayIndex);
void KavraInvalidateGfxState();

// Notifications and advertisements.
void KavraQueueLocalNotification(const char* notification);
void KavraQueueRemoteNotification(const char* notification);
void KavraSetDeviceToken(const void* bytes, int length);
void KavraSetRemoteNotificationError(const char* error);
// The advertisement events' flags (PlatformEvents.h): banner clicked (its action finished), banner
// loaded, interstitial loaded.
void KavraSetBannerActionFinished();
void KavraSetBannerLoaded();
void KavraSetInterstitialLoaded();

// Input.
// The platform's touch event (a HostTouchEvent on this host).
struct KavraTouchEvent;
void KavraTouchesBegan(void* view, const KavraTouchEvent* event);
void KavraTouchesMoved(void* view, const KavraTouchEvent* event);
void KavraTouchesEnded(void* view, const KavraTouchEvent* event);
void KavraTouchesCancelled(void* view, const KavraTouchEvent* event);
void KavraSetViewTouchMode(void* view, int mode);
void KavraClearViewTouchMode(void* view);
void KavraSetJoystickAxis(int joystick, int axis, float value);
void KavraSetKeyState(int keyCode, bool down);
int KavraStringToKeyCode(const char* name);
void KavraSetGyroRotationRate(float x, float y, float z);
void KavraSetGyroRotationRateUnbiased(float x, float y, float z);
void KavraSetGyroGravity(float x, float y, float z);
void KavraSetGyroUserAcceleration(float x, float y, float z);
void KavraSetGyroAttitude(float x, float y, float z, float w);
void KavraQueueAcceleration(float x, float y, float z, double timestamp);
void KavraSetGyroUpdateIntervalEngine(float seconds);
bool KavraIsGyroAvailableEngine();
bool KavraIsGyroEnabledStub();
void KavraSetGyroEnabled(bool enabled);
// The shell's sensor compensation switch (Input.compensateSensors).
void KavraSetCompensateSensorsEngine(bool compensate);

// The main display's OpenGL ES context: current on the calling thread, or no context current there.
void KavraMakeMainContextCurrent();
void KavraClearCurrentContext();
// Whether the graphics device can draw: always true here.
bool KavraIsGraphicsDeviceValid();
// Whether the rendering context was lost: answers true (the question could be answered) with *lost false.
bool KavraCheckContextLost(bool* lost);
// Called last by the OpenGL ES 3.0 device's destructor; does nothing.
void KavraGfxDeviceDestroyedHook();

// The engine side of the present: the frame statistics to the shell's present callback.
void KavraSendFrameStats();

class IGfxShellServices;
// What the graphics device asks of the shell: the API choice (KavraGetRenderingAPI) and the present's
// statistics (KavraSendFrameStats). Installed by KavraInitEngineGraphics, removed by the shutdown.
IGfxShellServices& GetShellGfxServices();
