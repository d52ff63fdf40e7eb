#pragma once

// Render surfaces of the OpenGL ES 3.0 device: every colour and depth target is one of five classes (a 2D
// texture, a cube-map texture, a renderbuffer, six renderbuffers, or nothing), each able to attach itself
// to the framebuffer bound at the time. Surface handles point at the shared record (RenderSurfaceBase);
// ToSurfaceGLES30 and ToHandleGLES30 convert. Also the fixed format tables of render targets and the ES 3.0
// side of the shell's surface entry points. Main thread (the context's thread) only.

#include <cstdint>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

// Render-texture format -> internal format; 1 and 3 (depth formats) give 0, codes outside 0..19 GL_RGBA8.
GLenum GetColorInternalFormatGLES30(int renderTextureFormat);
// Depth format (0 none, 1 16-bit, 2 24-bit) -> internal format of a depth texture; 0 outside 1..2.
GLenum GetDepthTextureInternalFormatGLES30(int depthFormat);
// Depth format -> internal format of a depth renderbuffer (always with 8 stencil bits); 0 outside 0..2.
GLenum GetDepthRenderbufferInternalFormatGLES30(int depthFormat);
struct TransferFormatGLES30
{
    GLenum format;
    GLenum type;
};
// The (format, type) pair glTexImage2D takes for a sized internal format; (0, 0) when it has none.
TransferFormatGLES30 GetTransferFormatGLES30(GLenum internalFormat);
// Internal formats that carry stencil as well as depth.
inline bool HasStencilGLES30(GLenum internalFormat)
{
    return internalFormat == GL_DEPTH24_STENCIL8 || internalFormat == GL_DEPTH32F_STENCIL8;
}

class RenderSurfaceGLES30 : public RenderSurfaceBase
{
public:
    enum Kind : int32_t
    {
        kTexture2D = 0,
        kTextureCube = 1,
        kRenderBuffer = 2,
        kRenderBufferCube = 3,
        kDummy = 4
    };
    enum : uint32_t
    {
        kDiscardPending = 1u << 0
    };

    virtual ~RenderSurfaceGLES30() = default;
    // Attach to the framebuffer bound to GL_FRAMEBUFFER: colour attachment index, cube face (-1 none).
    virtual void AttachAsColor(int index, int face) = 0;
    virtual void AttachAsDepth(int face) = 0;

    Kind GetKind() const { return m_Kind; }
    GLenum GetFormat() const { return m_Format; }
    bool IsDummy() const { return m_Kind == kDummy; }
    bool IsDiscardPending() const { return (m_PendingFlags & kDiscardPending) != 0; }
    void SetDiscardPending(bool pending)
    {
        m_PendingFlags = pending ? (m_PendingFlags | kDiscardPending) : (m_PendingFlags & ~kDiscardPending);
    }
    // Storage handed in by the shell stays the shell's: destroying the surface releases no GL object.
    bool OwnsStorage() const { return m_OwnsStorage; }
    virtual void SetOwnsStorage(bool owns) { m_OwnsStorage = owns; }

protected:
    RenderSurfaceGLES30(Kind kind, GLenum format, int width, int height, int samples);

    Kind m_Kind;
    GLenum m_Format;
    uint32_t m_PendingFlags = 0;
    bool m_OwnsStorage = true;
};

inline RenderSurfaceGLES30* ToSurfaceGLES30(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES30*>(handle);
}
inline RenderSurfaceHandle ToHandleGLES30(RenderSurfaceGLES30* surface)
{
    return surface;
}

class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
public:
    // Allocates level 0 of the ID's texture (named on first use) unless noStorage.
    RenderTexture2DGLES30(TextureID textureID, GLenum format, int width, int height, int samples,
                          bool noStorage);
    ~RenderTexture2DGLES30() override;
    void AttachAsColor(int index, int face) override;
    void AttachAsDepth(int face) override;
};

class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTextureCubeGLES30(TextureID textureID, GLenum format, int width, int height);
    ~RenderTextureCubeGLES30() override;
    void AttachAsColor(int index, int face) override;
    void AttachAsDepth(int face) override;
};

class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    // With a non-zero existing name that renderbuffer is adopted (and not owned) and nothing is made.
    RenderBufferGLES30(GLenum format, int width, int height, int samples, GLuint existing);
    ~RenderBufferGLES30() override;
    void AttachAsColor(int index, int face) override;
    void AttachAsDepth(int face) override;
    GLuint GetName() const { return m_Name; }
    // Context loss: the name is forgotten, never deleted.
    void ForgetName() { m_Name = 0; }

private:
    GLuint m_Name = 0;
};

class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(GLenum format, int width, int height, int samples);
    ~RenderBufferCubeGLES30() override;
    void AttachAsColor(int index, int face) override;
    void AttachAsDepth(int face) override;
    RenderBufferGLES30* GetFace(int face) const { return m_Faces[face]; }

private:
    RenderBufferGLES30* m_Faces[6] = {};
};

class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    DummyRenderSurfaceGLES30(int width, int height);
    void AttachAsColor(int, int) override {}
    void AttachAsDepth(int) override {}
    void Resize(int width, int height);
};

// Cube face -1..7 and beyond kept to 0..5.
inline int ClampCubeFaceGLES30(int face)
{
    return face < 0 ? 0 : face > 5 ? 5 : face;
}

// Labelled allocation of surfaces (the GfxDevice label).
template <class T, class... Args> T* NewSurfaceGLES30(Args&&... args)
{
    return KAVRA_NEW(T, kMemGfxDevice)(std::forward<Args>(args)...);
}
// Runs the destructor and frees; null is ignored.
void DeleteSurfaceGLES30(RenderSurfaceGLES30* surface);

// The back-buffer placeholders (0 x 0 until the shell's surfaces give them a size), made by the device.
RenderSurfaceHandle CreateBackbufferColorDummyGLES30();
RenderSurfaceHandle CreateBackbufferDepthDummyGLES30();
DummyRenderSurfaceGLES30* GetBackbufferColorDummyGLES30();
DummyRenderSurfaceGLES30* GetBackbufferDepthDummyGLES30();
// Frees both placeholders (device destruction).
void DestroyBackbufferDummiesGLES30();

// Shell paths (API codes other than 1 and 2). The previous surface lends its texture ID and is released
// (without touching the shell's GL objects); a new surface is returned. Null without an ES 3.0 device or
// for a negative size.
RenderSurfaceHandle CreateColorSurfaceGLES30(RenderSurfaceHandle previous, GLuint texture,
                                             GLuint renderbuffer, int width, int height, bool use32bit,
                                             int samples, bool backBuffer);
RenderSurfaceHandle CreateDepthSurfaceGLES30(RenderSurfaceHandle previous, GLuint texture,
                                             GLuint renderbuffer, int width, int height, bool stencil,
                                             int samples, bool backBuffer);
// Drops the cached framebuffers using the surface, then frees it; the shell's GL objects are kept.
void DestroySurfaceGLES30(RenderSurfaceHandle surface);
