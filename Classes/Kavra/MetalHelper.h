#pragma once

// The Metal side of the display surfaces (over the Metal layer of Platform/MetalShim on this host). On a
// run without the host's graphics every step forwards to the null surface steps. Main thread only,
// except the command buffer's completion handler.

#include <cstdint>

struct KavraDisplaySurfaceMTL;

// The frame number, incremented atomically (full barrier) as each frame starts.
uint32_t GetMetalFrameCounter();
// A display surface's command queue on the surface's device (a MetalCommandQueue*; a null-surface name
// without the host's graphics), and its release.
void* NewSurfaceCommandQueue(void* device);
void ReleaseSurfaceCommandQueue(void* queue);

void InitRenderingMTL();
void SetUpSystemBuffersMTL(KavraDisplaySurfaceMTL* surface);
void TearDownSystemBuffersMTL(KavraDisplaySurfaceMTL* surface);
void SetUpTargetBuffersMTL(KavraDisplaySurfaceMTL* surface);
void TearDownTargetBuffersMTL(KavraDisplaySurfaceMTL* surface);
void SetUpDepthBufferMTL(KavraDisplaySurfaceMTL* surface);
void TearDownDepthBufferMTL(KavraDisplaySurfaceMTL* surface);
void RegisterEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface);
void ReleaseEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface);
void BeginDisplayFrameMTL(KavraDisplaySurfaceMTL* surface);
void EndDisplayFrameMTL(KavraDisplaySurfaceMTL* surface);
void PrepareMainFrameMTL();
void FinishMainFrameMTL();
void PreparePresentMTL(KavraDisplaySurfaceMTL* surface);
// Schedules the drawable's presentation on the frame's command buffer (counted on the layer); nothing
// without a drawable or a command buffer.
void PresentSurfaceMTL(KavraDisplaySurfaceMTL* surface);
// Told, on the completion thread, the frame number each completion handler reported (tests).
void SetMetalFrameEndRecorderForTests(void (*recorder)(int frame));
