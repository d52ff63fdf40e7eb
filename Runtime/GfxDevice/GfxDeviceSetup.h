#pragma once

// Which graphics device the engine gets at start-up. The shell's API choice maps to a renderer kind
// (2 -> 8 OpenGL ES 2.0, 3 -> 11 OpenGL ES 3.0, 4 -> 16 Metal, anything else 4: no device) and the
// real back end of that kind is created directly: there is no fallback from one API to another, and
// no threaded client on this path.

#include <cstdint>

class GfxDevice;

// Creation flags.
enum GfxCreateGfxDeviceFlags : uint32_t
{
    kGfxCreateThreaded = 1 << 0,
    kGfxCreateForceReference = 1 << 1,
    // Create the real back end itself, with no threaded client in front of it.
    kGfxCreateDirect = 1 << 2,
    kGfxCreateNoRealDevice = 1 << 3,
    kGfxCreateNoWorkerThread = 1 << 4
};

// The renderer kind of a rendering-API code: 8, 11, 16, or 4 for any other code.
int GetRendererKindForAPI(int api);

// The back end of the kind, or null (no back end for the kind, or its creation failed). flag is handed
// on and not used here.
GfxDevice* CreateRealGfxDevice(int rendererKind, bool flag);

// The factories of the three back ends: each fills the capability record and constructs its device;
// null until the back end is built into this program.
GfxDevice* CreateGfxDeviceGLES20();
GfxDevice* CreateGfxDeviceGLES30();
GfxDevice* CreateGfxDeviceMetal();

// Replaces the factory of a renderer kind (8, 11 or 16; others are ignored). Null restores the built-in
// one. For tests.
using GfxDeviceFactory = GfxDevice* (*)();
void SetGfxDeviceFactoryForTests(int rendererKind, GfxDeviceFactory factory);
// Replaces the processor count the threaded bit is decided from; null restores GetProcessorCount. For
// tests.
void SetGfxProcessorCountForTests(int (*processorCount)());

// Creates the device for the shell's API choice and installs it as the main device; false (and no
// device) when there is none. Runs once at start-up on the main thread, after the shell made its
// context current.
bool InitializeGfxDevice();
// The flags and kind of the last InitializeGfxDevice (for the start-up report and tests).
uint32_t GetLastGfxDeviceCreationFlags();
int GetLastGfxDeviceRendererKind();

// Re-creates engine resources after a lost context: bit 2 every texture unloaded and uploaded again,
// then bit 1 the shaders reloaded, then bit 0 the back buffer made active and every render texture
// released.
enum
{
    kGfxReloadRenderTextures = 1 << 0,
    kGfxReloadShaders = 1 << 1,
    kGfxReloadTextures = 1 << 2,
    kGfxReloadAll = 7
};
void ReloadGfxResources(uint32_t flags);
