#pragma once

// The surface steps over the null surface API, for runs without a GPU (--api none) and for the display
// code's tests: each logs its call with its sizes and marks the buffers it makes as existing (non-zero
// names), so the display manager's decisions are observable. The OpenGL ES and Metal helpers
// (GlesHelper.h, MetalHelper.h) forward here while the host's graphics are not in use. Main thread only.

struct KavraDisplaySurfaceBase;
struct KavraDisplaySurfaceGLES;
struct KavraDisplaySurfaceMTL;

namespace nullsurface
{

// Whether multisampling can be used (the multisample capability flag): set at rendering set-up.
bool KavraSurfaceSupportsMSAA();

void InitRenderingGLES();
void InitRenderingMTL();
// A context in the main context's sharegroup; null when the host offers no context.
void* CreateSurfaceContext(void* mainContext);

void SetUpSystemBuffersGLES(KavraDisplaySurfaceGLES* surface);
void SetUpTargetBuffersGLES(KavraDisplaySurfaceGLES* surface);
void SetUpDepthBufferGLES(KavraDisplaySurfaceGLES* surface);
void RegisterEngineSurfacesGLES(KavraDisplaySurfaceGLES* surface);
void TearDownSystemBuffersGLES(KavraDisplaySurfaceGLES* surface);
void TearDownTargetBuffersGLES(KavraDisplaySurfaceGLES* surface);
void TearDownDepthBufferGLES(KavraDisplaySurfaceGLES* surface);
void ReleaseEngineSurfacesGLES(KavraDisplaySurfaceGLES* surface);
void PrepareMainFrameGLES();
void BeginDisplayFrameGLES(KavraDisplaySurfaceGLES* surface);
void EndDisplayFrameGLES(KavraDisplaySurfaceGLES* surface);
void FinishMainFrameGLES();
void PreparePresentGLES(KavraDisplaySurfaceGLES* surface);
void PresentSurfaceGLES(KavraDisplaySurfaceGLES* surface);

void SetUpSystemBuffersMTL(KavraDisplaySurfaceMTL* surface);
void SetUpTargetBuffersMTL(KavraDisplaySurfaceMTL* surface);
void SetUpDepthBufferMTL(KavraDisplaySurfaceMTL* surface);
void RegisterEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface);
void TearDownSystemBuffersMTL(KavraDisplaySurfaceMTL* surface);
void TearDownTargetBuffersMTL(KavraDisplaySurfaceMTL* surface);
void TearDownDepthBufferMTL(KavraDisplaySurfaceMTL* surface);
void ReleaseEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface);
void PrepareMainFrameMTL();
void BeginDisplayFrameMTL(KavraDisplaySurfaceMTL* surface);
void EndDisplayFrameMTL(KavraDisplaySurfaceMTL* surface);
void FinishMainFrameMTL();
void PreparePresentMTL(KavraDisplaySurfaceMTL* surface);
void PresentSurfaceMTL(KavraDisplaySurfaceMTL* surface);

// Makes the surface's context current and keeps the previous one in *saved; End restores it.
void BeginSurfaceContextGuard(KavraDisplaySurfaceBase* surface, void** saved);
void EndEAGLContextGuard(void* saved);
} // namespace nullsurface
