// The ES 3.0 surface classes, the back-buffer placeholders and the shell's surface paths.

#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"

#include <bit>
#include <limits>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"

namespace
{
// These two pointers own the placeholders. Each is null before its create function has run and
// again after DestroyBackbufferDummiesGLES30, and the getters hand it out as it is.
DummyRenderSurfaceGLES30* s_BackbufferColorDummy = nullptr;
DummyRenderSurfaceGLES30* s_BackbufferDepthDummy = nullptr;

// Infinity cannot be confused with a real bias value, 0 included.
constexpr float kNoBias = std::numeric_limits<float>::infinity();

// Binds a texture on unit 0 through the device's unit records (directly without an ES 3.0 device).
void BindTextureForStorage(TextureID textureID, GLuint name, int dimension)
{
    // With a device the bind has to go through SetTexture, since a direct glBindTexture would
    // leave the device's unit records out of step with GL.
    if (GfxDeviceGLES30* device = GetRealGfxDeviceGLES30())
        device->SetTexture(kShaderFragment, 0, 0, textureID, dimension, kNoBias);
    else
    {
        // glBindTexture acts on the active unit, so the unit is selected first.
        glActiveTexture(GL_TEXTURE0);
        // Dimension 4 selects the cube-map target and any other value the 2D one; the constructors
        // below pass 2 and 4.
        glBindTexture(dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, name);
    }
}

// Releases the texture behind a texture surface: the device's delete when the surface owns it, else only
// the ID's map entry (the GL texture is the shell's).
void ReleaseSurfaceTexture(TextureID textureID, bool owns)
{
    // ID 0 means the surface has no texture, so there is neither a GL object nor a map entry to
    // drop.
    if (textureID == 0)
        return;
    if (!owns)
    {
        RemoveGLTextureName(textureID);
        return;
    }
    if (GfxDeviceGLES30* device = GetRealGfxDeviceGLES30())
        device->DeleteTexture(textureID);
    else if (const GLuint name = GetGLTextureName(textureID); name != 0)
    {
        // The name is read from the map before the entry is removed, as afterwards the GL texture
        // could no longer be found through its ID.
        glDeleteTextures(1, &name);
        RemoveGLTextureName(textureID);
    }
}

bool HasMultisampleRenderToTexture()
{
    // All three conditions are needed: the capability flag, a loaded entry-point table and the
    // entry itself. A true result lets the caller call through the table without null checks of
    // its own.
    return GetGraphicsCaps().hasMultiSampleRTT && g_GLESEntryPoints != nullptr &&
           g_GLESEntryPoints->framebufferTexture2DMultisample != nullptr;
}

void AttachDepthStorage(GLenum format, GLenum target, GLuint name, bool renderbuffer)
{
    // Depth and stencil are attached by separate calls on the same object. GL_DEPTH24_STENCIL8
    // leads to two calls, GL_DEPTH_COMPONENT16 to one. The target is used for textures only; a
    // renderbuffer ignores it.
    const auto attach = [&](GLenum attachment)
    {
        if (renderbuffer)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, name, 0);
    };
    attach(GL_DEPTH_ATTACHMENT);
    if (HasStencilGLES30(format))
        attach(GL_STENCIL_ATTACHMENT);
}
} // namespace

RenderSurfaceGLES30::RenderSurfaceGLES30(Kind kind, GLenum format, int width, int height, int samples)
    : RenderSurfaceBase(), m_Kind(kind), m_Format(format)
{
    // Negative sizes are recorded as 0, because converting -1 to uint32_t would give 4294967295.
    // The sample count is stored unchanged.
    this->width = uint32_t(width > 0 ? width : 0);
    this->height = uint32_t(height > 0 ? height : 0);
    this->samples = samples;
}

RenderTexture2DGLES30::RenderTexture2DGLES30(TextureID textureID, GLenum format, int width, int height,
                                             int samples, bool noStorage)
    : RenderSurfaceGLES30(kTexture2D, format, width, height, samples)
{
    this->textureID = textureID;
    const TransferFormatGLES30 transfer = GetTransferFormatGLES30(format);
    // Without storage no GL call is made and the ID is only recorded. Ownership still defaults to
    // true, so a caller wrapping a foreign texture must clear it with SetOwnsStorage.
    if (noStorage)
        return;
    const GLuint name = EnsureGLTextureName(textureID);
    BindTextureForStorage(textureID, name, 2);
    // The null pointer reserves level 0 with undefined contents. The storage is single-sampled
    // whatever the sample count says; that count matters only when the texture is attached.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, transfer.format, transfer.type, nullptr);
}

RenderTexture2DGLES30::~RenderTexture2DGLES30()
{
    ReleaseSurfaceTexture(TextureID(textureID), m_OwnsStorage);
}

void RenderTexture2DGLES30::AttachAsColor(int index, int)
{
    // The GL name is looked up at each attach and not cached, so a name newly mapped to the ID is
    // picked up.
    const GLuint name = GetGLTextureName(TextureID(textureID));
    const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + index);
    // The extension call renders with several samples and resolves them into the single-sampled
    // texture. Without it, a surface of 4 samples is attached like one of 1 sample.
    if (samples > 1 && HasMultisampleRenderToTexture())
        g_GLESEntryPoints->framebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name, 0,
                                                           samples);
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name, 0);
}

void RenderTexture2DGLES30::AttachAsDepth(int)
{
    AttachDepthStorage(m_Format, GL_TEXTURE_2D, GetGLTextureName(TextureID(textureID)), false);
}

RenderTextureCubeGLES30::RenderTextureCubeGLES30(TextureID textureID, GLenum format, int width, int height)
    : RenderSurfaceGLES30(kTextureCube, format, width, height, 1)
{
    this->textureID = textureID;
    const TransferFormatGLES30 transfer = GetTransferFormatGLES30(format);
    const GLuint name = EnsureGLTextureName(textureID);
    BindTextureForStorage(textureID, name, 4);
    // The six face targets are consecutive enum values, so adding 0..5 reaches each of them: 0 is
    // positive X and 5 is negative Z. Each face needs its own level 0 before the cube can be
    // complete.
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(format), width, height, 0,
                     transfer.format, transfer.type, nullptr);
}

// The cube's texture is released as the 2D surface's is: nothing else would ever delete it.
RenderTextureCubeGLES30::~RenderTextureCubeGLES30()
{
    ReleaseSurfaceTexture(TextureID(textureID), m_OwnsStorage);
}

void RenderTextureCubeGLES30::AttachAsColor(int index, int face)
{
    // A face of -1 is clamped to 0 and attaches positive X, so the target stays one of the six
    // face enums.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + index),
                           GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampCubeFaceGLES30(face)),
                           GetGLTextureName(TextureID(textureID)), 0);
}

void RenderTextureCubeGLES30::AttachAsDepth(int face)
{
    AttachDepthStorage(m_Format, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampCubeFaceGLES30(face)),
                       GetGLTextureName(TextureID(textureID)), false);
}

RenderBufferGLES30::RenderBufferGLES30(GLenum format, int width, int height, int samples, GLuint existing)
    : RenderSurfaceGLES30(kRenderBuffer, format, width, height, samples)
{
    // An adopted renderbuffer already has its storage, so format, size and samples are only
    // recorded here and must describe what the caller made.
    if (existing != 0)
    {
        m_Name = existing;
        m_OwnsStorage = false;
        return;
    }
    // Storage calls act on the bound renderbuffer, hence generate, bind, allocate in this order.
    // The new renderbuffer stays bound afterwards.
    glGenRenderbuffers(1, &m_Name);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Name);
    // Sample counts of 0 and 1 take the plain call. From 2 on, the run-time entry point is
    // preferred and the core ES 3.0 function is the fallback.
    if (samples < 2)
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    else if (g_GLESEntryPoints != nullptr && g_GLESEntryPoints->renderbufferStorageMultisample != nullptr)
        g_GLESEntryPoints->renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    // An adopted name fails the ownership test, and a name dropped by ForgetName is 0, so neither
    // is deleted.
    if (m_Name != 0 && m_OwnsStorage)
        glDeleteRenderbuffers(1, &m_Name);
    // A shell renderbuffer keeps the texture ID it was given so that a re-creation can reuse it.
    if (textureID != 0)
        RemoveGLTextureName(TextureID(textureID));
}

void RenderBufferGLES30::AttachAsColor(int index, int)
{
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + index), GL_RENDERBUFFER, m_Name);
}

void RenderBufferGLES30::AttachAsDepth(int)
{
    AttachDepthStorage(m_Format, GL_RENDERBUFFER, m_Name, true);
}

RenderBufferCubeGLES30::RenderBufferCubeGLES30(GLenum format, int width, int height, int samples)
    : RenderSurfaceGLES30(kRenderBufferCube, format, width, height, samples)
{
    // The loop variable is a reference to the pointer, so the assignment fills the array itself.
    // Passing 0 as the existing name makes each face generate and own a renderbuffer.
    for (RenderBufferGLES30*& face : m_Faces)
        face = NewSurfaceGLES30<RenderBufferGLES30>(format, width, height, samples, GLuint(0));
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    // The faces belong to this object alone, and deleting them releases their GL renderbuffers.
    for (RenderBufferGLES30* face : m_Faces)
        DeleteSurfaceGLES30(face);
}

void RenderBufferCubeGLES30::AttachAsColor(int index, int face)
{
    // Clamping keeps the index inside the six-entry array. The face's own method ignores its face
    // argument, so -1 is passed on.
    m_Faces[ClampCubeFaceGLES30(face)]->AttachAsColor(index, -1);
}

void RenderBufferCubeGLES30::AttachAsDepth(int face)
{
    m_Faces[ClampCubeFaceGLES30(face)]->AttachAsDepth(-1);
}

// Format 0 and empty attach methods: it carries a size and flags but has no GL object behind it.
DummyRenderSurfaceGLES30::DummyRenderSurfaceGLES30(int width, int height)
    : RenderSurfaceGLES30(kDummy, 0, width, height, 1)
{
}

void DummyRenderSurfaceGLES30::Resize(int newWidth, int newHeight)
{
    // The same clamp as in the base constructor; no GL storage has to be resized.
    width = uint32_t(newWidth > 0 ? newWidth : 0);
    height = uint32_t(newHeight > 0 ? newHeight : 0);
}

void DeleteSurfaceGLES30(RenderSurfaceGLES30* surface)
{
    // The label must match the one in NewSurfaceGLES30. The virtual base destructor makes this
    // work for each surface class. Cached framebuffers are not touched here; DestroySurfaceGLES30
    // deals with them first.
    KAVRA_DELETE(surface, kMemGfxDevice);
}

RenderSurfaceHandle CreateBackbufferColorDummyGLES30()
{
    // An earlier placeholder is replaced, so handles from a previous call are dead after this. On
    // the first call the pointer is null and the delete does nothing.
    DeleteSurfaceGLES30(s_BackbufferColorDummy);
    s_BackbufferColorDummy = NewSurfaceGLES30<DummyRenderSurfaceGLES30>(0, 0);
    s_BackbufferColorDummy->backBuffer = 1;
    s_BackbufferColorDummy->colorSurface = 1;
    return s_BackbufferColorDummy;
}

RenderSurfaceHandle CreateBackbufferDepthDummyGLES30()
{
    // Same replacement rule as for the colour placeholder; only the colorSurface flag differs.
    DeleteSurfaceGLES30(s_BackbufferDepthDummy);
    s_BackbufferDepthDummy = NewSurfaceGLES30<DummyRenderSurfaceGLES30>(0, 0);
    s_BackbufferDepthDummy->backBuffer = 1;
    s_BackbufferDepthDummy->colorSurface = 0;
    return s_BackbufferDepthDummy;
}

DummyRenderSurfaceGLES30* GetBackbufferColorDummyGLES30()
{
    return s_BackbufferColorDummy;
}

DummyRenderSurfaceGLES30* GetBackbufferDepthDummyGLES30()
{
    return s_BackbufferDepthDummy;
}

void DestroyBackbufferDummiesGLES30()
{
    DeleteSurfaceGLES30(s_BackbufferColorDummy);
    DeleteSurfaceGLES30(s_BackbufferDepthDummy);
    // Clearing both pointers keeps a later create or destroy call from freeing the same objects
    // again.
    s_BackbufferColorDummy = s_BackbufferDepthDummy = nullptr;
}

namespace
{
// All checks come before the previous surface is touched, so on a null result it is still alive
// and still the caller's. After success its handle must not be used again.
RenderSurfaceHandle CreateShellSurface(RenderSurfaceHandle previous, bool color, GLuint texture,
                                       GLuint renderbuffer, int width, int height, GLenum format, int samples,
                                       bool backBuffer)
{
    GfxDeviceGLES30* device = GetRealGfxDeviceGLES30();
    if (device == nullptr)
        return nullptr;
    // Only negative sizes are refused; 0 passes.
    if (width < 0 || height < 0)
    {
        ErrorString(FormatString("Surface of %dx%d is not valid", width, height));
        return nullptr;
    }
    // The shell's objects are adopted as they are: a name GL does not know as one would attach nothing.
    if (texture != 0 ? !glIsTexture(texture) : (renderbuffer != 0 && !glIsRenderbuffer(renderbuffer)))
    {
        ErrorString(FormatString("Surface of the shell names %s %u, which is not one",
                                 texture != 0 ? "texture" : "renderbuffer",
                                 texture != 0 ? texture : renderbuffer));
        return nullptr;
    }
    // The ID is copied out before the previous surface is destroyed below. A previous surface with
    // ID 7 yields 7 again, so users of that ID keep working; without one, the device makes a new
    // ID.
    const TextureID id = previous != nullptr && previous->textureID != 0 ? TextureID(previous->textureID)
                                                                         : device->CreateTextureID();
    // The previous surface only lends its ID: it is released here (the shell's objects are kept), so that
    // neither it nor the framebuffers keyed by it outlive the re-creation.
    if (previous != nullptr)
        DestroySurfaceGLES30(previous);
    // This has to follow the destruction above, which removes the map entry of the same ID and
    // would otherwise erase the new name.
    if (texture != 0)
        SetGLTextureName(id, texture);
    // Counts of 0 or below become 1, the single-sampled case.
    const int sampleCount = samples > 1 ? samples : 1;
    RenderSurfaceGLES30* surface = nullptr;
    // A texture wins when both names are given. With neither, the renderbuffer constructor
    // receives 0 and creates a renderbuffer that the surface owns.
    if (texture != 0)
    {
        surface = NewSurfaceGLES30<RenderTexture2DGLES30>(id, format, width, height, sampleCount, true);
        // Ownership starts out true, and leaving it so would delete the shell's texture together
        // with the surface.
        surface->SetOwnsStorage(false);
    }
    else
        surface = NewSurfaceGLES30<RenderBufferGLES30>(format, width, height, sampleCount, renderbuffer);
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = backBuffer ? 1 : 0;
    // The texture constructor has already stored the ID. A renderbuffer does not use it for
    // attaching and carries it only to lend it to the next re-creation.
    if (texture == 0)
        surface->textureID = id;
    return ToHandleGLES30(surface);
}
} // namespace

RenderSurfaceHandle CreateColorSurfaceGLES30(RenderSurfaceHandle previous, GLuint texture,
                                             GLuint renderbuffer, int width, int height, bool use32bit,
                                             int samples, bool backBuffer)
{
    // The flag picks a colour table index: 0 gives GL_RGBA8 and 4 gives GL_RGB565.
    return CreateShellSurface(previous, true, texture, renderbuffer, width, height,
                              GetColorInternalFormatGLES30(use32bit ? 0 : 4), samples, backBuffer);
}

RenderSurfaceHandle CreateDepthSurfaceGLES30(RenderSurfaceHandle previous, GLuint texture,
                                             GLuint renderbuffer, int width, int height, bool, int samples,
                                             bool backBuffer)
{
    // Depth format 2 gives GL_DEPTH24_STENCIL8 whatever the unnamed flag says, so the surface is
    // attached as both depth and stencil.
    return CreateShellSurface(previous, false, texture, renderbuffer, width, height,
                              GetDepthRenderbufferInternalFormatGLES30(2), samples, backBuffer);
}

void DestroySurfaceGLES30(RenderSurfaceHandle handle)
{
    if (handle == nullptr)
        return;
    RenderSurfaceGLES30* surface = ToSurfaceGLES30(handle);
    // The device must forget the surface while the pointer is still valid. A cached framebuffer
    // left behind would refer to freed memory, and a later surface at the same address could match
    // it.
    if (GfxDeviceGLES30* device = GetRealGfxDeviceGLES30())
        device->ForgetSurface(surface);
    DeleteSurfaceGLES30(surface);
}
