/*
 * Turns state, texture, render-target and frame calls into ES 3.0 calls on top of the ES 2.0
 * device. Blend and texture calls are compared with the records in GetState() to skip repeated GL
 * work, so a direct GL change has to update those records or reset them. Render targets are sets
 * of surfaces looked up in the framebuffer cache; m_CurrentFramebuffer is the record in use, and
 * null stands for the shell's framebuffer. A discard of a surface outside the current target waits
 * until a framebuffer with it is bound. After a lost context, ResetDynamicResources forgets the
 * old names and rebuilds.
 */
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/TexturesGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/TransformFeedbackSkinningGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VertexLayoutGLES30.h"
#include "Runtime/GfxDevice/TextureGLNameMap.h"

namespace
{
// Compare functions 0 (disabled) to 8. The alpha test never passes 0 to GL (it disables the test instead).
constexpr GLenum kAlphaCompareFunctions[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                             GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Given as a bias, this bit pattern tells SetTexture to leave the unit's stored bias alone. It is
// compared as bits, not as a float.
constexpr uint32_t kNoBiasBits = 0x7F800000u;
constexpr uint32_t kCreateNoStorage = 0x40;
constexpr uint32_t kCreateSRGB = 0x04;
constexpr uint32_t kCreateShadowMap = 0x08;

// Null is the shell's framebuffer, which is taken to have colour. Dummies do not count, so a
// target whose colour slots hold only dummies is treated as depth-only.
bool HasColorAttachment(const FramebufferGLES30* framebuffer)
{
    if (framebuffer == nullptr)
        return true;
    const FramebufferKeyGLES30& key = framebuffer->GetKey();
    for (int slot = 0; slot < key.count && slot < 4; ++slot)
        if (key.color[slot] != nullptr && !key.color[slot]->IsDummy())
            return true;
    return false;
}

// Sides no render target can have: not positive, or beyond the device's render-texture limit.
bool CheckSurfaceSize(int width, int height)
{
    // A limit of 0 or less switches the upper check off; the sides still have to be positive.
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    if (width > 0 && height > 0 && (limit <= 0 || (width <= limit && height <= limit)))
        return true;
    ErrorString(
        FormatString("Render surface of %dx%d is not valid (limit %d): none made", width, height, limit));
    return false;
}

int ClampSamples(int samples)
{
    // std::clamp needs an upper bound no smaller than its lower one, hence the floor of 1. With
    // maxSamples 4, a request of 8 becomes 4 and a request of 0 becomes 1.
    const int maximum = std::max(1, GetGraphicsCaps().maxSamples);
    return std::clamp(samples, 1, maximum);
}

// The storage class of a renderbuffer request, or none for a dimension other than 2 and 4.
RenderSurfaceGLES30* MakeRenderbufferSurface(GLenum format, int width, int height, int samples, int dim)
{
    if (dim == 4)
        return NewSurfaceGLES30<RenderBufferCubeGLES30>(format, width, height, ClampSamples(samples));
    if (dim == 2)
        return NewSurfaceGLES30<RenderBufferGLES30>(format, width, height, ClampSamples(samples), GLuint(0));
    return nullptr;
}

// The texture counterpart of MakeRenderbufferSurface. Only the 2D class takes a sample count; for
// a cube it is ignored.
RenderSurfaceGLES30* MakeTextureSurface(TextureID textureID, GLenum format, int width, int height,
                                        int samples, int dim)
{
    if (dim == 4)
        return NewSurfaceGLES30<RenderTextureCubeGLES30>(textureID, format, width, height);
    if (dim == 2)
        return NewSurfaceGLES30<RenderTexture2DGLES30>(textureID, format, width, height, samples, false);
    return nullptr;
}
} // namespace

GfxDeviceGLES30::GfxDeviceGLES30() : GfxDeviceGLES20(true)
{
    // A virtual call in a constructor resolves to this class, so the override below runs. It makes
    // GL calls and reads the caps, which is why CreateGfxDeviceGLES30 prepares both before
    // constructing the device.
    InvalidateState();
    // These two handles stand for the back buffer, and SetRenderTargets recognises it by comparing
    // against them.
    m_BackBufferColor = CreateBackbufferColorDummyGLES30();
    m_BackBufferDepth = CreateBackbufferDepthDummyGLES30();
}

// Order matters here. The framebuffer pointers are nulled before the cache that owns their records
// goes, and the back-buffer dummies are destroyed after the cache whose keys may point at them.
// The shell is told last, once the device's own objects have been dropped.
GfxDeviceGLES30::~GfxDeviceGLES30()
{
    m_DynamicVBO3.reset();
    if (m_ImmediateQuadIndices != nullptr)
        m_ImmediateQuadIndices->Release();
    m_ImmediateQuadIndices = nullptr;
    m_UniformBuffers.Clear();
    DestroyTransformFeedbackPrograms();
    m_CurrentFramebuffer = m_BackbufferFramebuffer = nullptr;
    m_FramebufferCache.reset();
    ResetBackbufferFramebufferGLES30();
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    DestroyBackbufferDummiesGLES30();
    if (IGfxShellServices* shell = GetGfxShellServices())
        shell->OnGfxDeviceDestroyed();
}

// Adds the state this class keeps, unit biases and enabled vertex arrays, to the reset of the base
// class.
void GfxDeviceGLES30::InvalidateState()
{
    GfxDeviceGLES20::InvalidateState();
    std::fill(std::begin(m_UnitBias), std::end(m_UnitBias), 0.0f);
    ResetVertexAttributeCacheGLES30();
}

void GfxDeviceGLES30::SetBlendState(const DeviceBlendState* baseState, float alphaRef)
{
    const auto* state = static_cast<const DeviceBlendStateGLES*>(baseState);
    DeviceStateGLES& s = GetState();
    // alphaRef is part of the test because it arrives apart from the state object: the same object
    // with a new reference value still has to reach the alpha test below.
    if (state == s.blend && alphaRef == s.alphaRef)
        return;
    s.blend = state;
    if (state == nullptr)
        return;
    const BlendStateDesc& desc = state->sourceState;
    // Without a real colour attachment, colour writes are masked off. Otherwise bits 8, 4, 2 and 1
    // are red, green, blue and alpha, so a mask of 14 writes the colour and keeps the stored
    // alpha.
    const int mask = HasColorAttachment(m_CurrentFramebuffer) ? int(desc.renderTargetWriteMask & 15u) : 0;
    if (mask != s.colorWriteMask)
    {
        glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        s.colorWriteMask = mask;
    }
    // Factors of one and zero for both colour and alpha are treated as a plain copy. Blending is
    // then switched off, and the recorded factors and equations stay as they are, still matching
    // GL for the next blended state.
    const bool blendOn = !(desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                           desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero);
    if (blendOn)
    {
        if (state->srcFactor != s.srcBlend || state->dstFactor != s.dstBlend ||
            state->srcFactorAlpha != s.srcBlendAlpha || state->dstFactorAlpha != s.dstBlendAlpha)
        {
            glBlendFuncSeparate(state->srcFactor, state->dstFactor, state->srcFactorAlpha,
                                state->dstFactorAlpha);
            s.srcBlend = state->srcFactor;
            s.dstBlend = state->dstFactor;
            s.srcBlendAlpha = state->srcFactorAlpha;
            s.dstBlendAlpha = state->dstFactorAlpha;
        }
        if (state->blendOp != s.blendOp || state->blendOpAlpha != s.blendOpAlpha)
        {
            glBlendEquationSeparate(state->blendOp, state->blendOpAlpha);
            s.blendOp = state->blendOp;
            s.blendOpAlpha = state->blendOpAlpha;
        }
        // Tested against 1 here and against 0 in the other branch, so a record holding neither
        // value leads to a GL call either way.
        if (s.blendEnabled != 1)
        {
            glEnable(GL_BLEND);
            s.blendEnabled = 1;
        }
    }
    else if (s.blendEnabled != 0)
    {
        glDisable(GL_BLEND);
        s.blendEnabled = 0;
    }

    const uint8_t function = uint8_t(desc.alphaTest);
    // Both the capability and the entry point are required before the extension is used. An
    // unchanged function and reference make no call.
    if (GetGraphicsCaps().hasAlphaTestQCOM && g_GLESEntryPoints != nullptr &&
        g_GLESEntryPoints->alphaFuncQCOM != nullptr && (function != s.alphaFunc || alphaRef != s.alphaRef))
    {
        // The upper bound keeps the index inside the nine-entry table; a function beyond it turns
        // the test off.
        if (function != kFuncDisabled && function < 9)
        {
            g_GLESEntryPoints->alphaFuncQCOM(kAlphaCompareFunctions[function], alphaRef);
            glEnable(0x0BC0 /* GL_ALPHA_TEST_QCOM */);
        }
        else
            glDisable(0x0BC0 /* GL_ALPHA_TEST_QCOM */);
    }
    // Stored only now, because the comparison above needs the previous values. They are recorded
    // even when the extension is absent.
    s.alphaFunc = function;
    s.alphaRef = alphaRef;
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    if (!HasColorAttachment(m_CurrentFramebuffer))
        clearFlags &= ~uint32_t(kGfxClearColor);
    // A colour clear always forgets the blend object here, and nothing to clear makes no GL call.
    ClearBuffersGLES(clearFlags, color, depth, stencil, true, true);
}

void GfxDeviceGLES30::SetViewport(const GfxRect& rect)
{
    // Kept so that BeginFrame can put this viewport back after its clear.
    GetState().viewport = rect;
    glViewport(GLint(rect.x), GLint(rect.y), GLsizei(rect.width), GLsizei(rect.height));
}

void GfxDeviceGLES30::SetScissorRect(const GfxRect& rect)
{
    DeviceStateGLES& s = GetState();
    // The test is switched on with the first rectangle. The rectangle itself is sent on each call,
    // without a comparison.
    if (s.scissorEnabled != 1)
    {
        glEnable(GL_SCISSOR_TEST);
        s.scissorEnabled = 1;
    }
    s.scissor = rect;
    glScissor(GLint(rect.x), GLint(rect.y), GLsizei(rect.width), GLsizei(rect.height));
}

// glBindTexture acts on the active unit, so SetTexture selects the unit here before it binds.
void GfxDeviceGLES30::SelectActiveTextureUnitGLES30(int unit)
{
    DeviceStateGLES& s = GetState();
    if (s.activeTextureUnit != unit)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        s.activeTextureUnit = unit;
    }
}

// Binds a texture to one of 32 recorded units. The call is ignored when the texture has no GL name
// or when dim is not 2, 3 or 4.
void GfxDeviceGLES30::SetTexture(ShaderType, int unit, int, TextureID texture, int dim, float bias)
{
    if (unit < 0 || unit >= 32)
        return;
    const GLenum target = dim == 2   ? GLenum(GL_TEXTURE_2D)
                          : dim == 3 ? GLenum(GL_TEXTURE_3D)
                          : dim == 4 ? GLenum(GL_TEXTURE_CUBE_MAP)
                                     : 0;
    const GLuint name = GetGLTextureName(texture);
    if (dim == 1 || name == 0 || target == 0)
        return;
    DeviceStateGLES& s = GetState();
    TextureUnitStateGLES& record = s.units[unit];
    // A GL texture name belongs to one target from its first bind, so comparing names is enough.
    // Records at or above unitsInUse are not consulted and lead to a bind.
    if (unit < s.unitsInUse && record.boundName == int64_t(name))
        return;
    SelectActiveTextureUnitGLES30(unit);
    glBindTexture(target, name);
    s.unitsInUse = std::max(s.unitsInUse, unit + 1);
    record.boundName = name;
    record.target = target;
    if (std::bit_cast<uint32_t>(bias) != kNoBiasBits)
        m_UnitBias[unit] = bias;
}

void GfxDeviceGLES30::SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int)
{
    const GLuint name = EnsureGLTextureName(texture);
    if (name == 0)
        return;
    const GLenum target = texDim == 3   ? GLenum(GL_TEXTURE_3D)
                          : texDim == 4 ? GLenum(GL_TEXTURE_CUBE_MAP)
                                        : GLenum(GL_TEXTURE_2D);
    // The bias argument is the leave-alone pattern, so the bias stored for unit 0 is not
    // overwritten.
    SetTexture(kShaderFragment, 0, 0, texture, texDim, std::bit_cast<float>(kNoBiasBits));
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // The level is held between 1 and the device maximum: 0 becomes 1, and 16 on a device with a
    // maximum of 8 becomes 8.
    if (caps.hasAnisoFilter)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        float(std::max(1, std::min(caps.maxAnisoLevel, anisoLevel))));
    const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    if (!hasMipMap && filter == 2)
        filter = 1;
    const GLint mag = filter == 0 ? GL_NEAREST : GL_LINEAR;
    // Only minification uses mipmaps. With them, filter 1 smooths within the nearest level and
    // filter 2 also blends two levels. Without them, a mipmap filter would make GL treat the
    // texture as incomplete, so min equals mag.
    const GLint min = !hasMipMap    ? mag
                      : filter == 0 ? GL_NEAREST_MIPMAP_NEAREST
                      : filter == 1 ? GL_LINEAR_MIPMAP_NEAREST
                                    : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
}

void GfxDeviceGLES30::DeleteTexture(TextureID texture)
{
    const GLuint name = GetGLTextureName(texture);
    if (name == 0)
    {
        // GL has nothing to delete, but the ID may still have an entry in the name map.
        RemoveGLTextureName(texture);
        return;
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    UnregisterTrackedAllocation(texture, __FILE__, __LINE__);
    glDeleteTextures(1, &name);
    // The emulator reuses a deleted name at once; one fresh name keeps it from coming back.
    if (caps.transformFeedbackFlags[6])
    {
        // The spare name is not deleted afterwards, since that would put it back in circulation.
        GLuint spare = 0;
        glGenTextures(1, &spare);
    }
    // GL unbinds a deleted texture and may hand its name out again. A record left behind would
    // make SetTexture take the new texture for already bound and skip the bind.
    const int units = std::clamp(caps.maxTexImageUnits, 1, 32);
    for (int unit = 0; unit < units; ++unit)
        if (GetState().units[unit].boundName == int64_t(name))
            GetState().units[unit].Reset();
    RemoveGLTextureName(texture);
    // A later texture with the same ID must not find the size recorded for this one.
    m_UploadedSizes.erase(texture);
}

// Picks one of three storages: a dummy when the flags ask for no storage, a renderbuffer when
// there is no usable texture, else the texture itself. The result is null for a bad size, for a
// format without storage, and for a dim other than 2 and 4 when storage is wanted.
RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                              int samples, int, int dim, int colorFormat,
                                                              uint32_t createFlags)
{
    if (!CheckSurfaceSize(width, height))
        return nullptr;
    RenderSurfaceGLES30* surface = nullptr;
    if ((createFlags & kCreateNoStorage) != 0)
        surface = NewSurfaceGLES30<DummyRenderSurfaceGLES30>(width, height);
    else
    {
        // The sRGB flag overrides colorFormat, which is then not looked at.
        const GLenum format = (createFlags & kCreateSRGB) != 0 ? GLenum(GL_SRGB8_ALPHA8)
                                                               : GetColorInternalFormatGLES30(colorFormat);
        if (format == 0)
        {
            ErrorString(
                FormatString("Render texture format %d has no colour storage: none made", colorFormat));
            return nullptr;
        }
        // A texture ID alone does not decide it: with 4 samples on a device that cannot render
        // multisampled into a texture, the surface still becomes a renderbuffer.
        const bool renderbuffer = textureID == 0 || (samples > 1 && !GetGraphicsCaps().hasMultiSampleRTT);
        surface = renderbuffer ? MakeRenderbufferSurface(format, width, height, samples, dim)
                               : MakeTextureSurface(textureID, format, width, height, samples, dim);
    }
    if (surface == nullptr)
        return nullptr;
    surface->colorSurface = 1;
    surface->flags = createFlags;
    return ToHandleGLES30(surface);
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                              int samples, int dim, int depthFormat,
                                                              uint32_t createFlags)
{
    if (!CheckSurfaceSize(width, height))
        return nullptr;
    RenderSurfaceGLES30* surface = nullptr;
    const bool shadowMap = (createFlags & kCreateShadowMap) != 0;
    // Depth format 0 is a valid request for no depth storage. The caller still gets a surface with
    // the right size, so it differs from the null of a failure.
    if (depthFormat == 0 || (createFlags & kCreateNoStorage) != 0)
        surface = NewSurfaceGLES30<DummyRenderSurfaceGLES30>(width, height);
    else
    {
        const GLenum format = shadowMap ? GetDepthTextureInternalFormatGLES30(depthFormat)
                                        : GetDepthRenderbufferInternalFormatGLES30(depthFormat);
        if (format == 0)
        {
            ErrorString(FormatString("Depth format %d is not valid: no depth surface made", depthFormat));
            return nullptr;
        }
        // Two or more samples lead to a renderbuffer even when a texture ID is given, whatever
        // hasMultiSampleRTT says.
        if (textureID != 0 && samples < 2)
        {
            surface = MakeTextureSurface(textureID, format, width, height, shadowMap ? 1 : samples, dim);
            if (surface != nullptr && shadowMap)
            {
                // With comparison on, a shadow sampler returns the result of the test, passing
                // where the reference is at or below the stored depth, instead of the depth
                // itself. The calls act on the texture bound to this target, so the new surface's
                // texture has to be the bound one here.
                const GLenum target = dim == 4 ? GLenum(GL_TEXTURE_CUBE_MAP) : GLenum(GL_TEXTURE_2D);
                glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            }
        }
        else
            surface = MakeRenderbufferSurface(format, width, height, samples, dim);
    }
    if (surface == nullptr)
        return nullptr;
    surface->colorSurface = 0;
    surface->flags = createFlags;
    return ToHandleGLES30(surface);
}

// The record is preferred because BindFramebufferGLES30 also carries out pending discards. On both
// paths m_CurrentFramebuffer ends up equal to m_BackbufferFramebuffer, which is how
// SetRenderTargets and BeginFrame tell that the back buffer is current.
void GfxDeviceGLES30::BindBackbufferTarget()
{
    if (m_BackbufferFramebuffer != nullptr)
        BindFramebufferGLES30(m_BackbufferFramebuffer);
    else
        BindBackbufferFramebufferGLES30();
    m_CurrentFramebuffer = m_BackbufferFramebuffer;
}

// Drops the device's pointers to framebuffers that use the surface before RemoveSurface deletes
// those records, as they would dangle otherwise. It has to run while the surface still exists, so
// DestroyRenderSurface calls it before the delete.
void GfxDeviceGLES30::ForgetSurface(RenderSurfaceGLES30* surface)
{
    if (surface == nullptr)
        return;
    if (m_BackbufferFramebuffer != nullptr && m_BackbufferFramebuffer->GetKey().UsesSurface(surface))
    {
        // The shell's surface goes: its framebuffer record goes with it.
        if (m_CurrentFramebuffer == m_BackbufferFramebuffer)
            m_CurrentFramebuffer = nullptr;
        m_BackbufferFramebuffer = nullptr;
    }
    // The current record is about to be deleted, so the back buffer takes its place first.
    if (m_CurrentFramebuffer != nullptr && m_CurrentFramebuffer->GetKey().UsesSurface(surface))
        BindBackbufferTarget();
    if (m_FramebufferCache != nullptr)
        m_FramebufferCache->RemoveSurface(surface);
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    // The back buffer's dummies last as long as the device; a request to destroy one is ignored
    // and leaves the caller's handle unchanged.
    if (rs == nullptr || rs == m_BackBufferColor || rs == m_BackBufferDepth)
        return;
    RenderSurfaceGLES30* surface = ToSurfaceGLES30(rs);
    ForgetSurface(surface);
    DeleteSurfaceGLES30(surface);
    rs = nullptr;
}

void GfxDeviceGLES30::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                       RenderSurfaceHandle depthHandle, int, int face)
{
    // Without an array of colour handles the count becomes 0, which makes a depth-only target.
    count = colorHandles != nullptr ? std::clamp(count, 0, 4) : 0;
    // Both handles have to match. The back buffer's colour with some other depth surface goes
    // through the cache like any other set.
    if (count >= 1 && colorHandles[0] == m_BackBufferColor && depthHandle == m_BackBufferDepth)
    {
        if (m_CurrentFramebuffer == m_BackbufferFramebuffer)
            return;
        BindBackbufferTarget();
        ++m_Stats.renderTargetChanges;
        return;
    }
    FramebufferKeyGLES30 key;
    key.count = count;
    for (int slot = 0; slot < count; ++slot)
        key.color[slot] = ToSurfaceGLES30(colorHandles[slot]);
    key.depth = ToSurfaceGLES30(depthHandle);
    key.face = face;
    FramebufferGLES30* framebuffer = GetFramebufferCacheGLES30().GetFramebuffer(key, -1);
    // The cache keeps one record per key, so comparing pointers compares the whole sets. Only real
    // switches are bound and counted.
    if (framebuffer == m_CurrentFramebuffer)
        return;
    BindFramebufferGLES30(framebuffer);
    m_CurrentFramebuffer = framebuffer;
    ++m_Stats.renderTargetChanges;
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int index)
{
    // Null while the shell's framebuffer is in use without a record. Slots past the key's count
    // are null as well, because the record's constructor clears them.
    if (m_CurrentFramebuffer == nullptr || index < 0 || index >= 4)
        return nullptr;
    return ToHandleGLES30(m_CurrentFramebuffer->GetKey().color[index]);
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface()
{
    return m_CurrentFramebuffer != nullptr ? ToHandleGLES30(m_CurrentFramebuffer->GetKey().depth) : nullptr;
}

// Discards at once when the surface belongs to the current framebuffer. Otherwise it sets a flag,
// which BindFramebufferGLES30 turns into a discard when a framebuffer with the surface is next
// bound.
void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& rs)
{
    if (rs == nullptr)
        return;
    RenderSurfaceGLES30* surface = ToSurfaceGLES30(rs);
    if (m_CurrentFramebuffer != nullptr)
    {
        const FramebufferKeyGLES30& key = m_CurrentFramebuffer->GetKey();
        const bool defaultFramebuffer = m_CurrentFramebuffer->GetName() == 0;
        // Four colour slots plus at most two entries for depth and stencil.
        GLenum attachments[6];
        GLsizei count = 0;
        for (int slot = 0; slot < key.count && slot < 4; ++slot)
            if (key.color[slot] == surface)
                attachments[count++] =
                    defaultFramebuffer ? GLenum(GL_COLOR) : GLenum(GL_COLOR_ATTACHMENT0 + slot);
        if (key.depth == surface && !surface->IsDummy())
        {
            // The default framebuffer has no combined name for depth and stencil here, so it takes
            // two entries where a framebuffer object takes one.
            if (defaultFramebuffer)
            {
                attachments[count++] = GL_DEPTH;
                attachments[count++] = GL_STENCIL;
            }
            else
                attachments[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
        }
        if (count > 0)
        {
            glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
            return;
        }
    }
    surface->SetDiscardPending(true);
}

void GfxDeviceGLES30::UploadTexture2D(TextureID texture, int dimension, const uint8_t* srcData, int srcSize,
                                      int width, int height, int format, int mipCount, uint32_t,
                                      int skipMipLevels, int, int colorSpace)
{
    UploadTexture2DGLES30(*this, texture, dimension, srcData, srcSize, width, height, format, mipCount,
                          skipMipLevels, colorSpace);
}

void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize,
                                             int mipLevel, int x, int y, int width, int height, int format,
                                             int)
{
    UploadTextureSubData2DGLES30(*this, texture, srcData, srcSize, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES30::UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize,
                                        int faceDataSize, int size, int format, int mipCount, uint32_t,
                                        int colorSpace)
{
    UploadTextureCubeGLES30(*this, texture, srcData, srcSize, faceDataSize, size, format, mipCount,
                            colorSpace);
}

void GfxDeviceGLES30::UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width,
                                      int height, int depth, int format, int mipCount, uint32_t)
{
    UploadTexture3DGLES30(*this, texture, srcData, srcSize, width, height, depth, format, mipCount);
}

// The frame clear reaches every buffer: the write masks are opened first and the objects that set them
// are forgotten, so the next state set applies its masks again.
void GfxDeviceGLES30::BeginFrame()
{
    // Set ahead of the early return, so it also holds for frames that are not cleared.
    m_InsideFrame = true;
    if (!GetGraphicsCaps().clearTargetsWhenBound)
        return;
    if (m_CurrentFramebuffer != m_BackbufferFramebuffer)
        BindBackbufferTarget();
    DeviceStateGLES& s = GetState();
    // glClear honours the scissor rectangle, so the test is off during the clear. The record can
    // stay at 1 because the test is back on at the end.
    const bool scissor = s.scissorEnabled == 1;
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // The colour mask and depth write records are set to what GL now has. The state objects become
    // null instead, so that SetBlendState, for one, does not return early for the object it
    // applied last.
    s.colorWriteMask = 15;
    s.blend = nullptr;
    s.depth = nullptr;
    s.depthWrite = 1;
    s.stencil = nullptr;
    s.stencilRef = -1;
    glViewport(0, 0, 4096, 4096);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The direct glViewport call above left the record alone, so it still holds the rectangle last
    // given to SetViewport.
    const GfxRect& viewport = s.viewport;
    glViewport(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void GfxDeviceGLES30::EndFrame()
{
    if (m_CurrentFramebuffer == nullptr)
    {
        // A null record does not say which name is bound: the shell's framebuffer may be 0 or an
        // object of its own. GL is asked, because the attachment name depends on it.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // Framebuffer 0 names its buffers, not attachment points.
        const GLenum depth = bound == 0 ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        // Depth contents are given up at the end of the frame, which can spare a tile-based GPU
        // from writing them to memory. Colour is not in the list and is kept.
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    m_InsideFrame = false;
    GetBufferManagerGLES30().AdvanceFrame();
}

// Rebuilds the device's resources after the context was lost. The names held by the old objects
// mean nothing in the new context and could match new objects, so they are forgotten rather than
// deleted through GL.
void GfxDeviceGLES30::ResetDynamicResources()
{
    // Every GL name is gone with the context: the pool and the uniform buffers forget theirs first, the
    // users rebuild theirs next.
    GetBufferManagerGLES30().InvalidateAll();
    m_UniformBuffers.Clear(false);
    if (m_ImmediateQuadIndices != nullptr)
    {
        // The buffer is deleted directly instead of being released to the pool. ImmediateEnd makes
        // a new index list when the next quad batch finds the pointer null.
        m_ImmediateQuadIndices->ForgetName();
        delete m_ImmediateQuadIndices;
        m_ImmediateQuadIndices = nullptr;
    }
    ForgetTransformFeedbackSkinningGLObjects();
    // Programs and shaders share one name space: the caches are emptied before the reload makes the new
    // context's shaders, so that no name they hand out is deleted as a stale one.
    ForgetDrawProgramsGLES();
    ForEachVBOUnload();
    ReloadGfxResources(kGfxReloadAll);
    if (m_FramebufferCache != nullptr)
        m_FramebufferCache->ForgetGLObjects();
    // The records these pointers referred to were deleted when the cache was emptied.
    m_CurrentFramebuffer = m_BackbufferFramebuffer = nullptr;
    ResetBackbufferFramebufferGLES30();
    // Runs last so that it also covers state touched while the resources were rebuilt.
    InvalidateState();
}

// Null tells the caller that this kind of skinning is not available. The skinning calls below
// accept a null info and do nothing with it.
GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    if (!GetGraphicsCaps().transformFeedbackFlags[2])
        return nullptr;
    return new TransformFeedbackSkinningInfo(this);
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    delete info;
}

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info != nullptr)
        info->SkinOnGPU(lastThisFrame);
}

void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const void* skinData,
                                           bool dirty)
{
    if (info != nullptr)
        info->UpdateSourceData(vertData, skinData, dirty);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info != nullptr)
        info->UpdateSourceBones(boneCount, poses);
}

// Made on first use. ForgetSurface and ResetDynamicResources test the pointer themselves, so
// cleaning up does not create a cache just to empty it.
FramebufferCacheGLES30& GfxDeviceGLES30::GetFramebufferCacheGLES30()
{
    if (m_FramebufferCache == nullptr)
        m_FramebufferCache = std::make_unique<FramebufferCacheGLES30>();
    return *m_FramebufferCache;
}

// The order is fixed: the shell sets up rendering first, the caps are filled next, and the device
// comes last because its constructor makes GL calls and reads the attribute limit from the caps.
// Without a shell, or when its setup fails, the result is null and neither the caps nor the
// program maker are touched.
GfxDevice* CreateGfxDeviceGLES30()
{
    IGfxShellServices* shell = GetGfxShellServices();
    int width = 0;
    int height = 0;
    if (shell == nullptr || !shell->SetupGLESRendering(3, width, height))
        return nullptr;
    InitGfxDeviceCapsGLES30(GetGraphicsCaps());
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, MakeGlslGpuProgramGLES);
    return new GfxDeviceGLES30();
}

// Null when there is no device or when another renderer is running, so callers have to test the
// result. Presence is checked first because GetRealGfxDevice returns a reference and cannot report
// a missing device.
GfxDeviceGLES30* GetRealGfxDeviceGLES30()
{
    if (!IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    return device.GetRenderer() == kGfxRendererOpenGLES30 ? dynamic_cast<GfxDeviceGLES30*>(&device) : nullptr;
}
