#pragma once

// The few calls from the engine back into the shell (graphics ready, present, the shell's rendering-API
// choice, its contexts, sensors and touch input, its font tables). The shell lives above the engine,
// so it hands these in at start-up; an absent entry answers 0, null or false and does nothing.

#include <memory>

struct KavraFrameStats;
class ViewController;

struct KavraShellCallbacks
{
    // KavraSelectedRenderingAPI: 2, 3, 4, or 0 before the choice.
    int (*selectedRenderingAPI)() = nullptr;
    // The shell's callbackGfxInited: builds the main surface.
    void (*notifyGfxInited)() = nullptr;
    // The shell's present callback (it does not read the record).
    void (*notifyPresent)(const KavraFrameStats* stats) = nullptr;

    void (*startMotionSensors)() = nullptr;
    void (*stopGyro)() = nullptr;
    void (*pollMotionSensors)() = nullptr;
    bool (*isGyroAvailable)() = nullptr;
    void (*setGyroUpdateInterval)(float seconds) = nullptr;

    // OpenGL ES contexts (opaque) and the main display's rendering set-up.
    void* (*getMainEAGLContext)() = nullptr;
    void* (*getMainDisplayEAGLContext)() = nullptr;
    void (*initMainDisplayRendering)(int* width, int* height) = nullptr;
    void (*setCurrentEAGLContext)(void* context) = nullptr;
    // Whether the shell's contexts are real ones: the device of the selected API is then created
    // (InitializeGfxDevice); absent or false, the null device stands in (a run without a GPU).
    bool (*createsGraphicsDevice)() = nullptr;

    // Metal (opaque: a MetalDevice*, a MetalBundle* and the main surface's MetalCommandQueue*; null
    // without Metal), the display manager's frame start and the OS 8.1 flag.
    void* (*getMetalDevice)() = nullptr;
    void* (*getMetalBundle)() = nullptr;
    void* (*getMainMetalSurfaceObject)() = nullptr;
    void (*startFrameRendering)() = nullptr;
    bool (*osAtLeast8_1)() = nullptr;
    // The system-version flags of the run (kSystemVersionFlag* bits of SystemFontCatalogue.h).
    unsigned (*osVersionFlags)() = nullptr;

    // KavraIsDisplayAvailable: the screen (a Screen*) has a display connection.
    bool (*isDisplayAvailable)(void* screen) = nullptr;
    // The view controllers turn to the device's orientation when the root controller allows it.
    void (*attemptRotationToDeviceOrientation)() = nullptr;

    // Null-terminated static lists.
    const char* const* (*fontDirectories)() = nullptr;
    const char* const* (*fallbackFontNames)() = nullptr;

    // KavraPollGameControllers, at the end of the touch step.
    void (*pollGameControllers)() = nullptr;
    // KavraGetKavraView: the main view (a View*) the main-view-mapped touches are located in.
    void* (*getKavraView)() = nullptr;
    // KavraSetCompensateSensors.
    void (*setCompensateSensors)(bool compensate) = nullptr;
    // Presents the controller on the shell's root view controller (KavraGetRootViewController); the
    // controller takes itself down (ViewController::DismissViewController).
    void (*presentOnRootViewController)(const std::shared_ptr<ViewController>& controller, bool animated) = nullptr;
};

// Copied; null restores the empty table.
void KavraSetShellCallbacks(const KavraShellCallbacks* callbacks);
const KavraShellCallbacks& KavraGetShellCallbacks();
