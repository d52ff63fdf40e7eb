#pragma once

#include <cstddef>
#include <cstdint>

class MetalBundle;
class MetalCommandQueue;
class MetalDevice;
struct ColorRGBAf;
// What the graphics device needs of the layers above it, one small interface per neighbour: the
// application shell, the player's plug-in registry and the texture and shader systems. Each owner
// installs its implementation at start-up; without one the device gets neutral answers (no API chosen,
// statistics and plug-in events go nowhere, nothing is reloaded). Main thread only.

class IGfxShellServices
{
public:
    virtual ~IGfxShellServices() = default;
    // The rendering API the shell chose at launch: 2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal, 0 none.
    virtual int GetSelectedRenderingAPI() = 0;
    // The frame's timings and the device's current statistics to the shell's present callback: what every
    // back end's PresentToScreen does.
    virtual void SendFrameStats() = 0;

    // What the OpenGL ES factories and the capability rules ask of the platform. The defaults answer for
    // a host without a shell: no context, the foundation's physical memory, generation 0, no OS range.
    //
    // Sets up the main display's rendering for an OpenGL ES device (api 2 or 3), makes the main display's
    // context current and reports the rendering size; false when no context could be made current.
    virtual bool SetupGLESRendering(int api, int& width, int& height);
    // Physical memory in megabytes; 0 when unknown.
    virtual int GetPhysicalMemoryMB();
    // The hardware model's generation code.
    virtual int GetDeviceGeneration();
    // lowest <= OS version < limit, numerically.
    virtual bool IsOSVersionInRange(const char* lowest, const char* limit);

    // The OpenGL ES context of the main display: made current on the calling thread, or no context current
    // there. The defaults do nothing.
    virtual void MakeMainContextCurrent();
    virtual void ClearCurrentContext();
    // The answer for the device's IsValidState (default true).
    virtual bool IsGraphicsDeviceValid();
    // Whether the rendering context was lost: false when the question cannot be answered, else true with
    // lost set (the default answers "not lost").
    virtual bool CheckContextLost(bool& lost);
    // Called last by the OpenGL ES 3.0 device's destructor (the default does nothing).
    virtual void OnGfxDeviceDestroyed();

    // What the Metal device asks of the shell. The defaults answer for a shell without Metal: no device,
    // no bundle, no queue, a 0x0 display, OS 8.1 or later.
    //
    // The Metal device made when the shell chose Metal; left null when Metal could not be loaded.
    virtual void GetMetalDevice(MetalDevice& device);
    // The framework bundle the descriptor and state classes are looked up in; null without Metal.
    virtual MetalBundle* GetMetalBundle();
    // The command queue of the main display's Metal surface (read at every command-buffer start).
    virtual void GetMainMetalCommandQueue(MetalCommandQueue& queue);
    // Computes the default rendering size and sets up the main display's rendering for Metal.
    virtual void InitMainDisplayRendering(int& width, int& height);
    // The engine starts rendering a frame (once per new frame index).
    virtual void StartFrameRendering();
    // Whether the OS version is at least 8.1 (decides how the Metal depth-stencil faces are set).
    virtual bool OSAtLeast8_1();
};
// Null uninstalls. Not owned.
void SetGfxShellServices(IGfxShellServices* services);
IGfxShellServices* GetGfxShellServices();

class IGfxPluginEventServices
{
public:
    virtual ~IGfxPluginEventServices() = default;
    // Every registered native plug-in's render-event callback with the event ID, each bracketed by
    // BeginExternalRendering and EndExternalRendering on the real device.
    virtual void DispatchPluginRenderEvent(int eventID) = 0;
};
void SetGfxPluginEventServices(IGfxPluginEventServices* services);

// What the graphics device asks of the rendering pipeline: the render manager's window rectangle and the
// drawn clear. Installed by the rendering layer (Runtime/Camera); without it the window rectangle is not
// kept and quad clears draw nothing.
class IGfxRenderingServices
{
public:
    virtual ~IGfxRenderingServices() = default;
    // The render manager's window rectangle in pixels; registered cameras learn that the size changed.
    virtual void SetWindowRect(float x, float y, float width, float height) = 0;
    // Clears the current target by drawing a quad in the colour (clearFlags: GfxClearFlags), for back ends
    // that cannot clear a target once drawing into it has begun.
    virtual void ClearWithQuad(uint32_t clearFlags, const ColorRGBAf& color) = 0;
};
void SetGfxRenderingServices(IGfxRenderingServices* services);
IGfxRenderingServices* GetGfxRenderingServices();
IGfxPluginEventServices* GetGfxPluginEventServices();

// Pixel work the device hands to the image layer: converting copies, flips and software decoding of the
// compressed families. Installed by the texture and image code; without it the device converts and
// decodes nothing (uploads that need it are refused with an error).
struct ImageReference;
class IGfxImageServices
{
public:
    virtual ~IGfxImageServices() = default;
    // Copies source into destination (same size), converting the pixel format; false when either view
    // has no data or the formats cannot be converted.
    virtual bool BlitImage(const ImageReference& destination, const ImageReference& source) = 0;
    // Turns a view upside down in place.
    virtual void FlipImageY(const ImageReference& image) = 0;
    // Decodes one level of a compressed format (sourceBytes long) into R, G, B, A bytes, destinationWidth
    // pixels a row, destinationHeight rows; false when the family cannot be decoded here.
    virtual bool DecompressImage(uint32_t format, int width, int height, const uint8_t* source, int sourceBytes,
                                 int destinationWidth, int destinationHeight, uint8_t* destination) = 0;
};
void SetGfxImageServices(IGfxImageServices* services);
IGfxImageServices* GetGfxImageServices();

// The engine resources a lost context takes with it, re-created by ReloadGfxResources.
class IGfxAssetServices
{
public:
    virtual ~IGfxAssetServices() = default;
    // Every texture unloaded from the device and/or uploaded again, then the dependent caches refreshed.
    virtual void ReloadAllTextures(bool unload, bool upload) = 0;
    virtual void ReloadAllShaders() = 0;
    // The back buffer made the active target, then every render texture released.
    virtual void ReleaseAllRenderTextures() = 0;
};
void SetGfxAssetServices(IGfxAssetServices* services);
IGfxAssetServices* GetGfxAssetServices();

// CPU mesh skinning, owned by the skinned-mesh code: the SkinMeshInfo record (one skinning job's
// description) and its job are that code's. The device copies a record per job, points the copy's
// destination at the mapped vertex stream and runs the job on the job scheduler.
struct SkinMeshInfo;
class IGfxSkinningServices
{
public:
    virtual ~IGfxSkinningServices() = default;
    // Copies info into storage (kSkinMeshRecordBytes, 16-byte aligned), with its destination vertex pointer set to destination.
    virtual void CopySkinMeshInfo(const SkinMeshInfo& info, void* storage, void* destination) = 0;
    // The skinning job over a copied record: deforms the source vertices into its destination.
    virtual void RunSkinMeshJob(void* storage) = 0;
    // Frees the temporary job memory (bone matrices) a record holds: the caller's record when its job is
    // refused, the copy once its job has run. Null is ignored.
    virtual void ReleaseSkinMeshInfo(const SkinMeshInfo* info) = 0;
    // True when the record already names the memory its job writes (a CPU-side output of the caller's):
    // such a job is run where it was asked for, never handed to another thread's buffers.
    virtual bool NamesOutputMemory(const SkinMeshInfo& info) = 0;
};
// Room kept per copied record; a record travels to the threaded device's worker in the first
// kSkinMeshStreamRecordBytes of its copy.
enum
{
    kSkinMeshRecordBytes = 128,
    kSkinMeshStreamRecordBytes = 120
};
void SetGfxSkinningServices(IGfxSkinningServices* services);
IGfxSkinningServices* GetGfxSkinningServices();

// The shader system's property sheets as the device reads them: the global sheet that replays of recorded
// display lists take fresh values from, and the lookup interface of a material's sheet (the shader
// system's sheet type is opaque to the device). Installed by the shader system's start-up; without it
// recorded values are refreshed only from their recorded sources and sheets are not read.
class IShaderPropertySheet;
namespace Surfex
{
class PropertySheet;
}
class IGfxPropertySheetServices
{
public:
    virtual ~IGfxPropertySheetServices() = default;
    // Null while there is none.
    virtual const IShaderPropertySheet* GetGlobalSheet() = 0;
    // Null for null.
    virtual const IShaderPropertySheet* AsShaderPropertySheet(const Surfex::PropertySheet* sheet) = 0;
};
void SetGfxPropertySheetServices(IGfxPropertySheetServices* services);
IGfxPropertySheetServices* GetGfxPropertySheetServices();

// How a program variant handed to the device's DestroySubProgram is freed (on the thread that runs the real
// device). Installed by the shader system's start-up; without it the device frees nothing.
namespace Surfex
{
class SubProgram;
}
class IGfxShaderProgramServices
{
public:
    virtual ~IGfxShaderProgramServices() = default;
    virtual void DeleteSubProgram(Surfex::SubProgram* subProgram) = 0;
    // The variants of one program at once, in order (null entries are ignored); by default one by one.
    virtual void DeleteSubPrograms(Surfex::SubProgram* const* subPrograms, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (subPrograms[i] != nullptr)
                DeleteSubProgram(subPrograms[i]);
    }
};
void SetGfxShaderProgramServices(IGfxShaderProgramServices* services);
IGfxShaderProgramServices* GetGfxShaderProgramServices();
