/*
 * Keeps the render targets of a GLES 2 device: it allocates storage for colour and depth surfaces,
 * caches one framebuffer name per combination of attachments, and switches between them lazily.
 * SetRenderTargets only records the wanted setup in m_Active; ApplyRenderTargets later binds it,
 * copies it to m_Bound and sends the stored viewport and scissor. Discard requests are spent when
 * a target is left, clear requests when one is bound. Resolve, grab and readback work on the bound
 * framebuffer, so grab and readback apply the pending setup first. The system framebuffer must be
 * captured before anything else is bound.
 */
#include "Runtime/GfxDevice/OpenGLES20/RenderSurfaceGLES20.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

namespace
{
// Looked up on each call, so a table installed later in g_GLESEntryPoints is picked up; until then
// the static ES 2 table serves. Single entries can still be null, which is why callers test them
// before use.
GLESEntryPoints& Entries()
{
    return g_GLESEntryPoints != nullptr ? *g_GLESEntryPoints : g_GLESEntryPoints20;
}

GLint GetInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// True only if the surface has a texture ID and that ID already has a GL name behind it. A surface
// backed by a renderbuffer alone gives false.
bool HasGLTexture(const RenderSurfaceGLES2* surface)
{
    return surface != nullptr && surface->textureID != 0 &&
           GetGLTextureName(TextureID(surface->textureID)) != 0;
}

// A result of 0 is what sends the storage and framebuffer code down the renderbuffer path.
GLuint TextureName(const RenderSurfaceGLES2* surface)
{
    return surface != nullptr ? GetGLTextureName(TextureID(surface->textureID)) : 0;
}

// With a maximum of 4, a request for 8 gives 4; with a maximum of 0, a request for 4 gives min 0
// and then 1.
int ClampSamples(int requested)
{
    // The maximum is 0 without multisampling: a surface always keeps at least one sample.
    return std::max(1, std::min(GetGraphicsCaps().maxSamples, requested));
}

// Allocates for whichever renderbuffer is bound to GL_RENDERBUFFER, so the caller must bind the
// surface's own one first. Multisampled storage needs more than one sample, the capability and the
// entry point; if one is lacking, plain storage is allocated.
void RenderbufferStorage(GLenum internal, const RenderSurfaceGLES2& surface)
{
    GLESEntryPoints& entries = Entries();
    if (surface.samples > 1 && GetGraphicsCaps().hasMultiSample &&
        entries.renderbufferStorageMultisample != nullptr)
        entries.renderbufferStorageMultisample(GL_RENDERBUFFER, surface.samples, internal,
                                               GLsizei(surface.width), GLsizei(surface.height));
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(surface.width), GLsizei(surface.height));
}

// Compares by address and looks at all four colour slots whatever colorCount says, so a surface
// sitting in a slot beyond the count is still found.
bool Uses(const RenderTargetSetupGLES& setup, const RenderSurfaceGLES2* surface)
{
    if (setup.depth == surface)
        return true;
    for (int i = 0; i < 4; ++i)
        if (setup.color[i] == surface)
            return true;
    return false;
}

// Tells the driver that the contents of the framebuffer now bound to GL_FRAMEBUFFER need not be
// kept. Does nothing without the extension, so callers need no check of their own.
void DiscardAttachments(bool color, bool depth, bool systemFramebuffer)
{
    GLESEntryPoints& entries = Entries();
    if (!GetGraphicsCaps().hasDiscardFramebuffer || entries.discardFramebuffer == nullptr)
        return;
    // Three entries are enough: one for colour, and two for depth, which always takes stencil with
    // it.
    GLenum attachments[3];
    GLsizei count = 0;
    // GL names the buffers of framebuffer 0 differently from the attachments of a framebuffer
    // object and rejects the wrong kind, hence the flag.
    if (color)
        attachments[count++] = systemFramebuffer ? GL_COLOR_EXT : GL_COLOR_ATTACHMENT0;
    if (depth)
    {
        attachments[count++] = systemFramebuffer ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT;
        attachments[count++] = systemFramebuffer ? GL_STENCIL_EXT : GL_STENCIL_ATTACHMENT;
    }
    if (count > 0)
        entries.discardFramebuffer(GL_FRAMEBUFFER, count, attachments);
}
} // namespace

// Derived from operator< so that equality agrees exactly with the key lookup in m_Framebuffers. A
// field added to one is then covered by the other.
bool RenderTargetSetupGLES::operator==(const RenderTargetSetupGLES& other) const
{
    return !(*this < other) && !(other < *this);
}

// Strict ordering for the map key, field by field with the first difference deciding. Anything
// that changes how a framebuffer is attached has to take part here, or two different setups would
// share one framebuffer.
bool RenderTargetSetupGLES::operator<(const RenderTargetSetupGLES& other) const
{
    for (int i = 0; i < 4; ++i)
        if (color[i] != other.color[i])
            return std::less<const void*>()(color[i], other.color[i]);
    if (depth != other.depth)
        return std::less<const void*>()(depth, other.depth);
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    if (mipLevel != other.mipLevel)
        return mipLevel < other.mipLevel;
    return face < other.face;
}

// Maps a render texture format number to the format and type pair for glTexImage2D. On an unlisted
// number it returns false and leaves both outputs untouched.
bool GetColorTextureLayoutGLES2(int format, uint32_t flags, GLenum& glFormat, GLenum& glType)
{
    // The OES extension and core ES 3 use different enum values for half floats, so the value
    // found in the caps wins and the OES one is only the fallback.
    const GLenum half = GetGraphicsCaps().halfFloatPixelType != 0
                            ? GLenum(GetGraphicsCaps().halfFloatPixelType)
                            : GLenum(GL_HALF_FLOAT_OES);
    switch (format)
    {
    case 0:
        // Only this format reacts to the sRGB flag; the others ignore it.
        glFormat = (flags & kSurfaceCreateSRGB) != 0 ? GL_SRGB_ALPHA_EXT : GL_RGBA;
        glType = GL_UNSIGNED_BYTE;
        return true;
    case 2:
        glFormat = GL_RGBA;
        glType = half;
        return true;
    case 4:
        glFormat = GL_RGB;
        glType = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case 5:
        glFormat = GL_RGBA;
        glType = GL_UNSIGNED_SHORT_4_4_4_4;
        return true;
    case 6:
        glFormat = GL_RGBA;
        glType = GL_UNSIGNED_SHORT_5_5_5_1;
        return true;
    case 11:
        glFormat = GL_RGBA;
        glType = GL_FLOAT;
        return true;
    case 12:
        glFormat = GL_RG_EXT;
        glType = GL_FLOAT;
        return true;
    case 13:
        glFormat = GL_RG_EXT;
        glType = half;
        return true;
    case 14:
        glFormat = GL_RED_EXT;
        glType = GL_FLOAT;
        return true;
    case 15:
        glFormat = GL_RED_EXT;
        glType = half;
        return true;
    case 16:
        glFormat = GL_RED_EXT;
        glType = GL_UNSIGNED_BYTE;
        return true;
    default:
        return false;
    }
}

// Finds the glReadPixels pair that would write an image format directly. A false result makes
// ReadbackImage read RGBA bytes and convert them.
bool GetReadbackPairGLES2(uint32_t imageFormat, GLenum& glFormat, GLenum& glType)
{
    // Format 5 is refused before the table lookup, so it takes the conversion path even if its
    // table row is filled in.
    if (imageFormat == 5)
        return false;
    const TextureFormatGLES& row = GetTextureFormatGLES(imageFormat);
    if (row.linearFormat == 0 || row.type == 0)
        return false;
    glFormat = row.linearFormat;
    glType = row.type;
    return true;
}

// Builds the back buffer's setup and makes it both active and bound, so the state describes the
// system framebuffer before the first switch. The map keys hold the addresses of these members, so
// the members must stay where they are for as long as the map is used.
RenderTargetsGLES2::RenderTargetsGLES2(GfxDeviceGLES20& device) : m_Device(device)
{
    // The placeholders stand in for absent attachments, so that setups need no null pointers. They
    // carry the backBuffer mark too, which makes ActiveColorCanTakeColor accept them.
    for (RenderSurfaceGLES2* surface :
         {&m_ColorPlaceholder, &m_DepthPlaceholder, &m_BackBufferColor, &m_BackBufferDepth})
    {
        surface->samples = 1;
        surface->backBuffer = 1;
    }
    m_ColorPlaceholder.colorSurface = m_BackBufferColor.colorSurface = 1;
    m_DepthPlaceholder.colorSurface = m_BackBufferDepth.colorSurface = 0;
    m_BackBufferColor.dimensionOrPacked = 2;
    m_BackBufferSetup.color[0] = &m_BackBufferColor;
    for (int i = 1; i < 4; ++i)
        m_BackBufferSetup.color[i] = &m_ColorPlaceholder;
    m_BackBufferSetup.depth = &m_BackBufferDepth;
    m_BackBufferSetup.colorCount = 1;
    // Mip level and face are part of the key: only a setup with mip 0 and face -1 compares equal
    // to this one and reaches the system framebuffer's entry.
    m_BackBufferSetup.mipLevel = 0;
    m_BackBufferSetup.face = -1;
    m_Active = m_Bound = m_BackBufferSetup;
    // Name 0 holds only until CaptureSystemFramebuffer stores the real binding.
    m_Framebuffers[m_BackBufferSetup] = 0;
}

RenderTargetsGLES2::~RenderTargetsGLES2() = default;

// Runs once and must do so while the system framebuffer is still bound, because it takes the
// current binding as the back buffer. That name is not 0 on each platform; on iOS it is an
// ordinary framebuffer object.
void RenderTargetsGLES2::CaptureSystemFramebuffer()
{
    if (m_SystemFramebufferCaptured)
        return;
    // Also set by SetBackbufferSurfaces, so that a later call here cannot overwrite the
    // framebuffer chosen there.
    m_SystemFramebufferCaptured = true;
    m_Framebuffers[m_BackBufferSetup] = GLuint(GetInteger(GL_FRAMEBUFFER_BINDING));
    const int r = GetInteger(GL_RED_BITS), g = GetInteger(GL_GREEN_BITS), b = GetInteger(GL_BLUE_BITS),
              a = GetInteger(GL_ALPHA_BITS);
    // Turns channel depths into a render texture format: 5/6/5/0 gives 4, 5/5/5/1 gives 6, 4/4/4/4
    // gives 5. Any combination not listed, such as 8/8/8/0, is treated as format 0.
    m_BackBufferColorFormat = r == 8 && g == 8 && b == 8 && a == 8   ? 0
                              : r == 4 && g == 4 && b == 4 && a == 4 ? 5
                              : r == 5 && g == 5 && b == 5 && a == 1 ? 6
                              : r == 5 && g == 6 && b == 5 && a == 0 ? 4
                                                                     : 0;
    m_BackBufferColor.format = uint32_t(m_BackBufferColorFormat);
    const int depthBits = GetInteger(GL_DEPTH_BITS);
    // No depth bits give 0, 16 bits give 1, and any other depth, such as 24, gives 2.
    m_BackBufferDepth.format = depthBits == 0 ? 0 : depthBits == 16 ? 1 : 2;
}

// Returns a heap object that the caller owns, or null if the request is refused. DestroySurface
// releases its GL objects but does not delete the object. A returned surface can still lack
// storage if its format has no layout here.
RenderSurfaceGLES2* RenderTargetsGLES2::CreateColorSurface(TextureID textureID, int width, int height,
                                                           int samples, int dim, int format, uint32_t flags)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // The range test on format comes before the array lookup and keeps the index within
    // supportsRenderTextureFormat.
    if (!caps.hasRenderToTexture || format < 0 || format >= kRenderTextureFormatCount ||
        !caps.supportsRenderTextureFormat[format] || width <= 0 || height <= 0)
        return nullptr;
    auto* surface = new RenderSurfaceGLES2();
    surface->colorSurface = 1;
    surface->width = uint32_t(width);
    surface->height = uint32_t(height);
    surface->format = uint32_t(format);
    surface->dimensionOrPacked = uint32_t(dim);
    surface->flags = flags;
    surface->samples = ClampSamples(samples);
    surface->textureID = textureID;
    // The GL name must exist before storage is created, because CreateColorStorage chooses between
    // texture and renderbuffer by that name.
    if (textureID != 0)
        EnsureGLTextureName(textureID);
    // A colour surface in a depth format gets no storage; GetFramebufferForSetup then gives it the
    // draw buffer GL_NONE unless it has a renderbuffer.
    if (!IsDepthRenderTextureFormatGLES2(uint32_t(format)))
        CreateColorStorage(*surface);
    return surface;
}

// Allocates uninitialised storage: a texture if the surface has a GL texture name, otherwise a
// renderbuffer. The texture path leaves the texture bound on unit 0.
void RenderTargetsGLES2::CreateColorStorage(RenderSurfaceGLES2& surface)
{
    const GLsizei w = GLsizei(surface.width), h = GLsizei(surface.height);
    const GLuint texture = TextureName(&surface);
    if (texture != 0)
    {
        GLenum glFormat = 0, glType = 0;
        if (!GetColorTextureLayoutGLES2(int(surface.format), surface.flags, glFormat, glType))
            return;
        // Dimension 4 means a cube map, which needs all six faces at the same size and format
        // before it is complete.
        if (surface.GetDimension() == 4)
        {
            m_Device.BindTextureUnit0(GL_TEXTURE_CUBE_MAP, texture);
            // ES 2 wants the internal format to equal the pixel format, so glFormat is passed for
            // both.
            for (int face = 0; face < 6; ++face)
                glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(glFormat), w, h, 0,
                             glFormat, glType, nullptr);
            // Run on still undefined pixels, this allocates the lower levels, so they exist before
            // one of them is attached or sampled.
            if ((surface.flags & kSurfaceCreateMipmap) != 0)
                glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
        }
        else
        {
            m_Device.BindTextureUnit0(GL_TEXTURE_2D, texture);
            // A filter without mipmaps keeps a texture with only level 0 complete, and edge
            // clamping is what ES 2 requires for sizes that are not powers of two.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), w, h, 0, glFormat, glType, nullptr);
            if ((surface.flags & kSurfaceCreateMipmap) != 0)
                glGenerateMipmap(GL_TEXTURE_2D);
        }
        return;
    }
    // Existing storage is kept; generating a new name here would lose the old one.
    if (surface.renderbuffer != 0)
        return;
    // Only formats 0 and 4 have a renderbuffer equivalent here. The rest stay without storage, and
    // renderbuffer remains 0.
    const GLenum internal = surface.format == 0 ? GL_RGBA8_OES : surface.format == 4 ? GL_RGB565 : 0;
    if (internal == 0)
        return;
    glGenRenderbuffers(1, &surface.renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
    RenderbufferStorage(internal, surface);
}

// Accepts depth formats 0 to 2 and returns an object the caller owns, or null on refusal.
// Ownership follows the same rule as for colour surfaces.
RenderSurfaceGLES2* RenderTargetsGLES2::CreateDepthSurface(TextureID textureID, int width, int height,
                                                           int samples, int depthFormat, uint32_t flags)
{
    if (!GetGraphicsCaps().hasRenderToTexture || width <= 0 || height <= 0 || depthFormat < 0 ||
        depthFormat > 2)
        return nullptr;
    auto* surface = new RenderSurfaceGLES2();
    surface->colorSurface = 0;
    // This field has two uses: the texture dimension on a colour surface, and a packed
    // depth-stencil flag on a depth surface, which CreateDepthStorage fills in.
    surface->dimensionOrPacked = 0;
    surface->width = uint32_t(width);
    surface->height = uint32_t(height);
    surface->format = uint32_t(depthFormat);
    surface->flags = flags;
    surface->samples = ClampSamples(samples);
    surface->textureID = textureID;
    if (textureID != 0)
        EnsureGLTextureName(textureID);
    CreateDepthStorage(*surface);
    return surface;
}

// Format 2 becomes packed 24/8 if render target stencil is supported, else 24-bit depth if that is
// supported, else 16-bit depth. Format 1 is always 16-bit. Format 0 gets no renderbuffer, though
// with a texture it still gets a 16-bit one.
void RenderTargetsGLES2::CreateDepthStorage(RenderSurfaceGLES2& surface)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const bool packed = surface.format == 2 && caps.hasRenderTargetStencil;
    const bool depth24 = surface.format == 2 && !packed && caps.has24BitDepth;
    const GLsizei w = GLsizei(surface.width), h = GLsizei(surface.height);
    const GLuint texture = TextureName(&surface);
    if (texture != 0)
    {
        const GLenum format = packed ? GL_DEPTH_STENCIL_OES : GL_DEPTH_COMPONENT;
        const GLenum type = packed ? GL_UNSIGNED_INT_24_8_OES : depth24 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // Records what was really allocated rather than what was asked for, since
        // GetFramebufferForSetup uses it to decide on a stencil attachment.
        surface.dimensionOrPacked = packed ? 1 : 0;
        m_Device.BindTextureUnit0(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With the comparison mode on, sampling returns the result of comparing the reference with
        // the stored depth instead of the depth itself.
        if ((surface.flags & kSurfaceCreateShadowMap) != 0)
        {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, type, nullptr);
        m_Device.BindTextureUnit0(GL_TEXTURE_2D, 0);
        return;
    }
    if (surface.format == 0 || surface.renderbuffer != 0)
        return;
    // The nonlinear variant only replaces the 16-bit format; the two branches below override it
    // when 24 bits are available.
    GLenum internal =
        QueryGLExtension("GL_NV_depth_nonlinear") ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    if (packed)
        internal = GL_DEPTH24_STENCIL8_OES;
    else if (depth24)
        internal = GL_DEPTH_COMPONENT24_OES;
    surface.dimensionOrPacked = packed ? 1 : 0;
    glGenRenderbuffers(1, &surface.renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
    RenderbufferStorage(internal, surface);
}

// Returns the cached framebuffer for a setup or builds one. A newly built framebuffer is left
// bound to GL_FRAMEBUFFER while a cache hit leaves the binding alone, so callers must read the old
// binding before the call and bind the result themselves.
GLuint RenderTargetsGLES2::GetFramebufferForSetup(const RenderTargetSetupGLES& setup)
{
    const auto found = m_Framebuffers.find(setup);
    if (found != m_Framebuffers.end())
        return found->second;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    GLESEntryPoints& entries = Entries();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    bool multisampled = false;
    // Slots that receive no storage stay GL_NONE. With two colours of which the second has none,
    // the list is attachment 0 followed by GL_NONE.
    GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    const int count = std::clamp(setup.colorCount, 0, 4);
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceGLES2* color = setup.color[i];
        const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
        if (color == nullptr)
            continue;
        const GLuint texture = TextureName(color);
        // Placeholders arrive here as well: with no texture and no renderbuffer, name 0 is
        // attached, which means nothing is attached.
        if (texture == 0 || IsDepthRenderTextureFormatGLES2(color->format))
        {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, color->renderbuffer);
            if (color->renderbuffer != 0 && color->samples > 1)
                multisampled = true;
            drawBuffers[i] = color->renderbuffer != 0 ? attachment : GL_NONE;
            continue;
        }
        drawBuffers[i] = attachment;
        if (color->GetDimension() == 4)
        {
            // Callers pass -1 when they mean no particular face; the clamp turns that into face 0.
            const int face = std::clamp(setup.face, 0, 5);
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                   texture, setup.mipLevel);
        }
        else if (color->samples > 1 && caps.hasMultiSampleRTT &&
                 entries.framebufferTexture2DMultisample != nullptr)
        {
            // The driver renders with several samples and resolves into the single-sample texture
            // by itself, so this path needs no explicit resolve.
            entries.framebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture,
                                                    setup.mipLevel, color->samples);
            multisampled = true;
        }
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, setup.mipLevel);
    }
    // Without this call GL writes only to colour attachment 0, which is enough for a single
    // target.
    if (caps.hasNVDrawBuffers && entries.drawBuffers != nullptr && count > 0)
        entries.drawBuffers(count, drawBuffers);
    RenderSurfaceGLES2* depth = setup.depth;
    if (depth != nullptr)
    {
        const GLuint texture = TextureName(depth);
        if (texture == 0 || multisampled)
        {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      depth->renderbuffer);
            // A packed renderbuffer serves both attachment points. For a depth-only one, 0 leaves
            // the stencil point empty, since attaching it there would make the framebuffer
            // incomplete.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      depth->IsPacked() ? depth->renderbuffer : 0);
        }
        else
        {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            if (caps.hasStencilInDepthTexture && depth->IsPacked())
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        }
    }
    // An incomplete framebuffer is kept and used as it is.
    m_Framebuffers[setup] = framebuffer;
    return framebuffer;
}

// Records a new target without binding it and returns whether anything changed. Several switches
// in a row therefore cost no framebuffer bind until ApplyRenderTargets runs. Null colours and
// depth become placeholders, not the back buffer; to return to that, its own surfaces must be
// passed.
bool RenderTargetsGLES2::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                          int mipLevel, int face)
{
    RenderTargetSetupGLES setup;
    count = std::clamp(count, 0, 4);
    for (int i = 0; i < 4; ++i)
    {
        RenderSurfaceHandle color = i < count && colors != nullptr ? colors[i] : nullptr;
        setup.color[i] = color != nullptr ? static_cast<RenderSurfaceGLES2*>(color) : &m_ColorPlaceholder;
    }
    setup.depth = depth != nullptr ? static_cast<RenderSurfaceGLES2*>(depth) : &m_DepthPlaceholder;
    // At least one slot counts even with no colours, so a count of 0 and a single null colour give
    // the same key.
    setup.colorCount = std::max(count, 1);
    setup.mipLevel = mipLevel;
    setup.face = face;
    if (setup == m_Active)
        return false;
    ++m_Device.GetFrameStats().renderTargetChanges;
    // Both calls need the outgoing framebuffer still bound: the first may record it as the
    // system's, the second discards its contents. They must stay ahead of the change to m_Active.
    CaptureSystemFramebuffer();
    HonourDiscardRequests();
    m_Active = setup;
    m_IsBound = false;
    return true;
}

// Spends the discard marks left by DiscardContents. It reads m_Bound because a discard affects the
// framebuffer GL has bound now, not the one wanted next. The marks are cleared before the call, so
// each request counts once.
void RenderTargetsGLES2::HonourDiscardRequests()
{
    RenderSurfaceGLES2* color = m_Bound.color[0];
    RenderSurfaceGLES2* depth = m_Bound.depth;
    const bool discardColor = color != nullptr && color->discardRequested != 0;
    const bool discardDepth = depth != nullptr && depth->discardRequested != 0;
    if (discardColor)
        color->discardRequested = 0;
    if (discardDepth)
        depth->discardRequested = 0;
    if (!discardColor && !discardDepth)
        return;
    // A back buffer surface is not enough: where the system's framebuffer is a real object with a
    // nonzero name, the attachment names of ordinary framebuffers apply.
    const bool system = m_Active.color[0] != nullptr && m_Active.color[0]->backBuffer != 0 &&
                        GetInteger(GL_FRAMEBUFFER_BINDING) == 0;
    DiscardAttachments(discardColor, discardDepth, system);
}

// Must run with the setup's framebuffer already bound. Only the first colour and the depth surface
// are looked at, and a depth request clears stencil too.
void RenderTargetsGLES2::HonourClearRequests(const RenderTargetSetupGLES& setup)
{
    RenderSurfaceGLES2* color = setup.color[0];
    RenderSurfaceGLES2* depth = setup.depth;
    uint32_t flags = 0;
    if (color != nullptr && color->clearRequested != 0)
        flags |= kGfxClearColor;
    if (depth != nullptr && depth->clearRequested != 0)
        flags |= kGfxClearDepth | kGfxClearStencil;
    // The marks are dropped before the clear and even when the capability is off, so an old
    // request cannot surface at a later bind.
    if (color != nullptr)
        color->clearRequested = 0;
    if (depth != nullptr)
        depth->clearRequested = 0;
    if (flags != 0 && GetGraphicsCaps().clearTargetsWhenBound)
        m_Device.Clear(flags, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
}

// Carries out the switch recorded in m_Active; cheap to call before each operation, since it
// returns at once when already bound.
void RenderTargetsGLES2::ApplyRenderTargets()
{
    if (m_IsBound)
        return;
    // Set before the work below, so that a call back into this method during the clear returns
    // immediately instead of recursing.
    m_IsBound = true;
    // Has to be saved before m_Bound is overwritten, as it decides about mipmaps at the end.
    RenderSurfaceGLES2* previous = m_Bound.color[0];
    m_Bound = m_Active;
    CaptureSystemFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, GetFramebufferForSetup(m_Active));
    // SetViewport and SetScissor only store their rectangles while nothing is bound, so the stored
    // values are sent here.
    glViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height);
    glScissor(m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height);
    HonourClearRequests(m_Active);
    // Rendering changed only one level of the target being left, so its chain is rebuilt now if
    // both mipmap flags are set. By this point the new framebuffer is bound and the old texture is
    // no longer the first colour target.
    if (previous != nullptr && previous != m_Active.color[0] &&
        (previous->flags & (kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips)) ==
            (kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips))
    {
        const GLuint texture = TextureName(previous);
        if (texture != 0)
        {
            const GLenum target = previous->GetDimension() == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            m_Device.BindTextureUnit0(target, texture);
            glGenerateMipmap(target);
        }
    }
}

namespace
{
bool SameRect(const GfxRect& a, const GfxRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

// While a switch is pending the rectangle is only stored, and ApplyRenderTargets sends it. While
// bound, an unchanged rectangle causes no GL call.
void RenderTargetsGLES2::SetViewport(const GfxRect& rect)
{
    if (m_IsBound && SameRect(rect, m_Viewport))
        return;
    m_Viewport = rect;
    if (m_IsBound)
        glViewport(rect.x, rect.y, rect.width, rect.height);
}

// Follows the same store-or-send rule as SetViewport.
void RenderTargetsGLES2::SetScissor(const GfxRect& rect)
{
    if (m_IsBound && SameRect(rect, m_Scissor))
        return;
    m_Scissor = rect;
    if (m_IsBound)
        glScissor(rect.x, rect.y, rect.width, rect.height);
}

// False only for an offscreen first colour surface in a depth format; a missing surface or one
// marked as back buffer counts as able to take colour.
bool RenderTargetsGLES2::ActiveColorCanTakeColor() const
{
    const RenderSurfaceGLES2* color = m_Active.color[0];
    return color == nullptr || color->backBuffer != 0 || !IsDepthRenderTextureFormatGLES2(color->format);
}

bool RenderTargetsGLES2::IsActiveColorMultisampled() const
{
    return m_Active.color[0] != nullptr && m_Active.color[0]->samples > 1;
}

int RenderTargetsGLES2::GetActiveColorFormat() const
{
    return m_Active.color[0] != nullptr ? int(m_Active.color[0]->format) : 0;
}

// Marks the surface instead of discarding at once; HonourDiscardRequests acts when the target is
// left. A discard is marked only for the active first colour or depth, while the clear mark is set
// for any surface and waits for its next bind. Both marks are overwritten, so an earlier request
// can also be withdrawn.
void RenderTargetsGLES2::DiscardContents(RenderSurfaceGLES2* surface)
{
    if (surface == nullptr)
        return;
    const bool active = surface == m_Active.color[0] || surface == m_Active.depth;
    surface->discardRequested = active && GetGraphicsCaps().hasDiscardFramebuffer ? 1 : 0;
    surface->clearRequested = GetGraphicsCaps().clearTargetsWhenBound ? 1 : 0;
}

// Switches to the back buffer with both clear marks set.
void RenderTargetsGLES2::RequestBackBufferClear()
{
    m_BackBufferColor.clearRequested = 1;
    m_BackBufferDepth.clearRequested = 1;
    if (!(m_Active == m_BackBufferSetup))
    {
        CaptureSystemFramebuffer();
        HonourDiscardRequests();
        m_Active = m_BackBufferSetup;
    }
    // Reset even if the back buffer was already active, because ApplyRenderTargets would otherwise
    // return early and leave the clear requests waiting.
    m_IsBound = false;
}

void RenderTargetsGLES2::DiscardBackBufferDepthIfBound()
{
    if (m_IsBound && m_Bound.depth == &m_BackBufferDepth)
        DiscardAttachments(false, true, GetInteger(GL_FRAMEBUFFER_BINDING) == 0);
}

// Drops the cached names without deleting them in GL, so later setups are built afresh on demand.
// The back buffer's entry is carried over because GetFramebufferForSetup could not rebuild the
// system's framebuffer from attachments.
void RenderTargetsGLES2::ForgetFramebuffers()
{
    const GLuint backBuffer =
        m_Framebuffers.count(m_BackBufferSetup) != 0 ? m_Framebuffers[m_BackBufferSetup] : 0;
    m_Framebuffers.clear();
    m_Framebuffers[m_BackBufferSetup] = backBuffer;
    m_IsBound = false;
}

// Releases the GL objects of a surface and removes it from the cached setups and the current
// state. The object itself stays with the caller, who deletes it afterwards as
// GrabIntoRenderTexture does. Null is ignored.
void RenderTargetsGLES2::DestroySurface(RenderSurfaceGLES2* surface)
{
    if (surface == nullptr)
        return;
    if (surface->textureID != 0)
        m_Device.DeleteTexture(TextureID(surface->textureID));
    const GLuint bound = GLuint(GetInteger(GL_FRAMEBUFFER_BINDING));
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        // Entries with name 0 and the back buffer's entry are passed over, since the system's
        // framebuffer is not this class's to delete.
        if (!Uses(it->first, surface) || it->second == 0 || it->first == m_BackBufferSetup)
        {
            ++it;
            continue;
        }
        GLuint framebuffer = it->second;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Attaching renderbuffer 0 empties an attachment point whether it held a texture or a
        // renderbuffer.
        for (int i = 0; i < 4; ++i)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        // Restores the earlier binding, or goes to 0 when the framebuffer about to be deleted was
        // the bound one.
        glBindFramebuffer(GL_FRAMEBUFFER, bound == framebuffer ? 0 : bound);
        glDeleteFramebuffers(1, &framebuffer);
        // erase returns the next entry, so the loop advances without touching the removed one.
        it = m_Framebuffers.erase(it);
    }
    if (Uses(m_Active, surface))
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // Both setups are replaced so that neither keeps a pointer to the surface; the matching
        // bind follows directly, which is why m_IsBound is true.
        m_Active = m_Bound = m_BackBufferSetup;
        m_IsBound = true;
        glBindFramebuffer(GL_FRAMEBUFFER, GetFramebufferForSetup(m_BackBufferSetup));
    }
    else if (Uses(m_Bound, surface))
    {
        // Here a switch away from the surface was still pending. Replacing m_Bound first keeps
        // ApplyRenderTargets from taking the dying surface as the previous target and generating
        // mipmaps for it.
        m_Bound = m_BackBufferSetup;
        m_IsBound = false;
        ApplyRenderTargets();
    }
    // Done last, when the cached framebuffers that used this renderbuffer are gone.
    if (surface->renderbuffer != 0)
        glDeleteRenderbuffers(1, &surface->renderbuffer);
}

// Checks both surfaces, then resolves from the framebuffer that is bound. The source is only
// tested, never bound here, so the caller must have it bound already. It needs a renderbuffer, and
// the destination needs a GL texture.
void RenderTargetsGLES2::ResolveColorSurface(RenderSurfaceGLES2* source, RenderSurfaceGLES2* destination)
{
    if (source == nullptr || destination == nullptr || source->colorSurface == 0 ||
        destination->colorSurface == 0)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    if (!HasGLTexture(destination) || source->renderbuffer == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    ResolveInto(destination);
}

// Resolves the whole bound multisampled framebuffer into the destination through the Apple
// extension, and does nothing without it. The framebuffer bindings are left changed, so grab and
// readback bind what they need afterwards.
void RenderTargetsGLES2::ResolveInto(RenderSurfaceGLES2* destination)
{
    GLESEntryPoints& entries = Entries();
    if (!GetGraphicsCaps().hasAppleMSAA || entries.resolveMultisampleFramebufferAPPLE == nullptr)
        return;
    if (m_Bound.depth != nullptr && m_Bound.depth->discardRequested != 0)
        DiscardAttachments(false, true, false);
    // Read before GetFramebufferForSetup, which may bind a new framebuffer; otherwise the resolve
    // would read from its own target.
    const GLuint previous = GLuint(GetInteger(GL_FRAMEBUFFER_BINDING));
    RenderTargetSetupGLES setup;
    setup.color[0] = destination;
    for (int i = 1; i < 4; ++i)
        setup.color[i] = &m_ColorPlaceholder;
    setup.depth = &m_DepthPlaceholder;
    setup.colorCount = 1;
    const GLuint target = GetFramebufferForSetup(setup);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, target);
    glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, previous);
    entries.resolveMultisampleFramebufferAPPLE();
    DiscardAttachments(true, false, false);
    if (m_Bound.color[0] != nullptr)
        m_Bound.color[0]->discardRequested = 0;
}

// Makes a single-sample 2D texture of the active colour's size and format. The active colour must
// not be null, which IsActiveColorMultisampled guarantees at both call sites. The result may be
// null; otherwise the caller must destroy and delete it.
RenderSurfaceGLES2* RenderTargetsGLES2::MakeTemporaryResolveSurface()
{
    const RenderSurfaceGLES2* active = m_Active.color[0];
    const TextureID id = m_Device.CreateTextureID();
    RenderSurfaceGLES2* temporary =
        CreateColorSurface(id, int(active->width), int(active->height), 1, 2, int(active->format), 0);
    return temporary;
}

// Copies a rectangle of the active target to the lower left corner of the destination texture. The
// earlier framebuffer binding is restored on each path that gets past the first check.
void RenderTargetsGLES2::GrabIntoRenderTexture(RenderSurfaceGLES2* destination, int x, int y, int width,
                                               int height)
{
    if (destination == nullptr || destination->backBuffer != 0)
        return;
    // A recorded switch may still be pending, and the copy reads from whatever GL has bound.
    ApplyRenderTargets();
    const GLuint previous = GLuint(GetInteger(GL_FRAMEBUFFER_BINDING));
    RenderSurfaceGLES2* temporary = nullptr;
    if (IsActiveColorMultisampled() && GetGraphicsCaps().hasAppleMSAA)
    {
        const RenderSurfaceGLES2* active = m_Active.color[0];
        // A resolve covers the full surface, so it can go straight to the destination only if the
        // full surface is wanted. On a 256 by 256 target, a grab of 128 by 256 goes through the
        // temporary surface.
        if (x == 0 && y == 0 && uint32_t(width) == active->width && uint32_t(height) == active->height)
        {
            ResolveInto(destination);
            glBindFramebuffer(GL_FRAMEBUFFER, previous);
            return;
        }
        temporary = MakeTemporaryResolveSurface();
        if (temporary != nullptr)
        {
            ResolveInto(temporary);
            RenderTargetSetupGLES setup;
            setup.color[0] = temporary;
            for (int i = 1; i < 4; ++i)
                setup.color[i] = &m_ColorPlaceholder;
            setup.depth = &m_DepthPlaceholder;
            setup.colorCount = 1;
            // The copy below reads from the bound framebuffer, so the resolved pixels have to be
            // bound in place of the multisampled ones.
            glBindFramebuffer(GL_FRAMEBUFFER, GetFramebufferForSetup(setup));
        }
    }
    const GLuint texture = TextureName(destination);
    if (texture != 0)
    {
        m_Device.BindTextureUnit0(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    if (temporary != nullptr)
    {
        // Also removes the framebuffer cached for the temporary; otherwise the map would keep a
        // key with a dangling pointer.
        DestroySurface(temporary);
        delete temporary;
    }
}

// Reads a rectangle of the active target into an image at destX, destY. It reads directly when the
// driver's preferred layout matches the image, else as RGBA bytes that are copied or converted.
// Returns false for unsupported formats, rectangles that do not fit and failed conversions.
bool RenderTargetsGLES2::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                       int destX, int destY)
{
    ApplyRenderTargets();
    const uint32_t format = image.GetFormat();
    int bytesPerPixel = 0;
    switch (format)
    {
    case 1:
        bytesPerPixel = 1;
        break;
    case 3:
        bytesPerPixel = 3;
        break;
    case 4:
    case 5:
        bytesPerPixel = 4;
        break;
    case 7:
        bytesPerPixel = 2;
        break;
    default:
        return false;
    }
    // The rectangle must lie in the target and the image must hold it at the destination.
    const RenderSurfaceGLES2* active = m_Active.color[0];
    // A surface without a recorded size, such as a back buffer never given one, is measured by the
    // viewport instead.
    const int targetWidth = active != nullptr && active->width != 0 ? int(active->width) : m_Viewport.width;
    const int targetHeight =
        active != nullptr && active->height != 0 ? int(active->height) : m_Viewport.height;
    // The limits are written as subtractions so that large offsets cannot overflow a sum. With a
    // target 100 wide and a width of 40, left 60 passes and 61 is refused.
    if (!image.IsValid() || width <= 0 || height <= 0 || left < 0 || bottom < 0 || destX < 0 || destY < 0 ||
        (targetWidth > 0 && (left > targetWidth - width || bottom > targetHeight - height)) ||
        destX > image.GetWidth() - width || destY > image.GetHeight() - height ||
        image.GetRowBytes() < image.GetWidth() * bytesPerPixel)
    {
        ErrorString("ReadbackImage: the rectangle lies outside the render target or the image");
        return false;
    }
    const GLuint previous = GLuint(GetInteger(GL_FRAMEBUFFER_BINDING));
    RenderSurfaceGLES2* temporary = nullptr;
    if (IsActiveColorMultisampled() && GetGraphicsCaps().hasAppleMSAA)
    {
        temporary = MakeTemporaryResolveSurface();
        if (temporary != nullptr)
        {
            ResolveInto(temporary);
            RenderTargetSetupGLES setup;
            setup.color[0] = temporary;
            for (int i = 1; i < 4; ++i)
                setup.color[i] = &m_ColorPlaceholder;
            setup.depth = &m_DepthPlaceholder;
            setup.colorCount = 1;
            glBindFramebuffer(GL_FRAMEBUFFER, GetFramebufferForSetup(setup));
        }
    }
    // Rows are then written without padding. Three RGB pixels take 9 bytes, which the default
    // alignment of 4 would stretch to 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The first byte of the rectangle: for destX 10 at 3 bytes per pixel, 30 bytes into row destY.
    uint8_t* destination = image.GetRowPtr(destY) + size_t(destX) * size_t(bytesPerPixel);
    GLenum glFormat = 0, glType = 0;
    // The driver's read format depends on the bound framebuffer, so it is queried after the
    // resolve. glReadPixels in ES 2 cannot skip to a longer row, so a direct read also needs the
    // rectangle to span full, tightly packed rows.
    const bool direct = GetReadbackPairGLES2(format, glFormat, glType) &&
                        GLenum(GetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT)) == glFormat &&
                        GLenum(GetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE)) == glType &&
                        image.GetWidth() == width && image.GetRowBytes() == width * bytesPerPixel;
    bool result = true;
    if (direct)
        glReadPixels(left, bottom, width, height, glFormat, glType, destination);
    else
    {
        // RGBA with unsigned bytes is the pair ES 2 accepts beside the driver's own choice, so
        // this path does not depend on that query.
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        const ImageReference source(width, height, width * 4, 4, rgba.data());
        // A view of just the rectangle: it starts at the destination pixel but keeps the full
        // image's row stride, so pixels to either side are not touched.
        const ImageReference target = ImageReference(width, height, image.GetRowBytes(), format, destination);
        IGfxImageServices* images = GetGfxImageServices();
        // Format 4 has the same byte layout as the pixels read, so rows are copied without the
        // image services.
        if (format == 4 && image.GetRowBytes() >= width * 4)
        {
            for (int row = 0; row < height; ++row)
                std::memcpy(target.GetRowPtr(row), rgba.data() + size_t(row) * size_t(width) * 4,
                            size_t(width) * 4);
        }
        else if (images == nullptr || !images->BlitImage(target, source))
        {
            ErrorString("ReadbackImage: the pixels could not be converted into the image's format");
            result = false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    if (temporary != nullptr)
    {
        DestroySurface(temporary);
        delete temporary;
    }
    return result;
}

// Enters a framebuffer made elsewhere under the key for these surfaces, so GetFramebufferForSetup
// returns it instead of building one. Null surfaces become placeholders, as in SetRenderTargets.
// DestroySurface will later delete a nonzero name along with either surface.
void RenderTargetsGLES2::RegisterSurfaceFramebuffer(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth,
                                                    GLuint framebuffer)
{
    RenderTargetSetupGLES setup;
    setup.color[0] = color != nullptr ? color : &m_ColorPlaceholder;
    for (int i = 1; i < 4; ++i)
        setup.color[i] = &m_ColorPlaceholder;
    setup.depth = depth != nullptr ? depth : &m_DepthPlaceholder;
    setup.colorCount = 1;
    m_Framebuffers[setup] = framebuffer;
}

// Lets offscreen surfaces take the place of the back buffer. A null argument leaves that half of
// the back buffer's description as it was.
void RenderTargetsGLES2::SetSurfaceAsRenderTarget(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth)
{
    if (color != nullptr)
    {
        // The fields are copied into the member rather than pointing the setup elsewhere, so the
        // back buffer's map key keeps its addresses and only the framebuffer name behind it
        // changes.
        m_BackBufferColor = *color;
        m_BackBufferColor.backBuffer = 1;
    }
    if (depth != nullptr)
    {
        m_BackBufferDepth = *depth;
        m_BackBufferDepth.backBuffer = 1;
    }
    RenderTargetSetupGLES setup;
    setup.color[0] = color != nullptr ? color : &m_ColorPlaceholder;
    for (int i = 1; i < 4; ++i)
        setup.color[i] = &m_ColorPlaceholder;
    setup.depth = depth != nullptr ? depth : &m_DepthPlaceholder;
    setup.colorCount = 1;
    // Built from the callers' own surfaces, so the same framebuffer name is now stored under two
    // keys: theirs and the back buffer's.
    m_Framebuffers[m_BackBufferSetup] = GetFramebufferForSetup(setup);
    // The key is unchanged but its framebuffer is new, so an active back buffer has to be bound
    // again.
    if (m_Active == m_BackBufferSetup)
        m_IsBound = false;
}

// Replaces the back buffer, makes it active and asks for it to be cleared at the next
// ApplyRenderTargets.
void RenderTargetsGLES2::SetBackbufferSurfaces(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth)
{
    SetSurfaceAsRenderTarget(color, depth);
    m_SystemFramebufferCaptured = true;
    // Set after the call above, because that call copies whole surfaces and would overwrite these
    // marks.
    m_BackBufferColor.clearRequested = 1;
    m_BackBufferDepth.clearRequested = 1;
    m_Active = m_BackBufferSetup;
    m_IsBound = false;
}
