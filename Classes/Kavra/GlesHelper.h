#pragma once

// The OpenGL ES side of the display surfaces: the screen's renderbuffer and framebuffer made from the
// layer's drawable, an optional target texture at another resolution, optional multisample buffers, one
// depth buffer, the engine's render surfaces around them, the contexts each surface draws with, and the
// two present steps. On a run without the host's graphics (--api none, and the display code's tests)
// every step forwards to the null surface steps (NullSurfaceSteps.h). Main thread only.

#include <cstdint>

struct KavraDisplaySurfaceBase;
struct KavraDisplaySurfaceGLES;

// Whether the surfaces are the host's real OpenGL ES (and Metal layer) objects: set by the program from
// its --api option, false otherwise.
void KavraSetHostGraphics(bool real);
bool KavraUsesHostGraphics();

// Capability flags, false until InitRenderingGLES (hasMultisample also set by InitRenderingMTL).
extern bool hasDiscardFramebuffer;
extern bool hasMultisample;
extern bool hasPackedDepthStencil;
// hasMultisample (the null steps' answer on a run without the host's graphics).
bool KavraSurfaceSupportsMSAA();

// The selected API must be 2 or 3 (assertion failure "api == apiOpenGLES2 || api == apiOpenGLES3").
void InitRenderingGLES();
// The flags for an API (2: the current context's extensions; 3: all set).
void SetGLESCapabilityFlags(int api);
// With a shared context: a context of its API in its sharegroup; without: API 3 then 2 as allowed (API 3
// only on system 7.0 or later). Null when none can be made.
void* CreateSurfaceContext(void* sharedContext);
void DestroySurfaceContext(void* context);

struct EAGLContextGuard
{
    void* previous;
    void* made;
};
void BeginEAGLContextGuard(EAGLContextGuard& guard, void* context);
// For a Metal surface (or null) both pointers are null and nothing changes.
void BeginSurfaceContextGuard(EAGLContextGuard& guard, KavraDisplaySurfaceBase* surface);
void EndEAGLContextGuard(EAGLContextGuard& guard);
void SetCurrentEAGLContext(void* context);
void* GetCurrentEAGLContext();
// The API level of a context (2 or 3); 0 for null.
int GetEAGLContextAPI(void* context);

void AttachLayerStorageGLES(void* context, void* layer);
void DetachLayerStorageGLES(void* context);
// Prints "OpenGLES error 0x%04X in %s:%i\n" when glGetError answers an error.
void CheckGLESError(const char* file, int line);
// Errors CheckGLESError printed since the start (for tests).
int GetGLESErrorCount();

void SetUpSystemBuffersGLES(KavraDisplaySurfaceGLES* surface);
void TearDownSystemBuffersGLES(KavraDisplaySurfaceGLES* surface);
void SetUpTargetBuffersGLES(KavraDisplaySurfaceGLES* surface);
void TearDownTargetBuffersGLES(KavraDisplaySurfaceGLES* surface);
void SetUpDepthBufferGLES(KavraDisplaySurfaceGLES* surface);
void TearDownDepthBufferGLES(KavraDisplaySurfaceGLES* surface);
void RegisterEngineSurfacesGLES(KavraDisplaySurfaceGLES* surface);
void ReleaseEngineSurfacesGLES(KavraDisplaySurfaceGLES* surface);
void PrepareMainFrameGLES();
void BeginDisplayFrameGLES(KavraDisplaySurfaceGLES* surface);
void EndDisplayFrameGLES(KavraDisplaySurfaceGLES* surface);
void FinishMainFrameGLES();
// Resolve, pending screen capture, plug-in notice, target blit, discards; then the frame capture of the
// main display (--capture).
void PreparePresentGLES(KavraDisplaySurfaceGLES* surface);
void PresentSurfaceGLES(KavraDisplaySurfaceGLES* surface);
