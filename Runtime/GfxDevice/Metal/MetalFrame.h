#pragma once

// The Metal back end's frame: one command buffer per displayed frame handed between the shell and the
// device, at most one render command encoder open at a time, the active render-target set with the
// lazy opening of its render pass (load and store actions as the surfaces request them), clears,
// viewport and scissor, the Metal render surfaces and the synchronous read-backs.
//
// There is one Metal device per process: this state is file-level, shared by the device and the shell's
// Metal entry points, and used from the rendering (main) thread only. The one exception is
// MetalFrameCompleted, which the command buffer's completion handler calls on the Metal layer's thread.

#include <cstdint>
#include <memory>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ImageReference.h"

struct ColorRGBAf;

// One colour or depth surface: the shared record, then the Metal part.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    // The render target (registered under textureID when the surface has one).
    MetalTexture texture;
    // Colour with samples > 1: the single-sample resolve texture. Depth with stencil: the Stencil8
    // texture. Else null.
    MetalTexture secondTexture;
};

// The active render-target set. Compared byte for byte as a whole: always zero-filled before it is filled
// (MakeMetalTargetSet does both).
struct MetalTargetSet
{
    RenderSurfaceMetal* colors[4];
    RenderSurfaceMetal* depth;
    int32_t colorCount; // 1..4
    int32_t mipLevel;
    int32_t face; // cube face or slice, 0..5
};
// Colour entries beyond count stay null; count clamped to 1..4, face to 0..5, a negative mip to 0.
MetalTargetSet MakeMetalTargetSet(int count, RenderSurfaceMetal* const* colors, RenderSurfaceMetal* depth,
                                  int mipLevel, int face);
bool MetalTargetSetsEqual(const MetalTargetSet& a, const MetalTargetSet& b);

enum MetalPassState
{
    // A target set is chosen but no encoder is open: a clear now becomes the pass's load action.
    kMetalPassPending = 0,
    // An encoder is open on the active set.
    kMetalPassOpen = 1,
    // The pass was ended; the active colour 0 and depth entries were cleared.
    kMetalPassEnded = 2,
};

// Device and command buffer.

// Stored by the device's constructor; null after MetalResetFrameState.
void MetalSetFrameDevice(const MetalDevice& device);
MetalDevice MetalGetFrameDevice();
// Takes the command queue from the shell and, when no command buffer is current, makes one.
void MetalBeginCommandBuffer();
// The current command buffer (null when none); the shell encodes its present on it.
MetalCommandBuffer MetalGetCommandBuffer();
// The same, under the name the shell uses: the frame's command buffer its presents are scheduled on.
MetalCommandBuffer CurrentMetalCommandBuffer();
// Hands the current command buffer to the shell and forgets it; the shell adds its completion handler
// and commits.
MetalCommandBuffer MetalTakeCommandBuffer();
// The open render command encoder, or null.
MetalRenderCommandEncoder MetalGetRenderEncoder();

// Frames.

// Copies the shared fields of both records into the two back-buffer records and takes their textures.
// A null record leaves its back-buffer record as it is.
void MetalSetBackbufferSurfaces(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth);
// The frame start behind the shell's KavraStartFrameMTL: command buffer, back-buffer surfaces (their
// previous contents are not loaded), the back buffer as the active target, the frame index.
void MetalStartFrame(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth, int frameIndex);
// Called from a command buffer's completion handler (any thread): the frame's buffers may be reused.
void MetalFrameCompleted(int frameIndex);
// Told (on the completing thread) each time the completed frame index advances; null removes it. Set by
// the device for its constant ring.
void MetalSetFrameCompletedCallback(void (*callback)(void* user, int frameIndex), void* user);
// The frame index up to which every started frame has completed (-1 before any; it never passes a frame
// still in flight when command buffers complete out of order), and the last one started (-1 before any).
int MetalGetCompletedFrameIndex();
int MetalGetStartedFrameIndex();
// Whether the GPU may still read what was written in a frame: later than the last completed one.
bool MetalIsFrameInFlight(int frameIndex);

RenderSurfaceMetal* MetalGetBackBufferColor();
RenderSurfaceMetal* MetalGetBackBufferDepth();

// Render passes.

// Ends any open pass, makes the set active, viewport and scissor (0, 0, w, h) of colour 0 at the set's
// mip level; pass Pending.
void MetalSetActiveTargets(const MetalTargetSet& set);
const MetalTargetSet& MetalGetActiveTargets();
MetalPassState MetalGetPassState();
// clearFlags: GfxClearFlags bits; the cleared attachments load with Clear.
void MetalBeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil);
// Opens the pass when none is open. After an ended pass the back buffer is made the active target again
// first (with an error: the caller drew without choosing a target).
void MetalEnsureRenderPass();
void MetalEndRenderPass();
// Ends the open encoder without the pass's end-of-pass work; the next draw opens the pass again on the
// same targets (Pending). An ended pass stays ended.
void MetalSetPassPending();
// Pending: the clear becomes the pass's load action. Open: drawn as a quad through the rendering layer.
void MetalClear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil);
void MetalSetViewport(const GfxRect& rect);
void MetalSetScissorRect(const GfxRect& rect);
void MetalDisableScissor();
const GfxRect& MetalGetViewport();
const GfxRect& MetalGetScissorRect();

// Called when a new render encoder opens (it has none of the previous encoder's state); set by the device.
void MetalSetEncoderOpenedCallback(void (*callback)(void* user), void* user);

// Render surfaces.

// A surface record filled with the shared fields (samples clamped to 1..4). flags & 0x40: a texture-less
// surface (samples 1, flags 0x40). Allocates when surface is null.
RenderSurfaceMetal* InitRenderSurfaceMTL(RenderSurfaceMetal* surface, bool color, uint64_t textureID, int width,
                                         int height, int samples, bool backBuffer, uint32_t flags);
// Colour surface of a RenderTextureFormat (dimension 4 a cube); its texture registered under textureID.
RenderSurfaceMetal* CreateRenderColorSurfaceMTL(int format, TextureID textureID, int dimension, uint32_t flags,
                                                int width, int height, int samples);
// depthFormat: 0 none, 1 depth, 2 depth and stencil.
RenderSurfaceMetal* CreateRenderDepthSurfaceMTL(int depthFormat, TextureID textureID, int dimension,
                                                uint32_t flags, int width, int height, int samples);
// Frees the record and drops its textures (the texture ID is the caller's to delete).
void DestroyRenderSurfaceMTL(RenderSurfaceMetal* surface);

// Read-back.

// Pixels read back from a surface: owned memory and the view over it (row 0 is the top row read).
struct MetalReadback
{
    std::unique_ptr<uint8_t[]> pixels;
    ImageReference image;
};
// Ends the open encoder, commits the frame so far and waits for it, then reads (x, y, width, height) of
// the surface, y counted from the bottom. False (with an error) for a rectangle outside the surface or a
// surface without a texture. The caller makes a new command buffer and opens the pass again.
bool ReadbackActiveTarget(RenderSurfaceMetal* surface, int x, int y, int width, int height, MetalReadback& out);

// Drops every object and record of the frame state (the device's destruction and tests).
void MetalResetFrameState();
