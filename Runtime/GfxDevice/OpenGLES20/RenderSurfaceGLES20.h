#pragma once

// Render surfaces and framebuffers of the OpenGL ES 2.0 device: the surface record, the set of surfaces
// bound together (a setup), framebuffers made once per setup, lazy binding with the clear and discard
// requests that ride on it, resolve, grab and read-back, and the ES 2.0 side of the shell's surface entry
// points.

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

class GfxDeviceGLES20;

struct RenderSurfaceGLES2 : RenderSurfaceBase
{
    // Discard the contents when the surface stops being bound.
    uint8_t discardRequested = 0;
    // Clear the surface when it is next bound.
    uint8_t clearRequested = 0;
    GLuint renderbuffer = 0;
    // Colour: a render-texture format. Depth: 0 none, 1 16-bit, 2 24-bit with stencil.
    uint32_t format = 0;
    // Colour: 2 = 2D, 4 = cube. Depth: packed depth-stencil (0/1).
    uint32_t dimensionOrPacked = 0;

    uint32_t GetDimension() const { return dimensionOrPacked; }
    bool IsPacked() const { return dimensionOrPacked != 0; }
};
// The shared record comes first, whole; the ES 2.0 fields follow it.
static_assert(sizeof(RenderSurfaceGLES2) == sizeof(RenderSurfaceBase) + 16,
              "the ES 2.0 surface follows the shared record");

// What is bound together. Missing surfaces are the placeholders, never null.
struct RenderTargetSetupGLES
{
    RenderSurfaceGLES2* color[4] = {};
    RenderSurfaceGLES2* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t face = -1;

    bool operator==(const RenderTargetSetupGLES& other) const;
    bool operator<(const RenderTargetSetupGLES& other) const;
};

// Colour render-texture format -> GL format and type for a texture; false when it has no texture layout.
bool GetColorTextureLayoutGLES2(int format, uint32_t flags, GLenum& glFormat, GLenum& glType);
// The GL pair an image format is read in (1, 3, 4, 5, 7); false for others and for 5 (no pair).
bool GetReadbackPairGLES2(uint32_t imageFormat, GLenum& glFormat, GLenum& glType);
// Whether a render-texture format is a depth format (1, 3).
inline bool IsDepthRenderTextureFormatGLES2(uint32_t format)
{
    return format == 1 || format == 3;
}

// The render-target state of one ES 2.0 device (owned by it).
class RenderTargetsGLES2
{
public:
    explicit RenderTargetsGLES2(GfxDeviceGLES20& device);
    ~RenderTargetsGLES2();

    RenderSurfaceGLES2* GetBackBufferColor() { return &m_BackBufferColor; }
    RenderSurfaceGLES2* GetBackBufferDepth() { return &m_BackBufferDepth; }
    RenderSurfaceGLES2* GetColorPlaceholder() { return &m_ColorPlaceholder; }
    RenderSurfaceGLES2* GetDepthPlaceholder() { return &m_DepthPlaceholder; }
    const RenderTargetSetupGLES& GetActiveSetup() const { return m_Active; }
    const RenderTargetSetupGLES& GetBoundSetup() const { return m_Bound; }
    bool IsBound() const { return m_IsBound; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    // The colour format read from the system framebuffer (0, 4, 5, 6).
    int GetBackBufferColorFormat() const { return m_BackBufferColorFormat; }

    RenderSurfaceGLES2* CreateColorSurface(TextureID textureID, int width, int height, int samples, int dim,
                                           int format, uint32_t flags);
    RenderSurfaceGLES2* CreateDepthSurface(TextureID textureID, int width, int height, int samples,
                                           int depthFormat, uint32_t flags);
    // Releases GL objects and framebuffers using it; the caller frees the record.
    void DestroySurface(RenderSurfaceGLES2* surface);
    // Whether the setup changed.
    bool SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          int face);
    void ApplyRenderTargets();
    void SetViewport(const GfxRect& rect);
    void SetScissor(const GfxRect& rect);
    bool ActiveColorCanTakeColor() const;
    bool IsActiveColorMultisampled() const;
    int GetActiveColorFormat() const;
    void DiscardContents(RenderSurfaceGLES2* surface);
    void RequestBackBufferClear();
    void DiscardBackBufferDepthIfBound();
    void ResolveColorSurface(RenderSurfaceGLES2* source, RenderSurfaceGLES2* destination);
    void GrabIntoRenderTexture(RenderSurfaceGLES2* destination, int x, int y, int width, int height);
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY);
    // Forgets every framebuffer (context loss): names are not deleted.
    void ForgetFramebuffers();
    void CaptureSystemFramebuffer();

    // Shell paths.
    void RegisterSurfaceFramebuffer(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth, GLuint framebuffer);
    void SetSurfaceAsRenderTarget(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth);
    void SetBackbufferSurfaces(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth);

    GLuint GetFramebufferForSetup(const RenderTargetSetupGLES& setup);

private:
    void CreateColorStorage(RenderSurfaceGLES2& surface);
    void CreateDepthStorage(RenderSurfaceGLES2& surface);
    void HonourDiscardRequests();
    void HonourClearRequests(const RenderTargetSetupGLES& setup);
    RenderSurfaceGLES2* MakeTemporaryResolveSurface();
    void ResolveInto(RenderSurfaceGLES2* destination);

    GfxDeviceGLES20& m_Device;
    RenderSurfaceGLES2 m_ColorPlaceholder;
    RenderSurfaceGLES2 m_DepthPlaceholder;
    RenderSurfaceGLES2 m_BackBufferColor;
    RenderSurfaceGLES2 m_BackBufferDepth;
    RenderTargetSetupGLES m_BackBufferSetup;
    RenderTargetSetupGLES m_Active;
    RenderTargetSetupGLES m_Bound;
    bool m_IsBound = false;
    bool m_SystemFramebufferCaptured = false;
    int m_BackBufferColorFormat = 0;
    std::map<RenderTargetSetupGLES, GLuint> m_Framebuffers;
    GfxRect m_Viewport;
    GfxRect m_Scissor;
};
